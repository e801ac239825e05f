/*
 * Prints labels over IPP with the CUPS library, either straight to an ipp or ipps address or
 * through a queue of the CUPS server. The address is parsed once, at construction; State, Submit,
 * Cancel and Follow then each open a connection of their own through Connect, closed when it goes
 * out of scope. State also stores the formats, raster types, resolutions and reasons the printer
 * reports, and LabelDocument relies on them to choose a page format when the address asks for
 * pictures. Print joins the steps: Submit sends a finished document and returns the job's id, and
 * Follow polls that job until it ends, is held or the time limit passes. Failures surface as
 * TException.
 */
#include "ipp_printer.h"

#include "png_bytes.h"

#include "base/exception.h"

#include <QElapsedTimer>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <cups/cups.h>
#include <cups/raster.h>

namespace {

const QString CupsScheme = QStringLiteral("cups:");
const QString PictureEnding = QStringLiteral("picture");
const QString RawFormat = QStringLiteral("application/vnd.cups-raw");
const QString PwgFormat = QStringLiteral("image/pwg-raster");
const QString PngFormat = QStringLiteral("image/png");

// CUPS keeps just the latest error, so this must be read before another CUPS call replaces it.
QString LastIppError() {
    const char* text = cupsLastErrorString();
    return text && *text ? QString::fromUtf8(text) : QStringLiteral("no answer");
}

// Call it directly after the failing CUPS call, since the reason is fetched here and not passed
// in.
[[noreturn]] void ThrowIppError(const QString& what) {
    throw TException(QStringLiteral("Connection Error: %1: %2").arg(what, LastIppError()));
}

struct TIppDeleter {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using TIppPtr = std::unique_ptr<ipp_t, TIppDeleter>;

// The result is a temporary: a pointer from constData() lasts to the end of the calling statement,
// which suffices because the ippAdd functions copy their strings.
QByteArray Utf8(const QString& text) {
    return text.toUtf8();
}

// To be called directly after ippNewRequest, which has already put charset and language in front:
// IPP wants the printer's address next, before attributes such as job-id.
void AddOperation(ipp_t* request, const QString& printerUri) {
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 Utf8(printerUri).constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
}

// IPP_TAG_ZERO matches whatever type the attribute has, so keywords and MIME types are read alike.
// A missing attribute gives an empty list.
QStringList Strings(ipp_t* response, const char* name) {
    QStringList values;
    ipp_attribute_t* attribute = ippFindAttribute(response, name, IPP_TAG_ZERO);
    for (int i = 0; attribute && i < ippGetCount(attribute); ++i)
        if (const char* value = ippGetString(attribute, i, nullptr))
            values << QString::fromUtf8(value);
    return values;
}

// Reads the first value; `otherwise` stands in when the answer lacks the attribute.
int Integer(ipp_t* response, const char* name, int otherwise) {
    ipp_attribute_t* attribute = ippFindAttribute(response, name, IPP_TAG_ZERO);
    return attribute ? ippGetInteger(attribute, 0) : otherwise;
}

// A reason without its severity ("media-empty-error" is "media-empty"); none for a warning.
QString ReasonKeyword(const QString& reason, bool& report) {
    report = false;
    for (const char* suffix : {"-error", "-warning", "-report"}) {
        if (!reason.endsWith(QLatin1String(suffix)))
            continue;
        // The empty keyword matches no condition in IppPrinterState, so a warning leaves the
        // printer's state alone.
        if (std::strcmp(suffix, "-warning") == 0)
            return QString();
        // "cover-open-report" gives "cover-open" with `report` set. A reason without a suffix
        // leaves the loop whole and counts like an error.
        report = std::strcmp(suffix, "-report") == 0;
        return reason.left(reason.size() - qsizetype(std::strlen(suffix)));
    }
    return reason;
}

ssize_t AppendToBuffer(void* context, unsigned char* buffer, size_t length) {
    static_cast<QByteArray*>(context)->append(reinterpret_cast<const char*>(buffer),
                                              qsizetype(length));
    // CUPS takes fewer bytes than it offered as a failed write, so the full length is reported.
    return ssize_t(length);
}

QByteArray PngOf(const QImage& dots, int dpi) {
    QImage picture = dots;
    // QImage counts dots per metre: 203 dpi becomes 7992. The resolution is set on a copy, which
    // leaves the caller's image as it was.
    const int perMetre = qRound(dpi / 0.0254);
    picture.setDotsPerMeterX(perMetre);
    picture.setDotsPerMeterY(perMetre);
    return PngBytes(picture);
}

int DpiOf(const TPrinterProfile& profile) {
    // 8 dots per mm is sold as 203 dpi, 12 as 300.
    if (profile.IsDesigned())
        return 203;
    // 8 dots per mm gives 203.2, cut to 203, but 12 would give 304, hence its own case.
    return profile.DotsPerMm == 12 ? 300 : int(profile.DotsPerMm * 25.4);
}

} // namespace

// Looks at the beginning alone and is case-sensitive; a match does not mean that Parse will accept
// the rest.
bool IsIppAddress(const QString& address) {
    return address.startsWith(CupsScheme) || address.startsWith(QLatin1String("ipp://")) ||
           address.startsWith(QLatin1String("ipps://"));
}

// Fills either Queue or Uri, and Connect goes by which one is set. The ending is cut off first,
// because "#" may not appear in a queue name and would be a fragment in a URL:
// "cups:LABELS#picture" gives the queue LABELS with Picture set.
TIppAddress TIppAddress::Parse(const QString& address) {
    TIppAddress parsed;
    QString rest = address.trimmed();
    const qsizetype hash = rest.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        // The ending must match exactly; a bare "#" is refused too.
        if (rest.mid(hash + 1) != PictureEnding)
            throw TException(QStringLiteral("Unknown ending '%1' of the printer address '%2' "
                                            "(#picture or none)")
                                 .arg(rest.mid(hash), address));
        parsed.Picture = true;
        rest = rest.left(hash);
    }
    if (rest.startsWith(CupsScheme)) {
        parsed.Queue = rest.mid(CupsScheme.size());
        // CUPS queue names are printable characters other than space, "/", "\\", "#" and
        // quotes.
        static const QString forbidden = QStringLiteral(" /\\#\"'");
        bool valid = !parsed.Queue.isEmpty() && parsed.Queue.size() <= 127;
        for (const QChar c : std::as_const(parsed.Queue))
            valid = valid && c.isPrint() && !forbidden.contains(c);
        if (!valid)
            throw TException(QStringLiteral("The CUPS queue name in '%1' is not valid (cups:NAME)")
                                 .arg(address));
        return parsed;
    }
    // StrictMode makes malformed input invalid where the tolerant mode would repair it.
    const QUrl url(rest, QUrl::StrictMode);
    // A login in the address would be kept and shown in the clear: the print server asks for
    // one itself. The message leaves it out.
    if (url.isValid() && !url.userInfo().isEmpty())
        throw TException(QStringLiteral("A printer address holds no login: '%1'")
                             .arg(url.toDisplayString(QUrl::RemoveUserInfo)));
    // Refuses addresses without a host as well as other schemes, such as http.
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("ipp") && url.scheme() != QLatin1String("ipps")))
        throw TException(
            QStringLiteral("Unknown printer address '%1' (ipp://host[:port]/path)").arg(address));
    parsed.Uri = url.toString();
    return parsed;
}

