/*
 * Fills in the TLineDecoder hooks for TSPL. A BITMAP header is scanned by ScanRasterHeader and
 * turned into a raster request by OnRasterHeader; text lines go to OnLine, which picks a handler
 * by keyword. Accepted settings are written to the recorder's job, while SIZE, DIRECTION or media
 * arguments that do not parse are reported and leave the earlier setting in place. FSize and
 * FPrinted carry state from those lines to DeclaredLabel and OnFinish.
 */
#include "tspl_decoder.h"

#include <QRegularExpression>
#include <algorithm>
#include <cctype>
#include <cmath>

// ESC begins ESC/POS commands and '!' opens a CPCL session, while TSPL keywords start with a
// letter.
bool TTsplDecoder::StartsNextJob(uchar first) const {
    return first == 0x1B || first == '!';
}

TRasterHeader TTsplDecoder::ScanRasterHeader(QByteArrayView bytes, bool streamEnded) const {
    return TRasterHeader::Scan(bytes, streamEnded, "BITMAP", ',', 5);
}

// Needs all five numbers of a complete header, which Scan guarantees with rsComplete; the indexes
// are not checked here.
void TTsplDecoder::OnRasterHeader(const QList<int>& numbers, qint64 offset) {
    Recorder().AddCommand(QStringLiteral("BITMAP"));
    TRasterReader::TRequest request;
    request.Command = QStringLiteral("BITMAP");
    request.Offset = offset;
    request.X = numbers[0];
    request.Y = numbers[1];
    request.WidthBytes = numbers[2];
    request.Rows = numbers[3];
    request.PrintedIsZero = true;
    switch (numbers[4]) {
    case 0:
        request.Mode = TRasterCanvas::TPlaceMode::pmOverwrite;
        break;
    case 1:
        request.Mode = TRasterCanvas::TPlaceMode::pmOr;
        break;
    case 2:
        request.Mode = TRasterCanvas::TPlaceMode::pmXor;
        break;
    default:
        // The request still holds its default pmOverwrite, so the raster is read and drawn instead
        // of its bytes being left over as commands.
        Recorder().AddProblem(
            offset, QStringLiteral("BITMAP mode %1 is unknown: drawn as mode 0").arg(numbers[4]));
        break;
    }
    BeginRaster(request);
}

TStepOutcome TTsplDecoder::OnLine(const QByteArray& text, qint64 offset) {
    const TCommandLine line = TCommandLine::Split(text);
    if (line.Keyword == "SIZE") {
        OnSize(line.Arguments, offset);
    } else if (line.Keyword == "DIRECTION") {
        OnDirection(line.Arguments, offset);
    } else if (line.Keyword == "GAP" || line.Keyword == "BLINE") {
        OnMedia(line, text, offset);
    } else if (line.Keyword == "AUTODETECT") {
        Recorder().AddCommand(QStringLiteral("AUTODETECT"));
    } else if (line.Keyword == "CLS") {
        Recorder().AddCommand(QStringLiteral("CLS"));
        Canvas().Clear();
    } else if (line.Keyword == "BITMAP") {
        Recorder().AddProblem(offset,
                              QStringLiteral("BITMAP not understood: %1").arg(QuoteBytes(text)));
    } else if (line.Keyword == "PRINT") {
        OnPrint(line.Arguments, offset);
        // PRINT ends the job even when OnPrint reports its arguments.
        return TStepOutcome::soJobDone;
    } else if (std::isalpha(static_cast<unsigned char>(text.trimmed().front()))) {
        Recorder().AddProblem(offset,
                              QStringLiteral("command not supported: %1").arg(QuoteBytes(text)));
    } else {
        Recorder().AddProblem(offset, QStringLiteral("not a command: %1").arg(QuoteBytes(text)));
    }
    return TStepOutcome::soContinue;
}

