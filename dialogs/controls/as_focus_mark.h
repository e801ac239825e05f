#pragma once

#include <QColor>
#include <QRectF>

class QPainter;
class QWidget;

// The mark of a themed control that holds the keyboard focus, drawn by the control itself
// (its face is its own drawing, so no platform style marks it): a ring in the platform's
// highlight colour, or in black or white where the highlight would not stand out from
// what the control sits on.
QColor FocusMarkColor(const QWidget* control, QRgb background);
// The ring, two pixels wide, along the inside of `area`, with rounded corners.
void DrawFocusMark(QPainter& painter, const QRectF& area, qreal radius, const QColor& color);

// Marks the platform control inside `area` that holds the keyboard focus (a text box, a
// choice, a list, a date, a button) with the ring, laid over the control's edge: the
// platform's style marks them faintly, and not at all under a style sheet that draws their
// frame. The toolkit's own buttons and switch draw their mark themselves. The marking
// lives as long as `area`.
void KeepFocusMarked(QWidget* area);
