#pragma once

#include <QFont>
#include <QList>

class QColor;
class QGraphicsDropShadowEffect;
class QLabel;
class QWidget;

// What the progress windows share: a veil over the whole window and a box centred on it.

// The box's drop shadow: distance 3 at 45 degrees, softness 0.3, black at 60 %.
void SetUpBoxShadow(QGraphicsDropShadowEffect* shadow);

// The veil over all of `window`; the box `margin` narrower than the window, as high as
// its layout needs at that width, in the middle.
void LayOutVeilAndBox(const QWidget* window, QWidget* veil, QWidget* box, int margin);

// The labels' text in `pointSize` points (1 at the least) and `color`, on the first
// label's font and palette. Returns the font given.
QFont StyleBoxLabels(const QList<QLabel*>& labels, int pointSize, const QColor& color);