QStringList LocalCupsQueues() {
    QStringList names;
    // Waits at most 2000 ms for the server. No connection gives an empty list and no exception.
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                2000, nullptr);
    if (!http)
        return names;
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(http, &dests);
    // An instance is a saved set of options for a queue that is listed anyway, so it is skipped.
    for (int i = 0; i < count; ++i)
        if (!dests[i].instance && !names.contains(QString::fromUtf8(dests[i].name)))
            names << QString::fromUtf8(dests[i].name);
    // Frees the names as well; the list holds its own converted copies.
    cupsFreeDests(count, dests);
    httpClose(http);
    return names;
}

// The first fault with a state of its own decides, in the order the printer lists them. Stopped
// with "media-empty-error" is psPaperOut; stopped with no known reason is psOffline.
TPrinterState IppPrinterState(int printerState, const QStringList& reasons) {
    bool offline = printerState == IPP_PSTATE_STOPPED;
    for (const QString& reason : reasons) {
        bool report = false;
        const QString keyword = ReasonKeyword(reason, report);
        if (keyword == QLatin1String("offline") || keyword == QLatin1String("shutdown") ||
            keyword == QLatin1String("paused")) {
            // Remembered and not returned, because a later reason may name a more exact cause.
            // This test precedes the one for reports, so "offline-report" counts as offline too.
            offline = true;
            continue;
        }
        if (report)
            continue;
        if (keyword == QLatin1String("media-empty") || keyword == QLatin1String("media-needed"))
            return TPrinterState::psPaperOut;
        if (keyword == QLatin1String("media-jam"))
            return TPrinterState::psPaperJam;
        if (keyword == QLatin1String("cover-open") || keyword == QLatin1String("door-open"))
            return TPrinterState::psCoverOpen;
    }
    // Reasons that match no keyword above do not keep a printer from being ready.
    return offline ? TPrinterState::psOffline : TPrinterState::psReady;
}

