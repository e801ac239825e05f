#include "dialogs/as_dialog_types.h"

QRgb ContrastingColor(QRgb color) {
    return qRed(color) + qGreen(color) + qBlue(color) <= 384 ? 0xFFFFFFFF : 0xFF000000;
}
