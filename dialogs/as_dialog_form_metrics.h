#pragma once

#include <QRgb>

// Sizes and colours of the dialog box, shared by the host and its pages.
namespace AsDialogMetrics {
// The box's bars.
constexpr int kTitleHeight = 36;
constexpr int kFullScreenTitleHeight = 50;
constexpr int kButtonBarHeight = 48;
constexpr int kButtonHeight = 40;
// A box taller than the window is cut to this much less than the window's height.
constexpr int kCappedBoxMargin = 70;
// The box's own colours; silver is also the text of the dark look.
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kSilver = 0xFFC0C0C0;
// A square tool button, and the height of a menu entry.
constexpr int kToolButtonSize = 48;
} // namespace AsDialogMetrics
