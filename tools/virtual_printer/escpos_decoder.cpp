/*
 * Decodes an ESC/POS stream into commands, problems and two pictures of what was printed. Each
 * call of Step takes one command, one run of stray bytes or one piece of image data, and returns
 * the bytes used and how to go on. Image columns gather in FLine until a feed ends the line and
 * EndLine stores it as a band. Finish closes whatever is still open and draws: DrawLabel puts each
 * band where the paper stood, while Draw stacks the bands without gaps.
 */
#include "escpos_decoder.h"

#include "printer_question.h"
#include "raster_canvas.h"

#include <QImage>
#include <algorithm>

namespace {

constexpr uchar Esc = 0x1B;
constexpr uchar Gs = 0x1D;
constexpr uchar Lf = 0x0A;
constexpr uchar Ff = 0x0C;
// Rounded down to whole bands, so the stacked picture is never higher than MaxDots.
constexpr qint64 MaxBands = TRasterCanvas::MaxDots / TEscPosDecoder::BandRows;

uchar ByteAt(QByteArrayView bytes, qsizetype index) {
    return static_cast<uchar>(bytes[index]);
}

bool IsCommandByte(uchar b) {
    return b == Esc || b == Gs || b == Lf || b == Ff;
}

QString ByteName(uchar b) {
    if (b > 0x20 && b < 0x7F)
        return QString(QLatin1Char(char(b)));
    return QStringLiteral("0x%1").arg(b, 2, 16, QLatin1Char('0'));
}

} // namespace

TDecodeStep TEscPosDecoder::Step(QByteArrayView bytes, qint64 offset, bool streamEnded) {
    // Image data can hold any byte value, ESC and LF included, so it is taken before anything is
    // read as a command.
    if (FDataRemaining > 0)
        return TakeImageData(bytes);

    // There must be at least one byte here; the index is not checked.
    const uchar first = ByteAt(bytes, 0);
    if (!IsCommandByte(first)) {
        qsizetype run = 1;
        // The run also stops at the end of the bytes at hand, so one stretch can arrive in pieces;
        // NoteGarbage adds them up. Stray bytes count as the start of a job, so an ESC @ after
        // them begins the next one.
        while (run < bytes.size() && !IsCommandByte(ByteAt(bytes, run)))
            ++run;
        NoteGarbage(bytes.first(run), offset);
        FStarted = true;
        return {run, TStepOutcome::soContinue};
    }
    // The second byte decides which command this is. At the end of the stream a lone ESC or GS
    // goes on, to be reported as truncated.
    if (bytes.size() < 2 && (first == Esc || first == Gs) && !streamEnded)
        return {0, TStepOutcome::soNeedMore};
    if (first == Gs) {
        // The process ID question has the job printed first: the job ends before it.
        const TQuestionMatch question = TQuestionMatch::ProcessId(bytes, streamEnded);
        if (question.NeedMore)
            return {0, TStepOutcome::soNeedMore};
        // No byte is used, so the question is still at the front of the stream once the job has
        // ended.
        if (question.Used > 0)
            return {0, TStepOutcome::soNextJob};
    }
    FlushGarbage();

    // The first ESC @ only opens the job and is then handled by OnEsc. A later one is left unread,
    // so that the next job starts with it.
    if (!FStarted) {
        FStarted = true;
        if (!(first == Esc && bytes.size() >= 2 && ByteAt(bytes, 1) == '@'))
            FRecorder.AddProblem(offset, QStringLiteral("the job does not start with ESC @"));
    } else if (first == Esc && bytes.size() >= 2 && ByteAt(bytes, 1) == '@') {
        return {0, TStepOutcome::soNextJob};
    }

    switch (first) {
    case Esc:
        return OnEsc(bytes, offset, streamEnded);
    case Gs:
        return OnGs(bytes, offset, streamEnded);
    case Lf:
        FRecorder.AddCommand(QStringLiteral("LF"));
        OnLineFeed();
        return {1, TStepOutcome::soContinue};
    // Only FF is left: IsCommandByte let nothing else through.
    default:
        FRecorder.AddCommand(QStringLiteral("FF"));
        OnFormFeed();
        return {1, TStepOutcome::soContinue};
    }
}

