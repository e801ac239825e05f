// stikora-printer-app as a real process on loopback, sharing virtual printers from the
// settings, driven with ipptool: what it tells IPP clients, and the labels the virtual
// printer decodes from the documents printed to it.

#include "printer_app_process.h"
#include "test_documents.h"

#include "../support/virtual_printer_process.h"

#include "spool/print_journal.h"

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <ZXing/ReadBarcode.h>
#include <algorithm>
#include <pwd.h>
#include <unistd.h>

namespace {

// Default paper of the label-50x25-203 profile. Pages are drawn and raster headers written for
// this same name, so that their sizes agree.
const QString LabelMedia = QStringLiteral("om_label-50x25_50x25mm");
const QByteArray Code = "SK-4217";

// A TSPL printer of 50 x 25 mm labels at 203 dpi that answers status questions.
QByteArray LabelSettings(const QString& uri) {
    // The lines land under the [Config] heading that WriteSettings puts first. Command Type=1
    // makes the application speak TSPL; the receipt test uses 0 for ESC/POS.
    return "Network printers=Shelf|" + uri.toUtf8() +
           "\nCommand Type=1\nPrinter profile=label-50x25-203\n";
}

QString ReadCode128(const QImage& image) {
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    // The view only borrows the pixels, so `grey` has to live until the symbol is read. The row
    // stride is passed because QImage pads rows to 4 bytes: a page 399 pixels wide has rows of 400
    // bytes.
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(),
                                ZXing::ImageFormat::Lum, int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::Code128);
    hints.setTryHarder(true);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    // The placeholder makes a failed comparison show that no symbol was found, rather than an
    // empty text.
    return result.isValid() ? QString::fromStdString(result.text()) : QStringLiteral("<unread>");
}

// Pixels printed in one picture and not in the other, over the larger of the two (what lies
// outside a picture counts as white).
int DifferentDots(const QImage& printed, const QImage& expected) {
    const QImage a = printed.convertToFormat(QImage::Format_Grayscale8);
    const QImage b = expected.convertToFormat(QImage::Format_Grayscale8);
    // The bounds come first, so a position outside a picture is not read and counts as white. A
    // 400 x 200 label can therefore match a 399 x 199 page with 0 differences, provided its extra
    // column and row are blank.
    const auto black = [](const QImage& image, int x, int y) {
        return x < image.width() && y < image.height() && image.constScanLine(y)[x] < 128;
    };
    int different = 0;
    for (int y = 0; y < std::max(a.height(), b.height()); ++y)
        for (int x = 0; x < std::max(a.width(), b.width()); ++x)
            different += black(a, x, y) != black(b, x, y);
    return different;
}

// Looked up by user id, not from an environment variable. Empty when the id has no entry in the
// user database.
QString UserName() {
    const passwd* user = getpwuid(getuid());
    return user ? QString::fromLocal8Bit(user->pw_name) : QString();
}

// Opens the journal anew on each call, so a polling check sees what the application has written in
// the meantime. The entries come back in the reverse of the order Entries gives, and those of
// other sources are left out. Pictures are asked for because printsDocumentAsLabel compares them.
QList<TJournalEntry> AppJobs(const QString& home) {
    TJournalFilter filter;
    filter.WithPictures = true;
    QList<TJournalEntry> jobs;
    for (const TJournalEntry& entry : TPrintJournal(JournalOf(home)).Entries(filter))
        if (entry.Source == QLatin1String("printer-app"))
            jobs.prepend(entry);
    return jobs;
}

} // namespace

// The usual order in a test is: start the virtual printer, write its address into the settings,
// start the application, then submit with ipptool. The printer has to come first because its port
// is known only once it runs. Tests share nothing but FDir and use folders of different names in
// it; where canvases or journal entries are counted for several data rows, the folder name differs
// by row as well, so that nothing from an earlier row is counted.
class TestPrinterApp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void wrongCallEndsWithOneLine_data();
    void wrongCallEndsWithOneLine();
    void printersOfTheSettings();
    void secondInstanceSaysWhereTheFirstIs();
    void jobsLeftByAnEarlierRunAreClosed();
    void printerAttributes_data();
    void printerAttributes();
    void printsDocumentAsLabel_data();
    void printsDocumentAsLabel();
    void pagesPrintAsCollatedSets();
    void printsOnReceiptRoll();
    void designedStreams_data();
    void designedStreams();
    void jobWaitsForReadyPrinter_data();
    void jobWaitsForReadyPrinter();
    void jobCancelledWhileWaiting();
    void stopsWhileAJobWaits();
    void linkBrokenWhileSendingIsNotSentAgain();

private:
    void SaveShot(const QImage& picture, const QString& name) const;
    // Builds a path and creates nothing.
    QString Folder(const QString& name) const { return FDir.filePath(name); }

    // Removed with all its contents when the test object goes. The processes that write into it
    // are locals of the test functions, so they have ended by then.
    QTemporaryDir FDir;
};

void TestPrinterApp::initTestCase() {
    // A failure here makes Qt Test skip the test functions, so none of them runs with an unusable
    // folder.
    QVERIFY(FDir.isValid());
}

// Does nothing unless STIKORA_SCREENSHOTS names a folder. A picture that cannot be saved is
// ignored: these files are for people to look at and do not decide a test.
void TestPrinterApp::SaveShot(const QImage& picture, const QString& name) const {
    const QString shots = qEnvironmentVariable("STIKORA_SCREENSHOTS");
    if (!shots.isEmpty() && QDir().mkpath(shots))
        picture.save(shots + QLatin1Char('/') + name);
}

