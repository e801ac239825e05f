/*
 * Gives the command-line tool's commands their common parts: reading options, choosing a printer
 * and printing with a journal entry. A printer argument becomes a TPrinterTarget, which either
 * drives a TPrinterLink directly or is resolved once, by Choice, into the printer a
 * TJournalledPrinter keeps for all its jobs. Faults found here are thrown as TException with a
 * text for the user. The outcome of a journalled job is returned instead, and JobTaken,
 * LabelsTaken and JobError interpret it.
 */
#include "command.h"

#include "base/exception.h"
#include "data/data_set.h"
#include "platform/bluez_bluetooth_manager.h"
#include "platform/system_folders.h"
#include "printing/ipp_printer.h"
#include "printing/printer_languages.h"
#include "printing/printer_link.h"
#include "printing/png_bytes.h"
#include "printing/printer_stream.h"
#include "service/rest_module.h"
#include "spool/print_journal.h"
#include "spool/printer_session.h"
#include "templates/database_module.h"

#include <QImageReader>

#include <QFile>
#include <QTextStream>
#include <cstdio>

TCommand::TCommand(const QString& name, const QString& description)
    : FName(name), FCommandLine(description) {}

// The name is also kept for the message of OnePositional; a second call would replace it there.
void TCommand::AddPositional(const QString& name, const QString& description,
                             const QString& syntax) {
    FCommandLine.AddPositional(name, description, syntax);
    FPositionalName = name;
}

QString TCommand::OnePositional() {
    const QStringList positional = Parser().positionalArguments();
    if (positional.size() != 1)
        throw TException(QStringLiteral("%1 takes one %2").arg(FName, FPositionalName));
    return positional.first();
}

// The first argument stands where a parser expects the program's name, so the command's full name
// is put before the real arguments. False means that the run ends here with exitCode; true means
// go on, and exitCode is then 0.
bool TCommand::Parse(const QStringList& arguments, int& exitCode) {
    const std::optional<int> end =
        FCommandLine.Parse(QStringList{QStringLiteral("stikora-cli ") + FName} + arguments);
    exitCode = end.value_or(0);
    return !end;
}

// An option given with an empty value counts as missing, so callers can rely on a non-empty
// result.
QString Required(QCommandLineParser& parser, const QString& option) {
    QString value = parser.value(option);
    if (value.isEmpty())
        throw TException(QStringLiteral("--%1 is required").arg(option));
    return value;
}