TDecodeStep TEscPosDecoder::OnEsc(QByteArrayView bytes, qint64 offset, bool streamEnded) {
    if (bytes.size() < 2)
        return Truncated(bytes, offset);
    const uchar command = ByteAt(bytes, 1);
    if (command == '@') {
        FRecorder.AddCommand(QStringLiteral("ESC @"));
        return {2, TStepOutcome::soContinue};
    }
    if (command == '3') {
        // Using 0 bytes has the whole command offered again once more bytes are there, so nothing
        // may be recorded or changed before its operands are complete.
        if (bytes.size() < 3)
            return streamEnded ? Truncated(bytes, offset)
                               : TDecodeStep{0, TStepOutcome::soNeedMore};
        FLineSpacing = ByteAt(bytes, 2);
        FRecorder.AddCommand(QStringLiteral("ESC 3 %1").arg(FLineSpacing));
        return {3, TStepOutcome::soContinue};
    }
    if (command == 'J') {
        if (bytes.size() < 3)
            return streamEnded ? Truncated(bytes, offset)
                               : TDecodeStep{0, TStepOutcome::soNeedMore};
        OnDotFeed(ByteAt(bytes, 2));
        return {3, TStepOutcome::soContinue};
    }
    if (command == '*') {
        if (bytes.size() < 5)
            return streamEnded ? Truncated(bytes, offset)
                               : TDecodeStep{0, TStepOutcome::soNeedMore};
        // The column count comes low byte first: 0x80 0x01 is 128 + 256 = 384. Only the five
        // header bytes are used here; the following Step calls pass the image data to
        // TakeImageData.
        OnImage(ByteAt(bytes, 2), ByteAt(bytes, 3) + 256 * qint64(ByteAt(bytes, 4)), offset);
        return {5, TStepOutcome::soContinue};
    }
    FRecorder.AddProblem(offset, QStringLiteral("unknown command ESC %1").arg(ByteName(command)));
    return {2, TStepOutcome::soContinue};
}

TDecodeStep TEscPosDecoder::OnGs(QByteArrayView bytes, qint64 offset, bool streamEnded) {
    Q_UNUSED(streamEnded);
    if (bytes.size() < 2)
        return Truncated(bytes, offset);
    const uchar command = ByteAt(bytes, 1);
    if (command == Ff) {
        FRecorder.AddCommand(QStringLiteral("GS FF"));
        OnFormFeed();
    } else {
        FRecorder.AddProblem(offset,
                             QStringLiteral("unknown command GS %1").arg(ByteName(command)));
    }
    return {2, TStepOutcome::soContinue};
}

void TEscPosDecoder::OnImage(int mode, qint64 columns, qint64 offset) {
    FImageCommand = QStringLiteral("ESC * %1").arg(mode);
    FImageOffset = offset;
    FImageColumns = columns;
    FDataKept = false;
    switch (mode) {
    case 32:
    case 33:
        // These modes have 24 dots to a column, three bytes each: 384 columns announce 1152 bytes.
        FDataRemaining = 3 * columns;
        break;
    case 0:
    case 1:
        // 8-dot images: their bytes are skipped so that the commands after them are read.
        FRecorder.AddCommand(FImageCommand);
        FRecorder.AddProblem(offset,
                             QStringLiteral("%1 (8-dot image) is not drawn").arg(FImageCommand));
        FDataRemaining = columns;
        return;
    default:
        // The data length of an unknown mode is not known, so FDataRemaining stays 0 and the bytes
        // that follow are read as commands.
        FRecorder.AddProblem(offset, QStringLiteral("unknown image mode %1 in ESC *").arg(mode));
        return;
    }

    FRecorder.AddCommand(FImageCommand);
    if (mode == 32)
        FRecorder.AddProblem(offset, QStringLiteral("ESC * 32 (single density) drawn as double "
                                                    "density"));
    // Only the first image of a line checks the feed and fixes the top; further images before the
    // next feed are appended to its right.
    if (!FLinePending) {
        CheckFeedBeforeBand(offset);
        FLineTop = FPaperY;
    }
    FLinePending = true;
    // FLine holds three bytes a column, so its size / 3 is the width so far. Data that is refused
    // is still counted off in TakeImageData, or it would be read as commands.
    FDataKept = FLine.size() / 3 + columns <= TRasterCanvas::MaxDots;
    if (!FDataKept)
        FRecorder.AddProblem(offset, QStringLiteral("%1 of %2 columns would make the line wider "
                                                    "than %3 dots: not drawn")
                                         .arg(FImageCommand)
                                         .arg(columns)
                                         .arg(TRasterCanvas::MaxDots));
}

