// Build tool: makes the template store shipped with the application from the schema
// and the sample templates (a document in the download format), through the store's
// own import so that what ships is what the store itself writes.
//   stikora-make-template-db SCHEMA.sql SAMPLES.json OUT.db

#include "database_module.h"

#include "base/exception.h"
#include "base/file_contents.h"
#include "data/mem_data_set.h"
#include "data/templates_json.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

namespace {

void CreateSchema(const QString& path, const QString& schema) {
    const QString connection = QStringLiteral("schema");
    {
        // The handles live in this inner block because they must be gone before removeDatabase is
        // called.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (!db.open())
            throw TException(db.lastError().text());
        // Cuts at every semicolon, wherever it stands, so the schema must not have one inside a
        // string, a comment or a trigger body. Qt's SQLite driver runs one statement per call,
        // hence the split.
        for (const QString& statement : schema.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            QString sql;
            // Drops whole-line comments, so that a piece made of nothing else is skipped as empty.
            for (const QString& line : statement.split(QLatin1Char('\n')))
                if (!line.trimmed().startsWith(QLatin1String("--")))
                    sql += line + QLatin1Char('\n');
            if (sql.trimmed().isEmpty())
                continue;
            QSqlQuery query(db);
            if (!query.exec(sql))
                throw TException(query.lastError().text());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: stikora-make-template-db SCHEMA.sql SAMPLES.json OUT.db\n");
        return 1;
    }
    try {
        const QString& out = args[3];
        const QString partial = out + QStringLiteral(".partial");
        // A file left by a run that broke off would be opened with its old contents instead of
        // starting empty.
        QFile::remove(partial);
        CreateSchema(partial, QString::fromUtf8(FileContents(args[1])));
        {
            // The block ends the store, and with it the connection, before the file is renamed.
            TMemDataSet samples;
            LoadTemplatesFromJson(samples, FileContents(args[2]));
            TDatabaseModule store(partial);
            store.ClearAndInsertData(samples);
        }
        // QFile::rename does not overwrite, so the old file must go first. It goes only after the
        // import has succeeded, so a bad schema or sample leaves it in place.
        QFile::remove(out);
        if (!QFile::rename(partial, out))
            throw TException(QStringLiteral("Cannot write %1").arg(out));
    } catch (const TException& e) {
        std::fprintf(stderr, "stikora-make-template-db: %s\n", e.what());
        return 1;
    }
    return 0;
}
