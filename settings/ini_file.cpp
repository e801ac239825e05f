/*
 * Keeps an INI document as a list of lines, each holding its raw bytes beside what they were
 * parsed as. Parse cuts the input at line breaks and ParseLine sorts each piece into header, entry
 * or other; lookups then walk the list from the front, tracking whether the latest header names
 * the wanted section. WriteString checks its texts and replaces or inserts one line, and ToBytes
 * joins the raw bytes again. Output comes from Raw alone while lookups use Name and Value, so a
 * line is always replaced as a whole, never edited in one member.
 */
#include "ini_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>

namespace {

bool IsBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Only blanks and tabs: a no-break space or a form feed at the end of a value is data.
QString TrimBlanks(QStringView text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin).toString();
}

// A mark inside the document is text like any other: QString::fromUtf8 would drop one
// that starts a line, and with it whatever the line means.
QString DecodeLine(const QByteArray& raw) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    return decoder(raw);
}

bool IsCommentStart(QChar c) {
    return c == QLatin1Char(';') || c == QLatin1Char('#');
}

// Characters that some reader takes as the end of a line: a name or value holding one
// could smuggle a line of its own into the file.
bool BreaksLine(QChar c) {
    const char16_t u = c.unicode();
    // Tab passes although it is below 0x20, since inside a value it is ordinary text.
    return (u < 0x20 && u != u'\t') || u == 0x7F || u == 0x85 || u == 0x2028 || u == 0x2029;
}

void CheckText(const QString& text, const char* what) {
    for (QChar c : text)
        if (BreaksLine(c))
            throw TIniException(
                QStringLiteral("A settings %1 cannot hold a line break or a control character")
                    .arg(QLatin1String(what)));
}

void CheckSection(const QString& section) {
    CheckText(section, "section name");
    // Names that would not read back the same are refused: "a]b" would be written as "[a]b]",
    // which ParseLine does not take as a header because text follows the first "]". The empty name
    // stands for the lines before the first header.
    if (section.isEmpty() || section.contains(QLatin1Char(']')) || TrimBlanks(section) != section)
        throw TIniException(
            QStringLiteral("\"%1\" cannot be a settings section name").arg(section));
}

void CheckKey(const QString& key) {
    CheckText(key, "key");
    // The same rule for keys: "a=b" with the value "c" would read back as key "a" with the value
    // "b=c". The emptiness test comes first because key[0] needs a character.
    if (key.isEmpty() || key.contains(QLatin1Char('=')) || TrimBlanks(key) != key ||
        key.startsWith(QLatin1Char('[')) || IsCommentStart(key[0]))
        throw TIniException(QStringLiteral("\"%1\" cannot be a settings key").arg(key));
}

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// Takes one line without its break. Kind stays lkOther at every early return, so a line that fits
// no form is still kept in Raw and merely passed over by lookups.
TIniFile::TLine TIniFile::ParseLine(const QByteArray& raw) {
    TLine line;
    line.Raw = raw;
    const QString text = TrimBlanks(DecodeLine(raw));
    if (text.isEmpty() || IsCommentStart(text[0]))
        return line;
    if (text.startsWith(QLatin1Char('['))) {
        // "[Name]", optionally followed by a comment; anything else is not a header.
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close < 0)
            return line;
        const QString rest = TrimBlanks(QStringView(text).sliced(close + 1));
        if (!rest.isEmpty() && !IsCommentStart(rest[0]))
            return line;
        line.Kind = TLineKind::lkSection;
        // In "[Net]" the closing bracket is at index 4, so the name is the 3 characters from index
        // 1.
        line.Name = TrimBlanks(QStringView(text).sliced(1, close - 1));
        return line;
    }
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    // Covers both a line without "=" (-1) and one with nothing before it (0).
    if (eq <= 0)
        return line;
    line.Name = TrimBlanks(QStringView(text).first(eq));
    if (line.Name.isEmpty())
        return line;
    line.Kind = TLineKind::lkEntry;
    // Only the first "=" divides, and a ";" further on is data: "a = b=c ;d" gives the key "a" and
    // the value "b=c ;d".
    line.Value = TrimBlanks(QStringView(text).sliced(eq + 1));
    return line;
}

