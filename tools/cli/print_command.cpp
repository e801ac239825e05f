// stikora-cli print: the whole print without a window, as the label dialog makes it: the
// item looked up in the back-office, the template filled, the barcode pictures fetched or
// made, the label drawn, encoded and printed, and the paper fed; the job written to the
// print journal, and done only when the printer took it.

#include "command.h"
#include "option_values.h"

#include "base/exception.h"
#include "printing/barcode_images.h"
#include "printing/label_renderer.h"
#include "printing/printer_languages.h"
#include "printing/printer_link.h"
#include "printing/printer_stream.h"
#include "service/rest_module.h"
#include "settings/app_settings.h"
#include "spool/print_journal.h"
#include "spool/printer_session.h"
#include "templates/database_module.h"

#include <QEventLoop>
#include <QTextStream>

QString CutTextNote(const TCutText& cut) {
    return QStringLiteral("label line %1 does not fit: %2 of its %3 characters shown")
        .arg(cut.Line + 1)
        .arg(cut.Shown)
        .arg(cut.Length);
}

// Turns the callback-driven GetBarcodesOnline into a blocking call, so that on return the pictures
// are in labels or a TException has been thrown. A template without a barcode returns at once. The
// waiting needs a running Qt application, since it spins a local event loop.
void FetchBarcodes(TPrintLabels& labels, const QString& service) {
    if (!labels.HasBarcode())
        return;
    QEventLoop loop;
    QString failure;
    TBarcodeImagesOptions options;
    options.ServiceAddress = service;
    options.Context = &loop;
    // Both callbacks reach the locals by reference, so they must not run after this function has
    // returned. The message is filled in last, so a percent sign inside it is not taken for a
    // place marker.
    options.OnFailure = [&](int index, const QString& message) {
        failure = QStringLiteral("Barcode of line %1: %2").arg(index + 1).arg(message);
        loop.quit();
    };
    GetBarcodesOnline(labels, options, [&loop] { loop.quit(); });
    // When the pictures are complete before GetBarcodesOnline returns, quit() has already been
    // called on a loop that was not running and is lost; entering exec() then would wait forever.
    // Hence the loop is entered just when something is still outstanding.
    if (labels.BarcodesOutstanding())
        loop.exec();
    // The failure is kept as text and thrown here, because an exception must not pass from a
    // callback through Qt's event loop. With several failures the last one stored is reported.
    if (!failure.isEmpty())
        throw TException(failure);
}

namespace {

// The words of --feed, in the order of the feed types.
const QStringList& FeedWords() {
    // The position of a word is what WordOption returns and EscFeedBytes receives, so a word
    // inserted or moved here changes which feed is sent.
    static const QStringList words{QStringLiteral("none"), QStringLiteral("line"),
                                   QStringLiteral("form"), QStringLiteral("gap")};
    return words;
}

} // namespace

