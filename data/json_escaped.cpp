/*
 * Builds JSON string text one UTF-16 unit at a time, using the short escapes where JSON has them.
 */
#include "json_escaped.h"

// Quote, backslash and control characters escaped, as inside a JSON string.
QString JsonEscaped(QStringView text) {
    QString out;
    // Room for the text without escapes; each escape makes the result longer than this.
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            out += QLatin1String("\\\"");
            break;
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\b':
            out += QLatin1String("\\b");
            break;
        case u'\f':
            out += QLatin1String("\\f");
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
    return out;
}

QString JsonQuoted(QStringView text) {
    return QLatin1Char('"') + JsonEscaped(text) + QLatin1Char('"');
}