QString IppJobEndText(TIppJobEnd end) {
    switch (end) {
    case TIppJobEnd::jeCompleted:
        return QStringLiteral("completed");
    case TIppJobEnd::jeCanceled:
        return QStringLiteral("cancelled");
    case TIppJobEnd::jeAborted:
        return QStringLiteral("aborted");
    case TIppJobEnd::jeHeld:
        return QStringLiteral("held by the print server");
    // Leaves the switch for the text below, which also covers a value outside the enumeration.
    case TIppJobEnd::jeUnfollowed:
        break;
    }
    return QStringLiteral("still at the print server");
}

// The printer's state is added just for a job that did not complete, and only when it is not
// ready. Job 12, held, with a ready printer and the reason "printer-stopped", reads "Print job 12
// held by the print server (printer-stopped)".
QString IppJobText(const TIppJob& job) {
    QString text = QStringLiteral("Print job %1 %2").arg(job.Id).arg(IppJobEndText(job.End));
    if (job.End != TIppJobEnd::jeCompleted && job.PrinterState != TPrinterState::psReady)
        text += QStringLiteral(": ") + PrinterStateText(job.PrinterState);
    if (!job.Reasons.isEmpty())
        text += QStringLiteral(" (%1)").arg(job.Reasons);
    return text;
}

