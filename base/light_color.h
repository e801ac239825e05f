#pragma once

#include <QtGlobal>

// Dark text reads on a colour whose red + green + blue is above 384; alpha does not
// count. Takes a QRgb (0xAARRGGBB) without needing Qt Gui.
constexpr bool IsLightColor(quint32 argb) {
    return ((argb >> 16) & 0xFF) + ((argb >> 8) & 0xFF) + (argb & 0xFF) > 384;
}
