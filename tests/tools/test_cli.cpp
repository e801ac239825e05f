// stikora-cli as a user runs it: a real process, real files.

#include "cli_process.h"

#include "../support/virtual_printer_process.h"

#include "printing/label_renderer.h"
#include "printing/printer_languages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

using TRun = TCliRun;

// Ends a hung program after 60 seconds instead of the default 120. A run killed that way, or one
// that crashed, comes back with ExitCode -1, so neither a check for 0 nor one for 1 can pass by
// accident. Without `home` the program sees the environment of the test itself, so tests that
// depend on settings must pass a home of their own.
TRun RunCli(const QStringList& arguments, const QString& home = QString()) {
    return RunCliProcess(QStringLiteral(STIKORA_CLI), arguments, home, 60000);
}

// Started with --port 0; the address it listens on, or empty.
QString StartListening(QProcess& process, const QString& program, const QStringList& arguments) {
    // The process stays the caller's: it has to outlive each request made to the address, and the
    // caller stops it when done. Callers check for an empty address before using it.
    return StartListeningProcess(process, program, arguments);
}

} // namespace

// Qt Test runs the private slots in the order they are declared and calls a test once for each row
// of the `_data` slot that shares its name. All of them run on one object, so files left in FDir
// by one test or row are still there for the next. Tests therefore use file names of their own, or
// write the file anew before they read it.
class TestCli : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void renderReadsEveryMemberOfTheModel();
    void encodeWritesTheStream_data();
    void encodeWritesTheStream();
    void mistakesEndWithStatusOne_data();
    void mistakesEndWithStatusOne();
    void templatesExportAndImport();
    void importRefusesBadDocuments_data();
    void importRefusesBadDocuments();
    void renderStoredTemplate();
    void itemsAndTemplatesAgainstABackOffice();
    void printImageAndSendReachThePrinter();
    void printTheWholeLabel();
    void whatPrintsNothingIsRefused_data();
    void whatPrintsNothingIsRefused();
    void aWideOrLongCsvRowPrints_data();
    void aWideOrLongCsvRowPrints();
    void everyCommandHasHelp_data();
    void everyCommandHasHelp();

private:
    // Shared by the whole run and deleted with the object. Tests that need an empty printer log or
    // settings for each row make a QTemporaryDir of their own instead.
    QTemporaryDir FDir;
};

void TestCli::renderReadsEveryMemberOfTheModel() {
    const QString out = FDir.filePath(QStringLiteral("label.png"));
    // The picture goes to the file named by -o, so standard output has to stay empty.
    const TRun run = RunCli({QStringLiteral("render"), QStringLiteral("--labels"),
                             PrintingFixture("sample_label.json"), QStringLiteral("-o"), out});
    QCOMPARE(run.ExitCode, 0);
    QVERIFY(run.Out.isEmpty());

    // The same model built in code draws the same picture.
    TPrintLabels labels;
    // Size, texts, fonts and styles here repeat those of sample_label.json by hand. A change to
    // the fixture needs the same change here, or the pictures differ.
    labels.SetWidth(450);
    labels.SetHeight(350);
    // Returns the new line so that the caller can add a barcode to it. Each returned reference is
    // used up before the next call, so nothing depends on it staying valid while the list grows.
    auto add = [&](const char* text, int size, TTextAlign align,
                   TFontStyles style) -> TPrintLabel& {
        TPrintLabel& line = labels.Add();
        line.Text = QString::fromUtf8(text);
        line.FontSize = size;
        line.Align = align;
        line.Style = style;
        return line;
    };
    add("Rose \"Red Naomi\"", 30, TTextAlign::Center, TFontStyle::fsBold);
    add("Art. 342015", 20, TTextAlign::Trailing, {});
    add("2.50 EUR / pcs.", 26, TTextAlign::Leading, TFontStyle::fsBold | TFontStyle::fsUnderline);
    TPrintLabel& code = add("342015", 20, TTextAlign::Center, TFontStyle::fsBold);
    code.Barcode = TPrintLabelBarcodeType::Code128;
    // The barcode picture is loaded from the fixtures, not generated, so the comparison covers how
    // a given code is placed and drawn, not how it is encoded.
    code.BarcodeImage = std::make_shared<QImage>(PrintingFixture("sample_code128.png"));
    TPrintLabel& qr =
        add("https://example.invalid/342015", 20, TTextAlign::Center, TFontStyle::fsBold);
    qr.Barcode = TPrintLabelBarcodeType::QRCode;
    qr.BarcodeImage = std::make_shared<QImage>(PrintingFixture("sample_qr.png"));
    const QImage expected = PrintLabelsToBitmap(labels);
    // QImage's comparison also takes the pixel format into account, and a loaded PNG need not have
    // the format of the drawn picture. Without the conversion, equal pixels could still compare as
    // different.
    QCOMPARE(QImage(out).convertToFormat(expected.format()), expected);

    const QString doubled = FDir.filePath(QStringLiteral("double.png"));
    QCOMPARE(
        RunCli({QStringLiteral("render"), QStringLiteral("--double"), QStringLiteral("--labels"),
                PrintingFixture("sample_label.json"), QStringLiteral("-o"), doubled})
            .ExitCode,
        0);
    // Two labels of 450 side by side make 900; the height stays 350. Only the size is checked
    // here, not the content of the two halves.
    QCOMPARE(QImage(doubled).size(), QSize(900, 350));
}