void TestPrinterApp::wrongCallEndsWithOneLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    QTest::newRow("unknown option")
        << QStringList{QStringLiteral("--bogus")} << QStringLiteral("Unknown option 'bogus'.");
    QTest::newRow("port that is no number")
        << QStringList{QStringLiteral("--port"), QStringLiteral("x")}
        << QStringLiteral("Not a port number: x");
    // One above the highest TCP port, 65535: a number that parses but is still refused.
    QTest::newRow("port out of range")
        << QStringList{QStringLiteral("--port"), QStringLiteral("65536")}
        << QStringLiteral("Not a port number: 65536");
    QTest::newRow("stray argument")
        << QStringList{QStringLiteral("Shelf")} << QStringLiteral("Unexpected argument: Shelf");
}

// A wrong command line is said in one line on standard error, with status 1, before anything
// is listened on.
void TestPrinterApp::wrongCallEndsWithOneLine() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    QProcess app;
    app.setProcessEnvironment(UserEnvironment(Folder(QStringLiteral("wrong-home"))));
    app.start(QStringLiteral(STIKORA_PRINTER_APP), arguments);
    // Had the program accepted the arguments, it would go on running and this wait would time out.
    QVERIFY(app.waitForFinished(30000));
    QCOMPARE(app.exitCode(), 1);
    // The address lines go to standard output, so an empty one shows that it did not get as far as
    // listening.
    QCOMPARE(app.readAllStandardOutput(), QByteArray());
    // Compared whole, with the line end, so a second line such as a usage text would fail.
    QCOMPARE(QString::fromUtf8(app.readAllStandardError()), error + QLatin1Char('\n'));
}

// The network printers of the settings that Stikora reaches itself, each at an address of
// its own; a printer another program reaches (ipp://) is not shared again.
void TestPrinterApp::printersOfTheSettings() {
    TVirtualPrinterProcess printer(Folder(QStringLiteral("listed")));
    QVERIFY(printer.Listening());
    const QString home = Folder(QStringLiteral("listed-home"));
    QVERIFY(WriteSettings(home, "Network printers=Shelf|" + printer.Uri().toUtf8() +
                                    ";Office|ipp://127.0.0.1:1/ipp/print;Till|"
                                    "serial:///dev/ttyUSB9;Shelf|tcp://127.0.0.1:1\n"));
    TPrinterAppProcess app(home, 3);
    QVERIFY(app.Listening());
    QVERIFY(app.Where().startsWith(QLatin1String("127.0.0.1:")));
    // Its spool is the user's, never the system's.
    QVERIFY(QFileInfo(home + QStringLiteral("/.local/state/stikora-printer-app/spool")).isDir());
    // The port is picked by the system (--port 0), so the expected addresses are built from the
    // one the application reported.
    const QString base = QStringLiteral("ipp://%1/ipp/print/").arg(app.Where());
    // The whole list is compared, so order counts and an address for "Office" would show up. The
    // second "Shelf" is told apart by the suffix _2.
    QCOMPARE(app.Addresses(),
             QStringList({base + QStringLiteral("Shelf"), base + QStringLiteral("Till"),
                          base + QStringLiteral("Shelf_2")}));
}

// Two instances for one user would share one spool folder: the second refuses, naming the
// first one's address; once the first has ended, another starts.
void TestPrinterApp::secondInstanceSaysWhereTheFirstIs() {
    TVirtualPrinterProcess printer(Folder(QStringLiteral("twice")));
    QVERIFY(printer.Listening());
    const QString home = Folder(QStringLiteral("twice-home"));
    QVERIFY(WriteSettings(home, LabelSettings(printer.Uri())));
    // Held by pointer so that it can be ended in the middle of the test, while the second and
    // third instances belong to the same home.
    auto first = std::make_unique<TPrinterAppProcess>(home, 1);
    QVERIFY(first->Listening());

    // A plain QProcess, because TPrinterAppProcess gives out neither the exit code nor standard
    // error.
    QProcess second;
    second.setProcessEnvironment(UserEnvironment(home));
    second.start(QStringLiteral(STIKORA_PRINTER_APP),
                 {QStringLiteral("--port"), QStringLiteral("0")});
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitCode(), 1);
    // Only the text before the first "(" is compared, with the blank in front of it; what the
    // message adds in parentheses is left open.
    QCOMPARE(QString::fromUtf8(second.readAllStandardError()).section(QLatin1Char('('), 0, 0),
             QStringLiteral("stikora-printer-app already runs for this user at %1 ")
                 .arg(first->Where()));
    QCOMPARE(second.readAllStandardOutput(), QByteArray());

    // Killed, it leaves its lock behind; the lock of a process that is gone does not count.
    first.reset();
    // The first instance's destructor kills it and waits for its end, so its process is really
    // gone when this one meets the lock.
    TPrinterAppProcess third(home, 1);
    QVERIFY(third.Listening());
}

