#pragma once

#include <QByteArray>
#include <QStringView>
#include <optional>

// The bytes of standard Base64 text (padding optional). Blanks, tabs and line breaks are
// skipped: many encoders wrap their output at 76 characters. None for any other character
// outside the alphabet, and for a length no encoder writes (one character past a group of
// four), which Qt alone would read as nothing.
std::optional<QByteArray> Base64Decoded(QStringView text);
