// The window's part of the print queue: the queue and the journal it records into, the job a
// label makes, and the jobs a run left unprinted, offered at the next start.
#include "main_form.h"

#include "dialogs/as_dialog.h"
#include "platform/folders.h"
#include "printing/printer_languages.h"
#include "settings/app_settings.h"
#include "spool/print_journal.h"
#include "spool/print_queue.h"

// Returns null when the journal could not be opened, and callers must cope with that.
TPrintJournal* TMainForm::PrintJournal() {
    if (!FJournal && !FJournalTried) {
        // Set before the attempt, so a failure is reported once and later calls return null
        // without another try.
        FJournalTried = true;
        try {
            FJournal = std::make_unique<TPrintJournal>(
                TPrintJournal::DefaultPath(AppSettings().Folders()));
        } catch (const TException& e) {
            // Labels still print; the operator learns that they are not recorded.
            TAsDialog::ShowError(&e, QString(), QStringLiteral("OK"), 0);
        }
    }
    return FJournal.get();
}

// The journal is looked up only when the queue is first made. The queue gets a plain pointer,
// possibly null, while FJournal keeps the ownership.
TPrintQueue& TMainForm::PrintQueue() {
    if (!FPrintQueue)
        FPrintQueue = std::make_unique<TPrintQueue>(PrintJournal());
    return *FPrintQueue;
}

// Jobs share one link until the network printer setting changes or SetPrinterTimeouts drops it. A
// caller that still holds the earlier link keeps it alive through its own share.
std::shared_ptr<TPrinterLink> TMainForm::QueueLink() const {
    const QString printers = AppSettings().NetworkPrinters();
    if (!FQueueLink || printers != FQueueLinkPrinters) {
        FQueueLink = CreatePrinterLink();
        FQueueLinkPrinters = printers;
    }
    return FQueueLink;
}

// Turns a label picture into a job with the settings of this moment, so a job offered again after
// a restart follows the present settings. An empty or unreadable picture throws before a job is
// built.
TQueuedJob TMainForm::LabelJob(const QByteArray& png, int copies, int feedType,
                               const TPrinterChoice& printer) const {
    QImage bitmap;
    if (png.isEmpty() || !bitmap.loadFromData(png, "PNG"))
        throw TException(QStringLiteral("There is no label picture to print"));
    const TAppSettings& settings = AppSettings();
    const auto language = TPrinterLanguage(settings.PrintCommandType());
    TQueuedJob job;
    job.Job.Bitmap = bitmap;
    job.Job.Copies = copies;
    job.Job.Options = TPrinterStreamOptions::ForProfile(
        TPrinterProfile::Parse(settings.PrinterProfile()), language,
        quint8(settings.PrintDirection()), settings.PrintDoubleLabel(),
        settings.PrintWidthFor(bitmap.width()));
    // The paper feed follows an ESC/POS job.
    if (language == TPrinterLanguage::plEscPos)
        job.Job.After = EscFeedBytes(feedType);
    job.Printer = printer;
    job.Link = QueueLink();
    job.Entry.CopiesAsked = copies;
    job.Entry.Printer = printer.Name;
    job.Entry.PrinterAddress = printer.Address;
    job.Entry.Language = PrinterLanguageWord(language);
    // Taken from the finished options, so Job.Options must be filled before this.
    job.Entry.Profile = job.Job.Options.Profile.Key;
    // OfferUnfinishedJobs keeps only entries with this exact word; the two must change together.
    job.Entry.Source = QStringLiteral("app");
    // The PNG bytes go into the entry beside the decoded bitmap, because a later run rebuilds the
    // job from them.
    job.Entry.Picture = png;
    return job;
}

void TMainForm::OfferUnfinishedJobs() {
    if (FUnfinishedOffered)
        return;
    // Set before anything can fail, so the offer is made at most once per window.
    FUnfinishedOffered = true;
    TPrintJournal* journal = PrintJournal();
    if (!journal)
        return;
    QList<TJournalEntry> left;
    // If reading fails, the list stays empty and the method ends below without a question.
    CallShowingErrors([&] { left = journal->Unfinished(); });
    // Only the window's own: a job of the command line or of the printer application may be
    // on its way right now, and would print twice.
    left.removeIf([](const TJournalEntry& entry) { return entry.Source != QLatin1String("app"); });
    if (left.isEmpty())
        return;
    QStringList captions;
    for (const TJournalEntry& entry : left)
        captions << (entry.State == TPrintJobState::jsSending
                         ? QStringLiteral("%1 (may have printed)").arg(entry.ItemCaption)
                         : entry.ItemCaption);
    const QString text =
        (left.size() == 1 ? QStringLiteral("1 label did not print when Stikora last ended:")
                          : QStringLiteral("%1 labels did not print when Stikora last ended:")
                                .arg(left.size())) +
        QStringLiteral("\n") + captions.join(QStringLiteral("\n"));
    QPointer<TMainForm> self(this);
    TAsDialog::ShowDialog(
        text,
        [self, left](TModalResult result) {
            if (!self)
                return;
            // Each entry has its own guarded call, so an error in one does not keep the rest from
            // being handled. A return inside leaves only that entry.
            for (const TJournalEntry& entry : left)
                CallShowingErrors([&] {
                    // Any answer but OK counts as dropping, not just the second button.
                    if (result != mrOk) {
                        // Dropped: recorded as such, and not offered again.
                        self->PrintJournal()->Update(entry.Id, TPrintJobState::jsCancelled,
                                                     entry.CopiesConfirmed, entry.Bytes,
                                                     entry.Error);
                        return;
                    }
                    // Read again by its id for the picture and the counts; an entry that is gone
                    // by now is skipped.
                    const std::optional<TJournalEntry> whole =
                        self->PrintJournal()->Entry(entry.Id);
                    if (!whole)
                        return;
                    TPrinterChoice printer;
                    for (const TPrinterChoice& listed : self->CreatePrinterLink()->Printers())
                        if (listed.Address == whole->PrinterAddress)
                            printer = listed;
                    // The recorded address matched no listed printer, so the one chosen in the
                    // window takes over.
                    if (printer.Address.isEmpty())
                        printer = self->ChosenPrinter();
                    // Only the copies not yet confirmed are printed: 5 asked and 3 confirmed gives
                    // 2. At least one is printed, even if 3 of 3 were confirmed.
                    TQueuedJob job = self->LabelJob(
                        whole->Picture, std::max(1, whole->CopiesAsked - whole->CopiesConfirmed),
                        AppSettings().FeedLines(), printer);
                    // Puts the stored record in place of the new entry LabelJob filled, so the job
                    // carries on under its old record. The printer fields must follow, or this
                    // assignment would bring back the old printer.
                    job.Entry = *whole;
                    job.Entry.Printer = printer.Name;
                    job.Entry.PrinterAddress = printer.Address;
                    self->PrintQueue().Add(std::move(job));
                });
        },
        QStringLiteral("Print them"), QStringLiteral("Drop them"), 0);
}
