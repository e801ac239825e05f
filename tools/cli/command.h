#pragma once

// What the commands of stikora-cli share: a parser per command and small readers.

#include "print_options.h"
#include "printing/printer_link.h"
#include "tool_command_line.h"

#include <QByteArray>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QImage;
class TAppSettings;
class TDatabaseModule;
class TDataSet;
class TPrintJournal;
class TPrintLabels;
class TPrinterSession;
struct TJobOutcome;
struct TJournalEntry;
struct TSessionJob;

// A command's own command line: --help prints its text and ends with 0; a wrong call ends
// with 1.
class TCommand {
public:
    TCommand(const QString& name, const QString& description);
    QCommandLineParser& Parser() { return FCommandLine.Parser(); }
    void AddPositional(const QString& name, const QString& description,
                       const QString& syntax = QString());
    // False when the command should end now with `exitCode`.
    bool Parse(const QStringList& arguments, int& exitCode);
    // After parsing, for a command of one positional argument: that argument; throws
    // "<command> takes one <NAME>" for none or more.
    QString OnePositional();

private:
    QString FName;
    TToolCommandLine FCommandLine;
    QString FPositionalName;
};

QString Required(QCommandLineParser& parser, const QString& option);
void WriteStandardOutput(const QByteArray& bytes);

struct TServiceSettings;
// --url and --user of the commands that speak to a back-office; the password comes from
// the environment variable STIKORA_PASSWORD, never from the command line.
void AddServiceOptions(QCommandLineParser& parser);
TServiceSettings ServiceSettings(QCommandLineParser& parser);

// The picture in `path` (PNG, JPEG, BMP, ...); throws with the reader's reason.
QImage ReadPicture(const QString& path);
// --profile and --compact: the printer profile (left out: the one of the settings) and
// compact streams (on in every profile but "designed").
void AddProfileOptions(QCommandLineParser& parser);
// The stream options of a print. The print width is `printWidth` (--print-width) when given,
// else the profile's; under the designed streams `designedPrintWidth`, and when that is left
// out --print-width is required.
TPrinterStreamOptions StreamOptions(QCommandLineParser& parser, const QString& settingsProfile,
                                    TPrinterLanguage language, quint8 direction, bool doubleLabel,
                                    std::optional<qint32> printWidth,
                                    std::optional<qint32> designedPrintWidth);

// --printer: an index into the paired Bluetooth printers followed by the setting
// "Network printers", an address such as tcp://127.0.0.1:9100, or the name of one of
// those printers.
void AddPrinterOption(QCommandLineParser& parser);
class TPrinterTarget {
public:
    explicit TPrinterTarget(const QString& printer);
    void PrintBitmap(TPrinterLink& link, const QImage& bitmap, int copies,
                     const TPrinterStreamOptions& options) const;
    void Send(TPrinterLink& link, const QByteArray& data) const;
    // The printer's state, as PrinterStatus answers it (a TPrinterState).
    int Status(TPrinterLink& link, TPrinterLanguage language) const;
    // The printer as a print session addresses it: one of the link's printers, or the
    // address itself. Throws for an index or a name that lists none.
    TPrinterChoice Choice(TPrinterLink& link) const;

private:
    int IndexIn(TPrinterLink& link) const;

    bool FIsIndex = false;
    int FIndex = -1;
    QString FUri;
    QString FName;
};

// --journal: the print journal a command writes or reads; left out, the user's own.
void AddJournalOption(QCommandLineParser& parser);
QString JournalPath(QCommandLineParser& parser);

// The jobs of one print run on one printer: a single print session (so a printer that
// confirms keeps its connection from job to job), each job written to the print journal
// before its first byte and updated with what became of it.
class TJournalledPrinter {
public:
    // Throws when `target` names no printer.
    TJournalledPrinter(const TPrinterTarget& target, const QString& networkPrinters,
                       TPrintJournal& journal);
    ~TJournalledPrinter();
    TJournalledPrinter(const TJournalledPrinter&) = delete;
    TJournalledPrinter& operator=(const TJournalledPrinter&) = delete;

    // `entry` names the template and the item; the printer, the job's language, profile and
    // copies, the picture and the source are filled in here.
    TJobOutcome Print(TJournalEntry entry, const TSessionJob& job);
    // A batch's jobs share one connection, also on a printer that does not answer.
    void KeepOneConnection();

private:
    std::unique_ptr<TBluetoothManager> FBluetooth;
    TPrinterChoice FChoice;
    std::unique_ptr<TPrinterSession> FSession;
    TPrintJournal& FJournal;
};
// The labels the printer took: those it confirmed, and those of a job sent whole on a link
// that cannot confirm.
int LabelsTaken(const TJobOutcome& outcome);
// Confirmed, or sent whole on a link that cannot confirm.
bool JobTaken(const TJobOutcome& outcome);
// The error of a job that was not taken; one that may have printed says so.
QString JobError(const TJobOutcome& outcome);

// The template's name, as the journal records it; empty when there is no such template.
QString TemplateName(TDatabaseModule& store, qint64 templateId);
// What the journal says of the current item of `items`: its key (the first field of the
// setting "Search item display fields") and its caption (those fields' values).
void DescribeItem(const TDataSet& items, const QString& displayFields, TJournalEntry& entry);

struct TCutText;
// Says that a text of the label ran past its bottom edge: "label line 2 does not fit: 580
// of its 1048576 characters shown".
QString CutTextNote(const TCutText& cut);

// Waits for the pictures of the barcode lines (made on this device when `service` is
// empty); a failed one throws.
void FetchBarcodes(TPrintLabels& labels, const QString& service);

// --csv, --all and --stop-on-error of print: a batch of labels of one template.
void AddBatchOptions(QCommandLineParser& parser);
bool IsBatch(QCommandLineParser& parser);
struct TBatchPrint {
    TJournalledPrinter& Printer;
    qint64 TemplateId;
    int Copies;
    QByteArray Feed; // after each ESC/POS label
    TPrinterLanguage Language;
    std::optional<qint32> PrintWidth;
    QString BarcodeService;
};
// Prints the batch through one printer session, each row a job of the journal, a bar on a
// terminal, each failing row reported with its line (or item) number, a summary of the
// labels the printer took at the end; exits 1 unless every row was taken.
int PrintBatch(QCommandLineParser& parser, TAppSettings& settings, const TBatchPrint& batch);

// The commands.
int Encode(const QStringList& arguments);
int Render(const QStringList& arguments);
int Filter(const QStringList& arguments);
int Items(const QStringList& arguments);
int Templates(const QStringList& arguments);
int PrintImage(const QStringList& arguments);
int Send(const QStringList& arguments);
int Print(const QStringList& arguments);
int Scan(const QStringList& arguments);
int Status(const QStringList& arguments);
