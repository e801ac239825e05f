#pragma once

// What the commands of stikora-cli share: a parser per command and small readers.

#include "print_options.h"
#include "tool_command_line.h"

#include <QByteArray>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QImage;
class TAppSettings;
class TPrintLabels;
class TPrinterConnection;
class TPrinterLink;
struct TPrinterStreamOptions;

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
    // A connection for a batch.
    std::unique_ptr<TPrinterConnection> Open(TPrinterLink& link) const;
    // The printer's state, as PrinterStatus answers it (a TPrinterState).
    int Status(TPrinterLink& link, TPrinterLanguage language) const;

private:
    int IndexIn(TPrinterLink& link) const;

    bool FIsIndex = false;
    int FIndex = -1;
    QString FUri;
    QString FName;
};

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
    const TPrinterTarget& Printer;
    qint64 TemplateId;
    int Copies;
    QByteArray Feed; // after each ESC/POS label
    TPrinterLanguage Language;
    std::optional<qint32> PrintWidth;
    QString BarcodeService;
};
// Prints the batch on one connection, a bar on a terminal, each failing row reported with
// its line (or item) number, a summary at the end; exits 1 when a row failed.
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
