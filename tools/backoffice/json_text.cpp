/*
 * Builds the item and template answers by appending to one byte array, record by record, with
 * texts passing through String for quoting and numbers through QByteArray or Number.
 */
#include "json_text.h"

#include "data/json_escaped.h"

#include <QLocale>

namespace {

// Quoted as text first and encoded once, so surrogate pairs stay whole.
QByteArray String(const QString& text) {
    return JsonQuoted(text).toUtf8();
}

} // namespace

QByteArray TJsonText::Number(double value) {
    // 12.5 comes out as 12.5 and 40.0 as 40. JSON has no form for infinity or NaN, so the value
    // must be finite.
    return QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

QByteArray TJsonText::Items(const QList<TItemRecord>& items) {
    const QStringList names = TItemRecord::FieldNames();
    QByteArray out = "[";
    for (qsizetype i = 0; i < items.size(); ++i) {
        out += i == 0 ? "{" : ",{";
        const QStringList values = items[i].Values();
        for (qsizetype f = 0; f < names.size(); ++f) {
            if (f > 0)
                out += ',';
            // Name and value are paired by position, so FieldNames() and Values() must keep the
            // same length and order.
            out += String(names[f]) + ':' + String(values[f]);
        }
        out += '}';
    }
    out += ']';
    return out;
}

QByteArray TJsonText::Templates(const QList<TTemplateRecord>& templates) {
    QByteArray out = "[";
    for (qsizetype i = 0; i < templates.size(); ++i) {
        const TTemplateRecord& record = templates[i];
        out += i == 0 ? "{" : ",{";
        out += "\"ID\":" + QByteArray::number(record.Id);
        out += ",\"Name\":" + String(record.Name);
        out += ",\"Height\":" + Number(record.Height);
        out += ",\"Width\":" + Number(record.Width);
        out += ",\"FontSize\":" + QByteArray::number(record.FontSize);
        out += ",\"DataFields\":" + String(record.DataFields);
        out += ",\"Image\":";
        // HasImage decides, not the bytes: an image that is present but empty becomes "", a
        // missing one null.
        out += record.HasImage ? '"' + record.Image.toBase64() + '"' : QByteArray("null");
        out += '}';
    }
    out += ']';
    return out;
}
