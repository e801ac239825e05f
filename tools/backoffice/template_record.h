#pragma once

#include <QByteArray>
#include <QString>

// One label template as the back-office keeps it.
struct TTemplateRecord {
    qint64 Id = 0; // assigned by the database
    QString Name;
    double Height = 0;
    double Width = 0;
    int FontSize = 0;
    QString DataFields; // field lines, CR LF after each
    QByteArray Image;   // encoded picture bytes
    bool HasImage = false;

    bool operator==(const TTemplateRecord&) const = default;
};
