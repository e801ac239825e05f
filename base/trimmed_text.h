#pragma once

#include <QString>

// The text without leading and trailing blanks (any Unicode space) and control
// characters.
QString TrimmedOfBlanksAndControls(const QString& text);
