#pragma once

#include "item_record.h"
#include "item_search.h"
#include "template_record.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The back-office's SQLite file: the Items and Templates tables. A file without tables is
// created and filled with the demo data; a file with other tables is refused, so pointing
// the service at some other database never writes into it. Every statement binds its
// values. Failures throw TBackOfficeException.
class TBackOfficeStore {
public:
    explicit TBackOfficeStore(const QString& path);
    ~TBackOfficeStore();
    TBackOfficeStore(const TBackOfficeStore&) = delete;
    TBackOfficeStore& operator=(const TBackOfficeStore&) = delete;

    // Matching items in No order, at most limit of them; an empty search gives one item.
    QList<TItemRecord> FindItems(const TItemSearch& search, int limit);
    QList<TTemplateRecord> Templates();
    // All templates replaced in one transaction; IDs are assigned anew.
    void ReplaceTemplates(const QList<TTemplateRecord>& templates);

    bool WasCreated() const { return FCreated; }

private:
    void CreateAndSeed();
    void CheckTables();
    void InsertTemplates(const QList<TTemplateRecord>& templates);
    void Fail(const QString& what, const QString& cause) const;

    QString FConnectionName;
    QSqlDatabase FDb;
    bool FCreated = false;
};
