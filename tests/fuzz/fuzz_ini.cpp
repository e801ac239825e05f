// Fuzz target: settings files as a person or another tool may leave them. Parsing must
// never fail; what is read must survive being written back; a write either refuses with
// a TIniException or reads back exactly and leaves every other entry as it was.

#include "settings/ini_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

// Every (section, key) -> value the document answers.
QList<std::pair<QStringList, std::optional<QString>>> Entries(const TIniFile& ini) {
    QList<std::pair<QStringList, std::optional<QString>>> entries;
    for (const QString& section : ini.Sections())
        for (const QString& key : ini.Keys(section))
            entries.append({{section, key}, ini.Value(section, key)});
    return entries;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16)
        return 0;
    // The first line, when there is one, is a key and value to write; all is the file.
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TIniFile ini = TIniFile::Parse(bytes);
    const auto entries = Entries(ini);
    for (const auto& [names, value] : entries)
        Check(value.has_value());
    (void)ini.ReadInteger(QStringLiteral("Config"), QStringLiteral("Theme Color"), 0);
    (void)ini.ReadBool(QStringLiteral("Config"), QStringLiteral("Print double label"), false);

    const TIniFile reread = TIniFile::Parse(ini.ToBytes());
    Check(Entries(reread) == entries);

    const qsizetype split = bytes.indexOf('\n');
    if (split < 0)
        return 0;
    const QByteArray head = bytes.first(split);
    const qsizetype eq = head.indexOf('\x01');
    const QString key = QString::fromUtf8(eq < 0 ? head : head.first(eq));
    const QString value = eq < 0 ? QString() : QString::fromUtf8(head.sliced(eq + 1));
    const QString section = QStringLiteral("Config");
    try {
        ini.WriteString(section, key, value);
    } catch (const TIniException&) {
        Check(TIniFile::Parse(ini.ToBytes()).ToBytes() == reread.ToBytes());
        return 0;
    }
    const TIniFile written = TIniFile::Parse(ini.ToBytes());
    // Blanks at the ends of a value are not part of it.
    qsizetype begin = 0, end = value.size();
    while (begin < end && (value[begin] == u' ' || value[begin] == u'\t'))
        ++begin;
    while (end > begin && (value[end - 1] == u' ' || value[end - 1] == u'\t'))
        --end;
    Check(written.Value(section, key) == std::optional<QString>(value.sliced(begin, end - begin)));
    for (const auto& [names, old] : entries) {
        if (names[0].compare(section, Qt::CaseInsensitive) == 0 &&
            names[1].compare(key, Qt::CaseInsensitive) == 0)
            continue;
        Check(written.Value(names[0], names[1]) == old);
    }
    return 0;
}
