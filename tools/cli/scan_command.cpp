// stikora-cli scan: the camera scanner's decoder on picture files.

#include "command.h"

#include "base/exception.h"
#include "screens/barcode_decoder.h"

#include <QImage>
#include <QTextStream>

namespace {

// One line per file whatever the symbol holds: tabs, line breaks and backslashes are
// written as \t, \n, \r and \\.
QString OneLine(const QString& text) {
    QString line;
    // The text's length is a lower bound, as an escaped character takes two places; the string
    // grows when there are any.
    line.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        // Doubling the backslash keeps the escapes reversible: a real tab becomes \t, while a
        // backslash followed by a t in the symbol becomes \\t, so a reader can tell the two apart.
        case '\\':
            line += QLatin1String("\\\\");
            break;
        case '\t':
            line += QLatin1String("\\t");
            break;
        case '\n':
            line += QLatin1String("\\n");
            break;
        case '\r':
            line += QLatin1String("\\r");
            break;
        default:
            line += c;
        }
    }
    return line;
}

} // namespace

// Works through the files one by one and carries on after a bad one. The exit status speaks of
// reading the files, not of finding barcodes: a picture without a symbol still leaves it at 0.
int Scan(const QStringList& arguments) {
    TCommand command(QStringLiteral("scan"),
                     QStringLiteral("Reads one barcode from each picture (PNG, JPEG, BMP, ...) "
                                    "with the scanner's decoder and prints a line per file: the "
                                    "path, a tab, the format, a tab and the text; only the path "
                                    "when nothing was found. Tabs, line breaks and backslashes "
                                    "in the text are written as \\t, \\n, \\r and \\\\. Exit "
                                    "status 1 when a file could not be read."));
    QCommandLineParser& p = command.Parser();
    command.AddPositional(QStringLiteral("FILE"), QStringLiteral("Pictures to read."),
                          QStringLiteral("FILE..."));
    int exitCode = 0;
    if (!command.Parse(arguments, exitCode))
        return exitCode;
    // Takes the whole list instead of OnePositional, since one or more files are allowed; an empty
    // list is refused rather than ending in silent success.
    const QStringList files = p.positionalArguments();
    if (files.isEmpty())
        throw TException(QStringLiteral("scan takes one or more FILE"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Set to 1 by the first unreadable file and never set back, so later good files do not hide
    // the failure.
    int status = 0;
    for (const QString& path : files) {
        QImage picture;
        // The try covers the reading alone; an exception from the decoder or the output is not
        // taken for an unreadable picture and ends the command.
        try {
            picture = ReadPicture(path);
        } catch (const TException& e) {
            // The other files are still read.
            err << "stikora-cli scan: " << e.Message() << "\n";
            err.flush();
            status = 1;
            continue;
        }
        const TDecodedBarcode read = DecodeBarcode(picture);
        out << path;
        // Without a symbol the line holds the path and no tab, which is how a caller tells
        // "nothing found" from a symbol with an empty text.
        if (read.Found())
            out << '\t' << read.Format << '\t' << OneLine(read.Text);
        out << '\n';
        // Flushed for each file, so results appear as they are made and keep their order with the
        // messages on standard error when both go to one terminal.
        out.flush();
    }
    return status;
}