// Raw takes the value as passed, while Value is trimmed as ParseLine would trim it, so a lookup
// gives the same answer before saving and after reading the file again.
TIniFile::TLine TIniFile::EntryLine(const QString& key, const QString& value) {
    TLine line;
    line.Raw = key.toUtf8() + '=' + value.toUtf8();
    line.Kind = TLineKind::lkEntry;
    line.Name = key;
    line.Value = TrimBlanks(value);
    return line;
}

TIniFile TIniFile::Parse(const QByteArray& bytes) {
    TIniFile ini;
    QByteArrayView rest(bytes);
    // Left in place, the mark would stand before the "[" of a first header, and ParseLine would
    // not see a header there.
    if (rest.startsWith("\xEF\xBB\xBF"))
        rest = rest.sliced(3);
    bool lineBreakSeen = false;
    while (!rest.isEmpty()) {
        qsizetype end = 0;
        while (end < rest.size() && rest[end] != '\n' && rest[end] != '\r')
            ++end;
        ini.FLines.push_back(ParseLine(rest.first(end).toByteArray()));
        // Input that ends without a break stops here. With one, `rest` becomes empty instead, so
        // "a" and "a" plus a line feed both give one line and no blank second one.
        if (end == rest.size())
            break;
        // CR LF must count as one break; taken as two, it would put a blank line after each line.
        const qsizetype breakSize = rest.sliced(end).startsWith("\r\n") ? 2 : 1;
        // The first break found sets FLineBreak for the whole document; input without any keeps
        // the default line feed.
        if (!lineBreakSeen) {
            // Written back with the line ends the file came with.
            ini.FLineBreak = rest.sliced(end, breakSize).toByteArray();
            lineBreakSeen = true;
        }
        rest = rest.sliced(end + breakSize);
    }
    return ini;
}

TIniFile TIniFile::ReadFile(const QString& path) {
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw TIniException(
            QStringLiteral("Cannot read the file %1: %2").arg(path, file.errorString()));
    return Parse(file.readAll());
}

QByteArray TIniFile::ToBytes() const {
    QByteArray out;
    // A first line that itself begins with a byte order mark would lose it to the
    // reader's skipping of the file's mark, unless the file has one again.
    if (!FLines.empty() && FLines.front().Raw.startsWith("\xEF\xBB\xBF"))
        out = "\xEF\xBB\xBF";
    for (const TLine& line : FLines)
        out += line.Raw + FLineBreak;
    return out;
}

