#include "label_driver.h"

#include "label_page.h"

#include "base/exception.h"
#include "platform/bluez_bluetooth_manager.h"
#include "printing/png_bytes.h"
#include "printing/printer_status.h"
#include "spool/print_journal.h"
#include "spool/printer_session.h"

#include <QThread>
#include <atomic>
#include <cstring>
#include <memory>
#include <optional>

namespace {

// A status question to a printer that keeps silent should not hold up an IPP client long.
constexpr int StatusTimeoutMs = 2000;
constexpr pappl_preason_t StateReasons =
    pappl_preason_t(PAPPL_PREASON_MEDIA_EMPTY | PAPPL_PREASON_COVER_OPEN | PAPPL_PREASON_MEDIA_JAM |
                    PAPPL_PREASON_OFFLINE);

TLabelPrinterContext& ContextOf(pappl_printer_t* printer) {
    pappl_pr_driver_data_t data;
    papplPrinterGetDriverData(printer, &data);
    return *static_cast<TLabelPrinterContext*>(data.extension);
}

pappl_preason_t ReasonOf(TPrinterState state) {
    switch (state) {
    case TPrinterState::psReady:
        return PAPPL_PREASON_NONE;
    case TPrinterState::psPaperOut:
        return PAPPL_PREASON_MEDIA_EMPTY;
    case TPrinterState::psCoverOpen:
        return PAPPL_PREASON_COVER_OPEN;
    case TPrinterState::psPaperJam:
        return PAPPL_PREASON_MEDIA_JAM;
    case TPrinterState::psOffline:
        return PAPPL_PREASON_OFFLINE;
    }
    return PAPPL_PREASON_OFFLINE;
}

void ShowState(pappl_printer_t* printer, TPrinterState state) {
    papplPrinterSetReasons(printer, ReasonOf(state),
                           pappl_preason_t(StateReasons & ~ReasonOf(state)));
}

std::shared_ptr<TPrinterLink> LinkFor(const TSharedPrinter& shared, TBluetoothManager& bluetooth,
                                      int receiveTimeoutMs = TPrinterLink::ReceiveTimeoutMs) {
    QString networkPrinters;
    if (!shared.Printer.Bluetooth)
        networkPrinters = NetworkPrintersSetting({{shared.Printer.Name, shared.Printer.Address}});
    return std::make_shared<TPrinterLink>(bluetooth, networkPrinters, receiveTimeoutMs);
}

// How the printer is, for a profile whose printer answers status questions; any other is
// taken to be ready (it is found out when it cannot be reached).
TPrinterState AskState(const TSharedPrinter& shared, TBluetoothManager& bluetooth,
                       int receiveTimeoutMs) {
    if (!shared.Profile.AnswersStatus || PrinterStatusQuery(shared.Language).isEmpty())
        return TPrinterState::psReady;
    try {
        const std::shared_ptr<TPrinterLink> link = LinkFor(shared, bluetooth, receiveTimeoutMs);
        const std::unique_ptr<TPrinterConnection> connection = link->Open(shared.Printer);
        // The answer is all there is to read: closing need not wait for more.
        connection->SetDrainOnClose(false);
        return connection->State(shared.Language);
    } catch (const TException&) {
        return TPrinterState::psOffline;
    }
}

// Asked when a client reads the printer's attributes while it prints nothing. A Bluetooth
// printer takes one connection at a time and is slow to connect: it is asked only when a job
// is about to print on it.
bool StatusCallback(pappl_printer_t* printer) {
    TLabelPrinterContext& context = ContextOf(printer);
    if (!context.Shared.Profile.AnswersStatus || context.Shared.Printer.Bluetooth)
        return true;
    TBluezBluetoothManager bluetooth;
    ShowState(printer, AskState(context.Shared, bluetooth, StatusTimeoutMs));
    return true;
}

// Who asked for the job: the user, and the program when the client names itself.
QString RequesterOf(pappl_job_t* job) {
    QString who = QString::fromUtf8(papplJobGetUsername(job));
    if (ipp_attribute_t* info = papplJobGetAttribute(job, "client-info")) {
        if (ipp_t* member = ippGetCollection(info, 0))
            if (const char* name =
                    ippGetString(ippFindAttribute(member, "client-name", IPP_TAG_ZERO), 0, nullptr))
                who += QStringLiteral(" (%1)").arg(QString::fromUtf8(name));
    }
    return who;
}

// The pages of one IPP job. For pictures (PNG, JPEG) PAPPL draws the page once per copy;
// the first is printed with all the copies asked, as the printer does them itself, and the
// others are passed over. Raster documents come once: a single page is printed with the
// copies asked; several pages with copies are kept until the document has come and then
// printed as collated sets (1, 2, 1, 2), as printers print documents.
class TLabelJob {
public:
    TLabelJob(pappl_job_t* job, TLabelPrinterContext& context)
        : FJob(job), FPrinter(papplJobGetPrinter(job)), FContext(context) {
        const char* format = papplJobGetFormat(job);
        FPagePerCopy =
            format && (!std::strcmp(format, "image/png") || !std::strcmp(format, "image/jpeg"));
    }