void WriteStandardOutput(const QByteArray& bytes) {
    QFile out;
    // Written bytes may wait in a buffer, so a full disk or closed pipe can show up only at the
    // flush; without that check a cut-off output would pass as success.
    if (!out.open(stdout, QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush())
        throw TException(QStringLiteral("Cannot write to standard output"));
}

static const char* const PasswordVariable = "STIKORA_PASSWORD";

void AddServiceOptions(QCommandLineParser& p) {
    p.addOption({QStringLiteral("url"),
                 QStringLiteral("The back-office address: host[:port][/path], or https://..."),
                 QStringLiteral("address")});
    p.addOption({QStringLiteral("user"),
                 QStringLiteral("User name, when the back-office asks for one; the password is "
                                "read from the environment variable STIKORA_PASSWORD."),
                 QStringLiteral("name")});
}

TServiceSettings ServiceSettings(QCommandLineParser& p) {
    TServiceSettings settings;
    settings.URL = Required(p, QStringLiteral("url"));
    settings.StoredProcedureName = QStringLiteral("GetItems");
    settings.StoredProcedureParamName = QStringLiteral("Search");
    settings.Username = p.value(QStringLiteral("user"));
    // An unset variable gives an empty password here, not an error.
    settings.Password = qEnvironmentVariable(PasswordVariable);
    return settings;
}

QImage ReadPicture(const QString& path) {
    QImageReader reader(path);
    QImage picture = reader.read();
    if (picture.isNull())
        throw TException(QStringLiteral("Cannot read %1: %2").arg(path, reader.errorString()));
    return picture;
}

void AddProfileOptions(QCommandLineParser& p) {
    p.addOption({QStringLiteral("profile"),
                 QStringLiteral("The printer profile: designed (the streams as they always "
                                "were), %1, or custom:DOTS/MM,WIDTH,HEIGHT,gap|mark|continuous"
                                "[,GAP][,status]. Left out: the settings' profile.")
                     .arg(PrinterProfileKeys().mid(1).join(QStringLiteral(", "))),
                 QStringLiteral("name")});
    p.addOption({QStringLiteral("compact"),
                 QStringLiteral("Compact streams: only the printed part of the picture (TSPL, "
                                "CPCL), paper feeds over white bands (ESC/POS).")});
}

// Settles the options of one job: --profile wins over the settings' profile, and printWidth wins
// over designedPrintWidth. With 400 and 384 given, the result is 400; with only 384, ForProfile
// gets 384 and decides. The designed profile must have one of the two, while any other profile can
// do without.
TPrinterStreamOptions StreamOptions(QCommandLineParser& p, const QString& settingsProfile,
                                    TPrinterLanguage language, quint8 direction, bool doubleLabel,
                                    std::optional<qint32> printWidth,
                                    std::optional<qint32> designedPrintWidth) {
    const TPrinterProfile profile = TPrinterProfile::Parse(
        p.isSet(QStringLiteral("profile")) ? p.value(QStringLiteral("profile")) : settingsProfile);
    TPrinterStreamOptions options = TPrinterStreamOptions::ForProfile(
        profile, language, direction, doubleLabel, designedPrintWidth.value_or(0));
    if (printWidth)
        options.PrintWidth = *printWidth;
    else if (profile.IsDesigned() && !designedPrintWidth)
        throw TException(QStringLiteral("--print-width is required"));
    // The option can only switch Compact on; without it the value from ForProfile stands.
    if (p.isSet(QStringLiteral("compact")))
        options.Compact = true;
    return options;
}

void AddPrinterOption(QCommandLineParser& p) {
    p.addOption({QStringLiteral("printer"),
                 QStringLiteral("The printer: an index into the paired Bluetooth printers "
                                "followed by the network printers of the settings, an "
                                "address such as tcp://127.0.0.1:9100, "
                                "ipp://server:631/printers/NAME (#picture at the end sends "
                                "page pictures) or cups:QUEUE, or a printer's name."),
                 QStringLiteral("index|uri")});
}

// Sorts the argument into exactly one of index, address and name. A whole number is taken as an
// index first, so a printer whose name is "2" cannot be chosen by that name. Negative numbers pass
// here too, and Choice refuses them.
TPrinterTarget::TPrinterTarget(const QString& printer) {
    FIndex = printer.toInt(&FIsIndex);
    if (FIsIndex)
        return;
    if (printer.contains(QLatin1String("://")) || IsIppAddress(printer))
        FUri = printer;
    else
        FName = printer;
}

// For targets without an address only; callers test FUri first. A given index is returned
// unchecked, and of several printers with one name the first is taken.
int TPrinterTarget::IndexIn(TPrinterLink& link) const {
    if (FIsIndex)
        return FIndex;
    const int index = int(link.PrinterNames().indexOf(FName));
    if (index < 0)
        throw TException(QStringLiteral("No printer named '%1'").arg(FName));
    return index;
}

void TPrinterTarget::PrintBitmap(TPrinterLink& link, const QImage& bitmap, int copies,
                                 const TPrinterStreamOptions& options) const {
    if (FUri.isEmpty())
        link.PrintBitmap(IndexIn(link), bitmap, copies, options);
    else
        link.PrintBitmapTo(FUri, bitmap, copies, options);
}

int TPrinterTarget::Status(TPrinterLink& link, TPrinterLanguage language) const {
    return int(FUri.isEmpty() ? link.PrinterStatus(IndexIn(link), language)
                              : link.PrinterStatusAt(FUri, language));
}

// Resolves the target to one printer. An address needs no lookup in the link's lists and serves as
// both name and address.
TPrinterChoice TPrinterTarget::Choice(TPrinterLink& link) const {
    if (!FUri.isEmpty()) {
        TPrinterChoice direct;
        direct.Name = FUri;
        direct.Address = FUri;
        direct.Direct = true;
        return direct;
    }
    if (FIsIndex && FIndex < 0)
        throw TException(QStringLiteral("No printer selected"));
    const QList<TPrinterChoice> printers = link.Printers();
    // IndexIn finds a name in PrinterNames, yet the position is used in Printers, so both lists
    // must keep the same order. With two printers, index 2 is already out of range.
    const int index = IndexIn(link);
    if (index >= printers.size())
        throw TException(QStringLiteral("Argument out of range"));
    return printers[index];
}

void TPrinterTarget::Send(TPrinterLink& link, const QByteArray& data) const {
    if (FUri.isEmpty())
        link.SendToPrinter(IndexIn(link), data);
    else
        link.SendTo(FUri, data);
}

static const QString JournalOption = QStringLiteral("journal");

void AddJournalOption(QCommandLineParser& p) {
    p.addOption({JournalOption,
                 QStringLiteral("The print journal. Left out: %1")
                     .arg(TPrintJournal::DefaultPath(TSystemFolders())),
                 QStringLiteral("file")});
}

// An empty --journal value is an error and does not fall back to the default path.
QString JournalPath(QCommandLineParser& p) {
    return p.isSet(JournalOption) ? Required(p, JournalOption)
                                  : TPrintJournal::DefaultPath(TSystemFolders());
}

// The link is built on the Bluetooth manager, so the manager is made first. The choice is made
// through the link before the link is moved into the session; a target that cannot be resolved
// throws here, before there is a session.
TJournalledPrinter::TJournalledPrinter(const TPrinterTarget& target, const QString& networkPrinters,
                                       TPrintJournal& journal)
    : FBluetooth(std::make_unique<TBluezBluetoothManager>()), FJournal(journal) {
    auto link = std::make_shared<TPrinterLink>(*FBluetooth, networkPrinters);
    FChoice = target.Choice(*link);
    FSession = std::make_unique<TPrinterSession>(std::move(link), FChoice);
}

// Defaulted here, where the headers of the manager and the session are included: std::unique_ptr
// needs the complete type to delete its object.
TJournalledPrinter::~TJournalledPrinter() = default;

void TJournalledPrinter::KeepOneConnection() {
    FSession->SetOneConnection(true);
}


// Fills in what the job and the printer determine; the template and item fields are the caller's
// to set. The entry is added before printing, so the journal already holds the job while it runs,
// and the id ties the outcome to it afterwards.
TJobOutcome TJournalledPrinter::Print(TJournalEntry entry, const TSessionJob& job) {
    entry.CopiesAsked = job.Copies;
    entry.Printer = FChoice.Name;
    entry.PrinterAddress = FChoice.Address;
    entry.Language = PrinterLanguageWord(job.Options.Language);
    entry.Profile = job.Options.Profile.Key;
    entry.Source = QStringLiteral("cli");
    entry.Picture = PngBytes(job.Bitmap);
    const qint64 id = FJournal.Add(entry);
    TSessionJob named = job;
    // A print server lists the job under what the journal knows it by.
    named.Title = PrintJobTitle(entry);
    const TJobOutcome outcome = FSession->Print(named);
    FJournal.Update(id, outcome.State, outcome.CopiesConfirmed, outcome.Bytes, outcome.Error);
    return outcome;
}

bool JobTaken(const TJobOutcome& outcome) {
    return outcome.State == TPrintJobState::jsConfirmed ||
           outcome.State == TPrintJobState::jsPrinted;
}

// A printed job counts the copies sent, any other only those confirmed: an uncertain job with 5
// sent and 3 confirmed counts 3. PrintBatch adds this up before it tests JobTaken, so the
// confirmed labels of a failed row count as well.
int LabelsTaken(const TJobOutcome& outcome) {
    return outcome.State == TPrintJobState::jsPrinted ? outcome.CopiesSent
                                                      : outcome.CopiesConfirmed;
}

// Meant for a job that JobTaken refuses. A cancelled job is described by its copies sent, and its
// Error is not used.
QString JobError(const TJobOutcome& outcome) {
    if (outcome.State == TPrintJobState::jsUncertain)
        return outcome.Error + QStringLiteral("; it may or may not have printed");
    if (outcome.State == TPrintJobState::jsCancelled)
        return QStringLiteral("Stopped after %1 of its copies").arg(outcome.CopiesSent);
    return outcome.Error;
}

// Empty when no template has the ID. The search moves the cursor of the store's own table, so it
// must not be called from within another loop over that table.
QString TemplateName(TDatabaseModule& store, qint64 templateId) {
    TSqlTableDataSet& table = store.TemplatesTable();
    for (table.First(); !table.Eof(); table.Next())
        if (table.FieldByName(QStringLiteral("ID")).AsLargeInt() == templateId)
            return table.FieldByName(QStringLiteral("Name")).AsString();
    return QString();
}

// Splitting an empty string still gives one empty part, so first() is valid even with no display
// fields. A key field the items lack gives an empty key rather than an error.
void DescribeItem(const TDataSet& items, const QString& displayFields, TJournalEntry& entry) {
    const QStringList fields = displayFields.split(QLatin1Char(','));
    const TField* key = items.FindField(fields.first().trimmed());
    entry.ItemKey = key ? key->AsString() : QString();
    entry.ItemCaption = TDatabaseModule::GetDataValuesConcatted(items, fields).simplified();
}
