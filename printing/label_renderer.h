#pragma once

#include "print_labels.h"

#include <QImage>

// Draws a label: a white canvas of the label's size, the lines stacked from the top,
// texts in black with a right-to-left base direction, barcode lines as their pictures.
// When the texts are taller than the label, every font is lowered by 10 until they fit
// (or cannot be lowered further). The list is only read.
QImage PrintLabelsToBitmap(const TPrintLabels& labels);

// The same label twice side by side (2 x Width by Height), drawn without fitting.
QImage PrintLabelsToDoubleBitmap(const TPrintLabels& labels);

// The label as it is printed: twice side by side when `doubleLabel`, else once.
QImage PrintLabelsToPrintBitmap(const TPrintLabels& labels, bool doubleLabel);

// The font a line is drawn with at size `pixelSize` (canvas pixels, clamped to 1..512).
QFont LabelFont(int pixelSize, TFontStyles style);