    bool StartPage(const pappl_pr_options_t& options, unsigned page) {
        FPage.reset();
        if (FPagePerCopy && FPagesPrinted > 0)
            return true;
        try {
            FPage = std::make_unique<TLabelPage>(int(options.header.cupsWidth),
                                                 int(options.header.cupsHeight),
                                                 LayoutOf(options.header));
        } catch (const TException& e) {
            papplLogJob(FJob, PAPPL_LOGLEVEL_ERROR, "Page %u: %s", page, e.what());
            return false;
        }
        return true;
    }

    void WriteLine(unsigned y, const unsigned char* line) {
        if (FPage)
            FPage->SetLine(int(y), line);
    }

    bool EndPage(const pappl_pr_options_t& options, unsigned page) {
        if (!FPage)
            return true;
        const std::unique_ptr<TLabelPage> done = std::move(FPage);
        const TSharedPrinter& shared = FContext.Shared;
        const TMediaSize media = MediaOf(options);
        const int dotsPerMm = std::max(1, shared.Profile.DotsPerMm);
        int left = 0;
        int width = done->Width();
        if (!shared.Profile.IsDesigned() && media.PrintableWidthMm < media.WidthMm) {
            width = std::min(width, media.PrintableWidthMm * dotsPerMm);
            left = (done->Width() - width) / 2;
        }
        const QImage picture = done->Label(left, width, media.Continuous);
        const int wholeBytes = (picture.width() + 7) / 8 * 8;
        const QImage label = WholeBytesWide(picture, shared.OptionsFor(wholeBytes).PrintWidth);
        ++FPagesPrinted;
        if (!FPagePerCopy && options.copies > 1) {
            FHeld << label;
            return true;
        }
        return PrintLabel(label, std::max(1, options.copies), page);
    }

    // The pages kept for collated copies, once the document has come.
    bool End(const pappl_pr_options_t& options) {
        if (Stopped())
            return false;
        if (FHeld.size() == 1)
            return PrintLabel(FHeld.first(), std::max(1, options.copies), 1);
        for (int copy = 0; copy < options.copies && !FHeld.isEmpty(); ++copy)
            for (qsizetype page = 0; page < FHeld.size(); ++page)
                if (!PrintLabel(FHeld[page], 1, unsigned(page + 1)))
                    return false;
        return true;
    }

private:
    static TLabelPage::TLayout LayoutOf(const cups_page_header2_t& header) {
        if (header.cupsBitsPerPixel == 1 && header.cupsColorSpace == CUPS_CSPACE_K)
            return TLabelPage::TLayout::lyInk1;
        if (header.cupsBitsPerPixel == 8)
            return header.cupsColorSpace == CUPS_CSPACE_K ? TLabelPage::TLayout::lyInk8
                                                          : TLabelPage::TLayout::lyGrey8;
        if (header.cupsBitsPerPixel == 24)
            return TLabelPage::TLayout::lyRgb24;
        throw TException(
            QStringLiteral("%1 bits a pixel cannot be printed").arg(header.cupsBitsPerPixel));
    }

