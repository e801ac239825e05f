// stikora-cli as a user runs it: a real process, real files.

#include "printing/label_renderer.h"
#include "printing/printer_languages.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct TRun {
    int ExitCode = -1;
    QByteArray Out;
    QByteArray Err;
};

TRun RunCli(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(STIKORA_CLI), arguments);
    TRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        return run;
    }
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Out = process.readAllStandardOutput();
    run.Err = process.readAllStandardError();
    return run;
}

QString Fixture(const char* name) {
    return QStringLiteral(STIKORA_TEST_DATA "/printing/") + QLatin1String(name);
}

} // namespace

class TestCli : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void renderReadsEveryMemberOfTheModel();
    void encodeWritesTheStream_data();
    void encodeWritesTheStream();
    void mistakesEndWithStatusOne_data();
    void mistakesEndWithStatusOne();
    void everyCommandHasHelp_data();
    void everyCommandHasHelp();

private:
    QTemporaryDir FDir;
};

void TestCli::renderReadsEveryMemberOfTheModel() {
    const QString out = FDir.filePath(QStringLiteral("label.png"));
    const TRun run = RunCli({QStringLiteral("render"), QStringLiteral("--labels"),
                             Fixture("sample_label.json"), QStringLiteral("-o"), out});
    QCOMPARE(run.ExitCode, 0);
    QVERIFY(run.Out.isEmpty());

    // The same model built in code draws the same picture.
    TPrintLabels labels;
    labels.SetWidth(450);
    labels.SetHeight(350);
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
    code.BarcodeImage = std::make_shared<QImage>(Fixture("sample_code128.png"));
    TPrintLabel& qr =
        add("https://example.invalid/342015", 20, TTextAlign::Center, TFontStyle::fsBold);
    qr.Barcode = TPrintLabelBarcodeType::QRCode;
    qr.BarcodeImage = std::make_shared<QImage>(Fixture("sample_qr.png"));
    const QImage expected = PrintLabelsToBitmap(labels);
    QCOMPARE(QImage(out).convertToFormat(expected.format()), expected);

    const QString doubled = FDir.filePath(QStringLiteral("double.png"));
    QCOMPARE(
        RunCli({QStringLiteral("render"), QStringLiteral("--double"), QStringLiteral("--labels"),
                Fixture("sample_label.json"), QStringLiteral("-o"), doubled})
            .ExitCode,
        0);
    QCOMPARE(QImage(doubled).size(), QSize(900, 350));
}

void TestCli::encodeWritesTheStream_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("language");
    QTest::newRow("escpos") << QStringList{"--language", "escpos", "--print-width", "1000"} << 0;
    QTest::newRow("tspl") << QStringList{"--language", "tspl", "--print-width", "300"} << 1;
    QTest::newRow("tspl upside down, double")
        << QStringList{"--language",  "tspl", "--print-width", "200",
                       "--direction", "1",    "--double-label"}
        << 2;
    QTest::newRow("cpcl") << QStringList{"--language", "cpcl", "--print-width", "100"} << 3;
}

void TestCli::encodeWritesTheStream() {
    QFETCH(QStringList, options);
    QFETCH(int, language);
    const QString picture = Fixture("sample_qr.png");
    const TRun run = RunCli(QStringList{QStringLiteral("encode")} + options + QStringList{picture});
    QCOMPARE(run.ExitCode, 0);
    const QImage image(picture);
    const QByteArray expected[] = {BitmapToESCPOS(image, 1000), BitmapToTSPL(image, 0, false, 300),
                                   BitmapToTSPL(image, 1, true, 200), BitmapToCPCL(image, 100)};
    QCOMPARE(run.Out, expected[language]);
}

void TestCli::mistakesEndWithStatusOne_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    const QString picture = Fixture("sample_qr.png");
    QTest::newRow("no command") << QStringList{} << "Usage:";
    QTest::newRow("unknown command") << QStringList{"print"} << "Unknown command: print";
    QTest::newRow("no language") << QStringList{"encode", "--print-width", "10", picture}
                                 << "--language is required";
    QTest::newRow("unknown language")
        << QStringList{"encode", "--language", "zpl", "--print-width", "10", picture}
        << "--language must be escpos, tspl or cpcl";
    QTest::newRow("width not a number")
        << QStringList{"encode", "--language", "cpcl", "--print-width", "wide", picture}
        << "'wide' is not a whole number";
    QTest::newRow("missing picture")
        << QStringList{"encode", "--language", "cpcl", "--print-width", "10", "/nonexistent.png"}
        << "Cannot read /nonexistent.png";
    QTest::newRow("unknown option") << QStringList{"encode", "--colour"} << "colour";
    QTest::newRow("no output") << QStringList{"render", "--labels", Fixture("sample_label.json")}
                               << "--output is required";
    QTest::newRow("labels not JSON")
        << QStringList{"render", "--labels", picture, "-o", "/tmp/x.png"} << "Label file: not JSON";
}

void TestCli::mistakesEndWithStatusOne() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const TRun run = RunCli(arguments);
    QCOMPARE(run.ExitCode, 1);
    QVERIFY(run.Out.isEmpty());
    QVERIFY2(run.Err.contains(message.toUtf8()), run.Err.constData());
}

void TestCli::everyCommandHasHelp_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("encode") << "encode";
    QTest::newRow("render") << "render";
    QTest::newRow("filter") << "filter";
}

void TestCli::everyCommandHasHelp() {
    QFETCH(QString, command);
    const TRun run = RunCli({command, QStringLiteral("--help")});
    QCOMPARE(run.ExitCode, 0);
    QVERIFY(run.Out.contains("Options:"));
}

QTEST_MAIN(TestCli)
#include "test_cli.moc"
