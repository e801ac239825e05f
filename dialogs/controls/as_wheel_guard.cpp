#include "dialogs/controls/as_wheel_guard.h"

#include <QEvent>
#include <QWidget>

namespace {

// Keeps a wheel turn from a control without the focus; the turn, left unaccepted, goes on
// to the control's parents and scrolls the form.
class TWheelGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel)
            return false;
        auto* control = static_cast<QWidget*>(watched);
        if (control->hasFocus())
            return false;
        event->ignore();
        return true;
    }
};

} // namespace

void KeepValueUnderPassingWheel(QWidget* control) {
    if (control->focusPolicy() == Qt::WheelFocus)
        control->setFocusPolicy(Qt::StrongFocus);
    control->installEventFilter(new TWheelGuard(control));
}