// Writes the same label `pages` times into one stream, so copies are real pages here and need no
// job attribute. Whatever step fails, the function throws and returns no partial stream.
QByteArray PwgRaster(const QImage& dots, int dpi, int pages, bool eightBit) {
    QByteArray out;
    cups_raster_t* raster = cupsRasterOpenIO(AppendToBuffer, &out, CUPS_RASTER_WRITE_PWG);
    if (!raster)
        throw TException(QStringLiteral("Cannot write a PWG raster page"));
    const QImage grey = dots.convertToFormat(QImage::Format_Grayscale8);
    // The page is the label: its size in hundredths of a millimetre at the printer's dpi.
    pwg_media_t* media =
        pwgMediaForSize(qRound(grey.width() * 2540.0 / dpi), qRound(grey.height() * 2540.0 / dpi));
    cups_page_header2_t header;
    bool ok = media && cupsRasterInitPWGHeader(&header, media, eightBit ? "sgray_8" : "black_1",
                                               dpi, dpi, "one-sided", nullptr);
    if (ok) {
        // The header was filled from a media size rounded to hundredths of a millimetre. The
        // image's own dot counts replace those figures, so that the rows written below match the
        // header exactly.
        header.cupsWidth = unsigned(grey.width());
        header.cupsHeight = unsigned(grey.height());
        // One bit per dot is rounded up to whole bytes: 812 dots take 102 bytes.
        header.cupsBytesPerLine = eightBit ? header.cupsWidth : (header.cupsWidth + 7) / 8;
        header.cupsInteger[CUPS_RASTER_PWG_TotalPageCount] = unsigned(pages);
    }
    std::vector<unsigned char> line(ok ? header.cupsBytesPerLine : 0);
    for (int page = 0; ok && page < pages; ++page) {
        // Each page needs its header again before its rows; a failed write clears `ok` and ends
        // both loops.
        ok = cupsRasterWriteHeader2(raster, &header) != 0;
        for (int y = 0; ok && y < grey.height(); ++y) {
            const uchar* row = grey.constScanLine(y);
            if (eightBit) {
                // sgray_8: 0 is black; the dots stay black or white.
                for (int x = 0; x < grey.width(); ++x)
                    line[std::size_t(x)] = row[x] < 128 ? 0 : 255;
            } else {
                // Bits are only ever set below, so the previous row must be wiped first. The
                // leftmost dot is the highest bit: x = 10 sets 0x20 in byte 1.
                std::fill(line.begin(), line.end(), 0);
                for (int x = 0; x < grey.width(); ++x)
                    if (row[x] < 128) // black_1: a set bit prints
                        line[std::size_t(x / 8)] |= uchar(0x80 >> (x % 8));
            }
            ok = cupsRasterWritePixels(raster, line.data(), unsigned(line.size())) == line.size();
        }
    }
    // Closed before `ok` is judged, so the stream is released on failure too, and while `out`,
    // which it writes to, still exists.
    cupsRasterClose(raster);
    if (!ok)
        throw TException(QStringLiteral("Cannot write a PWG raster page of %1 x %2 dots")
                             .arg(dots.width())
                             .arg(dots.height()));
    return out;
}

// Owns one HTTP connection, together with the path requests are posted to and the printer address
// they name.
struct TIppPrinter::TConnection {
    http_t* Http = nullptr;
    QString Resource;
    QString PrinterUri;

    TConnection() = default;
    // The source gives up its handle, so that the connection is closed once.
    TConnection(TConnection&& other) noexcept
        : Http(std::exchange(other.Http, nullptr)), Resource(std::move(other.Resource)),
          PrinterUri(std::move(other.PrinterUri)) {}
    TConnection(const TConnection&) = delete;
    TConnection& operator=(const TConnection&) = delete;
    // Also runs when Connect throws after connecting, for instance because the queue does not
    // exist.
    ~TConnection() {
        if (Http)
            httpClose(Http);
    }

    // Sends a request and returns the answer; throws when there is none or it says no.
    TIppPtr Ask(ipp_t* request, const QString& what) {
        // cupsDoRequest frees the request whether or not it succeeds, so callers pass a bare
        // pointer and must not touch it afterwards.
        TIppPtr response(cupsDoRequest(Http, request, Utf8(Resource).constData()));
        // The codes up to this one are IPP's successful answers, including those where the printer
        // ignored or replaced an attribute.
        if (!response || ippGetStatusCode(response.get()) > IPP_STATUS_OK_EVENTS_COMPLETE)
            ThrowIppError(what);
        return response;
    }
};

// An address that cannot be parsed throws here; nothing is sent until a method connects.
TIppPrinter::TIppPrinter(const QString& address) : FAddress(TIppAddress::Parse(address)) {}