// Runs in stages ordered so that mistakes surface early: options and settings first, then the
// journal, then the lookup, template, barcodes and drawing, and the printer last. Failures after
// parsing leave as exceptions, so the return of 0 at the end is reached just when the job was
// taken.
int Print(const QStringList& arguments) {
    TCommand command(QStringLiteral("print"),
                     QStringLiteral("Looks an item up in the back-office, fills a template of the "
                                    "store with it and prints the label. Every job is written to "
                                    "the print journal (see history). Ends with 0 only when the "
                                    "printer took every label: confirmed it, or, on a printer "
                                    "that does not answer, was sent it whole. Options left out "
                                    "are taken from the settings."));
    QCommandLineParser& p = command.Parser();
    p.addOption({QStringLiteral("db"), QStringLiteral("The template store (Stikora.db)."),
                 QStringLiteral("file")});
    p.addOption(
        {QStringLiteral("template-id"), QStringLiteral("The template's ID."), QStringLiteral("n")});
    AddServiceOptions(p);
    p.addOption(
        {QStringLiteral("search"), QStringLiteral("The search text."), QStringLiteral("text")});
    p.addOption({QStringLiteral("record-no"), QStringLiteral("Which found item (1: the first)."),
                 QStringLiteral("k"), QStringLiteral("1")});
    AddPrinterOption(p);
    // One constant serves both AddPrintOptions and ReadPrintOptions, so the options declared and
    // the options read cannot drift apart. Direction and double label are not offered here and
    // come from the settings below.
    constexpr TPrintOptions printOptions =
        TPrintOption::poCopies | TPrintOption::poLanguage | TPrintOption::poPrintWidth;
    AddPrintOptions(p, printOptions);
    p.addOption(
        {QStringLiteral("feed"),
         QStringLiteral("Paper feed after an ESC/POS job: %1.").arg(WordChoices(FeedWords())),
         QStringLiteral("kind"), QStringLiteral("none")});
    p.addOption({QStringLiteral("barcode-service"),
                 QStringLiteral("A barcode-picture service; left out, the setting (empty: made "
                                "on this device)."),
                 QStringLiteral("address")});
    p.addOption({QStringLiteral("preview"), QStringLiteral("Also write the label as a PNG."),
                 QStringLiteral("file")});
    AddProfileOptions(p);
    AddBatchOptions(p);
    AddJournalOption(p);
    int exitCode = 0;
    // Parse returning false means the command ends here with the exit code it filled in, before
    // settings, journal or printer are touched.
    if (!command.Parse(arguments, exitCode))
        return exitCode;

    const TPrintChoices choices = ReadPrintOptions(p, printOptions);
    TAppSettings& settings = AppSettings();
    settings.Load();
    const TPrinterTarget target(Required(p, QStringLiteral("printer")));
    // The result is dropped; the call is made for its check that the option was given, ahead of
    // the check that its value is a number.
    Required(p, QStringLiteral("template-id"));
    const qint64 templateId = WholeNumberOption(p, QStringLiteral("template-id"));
    const int recordNo = WholeNumberOption(p, QStringLiteral("record-no"));
    const QByteArray feed = EscFeedBytes(WordOption(p, QStringLiteral("feed"), FeedWords()));
    const TPrinterLanguage language = choices.LanguageOr(settings.PrintCommandType());

    // Tested with isSet rather than by an empty value, because an empty address given on the
    // command line is a choice of its own and overrides the service in the settings.
    const QString barcodeService = p.isSet(QStringLiteral("barcode-service"))
                                       ? p.value(QStringLiteral("barcode-service"))
                                       : settings.BarcodeService();
    // Before anything is printed: a job that cannot be recorded is not sent.
    TPrintJournal journal(JournalPath(p));
    TJournalledPrinter printer(target, settings.NetworkPrinters(), journal);
    // The batch branch leaves before --search and --db are asked for here; PrintBatch gets the
    // parser to read what it needs. The braces fill its job description by position, so the order
    // of the values matters.
    if (IsBatch(p))
        return PrintBatch(p, settings,
                          {printer, templateId, choices.Copies, feed, language, choices.PrintWidth,
                           barcodeService});

    const TServiceSettings service = ServiceSettings(p);
    TRestModule client(TRestModule::FixedSettings(service));
    // The result is a reference obtained from client, and it is used again after the template is
    // filled, so client has to stay alive to the end of the function.
    TMemDataSet& items = client.GetData(Required(p, QStringLiteral("search")));
    if (items.IsEmpty())
        throw TException(
            QStringLiteral("No item found for '%1'").arg(p.value(QStringLiteral("search"))));
    TDatabaseModule store(Required(p, QStringLiteral("db")),
                          [](const QString& message) { QTextStream(stderr) << message << "\n"; });
    // A null result stands for an unknown template ID and must be checked before the labels are
    // dereferenced.
    const std::unique_ptr<TPrintLabels> labels =
        store.GetTemplateAsPrintLabels(templateId, items, recordNo);
    if (!labels)
        throw TException(QStringLiteral("No template with ID %1").arg(templateId));
    // Has to come before the drawing, which needs the barcode pictures in place.
    FetchBarcodes(*labels, barcodeService);

    std::vector<TCutText> cut;
    // Text that does not fit is no error: the label is still printed, and the cut lines are noted
    // on standard error. The double-label setting used here must be the one given to StreamOptions
    // below, so that picture and stream agree.
    const QImage label = PrintLabelsToPrintBitmap(*labels, settings.PrintDoubleLabel(), &cut);
    for (const TCutText& text : cut)
        QTextStream(stderr) << CutTextNote(text) << Qt::endl;
    // A preview that cannot be written stops the command before a job is journalled or printed.
    if (p.isSet(QStringLiteral("preview")) &&
        !label.save(p.value(QStringLiteral("preview")), "PNG"))
        throw TException(QStringLiteral("Cannot write %1").arg(p.value(QStringLiteral("preview"))));
    const TPrinterStreamOptions options = StreamOptions(
        p, settings.PrinterProfile(), language, quint8(settings.PrintDirection()),
        settings.PrintDoubleLabel(), choices.PrintWidth, settings.PrintWidthFor(label.width()));
    // Refused before a job is recorded, as a batch row is.
    CheckPrintable(label, options);

    TJournalEntry entry;
    entry.Template = TemplateName(store, templateId);
    // DescribeItem gets the data set without a record number, so the cursor is first put on the
    // chosen record; otherwise the journal could name another item than the one printed.
    items.SetRecNo(recordNo);
    DescribeItem(items, settings.SearchItemDisplayField(), entry);
    TSessionJob job;
    job.Bitmap = label;
    job.Copies = choices.Copies;
    job.Options = options;
    // The feed bytes are ESC/POS, so for TSPL and CPCL the --feed choice is checked but not sent.
    if (language == TPrinterLanguage::plEscPos)
        job.After = feed;
    const TJobOutcome outcome = printer.Print(entry, job);
    if (!JobTaken(outcome))
        throw TException(JobError(outcome));
    return 0;
}
