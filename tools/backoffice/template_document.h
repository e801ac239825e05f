#pragma once

#include "template_record.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The template document a client publishes: a JSON array of objects with the members ID,
// Name, Height, Width, FontSize, DataFields and Image. Read in full before anything is
// stored, so a bad document changes nothing.
class TTemplateDocument {
public:
    static constexpr int MaxNameLength = 50; // characters, as the template table declares

    // Throws TBadRequestException naming the first fault (and the template's position).
    static QList<TTemplateRecord> Parse(const QByteArray& json);

    // Every line break (CR LF, LF or CR) becomes CR LF: clients send lines ending in CR.
    static QString NormalLineBreaks(const QString& text);
};
