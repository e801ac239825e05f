/*
 * Checks the INI document class in memory and on disk. Text is parsed, read or changed by section
 * and key, and turned back into bytes that are compared exactly, which shows that a write touches
 * one line and leaves the rest alone. Refused writes must throw and leave the document as it was.
 * The last tests go through real files in a temporary folder, both for a round trip and for paths
 * that cannot be read or written.
 */
#include "settings/ini_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

// Needed so that an optional text can be a column of the reading table.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestIniFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reading_data();
    void reading();
    void integers_data();
    void integers();
    void booleans_data();
    void booleans();
    void writingKeepsEverythingElse_data();
    void writingKeepsEverythingElse();
    void refusesWhatCouldBreakALine_data();
    void refusesWhatCouldBreakALine();
    void writtenValuesReadBack();
    void listsSectionsAndKeys();
    void fileRoundTrip();
    void fileErrors();
};

void TestIniFile::reading_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<std::optional<QString>>("expected");
    using V = std::optional<QString>;
    // Stands for a missing key. It differs from V(""), which is a key that is present with nothing
    // after the equals sign.
    const V none;

    QTest::newRow("plain") << QByteArray("[Config]\nURL=host\n") << "URL" << V("host");
    QTest::newRow("CR LF") << QByteArray("[Config]\r\nURL=host\r\n") << "URL" << V("host");
    QTest::newRow("CR only") << QByteArray("[Config]\rURL=host\r") << "URL" << V("host");
    // The mark must be removed before the first line is examined, or that line would not begin
    // with a bracket and the section would be lost. The last line counts without a final break.
    QTest::newRow("BOM, no final break")
        << QByteArray("\xEF\xBB\xBF[Config]\nURL=host") << "URL" << V("host");
    QTest::newRow("key with blanks, brackets, comma")
        << QByteArray("[Config]\nSearch Item Display Field (field1,field2)=No,Description\n")
        << "Search Item Display Field (field1,field2)" << V("No,Description");
    QTest::newRow("blanks around names and value")
        << QByteArray("  [ Config ]  \n\t Font Size \t=  12  \n") << "Font Size" << V("12");
    // Only the first equals sign splits the line, so the value a=b=c keeps the other two.
    QTest::newRow("first = separates")
        << QByteArray("[Config]\nURL=a=b=c\n") << "URL" << V("a=b=c");
    QTest::newRow("; and # inside a value are data")
        << QByteArray("[Config]\nPassword=ab;c#d\n") << "Password" << V("ab;c#d");
    QTest::newRow("comment lines skipped")
        << QByteArray("[Config]\n;URL=x\n  # URL=y\nURL=z\n") << "URL" << V("z");
    QTest::newRow("names ignore case") << QByteArray("[config]\nurl=x\n") << "URL" << V("x");
    // With duplicates the first one wins.
    QTest::newRow("first of two") << QByteArray("[Config]\nURL=a\nURL=b\n") << "URL" << V("a");
    // The search does not stop at the first [Config]. It goes on to the later section of that name
    // and passes over the URL in [Other].
    QTest::newRow("second section of the same name")
        << QByteArray("[Config]\nA=1\n[Other]\nURL=no\n[Config]\nURL=yes\n") << "URL" << V("yes");
    QTest::newRow("other section only")
        << QByteArray("[Other]\nURL=a\n[Config]\n") << "URL" << none;
    QTest::newRow("before any section") << QByteArray("URL=a\n[Config]\n") << "URL" << none;
    QTest::newRow("header with comment") << QByteArray("[Config] ; main\nURL=a") << "URL" << V("a");
    // Without its closing bracket "[Other" starts no section, so User still belongs to [Config].
    QTest::newRow("unclosed header is no header")
        << QByteArray("[Config]\nURL=a\n[Other\nUser=b\n") << "User" << V("b");
    QTest::newRow("empty value") << QByteArray("[Config]\nURL=\n") << "URL" << V("");
    QTest::newRow("line without = skipped")
        << QByteArray("[Config]\ngarbage\n=x\nURL=a") << "URL" << V("a");
    // A line that begins with the equals sign has no name, and asking for the empty key does not
    // find it.
    QTest::newRow("no key") << QByteArray("[Config]\n=x\n") << "" << none;
    QTest::newRow("UTF-8") << QByteArray("[Config]\nUsername=\xC3\x9Cn\xC3\xAF \xE2\x9C\x93\n")
                           << "Username" << V(QStringLiteral(u"Ünï ✓"));
    // Only ordinary blanks are trimmed from values. QString::trimmed would also remove U+00A0, so
    // it would fail this row.
    QTest::newRow("no-break space kept") << QByteArray("[Config]\nUsername=a\xC2\xA0\n")
                                         << "Username" << V(QStringLiteral(u"a\u00A0"));
    // The mark is dropped only at the start of the text. Here it becomes the first character of
    // the key, so the line does not start with a semicolon and is no comment.
    QTest::newRow("mark inside the file is text")
        << QByteArray("[Config]\n\xEF\xBB\xBF;URL=a\n") << QStringLiteral(u"\uFEFF;URL") << V("a");
    QTest::newRow("empty file") << QByteArray() << "URL" << none;
}