// A queue has to be looked up at the CUPS server for its printer address, while an ipp address is
// used as it stands. Throws when nobody answers, so a returned connection is open.
TIppPrinter::TConnection TIppPrinter::Connect() {
    TConnection connection;
    if (!FAddress.Queue.isEmpty()) {
        const QByteArray server = QByteArray(cupsServer());
        connection.Http = httpConnect2(server.constData(), ippPort(), nullptr, AF_UNSPEC,
                                       cupsEncryption(), 1, ConnectTimeoutMs, nullptr);
        if (!connection.Http)
            ThrowIppError(QStringLiteral("The print server %1 does not answer")
                              .arg(QString::fromUtf8(server)));
        cups_dest_t* dest =
            cupsGetNamedDest(connection.Http, Utf8(FAddress.Queue).constData(), nullptr);
        const char* uri =
            dest ? cupsGetOption("printer-uri-supported", dest->num_options, dest->options)
                 : nullptr;
        // `uri` points into `dest`, so it is copied before `dest` is freed. An unknown queue and
        // one without an address both end up empty.
        const QString printerUri = uri ? QString::fromUtf8(uri) : QString();
        cupsFreeDests(dest ? 1 : 0, dest);
        if (printerUri.isEmpty())
            throw TException(QStringLiteral("Connection Error: the print server has no queue "
                                            "named %1")
                                 .arg(FAddress.Queue));
        connection.PrinterUri = printerUri;
        connection.Resource = QUrl(printerUri).path();
    } else {
        const QUrl url(FAddress.Uri);
        const bool secure = url.scheme() == QLatin1String("ipps");
        // Without a port, IPP's 631 is used. An ipps address encrypts from the start; ipp does so
        // only if the other side asks for it.
        connection.Http =
            httpConnect2(Utf8(url.host()).constData(), url.port(631), nullptr, AF_UNSPEC,
                         secure ? HTTP_ENCRYPTION_ALWAYS : HTTP_ENCRYPTION_IF_REQUESTED, 1,
                         ConnectTimeoutMs, nullptr);
        if (!connection.Http)
            ThrowIppError(QStringLiteral("The printer %1 does not answer").arg(FAddress.Uri));
        connection.PrinterUri = FAddress.Uri;
        connection.Resource = url.path().isEmpty() ? QStringLiteral("/") : url.path();
    }
    // A server that stops answering in the middle of a request fails it.
    httpSetTimeout(connection.Http, 30.0, nullptr, nullptr);
    return connection;
}

QString TIppPrinter::PrinterUri(TConnection& connection) {
    return connection.PrinterUri;
}

namespace {
// Only what is named here is requested, so an attribute State is to read must be added to this
// list.
const char* const PrinterAttributes[] = {
    "printer-state", "printer-state-reasons", "document-format-supported",
    "pwg-raster-document-type-supported", "pwg-raster-document-resolution-supported"};

// The resolutions (dots per inch across) an attribute lists.
QList<int> Resolutions(ipp_t* response, const char* name) {
    QList<int> dpis;
    ipp_attribute_t* attribute = ippFindAttribute(response, name, IPP_TAG_RESOLUTION);
    for (int i = 0; attribute && i < ippGetCount(attribute); ++i) {
        int y = 0;
        ipp_res_t units = IPP_RES_PER_INCH;
        const int x = ippGetResolution(attribute, i, &y, &units);
        // A value per centimetre is converted: 80 becomes 203 and 118 becomes 300.
        dpis << (units == IPP_RES_PER_CM ? qRound(x * 2.54) : x);
    }
    return dpis;
}
} // namespace