// `language` is not an option of the program but the index of the row's stream in the `expected`
// array of the test. The two lists have to keep the same order.
void TestCli::encodeWritesTheStream_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("language");
    QTest::newRow("escpos") << QStringList{"--language", "escpos", "--print-width", "1000"} << 0;
    QTest::newRow("tspl") << QStringList{"--language", "tspl", "--print-width", "300"} << 1;
    // The one row with --direction and --double-label. It stands against BitmapToTSPL(image, 1,
    // true, 200), while the plain tspl row expects direction 0 and a single label.
    QTest::newRow("tspl upside down, double")
        << QStringList{"--language",  "tspl", "--print-width", "200",
                       "--direction", "1",    "--double-label"}
        << 2;
    // 100 is also the width of the picture, so this row sits right at the edge: print-image
    // refuses the same picture at 99, as a later test shows.
    QTest::newRow("cpcl") << QStringList{"--language", "cpcl", "--print-width", "100"} << 3;
}

void TestCli::encodeWritesTheStream() {
    QFETCH(QStringList, options);
    QFETCH(int, language);
    const QString picture = PrintingFixture("sample_qr.png");
    const TRun run = RunCli(QStringList{QStringLiteral("encode")} + options + QStringList{picture});
    QCOMPARE(run.ExitCode, 0);
    const QImage image(picture);
    // All four streams are built for every row and `language` picks one. The numbers repeat the
    // options of the data rows: width 1000 for escpos, 300 and 200 for the two tspl rows, 100 for
    // cpcl.
    const QByteArray expected[] = {BitmapToESCPOS(image, 1000), BitmapToTSPL(image, 0, false, 300),
                                   BitmapToTSPL(image, 1, true, 200), BitmapToCPCL(image, 100)};
    // Compared as raw bytes: the program has to write the stream to standard output with nothing
    // before or after it, so that it can be piped to a printer or a file.
    QCOMPARE(run.Out, expected[language]);
}

// `message` is only a part of what standard error has to contain, so a row can name the telling
// words and leave out the rest of the text.
void TestCli::mistakesEndWithStatusOne_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    const QString picture = PrintingFixture("sample_qr.png");
    QTest::newRow("no command") << QStringList{} << "Usage:";
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << "Unknown command: frobnicate";
    QTest::newRow("no language") << QStringList{"encode", "--print-width", "10", picture}
                                 << "--language is required";
    QTest::newRow("unknown language")
        << QStringList{"encode", "--language", "zpl", "--print-width", "10", picture}
        << "--language must be escpos, tspl or cpcl";
    QTest::newRow("width not a number")
        << QStringList{"encode", "--language", "cpcl", "--print-width", "wide", picture}
        << "'wide' is not a whole number";
    // All other arguments are valid in this row, so the unreadable file is the only thing left to
    // complain about. The same holds for the rows around it: each breaks one thing.
    QTest::newRow("missing picture")
        << QStringList{"encode", "--language", "cpcl", "--print-width", "10", "/nonexistent.png"}
        << "Cannot read /nonexistent.png";
    QTest::newRow("unknown option") << QStringList{"encode", "--colour"} << "colour";
    QTest::newRow("no output") << QStringList{"render", "--labels",
                                              PrintingFixture("sample_label.json")}
                               << "--output is required";
    const QString output = FDir.filePath(QStringLiteral("refused.png"));
    // A PNG is handed over as the label file: it exists and can be read, so the failure has to
    // come from parsing it and not from opening it.
    QTest::newRow("labels not JSON")
        << QStringList{"render", "--labels", picture, "-o", output} << "Label file: not JSON";
    const QString halfPair = FDir.filePath(QStringLiteral("half_pair.json"));
    // Written while the rows are being set up. The QFile closes, and so flushes, when this
    // function returns, which is before the first row runs and the program reads the file.
    QFile labels(halfPair);
    if (!labels.open(QIODevice::WriteOnly) ||
        !labels.write(R"({"width":100,"height":50,"lines":[{"text":"Rose\ud800"}]})"))
        qFatal("cannot write %s", qPrintable(halfPair));
    QTest::newRow("labels with half a surrogate pair")
        << QStringList{"render", "--labels", halfPair, "-o", output}
        << "Label file: not JSON: invalid escape sequence";
}

