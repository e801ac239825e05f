#include "json_document.h"

namespace {

bool IsHighSurrogate(ushort unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(ushort unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

qsizetype LoneSurrogateEscapeAt(const QByteArray& json) {
    const qsizetype n = json.size();
    bool inString = false;
    qsizetype pendingHigh = -1; // a high half whose low half must be the very next escape
    for (qsizetype i = 0; i < n; ++i) {
        const char c = json[i];
        if (!inString) {
            inString = c == '"';
            continue;
        }
        if (c == '\\' && i + 5 < n && json[i + 1] == 'u') {
            bool ok = false;
            const ushort unit = json.mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                if (pendingHigh >= 0 && !IsLowSurrogate(unit))
                    return pendingHigh;
                if (pendingHigh < 0 && IsLowSurrogate(unit))
                    return i;
                pendingHigh = IsHighSurrogate(unit) ? i : -1;
                // With the loop's own ++i this passes the six characters of the escape.
                i += 5;
                continue;
            }
        }
        // A plain character, another escape or the closing quote after a high half leaves it
        // alone.
        if (pendingHigh >= 0)
            return pendingHigh;
        if (c == '\\')
            ++i; // the escaped character, a backslash or a quote among them
        else if (c == '"')
            inString = false;
    }
    return pendingHigh;
}

QJsonDocument ParseJsonDocument(const QByteArray& json, QJsonParseError* error) {
    QJsonParseError parsed;
    QJsonDocument document = QJsonDocument::fromJson(json, &parsed);
    if (parsed.error == QJsonParseError::NoError) {
        if (const qsizetype at = LoneSurrogateEscapeAt(json); at >= 0) {
            parsed.error = QJsonParseError::IllegalEscapeSequence;
            parsed.offset = int(at);
            document = QJsonDocument();
        }
    }
    if (error)
        *error = parsed;
    return document;
}
