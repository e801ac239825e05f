// stikora-cli: Stikora's command-line tool.
//
//   stikora-cli filter FILE.json "FILTER" [--ignore-case]
//       reads a JSON array of item records and prints the records that pass the filter,
//       one per line, fields separated by tabs, with a header line of field names.

#include "data/data_set_json.h"
#include "data/exception.h"
#include "data/mem_data_set.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

namespace {

const char* const Usage =
    "Usage: stikora-cli COMMAND [ARGUMENTS]\n"
    "\n"
    "Commands:\n"
    "  filter FILE.json FILTER [--ignore-case]\n"
    "      Print the records of a JSON array of objects that pass FILTER, one per line,\n"
    "      fields separated by tabs, after a line of field names.\n"
    "      Example: stikora-cli filter items.json \"Name LIKE 'Ro%' AND Price > 2\"\n"
    "  --help\n"
    "      Show this text.\n"
    "\n"
    "The label application itself is not built yet; this tool works on item records.\n";

int RunFilter(const QStringList& args, QTextStream& out, QTextStream& err) {
    if (args.size() < 2) {
        err << Usage;
        return 2;
    }
    QFile file(args[0]);
    if (!file.open(QIODevice::ReadOnly)) {
        err << "Cannot read " << args[0] << ": " << file.errorString() << "\n";
        return 1;
    }
    TMemDataSet records;
    LoadDataSetFromJson(records, file.readAll());
    if (args.contains(QStringLiteral("--ignore-case")))
        records.SetFilterOptions(TFilterOption::foCaseInsensitive);
    records.SetFilter(args[1]);
    records.SetFiltered(true);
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
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h")) {
        out << Usage;
        return args.isEmpty() ? 2 : 0;
    }
    const QString command = args.takeFirst();
    try {
        if (command == QLatin1String("filter"))
            return RunFilter(args, out, err);
    } catch (const TException& e) {
        err << e.Message() << "\n";
        return 1;
    }
    err << "Unknown command: " << command << "\n\n" << Usage;
    return 2;
}