void TestCli::mistakesEndWithStatusOne() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const TRun run = RunCli(arguments);
    QCOMPARE(run.ExitCode, 1);
    // Mistakes are told on standard error alone. Anything on standard output could be taken for a
    // result by whatever reads the pipe.
    QVERIFY(run.Out.isEmpty());
    QVERIFY2(run.Err.contains(message.toUtf8()), run.Err.constData());
}

void TestCli::templatesExportAndImport() {
    // Works on copies, as import rewrites the store and the shipped one is the starting point for
    // the other tests too.
    const QString first = StoreCopy(FDir, QStringLiteral("first.db"));
    const TRun exported = RunCli(
        {QStringLiteral("templates"), QStringLiteral("export"), QStringLiteral("--db"), first});
    QCOMPARE(exported.ExitCode, 0);
    // Pins the layout as well as the content: tabs for indents, ID first, then Name, and no line
    // break after the closing bracket. Other tests compare whole exports, so the format has to
    // stay stable.
    QVERIFY(exported.Out.startsWith("[\n\t{\n\t\t\"ID\": 1,\n\t\t\"Name\": \"Text label\","));
    QVERIFY(exported.Out.endsWith("\n]"));

    // What one store exports, another holding the same templates imports: each keeps its ID.
    const QString document = FDir.filePath(QStringLiteral("templates.json"));
    QFile file(document);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(exported.Out);
    file.close();
    // A second copy of the shipped store, so it already holds the templates that the document
    // describes. Had import given out new IDs, the export compared below would differ from the
    // first one.
    const QString second = StoreCopy(FDir, QStringLiteral("second.db"));
    QCOMPARE(RunCli({QStringLiteral("templates"), QStringLiteral("import"), QStringLiteral("--db"),
                     second, document})
                 .ExitCode,
             0);
    QByteArray again = RunCli({QStringLiteral("templates"), QStringLiteral("export"),
                               QStringLiteral("--db"), second})
                           .Out;
    QCOMPARE(again, exported.Out);

    // A bad document changes nothing.
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Opening with WriteOnly has emptied the file, so the bad template is all it holds. Its Height
    // is a text that is no number, and the message has to quote it.
    file.write(
        R"([{"Name":"X","Height":"tall","Width":1,"FontSize":1,"DataFields":"","Image":null}])");
    file.close();
    const TRun refused = RunCli({QStringLiteral("templates"), QStringLiteral("import"),
                                 QStringLiteral("--db"), second, document});
    QCOMPARE(refused.ExitCode, 1);
    QVERIFY(refused.Err.contains("'tall' is not a valid floating-point value"));
    // The store still exports exactly what it did before the refused import, so the old templates
    // were neither removed nor partly replaced.
    QCOMPARE(RunCli({QStringLiteral("templates"), QStringLiteral("export"), QStringLiteral("--db"),
                     second})
                 .Out,
             exported.Out);

    // A store that is not there is an error, and the attempt must not leave a new file behind: a
    // later run would find that one and take it for a store without templates.
    const TRun missing = RunCli({QStringLiteral("templates"), QStringLiteral("export"),
                                 QStringLiteral("--db"), FDir.filePath(QStringLiteral("none.db"))});
    QCOMPARE(missing.ExitCode, 1);
    QVERIFY(missing.Err.contains("DB not fonud"));
    QVERIFY(!QFile::exists(FDir.filePath(QStringLiteral("none.db"))));
}

void TestCli::importRefusesBadDocuments_data() {
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QByteArray>("message");
    // A valid template for the first row below, where it stands in front of the bad one. An import
    // that stored templates as it read them would already have written this one when it met the
    // mistake, and the file would no longer be the same.
    const QByteArray good = R"({"Name":"Good","Height":1,"Width":1,"FontSize":1,"DataFields":"",)"
                            R"("Image":null})";
    // Templates are counted from 1, so the second one is at fault. As its Name is the broken
    // member, the message gives just the number; the rows below can add 'X'.
    QTest::newRow("Name an object")
        << "[" + good +
               R"(,{"Name":{"a":1},"Height":1,"Width":1,"FontSize":1,"DataFields":"","Image":null}])"
        << QByteArray("Template 2: Name must be a text");
    QTest::newRow("Height negative")
        << QByteArray(
               R"([{"Name":"X","Height":-5,"Width":1,"FontSize":1,"DataFields":"","Image":null}])")
        << QByteArray("Template 1 'X': Height must be a number greater than 0");
    QTest::newRow("Image a number")
        << QByteArray(
               R"([{"Name":"X","Height":1,"Width":1,"FontSize":1,"DataFields":"","Image":5}])")
        << QByteArray("Template 1 'X': Image must be Base64 text or null");
    // This one fails before any template is looked at: the escape makes the document as a whole
    // invalid JSON, so the message names no template and no member.
    QTest::newRow("half a surrogate pair")
        << QByteArray(
               R"([{"Name":"X\ud800","Height":1,"Width":1,"FontSize":1,"DataFields":"","Image":null}])")
        << QByteArray("Expected a JSON array of objects");
}

