// stikora-cli: Stikora's command-line tool. Each command has --help; errors go to
// standard error with exit status 1.

#include "command.h"
#include "headless_gui.h"
#include "labels_file.h"
#include "option_values.h"

#include "base/exception.h"
#include "base/file_contents.h"
#include "data/data_set_json.h"
#include "data/mem_data_set.h"
#include "printing/label_renderer.h"
#include "printing/printer_stream.h"
#include "templates/database_module.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>
#include <functional>

namespace {

// Written to standard output when asked for with --help, to standard error after a wrong call. The
// names must match the table in main, which is what chooses the command.
const char* const Usage =
    "Usage: stikora-cli COMMAND [OPTIONS] [ARGUMENTS]\n"
    "\n"
    "Commands:\n"
    "  render       draw a label model, or a stored template filled with a record, into a PNG\n"
    "  encode       turn a label picture into an ESC/POS, TSPL or CPCL stream\n"
    "  filter       print the records of a JSON array that pass a filter\n"
    "  items        look items up in a back-office\n"
    "  templates    export, import, pull or push the templates of a store\n"
    "  print-image  print a label picture on a printer\n"
    "  send         send the bytes of a file to a printer\n"
    "  print        look an item up, fill a template and print the label\n"
    "  scan         read the barcode in each of some pictures\n"
    "  status       ask a printer whether it is ready\n"
    "  history      list the print journal: what was printed, where and how it ended\n"
    "\n"
    "Run 'stikora-cli COMMAND --help' for the options of a command.\n";

} // namespace

// history_command.cpp
int History(const QStringList& arguments);

// Runs without a printer or a store: options and picture go in, the bytes for the printer come out
// on standard output, ready to be piped or redirected.
int Encode(const QStringList& arguments) {
    TCommand command(QStringLiteral("encode"),
                     QStringLiteral("Writes the printer stream of a label picture (PNG, JPEG, "
                                    "BMP, ...) to standard output."));
    QCommandLineParser& p = command.Parser();
    // One set for both adding and reading the options, so that no option is offered without being
    // read or read without being offered.
    constexpr TPrintOptions printOptions = TPrintOption::poLanguage | TPrintOption::poPrintWidth |
                                           TPrintOption::poDirection | TPrintOption::poDoubleLabel;
    AddPrintOptions(p, printOptions);
    AddProfileOptions(p);
    command.AddPositional(QStringLiteral("IMAGE"), QStringLiteral("The label picture."));
    int exitCode = 0;
    if (!command.Parse(arguments, exitCode))
        return exitCode;
    const QString picturePath = command.OnePositional();

    const TPrintChoices choices = ReadPrintOptions(p, printOptions);
    // The language is optional for ReadPrintOptions but has no default here, and it is
    // dereferenced just below.
    if (!choices.Language)
        throw TException(QStringLiteral("--language is required"));
    // Only --profile chooses a profile here: encode reads no settings.
    const TPrinterStreamOptions options =
        StreamOptions(p, QString(), *choices.Language, choices.Direction.value_or(0),
                      choices.DoubleLabel, choices.PrintWidth, std::nullopt);
    // The picture is read and the stream encoded in full before the first byte is written, so an
    // error in either leaves standard output empty.
    const QImage picture = ReadPicture(picturePath);
    const QByteArray stream = EncodePrinterStream(picture, options);
    WriteStandardOutput(stream);
    return 0;
}

// The labels come from one of two sources, a stored template filled with a record or a JSON model,
// and both end in the same TPrintLabels, so drawing, notes and saving are shared. With --db given,
// --labels is not looked at.
int Render(const QStringList& arguments) {
    TCommand command(QStringLiteral("render"),
                     QStringLiteral("Draws a label into a PNG: a label model given as JSON, or a "
                                    "template of a store filled with an item record.\nThe model "
                                    "is {\"width\":450,\"height\":350,\"lines\":[{\"text\":"
                                    "\"...\",\"fontSize\":20,\"align\":\"Center|Leading|"
                                    "Trailing\",\"style\":[\"fsBold\",...],\"barcode\":"
                                    "\"None|Code128|QRCode\",\"barcodeImage\":\"path.png\"}]}"));
    QCommandLineParser& p = command.Parser();
    p.addOption({QStringLiteral("labels"), QStringLiteral("The label model (JSON)."),
                 QStringLiteral("file")});
    p.addOption({QStringLiteral("db"), QStringLiteral("A template store (Stikora.db)."),
                 QStringLiteral("file")});
    p.addOption({QStringLiteral("template-id"), QStringLiteral("The template's ID in the store."),
                 QStringLiteral("n")});
    p.addOption({QStringLiteral("record"),
                 QStringLiteral("The item record: a JSON array whose first object is used."),
                 QStringLiteral("file")});
    p.addOption({QStringLiteral("double"), QStringLiteral("Two labels side by side.")});
    p.addOption({{QStringLiteral("o"), QStringLiteral("output")},
                 QStringLiteral("The PNG to write."),
                 QStringLiteral("file")});
    int exitCode = 0;
    if (!command.Parse(arguments, exitCode))
        return exitCode;
    // Asked for first, so that a call without an output file fails before a store is opened or a
    // label drawn.
    const QString output = Required(p, QStringLiteral("output"));
    std::unique_ptr<TPrintLabels> labels;
    if (p.isSet(QStringLiteral("db"))) {
        Required(p, QStringLiteral("template-id"));
        const qint64 id = WholeNumberOption(p, QStringLiteral("template-id"));
        TMemDataSet record;
        LoadDataSetFromJson(record, FileContents(Required(p, QStringLiteral("record"))));
        // Checked before the template is filled, which needs a current record to take its values
        // from.
        if (record.IsEmpty())
            throw TException(QStringLiteral("--record holds no record"));
        // The store's messages go to standard error, apart from the PNG and from the exit status.
        TDatabaseModule store(p.value(QStringLiteral("db")), [](const QString& message) {
            QTextStream(stderr) << message << "\n";
        });
        labels = store.GetTemplateAsPrintLabels(id, record, 1);
        // A null result means that the store has no such template; the drawing below dereferences
        // the pointer.
        if (!labels)
            throw TException(QStringLiteral("No template with ID %1").arg(id));
    } else {
        const QString labelsPath = Required(p, QStringLiteral("labels"));
        // Relative picture paths in the model count from the folder of the model file, not from
        // the working directory, so a model can be drawn from anywhere.
        labels = ReadLabelsFile(FileContents(labelsPath), QFileInfo(labelsPath).absolutePath());
    }
    // Filled by whichever of the two drawing calls runs, with the texts that ran past the bottom
    // edge.
    std::vector<TCutText> cut;
    const QImage image = p.isSet(QStringLiteral("double"))
                             ? PrintLabelsToDoubleBitmap(*labels, &cut)
                             : PrintLabelsToBitmap(*labels, &cut);
    // Cut text is a note and not a failure: the PNG is still written and the exit status stays 0.
    for (const TCutText& text : cut)
        QTextStream(stderr) << CutTextNote(text) << Qt::endl;
    // The format is named, so the file is a PNG whatever the suffix of its name. save reports
    // failure only by its result, hence the throw.
    if (!image.save(output, "PNG"))
        throw TException(QStringLiteral("Cannot write %1").arg(output));
    return 0;
}

