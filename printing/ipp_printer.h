#pragma once

#include "printing/printer_status.h"
#include "printing/printer_stream.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

// Printers behind an IPP server, through libcups: a queue of this machine's CUPS
// ("cups:QUEUE", on the server libcups is set to use), or any IPP printer or server
// ("ipp://host[:port]/path", "ipps://..."; a CUPS queue or class on another machine is
// "ipp://server:631/printers/NAME" or ".../classes/NAME").
//
// A label goes either raw (the printer language's own stream, for a queue whose printer
// speaks that language) or, with "#picture" at the end of the address, as a page picture at
// the label's size and the printer's resolution (PWG raster, else PNG), for a driverless
// printer or a queue with a driver of its own. The ending stays on this side: it is never
// sent to the server.

// "cups:", "ipp://" and "ipps://" addresses.
bool IsIppAddress(const QString& address);

struct TIppAddress {
    QString Queue;        // a CUPS queue's name; empty for ipp:// and ipps://
    QString Uri;          // the printer's IPP address; empty for a CUPS queue
    bool Picture = false; // "#picture": labels are sent as page pictures

    // Throws TException for an address that is none: a CUPS queue without a name, an IPP
    // address without a host, an ending other than "#picture".
    static TIppAddress Parse(const QString& address);
};

// The queues of this machine's CUPS, by name (classes included); empty when no CUPS
// server answers.
QStringList LocalCupsQueues();

// A printer's state as IPP tells it: "printer-state" (3 idle, 4 processing, 5 stopped) and
// its "printer-state-reasons". Paper out for media-empty or media-needed, paper jam for
// media-jam, cover open for cover-open or door-open, offline for offline, shutdown, paused
// or a stopped printer; warnings and reports of anything else leave it ready.
TPrinterState IppPrinterState(int printerState, const QStringList& reasons);

// How a job ended on the server.
enum class TIppJobEnd {
    jeCompleted, // the server (or the printer) finished it
    jeCanceled,  // cancelled, by us or by someone at the server
    jeAborted,   // the server gave it up
    jeHeld,      // the server keeps it, stopped or held: it may print later
    jeUnfollowed // still going when we stopped following it
};

struct TIppJob {
    int Id = 0;
    TIppJobEnd End = TIppJobEnd::jeUnfollowed;
    bool Processed = false; // the server started sending it to its printer
    QString Reasons;        // job-state-reasons, then the printer's reasons, as text
    // How the printer was when a job ended other than completed.
    TPrinterState PrinterState = TPrinterState::psReady;
};

// A label as an IPP document.
struct TIppDocument {
    QByteArray Data;
    QString Format; // "application/vnd.cups-raw", "image/pwg-raster", "image/png"
    int Copies = 1; // the "copies" asked of the server: 1 where the copies are in Data
    qint64 Bytes = 0;
};

// One printer behind an IPP server. Each call makes its own connection; blocking, for a
// worker thread or a command-line program. Failures throw TException with the server's
// words.
class TIppPrinter {
public:
    static constexpr int ConnectTimeoutMs = 10000;
    static constexpr int PollMs = 200;

    explicit TIppPrinter(const QString& address);

    const TIppAddress& Address() const { return FAddress; }

    // How the printer is now.
    TPrinterState State();
    // Its "printer-state-reasons", "none" when it has none.
    QStringList StateReasons();
    // Throws "The printer is not ready: " and its state unless it is ready.
    void CheckReady();

    // The label's document: raw, the stream of every copy and `after` once at the end; or
    // the picture of the label's dots, a page per copy in PWG raster (in a type and at a
    // resolution the printer lists), or one PNG with the copies asked of the server, as the
    // printer takes them.
    TIppDocument LabelDocument(const QImage& bitmap, int copies,
                               const TPrinterStreamOptions& options, const QByteArray& after = {});
    // A raw document of bytes as they are.
    static TIppDocument RawDocument(const QByteArray& bytes);

    // Sends the document as a job named `title` and returns its id.
    int Submit(const TIppDocument& document, const QString& title);
    // Follows the job until it ends, the server holds it, `stop` is set (the job is then
    // cancelled) or `limitMs` has passed. `progress` hears each state the job reaches.
    TIppJob Follow(int jobId, const std::atomic<bool>* stop, int limitMs,
                   const std::function<void(const TIppJob&)>& progress = {});
    void Cancel(int jobId);

    // Submit and follow; throws unless the job completed, naming how it ended.
    void Print(const TIppDocument& document, const QString& title, int limitMs);

private:
    struct TConnection;
    TConnection Connect();
    // The printer's IPP address on the server it is reached through.
    QString PrinterUri(TConnection& connection);
    // `job` with the printer's state and reasons as they are now.
    TIppJob WithPrinterState(TIppJob job);

    TIppAddress FAddress;
    QString FResolvedUri;
    QStringList FFormats;
    QStringList FRasterTypes; // pwg-raster-document-type-supported
    QList<int> FRasterDpis;   // pwg-raster-document-resolution-supported
    QStringList FReasons;     // as State() last heard them
};

// The text a job's end gives in a message: "completed", "cancelled", "aborted",
// "held by the print server", "still at the print server".
QString IppJobEndText(TIppJobEnd end);
// "Print job 12 held by the print server: paper out (job-stopped; media-empty-error)": how
// it ended, the printer's state when not ready, and the reasons the server gave.
QString IppJobText(const TIppJob& job);

// The label's dots as a PWG raster document of `pages` pages at `dpi`, in 1-bit black
// ("black_1") or 8-bit grey ("sgray_8").
QByteArray PwgRaster(const QImage& dots, int dpi, int pages, bool eightBit);
