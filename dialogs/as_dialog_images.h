#pragma once

#include <QList>
#include <QPixmap>

// The host's icons, drawn once per process: "Dates", "Lookups", "Numeric", "Texts",
// "Check", "Open", "File", "Back", "Barcode" (48 x 48, in this order) ...
const QList<QPixmap>& AsDetailImages();
// ... and the drawing board's "Ok", "cancel", "rubber".
const QList<QPixmap>& AsOtherImages();
