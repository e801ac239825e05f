#pragma once

#include <QLineEdit>

#include <optional>

// Single-line box for a number between Min and Max with a fixed count of decimals.
// Unlike a spin box its text may be empty, which the input form treats as "no value".
class TAsNumberEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TAsNumberEdit(QWidget* owner = nullptr);

    double Min() const { return FMin; }
    double Max() const { return FMax; }
    void SetRange(double min, double max);
    int Decimals() const { return FDecimals; }
    void SetDecimals(int value);

    // None while the text is empty or not a number; else clamped to the range.
    std::optional<double> Value() const;
    // Shows the value clamped to the range, with Decimals decimals.
    void SetValue(double value);
    QString FormatValue(double value) const;

private:
    double FMin = -999999999;
    double FMax = 999999999;
    int FDecimals = 0;
};