    // The paper the page was made for, among the printer's; unknown sizes count as labels.
    TMediaSize MediaOf(const pappl_pr_options_t& options) const {
        for (const TMediaSize& size : FContext.Shared.Media)
            if (size.PwgName == options.media.size_name)
                return size;
        TMediaSize size;
        size.WidthMm = options.media.size_width / 100;
        size.PrintableWidthMm = size.WidthMm;
        size.LengthMm = options.media.size_length / 100;
        return size;
    }

    // Cancelled, or the program is asked to stop: a job waiting for its printer must not
    // keep the program from ending.
    bool Stopped() const {
        return papplJobIsCanceled(FJob) || papplSystemIsShutdown(papplPrinterGetSystem(FPrinter));
    }

    // What a label that stopped waiting became: cancelled, and why when nobody cancelled it.
    TJobOutcome StoppedWaiting(const QString& error) const {
        return {TPrintJobState::jsCancelled, 0, 0, 0,
                papplJobIsCanceled(FJob)
                    ? error
                    : QStringLiteral("stikora-printer-app stopped before the job was printed")};
    }

    // One label with its copies: journalled, held while the printer is not ready, then sent.
    bool PrintLabel(const QImage& label, int copies, unsigned page) {
        const TSharedPrinter& shared = FContext.Shared;
        TSessionJob job;
        job.Bitmap = label;
        job.Copies = copies;
        job.Options = shared.OptionsFor(label.width());
        try {
            CheckPrintable(job.Bitmap, job.Options);
        } catch (const TException& e) {
            papplLogJob(FJob, PAPPL_LOGLEVEL_ERROR, "Page %u: %s", page, e.what());
            papplJobSetMessage(FJob, "%s", e.what());
            Journal(label, job, TPrintJobState::jsFailed, e.Message());
            return false;
        }
        std::optional<qint64> id;
        try {
            id = Journal(label, job, TPrintJobState::jsQueued, QString());
        } catch (const TException& e) {
            papplLogJob(FJob, PAPPL_LOGLEVEL_ERROR, "Print journal: %s", e.what());
            papplJobSetMessage(FJob, "Print journal: %s", e.what());
            return false;
        }
        TBluezBluetoothManager bluetooth;
        for (;;) {
            if (!WaitUntilReady(bluetooth, *id))
                return Finish(*id, StoppedWaiting(QString()));
            Update(*id, TPrintJobState::jsSending, 0, 0, QString());
            TPrinterSession session(LinkFor(shared, bluetooth), shared.Printer);
            std::atomic<bool> stop = false;
            const TJobOutcome outcome = session.Print(
                job, &stop, [&](int, int, qint64) { stop = papplJobIsCanceled(FJob); });
            session.Close();
            // Nothing went out: the printer could not be reached or was not ready. The label
            // waits for it like a label that found it not ready.
            if (outcome.State == TPrintJobState::jsFailed && outcome.CopiesSent == 0 &&
                outcome.Bytes == 0) {
                papplLogJob(FJob, PAPPL_LOGLEVEL_WARN, "Page %u not sent: %s", page,
                            qPrintable(outcome.Error));
                const TPrinterState state = AskState(shared, bluetooth, StatusTimeoutMs);
                ShowState(FPrinter,
                          state == TPrinterState::psReady ? TPrinterState::psOffline : state);
                FNotReady = true;
                Update(*id, TPrintJobState::jsQueued, 0, 0, outcome.Error);
                if (!Pause())
                    return Finish(*id, StoppedWaiting(outcome.Error));
                continue;
            }
            return Finish(*id, outcome);
        }
    }

    // Holds the label while the printer says it is not ready, showing why on the printer
    // and the job. False when the job was cancelled (or the system stops) meanwhile.
    bool WaitUntilReady(TBluetoothManager& bluetooth, qint64 id) {
        for (;;) {
            if (Stopped())
                return false;
            const TPrinterState state =
                AskState(FContext.Shared, bluetooth, TPrinterLink::ReceiveTimeoutMs);
            ShowState(FPrinter, state);
            if (state == TPrinterState::psReady) {
                if (FNotReady) {
                    papplJobSetReasons(FJob, PAPPL_JREASON_NONE, PAPPL_JREASON_PRINTER_STOPPED);
                    papplJobSetMessage(FJob, "Printing.");
                    FNotReady = false;
                }
                return true;
            }
            if (!FNotReady) {
                papplLogJob(FJob, PAPPL_LOGLEVEL_WARN, "Printer not ready: %s",
                            qPrintable(PrinterStateText(state)));
                Update(id, TPrintJobState::jsQueued, 0, 0,
                       QStringLiteral("The printer is not ready: %1").arg(PrinterStateText(state)));
            }
            FNotReady = true;
            if (!Pause())
                return false;
        }
    }