// A run that ended while its jobs waited or were being sent took their IPP jobs with it: the
// next run closes them in the journal (one being sent may have printed). Jobs of the window
// and the command line are theirs to mind.
void TestPrinterApp::jobsLeftByAnEarlierRunAreClosed() {
    const QString home = Folder(QStringLiteral("left-home"));
    // No printers at all: what is left in the journal has to be closed even when no printer is
    // shared.
    QVERIFY(WriteSettings(home, QByteArray()));
    qint64 waiting = 0, sending = 0, window = 0;
    {
        // The block closes this connection to the journal before the application opens the same
        // file.
        TPrintJournal journal(JournalOf(home));
        TJournalEntry entry;
        entry.Source = QStringLiteral("printer-app");
        // One entry object is added three times with changes in between. This first copy has the
        // state a new TJournalEntry starts with, the second is being sent, and the third is also
        // being sent but belongs to another source.
        waiting = journal.Add(entry);
        entry.State = TPrintJobState::jsSending;
        sending = journal.Add(entry);
        entry.Source = QStringLiteral("app");
        window = journal.Add(entry);
    }
    // With 0 printers the constructor waits for the "listening on" line alone.
    TPrinterAppProcess app(home, 0);
    QVERIFY(app.Listening());
    const TPrintJournal journal(JournalOf(home));
    // Read once, without polling: the leftovers have to be closed by the time the application says
    // that it listens.
    QCOMPARE(PrintJobStateName(journal.Entry(waiting)->State), QStringLiteral("cancelled"));
    QCOMPARE(PrintJobStateName(journal.Entry(sending)->State), QStringLiteral("uncertain"));
    // Only the job that may have printed is checked for a reason here; the waiting one is checked
    // for its state alone.
    QCOMPARE(journal.Entry(sending)->Error,
             QStringLiteral("stikora-printer-app ended before the job was done"));
    // Same state as the job before it, different source: this is the entry that must come through
    // unchanged.
    QCOMPARE(PrintJobStateName(journal.Entry(window)->State), QStringLiteral("sending"));
}

void TestPrinterApp::printerAttributes_data() {
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<QString>("media"); // the default
    QTest::addColumn<QString>("dpi");
    QTest::newRow("50 x 25 mm labels, 203 dpi")
        << QByteArray("label-50x25-203") << LabelMedia << QStringLiteral("203dpi");
    QTest::newRow("100 x 150 mm labels, 300 dpi")
        << QByteArray("label-100x150-300") << QStringLiteral("om_label-100x150_100x150mm")
        << QStringLiteral("300dpi");
    // A roll has no page length, so the page offered is twice as long as the roll is wide: 80 x
    // 160 mm here, 58 x 116 mm for the roll in printsOnReceiptRoll.
    QTest::newRow("80 mm receipt roll")
        << QByteArray("receipt-80") << QStringLiteral("om_roll-80x160_80x160mm")
        << QStringLiteral("203dpi");
    // An empty profile stands for the "Designed" one and has to offer the same paper and
    // resolution as label-50x25-203.
    QTest::newRow("designed") << QByteArray() << LabelMedia << QStringLiteral("203dpi");
}

// What an IPP Everywhere client learns: the printer's paper sizes with its own the default,
// its resolution, and the document formats it takes (checked by ipptool's EXPECTs).
void TestPrinterApp::printerAttributes() {
    QFETCH(QByteArray, profile);
    QFETCH(QString, media);
    QFETCH(QString, dpi);
    // All rows use this folder and the home below. From the second row on, the application starts
    // over what the row before left there, and must still answer with the paper of the profile now
    // in the settings.
    TVirtualPrinterProcess printer(Folder(QStringLiteral("attributes")));
    QVERIFY(printer.Listening());
    const QString home = Folder(QStringLiteral("attributes-home"));
    QVERIFY(WriteSettings(home, "Network printers=Shelf|" + printer.Uri().toUtf8() +
                                    "\nPrinter profile=" + profile + "\n"));
    TPrinterAppProcess app(home, 1);
    QVERIFY(app.Listening());
    // The expected values go in as ipptool variables, and the exit code is 0 only if the test file
    // passes. On failure the output tells which attribute was wrong.
    const TIpptoolRun run =
        RunIpptool(app.Addresses().first(), QStringLiteral("printer-attributes.test"),
                   {QStringLiteral("media=") + media, QStringLiteral("dpi=") + dpi});
    QVERIFY2(run.ExitCode == 0, qPrintable(run.Out));
}

void TestPrinterApp::printsDocumentAsLabel_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("copies");
    QTest::newRow("PNG") << QStringLiteral("image/png") << 1;
    QTest::newRow("JPEG") << QStringLiteral("image/jpeg") << 1;
    QTest::newRow("PWG raster") << QStringLiteral("image/pwg-raster") << 1;
    QTest::newRow("Apple raster") << QStringLiteral("image/urf") << 1;
    QTest::newRow("PNG, 2 copies") << QStringLiteral("image/png") << 2;
    QTest::newRow("PWG raster, 2 copies") << QStringLiteral("image/pwg-raster") << 2;
    QTest::newRow("Apple raster, 3 copies") << QStringLiteral("image/urf") << 3;
}

