#pragma once

#include "item_record.h"
#include "template_record.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The service's answers as JSON text, written by hand because QJsonObject sorts its
// members and the item members must keep their field order.
class TJsonText {
public:
    static QByteArray Items(const QList<TItemRecord>& items);
    static QByteArray Templates(const QList<TTemplateRecord>& templates);

    // Shortest text that reads back as the same double.
    static QByteArray Number(double value);
};
