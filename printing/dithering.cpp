/*
 * Reduces a picture to black dots and white, one grey byte a pixel. DitherPicture flattens the
 * input into a row-major array of brightness-shifted grey levels, then passes that array to the
 * routine of the chosen method, which fills the output image row by row. The two error-diffusing
 * routines carry their pending errors in local row buffers, so nothing is kept from one call to
 * the next. A constant table ties the enumeration to its keys and captions and serves the lookups.
 */
#include "dithering.h"

#include "grey_level.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

// DitherMethodInfo falls back to the first entry, so dmThreshold has to stay in front.
constexpr TDitherMethodInfo Methods[] = {
    {TDitherMethod::dmThreshold, "threshold", "Threshold"},
    {TDitherMethod::dmFloydSteinberg, "floyd-steinberg", "Floyd-Steinberg"},
    {TDitherMethod::dmAtkinson, "atkinson", "Atkinson"},
    {TDitherMethod::dmOrdered, "ordered", "Ordered"},
};

// The encoders print a dot below this level.
constexpr int DotBelow = 127;

// The grey levels of a picture composited on white, shifted by the brightness, row-major.
std::vector<quint8> Levels(const QImage& picture, int brightness) {
    const QImage image = picture.format() == QImage::Format_ARGB32_Premultiplied
                             ? picture
                             : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = image.width();
    const int height = image.height();
    // Widened before multiplying, so that a large picture does not overflow int.
    std::vector<quint8> levels(std::size_t(width) * std::size_t(height));
    // Photos repeat colours often enough that the exact level is worth remembering.
    constexpr std::size_t CacheSize = 4096;
    std::vector<quint32> keys(CacheSize, 0xff000000u); // no 24-bit colour has alpha bits
    std::vector<quint8> cached(CacheSize, 0);
    quint8* out = levels.data();
    for (int y = 0; y < height; ++y) {
        const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb p = pixels[x];
            // Premultiplied: over white each channel gains what the alpha leaves uncovered.
            const quint32 cover = 255 - quint32(qAlpha(p));
            // A premultiplied channel is at most its alpha, so adding the cover stays within 255
            // and does not carry into the next channel: black at alpha 128 gives 0 + 127 = 127.
            const quint32 rgb = ((quint32(qRed(p)) + cover) << 16) |
                                ((quint32(qGreen(p)) + cover) << 8) | (quint32(qBlue(p)) + cover);
            // A direct-mapped cache: the colour is folded to a 12-bit slot. Two colours may share
            // a slot, but the whole colour is compared, so a clash costs a new computation and not
            // a wrong level. Brightness is added after the lookup and is not part of the cached
            // value.
            const std::size_t slot = (rgb ^ (rgb >> 12) ^ (rgb >> 20)) & (CacheSize - 1);
            if (keys[slot] != rgb) {
                keys[slot] = rgb;
                cached[slot] = quint8(GreyLevel(quint8(rgb >> 16), quint8(rgb >> 8), quint8(rgb)));
            }
            *out++ = quint8(std::clamp(int(cached[slot]) + brightness, 0, 255));
        }
    }
    return levels;
}

void Threshold(const quint8* levels, int width, int height, QImage& out) {
    for (int y = 0; y < height; ++y) {
        uchar* row = out.scanLine(y);
        // The levels are packed without gaps while image rows may be padded, so the two row starts
        // are found separately.
        const quint8* in = levels + std::size_t(y) * std::size_t(width);
        for (int x = 0; x < width; ++x)
            row[x] = in[x] < DotBelow ? 0 : 255;
    }
}

// Errors are kept in sixteenths, so the four shares always add up to the whole error.
void FloydSteinberg(const quint8* levels, int width, int height, QImage& out) {
    // One spare cell at each end takes the shares that fall off the picture.
    std::vector<int> current(std::size_t(width) + 2, 0);
    std::vector<int> next(std::size_t(width) + 2, 0);
    for (int y = 0; y < height; ++y) {
        uchar* row = out.scanLine(y);
        const quint8* in = levels + std::size_t(y) * std::size_t(width);
        // Odd rows run right to left; `step` mirrors the neighbours along with the direction.
        const bool forward = y % 2 == 0;
        const int step = forward ? 1 : -1;
        int x = forward ? 0 : width - 1;
        for (int n = 0; n < width; ++n, x += step) {
            const int cell = x + 1;
            // Adding 8 before the shift rounds sixteenths to the nearest level: a pending 700
            // becomes 708 >> 4 = 44, for 43.75.
            const int value = in[x] + ((current[cell] + 8) >> 4);
            const bool dot = value < DotBelow;
            row[x] = dot ? 0 : 255;
            // The error is what the printed dot or blank misses: level 100 prints a dot and passes
            // on 100, level 200 stays white and passes on -55.
            const int error = value - (dot ? 0 : 255);
            current[cell + step] += 7 * error;
            next[cell - step] += 3 * error;
            next[cell] += 5 * error;
            next[cell + step] += error;
        }
        // The errors gathered for the row below become current; the used buffer must be zeroed, or
        // its old errors would be counted again.
        std::swap(current, next);
        std::fill(next.begin(), next.end(), 0);
    }
}

