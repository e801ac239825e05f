#pragma once

#include <QtGlobal>

// The grey level of a colour as every printer language thresholds it:
// trunc(0.3 R + 0.59 G + 0.11 B) with the weights, the three products and the two sums
// each rounded to a 64-bit significand (nearest, ties to even), summed in the order
// ((0.3 R + 0.59 G) + 0.11 B). Computed exactly with integers, so the level is the same
// on every processor whether or not it has an 80-bit floating-point type.
int GreyLevel(quint8 red, quint8 green, quint8 blue);