// Besides returning the state, this refreshes the fields that LabelDocument, StateReasons and
// WithPrinterState read afterwards.
TPrinterState TIppPrinter::State() {
    TConnection connection = Connect();
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    AddOperation(request, PrinterUri(connection));
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  int(std::size(PrinterAttributes)), nullptr, PrinterAttributes);
    TIppPtr response = connection.Ask(request, QStringLiteral("Get-Printer-Attributes"));
    // Each list is replaced whole; an attribute absent from the answer leaves it empty.
    FFormats = Strings(response.get(), "document-format-supported");
    FRasterTypes = Strings(response.get(), "pwg-raster-document-type-supported");
    FRasterDpis = Resolutions(response.get(), "pwg-raster-document-resolution-supported");
    FReasons = Strings(response.get(), "printer-state-reasons");
    // A printer that does not give its state is taken as idle, and its reasons decide.
    return IppPrinterState(Integer(response.get(), "printer-state", IPP_PSTATE_IDLE), FReasons);
}

// Asks the printer anew. When it cannot be reached, the connection error is thrown instead of this
// message.
void TIppPrinter::CheckReady() {
    const TPrinterState state = State();
    if (state != TPrinterState::psReady)
        throw TException(QStringLiteral("The printer is not ready: ") + PrinterStateText(state));
}

QStringList TIppPrinter::StateReasons() {
    // Called for its effect on FReasons, which come back as sent, with their severity endings and
    // a possible "none".
    State();
    return FReasons;
}

TIppJob TIppPrinter::WithPrinterState(TIppJob job) {
    // What the printer says now is part of why: a job that did not end well is reported
    // with it, or without it when the printer no longer answers.
    try {
        job.PrinterState = State();
    } catch (const TException&) {
        // Returns before FReasons is used, since it would still hold an earlier answer.
        job.PrinterState = TPrinterState::psOffline;
        return job;
    }
    QStringList reasons = FReasons;
    reasons.removeAll(QStringLiteral("none"));
    // The job's own reasons come first, then the printer's: "aborted-by-system;
    // media-empty-error".
    if (!reasons.isEmpty())
        job.Reasons += (job.Reasons.isEmpty() ? QString() : QStringLiteral("; ")) +
                       reasons.join(QStringLiteral(", "));
    return job;
}

// This format has CUPS hand the bytes to the printer without filtering them, so they must already
// be in the printer's own language.
TIppDocument TIppPrinter::RawDocument(const QByteArray& bytes) {
    TIppDocument document;
    document.Data = bytes;
    document.Format = RawFormat;
    document.Bytes = bytes.size();
    return document;
}

TIppDocument TIppPrinter::LabelDocument(const QImage& bitmap, int copies,
                                        const TPrinterStreamOptions& options,
                                        const QByteArray& after) {
    CheckPrintable(bitmap, options);
    // Without "#picture" the encoded label is repeated once per copy, and `after` follows a single
    // time at the very end. The picture formats below do not use `after`.
    if (!FAddress.Picture) {
        QByteArray stream;
        for (int copy = 0; copy < copies; ++copy)
            stream += EncodePrinterStream(bitmap, options);
        return RawDocument(stream + after);
    }
    // Empty until State has run; after an answer that names formats, later labels use it without
    // asking again.
    if (FFormats.isEmpty())
        State();
    QImage dots = PrintedDots(bitmap, options);
    int dpi = DpiOf(options.Profile);
    TIppDocument document;
    if (FFormats.contains(PwgFormat)) {
        // A printer takes PWG raster pages only at the resolutions and in the types it lists:
        // 1-bit where it can, else 8-bit grey (which every one must take); a label made for
        // another resolution is scaled to the nearest it lists, keeping its size.
        if (!FRasterDpis.isEmpty() && !FRasterDpis.contains(dpi)) {
            // Of two resolutions equally far away, the one listed first wins.
            const int nearest =
                *std::min_element(FRasterDpis.begin(), FRasterDpis.end(), [dpi](int a, int b) {
                    return std::abs(a - dpi) < std::abs(b - dpi);
                });
            // Both sides grow by the ratio of the resolutions: 812 dots at 203 dpi become 1200 at
            // 300, the same 4 inches. The fast transformation repeats or drops dots and does not
            // blend them into greys.
            dots = dots.scaled(qRound(dots.width() * double(nearest) / dpi),
                               qRound(dots.height() * double(nearest) / dpi), Qt::IgnoreAspectRatio,
                               Qt::FastTransformation);
            dpi = nearest;
        }
        document.Format = PwgFormat;
        // The copies become pages of the raster. A printer that does not list black_1, or lists no
        // types, gets 8-bit grey.
        document.Data =
            PwgRaster(dots, dpi, copies, !FRasterTypes.contains(QLatin1String("black_1")));
    } else if (FFormats.contains(PngFormat)) {
        document.Format = PngFormat;
        document.Data = PngOf(dots, dpi);
        // A PNG holds a single page, so the copies are requested through the job attribute in
        // Submit.
        document.Copies = copies;
    } else {
        throw TException(QStringLiteral("The printer takes its pages neither as PWG raster nor "
                                        "as PNG: send it its own language (an address without "
                                        "#picture)"));
    }
    document.Bytes = document.Data.size();
    return document;
}

