/*
 * Decodes CPCL jobs through the hooks of TLineDecoder, recording commands and problems as it goes.
 * Graphics commands go through ScanRasterHeader and OnRasterHeader, which starts the raster;
 * OnLine handles the text lines, and OnFinish reports a job in which no PRINT came. FHeaderSeen
 * links OnLine to StartsNextJob, so that a job's own header is not taken for the start of the
 * next.
 */
#include "cpcl_decoder.h"

#include <QRegularExpression>
#include <algorithm>
#include <cctype>

bool TCpclDecoder::StartsNextJob(uchar first) const {
    // A second header starts a new label session.
    return first == 0x1B || (first == '!' && FHeaderSeen);
}

TRasterHeader TCpclDecoder::ScanRasterHeader(QByteArrayView bytes, bool streamEnded) const {
    // Any status but rsNotThis is final, including one that still waits for bytes; the long
    // spelling is tried only once the short one is ruled out.
    TRasterHeader header = TRasterHeader::Scan(bytes, streamEnded, "CG", ' ', 4);
    if (header.Status != TRasterHeader::TStatus::rsNotThis)
        return header;
    return TRasterHeader::Scan(bytes, streamEnded, "COMPRESSED-GRAPHICS", ' ', 4);
}

void TCpclDecoder::OnRasterHeader(const QList<int>& numbers, qint64 offset) {
    Recorder().AddCommand(QStringLiteral("CG"));
    TRasterReader::TRequest request;
    request.Command = QStringLiteral("CG");
    request.Offset = offset;
    // The scan asked for exactly four numbers, so these indexes exist. "CG 10 80 0 0" means 10
    // bytes, or 80 dots, by 80 rows at the origin.
    request.WidthBytes = numbers[0];
    request.Rows = numbers[1];
    request.X = numbers[2];
    request.Y = numbers[3];
    // Graphics add to what is already on the label.
    request.Mode = TRasterCanvas::TPlaceMode::pmOr;
    BeginRaster(request);
}

TStepOutcome TCpclDecoder::OnLine(const QByteArray& text, qint64 offset) {
    const TCommandLine line = TCommandLine::Split(text);
    if (line.Keyword.startsWith('!')) {
        Recorder().AddCommand(QStringLiteral("!"));
        FHeaderSeen = true;
        // "! offset horizontal-dpi vertical-dpi height quantity"
        static const QRegularExpression pattern(QStringLiteral(R"(^!\s*\d{1,9}(\s+\d{1,9}){4}$)"));
        // For "! 0 200 200 240 1" the fields after the "!" are 0, 200, 200, 240 and 1, so value(3)
        // is the height, 240. At most nine digits a field keeps toInt from overflowing, and the
        // height is capped at MaxDots.
        if (!pattern.match(QString::fromLatin1(text.trimmed())).hasMatch())
            Recorder().AddProblem(
                offset, QStringLiteral("header not understood: %1").arg(QuoteBytes(text)));
        else
            FHeight = std::min<int>(TRasterCanvas::MaxDots,
                                    text.trimmed().mid(1).simplified().split(' ').value(3).toInt());
    } else if (line.Keyword == "FORM") {
        Recorder().AddCommand(QStringLiteral("FORM"));
    } else if (line.Keyword == "PRINT") {
        Recorder().AddCommand(QStringLiteral("PRINT"));
        FPrinted = true;
        return TStepOutcome::soJobDone;
    } else if (line.Keyword == "CG" || line.Keyword == "COMPRESSED-GRAPHICS") {
        Recorder().AddProblem(offset,
                              QStringLiteral("CG not understood: %1").arg(QuoteBytes(text)));
    } else if (std::isalpha(static_cast<unsigned char>(line.Keyword.front()))) {
        Recorder().AddProblem(offset,
                              QStringLiteral("command not supported: %1").arg(QuoteBytes(text)));
    } else {
        Recorder().AddProblem(offset, QStringLiteral("not a command: %1").arg(QuoteBytes(text)));
    }
    return TStepOutcome::soContinue;
}

void TCpclDecoder::OnFinish(qint64 offset) {
    if (!FPrinted)
        Recorder().AddProblem(offset, QStringLiteral("the job ends without PRINT"));
}