// A document of the label's size prints as that label: every copy the virtual printer
// decodes carries the barcode, dot for dot (the light grey prints nothing), and the print
// journal holds the job once, confirmed, as the window's Print History shows it: the job's
// name, and who asked for it with which program.
void TestPrinterApp::printsDocumentAsLabel() {
    QFETCH(QString, format);
    QFETCH(int, copies);
    // Makes a file name of the row's name: "PNG, 2 copies" becomes "PNG_2_copies". It also becomes
    // part of the job name, which the journal must give back.
    const QString run = QString::fromLatin1(QTest::currentDataTag())
                            .replace(QLatin1Char(' '), QLatin1Char('_'))
                            .remove(QLatin1Char(','));
    const QString out = Folder(run);
    TVirtualPrinterProcess printer(out);
    QVERIFY(printer.Listening());
    const QString home = Folder(run + QStringLiteral("-home"));
    QVERIFY(WriteSettings(home, LabelSettings(printer.Uri())));
    TPrinterAppProcess app(home, 1);
    QVERIFY(app.Listening());

    const QSize size = PageSize(LabelMedia, 203);
    // One dot short of the 400 x 200 label each way, so the label keeps a blank last column and
    // row.
    QCOMPARE(size, QSize(399, 199));
    const QImage page = BarcodePage(size, Code);
    // Makes sure the drawn symbol can be read before anything is printed; a label that fails to
    // read later is then not the fault of the page.
    QCOMPARE(ReadCode128(page), QString::fromLatin1(Code));
    const QString document = Folder(run + QStringLiteral(".doc"));
    // JPEG loses detail, so it is saved at quality 100: its errors must not carry a pixel across
    // the black and white threshold, as the label is compared dot for dot.
    if (format == QLatin1String("image/png"))
        QVERIFY(page.save(document, "PNG"));
    else if (format == QLatin1String("image/jpeg"))
        QVERIFY(page.save(document, "JPEG", 100));
    else
        QVERIFY(
            WriteRaster({page}, LabelMedia, 203, format == QLatin1String("image/urf"), document));

    const QString jobName = QStringLiteral("Shelf labels ") + run;
    const TIpptoolRun printed =
        RunIpptool(app.Addresses().first(), QStringLiteral("print-job.test"),
                   {QStringLiteral("filetype=") + format, QStringLiteral("copies=%1").arg(copies),
                    QStringLiteral("job_name=") + jobName},
                   document);
    // Exit code 0 tells that the job was accepted, not that it has printed; that is what the
    // polling below waits for.
    QVERIFY2(printed.ExitCode == 0, qPrintable(printed.Out));
    const QString jobId = IpptoolValue(printed.Out, QStringLiteral("job-id"));
    QVERIFY2(!jobId.isEmpty(), qPrintable(printed.Out));

    // Each try runs ipptool again, as the macro evaluates the whole expression anew until it
    // matches or 30 s have passed.
    QTRY_COMPARE_WITH_TIMEOUT(
        IpptoolValue(RunIpptool(app.Addresses().first(), QStringLiteral("job-state.test"),
                                {QStringLiteral("job_id=") + jobId})
                         .Out,
                     QStringLiteral("job-state")),
        QStringLiteral("completed"), 30000);
    // Every copy arrives as a printer job of its own. No waiting is needed: the printer confirms
    // labels under this profile, so a completed IPP job has been decoded already.
    QCOMPARE(printer.Jobs().size(), copies);
    const QImage expected = Thresholded(page);
    for (int copy = 1; copy <= copies; ++copy) {
        // Canvases are numbered from 1 with four digits: copy 2 is canvas-0002.png. A missing file
        // loads as a null image and fails the size check below.
        const QImage label(out +
                           QStringLiteral("/canvas-%1.png").arg(copy, 4, 10, QLatin1Char('0')));
        QCOMPARE(label.size(), QSize(400, 200)); // the label's SIZE, 8 dots a mm
        QCOMPARE(ReadCode128(label), QString::fromLatin1(Code));
        // No tolerance: a shift by a single dot or a trace of the light grey square would count.
        QCOMPARE(DifferentDots(label, expected), 0);
        if (copy == 1)
            SaveShot(label, QStringLiteral("printed-%1.png").arg(run));
    }

    const QList<TJournalEntry> jobs = AppJobs(home);
    // Copies of a single page stay one entry, whose CopiesAsked and CopiesConfirmed carry the
    // number.
    QCOMPARE(jobs.size(), 1);
    const TJournalEntry& job = jobs.first();
    QCOMPARE(PrintJobStateName(job.State), QStringLiteral("confirmed"));
    QCOMPARE(job.Template, jobName);
    QCOMPARE(job.ItemCaption, UserName() + QStringLiteral(" (Stikora tests)"));
    QCOMPARE(job.CopiesAsked, copies);
    QCOMPARE(job.CopiesConfirmed, copies);
    QCOMPARE(job.Printer, QStringLiteral("Shelf"));
    QCOMPARE(job.PrinterAddress, printer.Uri());
    QCOMPARE(job.Language, QStringLiteral("tspl"));
    QCOMPARE(job.Profile, QStringLiteral("label-50x25-203"));
    QImage picture;
    QVERIFY(picture.loadFromData(job.Picture, "PNG"));
    // The picture kept in the journal is held to the same page as the printed label, so the two
    // cannot drift apart.
    QCOMPARE(DifferentDots(picture, expected), 0);
}