// Returning an id means that the job was accepted, not that it was printed; Follow finds out how
// it ends.
int TIppPrinter::Submit(const TIppDocument& document, const QString& title) {
    TConnection connection = Connect();
    // Held in a TIppPtr because cupsSendRequest, unlike the cupsDoRequest in Ask, leaves the
    // request for the caller to free.
    TIppPtr request(ippNewRequest(IPP_OP_PRINT_JOB));
    AddOperation(request.get(), PrinterUri(connection));
    ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr,
                 Utf8(title.left(255)).constData());
    ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
                 Utf8(document.Format).constData());
    // A job attribute, so it is added after the operation attributes, whose group comes first in a
    // request.
    if (document.Copies > 1)
        ippAddInteger(request.get(), IPP_TAG_JOB, IPP_TAG_INTEGER, "copies", document.Copies);
    const QByteArray resource = Utf8(connection.Resource);
    // The length is the whole body: the request's attributes, then the document.
    http_status_t status =
        cupsSendRequest(connection.Http, request.get(), resource.constData(),
                        ippLength(request.get()) + std::size_t(document.Data.size()));
    constexpr qsizetype Chunk = 65536;
    // HTTP_STATUS_CONTINUE means the server wants more; another status stops the sending. 150000
    // bytes go out as 65536, 65536 and 18928.
    for (qsizetype at = 0; status == HTTP_STATUS_CONTINUE && at < document.Data.size(); at += Chunk)
        status = cupsWriteRequestData(connection.Http, document.Data.constData() + at,
                                      std::size_t(std::min(Chunk, document.Data.size() - at)));
    if (status != HTTP_STATUS_CONTINUE)
        ThrowIppError(QStringLiteral("Print-Job"));
    // Ends the body and waits for the answer, so it has to follow the last chunk.
    TIppPtr response(cupsGetResponse(connection.Http, resource.constData()));
    if (!response || ippGetStatusCode(response.get()) > IPP_STATUS_OK_EVENTS_COMPLETE)
        ThrowIppError(QStringLiteral("Print-Job"));
    // Job ids start at 1, so 0 can stand for a missing one.
    const int id = Integer(response.get(), "job-id", 0);
    if (id <= 0)
        throw TException(QStringLiteral("Connection Error: the print server gave the job no id"));
    return id;
}

// Throws when the server refuses, as it does for a job that has already ended.
void TIppPrinter::Cancel(int jobId) {
    TConnection connection = Connect();
    ipp_t* request = ippNewRequest(IPP_OP_CANCEL_JOB);
    AddOperation(request, PrinterUri(connection));
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
    connection.Ask(request, QStringLiteral("Cancel-Job"));
}