TDecodeStep TEscPosDecoder::TakeImageData(QByteArrayView bytes) {
    const qsizetype used = qsizetype(std::min<qint64>(bytes.size(), FDataRemaining));
    if (FDataKept)
        FLine.append(bytes.first(used));
    FDataRemaining -= used;
    return {used, TStepOutcome::soContinue};
}

void TEscPosDecoder::OnLineFeed() {
    const bool band = FLinePending;
    // The feed that ends a band starts the count afresh; later feeds without an image add to it
    // until CheckFeedBeforeBand looks at the sum.
    if (band) {
        EndLine();
        FFeedDots = 0;
        FFeedUnknown.clear();
    }
    // A negative spacing means that no ESC 3 has set one. The paper position then moves on by one
    // band height as an estimate, and the reason is kept for the report.
    if (FLineSpacing < 0) {
        FFeedUnknown = QStringLiteral("the printer's default line spacing (no ESC 3 before)");
        FPaperY += BandRows;
    } else {
        FFeedDots += FLineSpacing;
        FPaperY += FLineSpacing;
    }
}

void TEscPosDecoder::OnDotFeed(int dots) {
    FRecorder.AddCommand(QStringLiteral("ESC J %1").arg(dots));
    if (FLinePending) {
        EndLine();
        FFeedDots = 0;
        FFeedUnknown.clear();
    }
    FFeedDots += dots;
    FPaperY += dots;
}

void TEscPosDecoder::OnFormFeed() {
    if (FLinePending)
        EndLine();
    // A form feed has no length in dots here, so it is noted in words, which CheckFeedBeforeBand
    // puts before any dot count.
    FFeedUnknown = QStringLiteral("a form feed");
}

// FBands and FBandTops grow together, one top for each band. Beyond MaxBands a band is dropped and
// only the first drop is reported; FLine is emptied either way, ready for the next line.
void TEscPosDecoder::EndLine() {
    FLinePending = false;
    if (qint64(FBands.size()) < MaxBands) {
        FBands.push_back(FLine);
        FBandTops.push_back(FLineTop);
    } else if (!FBandsDropped) {
        FBandsDropped = true;
        FRecorder.AddProblem(FImageOffset, QStringLiteral("more than %1 bands: the picture "
                                                          "stops at %2 rows")
                                               .arg(MaxBands)
                                               .arg(MaxBands * BandRows));
    }
    FLine.clear();
}

// Compares the paper movement since the last band with the gapless stacking in Draw. Whole
// multiples of the band height pass: with bands of 24 rows, 24 and 48 dots are accepted, 0 and 30
// are reported. The first band has nothing above it to compare with.
void TEscPosDecoder::CheckFeedBeforeBand(qint64 offset) {
    if (FBands.empty())
        return;
    const qint64 band = qint64(FBands.size()) + 1;
    if (!FFeedUnknown.isEmpty())
        FRecorder.AddProblem(offset, QStringLiteral("band %1 is drawn right under band %2, but the "
                                                    "paper moved by %3 between them")
                                         .arg(band)
                                         .arg(band - 1)
                                         .arg(FFeedUnknown));
    else if (FFeedDots < BandRows || FFeedDots % BandRows != 0)
        FRecorder.AddProblem(offset, QStringLiteral("band %1 is drawn right under band %2, but the "
                                                    "paper moved by %3 dots, not %4, between them")
                                         .arg(band)
                                         .arg(band - 1)
                                         .arg(FFeedDots)
                                         .arg(BandRows));
}

void TEscPosDecoder::NoteGarbage(QByteArrayView bytes, qint64 offset) {
    // The offset of the first piece is kept and -1 means none is pending. All bytes are counted
    // but only the first 16 are kept: pieces of 10 and 20 bytes give a count of 30 and a sample of
    // 10 + 6.
    if (FGarbageOffset < 0)
        FGarbageOffset = offset;
    FGarbageCount += bytes.size();
    if (FGarbageSample.size() < 16)
        FGarbageSample.append(
            bytes.first(std::min<qsizetype>(bytes.size(), 16 - FGarbageSample.size())));
}

void TEscPosDecoder::FlushGarbage() {
    if (FGarbageOffset < 0)
        return;
    FRecorder.AddProblem(FGarbageOffset,
                         QStringLiteral("%1 bytes that are no command skipped: %2")
                             .arg(FGarbageCount)
                             .arg(QuoteBytes(FGarbageSample, FGarbageCount > 16 ? 15 : 16)));
    FGarbageOffset = -1;
    FGarbageCount = 0;
    FGarbageSample.clear();
}

