/*
 * Splits a byte stream into raster data, raster headers and text lines, and leaves their meaning
 * to the derived class through virtual calls. Each Step handles one piece, with an open raster or
 * a line being skipped taking precedence over new commands. Finish closes what is still open and
 * draws the collected rasters into the recorder's job.
 */
#include "line_decoder.h"

#include "text_line.h"

TDecodeStep TLineDecoder::Step(QByteArrayView bytes, qint64 offset, bool streamEnded) {
    // Raster data may contain any byte, line ends included, so it must be taken before anything is
    // read as a command.
    if (FRaster.Active()) {
        const qsizetype used = FRaster.Take(bytes);
        if (FRaster.Complete())
            FRaster.End(FCanvas, FRecorder);
        return {used, TStepOutcome::soContinue};
    }
    if (FSkippingLine) {
        const qsizetype end = bytes.indexOf('\n');
        if (end < 0)
            return {bytes.size(), TStepOutcome::soContinue};
        FSkippingLine = false;
        return {end + 1, TStepOutcome::soContinue};
    }
    // Tested only at the start of a command; inside a raster or a skipped line the same byte value
    // is mere data.
    if (StartsNextJob(static_cast<uchar>(bytes[0])))
        return {0, TStepOutcome::soNextJob};

    // The header is tried before the text line because raw data follows it, and a search for a
    // line end would run into that data.
    const TRasterHeader header = ScanRasterHeader(bytes, streamEnded);
    switch (header.Status) {
    case TRasterHeader::TStatus::rsNeedMore:
        return {0, TStepOutcome::soNeedMore};
    case TRasterHeader::TStatus::rsTruncated:
        FRecorder.AddProblem(
            offset, QStringLiteral("the stream ends inside the command %1").arg(QuoteBytes(bytes)));
        return {bytes.size(), TStepOutcome::soContinue};
    case TRasterHeader::TStatus::rsComplete:
        OnRasterHeader(header.Numbers, offset);
        return {header.Used, TStepOutcome::soContinue};
    // Both cases fall through and are read as an ordinary text line.
    case TRasterHeader::TStatus::rsNotThis:
    case TRasterHeader::TStatus::rsMalformed:
        break;
    }

    const TTextLine line = TTextLine::Read(bytes, streamEnded);
    switch (line.Status) {
    case TTextLine::TStatus::tsNeedMore:
        return {0, TStepOutcome::soNeedMore};
    case TTextLine::TStatus::tsTooLong:
        FRecorder.AddProblem(offset,
                             QStringLiteral("a line of more than %1 bytes %2 skipped up to its end")
                                 .arg(TTextLine::MaxLength)
                                 .arg(QuoteBytes(bytes.first(16), 16)));
        // The line's end has not been used yet; the following calls discard bytes up to and
        // including the next LF.
        FSkippingLine = true;
        return {line.Used, TStepOutcome::soContinue};
    case TTextLine::TStatus::tsComplete:
        break;
    }
    if (line.Text.trimmed().isEmpty())
        return {line.Used, TStepOutcome::soContinue};
    if (line.BareLf)
        FRecorder.AddProblem(
            offset,
            QStringLiteral("the line %1 ends with LF alone, not CR LF").arg(QuoteBytes(line.Text)));
    // The cut line is reported but still handed to OnLine below.
    if (line.Unterminated)
        FRecorder.AddProblem(
            offset,
            QStringLiteral("the stream ends inside the line %1").arg(QuoteBytes(line.Text)));
    return {line.Used, OnLine(line.Text, offset)};
}

bool TLineDecoder::AtCommandBoundary() const {
    return !FRaster.Active() && !FSkippingLine;
}

// The order matters: an unfinished raster goes to the canvas first, then the derived class may add
// its last remarks, and only then is the picture drawn.
void TLineDecoder::Finish(qint64 offset) {
    if (FRaster.Active())
        FRaster.End(FCanvas, FRecorder);
    OnFinish(offset);
    if (!FCanvas.Draw(FRecorder.Job()))
        FRecorder.AddProblem(offset, QStringLiteral("the picture could not be allocated"));
    FRecorder.Job().Label = FCanvas.DrawLabel(DeclaredLabel());
}

void TLineDecoder::BeginRaster(TRasterReader::TRequest request) {
    // A raster that does not fit is still begun with Keep off, so that its data bytes are consumed
    // and not parsed as commands.
    request.Keep = FCanvas.Fits(request.X, request.Y, request.WidthBytes * 8, request.Rows);
    if (!request.Keep)
        FRecorder.AddProblem(request.Offset,
                             QStringLiteral("%1 of %2 x %3 dots at %4,%5 would make the picture "
                                            "larger than %6 x %6 dots: not drawn")
                                 .arg(request.Command)
                                 .arg(request.WidthBytes * 8)
                                 .arg(request.Rows)
                                 .arg(request.X)
                                 .arg(request.Y)
                                 .arg(TRasterCanvas::MaxDots));
    FRaster.Begin(request);
    // A raster that expects no data is complete at once and is ended here, since Step ends one
    // only after taking bytes for it.
    if (FRaster.Complete())
        FRaster.End(FCanvas, FRecorder);
}

// The line "size 40 mm,30 mm" gives the keyword SIZE and the arguments "40 mm,30 mm", whose case
// is kept. Without a blank the arguments are empty.
TCommandLine TCommandLine::Split(const QByteArray& text) {
    const QByteArray trimmed = text.trimmed();
    qsizetype blank = 0;
    while (blank < trimmed.size() && trimmed[blank] != ' ' && trimmed[blank] != '\t')
        ++blank;
    return {trimmed.left(blank).toUpper(), trimmed.mid(blank).trimmed()};
}