void TIniFile::WriteFile(const QString& path) const {
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        throw TIniException(QStringLiteral("Cannot create the folder %1").arg(info.absolutePath()));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw TIniException(
            QStringLiteral("Cannot write the file %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = ToBytes();
    // A short write skips commit, and QSaveFile then discards its temporary file when it goes out
    // of scope, leaving the old file in place.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw TIniException(
            QStringLiteral("Cannot write the file %1: %2").arg(path, file.errorString()));
}

qsizetype TIniFile::FindEntry(const QString& section, const QString& key) const {
    // An empty section name means the entries before the first header, so the walk starts inside
    // it.
    bool inSection = section.isEmpty();
    for (qsizetype i = 0; i < qsizetype(FLines.size()); ++i) {
        const TLine& line = FLines[size_t(i)];
        // Each header decides anew, so the search goes on past the first section of that name: a
        // key missing from one "[Net]" is still found in a later "[net]".
        if (line.Kind == TLineKind::lkSection)
            inSection = SameName(line.Name, section);
        else if (inSection && line.Kind == TLineKind::lkEntry && SameName(line.Name, key))
            return i;
    }
    return -1;
}

std::optional<QString> TIniFile::Value(const QString& section, const QString& key) const {
    const qsizetype i = FindEntry(section, key);
    if (i < 0)
        return std::nullopt;
    return FLines[size_t(i)].Value;
}

QString TIniFile::ReadString(const QString& section, const QString& key,
                             const QString& defaultValue) const {
    return Value(section, key).value_or(defaultValue);
}

qint32 TIniFile::ReadInteger(const QString& section, const QString& key,
                             qint32 defaultValue) const {
    const auto text = Value(section, key);
    if (!text)
        return defaultValue;
    bool ok = false;
    // Text such as "1.5", "0x10" or "3000000000" (beyond 32 bits) fails the conversion and gives
    // the default; "010" is ten, as the base is fixed.
    const qint32 value = text->toInt(&ok, 10);
    return ok ? value : defaultValue;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const {
    const auto text = Value(section, key);
    if (!text)
        return defaultValue;
    bool ok = false;
    // Numbers are tried first and at 64 bits, so "4294967296" still counts as true instead of
    // falling through to the default.
    const qint64 number = text->toLongLong(&ok, 10);
    if (ok)
        return number != 0;
    if (SameName(*text, QStringLiteral("true")))
        return true;
    if (SameName(*text, QStringLiteral("false")))
        return false;
    return defaultValue;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    // All checks come before the first change, so a refused name or value leaves the document as
    // it was.
    CheckSection(section);
    CheckKey(key);
    CheckText(value, "value");
    const qsizetype existing = FindEntry(section, key);
    if (existing >= 0) {
        // The whole line is replaced: blanks around the old "=" go, and the key takes the caller's
        // spelling.
        FLines[size_t(existing)] = EntryLine(key, value);
        return;
    }
    // After the last entry of the first section of that name, so that comments and
    // blank lines that lead into the next section stay with it.
    qsizetype insertAt = -1;
    bool inSection = false, sectionSeen = false;
    for (qsizetype i = 0; i < qsizetype(FLines.size()); ++i) {
        const TLine& line = FLines[size_t(i)];
        if (line.Kind == TLineKind::lkSection) {
            // The header after the first matching section ends the search, so a later section of
            // the same name does not move the place.
            if (sectionSeen && inSection)
                break;
            inSection = SameName(line.Name, section);
            if (inSection) {
                sectionSeen = true;
                // Set at the header already, so a section without entries gets its first one right
                // below it.
                insertAt = i + 1;
            }
        } else if (inSection && line.Kind == TLineKind::lkEntry) {
            insertAt = i + 1;
        }
    }
    if (insertAt >= 0) {
        FLines.insert(FLines.begin() + insertAt, EntryLine(key, value));
        return;
    }
    // A new section is set off by one blank line, unless the document is empty or its last line is
    // blank already.
    if (!FLines.empty() && !TrimBlanks(DecodeLine(FLines.back().Raw)).isEmpty())
        FLines.push_back(ParseLine(QByteArray()));
    // Going through ParseLine gives the header its kind and name just as reading would;
    // CheckSection has made sure that it parses as one.
    FLines.push_back(ParseLine('[' + section.toUtf8() + ']'));
    FLines.push_back(EntryLine(key, value));
}

void TIniFile::WriteInteger(const QString& section, const QString& key, qint32 value) {
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList TIniFile::Sections() const {
    QStringList names;
    QSet<QString> seen;
    bool headerSeen = false;
    for (const TLine& line : FLines) {
        // The empty name is listed only when an entry, not merely a comment, comes before the
        // first header.
        if (line.Kind == TLineKind::lkEntry && !headerSeen && seen.isEmpty()) {
            seen.insert(QString());
            names.append(QString());
        } else if (line.Kind == TLineKind::lkSection) {
            headerSeen = true;
            // Spellings that differ only in case count as one section, listed as first written. An
            // empty header "[]" adds nothing if the empty name is listed already.
            if (!seen.contains(line.Name.toCaseFolded())) {
                seen.insert(line.Name.toCaseFolded());
                names.append(line.Name);
            }
        }
    }
    return names;
}

QStringList TIniFile::Keys(const QString& section) const {
    QStringList keys;
    QSet<QString> seen;
    bool inSection = section.isEmpty();
    for (const TLine& line : FLines) {
        if (line.Kind == TLineKind::lkSection) {
            // Sections of the same name are merged, as in FindEntry, and the spelling listed for a
            // repeated key is that of its first line, whose value a lookup returns.
            inSection = SameName(line.Name, section);
        } else if (inSection && line.Kind == TLineKind::lkEntry &&
                   !seen.contains(line.Name.toCaseFolded())) {
            seen.insert(line.Name.toCaseFolded());
            keys.append(line.Name);
        }
    }
    return keys;
}