// A raster document of two pages is two labels; with copies they print as collated sets
// (1, 2, 1, 2), as printers print documents, each label a job of its own in the journal.
void TestPrinterApp::pagesPrintAsCollatedSets() {
    const QString out = Folder(QStringLiteral("pages"));
    TVirtualPrinterProcess printer(out);
    QVERIFY(printer.Listening());
    const QString home = Folder(QStringLiteral("pages-home"));
    QVERIFY(WriteSettings(home, LabelSettings(printer.Uri())));
    TPrinterAppProcess app(home, 1);
    QVERIFY(app.Listening());
    const QSize size = PageSize(LabelMedia, 203);
    const QByteArray second = "SK-4218";
    const QString document = Folder(QStringLiteral("pages.urf"));
    QVERIFY(WriteRaster({BarcodePage(size, Code), BarcodePage(size, second)}, LabelMedia, 203, true,
                        document));
    const TIpptoolRun printed =
        RunIpptool(app.Addresses().first(), QStringLiteral("print-job.test"),
                   {QStringLiteral("filetype=image/urf"), QStringLiteral("copies=2"),
                    QStringLiteral("job_name=pages")},
                   document);
    QVERIFY2(printed.ExitCode == 0, qPrintable(printed.Out));
    // 2 pages times 2 copies.
    QTRY_COMPARE_WITH_TIMEOUT(printer.Jobs().size(), 4, 30000);
    QStringList codes;
    for (int label = 1; label <= 4; ++label)
        codes << ReadCode128(
            QImage(out + QStringLiteral("/canvas-%1.png").arg(label, 4, 10, QLatin1Char('0'))));
    const QString a = QString::fromLatin1(Code), b = QString::fromLatin1(second);
    // Uncollated printing would give a, a, b, b.
    QCOMPARE(codes, QStringList({a, b, a, b}));
    // The labels can be decoded before the journal is up to date, so it gets a wait of its own.
    QTRY_COMPARE_WITH_TIMEOUT(AppJobs(home).size(), 4, 10000);
    // Waiting for the last entry is enough: the labels go out one after another, so the loop below
    // can check the others without waiting.
    QTRY_COMPARE_WITH_TIMEOUT(PrintJobStateName(AppJobs(home).last().State),
                              QStringLiteral("confirmed"), 10000);
    for (const TJournalEntry& job : AppJobs(home)) {
        QCOMPARE(PrintJobStateName(job.State), QStringLiteral("confirmed"));
        // Unlike copies of a one-page document, which share an entry, each label of a collated set
        // is confirmed for itself.
        QCOMPARE(job.CopiesConfirmed, 1);
        QCOMPARE(job.Template, QStringLiteral("pages"));
    }
}

// A receipt roll prints its printable width (48 of 58 mm, the middle of the page) and only as
// far down as the page has something printed: the roll is not fed for the white below.
void TestPrinterApp::printsOnReceiptRoll() {
    const QString out = Folder(QStringLiteral("receipt"));
    TVirtualPrinterProcess printer(out);
    QVERIFY(printer.Listening());
    const QString home = Folder(QStringLiteral("receipt-home"));
    QVERIFY(WriteSettings(home, "Network printers=Till|" + printer.Uri().toUtf8() +
                                    "\nCommand Type=0\nPrinter profile=receipt-58\n"));
    TPrinterAppProcess app(home, 1);
    QVERIFY(app.Listening());
    const QString media = QStringLiteral("om_roll-58x116_58x116mm");
    const QSize size = PageSize(media, 203);
    const QImage page = ReceiptPage(size, Code);
    const QString document = Folder(QStringLiteral("receipt.pwg"));
    QVERIFY(WriteRaster({page}, media, 203, false, document));
    const TIpptoolRun printed =
        RunIpptool(app.Addresses().first(), QStringLiteral("print-job.test"),
                   {QStringLiteral("filetype=image/pwg-raster"), QStringLiteral("copies=1"),
                    QStringLiteral("job_name=receipt")},
                   document);
    QVERIFY2(printed.ExitCode == 0, qPrintable(printed.Out));
    QTRY_COMPARE_WITH_TIMEOUT(printer.Jobs().size(), 1, 30000);
    // Command Type=0 has to reach the printer as ESC/POS, the language this test is about.
    QVERIFY(printer.Jobs().first().contains(QLatin1String("\"language\":\"escpos\"")));

    // 48 mm at 8 dots a mm is 384 dots.
    const int printable = 48 * 8;
    // The page is 463 dots wide (58 mm at 203 dpi, fraction cut), so the printable part starts at
    // column (463 - 384) / 2 = 39.
    const int left = (size.width() - printable) / 2;
    const QImage ink = Thresholded(page);
    int last = ink.height() - 1;
    // Climbs from the bottom past rows whose darkest pixel is white. It stops at the last row with
    // ink, or at row 0 if the page were blank.
    while (last > 0 &&
           *std::min_element(ink.constScanLine(last), ink.constScanLine(last) + ink.width()) == 255)
        --last;
    // `last` is an index counted from 0, so last + 1 rows are kept.
    const QImage expected = ink.copy(left, 0, printable, last + 1);
    const QImage label(out + QStringLiteral("/canvas-0001.png"));
    QCOMPARE(ReadCode128(label), QString::fromLatin1(Code));
    // Rows the label has beyond the expected picture may exist but must be white, as DifferentDots
    // counts whatever lies outside a picture as white.
    QCOMPARE(DifferentDots(label, expected), 0);
    QVERIFY(label.width() <= printable);
    // ESC/POS prints bands of 24 rows: the last one may reach below the last printed row.
    QVERIFY2(
        label.height() < expected.height() + 24,
        qPrintable(QStringLiteral("%1 rows for %2").arg(label.height()).arg(expected.height())));
}

void TestPrinterApp::designedStreams_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("jobState");     // IPP
    QTest::addColumn<QString>("journalState"); // and the journal
    QTest::addColumn<QString>("error");        // the journal's, as it starts
    QTest::newRow("print multiplier 570")
        << QByteArray("Print Multiplier=570\n") << QStringLiteral("completed")
        << QStringLiteral("printed") << QString();
    // A width of 100 dots is even less than the 384 refused in the next row, so this row completes
    // only if the automatic width takes the place of the number.
    QTest::newRow("automatic print width")
        << QByteArray("Print Multiplier=100\nPrint Multiplier Auto=1\n")
        << QStringLiteral("completed") << QStringLiteral("printed") << QString();
    // The page is 399 dots wide: 384 falls short of it, while the 570 of the first row does not.
    QTest::newRow("print multiplier under the page's width")
        << QByteArray("Print Multiplier=384\n") << QStringLiteral("aborted")
        << QStringLiteral("failed") << QStringLiteral("A print width of 384 dots leaves nothing");
}

