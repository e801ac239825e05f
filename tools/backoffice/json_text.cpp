#include "json_text.h"

#include <QLocale>

QByteArray TJsonText::String(const QString& text) {
    // Escaped as text first and encoded once, so surrogate pairs stay whole.
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            out += QLatin1String("\\\"");
            break;
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out.toUtf8();
}

QByteArray TJsonText::Number(double value) {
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
        out += record.HasImage ? '"' + record.Image.toBase64() + '"' : QByteArray("null");
        out += '}';
    }
    out += ']';
    return out;
}
