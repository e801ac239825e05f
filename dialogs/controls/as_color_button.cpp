/*
 * Paints a button as a rounded swatch of its colour, without the style's own push button drawing.
 */
#include "dialogs/controls/as_color_button.h"

#include "dialogs/controls/as_focus_mark.h"

#include <QPainter>

TAsColorButton::TAsColorButton(QWidget* owner) : QPushButton(owner) {
    // Reached by Tab, not taken by a tap; Enter on it presses it, as Space does.
    setFocusPolicy(Qt::TabFocus);
    // In a dialog, this lets Enter press the button while it has the focus.
    setAutoDefault(true);
    setMinimumHeight(40);
}

void TAsColorButton::SetColor(const QColor& value) {
    FColor = value;
    update();
}

void TAsColorButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset leaves room around the swatch for the focus mark.
    const QRectF face = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    painter.setPen(QPen(QColor(0xFFC0C0C0), 1));
    painter.setBrush(FColor);
    painter.drawRoundedRect(face, 6, 6);
    if (hasFocus())
        DrawFocusMark(painter, rect(), 7,
                      FocusMarkColor(this, palette().color(QPalette::Window).rgb()));
}
