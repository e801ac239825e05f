// stikora-cli: Stikora's command-line tool. Each command has --help; errors go to
// standard error with exit status 1.

#include "labels_file.h"

#include "data/data_set_json.h"
#include "data/exception.h"
#include "data/mem_data_set.h"
#include "printing/label_renderer.h"
#include "printing/printer_languages.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QTextStream>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

const char* const Usage = "Usage: stikora-cli COMMAND [OPTIONS] [ARGUMENTS]\n"
                          "\n"
                          "Commands:\n"
                          "  render   draw a label model (JSON) into a PNG\n"
                          "  encode   turn a label picture into an ESC/POS, TSPL or CPCL stream\n"
                          "  filter   print the records of a JSON array that pass a filter\n"
                          "\n"
                          "Run 'stikora-cli COMMAND --help' for the options of a command.\n";

// A command's own parser: --help prints its text and ends with 0; a wrong call ends with 1.
class TCommand {
public:
    TCommand(const QString& name, const QString& description) : FName(name) {
        FParser.setApplicationDescription(description);
        FParser.addHelpOption();
    }
    QCommandLineParser& Parser() { return FParser; }
    // False when the command should end now with `exitCode`.
    bool Parse(const QStringList& arguments, int& exitCode) {
        if (!FParser.parse(QStringList{QStringLiteral("stikora-cli ") + FName} + arguments)) {
            QTextStream(stderr) << FParser.errorText() << "\n";
            exitCode = 1;
            return false;
        }
        if (FParser.isSet(QStringLiteral("help"))) {
            QTextStream(stdout) << FParser.helpText();
            exitCode = 0;
            return false;
        }
        return true;
    }

private:
    QString FName;
    QCommandLineParser FParser;
};

QString Required(QCommandLineParser& parser, const QString& option) {
    const QString value = parser.value(option);
    if (value.isEmpty())
        throw TException(QStringLiteral("--%1 is required").arg(option));
    return value;
}

int ToInt(const QString& text, const QString& option) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        throw TException(QStringLiteral("--%1: '%2' is not a whole number").arg(option, text));
    return value;
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TException(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    return file.readAll();
}

void WriteStandardOutput(const QByteArray& bytes) {
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush())
        throw TException(QStringLiteral("Cannot write to standard output"));
}

int Encode(const QStringList& arguments) {
    TCommand command(QStringLiteral("encode"),
                     QStringLiteral("Writes the printer stream of a label picture (PNG, JPEG, "
                                    "BMP, ...) to standard output."));
    QCommandLineParser& p = command.Parser();
    p.addOption({QStringLiteral("language"), QStringLiteral("escpos, tspl or cpcl."),
                 QStringLiteral("language")});
    p.addOption({QStringLiteral("print-width"),
                 QStringLiteral("Width of the print in dots; the picture is enlarged by "
                                "print width div picture width."),
                 QStringLiteral("dots")});
    p.addOption({QStringLiteral("direction"),
                 QStringLiteral("TSPL direction, 0 to 4 (0: printer default)."),
                 QStringLiteral("n"), QStringLiteral("0")});
    p.addOption({QStringLiteral("double-label"), QStringLiteral("TSPL label stock two across.")});
    p.addPositionalArgument(QStringLiteral("IMAGE"), QStringLiteral("The label picture."));
    int exitCode = 0;
    if (!command.Parse(arguments, exitCode))
        return exitCode;
    if (p.positionalArguments().size() != 1)
        throw TException(QStringLiteral("encode takes one IMAGE"));

    const QString language = Required(p, QStringLiteral("language"));
    const int printWidth =
        ToInt(Required(p, QStringLiteral("print-width")), QStringLiteral("print-width"));
    const int direction = ToInt(p.value(QStringLiteral("direction")), QStringLiteral("direction"));
    if (direction < 0 || direction > 255)
        throw TException(QStringLiteral("--direction must be from 0 to 255"));
    QImageReader reader(p.positionalArguments().first());
    const QImage picture = reader.read();
    if (picture.isNull())
        throw TException(QStringLiteral("Cannot read %1: %2")
                             .arg(p.positionalArguments().first(), reader.errorString()));

    QByteArray stream;
    if (language == QLatin1String("escpos"))
        stream = BitmapToESCPOS(picture, printWidth);
    else if (language == QLatin1String("tspl"))
        stream = BitmapToTSPL(picture, quint8(direction), p.isSet(QStringLiteral("double-label")),
                              printWidth);
    else if (language == QLatin1String("cpcl"))
        stream = BitmapToCPCL(picture, printWidth);
    else
        throw TException(QStringLiteral("--language must be escpos, tspl or cpcl"));
    WriteStandardOutput(stream);
    return 0;
}

