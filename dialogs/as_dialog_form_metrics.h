#pragma once

// Sizes of the dialog box's bars, shared by the host's files.
namespace AsDialogMetrics {
constexpr int kTitleHeight = 36;
constexpr int kFullScreenTitleHeight = 50;
constexpr int kButtonBarHeight = 48;
constexpr int kButtonHeight = 40;
} // namespace AsDialogMetrics