void TestIniFile::reading() {
    QFETCH(QByteArray, text);
    QFETCH(QString, key);
    QFETCH(std::optional<QString>, expected);
    QCOMPARE(TIniFile::Parse(text).Value(QStringLiteral("Config"), key), expected);
}

void TestIniFile::integers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("positive") << "12" << 12;
    // This is 0xFF4682B4 read as a signed 32-bit number: 4282811060 - 4294967296 = -12156236.
    QTest::newRow("signed colour") << "-12156236" << -12156236;
    // Written as a long long and then converted, because 2147483648 does not fit an int before the
    // minus sign is applied.
    QTest::newRow("lowest") << "-2147483648" << int(-2147483648LL);
    // One above the largest int. The result is the fallback, not a wrapped or clamped number.
    QTest::newRow("too large") << "2147483648" << -99;
    QTest::newRow("word") << "big" << -99;
    // The whole text must be a decimal number; leading digits alone are not enough.
    QTest::newRow("trailing letters") << "12px" << -99;
    QTest::newRow("hex") << "0x10" << -99;
    QTest::newRow("empty") << "" << -99;
}

void TestIniFile::integers() {
    QFETCH(QString, text);
    QFETCH(int, expected);
    const TIniFile ini = TIniFile::Parse("[S]\nN=" + text.toUtf8() + "\n");
    // No row contains -99 as text, so getting it back means that the fallback was used.
    QCOMPARE(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("N"), -99), expected);
    QCOMPARE(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("Missing"), -99), -99);
}

void TestIniFile::booleans_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fallback");
    QTest::addColumn<bool>("expected");
    // In the rows with a recognised value the fallback is the opposite of the expected answer, so
    // returning the fallback cannot pass them.
    QTest::newRow("1") << "1" << false << true;
    QTest::newRow("0") << "0" << true << false;
    // A number other than zero counts as true.
    QTest::newRow("other number") << "2" << false << true;
    QTest::newRow("true") << "True" << false << true;
    QTest::newRow("false") << "FALSE" << true << false;
    QTest::newRow("word keeps default") << "yes" << true << true;
    QTest::newRow("empty keeps default") << "" << true << true;
}

void TestIniFile::booleans() {
    QFETCH(QString, text);
    QFETCH(bool, fallback);
    QFETCH(bool, expected);
    const TIniFile ini = TIniFile::Parse("[S]\nB=" + text.toUtf8() + "\n");
    QCOMPARE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("B"), fallback), expected);
}

void TestIniFile::writingKeepsEverythingElse_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("replaced in place, CR LF kept")
        << QByteArray("[Config]\r\n; note\r\nURL=old\r\nOther=1\r\n") << "URL"
        << "new" << QByteArray("[Config]\r\n; note\r\nURL=new\r\nOther=1\r\n");
    // The new key goes directly after A=1. The blank line and the comment stay in front of [Next],
    // to which they lead.
    QTest::newRow("added after the section's last key")
        << QByteArray("[Config]\nA=1\n\n; next one\n[Next]\nB=2\n") << "C"
        << "3" << QByteArray("[Config]\nA=1\nC=3\n\n; next one\n[Next]\nB=2\n");
    QTest::newRow("added under an empty section") << QByteArray("[Config]\n[Next]\n") << "C"
                                                  << "3" << QByteArray("[Config]\nC=3\n[Next]\n");
    // The unfinished last line first gets its break, then a blank line sets off the new section.
    // In an empty document, as in the next row, there is nothing to set off and the header comes
    // first.
    QTest::newRow("section added at the end")
        << QByteArray("[Other]\nA=1") << "URL"
        << "x" << QByteArray("[Other]\nA=1\n\n[Config]\nURL=x\n");
    QTest::newRow("empty document") << QByteArray() << "URL"
                                    << "x" << QByteArray("[Config]\nURL=x\n");
    QTest::newRow("BOM dropped for plain readers")
        << QByteArray("\xEF\xBB\xBF[Config]\nURL=a\n") << "URL"
        << "b" << QByteArray("[Config]\nURL=b\n");
    // These bytes would become replacement characters if the whole text were decoded and encoded
    // again, so untouched lines have to keep their raw bytes.
    QTest::newRow("bytes that are not UTF-8 kept")
        << QByteArray("[Config]\nX=\xFF\xFE\nURL=a\n") << "URL"
        << "b" << QByteArray("[Config]\nX=\xFF\xFE\nURL=b\n");
    // The changed line takes the spelling passed by the caller, URL and not url, and loses its
    // spacing. The line for B keeps even its trailing blank.
    QTest::newRow("hand-spaced line rewritten")
        << QByteArray("[Config]\n  url = a  \nB = 2 \n") << "URL"
        << "b" << QByteArray("[Config]\nURL=b\nB = 2 \n");
    // An existing key is replaced where it stands. Adding URL to the first [Config] would leave
    // two entries, and reading takes the first.
    QTest::newRow("later section of the same name")
        << QByteArray("[Config]\nA=1\n[X]\n[Config]\nURL=a\n") << "URL"
        << "b" << QByteArray("[Config]\nA=1\n[X]\n[Config]\nURL=b\n");
    QTest::newRow("key with brackets and comma, value with =")
        << QByteArray("[Config]\n") << "Search Item Display Field (field1,field2)"
        << "a=b,c" << QByteArray("[Config]\nSearch Item Display Field (field1,field2)=a=b,c\n");
}