// Errors in eighths; six neighbours get one eighth each, the rest is dropped on purpose.
void Atkinson(const quint8* levels, int width, int height, QImage& out) {
    // Two spare cells at each end; three rows of pending error.
    const std::size_t cells = std::size_t(width) + 4;
    std::vector<int> rows[3] = {std::vector<int>(cells, 0), std::vector<int>(cells, 0),
                                std::vector<int>(cells, 0)};
    for (int y = 0; y < height; ++y) {
        // The three buffers rotate by row number, so that what was `twoBelow` at row y is
        // `current` at row y + 2 without copying.
        std::vector<int>& current = rows[y % 3];
        std::vector<int>& below = rows[(y + 1) % 3];
        std::vector<int>& twoBelow = rows[(y + 2) % 3];
        uchar* row = out.scanLine(y);
        const quint8* in = levels + std::size_t(y) * std::size_t(width);
        const bool forward = y % 2 == 0;
        const int step = forward ? 1 : -1;
        int x = forward ? 0 : width - 1;
        for (int n = 0; n < width; ++n, x += step) {
            const int cell = x + 2;
            const int value = in[x] + ((current[cell] + 4) >> 3);
            const bool dot = value < DotBelow;
            row[x] = dot ? 0 : 255;
            const int error = value - (dot ? 0 : 255);
            // Adding the whole error in a buffer of eighths gives each neighbour one eighth: an
            // error of 80 passes on 10 six times and drops 20.
            current[cell + step] += error;
            current[cell + 2 * step] += error;
            below[cell - step] += error;
            below[cell] += error;
            below[cell + step] += error;
            twoBelow[cell] += error;
        }
        // This buffer serves as `twoBelow` for the next row and has to start empty.
        std::fill(current.begin(), current.end(), 0);
    }
}

constexpr std::array<std::array<quint8, 8>, 8> BayerThresholds() {
    // The recursive Bayer index matrix; index i (0..63) becomes the threshold 4 i + 2, the
    // middle of its quarter-step band, so a flat level L gets about (255 - L) / 256 of dots.
    std::array<std::array<quint8, 8>, 8> m{};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            int index = 0;
            // The lowest coordinate bits get the highest weight, which sets neighbouring
            // thresholds far apart: (x 0, y 0) gives 2, (1, 0) gives index 32 and 130, (0, 1)
            // gives 48 and 194, (1, 1) gives 16 and 66.
            for (int bit = 2; bit >= 0; --bit) {
                const int xb = (x >> (2 - bit)) & 1;
                const int yb = (y >> (2 - bit)) & 1;
                index |= (((xb ^ yb) << 1) | yb) << (2 * bit);
            }
            m[std::size_t(y)][std::size_t(x)] = quint8(4 * index + 2);
        }
    return m;
}

void Ordered(const quint8* levels, int width, int height, QImage& out) {
    static constexpr auto thresholds = BayerThresholds();
    for (int y = 0; y < height; ++y) {
        uchar* row = out.scanLine(y);
        const quint8* in = levels + std::size_t(y) * std::size_t(width);
        // The matrix repeats every 8 dots from the top left corner. Its thresholds run from 2 to
        // 254, so level 255 stays white and level 0 prints everywhere.
        const auto& t = thresholds[std::size_t(y % 8)];
        for (int x = 0; x < width; ++x)
            row[x] = in[x] < t[std::size_t(x % 8)] ? 0 : 255;
    }
}

} // namespace

std::span<const TDitherMethodInfo> DitherMethods() {
    return Methods;
}

const TDitherMethodInfo& DitherMethodInfo(TDitherMethod method) {
    for (const TDitherMethodInfo& info : Methods)
        if (info.Method == method)
            return info;
    // A value outside the table is described as the threshold method, as DitherPicture also treats
    // it.
    return Methods[0];
}

std::optional<TDitherMethod> DitherMethodFromKey(QStringView key) {
    for (const TDitherMethodInfo& info : Methods)
        if (key == QLatin1StringView(info.Key))
            return info.Method;
    return std::nullopt;
}

QImage DitherPicture(const QImage& picture, TDitherMethod method, int brightness) {
    const int width = picture.width();
    const int height = picture.height();
    QImage out(width, height, QImage::Format_Grayscale8);
    // An empty picture, or an output that could not be allocated, ends here before a row is
    // touched.
    if (picture.isNull() || out.isNull())
        return out;
    const std::vector<quint8> levels = Levels(picture, std::clamp(brightness, -100, 100));
    switch (method) {
    case TDitherMethod::dmFloydSteinberg:
        FloydSteinberg(levels.data(), width, height, out);
        break;
    case TDitherMethod::dmAtkinson:
        Atkinson(levels.data(), width, height, out);
        break;
    case TDitherMethod::dmOrdered:
        Ordered(levels.data(), width, height, out);
        break;
    case TDitherMethod::dmThreshold:
    default:
        Threshold(levels.data(), width, height, out);
        break;
    }
    return out;
}
