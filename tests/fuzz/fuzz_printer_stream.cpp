// Fuzz target: byte streams as the virtual printer receives them. The first byte picks
// the size of the pieces the rest arrives in (1 to 64) and, with bit 0x40, a pause after
// every piece. Decoded in pieces without pauses, a stream must give exactly the jobs it
// gives in one piece; a crash, a hang or a difference is a fault.

#include "job_log.h"
#include "printer_stream_decoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool Same(const TPrinterJob& a, const TPrinterJob& b) {
    const bool sameSize =
        a.Size.has_value() == b.Size.has_value() &&
        (!a.Size || (a.Size->Width == b.Size->Width && a.Size->Height == b.Size->Height &&
                     a.Size->Unit == b.Size->Unit));
    const bool sameDirection = a.Direction.has_value() == b.Direction.has_value() &&
                               (!a.Direction || (a.Direction->Direction == b.Direction->Direction &&
                                                 a.Direction->Mirror == b.Direction->Mirror));
    return a.Language == b.Language && a.Offset == b.Offset && a.Bytes == b.Bytes &&
           a.Commands == b.Commands && a.Problems == b.Problems && a.Width == b.Width &&
           a.Height == b.Height && a.Origin == b.Origin && a.Raster == b.Raster && sameSize &&
           sameDirection && a.Label == b.Label && a.Media == b.Media;
}

void Check(const TPrinterJob& job) {
    const bool consistent = job.HasPicture() ? job.Raster.width() == job.Width &&
                                                   job.Raster.height() == job.Height &&
                                                   job.Raster.format() == QImage::Format_Mono
                                             : job.Width == 0 && job.Height == 0;
    if (!consistent || job.Bytes <= 0)
        std::abort();
    if (!job.Label.isNull() && (job.Label.format() != QImage::Format_Mono ||
                                job.Label.width() > 20000 || job.Label.height() > 20000))
        std::abort();
    (void)TJobLog::ToJson(job, 1, job.HasPicture() ? QStringLiteral("label-0001.png") : QString());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const qsizetype piece = (data[0] & 0x3F) + 1;
    const bool pauses = data[0] & 0x40;
    const QByteArrayView stream(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    const std::vector<TPrinterJob> whole = TPrinterStreamDecoder::Decode(stream);
    for (const TPrinterJob& job : whole)
        Check(job);

    TPrinterStreamDecoder decoder;
    std::vector<TPrinterJob> pieces;
    for (qsizetype from = 0; from < stream.size(); from += piece) {
        decoder.Feed(stream.sliced(from, qMin(piece, stream.size() - from)));
        if (pauses)
            decoder.EndJobOnPause();
        for (TPrinterJob& job : decoder.TakeJobs())
            pieces.push_back(std::move(job));
    }
    decoder.Finish();
    for (TPrinterJob& job : decoder.TakeJobs())
        pieces.push_back(std::move(job));

    for (const TPrinterJob& job : pieces)
        Check(job);
    if (!pauses) {
        if (pieces.size() != whole.size())
            std::abort();
        for (size_t i = 0; i < whole.size(); ++i)
            if (!Same(whole[i], pieces[i]))
                std::abort();
    }
    return 0;
}
