// Print History of the main window's drawer, end to end: the real window over a real print
// journal in the temporary folder, and the real stikora-virtual-printer program over TCP for
// a reprint, whose pictures and job log are read back.

#include "../support/template_store.h"
#include "../support/virtual_printer_process.h"
#include "app_fixture.h"

#include "app/login_form.h"
#include "app/main_form.h"
#include "app/print_history.h"
#include "dialogs/as_dialog.h"
#include "dialogs/as_dialog_form.h"
#include "dialogs/as_list_row_delegate.h"
#include "dialogs/controls/as_button.h"
#include "dialogs/controls/as_picture_view.h"
#include "platform/fixed_folders.h"
#include "settings/app_settings.h"
#include "settings/theme.h"
#include "spool/print_journal.h"
#include "spool/print_queue.h"
#include "templates/database_module.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace {

// Entries of the state menu, in the order it lists them.
enum TMenuEntry { meAll = 0, meConfirmed, mePrinted, meUncertain, meFailed, meCancelled };

// A black-and-white label as the label dialog would have stored it; its width a whole number
// of bytes and its height a whole number of ESC/POS bands, so that it prints dot for dot.
QByteArray LabelPng(const QString& text) {
    // Both sizes divide evenly: 200 dots make 200 / 8 = 25 bytes a row, and 96 is a multiple of 8
    // and of 24, the two band heights of ESC/POS bit images. A size that did not divide evenly
    // would be padded on its way to the printer, and the dot-for-dot comparison in the reprint
    // test would no longer hold.
    QImage picture(200, 96, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    // The block covers x 8 to 67 and the text starts at x 76, so the two never touch. The lopsided
    // layout also makes a shifted or mirrored print show up as differing dots.
    painter.fillRect(QRect(8, 8, 60, 80), Qt::black);
    QFont font = painter.font();
    font.setPixelSize(28);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(76, 8, 120, 80), Qt::AlignCenter, text);
    // Painting has to be finished before the picture is read. The conversion that follows turns
    // the grey edges of smoothed text into plain black or white, which is all a label printer can
    // reproduce.
    painter.end();
    // Dots only: what is not black is white.
    QImage dots = picture.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither)
                      .convertToFormat(QImage::Format_RGB32);
    QByteArray png;
    // The buffer writes straight into `png`, so the encoded bytes are there as soon as the save
    // returns.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    dots.save(&buffer, "PNG");
    return png;
}

// Reads the virtual printer's log, one JSON object to a line, and keeps the jobs that have a
// picture height. It reads the file afresh on each call, so tests can poll it while the printer is
// still working.
QList<QJsonObject> LabelJobs(const QString& folder) {
    QList<QJsonObject> jobs;
    QFile log(folder + QStringLiteral("/jobs.jsonl"));
    // No log yet counts as no jobs, which lets a test start waiting before the printer has written
    // anything.
    if (!log.open(QIODevice::ReadOnly))
        return jobs;
    while (!log.atEnd()) {
        // A line that does not parse, such as one only half written when it is read, gives an
        // empty object. Its height then reads as 0 and the line is passed over until a later call.
        const QJsonObject job = QJsonDocument::fromJson(log.readLine().trimmed()).object();
        if (job.value(QStringLiteral("height")).toInt() > 0)
            jobs << job;
    }
    return jobs;
}

// Where two pictures differ in their dots; empty when they match.
QString DotDifference(const QImage& printed, const QImage& label) {
    // Sizes are compared first because the loops below read both pictures at the coordinates of
    // the stored one.
    if (printed.size() != label.size())
        return QStringLiteral("printed %1x%2, stored %3x%4")
            .arg(printed.width())
            .arg(printed.height())
            .arg(label.width())
            .arg(label.height());
    // Each pixel is reduced to black or white at grey 128 before comparing, so pixel formats and
    // slight shades do not matter: 0 against 100 matches, 100 against 200 does not. The first
    // difference in reading order is reported.
    for (int y = 0; y < label.height(); ++y)
        for (int x = 0; x < label.width(); ++x)
            if ((qGray(printed.pixel(x, y)) < 128) != (qGray(label.pixel(x, y)) < 128))
                return QStringLiteral("dot %1,%2 differs").arg(x).arg(y);
    return {};
}

} // namespace

