#pragma once

#include "print_labels.h"

#include <QImage>
#include <vector>

// A text line that runs past the canvas's bottom edge: its index in the list, its length
// and how many of its characters are on lines that start on the canvas (UTF-16 units).
struct TCutText {
    int Line = 0;
    qsizetype Length = 0;
    qsizetype Shown = 0;
};

// Draws a label: a white canvas of the label's size, the lines stacked from the top,
// texts in black with a right-to-left base direction, barcode lines as their pictures.
// When the texts are taller than the label, every font is lowered by 10 until they fit
// (or cannot be lowered further). The list is only read. What falls under the bottom edge
// is cut off; a text is laid out only about as far as the label shows, so a field of any
// length draws in about the same time. `cut`, when given, receives the texts cut off.
QImage PrintLabelsToBitmap(const TPrintLabels& labels, std::vector<TCutText>* cut = nullptr);

// The same label twice side by side (2 x Width by Height), drawn without fitting.
QImage PrintLabelsToDoubleBitmap(const TPrintLabels& labels, std::vector<TCutText>* cut = nullptr);

// The label as it is printed: twice side by side when `doubleLabel`, else once.
QImage PrintLabelsToPrintBitmap(const TPrintLabels& labels, bool doubleLabel,
                                std::vector<TCutText>* cut = nullptr);

// The font a line is drawn with at size `pixelSize` (canvas pixels, clamped to 1..512).
QFont LabelFont(int pixelSize, TFontStyles style);
