/*
 * Trims text by moving two indexes inwards, then copying what lies between.
 */
#include "base/trimmed_text.h"

QString TrimmedOfBlanksAndControls(const QString& text) {
    const auto blank = [](QChar c) {
        return c.isSpace() || c.category() == QChar::Other_Control;
    };
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && blank(text.at(first)))
        ++first;
    // Stops at `first`, so text of blanks alone gives an empty string.
    while (last > first && blank(text.at(last - 1)))
        --last;
    return text.mid(first, last - first);
}