void TestIniFile::writingKeepsEverythingElse() {
    QFETCH(QByteArray, before);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    TIniFile ini = TIniFile::Parse(before);
    ini.WriteString(QStringLiteral("Config"), key, value);
    QCOMPARE(ini.ToBytes(), after);
}

void TestIniFile::refusesWhatCouldBreakALine_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    const QString S = QStringLiteral("Config"), K = QStringLiteral("Username");

    QTest::newRow("LF in value injects a key") << S << K << "bob\nPassword=evil";
    QTest::newRow("CR in value") << S << K << "bob\rPassword=evil";
    QTest::newRow("CR LF in value") << S << K << "bob\r\n[Other]";
    // Built from a QChar because a plain C string literal would end at the NUL and give an empty,
    // permitted value.
    QTest::newRow("NUL in value") << S << K << QString(QChar(0));
    QTest::newRow("vertical tab in value") << S << K << "a\vb";
    // U+2028 and U+0085 are Unicode line breaks. They are refused too, since some readers split
    // lines at them.
    QTest::newRow("line separator in value") << S << K << QStringLiteral(u"a\u2028b");
    QTest::newRow("next line in value") << S << K << QStringLiteral(u"a\u0085b");
    QTest::newRow("= in key") << S << "a=b"
                              << "v";
    // Written out, this key would make the line [Other]=v, which starts with a section header.
    // Keys beginning with ; or # would likewise turn into comments when read back.
    QTest::newRow("key opens a section") << S << "[Other]"
                                         << "v";
    QTest::newRow("key is a comment") << S << ";URL"
                                      << "v";
    QTest::newRow("key is a # comment") << S << "#URL"
                                        << "v";
    QTest::newRow("empty key") << S << ""
                               << "v";
    // Reading strips blanks around names, so this key would come back as URL and not as the name
    // that was written.
    QTest::newRow("blank around key") << S << " URL"
                                      << "v";
    QTest::newRow("line break in key") << S << "a\nb"
                                       << "v";
    QTest::newRow("] in section") << "Con]fig" << K << "v";
    // Between brackets this text would become two headers, [Config] and [X].
    QTest::newRow("line break in section") << "Config]\n[X" << K << "v";
    // The empty name denotes the keys above the first header, for which no header line can be
    // written.
    QTest::newRow("empty section") << "" << K << "v";
}

void TestIniFile::refusesWhatCouldBreakALine() {
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    const QByteArray before("[Config]\nUsername=alice\n");
    TIniFile ini = TIniFile::Parse(before);
    QVERIFY_THROWS_EXCEPTION(TIniException, ini.WriteString(section, key, value));
    // The check has to come before any change: after the exception the bytes are the same as
    // before the call.
    QCOMPARE(ini.ToBytes(), before);
    // Reads the result afresh, as a later program start would, to show that no second key came in
    // through the value.
    QCOMPARE(
        TIniFile::Parse(ini.ToBytes()).Value(QStringLiteral("Config"), QStringLiteral("Password")),
        std::nullopt);
}

