#pragma once

#include <QImage>
#include <QStringView>
#include <optional>
#include <span>

// How a picture on a label becomes the black dots a thermal printer can make.
enum class TDitherMethod { dmThreshold, dmFloydSteinberg, dmAtkinson, dmOrdered };

struct TDitherMethodInfo {
    TDitherMethod Method;
    const char* Key;     // stored in label files; never translated or renamed
    const char* Caption; // shown in a settings list
};

// Every method once, in the order of the enumeration.
std::span<const TDitherMethodInfo> DitherMethods();
const TDitherMethodInfo& DitherMethodInfo(TDitherMethod method);
// The method stored under `key` (exact, case-sensitive). An unknown key gives no method, so
// that the caller decides; a label file without a known method prints as dmThreshold did.
std::optional<TDitherMethod> DitherMethodFromKey(QStringView key);

// The picture in black and white, same size, as Format_Grayscale8 holding only 0 (a dot)
// and 255, which the encoders' threshold keeps unchanged. Each pixel is first composited on
// white by its alpha, then its GreyLevel plus `brightness` (-100..100, clamped; positive is
// lighter) is clamped to 0..255 and handed to the method:
// - dmThreshold: a dot where the level is below 127, the encoders' own rule;
// - dmFloydSteinberg, dmAtkinson: error diffusion in serpentine scan (even rows left to
//   right, odd rows right to left), which avoids the diagonal "worms" of a plain scan;
//   the same 127 decides each dot. Atkinson passes on only 6/8 of the error by design,
//   which adds contrast: flat levels from about 223 up come out white, up to about 31 black,
//   and only about 75..178 keep their darkness within 5 points;
// - dmOrdered: the 8x8 Bayer matrix, 64 thresholds spread evenly over 0..255.
// Integer arithmetic only; deterministic; time linear in the number of pixels.
QImage DitherPicture(const QImage& picture, TDitherMethod method, int brightness = 0);
