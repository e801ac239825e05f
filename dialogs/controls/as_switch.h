#pragma once

#include <QLabel>

#include <functional>

class TSwitchKnob;

// Caption with an on/off switch at its right end; a tap anywhere toggles it.
class TAsSwitch : public QLabel {
    Q_OBJECT
public:
    using TClickHandler = std::function<void(TAsSwitch*)>;

    explicit TAsSwitch(QWidget* owner = nullptr);
    ~TAsSwitch() override;

    bool Checked() const;
    // Does not call OnClick.
    void SetChecked(bool value);
    void SetOnClick(TClickHandler value) { FOnClick = std::move(value); }
    QWidget* SwitchControl() const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // Space toggles the switch that holds the focus, as a tap does.
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceSwitch();

    TSwitchKnob* FSwitch = nullptr;
    TClickHandler FOnClick;
};
