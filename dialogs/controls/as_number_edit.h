#pragma once

#include <QLineEdit>

#include <limits>
#include <optional>

// Single-line box for a number between Min and Max with a fixed count of decimals.
// Unlike a spin box its text may be empty, which the input form treats as "no value".
// A number typed outside the range stays as typed (never moved into the range) and
// is refused when the form is accepted.
class TAsNumberEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TAsNumberEdit(QWidget* owner = nullptr);

    double Min() const { return FMin; }
    double Max() const { return FMax; }
    void SetRange(double min, double max);
    int Decimals() const { return FDecimals; }
    void SetDecimals(int value);

    // The number shown; none while the text is empty, not a number or out of range.
    std::optional<double> Value() const;
    // Shows the value (an initial value from the caller) clamped to the range, with
    // Decimals decimals.
    void SetValue(double value);
    QString FormatValue(double value) const;

    // The form's rule for every number box: it refuses a text that is not a number
    // within the range, and an empty box when the input is required.
    bool IsRefused(bool required) const;

private:
    // Unbounded until SetRange; the input forms always narrow it.
    double FMin = std::numeric_limits<double>::lowest();
    double FMax = std::numeric_limits<double>::max();
    int FDecimals = 0;
};
