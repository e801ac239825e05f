/*
 * Builds a throwaway SQLite file from the shipped schema and fills it with rows that the caller
 * gives in the column order of the INSERT. A setup error ends the run through qFatal, and the
 * returned path stays valid while the caller's temporary folder lives.
 */
#pragma once

// A template store file for tests: the shipped schema (STIKORA_SOURCE is the source
// tree) in a temporary folder, holding the given rows.

#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariantList>

#include <vector>

// A store file made from the shipped schema, holding the given templates.
inline QString MakeStore(const QTemporaryDir& dir, const std::vector<QVariantList>& templates) {
    QString path = dir.filePath(QStringLiteral("Stikora.db"));
    QFile schemaFile(QStringLiteral(STIKORA_SOURCE "/templates/schema.sql"));
    if (!schemaFile.open(QIODevice::ReadOnly))
        qFatal("schema missing");
    QString schema = QString::fromUtf8(schemaFile.readAll());
    // The SQLite driver runs one statement per exec and rejects text left after it, so SQL
    // comments are cut up to the line end.
    schema.remove(QRegularExpression(QStringLiteral("--[^\n]*")));
    {
        // The handle and its queries must be gone before removeDatabase, hence the block.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("cannot open fixture");
        QSqlQuery(db).exec(schema);
        for (const QVariantList& v : templates) {
            QSqlQuery insert(db);
            insert.prepare(QStringLiteral("INSERT INTO Templates (ID, Name, Height, Width, "
                                          "FontSize, DataFields, Image) VALUES (?,?,?,?,?,?,?)"));
            for (const QVariant& value : v)
                insert.addBindValue(value);
            if (!insert.exec())
                qFatal("fixture insert failed: %s", qPrintable(insert.lastError().text()));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
    return path;
}

inline QVariantList Template(int id, const QString& name, double height, double width,
                             const QString& fields, const QVariant& image = QVariant()) {
    // Height comes before width; the font size is 10 in each row.
    return {id, name, height, width, 10, fields, image};
}
