#pragma once

#include <QFont>
#include <QList>
#include <QString>

class QColor;
class QGraphicsDropShadowEffect;
class QLabel;
class QWidget;

// What the progress windows share: a veil over the whole window and a box centred on it,
// where the desktop composes windows; elsewhere the box alone, as an opaque window.

// Whether a progress window is drawn see-through, its veil over what it covers: only
// where the desktop composes windows (platform/compositing.h). Elsewhere a translucent
// window comes out black or grey over everything for as long as it shows.
bool VeiledProgressWindows();

// Sets `window` up for its look: translucent with `veil`, or opaque with the veil hidden.
void SetUpProgressWindow(QWidget* window, QWidget* veil, bool veiled);

// The box's style sheet (`box` is its object name): `color`, with rounded corners in a
// see-through window, square when it is the whole opaque window; a thin grey edge when
// `edge` is set and always on the opaque window, which no veil sets apart.
QString ProgressBoxStyle(const QString& box, const QColor& color, bool veiled, bool edge);

// The box's drop shadow: distance 3 at 45 degrees, softness 0.3, black at 60 %.
void SetUpBoxShadow(QGraphicsDropShadowEffect* shadow);

// The veil over all of `window`; the box `margin` narrower than the window, as high as
// its layout needs at that width, in the middle.
void LayOutVeilAndBox(const QWidget* window, QWidget* veil, QWidget* box, int margin);

// The box alone as the whole window: `width` wide, as high as its layout needs.
void FitWindowToBox(QWidget* window, QWidget* box, int width);

// Moves `window` to the middle of `area`.
void CentreWindowOn(QWidget* window, const QRect& area);

// The window the user works in, `besides` aside: the active one, else (where no window
// manager hands the activation over) the largest one shown; none when nothing is shown.
QWidget* WindowWorkedIn(const QWidget* besides);

// The labels' text in `pointSize` points (1 at the least) and `color`, on the first
// label's font and palette. Returns the font given.
QFont StyleBoxLabels(const QList<QLabel*>& labels, int pointSize, const QColor& color);