int Render(const QStringList& arguments) {
    TCommand command(
        QStringLiteral("render"),
        QStringLiteral("Draws a label model into a PNG. The model is JSON:\n"
                       "{\"width\":450,\"height\":350,\"lines\":[{\"text\":\"...\","
                       "\"fontSize\":20,\"align\":\"Center|Leading|Trailing\","
                       "\"style\":[\"fsBold\",...],\"barcode\":\"None|Code128|QRCode\","
                       "\"barcodeImage\":\"path.png\"}]}"));
    QCommandLineParser& p = command.Parser();
    p.addOption({QStringLiteral("labels"), QStringLiteral("The label model (JSON)."),
                 QStringLiteral("file")});
    p.addOption({QStringLiteral("double"), QStringLiteral("Two labels side by side.")});
    p.addOption({{QStringLiteral("o"), QStringLiteral("output")},
                 QStringLiteral("The PNG to write."),
                 QStringLiteral("file")});
    int exitCode = 0;
    if (!command.Parse(arguments, exitCode))
        return exitCode;
    const QString labelsPath = Required(p, QStringLiteral("labels"));
    const QString output = Required(p, QStringLiteral("output"));
    const auto labels = ReadLabelsFile(ReadFile(labelsPath), QFileInfo(labelsPath).absolutePath());
    const QImage image = p.isSet(QStringLiteral("double")) ? PrintLabelsToDoubleBitmap(*labels)
                                                           : PrintLabelsToBitmap(*labels);
    if (!image.save(output, "PNG"))
        throw TException(QStringLiteral("Cannot write %1").arg(output));
    return 0;
}

int Filter(const QStringList& arguments) {
    TCommand command(QStringLiteral("filter"),
                     QStringLiteral("Prints the records of a JSON array of objects that pass "
                                    "FILTER, one per line, fields separated by tabs, after a line "
                                    "of field names.\nExample: stikora-cli filter items.json "
                                    "\"Name LIKE 'Ro%' AND Price > 2\""));
    QCommandLineParser& p = command.Parser();
    p.addOption({QStringLiteral("ignore-case"), QStringLiteral("Compare texts ignoring case.")});
    p.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("JSON array of objects."));
    p.addPositionalArgument(QStringLiteral("FILTER"), QStringLiteral("The filter text."));
    int exitCode = 0;
    if (!command.Parse(arguments, exitCode))
        return exitCode;
    if (p.positionalArguments().size() != 2)
        throw TException(QStringLiteral("filter takes FILE and FILTER"));
    TMemDataSet records;
    LoadDataSetFromJson(records, ReadFile(p.positionalArguments()[0]));
    if (p.isSet(QStringLiteral("ignore-case")))
        records.SetFilterOptions(TFilterOption::foCaseInsensitive);
    records.SetFilter(p.positionalArguments()[1]);
    records.SetFiltered(true);
    QTextStream out(stdout);
    out << records.FieldNames().join(QLatin1Char('\t')) << "\n";
    for (records.First(); !records.Eof(); records.Next()) {
        QStringList values;
        for (int i = 0; i < records.FieldCount(); ++i)
            values << records.Fields(i).AsString();
        out << values.join(QLatin1Char('\t')) << "\n";
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    // Drawing needs a GUI application but never a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString runtime = QDir::tempPath() + QStringLiteral("/stikora-runtime-") +
                                QString::number(qulonglong(getuid()));
        if (QDir().mkpath(runtime) &&
            QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner))
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }
    QGuiApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty()) {
        QTextStream(stderr) << Usage;
        return 1;
    }
    const QString name = arguments.takeFirst();
    if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
        QTextStream(stdout) << Usage;
        return 0;
    }
    const std::pair<const char*, std::function<int(const QStringList&)>> commands[] = {
        {"encode", Encode}, {"render", Render}, {"filter", Filter}};
    for (const auto& [commandName, run] : commands) {
        if (name != QLatin1String(commandName))
            continue;
        try {
            return run(arguments);
        } catch (const TException& e) {
            QTextStream(stderr) << "stikora-cli " << name << ": " << e.Message() << "\n";
            return 1;
        }
    }
    QTextStream(stderr) << "Unknown command: " << name << "\n\n" << Usage;
    return 1;
}
