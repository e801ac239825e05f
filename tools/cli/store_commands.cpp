// stikora-cli items and templates: the back-office and the template store from the
// command line, through the same client and store as the application.

#include "command.h"

#include "base/exception.h"
#include "base/file_contents.h"
#include "data/data_set_json.h"
#include "data/json_escaped.h"
#include "data/mem_data_set.h"
#include "data/templates_json.h"
#include "service/rest_module.h"
#include "settings/data_set_json_text.h"
#include "templates/database_module.h"

#include <QTextStream>

namespace {

// The records as a JSON array of objects, members in field order, values as texts.
QByteArray RecordsAsJson(TDataSet& records) {
    // Built by hand so that members keep the field order, which a QJsonObject would sort by name.
    // The walk moves the data set's own cursor and leaves it past the last record.
    QByteArray out = "[";
    bool firstRecord = true;
    for (records.First(); !records.Eof(); records.Next()) {
        // The separator is written before a record, not after it, so no comma trails the last one.
        // The same flag picks the ending: no records give "[]", while one or more put the closing
        // bracket on its own line.
        out += firstRecord ? "\n  {" : ",\n  {";
        firstRecord = false;
        for (int i = 0; i < records.FieldCount(); ++i) {
            const TField& field = records.Fields(i);
            // A null field becomes a bare null and an empty text becomes "", so the two stay
            // distinguishable. Numbers are quoted as well, because values are written as texts.
            out += (i ? ", " : "") + JsonQuoted(field.FieldName()).toUtf8() + ": " +
                   (field.IsNull() ? QByteArray("null") : JsonQuoted(field.AsString()).toUtf8());
        }
        out += "}";
    }
    out += firstRecord ? "]\n" : "\n]\n";
    return out;
}

// Serves as the store's message box. Messages go to standard error so that they cannot mix with
// the JSON that export writes to standard output.
TDatabaseModule::TMessageBox ToStandardError() {
    return [](const QString& message) {
        QTextStream(stderr) << message << "\n";
    };
}

} // namespace

// Uses the service settings of the other commands, but lets the procedure and its parameter names
// be replaced, so another lookup can be tried without changing the saved settings.
int Items(const QStringList& arguments) {
    TCommand command(QStringLiteral("items"),
                     QStringLiteral("Looks items up in a back-office and prints the found "
                                    "records as a JSON array."));
    QCommandLineParser& p = command.Parser();
    AddServiceOptions(p);
    p.addOption({QStringLiteral("proc"), QStringLiteral("The remote procedure (GetItems)."),
                 QStringLiteral("name"), QStringLiteral("GetItems")});
    p.addOption({QStringLiteral("param-names"),
                 QStringLiteral("The procedure's search parameters, separated by commas (Search)."),
                 QStringLiteral("names"), QStringLiteral("Search")});
    command.AddPositional(QStringLiteral("SEARCH"),
                          QStringLiteral("The search texts, separated by commas, one per "
                                         "parameter name."));
    int exitCode = 0;
    if (!command.Parse(arguments, exitCode))
        return exitCode;
    const QString search = command.OnePositional();
    TServiceSettings settings = ServiceSettings(p);
    // Both options have defaults in the parser, so these lines always overwrite what
    // ServiceSettings returned, with GetItems and Search when nothing was given.
    settings.StoredProcedureName = p.value(QStringLiteral("proc"));
    settings.StoredProcedureParamName = p.value(QStringLiteral("param-names"));
    TRestModule client(TRestModule::FixedSettings(settings));
    // The records are turned into one byte array first; a failed lookup throws before anything is
    // written, so standard output never holds half an array.
    WriteStandardOutput(RecordsAsJson(client.GetData(search)));
    return 0;
}

// One command with four actions, told apart by the first positional argument and the count of
// arguments. A wrong word, a missing document or a surplus argument matches none of the branches
// and reaches the exception at the end.
int Templates(const QStringList& arguments) {
    TCommand command(
        QStringLiteral("templates"),
        QStringLiteral("Backs up, restores and syncs the templates of a store.\n"
                       "  export            print the exchange document of the store\n"
                       "  import DOC.json   replace the templates from a document in "
                       "the download format\n"
                       "  pull              replace the templates by the back-office's\n"
                       "  push              publish the templates to the back-office"));
    QCommandLineParser& p = command.Parser();
    p.addOption({QStringLiteral("db"), QStringLiteral("The template store (Stikora.db)."),
                 QStringLiteral("file")});
    AddServiceOptions(p);
    command.AddPositional(QStringLiteral("ACTION"), QStringLiteral("export, import, pull or push"));
    int exitCode = 0;
    if (!command.Parse(arguments, exitCode))
        return exitCode;
    const QStringList positional = p.positionalArguments();
    // value(0) gives an empty string when no action was typed, where an index would be out of
    // range.
    const QString action = positional.value(0);
    // The store is opened ahead of the choice of action, so --db is needed for all four.
    TDatabaseModule store(Required(p, QStringLiteral("db")), ToStandardError());
    if (action == QLatin1String("export") && positional.size() == 1) {
        WriteStandardOutput(DataSetToJsonText(store.TemplatesTable()).toUtf8());
        return 0;
    }
    if (action == QLatin1String("import") && positional.size() == 2) {
        TMemDataSet incoming;
        // The document is loaded into a separate data set first, so an exception while reading or
        // parsing it comes before the stored templates are cleared.
        LoadTemplatesFromJson(incoming, FileContents(positional[1]));
        store.ClearAndInsertData(incoming);
        return 0;
    }
    if ((action == QLatin1String("pull") || action == QLatin1String("push")) &&
        positional.size() == 1) {
        // The service options are read in this branch alone, so export and import work without a
        // back-office.
        const TServiceSettings settings = ServiceSettings(p);
        TRestModule client(TRestModule::FixedSettings(settings));
        // The download is an argument and is therefore finished before ClearAndInsertData starts;
        // if it throws, the store keeps its templates.
        if (action == QLatin1String("pull"))
            store.ClearAndInsertData(client.GetOnlineTemplates());
        else
            client.PutOnlineTemplates(store.TemplatesTable());
        return 0;
    }
    throw TException(QStringLiteral("templates takes export, import DOC.json, pull or push"));
}