void TTsplDecoder::OnSize(const QByteArray& arguments, qint64 offset) {
    Recorder().AddCommand(QStringLiteral("SIZE"));
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d+(?:\.\d+)?)\s*(mm|dot)?\s*,\s*(\d+(?:\.\d+)?)\s*(mm|dot)?$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(arguments));
    // Both units must be the same or both absent: "100 mm,50 mm" and "4,3" (inches) pass, "100
    // mm,50" does not.
    if (!match.hasMatch() || match.captured(2).toLower() != match.captured(4).toLower()) {
        Recorder().AddProblem(offset,
                              QStringLiteral("SIZE not understood: %1").arg(QuoteBytes(arguments)));
        return;
    }
    TTsplSize size;
    size.Width = match.captured(1).toDouble();
    size.Height = match.captured(3).toDouble();
    size.Unit = match.captured(2).isEmpty() ? QStringLiteral("inch") : match.captured(2).toLower();
    // The job gets a copy for its record; FSize is the one DeclaredLabel computes from.
    Recorder().Job().Size = size;
    FSize = size;
}

void TTsplDecoder::OnMedia(const TCommandLine& line, const QByteArray& text, qint64 offset) {
    // Two lengths in one unit: "m mm,n mm", "m dot,n dot" or inches "m,n".
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d+(?:\.\d+)?)\s*(mm|dot)?\s*,\s*(\d+(?:\.\d+)?)\s*(mm|dot)?$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(line.Arguments));
    // Unlike a bad SIZE, which is still listed as a command, a line refused here leaves just a
    // problem.
    if (!match.hasMatch() || match.captured(2).toLower() != match.captured(4).toLower()) {
        Recorder().AddProblem(offset, QStringLiteral("command not supported: %1 (two lengths in "
                                                     "one unit expected)")
                                          .arg(QuoteBytes(text)));
        return;
    }
    Recorder().AddCommand(QString::fromLatin1(line.Keyword));
    Recorder().Job().Media = QString::fromLatin1(line.Keyword + ' ' + line.Arguments);
}

QSize TTsplDecoder::DeclaredLabel() const {
    if (!FSize)
        return {};
    // With 8 dots per mm an inch is 203.2 dots, so a width of 4 inches gives 812.8, rounded to
    // 813.
    const double perUnit = FSize->Unit == QLatin1String("dot")  ? 1.0
                           : FSize->Unit == QLatin1String("mm") ? FDotsPerMm
                                                                : FDotsPerMm * 25.4;
    auto dots = [&](double length) {
        // Capped while still a double: the pattern sets no limit on digits, and converting a value
        // too large for int is undefined.
        return int(std::min<double>(TRasterCanvas::MaxDots, std::round(length * perUnit)));
    };
    return {dots(FSize->Width), dots(FSize->Height)};
}

void TTsplDecoder::OnDirection(const QByteArray& arguments, qint64 offset) {
    Recorder().AddCommand(QStringLiteral("DIRECTION"));
    static const QRegularExpression pattern(QStringLiteral(R"(^([01])\s*(?:,\s*([01]))?$)"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(arguments));
    if (!match.hasMatch()) {
        Recorder().AddProblem(
            offset, QStringLiteral("DIRECTION not understood: %1").arg(QuoteBytes(arguments)));
        return;
    }
    // A missing second number is captured as an empty string, which toInt turns into 0: "DIRECTION
    // 1" gives 1 and 0.
    Recorder().Job().Direction =
        TTsplDirection{match.captured(1).toInt(), match.captured(2).toInt()};
}

void TTsplDecoder::OnPrint(const QByteArray& arguments, qint64 offset) {
    Recorder().AddCommand(QStringLiteral("PRINT"));
    // Set before the arguments are checked, so a malformed PRINT is not also reported as a missing
    // one by OnFinish.
    FPrinted = true;
    // Checks the form only and stores no count: "2,1" passes, "0" is reported.
    static const QRegularExpression pattern(QStringLiteral(R"(^[1-9]\d{0,8}\s*(?:,\s*\d{1,9})?$)"));
    if (!pattern.match(QString::fromLatin1(arguments)).hasMatch())
        Recorder().AddProblem(
            offset, QStringLiteral("PRINT not understood: %1").arg(QuoteBytes(arguments)));
}

// Nothing in this class sets FPrinted back to false, so a decoder used for a second job would miss
// its lack of PRINT.
void TTsplDecoder::OnFinish(qint64 offset) {
    if (!FPrinted)
        Recorder().AddProblem(offset, QStringLiteral("the job ends without PRINT"));
}