// Qt Test calls init() before and cleanup() after each test function, and for each data row of
// one, so every run has its own folder, printer process and settings. The window is not part of
// init(): a test calls Show() itself, which leaves room to prepare the folder or the look
// beforehand. Tests then fill the journal with AddJob() and walk through the dialogs with
// OpenList() and OpenDetails().
class TestPrintHistory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void listsNewestFirstWithStates();
    void filters_data();
    void filters();
    void listsTheNewestFiveHundred();
    void saysWhenThereIsNoJournal();
    void detailsOfAJob();
    void reprintNeedsAReason();
    void reprintPrintsTheSameLabel();
    void drawerEntryOpensIt();
    void looks_data();
    void looks();

private:
    void Show();
    // Looks the dialog up anew on each call, so the QTRY macros can poll it until the dialog
    // appears. The tests take null to mean that no such dialog is there.
    TInternalAsDialogForm* Host(TAsDialogType kind) const { return DialogOver(FForm.get(), kind); }
    // The defaults describe a job for one copy with none confirmed, which the list shows as 0/1.
    // The result is the ID the journal gave the job.
    qint64 AddJob(const QString& caption, TPrintJobState state, const QString& error = QString(),
                  int asked = 1, int confirmed = 0);
    // Opens the history and picks `entry` of its state menu; the list it shows, or null.
    TInternalAsDialogForm* OpenList(TMenuEntry entry);
    // With the default role these are the rows' main texts; with AsListRole::Detail they are the
    // second texts, holding time, state, copies and printer.
    static QStringList VisibleRows(const TInternalAsDialogForm* host, int role = Qt::DisplayRole);
    // Taps row `row` of the list and returns the details it opens, or null.
    TInternalAsDialogForm* OpenDetails(TInternalAsDialogForm* list, int row);
    // Caption -> shown value of an input dialog's labels.
    static QMap<QString, QString> Values(const TInternalAsDialogForm* host);
    void SaveShot(QWidget* widget, const QString& name) const;

    // Members are destroyed in reverse order, so the folder outlives the printer and the window
    // that use it even if cleanup() has not reset them.
    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<TVirtualPrinterProcess> FPrinter;
    // The folder the virtual printer writes its job log and pictures to; LabelJobs() reads it.
    QString FPrinterOut;
    std::unique_ptr<TMainForm> FForm;
};

// The order matters: the folder has to exist before the printer is given its output path, and the
// printer has to be listening before its address can go into the settings.
void TestPrintHistory::init() {
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    StartAsFresh(FDir->path());
    FPrinterOut = FDir->filePath(QStringLiteral("printed"));
    QVERIFY(QDir().mkpath(FPrinterOut));
    FPrinter = std::make_unique<TVirtualPrinterProcess>(
        FPrinterOut, QStringList{QStringLiteral("--status-byte")});
    QVERIFY2(FPrinter->Listening(), "the printer did not say where it listens");
    // An entry is the printer's name and its address with a bar between them. The name "Virtual"
    // is what the list rows, the details and a reprinted job are expected to show. Being the only
    // entry, it is the one index 0 selects.
    AppSettings().SetNetworkPrinters(QStringLiteral("Virtual|") + FPrinter->Uri());
    AppSettings().SetSelectedPrinter(0);
    // The label's own width: printed dot for dot.
    AppSettings().SetPrintMultiplierAuto(true);
}

// Takes things down in the order of their dependence: the window first, as it uses the printer and
// the journal, then the printer, which writes into the folder, and last the folder, which
// QTemporaryDir deletes with all its contents.
void TestPrintHistory::cleanup() {
    FForm.reset();
    FPrinter.reset();
    FDir.reset();
}

// Builds the main window over a small template store and waits until it is on screen, since the
// taps that follow are sent to positions in a laid-out window. It has to run before AddJob(),
// which writes through the window's own journal.
void TestPrintHistory::Show() {
    // The single template has the name that AddJob() gives its jobs, "Shelf text".
    const QString store =
        MakeStore(*FDir, {Template(1, QStringLiteral("Shelf text"), 350, 450,
                                   QStringLiteral("Description,30,CENTER,NORMAL,NONE"))});
    FForm = std::make_unique<TMainForm>(std::make_shared<TNoBluetooth>(),
                                        std::make_unique<TDatabaseModule>(store));
    FForm->SetPrinterTimeouts(1000, 0);
    FForm->resize(400, 720);
    FForm->show();
    QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
}

