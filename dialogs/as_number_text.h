#pragma once

#include <QLocale>
#include <QString>

// Numbers as the lists show them, with the locale's decimal separator and no group
// separators.
// Up to four decimals, at least one digit before the separator: 2 -> "2", 1.25 -> "1.25".
QString UpToFourDecimalsText(double value, const QLocale& locale = QLocale());
// Exactly three decimals, no digit forced before the separator: 0.5 -> ".500".
QString ThreeDecimalsText(double value, const QLocale& locale = QLocale());