// The "Designed" profile prints as the window does: the settings' print width, the designed
// stream, no completion questions (the job is printed, not confirmed); a print width that
// leaves nothing to print of the page is refused before anything is sent.
void TestPrinterApp::designedStreams() {
    QFETCH(QByteArray, settings);
    QFETCH(QString, jobState);
    QFETCH(QString, journalState);
    QFETCH(QString, error);
    const QString run = QStringLiteral("designed-%1")
                            .arg(QTest::currentDataTag())
                            .replace(QLatin1Char(' '), QLatin1Char('-'));
    const QString out = Folder(run);
    TVirtualPrinterProcess printer(out);
    QVERIFY(printer.Listening());
    const QString home = Folder(run + QStringLiteral("-home"));
    // With no "Printer profile" line the application falls back to the designed profile, as the
    // journal check below confirms.
    QVERIFY(WriteSettings(home, "Network printers=Shelf|" + printer.Uri().toUtf8() +
                                    "\nCommand Type=1\n" + settings));
    TPrinterAppProcess app(home, 1);
    QVERIFY(app.Listening());
    const QString address = app.Addresses().first();
    const QString document = Folder(run + QStringLiteral(".png"));
    QVERIFY(BarcodePage(PageSize(LabelMedia, 203), Code).save(document, "PNG"));
    const TIpptoolRun printed =
        RunIpptool(address, QStringLiteral("print-job.test"),
                   {QStringLiteral("filetype=image/png"), QStringLiteral("copies=1"),
                    QStringLiteral("job_name=designed")},
                   document);
    QVERIFY2(printed.ExitCode == 0, qPrintable(printed.Out));
    const QStringList job{QStringLiteral("job_id=") +
                          IpptoolValue(printed.Out, QStringLiteral("job-id"))};
    // Waits for whichever end the row expects, completed or aborted.
    QTRY_COMPARE_WITH_TIMEOUT(
        IpptoolValue(RunIpptool(address, QStringLiteral("job-state.test"), job).Out,
                     QStringLiteral("job-state")),
        jobState, 30000);
    const QList<TJournalEntry> jobs = AppJobs(home);
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(PrintJobStateName(jobs.first().State), journalState);
    QCOMPARE(jobs.first().Profile, QStringLiteral("designed"));
    // Each text starts with an empty one, so the reason is tested only in the row that gives one.
    QVERIFY2(jobs.first().Error.startsWith(error), qPrintable(jobs.first().Error));
    if (journalState == QLatin1String("printed")) {
        // "printed" means sent without a confirmation, so the IPP job can be completed while the
        // printer is still decoding. Hence a wait here that printsDocumentAsLabel does not need.
        QTRY_COMPARE_WITH_TIMEOUT(printer.Jobs().size(), 1, 10000);
        QCOMPARE(ReadCode128(QImage(out + QStringLiteral("/canvas-0001.png"))),
                 QString::fromLatin1(Code));
    } else {
        // Refused before sending, so the printer must not have decoded anything.
        QCOMPARE(printer.Jobs().size(), 0);
    }
}

void TestPrinterApp::jobWaitsForReadyPrinter_data() {
    QTest::addColumn<QString>("state");  // the virtual printer's --state; none: nothing listens
    QTest::addColumn<QString>("reason"); // printer-state-reasons meanwhile
    QTest::addColumn<QString>("words");  // how the journal says it
    // Three vocabularies for one condition: the virtual printer's option, the IPP keyword and the
    // journal's words. They can differ, as in paper-out, media-empty and "paper out".
    QTest::newRow("paper out") << QStringLiteral("paper-out") << QStringLiteral("media-empty")
                               << QStringLiteral("paper out");
    QTest::newRow("cover open") << QStringLiteral("cover-open") << QStringLiteral("cover-open")
                                << QStringLiteral("cover open");
    QTest::newRow("paper jam") << QStringLiteral("paper-jam") << QStringLiteral("media-jam")
                               << QStringLiteral("paper jam");
    // An empty state means that the test ends the printer before the job is submitted.
    QTest::newRow("offline") << QString() << QStringLiteral("offline") << QStringLiteral("offline");
}