// Writes a job straight into the journal without going through the print queue. Nothing is sent to
// the printer, so tests can set up any state, even a failed or uncertain one, at once. Show() must
// have run and the journal must be open.
qint64 TestPrintHistory::AddJob(const QString& caption, TPrintJobState state, const QString& error,
                                int asked, int confirmed) {
    TJournalEntry entry;
    entry.Template = QStringLiteral("Shelf text");
    // The key is the caption up to its first comma, in capitals: "Tulip, yellow" gives "TULIP". A
    // caption without a comma, such as "Daisy", is used whole.
    entry.ItemKey = caption.section(QLatin1Char(','), 0, 0).toUpper();
    entry.ItemCaption = caption;
    entry.CopiesAsked = asked;
    entry.CopiesConfirmed = confirmed;
    entry.Printer = QStringLiteral("Virtual");
    entry.PrinterAddress = FPrinter->Uri();
    entry.Language = QStringLiteral("escpos");
    entry.State = state;
    entry.Error = error;
    entry.Source = QStringLiteral("app");
    // The picture carries the first four characters of the caption, so "Tulip, yellow" is drawn as
    // "Tuli" and jobs for different items get different pictures.
    entry.Picture = LabelPng(caption.left(4));
    return FForm->PrintJournal()->Add(entry);
}

// Goes the way a user does: the state menu opens first, and the entry tapped there decides which
// jobs the list holds. The buttons are found by number, so meFailed, which is 4, taps
// btnMenuEntry4; the enum must therefore keep the order of the menu.
TInternalAsDialogForm* TestPrintHistory::OpenList(TMenuEntry entry) {
    TPrintHistory::Of(*FForm).Open();
    TInternalAsDialogForm* list = nullptr;
    // The Qt Test macros leave the enclosing function with a plain return, which a function
    // returning a pointer cannot have. Inside the lambda they only leave the lambda; `list` is
    // then still null and the caller's QVERIFY stops the test.
    [&] {
        QTRY_VERIFY(Host(TAsDialogType::dtMenu));
        TInternalAsDialogForm* menu = Host(TAsDialogType::dtMenu);
        QCOMPARE(menu->lblTitle->text(), QStringLiteral("Print History"));
        ClickCentre(menu->sbInputControls->widget()->findChild<TAsButton*>(
            QStringLiteral("btnMenuEntry%1").arg(int(entry))));
        // The assignment sits inside the polled condition, so `list` ends up holding the dialog
        // that made the wait succeed.
        QTRY_VERIFY((list = Host(TAsDialogType::dtListView)));
    }();
    return list;
}

// Leaves hidden items out, so the result is what the user sees after a search. The widget's own
// count() would still include them.
QStringList TestPrintHistory::VisibleRows(const TInternalAsDialogForm* host, int role) {
    QStringList rows;
    for (int i = 0; i < host->lvData->count(); ++i)
        if (!host->lvData->item(i)->isHidden())
            rows << host->lvData->item(i)->data(role).toString();
    return rows;
}

// `row` counts all items of the list, hidden ones too, with the newest job at 0. The lambda serves
// the same purpose as in OpenList().
TInternalAsDialogForm* TestPrintHistory::OpenDetails(TInternalAsDialogForm* list, int row) {
    TInternalAsDialogForm* details = nullptr;
    [&] {
        QListWidget* rows = list->lvData;
        QVERIFY(row < rows->count());
        // visualItemRect() gives viewport coordinates, so the click has to go to the viewport and
        // not to the list widget itself.
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                          rows->visualItemRect(rows->item(row)).center());
        // The details of a job are shown as an input dialog, the same kind the reason for a
        // reprint is asked with. Tests that have both must tell them apart by pointer.
        QTRY_VERIFY((details = Host(TAsDialogType::dtInputQuery)));
    }();
    return details;
}

// Pairs lblCaptionN with ctlQLabelN by their number and stops at the first number without a
// caption. The map is sorted by caption, so comparing it checks the contents but not the order on
// screen.
QMap<QString, QString> TestPrintHistory::Values(const TInternalAsDialogForm* host) {
    QMap<QString, QString> values;
    for (int i = 0;; ++i) {
        const auto* caption = host->findChild<QLabel*>(QStringLiteral("lblCaption%1").arg(i));
        if (!caption)
            return values;
        // An entry whose control is not a plain label is skipped. In the details that is entry 0,
        // the picture, whose control is ctlTAsPictureView0.
        if (const auto* label = host->findChild<QLabel*>(QStringLiteral("ctlQLabel%1").arg(i)))
            values.insert(caption->text().trimmed(), label->text());
    }
}

