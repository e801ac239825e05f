#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

// The printer command languages, numbered as the setting "Command Type" stores them.
enum class TPrinterLanguage : int { plEscPos = 0, plTspl = 1, plCpcl = 2 };

// The short names of the languages in TPrinterLanguage order: "escpos", "tspl", "cpcl", as
// options, logs and the print journal write them.
const QStringList& PrinterLanguageWords();
// The short name of `language`; empty for a value outside the three.
QString PrinterLanguageWord(TPrinterLanguage language);

// The print directions TSPL knows: 0 leaves the printer's own (no DIRECTION line), 1 to 4
// choose one; ESC/POS and CPCL print the same whatever the direction.
constexpr int MaxPrintDirection = 4;

// Printer byte streams for a label bitmap enlarged to `printWidth` dots (a whole-number
// scale, Width div bitmap width). Each call reads the bitmap once and returns the whole
// stream; a bitmap without width throws "Division by zero".

// ESC/POS: ESC @, ESC 3 24, one ESC * 33 band per 24 dot rows, ESC 3 30.
QByteArray BitmapToESCPOS(const QImage& bitmap, qint32 printWidth);

// TSPL: SIZE, DIRECTION (by `direction` 1..4), AUTODETECT, CLS, BITMAP, PRINT.
QByteArray BitmapToTSPL(const QImage& bitmap, quint8 direction, bool doubleLabel,
                        qint32 printWidth);

// The TSPL stream's SIZE line, without its line end: rows and bytes per row turned into
// millimetres as trunc(n * 0.2645833333); the first number becomes a * 2 + 5 for a double
// label.
QByteArray TsplSizeLine(qint64 rows, qint64 bytesPerRow, bool doubleLabel);
// The DIRECTION line for `direction` 1..MaxPrintDirection, without its line end; empty for
// any other.
QByteArray TsplDirectionLine(quint8 direction);

// CPCL: the "!" header, CG, FORM, PRINT.
QByteArray BitmapToCPCL(const QImage& bitmap, qint32 printWidth);

// Paper feed after an ESC/POS job.
QByteArray EscInitBytes();    // 1B 40
QByteArray LineFeedBytes();   // 0A
QByteArray FormFeedBytes();   // 0C
QByteArray GsFormFeedBytes(); // 1D 0C
// The feed sent after an ESC/POS job by feed type: 1 line feed, 2 form feed, 3 gap feed, each
// after ESC @; none for 0 or any other.
QByteArray EscFeedBytes(int feedType);