// Loads all records into memory, puts the filter on the data set and walks it from the first
// record to the last, so the data set does the selecting and this code only prints.
int Filter(const QStringList& arguments) {
    TCommand command(QStringLiteral("filter"),
                     QStringLiteral("Prints the records of a JSON array of objects that pass "
                                    "FILTER, one per line, fields separated by tabs, after a line "
                                    "of field names.\nExample: stikora-cli filter items.json "
                                    "\"Name LIKE 'Ro%' AND Price > 2\""));
    QCommandLineParser& p = command.Parser();
    p.addOption({QStringLiteral("ignore-case"), QStringLiteral("Compare texts ignoring case.")});
    command.AddPositional(QStringLiteral("FILE"), QStringLiteral("JSON array of objects."));
    command.AddPositional(QStringLiteral("FILTER"), QStringLiteral("The filter text."));
    int exitCode = 0;
    if (!command.Parse(arguments, exitCode))
        return exitCode;
    // Counted here because OnePositional serves commands with a single argument; the indexes 0 and
    // 1 below rely on it. A filter with spaces must be quoted in the shell to arrive as one
    // argument.
    if (p.positionalArguments().size() != 2)
        throw TException(QStringLiteral("filter takes FILE and FILTER"));
    TMemDataSet records;
    LoadDataSetFromJson(records, FileContents(p.positionalArguments()[0]));
    if (p.isSet(QStringLiteral("ignore-case")))
        records.SetFilterOptions(TFilterOption::foCaseInsensitive);
    records.SetFilter(p.positionalArguments()[1]);
    records.SetFiltered(true);
    // Buffered; what remains is flushed when the stream is destroyed at the end of the function.
    QTextStream out(stdout);
    // Written before the walk, so the field names appear even when no record passes.
    out << records.FieldNames().join(QLatin1Char('\t')) << "\n";
    for (records.First(); !records.Eof(); records.Next()) {
        QStringList values;
        for (int i = 0; i < records.FieldCount(); ++i)
            values << records.Fields(i).AsString();
        out << values.join(QLatin1Char('\t')) << "\n";
    }
    return 0;
}

// Sets Qt up, takes the command name off the arguments and hands the rest to the function of that
// name. The function's result is the exit status; a TException from it becomes a message and
// status 1.
int main(int argc, char* argv[]) {
    // Drawing needs a GUI application but never a screen.
    UseOffscreenUnlessChosen();
    // Comes after the choice of platform, because the constructor loads the platform plugin and a
    // later choice would have no effect.
    QGuiApplication app(argc, argv);
    // Drops the program's own name, so the first argument left is the command.
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty()) {
        QTextStream(stderr) << Usage;
        return 1;
    }
    const QString name = arguments.takeFirst();
    // Looks only at the first argument: "stikora-cli --help" ends here, while "stikora-cli print
    // --help" goes on to the parser of print.
    if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
        QTextStream(stdout) << Usage;
        return 0;
    }
    // A new command needs an entry here and a line in Usage. Names are compared whole and with
    // their case, so neither "Print" nor "pri" finds print.
    const std::pair<const char*, std::function<int(const QStringList&)>> commands[] = {
        {"encode", Encode}, {"render", Render},       {"filter", Filter},
        {"items", Items},   {"templates", Templates}, {"print-image", PrintImage},
        {"send", Send},     {"print", Print},         {"scan", Scan},
        {"status", Status}, {"history", History}};
    for (const auto& [commandName, run] : commands) {
        if (name != QLatin1String(commandName))
            continue;
        // Commands report errors by throwing, and this one handler gives their messages the same
        // form, with the command's name in front.
        try {
            return run(arguments);
        } catch (const TException& e) {
            QTextStream(stderr) << "stikora-cli " << name << ": " << e.Message() << "\n";
            return 1;
        }
    }
    // Reached only when no name matched, since a match returns from inside the loop.
    QTextStream(stderr) << "Unknown command: " << name << "\n\n" << Usage;
    return 1;
}
