/*
 * Collects one raster over several reads: Begin sets how many bytes to expect, Take uses up to
 * that many, and End passes what came to the canvas. FReceived counts the progress, because FBits
 * stays empty for a raster that is not kept.
 */
#include "raster_reader.h"

void TRasterReader::Begin(const TRequest& request) {
    FRequest = request;
    FActive = true;
    FExpected = request.WidthBytes * request.Rows;
    FReceived = 0;
    FBits.clear();
}

qsizetype TRasterReader::Take(QByteArrayView bytes) {
    const qsizetype used = qsizetype(qMin<qint64>(bytes.size(), FExpected - FReceived));
    if (FRequest.Keep) {
        const qsizetype start = FBits.size();
        FBits.append(bytes.first(used));
        if (FRequest.PrintedIsZero) {
            char* bits = FBits.data();
            // Starts at the new bytes; inverting the whole buffer would flip earlier pieces back.
            for (qsizetype i = start; i < FBits.size(); ++i)
                bits[i] = char(~bits[i]);
        }
    }
    FReceived += used;
    return used;
}

void TRasterReader::End(TRasterCanvas& canvas, TJobRecorder& recorder) {
    FActive = false;
    if (FReceived < FExpected)
        recorder.AddProblem(FRequest.Offset,
                            QStringLiteral("%1 announced %2 rows of %3 bytes but the stream ended "
                                           "after %4 of its %5 raster bytes")
                                .arg(FRequest.Command)
                                .arg(FRequest.Rows)
                                .arg(FRequest.WidthBytes)
                                .arg(FReceived)
                                .arg(FExpected));
    if (FRequest.Keep && FRequest.WidthBytes > 0) {
        // Rounded up so a partly received row is drawn too: 10 bytes at 4 a row make 3 rows.
        const qint64 rows = (FReceived + FRequest.WidthBytes - 1) / FRequest.WidthBytes;
        canvas.Place(FRequest.X, FRequest.Y, int(FRequest.WidthBytes), int(rows), FBits,
                     FRequest.Mode);
    }
    FBits = QByteArray();
}