    // Waits before the next look at the printer, marking the job stopped.
    bool Pause() {
        papplJobSetReasons(FJob, PAPPL_JREASON_PRINTER_STOPPED, PAPPL_JREASON_NONE);
        papplJobSetMessage(FJob, "Waiting for the printer.");
        for (int waited = 0; waited < FContext.RetryMs; waited += 100) {
            if (Stopped())
                return false;
            QThread::msleep(100);
        }
        return true;
    }

    bool Finish(qint64 id, const TJobOutcome& outcome) {
        Update(id, outcome.State, outcome.CopiesConfirmed, outcome.Bytes, outcome.Error);
        switch (outcome.State) {
        case TPrintJobState::jsPrinted:
        case TPrintJobState::jsConfirmed:
            ShowState(FPrinter, TPrinterState::psReady);
            return true;
        case TPrintJobState::jsCancelled:
            return false;
        default:
            // Possibly printed: sending it again could print it twice, so the job ends here
            // and says why.
            papplLogJob(FJob, PAPPL_LOGLEVEL_ERROR, "%s: %s",
                        qPrintable(PrintJobStateName(outcome.State)), qPrintable(outcome.Error));
            papplJobSetMessage(FJob, "%s", qPrintable(outcome.Error));
            papplJobSetReasons(FJob, PAPPL_JREASON_JOB_COMPLETED_WITH_ERRORS, PAPPL_JREASON_NONE);
            return false;
        }
    }

    qint64 Journal(const QImage& label, const TSessionJob& job, TPrintJobState state,
                   const QString& error) {
        TJournalEntry entry;
        entry.Template = QString::fromUtf8(papplJobGetName(FJob));
        entry.ItemKey = QStringLiteral("ipp job %1").arg(papplJobGetID(FJob));
        entry.ItemCaption = RequesterOf(FJob);
        entry.CopiesAsked = job.Copies;
        entry.Printer = FContext.Shared.Printer.Name;
        entry.PrinterAddress = FContext.Shared.Printer.Address;
        entry.Language = PrinterLanguageWord(job.Options.Language);
        entry.Profile = job.Options.Profile.Key;
        entry.State = state;
        entry.Error = error;
        entry.Source = QStringLiteral("printer-app");
        entry.Picture = PngBytes(label);
        const std::lock_guard<std::mutex> lock(*FContext.JournalLock);
        TPrintJournal journal(FContext.JournalPath);
        return journal.Add(entry);
    }

    void Update(qint64 id, TPrintJobState state, int confirmed, qint64 bytes,
                const QString& error) {
        try {
            const std::lock_guard<std::mutex> lock(*FContext.JournalLock);
            TPrintJournal journal(FContext.JournalPath);
            journal.Update(id, state, confirmed, bytes, error);
        } catch (const TException& e) {
            papplLogJob(FJob, PAPPL_LOGLEVEL_ERROR, "Print journal: %s", e.what());
        }
    }

    pappl_job_t* FJob;
    pappl_printer_t* FPrinter;
    TLabelPrinterContext& FContext;
    std::unique_ptr<TLabelPage> FPage;
    QList<QImage> FHeld;
    bool FPagePerCopy = false;
    int FPagesPrinted = 0;
    bool FNotReady = false;
};

TLabelJob* JobOf(pappl_job_t* job) {
    return static_cast<TLabelJob*>(papplJobGetData(job));
}

bool StartJob(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*) {
    papplJobSetData(job, new TLabelJob(job, ContextOf(papplJobGetPrinter(job))));
    return true;
}

bool StartPage(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t*, unsigned page) {
    return JobOf(job)->StartPage(*options, page);
}

bool WriteLine(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*, unsigned y,
               const unsigned char* line) {
    JobOf(job)->WriteLine(y, line);
    return true;
}

bool EndPage(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t*, unsigned page) {
    // Nothing may be thrown into PAPPL's C code.
    try {
        return JobOf(job)->EndPage(*options, page);
    } catch (const std::exception& e) {
        papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "Page %u: %s", page, e.what());
        papplJobSetMessage(job, "%s", e.what());
        return false;
    }
}

