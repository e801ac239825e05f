#pragma once

#include "base/exception.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// Raised when an INI file cannot be written or a name or value cannot be put in one.
class TIniException : public TException {
public:
    using TException::TException;
};

// An INI document that any plain INI reader can share with us: "[Section]" headers and
// "key=value" lines in UTF-8. Keys are taken as written (blanks inside, brackets and
// commas included); a value is everything after the first "=" up to the end of the line.
// Blanks around keys and values are not part of them. Names compare case-insensitively.
//
// Reading is tolerant: a byte order mark, CR LF or CR line ends, blank lines, ";" and
// "#" comments, lines without "=" and sections or keys nobody asked for are accepted.
// Everything that is not rewritten is written back byte for byte, so saving keeps what
// another tool or a person put in the file.
class TIniFile {
public:
    TIniFile() = default;

    static TIniFile Parse(const QByteArray& bytes);
    // A missing file gives an empty document; one that exists but cannot be read throws
    // TIniException (saving over it would lose what it holds).
    static TIniFile ReadFile(const QString& path);

    QByteArray ToBytes() const;
    // Replaces the file atomically (a crash leaves the old file or the new one, never a
    // mix); creates its folder when needed.
    void WriteFile(const QString& path) const;

    // The first value of `key` in the first section called `section` that has it.
    std::optional<QString> Value(const QString& section, const QString& key) const;
    QString ReadString(const QString& section, const QString& key,
                       const QString& defaultValue) const;
    // Decimal 32-bit; anything else gives the default.
    qint32 ReadInteger(const QString& section, const QString& key, qint32 defaultValue) const;
    // An integer (non-zero is true) or true/false; anything else gives the default.
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;

    // Replaces the key's first line, or adds it at the end of its section (the section
    // at the end of the document). Throws TIniException for a name or value the format
    // cannot hold: a line break in either (it would start a key of its own), "=" in a
    // key, a key starting with "[", ";" or "#", or "]" in a section name.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, qint32 value);
    // "1" or "0".
    void WriteBool(const QString& section, const QString& key, bool value);

    // Distinct section names in document order; "" for keys before the first header.
    QStringList Sections() const;
    // Distinct keys of a section, in document order.
    QStringList Keys(const QString& section) const;

private:
    enum class TLineKind { lkOther, lkSection, lkEntry };
    struct TLine {
        QByteArray Raw;
        TLineKind Kind = TLineKind::lkOther;
        QString Name; // section name or key
        QString Value;
    };

    static TLine ParseLine(const QByteArray& raw);
    static TLine EntryLine(const QString& key, const QString& value);
    // Index of the first entry for the key, or -1.
    qsizetype FindEntry(const QString& section, const QString& key) const;

    std::vector<TLine> FLines;
    QByteArray FLineBreak = "\n";
};