void TestIniFile::writtenValuesReadBack() {
    TIniFile ini;
    const QString S = QStringLiteral("Config");
    // The value is stored without quoting or escaping. Semicolon, hash, equals sign, brackets and
    // an inner tab are harmless once the first equals sign has split the line.
    ini.WriteString(S, QStringLiteral("Text"), QStringLiteral(u"a;b#c=d, [e] ✓\tf"));
    // The lowest int is spelled as a difference because its positive counterpart does not fit an
    // int.
    ini.WriteInteger(S, QStringLiteral("Int"), -2147483647 - 1);
    ini.WriteBool(S, QStringLiteral("On"), true);
    ini.WriteBool(S, QStringLiteral("Off"), false);
    // A null QString is written as an empty value, so the key exists afterwards.
    ini.WriteString(S, QStringLiteral("Empty"), QString());
    // Keys appear in the order of writing, and Booleans are stored as 1 and 0.
    QCOMPARE(ini.ToBytes(), QByteArray("[Config]\nText=a;b#c=d, [e] \xE2\x9C\x93\tf\n"
                                       "Int=-2147483648\nOn=1\nOff=0\nEmpty=\n"));
    const TIniFile back = TIniFile::Parse(ini.ToBytes());
    QCOMPARE(back.ReadString(S, QStringLiteral("Text"), {}), QStringLiteral(u"a;b#c=d, [e] ✓\tf"));
    QCOMPARE(back.ReadInteger(S, QStringLiteral("Int"), 0), -2147483647 - 1);
    // Each fallback here is the opposite of the stored value, so a lookup that found nothing would
    // show.
    QCOMPARE(back.ReadBool(S, QStringLiteral("On"), false), true);
    QCOMPARE(back.ReadBool(S, QStringLiteral("Off"), true), false);
    // Value is used in place of ReadString because it tells an empty entry from a missing one.
    QCOMPARE(back.Value(S, QStringLiteral("Empty")), std::optional<QString>(QString()));
}

void TestIniFile::listsSectionsAndKeys() {
    const TIniFile ini = TIniFile::Parse("Top=1\n[A]\nx=1\nX=2\ny=3\n[B]\n[a]\nz=4\n");
    // Keys above the first header are listed under the empty name. [a] joins [A] and keeps the
    // first spelling, and B is listed although it has no keys.
    QCOMPARE(ini.Sections(), (QStringList{"", "A", "B"}));
    // Keys are gathered from both sections named A. X repeats x in another case and is left out,
    // then z follows from the second section.
    QCOMPARE(ini.Keys(QStringLiteral("A")), (QStringList{"x", "y", "z"}));
    QCOMPARE(ini.Keys(QStringLiteral("B")), QStringList());
    QCOMPARE(ini.Keys(QString()), QStringList{"Top"});
}

void TestIniFile::fileRoundTrip() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("new/folder/Stikora.ini"));
    QCOMPARE(TIniFile::ReadFile(path).ToBytes(), QByteArray()); // missing: empty

    TIniFile ini = TIniFile::Parse("; kept\r\n[Config]\r\nURL=a\r\n");
    ini.WriteString(QStringLiteral("Config"), QStringLiteral("URL"), QStringLiteral("b"));
    // The folders new and folder do not exist yet, so writing has to create them.
    ini.WriteFile(path);
    QFile file(path);
    // Opened without the text flag, so CR LF reaches the comparison unconverted on any platform.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("; kept\r\n[Config]\r\nURL=b\r\n"));
    QCOMPARE(TIniFile::ReadFile(path).ToBytes(), ini.ToBytes());
    // Nothing of the atomic write is left beside the file.
    QCOMPARE(QDir(dir.filePath(QStringLiteral("new/folder"))).entryList(QDir::Files),
             QStringList{"Stikora.ini"});
}

void TestIniFile::fileErrors() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A plain file used as a parent folder gives a path that can be neither created nor opened.
    QFile blocker(dir.filePath(QStringLiteral("plain-file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A folder where the file should be: it exists and cannot be read, nor written.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Stikora.ini")));

    TIniFile ini;
    ini.WriteString(QStringLiteral("Config"), QStringLiteral("URL"), QStringLiteral("x"));
    QVERIFY_THROWS_EXCEPTION(TIniException,
                             ini.WriteFile(blocker.fileName() + QStringLiteral("/Stikora.ini")));
    QVERIFY_THROWS_EXCEPTION(TIniException,
                             ini.WriteFile(dir.filePath(QStringLiteral("Stikora.ini"))));
    // A missing file reads as an empty document, but one that exists and cannot be read must
    // throw. Otherwise a caller could take the failure for empty settings and write over them.
    QVERIFY_THROWS_EXCEPTION(TIniException,
                             TIniFile::ReadFile(dir.filePath(QStringLiteral("Stikora.ini"))));
}

// Nothing here needs a window system, so a core application without GUI is enough.
QTEST_GUILESS_MAIN(TestIniFile)
#include "test_ini_file.moc"
