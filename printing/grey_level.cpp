#include "grey_level.h"

#include <bit>
#include <cmath>

namespace {

// The 64-bit significands of the weights nearest to 0.3, 0.59 and 0.11:
// 0.3 = M03 * 2^-65, 0.59 = M059 * 2^-64, 0.11 = M011 * 2^-67.
constexpr quint64 M03 = 0x999999999999999aULL;
constexpr quint64 M059 = 0x970a3d70a3d70a3dULL;
constexpr quint64 M011 = 0xe147ae147ae147aeULL;

// An unsigned 128-bit integer, counted in units of 2^-67, so every product and sum of
// the formula is a whole number below 2^76.
struct TUnits {
    quint64 Hi = 0;
    quint64 Lo = 0;
};

TUnits Multiply(quint64 m, quint32 k) {
    const quint64 low = (m & 0xffffffffULL) * k;
    const quint64 high = (m >> 32) * k;
    TUnits r;
    r.Lo = low + (high << 32);
    r.Hi = (high >> 32) + (r.Lo < low ? 1 : 0);
    return r;
}

TUnits Add(TUnits a, TUnits b) {
    TUnits r;
    r.Lo = a.Lo + b.Lo;
    r.Hi = a.Hi + b.Hi + (r.Lo < a.Lo ? 1 : 0);
    return r;
}

// Rounds to 64 significant bits, to nearest with ties to even.
TUnits RoundTo64Bits(TUnits a) {
    if (a.Hi == 0)
        return a;
    const int drop = std::bit_width(a.Hi); // bits beyond the 64 kept, 1..63 here
    quint64 kept = (a.Hi << (64 - drop)) | (a.Lo >> drop);
    const quint64 rest = a.Lo & ((quint64(1) << drop) - 1);
    const quint64 half = quint64(1) << (drop - 1);
    if (rest > half || (rest == half && (kept & 1))) {
        ++kept;
        if (kept == 0) // carried into a 65th bit: the value is 2^(64 + drop)
            return {quint64(1) << drop, 0};
    }
    return {kept >> (64 - drop), kept << drop};
}

int ExactGreyLevel(quint32 red, quint32 green, quint32 blue) {
    const TUnits r = RoundTo64Bits(Multiply(M03, red * 4));
    const TUnits g = RoundTo64Bits(Multiply(M059, green * 8));
    const TUnits sum = RoundTo64Bits(Add(r, g));
    const TUnits b = RoundTo64Bits(Multiply(M011, blue));
    const TUnits total = RoundTo64Bits(Add(sum, b));
    return int(total.Hi >> 3); // whole units of 2^67
}

} // namespace

int GreyLevel(quint8 red, quint8 green, quint8 blue) {
    // The exact sum is (30 R + 59 G + 11 B) / 100: either a whole number, or at least
    // 0.01 away from one. Away from whole numbers, double precision truncates the same;
    // at them only the exact rounding decides.
    const double d = 0.3 * red + 0.59 * green + 0.11 * blue;
    const double whole = std::floor(d);
    const double fraction = d - whole;
    if (fraction > 1e-6 && fraction < 1 - 1e-6)
        return int(whole);
    return ExactGreyLevel(red, green, blue);
}