// Does nothing unless STIKORA_SCREENSHOTS names a folder, so an ordinary run leaves no pictures
// behind. The outcome of saving is not checked and cannot fail a test.
void TestPrintHistory::SaveShot(QWidget* widget, const QString& name) const {
    const QString shots = qEnvironmentVariable("STIKORA_SCREENSHOTS");
    if (!shots.isEmpty() && widget)
        widget->grab().save(shots + QLatin1Char('/') + name);
}

// Adds one job in each state, so the expected rows are the reverse of the order of the AddJob()
// calls.
void TestPrintHistory::listsNewestFirstWithStates() {
    Show();
    AddJob(QStringLiteral("Rose, red"), TPrintJobState::jsConfirmed, QString(), 2, 2);
    AddJob(QStringLiteral("Tulip, yellow"), TPrintJobState::jsFailed,
           QStringLiteral("Connection refused"));
    AddJob(QStringLiteral("Lily, white"), TPrintJobState::jsUncertain,
           QStringLiteral("The link broke"), 3, 1);
    AddJob(QStringLiteral("Daisy"), TPrintJobState::jsCancelled);
    AddJob(QStringLiteral("Iris"), TPrintJobState::jsPrinted);
    TInternalAsDialogForm* list = OpenList(meAll);
    QVERIFY(list);
    QCOMPARE(list->lblTitle->text(), QStringLiteral("Print History"));
    QCOMPARE(VisibleRows(list),
             (QStringList{QStringLiteral("Iris · Shelf text"), QStringLiteral("Daisy · Shelf text"),
                          QStringLiteral("Lily, white · Shelf text"),
                          QStringLiteral("Tulip, yellow · Shelf text"),
                          QStringLiteral("Rose, red · Shelf text")}));
    const QStringList details = VisibleRows(list, AsListRole::Detail);
    // Anchored at the start and ending with the separator, so the time has to be the first part of
    // the text and be followed by another.
    const QRegularExpression time(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d · "));
    for (const QString& detail : details)
        QVERIFY2(time.match(detail).hasMatch(), qPrintable(detail));
    // The time is the local one the job was queued at.
    const QDateTime queued = FForm->PrintJournal()->Entries().first().Queued;
    QVERIFY(details.first().startsWith(
        queued.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    // The end of each text is the state, the copies confirmed and asked, the error after a colon
    // if there is one, and the printer. "Lily, white", with 3 copies asked and 1 confirmed, reads
    // "uncertain 1/3: The link broke". A printed job still shows 0/1, as its copy was sent but not
    // confirmed.
    QVERIFY(details.at(0).endsWith(QStringLiteral(" · printed 0/1 · Virtual")));
    QVERIFY(details.at(1).endsWith(QStringLiteral(" · cancelled 0/1 · Virtual")));
    QVERIFY(details.at(2).endsWith(QStringLiteral(" · uncertain 1/3: The link broke · Virtual")));
    QVERIFY(details.at(3).endsWith(QStringLiteral(" · failed 0/1: Connection refused · Virtual")));
    QVERIFY(details.at(4).endsWith(QStringLiteral(" · confirmed 2/2 · Virtual")));
    QVERIFY(list->findChild<QLineEdit*>(QStringLiteral("edtListViewSearch"))->isVisible());
    SaveShot(list, QStringLiteral("print-history-list.png"));
}

// The expected rows are captions only, newest first, for the four jobs that filters() adds. They
// therefore run opposite to the order of its AddJob() calls.
void TestPrintHistory::filters_data() {
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("rows");
    const QString all = QStringLiteral("Print History");
    QTest::newRow("every state, no text")
        << int(meAll) << QString() << all
        << QStringList{"Rose, white", "Tulip", "Rose, red", "Lily"};
    QTest::newRow("text, any case")
        << int(meAll) << "ROSE" << all << QStringList{"Rose, white", "Rose, red"};
    // The search covers the whole row text, and all the jobs carry the template "Shelf text", so
    // all four remain.
    QTest::newRow("text of the template")
        << int(meAll) << "shelf" << all << QStringList{"Rose, white", "Tulip", "Rose, red", "Lily"};
    QTest::newRow("failed only") << int(meFailed) << QString() << "Print History: failed"
                                 << QStringList{"Rose, white", "Tulip"};
    QTest::newRow("failed and text") << int(meFailed) << "rose"
                                     << "Print History: failed" << QStringList{"Rose, white"};
    QTest::newRow("confirmed only")
        << int(meConfirmed) << QString() << "Print History: confirmed" << QStringList{"Rose, red"};
    // A state with no jobs still opens the list under its own title, just without rows.
    QTest::newRow("a state without jobs")
        << int(mePrinted) << QString() << "Print History: printed" << QStringList{};
}

// Combines both ways of narrowing: the state is picked in the menu before the list opens, and the
// text is then typed into the list's search box. For a row without a search text, no keys are
// sent.
void TestPrintHistory::filters() {
    QFETCH(int, entry);
    QFETCH(QString, search);
    QFETCH(QString, title);
    QFETCH(QStringList, rows);
    Show();
    AddJob(QStringLiteral("Lily"), TPrintJobState::jsCancelled);
    AddJob(QStringLiteral("Rose, red"), TPrintJobState::jsConfirmed, QString(), 1, 1);
    AddJob(QStringLiteral("Tulip"), TPrintJobState::jsFailed, QStringLiteral("No paper"));
    AddJob(QStringLiteral("Rose, white"), TPrintJobState::jsFailed, QStringLiteral("No paper"));
    TInternalAsDialogForm* list = OpenList(TMenuEntry(entry));
    QVERIFY(list);
    QCOMPARE(list->lblTitle->text(), title);
    QTest::keyClicks(list->findChild<QLineEdit*>(QStringLiteral("edtListViewSearch")), search);
    QStringList captions;
    // Cuts the template off again: "Rose, red · Shelf text" becomes "Rose, red".
    for (const QString& row : VisibleRows(list))
        captions << row.section(QStringLiteral(" · "), 0, 0);
    QCOMPARE(captions, rows);
}

void TestPrintHistory::listsTheNewestFiveHundred() {
    Show();
    // One job more than the list takes. With a limit of 500 that is 501 jobs: "Item 501" comes
    // first, "Item 2" is last at index 499, and "Item 1" is left out.
    const int count = TPrintHistory::MaxJobs + 1;
    for (int i = 1; i <= count; ++i)
        AddJob(QStringLiteral("Item %1").arg(i), TPrintJobState::jsConfirmed, QString(), 1, 1);
    TInternalAsDialogForm* list = OpenList(meAll);
    QVERIFY(list);
    QCOMPARE(list->lblTitle->text(), QStringLiteral("Print History (newest 500)"));
    QCOMPARE(list->lvData->count(), TPrintHistory::MaxJobs);
    QCOMPARE(list->lvData->item(0)->text(), QStringLiteral("Item %1 · Shelf text").arg(count));
    QCOMPARE(list->lvData->item(TPrintHistory::MaxJobs - 1)->text(),
             QStringLiteral("Item 2 · Shelf text"));
}

void TestPrintHistory::saysWhenThereIsNoJournal() {
    // A folder where the journal's file would be: it cannot be opened.
    QVERIFY(QDir().mkpath(TPrintJournal::DefaultPath(TFixedFolders(FDir->path()))));
    Show();
    // The window says once why jobs are not recorded.
    QTRY_VERIFY(Host(TAsDialogType::dtMessage));
    // A guarded pointer, because closing the dialog may delete it. The wait below accepts either
    // outcome, deleted or hidden.
    QPointer<TInternalAsDialogForm> error = Host(TAsDialogType::dtMessage);
    // The start-up message has to differ from the one the history gives further down; otherwise
    // the later check could be met by the first dialog.
    QVERIFY(error->lblMessage->text() != QStringLiteral("The print journal cannot be opened"));
    ClickCentre(error->btnOK);
    QTRY_VERIFY(!error || !error->isVisible());
    QVERIFY(!FForm->PrintJournal());
    TPrintHistory::Of(*FForm).Open();
    QTRY_VERIFY(Host(TAsDialogType::dtMessage));
    QCOMPARE(Host(TAsDialogType::dtMessage)->lblMessage->text(),
             QStringLiteral("The print journal cannot be opened"));
    // The message comes in place of the history, so neither the state menu nor a list may open
    // behind it.
    QVERIFY(!Host(TAsDialogType::dtMenu));
    QVERIFY(!Host(TAsDialogType::dtListView));
}

// The second job is the one looked at. Being the newer it is row 0, and the first is there to show
// that the whole list returns after Back.
void TestPrintHistory::detailsOfAJob() {
    Show();
    AddJob(QStringLiteral("Rose, red"), TPrintJobState::jsConfirmed, QString(), 1, 1);
    const qint64 id = AddJob(QStringLiteral("Tulip, yellow"), TPrintJobState::jsUncertain,
                             QStringLiteral("The link broke"), 4, 2);
    // Read back from the journal because AddJob() sets neither Queued nor Updated; the details
    // have to show the stored times.
    const TJournalEntry stored = *FForm->PrintJournal()->Entry(id);
    TInternalAsDialogForm* list = OpenList(meAll);
    QVERIFY(list);
    TInternalAsDialogForm* details = OpenDetails(list, 0);
    QVERIFY(details);
    QCOMPARE(details->lblTitle->text(), QStringLiteral("Tulip, yellow · Shelf text"));
    QCOMPARE(details->btnOK->Text(), QStringLiteral("Reprint"));
    QCOMPARE(details->btnCancel->Text(), QStringLiteral("Back"));
    const QMap<QString, QString> values = Values(details);
    const auto local = [](const QDateTime& time) {
        return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    };
    // A dash stands for a field the job does not have, here Profile, Reprint of and Reason, which
    // AddJob() leaves unset. Bytes sent is 0 because the job never went through the queue.
    const QMap<QString, QString> expected{{"State", "uncertain"},
                                          {"Error", "The link broke"},
                                          {"Item", "Tulip, yellow"},
                                          {"Item key", "TULIP"},
                                          {"Template", "Shelf text"},
                                          {"Copies confirmed / asked", "2 / 4"},
                                          {"Printer", "Virtual"},
                                          {"Printer address", FPrinter->Uri()},
                                          {"Queued", local(stored.Queued)},
                                          {"Updated", local(stored.Updated)},
                                          {"Language", "escpos"},
                                          {"Profile", "-"},
                                          {"Bytes sent", "0"},
                                          {"Source", "app"},
                                          {"Job", QString::number(id)},
                                          {"Reprint of", "-"},
                                          {"Reason", "-"}};
    QCOMPARE(values, expected);
    auto* picture = details->findChild<TAsPictureView*>(QStringLiteral("ctlTAsPictureView0"));
    QVERIFY(picture);
    // Both pictures are brought to one format first, since QImage treats pictures of different
    // formats as unequal even when their dots agree.
    QCOMPARE(picture->Picture().convertToFormat(QImage::Format_RGB32),
             QImage::fromData(stored.Picture).convertToFormat(QImage::Format_RGB32));
    SaveShot(details, QStringLiteral("print-history-details.png"));

    // Back: the list again, as it was searched.
    ClickCentre(details->btnCancel);
    QTRY_VERIFY(Host(TAsDialogType::dtListView));
    QCOMPARE(Host(TAsDialogType::dtListView)->lvData->count(), 2);
}

void TestPrintHistory::reprintNeedsAReason() {
    Show();
    const qint64 id =
        AddJob(QStringLiteral("Rose, red"), TPrintJobState::jsFailed, QStringLiteral("No paper"));
    TInternalAsDialogForm* list = OpenList(meAll);
    QVERIFY(list);
    TInternalAsDialogForm* details = OpenDetails(list, 0);
    QVERIFY(details);
    ClickCentre(details->btnOK);
    TInternalAsDialogForm* reason = nullptr;
    // Details and reason are dialogs of the same kind, so the wait also asks for a different
    // pointer. Without that it could succeed at once with the details dialog still showing.
    QTRY_VERIFY((reason = Host(TAsDialogType::dtInputQuery)) && reason != details);
    QCOMPARE(reason->lblTitle->text(), QStringLiteral("Reprint"));
    auto* box = reason->findChild<QPlainTextEdit*>(QStringLiteral("memText1"));
    QVERIFY(box);
    // Blank is no reason: the dialog stays and says so, and nothing is queued.
    QTest::keyClicks(box, QStringLiteral("   "));
    ClickCentre(reason->btnOK);
    auto* refusal = reason->findChild<QLabel*>(QStringLiteral("lblRefusal1"));
    QTRY_VERIFY(refusal && refusal->isVisible());
    QCOMPARE(refusal->text(), QStringLiteral("A value is required"));
    QVERIFY(reason->isVisible());
    // Still only the job added at the start; a reprint that had been queued would be a second
    // entry.
    QCOMPARE(FForm->PrintJournal()->Entries().size(), 1);
    SaveShot(reason, QStringLiteral("print-history-reason.png"));
    // Nor is it when asked for directly.
    QVERIFY_THROWS_EXCEPTION(TException, TPrintHistory::Of(*FForm).Reprint(id, "  ", 1));
    QCOMPARE(FForm->PrintJournal()->Entries().size(), 1);
    // Cancel goes back to the job.
    ClickCentre(reason->btnCancel);
    QTRY_VERIFY(Host(TAsDialogType::dtInputQuery) && Host(TAsDialogType::dtInputQuery) != reason);
    QCOMPARE(Host(TAsDialogType::dtInputQuery)->btnOK->Text(), QStringLiteral("Reprint"));
    QCOMPARE(FForm->PrintJournal()->Entries().size(), 1);
    // Checked at the printer as well: no label arrived through any of the refused or cancelled
    // attempts.
    QVERIFY(LabelJobs(FPrinterOut).isEmpty());
}

void TestPrintHistory::reprintPrintsTheSameLabel() {
    Show();
    // Printed on a printer no longer listed: the reprint goes to the one chosen now.
    TJournalEntry gone;
    // The entry is filled in by hand because AddJob() would give it the virtual printer's address.
    // With this other address, a reprint sent to the stored printer would not reach the virtual
    // one, and the wait for its log below would run out.
    gone.ItemCaption = QStringLiteral("Rose, red");
    gone.ItemKey = QStringLiteral("R1");
    gone.Template = QStringLiteral("Shelf text");
    gone.Printer = QStringLiteral("Old counter");
    gone.PrinterAddress = QStringLiteral("tcp://127.0.0.1:1");
    gone.CopiesAsked = 1;
    gone.State = TPrintJobState::jsFailed;
    gone.Error = QStringLiteral("Connection refused");
    gone.Picture = LabelPng(QStringLiteral("R1"));
    const qint64 id = FForm->PrintJournal()->Add(gone);
    TInternalAsDialogForm* list = OpenList(meAll);
    QVERIFY(list);
    TInternalAsDialogForm* details = OpenDetails(list, 0);
    QVERIFY(details);
    ClickCentre(details->btnOK);
    TInternalAsDialogForm* reason = nullptr;
    QTRY_VERIFY((reason = Host(TAsDialogType::dtInputQuery)) && reason != details);
    QTest::keyClicks(reason->findChild<QPlainTextEdit*>(QStringLiteral("memText1")),
                     QStringLiteral("Label torn"));
    ClickCentre(reason->btnOK);

    // The label travels over TCP to another process, so the test polls the printer's log, for up
    // to 20 seconds, instead of expecting the job right after the tap.
    QTRY_COMPARE_WITH_TIMEOUT(LabelJobs(FPrinterOut).size(), 1, 20000);
    // The log entry names its picture relative to the output folder.
    const QJsonObject printed = LabelJobs(FPrinterOut).first();
    const QImage picture(FPrinterOut + QLatin1Char('/') +
                         printed.value(QStringLiteral("png")).toString());
    QCOMPARE(DotDifference(picture, QImage::fromData(gone.Picture)), QString());

    // The printer can have logged the label before the queue is done with the job. Reading the
    // journal earlier could catch the new entry in a passing state.
    QTRY_VERIFY_WITH_TIMEOUT(FForm->PrintQueue().Idle(), 20000);
    TJournalFilter withPictures;
    // Asks the journal for the pictures too, which the byte comparison further down needs.
    withPictures.WithPictures = true;
    const QList<TJournalEntry> jobs = FForm->PrintJournal()->Entries(withPictures);
    QCOMPARE(jobs.size(), 2);
    // Newest first again: the reprint is first and the job it was made from is last.
    const TJournalEntry& again = jobs.first();
    QCOMPARE(again.ReprintOf, id);
    QCOMPARE(again.Reason, QStringLiteral("Label torn"));
    // The designed streams ask the printer nothing: sent whole is as far as it goes.
    QCOMPARE(again.State, TPrintJobState::jsPrinted);
    QCOMPARE(again.CopiesAsked, 1);
    // The same PNG bytes, not just a similar label: the stored picture is what gets printed again,
    // and nothing is drawn anew from the template.
    QCOMPARE(again.Picture, gone.Picture);
    QCOMPARE(again.ItemCaption, gone.ItemCaption);
    QCOMPARE(again.ItemKey, gone.ItemKey);
    QCOMPARE(again.Template, gone.Template);
    QCOMPARE(again.Printer, QStringLiteral("Virtual"));
    QCOMPARE(again.PrinterAddress, FPrinter->Uri());
    // The old job stays as it was.
    QCOMPARE(jobs.last().State, TPrintJobState::jsFailed);
    // Zero marks a job that is not a reprint, the case the details show as a dash.
    QCOMPARE(jobs.last().ReprintOf, 0);
    // The list comes back with the new job on top.
    QTRY_VERIFY(Host(TAsDialogType::dtListView));
    QCOMPARE(Host(TAsDialogType::dtListView)->lvData->count(), 2);
}

// Goes through the drawer's button; the other tests call TPrintHistory's Open() directly, so this
// is the one that covers the connection between the two.
void TestPrintHistory::drawerEntryOpensIt() {
    Show();
    FForm->OpenDrawer();
    auto* entry = FForm->findChild<QPushButton*>(QStringLiteral("btnPrintHistory"));
    QVERIFY(entry);
    QCOMPARE(entry->text(), QStringLiteral("Print History"));
    QTRY_VERIFY(entry->isVisible());
    ClickCentre(entry);
    QTRY_VERIFY(Host(TAsDialogType::dtMenu));
    QCOMPARE(Host(TAsDialogType::dtMenu)->lblTitle->text(), QStringLiteral("Print History"));
    // Choosing the entry also has to close the drawer, or it would stay open over the window.
    QTRY_VERIFY(!FForm->findChild<QWidget*>(QStringLiteral("rectDrawer"))->isVisible());
}

void TestPrintHistory::looks_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// The list, a job and the reason dialog in both looks, for a look by eye when asked for.
void TestPrintHistory::looks() {
    // The look is kept in static members of TAsDialog, which outlive the window and would carry
    // over into later tests. They are remembered here and put back at the end.
    QFETCH(bool, dark);
    const bool wasDark = TAsDialog::DarkTheme;
    const QRgb darkColor = TAsDialog::DarkThemeColor;
    const QString styleBook = TAsDialog::StyleBook;
    AppSettings().SetDarkTheme(dark);
    // The theme parameters have to be set before the login form applies the appearance, and both
    // before Show(), so that the window and its dialogs come up in the wanted look. The login form
    // is only needed for that one call and goes again at the end of the block.
    SetUpThemeParam(AppSettings());
    {
        TLoginForm login;
        login.ApplyAppearance();
    }
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    Show();
    AddJob(QStringLiteral("Rose, red, single stem"), TPrintJobState::jsConfirmed, QString(), 2, 2);
    AddJob(QStringLiteral("Tulip, yellow"), TPrintJobState::jsFailed,
           QStringLiteral("Connection refused"));
    AddJob(QStringLiteral("Lily, white"), TPrintJobState::jsUncertain,
           QStringLiteral("The link broke"), 3, 1);
    TInternalAsDialogForm* list = OpenList(meAll);
    QVERIFY(list);
    QCOMPARE(list->DarkTheme(), dark);
    SaveShot(FForm.get(), QStringLiteral("print-history-list-%1.png").arg(tag));
    // Newest first, row 1 is "Tulip, yellow", the failed job, so the picture of the details
    // includes an error text.
    TInternalAsDialogForm* details = OpenDetails(list, 1);
    QVERIFY(details);
    SaveShot(FForm.get(), QStringLiteral("print-history-details-%1.png").arg(tag));
    ClickCentre(details->btnOK);
    TInternalAsDialogForm* reason = nullptr;
    QTRY_VERIFY((reason = Host(TAsDialogType::dtInputQuery)) && reason != details);
    QCOMPARE(reason->DarkTheme(), dark);
    SaveShot(FForm.get(), QStringLiteral("print-history-reason-%1.png").arg(tag));
    // The window goes before the old look is put back, so no open dialog sees the change. The
    // reset in cleanup() then finds nothing left to do.
    FForm.reset();
    TAsDialog::DarkTheme = wasDark;
    TAsDialog::DarkThemeColor = darkColor;
    TAsDialog::StyleBook = styleBook;
}

QTEST_MAIN(TestPrintHistory)
#include "test_print_history.moc"
