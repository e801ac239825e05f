#pragma once

#include <QList>
#include <QPixmap>

#include <functional>

class QColor;
class QPainter;

// The host's icons, drawn once per process: "Dates", "Lookups", "Numeric", "Texts",
// "Check", "Open", "File", "Back", "Barcode" (48 x 48, in this order) ...
const QList<QPixmap>& AsDetailImages();
// ... and the drawing board's "Ok", "cancel", "rubber".
const QList<QPixmap>& AsOtherImages();

// An icon as the toolkit draws them, 48 x 48 on transparent: `paint` starts antialiased
// with a 3-pixel round pen in `ink` and no brush.
QPixmap DrawAsIcon(const std::function<void(QPainter&)>& paint, const QColor& ink);
