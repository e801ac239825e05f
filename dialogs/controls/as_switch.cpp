/*
 * Pairs a caption label with a small child widget that holds the on/off state and draws it. The
 * label receives the mouse and keyboard input, flips the child's state and then calls the click
 * handler, while SetChecked() changes the state silently. Focus belongs to the label but is drawn
 * by the child, so focus changes must repaint the child.
 */
#include "as_switch.h"

#include "dialogs/controls/as_focus_mark.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

// The on/off switch drawn at the caption's right end; taps go to the caption.
class TSwitchKnob : public QWidget {
public:
    explicit TSwitchKnob(QWidget* owner) : QWidget(owner) {
        setObjectName(QStringLiteral("FSwitch"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(44, 24);
    }
    bool IsChecked() const { return FChecked; }
    void SetChecked(bool value) {
        FChecked = value;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF track = QRectF(rect()).adjusted(1, 3, -1, -3);
        painter.setPen(Qt::NoPen);
        painter.setBrush(FChecked ? QColor(0xFF2E7D32) : QColor(0xFFB0B0B0));
        painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
        const qreal knob = height() - 2;
        // In the fixed 44x24 size the knob is 22 wide, so x is 21 when on and 1 when off.
        const qreal x = FChecked ? width() - knob - 1 : 1;
        painter.setBrush(QColor(0xFFFFFFFF));
        painter.setPen(QPen(QColor(0xFF808080), 0.7));
        painter.drawEllipse(QRectF(x, 1, knob, knob));
        // The switch's keyboard focus is marked around its track.
        const QWidget* owner = parentWidget();
        // The knob asks its parent, since the caption is what holds the focus.
        if (owner && owner->hasFocus())
            DrawFocusMark(painter, rect(), height() / 2.0,
                          FocusMarkColor(owner, owner->palette().color(QPalette::Window).rgb()));
    }

private:
    bool FChecked = false;
};

TAsSwitch::TAsSwitch(QWidget* owner) : QLabel(owner) {
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FSwitch = new TSwitchKnob(this);
    resize(width(), 25);
    // A hidden widget gets its resize event only when shown, so the knob is placed here
    // explicitly.
    PlaceSwitch();
}

TAsSwitch::~TAsSwitch() = default;

bool TAsSwitch::Checked() const {
    return FSwitch->IsChecked();
}
void TAsSwitch::SetChecked(bool value) {
    FSwitch->SetChecked(value);
}
QWidget* TAsSwitch::SwitchControl() const {
    return FSwitch;
}

void TAsSwitch::mousePressEvent(QMouseEvent* event) {
    // Accepting the press makes this label receive the matching release; QLabel may otherwise let
    // it pass to the parent.
    event->accept();
}

void TAsSwitch::mouseReleaseEvent(QMouseEvent* event) {
    // Sliding off the label before letting go cancels the tap.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    // The state flips before the handler runs, so Checked() already gives the new value there.
    FSwitch->SetChecked(!FSwitch->IsChecked());
    if (FOnClick)
        FOnClick(this);
}

void TAsSwitch::keyPressEvent(QKeyEvent* event) {
    // Auto-repeat is left out so that holding Space toggles once.
    if (event->key() != Qt::Key_Space || event->isAutoRepeat()) {
        QLabel::keyPressEvent(event);
        return;
    }
    FSwitch->SetChecked(!FSwitch->IsChecked());
    if (FOnClick)
        FOnClick(this);
}

void TAsSwitch::focusInEvent(QFocusEvent* event) {
    QLabel::focusInEvent(event);
    FSwitch->update();
}

void TAsSwitch::focusOutEvent(QFocusEvent* event) {
    QLabel::focusOutEvent(event);
    FSwitch->update();
}

void TAsSwitch::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    PlaceSwitch();
}

void TAsSwitch::PlaceSwitch() {
    // A 200x40 label puts the knob at (156, 8).
    FSwitch->move(width() - FSwitch->width(), (height() - FSwitch->height()) / 2);
}