bool EndJob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t*) {
    const std::unique_ptr<TLabelJob> done(JobOf(job));
    papplJobSetData(job, nullptr);
    try {
        return done->End(*options);
    } catch (const std::exception& e) {
        papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", e.what());
        papplJobSetMessage(job, "%s", e.what());
        return false;
    }
}

} // namespace

void FillLabelDriverData(TLabelPrinterContext& context, pappl_pr_driver_data_t& data) {
    const TSharedPrinter& shared = context.Shared;
    data.extension = &context;
    data.rstartjob_cb = StartJob;
    data.rstartpage_cb = StartPage;
    data.rwriteline_cb = WriteLine;
    data.rendpage_cb = EndPage;
    data.rendjob_cb = EndJob;
    data.status_cb = StatusCallback;
    // The format PAPPL would hand over unfiltered: PNG always goes through its image filter,
    // so nothing reaches the driver except as raster lines.
    data.format = "image/png";

    context.MakeAndModel =
        QStringLiteral("Stikora %1 (%2)")
            .arg(shared.Profile.Caption, PrinterLanguageWord(shared.Language).toUpper())
            .toUtf8()
            .left(int(sizeof(data.make_and_model)) - 1);
    qstrncpy(data.make_and_model, context.MakeAndModel.constData(), sizeof(data.make_and_model));
    data.ppm = 20;
    data.kind = PAPPL_KIND_LABEL;
    data.color_supported = PAPPL_COLOR_MODE_MONOCHROME;
    data.color_default = PAPPL_COLOR_MODE_MONOCHROME;
    data.raster_types = PAPPL_PWG_RASTER_TYPE_SGRAY_8;
    data.force_raster_type = PAPPL_PWG_RASTER_TYPE_NONE;
    data.quality_default = IPP_QUALITY_NORMAL;
    data.scaling_default = PAPPL_SCALING_AUTO;
    data.orient_default = IPP_ORIENT_NONE;
    data.duplex = PAPPL_DUPLEX_NONE;
    data.sides_supported = PAPPL_SIDES_ONE_SIDED;
    data.sides_default = PAPPL_SIDES_ONE_SIDED;
    data.num_resolution = 1;
    data.x_resolution[0] = data.y_resolution[0] = shared.Dpi();
    data.x_default = data.y_default = shared.Dpi();
    data.borderless = true;
    data.left_right = 0;
    data.bottom_top = 0;

    context.MediaNames.clear();
    for (const TMediaSize& size : shared.Media)
        context.MediaNames << size.PwgName;
    data.num_media = 0;
    for (const QByteArray& name : context.MediaNames)
        if (data.num_media < PAPPL_MAX_MEDIA)
            data.media[data.num_media++] = name.constData();

    data.num_source = 1;
    data.source[0] = "main-roll";
    pappl_media_col_t& media = data.media_default;
    std::memset(&media, 0, sizeof(media));
    if (!shared.Media.isEmpty()) {
        const TMediaSize& own = shared.Media.first();
        qstrncpy(media.size_name, own.PwgName.constData(), sizeof(media.size_name));
        media.size_width = own.WidthMm * 100;
        media.size_length = own.LengthMm * 100;
        const int margin = (own.WidthMm - own.PrintableWidthMm) * 100 / 2;
        media.left_margin = media.right_margin = margin;
        media.tracking =
            own.Continuous ? PAPPL_MEDIA_TRACKING_CONTINUOUS : PAPPL_MEDIA_TRACKING_GAP;
    }
    qstrncpy(media.source, "main-roll", sizeof(media.source));
    qstrncpy(media.type, "labels", sizeof(media.type));
    data.media_ready[0] = media;
    data.tracking_supported =
        pappl_media_tracking_t(PAPPL_MEDIA_TRACKING_GAP | PAPPL_MEDIA_TRACKING_CONTINUOUS);
    data.num_type = 1;
    data.type[0] = "labels";
}
