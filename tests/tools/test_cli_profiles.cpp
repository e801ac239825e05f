// stikora-cli with printer profiles, compact streams, printer status and batches: real
// processes, the real virtual printer, real files.

#include "cli_process.h"

#include "printing/printer_stream.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {

TCliRun RunCli(const QStringList& arguments, const QString& home = QString()) {
    return RunCliProcess(QStringLiteral(STIKORA_CLI), arguments, home);
}

QString Fixture(const char* name) {
    return QStringLiteral(STIKORA_TEST_DATA "/printing/") + QLatin1String(name);
}

} // namespace

class TestCliProfiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void encodeWithAProfile_data();
    void encodeWithAProfile();
    void unknownProfileIsRefused();

private:
    QTemporaryDir FDir;
};

void TestCliProfiles::encodeWithAProfile_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("compact");
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("tspl label") << QStringList{"--language", "tspl", "--profile", "label-50x25-203"}
                                << "label-50x25-203" << 1 << true
                                << QByteArray(
                                       "SIZE 50 mm,25 mm\r\nGAP 2 mm,0 mm\r\nCLS\r\nBITMAP ");
    QTest::newRow("cpcl custom") << QStringList{"--language", "cpcl", "--profile",
                                                "custom:12,60,30,mark,3"}
                                 << "custom:12,60,30,mark,3" << 2 << true
                                 << QByteArray("! 0 200 200 ");
    QTest::newRow("escpos receipt")
        << QStringList{"--language", "escpos", "--profile", "receipt-80"} << "receipt-80" << 0
        << true << QByteArray("\x1b\x40\x1b\x33\x18");
    // Designed with --compact: the designed header, the inked box only.
    QTest::newRow("tspl designed compact")
        << QStringList{"--language", "tspl", "--print-width", "300", "--compact"} << "designed" << 1
        << true << QByteArray("SIZE ");
}

void TestCliProfiles::encodeWithAProfile() {
    QFETCH(QStringList, options);
    QFETCH(QString, profile);
    QFETCH(int, language);
    QFETCH(bool, compact);
    QFETCH(QByteArray, start);
    const QString picture = Fixture("sample_qr.png");
    const TCliRun run =
        RunCli(QStringList{QStringLiteral("encode")} + options + QStringList{picture});
    QVERIFY2(run.ExitCode == 0, run.Err.constData());
    TPrinterStreamOptions expected =
        TPrinterStreamOptions::ForProfile(TPrinterProfile::Parse(profile), language, 0, false, 300);
    expected.Compact = compact;
    QCOMPARE(run.Out, EncodePrinterStream(QImage(picture), expected));
    QVERIFY(run.Out.startsWith(start));
}

void TestCliProfiles::unknownProfileIsRefused() {
    const TCliRun run = RunCli({QStringLiteral("encode"), QStringLiteral("--language"),
                                QStringLiteral("tspl"), QStringLiteral("--profile"),
                                QStringLiteral("label-1x1"), Fixture("sample_qr.png")});
    QCOMPARE(run.ExitCode, 1);
    QVERIFY2(run.Err.contains("No printer profile 'label-1x1'"), run.Err.constData());
    QVERIFY(run.Out.isEmpty());
}

QTEST_MAIN(TestCliProfiles)
#include "test_cli_profiles.moc"