// A printer that is not ready: the job is held (not lost, not aborted) with the printer's
// reason shown, and the label prints once the printer is ready again.
void TestPrinterApp::jobWaitsForReadyPrinter() {
    QFETCH(QString, state);
    QFETCH(QString, reason);
    QFETCH(QString, words);
    const QString run =
        QStringLiteral("waits-") + QString(reason).replace(QLatin1Char(' '), QLatin1Char('-'));
    const QString out = Folder(run);
    // For the offline row it starts as "ready", just to get an address with a port; the printer
    // itself is ended a few lines below.
    auto printer = std::make_unique<TVirtualPrinterProcess>(
        out,
        QStringList{QStringLiteral("--state"), state.isEmpty() ? QStringLiteral("ready") : state});
    QVERIFY(printer->Listening());
    const QString uri = printer->Uri();
    // The port is the text after the last colon of the address. It is kept so that the printer can
    // come back where the settings expect it.
    const QString port = uri.section(QLatin1Char(':'), -1);
    if (state.isEmpty())
        printer.reset();
    const QString home = Folder(run + QStringLiteral("-home"));
    // The address is written once and not changed again, so the application has to find the
    // returning printer at the same place.
    QVERIFY(WriteSettings(home, LabelSettings(uri)));
    TPrinterAppProcess app(home, 1);
    QVERIFY(app.Listening());
    const QString address = app.Addresses().first();
    const QString document = Folder(run + QStringLiteral(".png"));
    QVERIFY(BarcodePage(PageSize(LabelMedia, 203), Code).save(document, "PNG"));

    const TIpptoolRun printed =
        RunIpptool(address, QStringLiteral("print-job.test"),
                   {QStringLiteral("filetype=image/png"), QStringLiteral("copies=1"),
                    QStringLiteral("job_name=waits")},
                   document);
    QVERIFY2(printed.ExitCode == 0, qPrintable(printed.Out));
    const QStringList job{QStringLiteral("job_id=") +
                          IpptoolValue(printed.Out, QStringLiteral("job-id"))};
    // The printer's reason is polled before the job is looked at, since the job may be processing
    // before the printer has been found not ready.
    QTRY_COMPARE_WITH_TIMEOUT(
        IpptoolValue(RunIpptool(address, QStringLiteral("job-state.test"), job).Out,
                     QStringLiteral("printer-state-reasons")),
        reason, 30000);
    // One answer serves both checks below, so the state and its reason belong to the same moment.
    const QString waiting = RunIpptool(address, QStringLiteral("job-state.test"), job).Out;
    // IPP keeps a held job in "processing" and tells by the reason printer-stopped that it is not
    // moving.
    QCOMPARE(IpptoolValue(waiting, QStringLiteral("job-state")), QStringLiteral("processing"));
    QCOMPARE(IpptoolValue(waiting, QStringLiteral("job-state-reasons")),
             QStringLiteral("printer-stopped"));
    // Null in the offline row, where the printer has already been ended.
    if (printer)
        QCOMPARE(printer->Jobs().size(), 0);
    QList<TJournalEntry> jobs = AppJobs(home);
    QCOMPARE(jobs.size(), 1);
    // Nothing has been sent yet, so the entry is still queued, though it already carries the
    // reason for the delay.
    QCOMPARE(PrintJobStateName(jobs.first().State), QStringLiteral("queued"));
    QCOMPARE(jobs.first().Error, QStringLiteral("The printer is not ready: ") + words);

    // The printer is ready again: the same printer, on the same port.
    printer.reset();
    // The reset just before is needed: make_unique starts the new process before the assignment
    // would destroy the old one, which would still hold the port. With no --state given, the
    // printer comes up ready.
    printer =
        std::make_unique<TVirtualPrinterProcess>(out, QStringList{QStringLiteral("--port"), port});
    QVERIFY(printer->Listening());
    // The job is not submitted again; the application has to notice by itself that the printer is
    // back.
    QTRY_COMPARE_WITH_TIMEOUT(printer->Jobs().size(), 1, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(
        IpptoolValue(RunIpptool(address, QStringLiteral("job-state.test"), job).Out,
                     QStringLiteral("job-state")),
        QStringLiteral("completed"), 30000);
    const QString done = RunIpptool(address, QStringLiteral("job-state.test"), job).Out;
    // The reason shown while the job was held must be gone too, not just the job completed.
    QCOMPARE(IpptoolValue(done, QStringLiteral("printer-state-reasons")), QStringLiteral("none"));
    QCOMPARE(ReadCode128(QImage(out + QStringLiteral("/canvas-0001.png"))),
             QString::fromLatin1(Code));
    jobs = AppJobs(home);
    // Still a single entry: the queued one became confirmed, and the wait did not add another.
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(PrintJobStateName(jobs.first().State), QStringLiteral("confirmed"));
}

// A job cancelled while it waits for the printer ends cancelled, in IPP and in the journal,
// and nothing is printed.
void TestPrinterApp::jobCancelledWhileWaiting() {
    const QString out = Folder(QStringLiteral("cancel"));
    TVirtualPrinterProcess printer(
        out, QStringList{QStringLiteral("--state"), QStringLiteral("cover-open")});
    QVERIFY(printer.Listening());
    const QString home = Folder(QStringLiteral("cancel-home"));
    QVERIFY(WriteSettings(home, LabelSettings(printer.Uri())));
    TPrinterAppProcess app(home, 1);
    QVERIFY(app.Listening());
    const QString address = app.Addresses().first();
    const QString document = Folder(QStringLiteral("cancel.png"));
    QVERIFY(BarcodePage(PageSize(LabelMedia, 203), Code).save(document, "PNG"));
    const TIpptoolRun printed =
        RunIpptool(address, QStringLiteral("print-job.test"),
                   {QStringLiteral("filetype=image/png"), QStringLiteral("copies=1"),
                    QStringLiteral("job_name=cancel")},
                   document);
    QVERIFY2(printed.ExitCode == 0, qPrintable(printed.Out));
    const QStringList job{QStringLiteral("job_id=") +
                          IpptoolValue(printed.Out, QStringLiteral("job-id"))};
    // Cancelling earlier could catch the job before it waits for the printer, which would be a
    // different case from the one meant here.
    QTRY_COMPARE_WITH_TIMEOUT(
        IpptoolValue(RunIpptool(address, QStringLiteral("job-state.test"), job).Out,
                     QStringLiteral("printer-state-reasons")),
        QStringLiteral("cover-open"), 30000);

    const TIpptoolRun cancelled = RunIpptool(address, QStringLiteral("cancel-job.test"), job);
    QVERIFY2(cancelled.ExitCode == 0, qPrintable(cancelled.Out));
    // The cancel request is answered before the job has necessarily ended, hence the polling. IPP
    // spells the state "canceled", the journal "cancelled".
    QTRY_COMPARE_WITH_TIMEOUT(
        IpptoolValue(RunIpptool(address, QStringLiteral("job-state.test"), job).Out,
                     QStringLiteral("job-state")),
        QStringLiteral("canceled"), 30000);
    // Polled separately from the IPP state, as the two need not change at the same moment. The
    // entry exists already, because a waiting job is in the journal as queued.
    QTRY_COMPARE_WITH_TIMEOUT(PrintJobStateName(AppJobs(home).first().State),
                              QStringLiteral("cancelled"), 10000);
    QCOMPARE(AppJobs(home).size(), 1);
    QCOMPARE(printer.Jobs().size(), 0);
}

// Told to stop while a job waits for its printer, the program ends at once (PAPPL alone
// would wait a minute for the job); the journal says why the label did not print.
void TestPrinterApp::stopsWhileAJobWaits() {
    TVirtualPrinterProcess printer(
        Folder(QStringLiteral("stop")),
        QStringList{QStringLiteral("--state"), QStringLiteral("paper-out")});
    QVERIFY(printer.Listening());
    const QString home = Folder(QStringLiteral("stop-home"));
    QVERIFY(WriteSettings(home, LabelSettings(printer.Uri())));
    TPrinterAppProcess app(home, 1);
    QVERIFY(app.Listening());
    const QString address = app.Addresses().first();
    const QString document = Folder(QStringLiteral("stop.png"));
    QVERIFY(BarcodePage(PageSize(LabelMedia, 203), Code).save(document, "PNG"));
    const TIpptoolRun printed =
        RunIpptool(address, QStringLiteral("print-job.test"),
                   {QStringLiteral("filetype=image/png"), QStringLiteral("copies=1"),
                    QStringLiteral("job_name=stop")},
                   document);
    QVERIFY2(printed.ExitCode == 0, qPrintable(printed.Out));
    const QStringList job{QStringLiteral("job_id=") +
                          IpptoolValue(printed.Out, QStringLiteral("job-id"))};
    // The stop has to meet a job that is held for the printer, so the test first waits until the
    // missing paper is reported.
    QTRY_COMPARE_WITH_TIMEOUT(
        IpptoolValue(RunIpptool(address, QStringLiteral("job-state.test"), job).Out,
                     QStringLiteral("printer-state-reasons")),
        QStringLiteral("media-empty"), 30000);

    // Half of the minute mentioned above: an application that waited for the job would fail here.
    // Stop also demands a normal end with status 0, so a crash does not pass as stopping.
    QVERIFY(app.Stop(30000));
    // One look is enough, as the process that wrote the journal has ended.
    const QList<TJournalEntry> jobs = AppJobs(home);
    QCOMPARE(jobs.size(), 1);
    // Cancelled and not uncertain, since nothing of the label had gone out. The application closes
    // the entry itself here, unlike the killed run whose entries the next run closes.
    QCOMPARE(PrintJobStateName(jobs.first().State), QStringLiteral("cancelled"));
    QCOMPARE(jobs.first().Error,
             QStringLiteral("stikora-printer-app stopped before the job was printed"));
    QCOMPARE(printer.Jobs().size(), 0);
}

// The link breaks while a label goes out: it may have printed, so it is not sent again; the
// job ends aborted and the journal says uncertain, with the reason.
void TestPrinterApp::linkBrokenWhileSendingIsNotSentAgain() {
    const QString out = Folder(QStringLiteral("broken"));
    // Past the status questions, in the middle of the label's raster.
    TVirtualPrinterProcess printer(
        out, QStringList{QStringLiteral("--drop-after-bytes"), QStringLiteral("400")});
    QVERIFY(printer.Listening());
    const QString home = Folder(QStringLiteral("broken-home"));
    QVERIFY(WriteSettings(home, LabelSettings(printer.Uri())));
    TPrinterAppProcess app(home, 1);
    QVERIFY(app.Listening());
    const QString address = app.Addresses().first();
    const QString document = Folder(QStringLiteral("broken.png"));
    QVERIFY(BarcodePage(PageSize(LabelMedia, 203), Code).save(document, "PNG"));
    const TIpptoolRun printed =
        RunIpptool(address, QStringLiteral("print-job.test"),
                   {QStringLiteral("filetype=image/png"), QStringLiteral("copies=1"),
                    QStringLiteral("job_name=broken")},
                   document);
    QVERIFY2(printed.ExitCode == 0, qPrintable(printed.Out));
    const QStringList job{QStringLiteral("job_id=") +
                          IpptoolValue(printed.Out, QStringLiteral("job-id"))};
    QTRY_COMPARE_WITH_TIMEOUT(
        IpptoolValue(RunIpptool(address, QStringLiteral("job-state.test"), job).Out,
                     QStringLiteral("job-state")),
        QStringLiteral("aborted"), 30000);
    const QList<TJournalEntry> jobs = AppJobs(home);
    QCOMPARE(jobs.size(), 1);
    // IPP says aborted here just as for the refused print width in designedStreams, where the
    // journal says failed. The journal keeps the two apart: there nothing was sent, here part of
    // the label was.
    QCOMPARE(PrintJobStateName(jobs.first().State), QStringLiteral("uncertain"));
    QVERIFY2(!jobs.first().Error.isEmpty(), "no reason");
    // Some of the label did leave, which is what makes the outcome uncertain.
    QVERIFY(jobs.first().Bytes > 0);
    // The stream was cut before the label was whole, so the printer has no finished job to show.
    QCOMPARE(printer.Jobs().size(), 0);
}

// Pages are painted on QImage without drawing text, which works without a QGuiApplication, so the
// tests need no display.
QTEST_GUILESS_MAIN(TestPrinterApp)
#include "test_printer_app.moc"