TDecodeStep TEscPosDecoder::Truncated(QByteArrayView bytes, qint64 offset) {
    FRecorder.AddProblem(
        offset, QStringLiteral("the stream ends inside the command %1").arg(QuoteBytes(bytes)));
    // Uses up everything that is left, so the broken command is not read a second time.
    return {bytes.size(), TStepOutcome::soContinue};
}

void TEscPosDecoder::Finish(qint64 offset) {
    FlushGarbage();
    if (FDataRemaining > 0) {
        FRecorder.AddProblem(FImageOffset,
                             QStringLiteral("%1 announced %2 columns but the stream ended %3 "
                                            "bytes short of its image")
                                 .arg(FImageCommand)
                                 .arg(FImageColumns)
                                 .arg(FDataRemaining));
        // The missing bytes are filled with zeros, which print nothing, so that FLine keeps whole
        // columns: 10 columns need 30 bytes, and if 22 came, 8 are added.
        if (FDataKept)
            FLine.append(qsizetype(FDataRemaining), '\0');
        FDataRemaining = 0;
    }
    // The open line has to become a band before Draw, which looks only at FBands.
    if (FLinePending) {
        FRecorder.AddProblem(offset, QStringLiteral("the last band is not ended by LF"));
        EndLine();
    }
    Draw(offset);
}

void TEscPosDecoder::DrawLabel() {
    TRasterCanvas paper;
    for (size_t b = 0; b < FBands.size(); ++b) {
        const QByteArray& band = FBands[b];
        const qsizetype columns = band.size() / 3;
        // Turns columns into rows, the layout the canvas takes. The dot at column 10, row 9 is bit
        // 0x40 of band byte 31 (3 * 10 + 1) and goes to bit 0x20 of byte 1 in row 9. An empty or
        // unfitting band is left out without moving the others, as each has its own top.
        const int rowBytes = int((columns + 7) / 8);
        if (rowBytes == 0 || !paper.Fits(0, FBandTops[b], qint64(rowBytes) * 8, BandRows))
            continue;
        QByteArray rows(qsizetype(rowBytes) * BandRows, '\0');
        for (int row = 0; row < BandRows; ++row) {
            const uchar bit = uchar(0x80 >> (row % 8));
            for (qsizetype x = 0; x < columns; ++x)
                if (static_cast<uchar>(band[3 * x + row / 8]) & bit)
                    rows[qsizetype(row) * rowBytes + x / 8] =
                        char(rows[qsizetype(row) * rowBytes + x / 8] | (0x80 >> (x & 7)));
        }
        paper.Place(0, int(FBandTops[b]), rowBytes, BandRows, rows,
                    TRasterCanvas::TPlaceMode::pmOr);
    }
    // The paper position is 64 bits wide and is capped before it is narrowed to int.
    FRecorder.Job().Label =
        paper.DrawLabel(QSize(0, int(std::min<qint64>(FPaperY, TRasterCanvas::MaxDots))));
}

void TEscPosDecoder::Draw(qint64 offset) {
    // Drawn first, so the job gets its label even when there are no bands and Raster stays unset.
    DrawLabel();
    if (FBands.empty())
        return;
    qsizetype width = 0;
    // The widest band sets the width; narrower ones stay white on the right.
    for (const QByteArray& band : FBands)
        width = std::max(width, band.size() / 3);
    if (width == 0)
        return;
    QImage picture(int(width), int(FBands.size()) * BandRows, QImage::Format_Mono);
    if (picture.isNull()) {
        FRecorder.AddProblem(offset, QStringLiteral("the picture could not be allocated"));
        return;
    }
    // Index 0 is white and 1 is black. A new QImage has undefined pixels, so the fill must come
    // before the loop, which only sets bits.
    picture.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    picture.fill(0);
    for (qsizetype b = 0; b < qsizetype(FBands.size()); ++b) {
        const QByteArray& band = FBands[size_t(b)];
        const qsizetype columns = band.size() / 3;
        for (int row = 0; row < BandRows; ++row) {
            uchar* line = picture.scanLine(int(b) * BandRows + row);
            const uchar bit = uchar(0x80 >> (row % 8));
            for (qsizetype x = 0; x < columns; ++x)
                if (static_cast<uchar>(band[3 * x + row / 8]) & bit)
                    line[x >> 3] |= uchar(0x80 >> (x & 7));
        }
    }
    TPrinterJob& job = FRecorder.Job();
    job.Raster = picture;
    job.Width = picture.width();
    job.Height = picture.height();
}