// The store file is left byte for byte as it was.
void TestCli::importRefusesBadDocuments() {
    QFETCH(QByteArray, document);
    QFETCH(QByteArray, message);
    // A fresh copy for each row. StoreCopy removes the file of the row before, which is needed
    // because QFile::copy does not overwrite.
    const QString store = StoreCopy(FDir, QStringLiteral("refusing.db"));
    QFile file(store);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    const QString path = FDir.filePath(QStringLiteral("bad.json"));
    QFile bad(path);
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write(document);
    bad.close();
    const TRun refused = RunCli({QStringLiteral("templates"), QStringLiteral("import"),
                                 QStringLiteral("--db"), store, path});
    QCOMPARE(refused.ExitCode, 1);
    QVERIFY2(refused.Err.contains(message), refused.Err.constData());
    // Opened anew so that reading starts at the first byte and sees what the program left on disk.
    // Comparing bytes is stricter than comparing exports: it would also catch a write that changes
    // no template.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

void TestCli::renderStoredTemplate() {
    const QString store = StoreCopy(FDir, QStringLiteral("render.db"));
    const QString record = FDir.filePath(QStringLiteral("record.json"));
    QFile file(record);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The record is an array holding one object. It has a Barcode too, which the text label does
    // not show, so members the template does not use have to do no harm.
    file.write(
        R"([{"No":"342015","Description":"Rose","Price":"2.50","Barcode":"4006381333931","Unit":"pcs"}])");
    file.close();
    const QString out = FDir.filePath(QStringLiteral("stored.png"));
    const TRun run = RunCli({QStringLiteral("render"), QStringLiteral("--db"), store,
                             QStringLiteral("--template-id"), QStringLiteral("1"),
                             QStringLiteral("--record"), record, QStringLiteral("-o"), out});
    QCOMPARE(run.ExitCode, 0);

    // The text label: Description, No, Price, Unit.
    TPrintLabels labels;
    labels.SetWidth(450);
    labels.SetHeight(350);
    // Sizes, alignments and styles repeat template 1 of the shipped store. If that template is
    // changed, this table has to follow.
    const std::tuple<const char*, int, TTextAlign, TFontStyles> lines[] = {
        {"Rose", 30, TTextAlign::Center, TFontStyle::fsBold},
        {"342015", 20, TTextAlign::Trailing, {}},
        {"2.50", 30, TTextAlign::Leading, TFontStyle::fsBold | TFontStyle::fsUnderline},
        {"pcs", 18, TTextAlign::Trailing, {}}};
    for (const auto& [text, size, align, style] : lines) {
        TPrintLabel& line = labels.Add();
        line.Text = QString::fromUtf8(text);
        line.FontSize = size;
        line.Align = align;
        line.Style = style;
    }
    const QImage expected = PrintLabelsToBitmap(labels);
    QCOMPARE(QImage(out).convertToFormat(expected.format()), expected);

    // Same store and record, so only the ID is wrong. `out` still holds the picture of the first
    // run, which is why the exit status and the message are checked and not whether the file
    // exists.
    const TRun unknown = RunCli({QStringLiteral("render"), QStringLiteral("--db"), store,
                                 QStringLiteral("--template-id"), QStringLiteral("42"),
                                 QStringLiteral("--record"), record, QStringLiteral("-o"), out});
    QCOMPARE(unknown.ExitCode, 1);
    QVERIFY(unknown.Err.contains("No template with ID 42"));
}

void TestCli::itemsAndTemplatesAgainstABackOffice() {
    QProcess office;
    office.setWorkingDirectory(FDir.path());
    // Port 0 lets the system choose a free port, so tests running at the same time do not collide;
    // the address in use is known only from what the server reports.
    const QString url =
        StartListening(office, QStringLiteral(STIKORA_BACKOFFICE),
                       {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"),
                        FDir.filePath(QStringLiteral("office.db"))});
    QVERIFY(!url.isEmpty());

    const TRun items =
        RunCli({QStringLiteral("items"), QStringLiteral("--url"), url, QStringLiteral("100001")});
    QCOMPARE(items.ExitCode, 0);
    QVERIFY2(items.Out.startsWith("[\n  {\"No\": \"100001\", \"Description\": "),
             items.Out.constData());
    // Each item is written with one "No" member, so a count of 1 means that the search for 100001
    // gave that item and no other.
    QCOMPARE(items.Out.count("\"No\""), 1);

    // Push the shipped templates, then pull them into an emptied store.
    const QString store = StoreCopy(FDir, QStringLiteral("sync.db"));
    QCOMPARE(RunCli({QStringLiteral("templates"), QStringLiteral("push"), QStringLiteral("--db"),
                     store, QStringLiteral("--url"), url})
                 .ExitCode,
             0);
    // Importing an empty array empties the store, since import replaces the templates instead of
    // adding to them. Without this step the pull below would prove nothing: the three templates
    // would be there anyway.
    const QString empty = FDir.filePath(QStringLiteral("empty.json"));
    QFile file(empty);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[]");
    file.close();
    QCOMPARE(RunCli({QStringLiteral("templates"), QStringLiteral("import"), QStringLiteral("--db"),
                     store, empty})
                 .ExitCode,
             0);
    // The export of an empty store: the bracket and line break of the start, no templates, then
    // the line break and bracket of the end.
    QCOMPARE(RunCli({QStringLiteral("templates"), QStringLiteral("export"), QStringLiteral("--db"),
                     store})
                 .Out,
             QByteArray("[\n\n]"));
    QCOMPARE(RunCli({QStringLiteral("templates"), QStringLiteral("pull"), QStringLiteral("--db"),
                     store, QStringLiteral("--url"), url})
                 .ExitCode,
             0);
    // Each exported template has one "Name" member, so 3 means that all three shipped templates
    // made the way to the server and back.
    QCOMPARE(RunCli({QStringLiteral("templates"), QStringLiteral("export"), QStringLiteral("--db"),
                     store})
                 .Out.count("\"Name\""),
             3);

    // The service turns down this procedure name with HTTP status 400. The program has to pass
    // that on as a failure with status 1, not as an empty list of items.
    const TRun refused =
        RunCli({QStringLiteral("items"), QStringLiteral("--url"), url, QStringLiteral("--proc"),
                QStringLiteral("DropAll"), QStringLiteral("x")});
    QCOMPARE(refused.ExitCode, 1);
    QVERIFY(refused.Err.contains("The service answered 400"));
    // The server runs until it is stopped. If a check above fails, the function returns early and
    // the destructor of QProcess ends the process instead.
    office.kill();
    office.waitForFinished();
}

void TestCli::printImageAndSendReachThePrinter() {
    const QString out = FDir.filePath(QStringLiteral("printed"));
    TVirtualPrinterProcess printer(out);
    QVERIFY(printer.Listening());
    const QString uri = printer.Uri();
    // A home without a settings file, so the printers and settings of whoever runs the tests have
    // no influence on the outcome.
    const QString home = FDir.filePath(QStringLiteral("home"));
    QDir().mkpath(home);

    const TRun print =
        RunCli({QStringLiteral("print-image"), QStringLiteral("--printer"), uri,
                QStringLiteral("--language"), QStringLiteral("cpcl"),
                QStringLiteral("--print-width"), QStringLiteral("200"), QStringLiteral("--copies"),
                QStringLiteral("2"), PrintingFixture("sample_qr.png")},
               home);
    QVERIFY2(print.ExitCode == 0, print.Err.constData());
    const QString feed = FDir.filePath(QStringLiteral("feed.bin"));
    QFile file(feed);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // ESC @ and a form feed. `send` passes the bytes on as they are, and the printer logs the form
    // feed as "FF", which sets this job apart from the pictures.
    file.write("\x1b\x40\x0c");
    file.close();
    QCOMPARE(
        RunCli({QStringLiteral("send"), QStringLiteral("--printer"), uri, feed}, home).ExitCode, 0);

    // The program may end before the printer has logged the job, so the log is polled for up to 10
    // seconds. Two copies of the picture make two jobs and the feed is the third.
    QTRY_COMPARE_WITH_TIMEOUT(printer.Jobs().size(), 3, 10000);
    const QStringList lines = printer.Jobs();
    QVERIFY(lines[0].contains("\"language\":\"cpcl\"") &&
            lines[1].contains("\"language\":\"cpcl\""));
    // 200 is the print width asked for, not the width of the picture, which is 100.
    QCOMPARE(QImage(out + QStringLiteral("/label-0001.png")).width(), 200);
    QVERIFY(lines[2].contains("\"FF\""));

    // A network printer of the settings, by name.
    QDir().mkpath(home + QStringLiteral("/Documents"));
    // The program looks for its settings under HOME, which RunCliProcess points at `home`. The
    // entry has the form name|address.
    QFile ini(home + QStringLiteral("/Documents/Stikora.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Config]\nNetwork printers=Shelf|" + uri.toUtf8() + "\n");
    ini.close();
    QCOMPARE(
        RunCli({QStringLiteral("send"), QStringLiteral("--printer"), QStringLiteral("Shelf"), feed},
               home)
            .ExitCode,
        0);
    QTRY_COMPARE_WITH_TIMEOUT(printer.Jobs().size(), 4, 10000);
    // The settings now hold a printer, just not this one, so an unknown name must not fall back to
    // the one that is there.
    const TRun unnamed = RunCli(
        {QStringLiteral("send"), QStringLiteral("--printer"), QStringLiteral("Attic"), feed}, home);
    QCOMPARE(unnamed.ExitCode, 1);
    QVERIFY(unnamed.Err.contains("No printer named 'Attic'"));
    // Shelf has to go before the next check: as long as the settings list a network printer, there
    // could be a printer 0 and the program would have something to send to.
    QVERIFY(ini.remove());

    // Without Bluetooth and without network printers in the settings there is no printer 0.
    const TRun none = RunCli(
        {QStringLiteral("send"), QStringLiteral("--printer"), QStringLiteral("0"), feed}, home);
    QCOMPARE(none.ExitCode, 1);
    QVERIFY2(none.Err.contains("Argument out of range"), none.Err.constData());
    // A negative number gets a different message from one past the end of the list: it stands for
    // no choice at all.
    const TRun negative = RunCli(
        {QStringLiteral("send"), QStringLiteral("--printer"), QStringLiteral("-1"), feed}, home);
    QCOMPARE(negative.ExitCode, 1);
    QVERIFY(negative.Err.contains("No printer selected"));
}

void TestCli::printTheWholeLabel() {
    QProcess office;
    const QString url =
        StartListening(office, QStringLiteral(STIKORA_BACKOFFICE),
                       {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"),
                        FDir.filePath(QStringLiteral("print-office.db"))});
    const QString out = FDir.filePath(QStringLiteral("print-out"));
    TVirtualPrinterProcess printer(out);
    // Both servers are checked before the first run, so a failure to start shows up here and not
    // as a puzzling error of the program.
    QVERIFY(!url.isEmpty() && printer.Listening());
    const QString home = FDir.filePath(QStringLiteral("print-home"));
    QDir().mkpath(home);
    const QString preview = FDir.filePath(QStringLiteral("preview.png"));
    // The Code 128 template with item 100001, in TSPL, two copies.
    const TRun run =
        RunCli({QStringLiteral("print"), QStringLiteral("--db"),
                StoreCopy(FDir, QStringLiteral("print.db")), QStringLiteral("--template-id"),
                QStringLiteral("2"), QStringLiteral("--url"), url, QStringLiteral("--search"),
                QStringLiteral("100001"), QStringLiteral("--printer"), printer.Uri(),
                QStringLiteral("--copies"), QStringLiteral("2"), QStringLiteral("--language"),
                QStringLiteral("tspl"), QStringLiteral("--print-width"), QStringLiteral("450"),
                QStringLiteral("--preview"), preview},
               home);
    QVERIFY2(run.ExitCode == 0, run.Err.constData());
    // Each copy arrives as a job of its own, so --copies 2 gives two.
    QTRY_COMPARE_WITH_TIMEOUT(printer.Jobs().size(), 2, 10000);
    // What was printed is the preview, thresholded: the barcode band holds dark bars.
    const QImage printed(out + QStringLiteral("/label-0001.png"));
    const QImage label(preview);
    // The bitmap is sent with eight dots to a byte and the columns that do not fill a last byte
    // are dropped: a label 450 wide would print 450 / 8 * 8 = 448 dots. The height has no such
    // step.
    QCOMPARE(printed.width(), label.width() / 8 * 8);
    QCOMPARE(printed.height(), label.height());
    int darkInBand = 0;
    // Counts the dark dots along one row, a quarter of the way down. Two pictures that failed to
    // load would pass the size checks above with 0 by 0, but they have no dark dots and fail here.
    for (int x = 0; x < printed.width(); ++x)
        darkInBand += qGray(printed.pixel(x, label.height() / 4)) < 128;
    QVERIFY2(darkInBand > 50, qPrintable(QString::number(darkInBand)));

    // Server, template and printer are the same as before and known to work, so the search that
    // finds nothing is the only reason left to fail.
    const TRun nothing =
        RunCli({QStringLiteral("print"), QStringLiteral("--db"),
                StoreCopy(FDir, QStringLiteral("print.db")), QStringLiteral("--template-id"),
                QStringLiteral("2"), QStringLiteral("--url"), url, QStringLiteral("--search"),
                QStringLiteral("no such flower"), QStringLiteral("--printer"), printer.Uri()},
               home);
    QCOMPARE(nothing.ExitCode, 1);
    QVERIFY(nothing.Err.contains("No item found for 'no such flower'"));
    office.kill();
    office.waitForFinished();
}

// `settings` holds lines for the [Config] section and `error` the whole of standard error, line
// break included, unlike the partial messages of mistakesEndWithStatusOne.
void TestCli::whatPrintsNothingIsRefused_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("error"); // what standard error says
    // arg() fills the lowest numbered place first and every place with that number. So
    // narrow.arg(384).arg(450) puts 384 in the first sentence and 450 both as the label's width
    // and as the smallest width allowed.
    const QString narrow = QStringLiteral("A print width of %1 dots leaves nothing to print of a "
                                          "label %2 pixels wide: the print width must be from "
                                          "%2 to 65535 dots");
    const QString language = QStringLiteral("Unknown printer language %1: the command type must "
                                            "be 0 (ESC/POS), 1 (TSPL) or 2 (CPCL)");
    // The stored template 1 is 450 pixels wide; a CSV row is line 2.
    const QString row = QStringLiteral("line 2: %1\n");
    // Without --print-width the multiplier of the settings serves as the width in dots: 384 is
    // less than the 450 of the label, so the row is refused. 0 and -5 below take the same path and
    // get the same message.
    QTest::newRow("print, multiplier of a 58 mm printer")
        << "print" << QByteArray("Print Multiplier=384\n") << QStringList{}
        << row.arg(narrow.arg(384).arg(450));
    QTest::newRow("print, multiplier 0") << "print" << QByteArray("Print Multiplier=0\n")
                                         << QStringList{} << row.arg(narrow.arg(0).arg(450));
    QTest::newRow("print, multiplier -5") << "print" << QByteArray("Print Multiplier=-5\n")
                                          << QStringList{} << row.arg(narrow.arg(-5).arg(450));
    // The multiplier is set to 450, just wide enough for the label, so the unknown command type is
    // the only thing wrong. The print-image row does the same with 200 dots for a picture of 100.
    QTest::newRow("print, command type 999")
        << "print" << QByteArray("Command Type=999\nPrint Multiplier=450\n") << QStringList{}
        << row.arg(language.arg(999));
    QTest::newRow("print-image, command type 999")
        << "print-image" << QByteArray("Command Type=999\n") << QStringList{"--print-width", "200"}
        << QStringLiteral("stikora-cli print-image: %1\n").arg(language.arg(999));
    // No settings here, both values come from the options. 99 is one dot less than the picture's
    // 100, the largest width that has to be refused.
    QTest::newRow("print-image, print width under the picture's")
        << "print-image" << QByteArray() << QStringList{"--language", "cpcl", "--print-width", "99"}
        << QStringLiteral("stikora-cli print-image: %1\n").arg(narrow.arg(99).arg(100));
}

// A setting or option that leaves nothing to print, or names no printer language, ends
// with the reason and status 1, and the printer receives nothing: the next job it logs
// is the one sent after.
void TestCli::whatPrintsNothingIsRefused() {
    QFETCH(QString, command);
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, options);
    QFETCH(QString, error);
    // A new directory for each row gives the printer an empty log, on which the check of the first
    // job at the end relies.
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("printed"));
    TVirtualPrinterProcess printer(out);
    QVERIFY(printer.Listening());
    const QString home = dir.filePath(QStringLiteral("home"));
    QDir().mkpath(home + QStringLiteral("/Documents"));
    QFile ini(home + QStringLiteral("/Documents/Stikora.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Config]\n" + settings);
    ini.close();
    QStringList arguments{command, QStringLiteral("--printer"), printer.Uri()};
    if (command == QLatin1String("print")) {
        const QString csv = dir.filePath(QStringLiteral("rows.csv"));
        QFile rows(csv);
        QVERIFY(rows.open(QIODevice::WriteOnly));
        rows.write("No,Description,Price,Unit\n100001,Rose,1.80,stem\n");
        rows.close();
        arguments << QStringLiteral("--db") << StoreCopy(dir, QStringLiteral("store.db"))
                  << QStringLiteral("--template-id") << QStringLiteral("1")
                  << QStringLiteral("--csv") << csv;
    } else {
        arguments << PrintingFixture("sample_qr.png");
    }
    const TRun run = RunCli(arguments + options, home);
    // Compared before the status, so that a failing row shows the text the program gave and not
    // just a number.
    QCOMPARE(QString::fromUtf8(run.Err), error);
    QCOMPARE(run.ExitCode, 1);

    const QString feed = dir.filePath(QStringLiteral("feed.bin"));
    QFile file(feed);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("\x1b\x40\x0c");
    file.close();
    // Has to succeed with the same settings that were refused above: raw bytes need neither a
    // print width nor a printer language.
    QCOMPARE(
        RunCli({QStringLiteral("send"), QStringLiteral("--printer"), printer.Uri(), feed}, home)
            .ExitCode,
        0);
    QTRY_VERIFY_WITH_TIMEOUT(!printer.Jobs().isEmpty(), 10000);
    QVERIFY2(printer.Jobs().first().contains("\"FF\""), qPrintable(printer.Jobs().first()));
}