// Polls over one connection and returns when the job ends, is held or `limitMs` is reached. `stop`
// and `progress` may be empty. A poll that fails throws, which says nothing about how the job
// went.
TIppJob TIppPrinter::Follow(int jobId, const std::atomic<bool>* stop, int limitMs,
                            const std::function<void(const TIppJob&)>& progress) {
    static const char* const jobAttributes[] = {"job-state", "job-state-reasons",
                                                "job-impressions-completed"};
    TIppJob job;
    job.Id = jobId;
    QElapsedTimer clock;
    // Started before connecting, so the time to connect counts towards the limit.
    clock.start();
    TConnection connection = Connect();
    // IPP's job states begin at 3, so 0 differs from the first answer and the first poll is
    // reported.
    int lastState = 0;
    bool cancelled = false;
    for (;;) {
        if (stop && stop->load() && !cancelled) {
            // Set before the attempt, so that cancelling is tried once even if it fails. From then
            // on a held or stopped job no longer ends the loop.
            cancelled = true;
            // A job that ended meanwhile cannot be cancelled: the next answer says how it
            // ended.
            try {
                Cancel(jobId);
            } catch (const TException&) {
            }
        }
        ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
        AddOperation(request, PrinterUri(connection));
        ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
        ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                      int(std::size(jobAttributes)), nullptr, jobAttributes);
        TIppPtr response = connection.Ask(request, QStringLiteral("Get-Job-Attributes"));
        // An answer without a state counts as pending, which keeps the polling going.
        const int state = Integer(response.get(), "job-state", IPP_JSTATE_PENDING);
        QStringList reasons = Strings(response.get(), "job-state-reasons");
        reasons.removeAll(QStringLiteral("none"));
        // Replaced at each poll, whereas Processed stays set once it has been seen.
        job.Reasons = reasons.join(QStringLiteral(", "));
        // Processing (or stopped in it), or a page done: bytes may have reached the printer.
        if (state == IPP_JSTATE_PROCESSING || state == IPP_JSTATE_STOPPED ||
            Integer(response.get(), "job-impressions-completed", 0) > 0)
            job.Processed = true;
        switch (state) {
        case IPP_JSTATE_COMPLETED:
            // A short job can finish between two polls without being seen in progress.
            job.Processed = true;
            job.End = TIppJobEnd::jeCompleted;
            return job;
        case IPP_JSTATE_CANCELED:
            job.End = TIppJobEnd::jeCanceled;
            return job;
        case IPP_JSTATE_ABORTED:
            job.End = TIppJobEnd::jeAborted;
            return WithPrinterState(job);
        case IPP_JSTATE_HELD:
        case IPP_JSTATE_STOPPED:
            // After a cancel request this state may be a passing one, so polling goes on until the
            // job ends or the limit is reached.
            if (!cancelled) {
                job.End = TIppJobEnd::jeHeld;
                return WithPrinterState(job);
            }
            break;
        case IPP_JSTATE_PENDING:
            // Waiting behind a stopped printer: it goes on only when someone starts it.
            if (!cancelled && reasons.contains(QStringLiteral("printer-stopped"))) {
                job.End = TIppJobEnd::jeHeld;
                return WithPrinterState(job);
            }
            break;
        default:
            break;
        }
        // Called on a change of state only, and not for an answer that ends the following, since
        // those have returned above.
        if (state != lastState && progress)
            progress(job);
        lastState = state;
        // Checked after the query, so even a limit of 0 gets one answer. The job itself is left at
        // the server and may still print.
        if (clock.elapsed() >= limitMs) {
            job.End = TIppJobEnd::jeUnfollowed;
            return WithPrinterState(job);
        }
        // Blocks the calling thread between polls, so `stop` takes effect after this pause at the
        // earliest.
        QThread::msleep(PollMs);
    }
}

// Returns normally only for a completed job. Reaching the limit throws as well, although the job
// is not cancelled, so printing again after that can give the label twice.
void TIppPrinter::Print(const TIppDocument& document, const QString& title, int limitMs) {
    const TIppJob job = Follow(Submit(document, title), nullptr, limitMs);
    if (job.End != TIppJobEnd::jeCompleted)
        throw TException(IppJobText(job));
}