// `1 << 20` is 1,048,576 characters and `10 << 20` is 10,485,760. Without a blank there is no word
// boundary at which the text could be wrapped, and the second row leaves out the extra columns to
// test length alone.
void TestCli::aWideOrLongCsvRowPrints_data() {
    QTest::addColumn<int>("extraColumns");
    QTest::addColumn<int>("descriptionLength");
    QTest::newRow("100,000 columns and 1 MB without a blank") << 100000 << (1 << 20);
    QTest::newRow("10 MB without a blank") << 0 << (10 << 20);
}

// A row of a file of any width, or with a field of any length, prints its label; the text
// the label cannot hold is cut, and standard error says so.
void TestCli::aWideOrLongCsvRowPrints() {
    QFETCH(int, extraColumns);
    QFETCH(int, descriptionLength);
    QTemporaryDir dir;
    TVirtualPrinterProcess printer(dir.filePath(QStringLiteral("printed")));
    QVERIFY(printer.Listening());
    QByteArray header = "No,Description,Price,Unit";
    QByteArray row = "100001," + QByteArray(descriptionLength, 'A') + ",1.80,stem";
    // Header and row grow together, so each field keeps a column name: 4 + 100,000 of both in the
    // first row.
    for (int i = 0; i < extraColumns; ++i) {
        header += ",Extra" + QByteArray::number(i);
        row += ",x";
    }
    const QString csv = dir.filePath(QStringLiteral("rows.csv"));
    QFile file(csv);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(header + "\n" + row + "\n");
    file.close();
    const TRun run = RunCli(
        {QStringLiteral("print"), QStringLiteral("--db"), StoreCopy(dir, QStringLiteral("wide.db")),
         QStringLiteral("--template-id"), QStringLiteral("1"), QStringLiteral("--printer"),
         printer.Uri(), QStringLiteral("--language"), QStringLiteral("tspl"),
         QStringLiteral("--print-width"), QStringLiteral("450"), QStringLiteral("--csv"), csv},
        dir.filePath(QStringLiteral("home")));
    QVERIFY2(run.ExitCode == 0, run.Err.constData());
    // A text that was cut counts as a warning: the label is printed, the status is 0 and the row
    // is not among the failed ones.
    QCOMPARE(run.Out, QByteArray("1 labels printed from 1 rows, 0 failed\n"));
    // The description, in the smallest font, fills the label and pushes the other lines
    // under its edge.
    const QRegularExpression said(QStringLiteral(
        "^line 2: label line 1 does not fit: (\\d+) of its (\\d+) characters shown\n"));
    const QRegularExpressionMatch match = said.match(QString::fromUtf8(run.Err));
    QVERIFY2(match.hasMatch(), run.Err.constData());
    QCOMPARE(match.captured(2).toInt(), descriptionLength);
    // How many characters fit depends on the font, so only the bounds are checked: some are shown,
    // but not all.
    QVERIFY(match.captured(1).toInt() > 0 && match.captured(1).toInt() < descriptionLength);
    QVERIFY(run.Err.contains("line 2: label line 4 does not fit: 0 of its 4 characters shown\n"));
    QTRY_COMPARE_WITH_TIMEOUT(printer.Jobs().size(), 1, 10000);
    QVERIFY(printer.Jobs().first().contains("\"language\":\"tspl\""));
}

// The list is kept by hand: a new command is covered only once it has a row here.
void TestCli::everyCommandHasHelp_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("encode") << "encode";
    QTest::newRow("render") << "render";
    QTest::newRow("filter") << "filter";
    QTest::newRow("items") << "items";
    QTest::newRow("templates") << "templates";
    QTest::newRow("print-image") << "print-image";
    QTest::newRow("send") << "send";
    QTest::newRow("print") << "print";
}

void TestCli::everyCommandHasHelp() {
    QFETCH(QString, command);
    // Help that was asked for is a result: it goes to standard output with status 0, while the
    // usage text after a call without a command goes to standard error with status 1.
    const TRun run = RunCli({command, QStringLiteral("--help")});
    QCOMPARE(run.ExitCode, 0);
    QVERIFY(run.Out.contains("Options:"));
}

// Creates the application object before the tests run, which drawing text into the expected
// pictures needs. The moc file has to be included because a class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_MAIN(TestCli)
#include "test_cli.moc"
