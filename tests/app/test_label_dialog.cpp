// The label dialog of the main window, end to end: the real window and dialog, the reference
// back-office on a loopback port, and the real stikora-virtual-printer program over TCP as the
// printer, whose pictures and job log are read back.

#include "../barcodes/barcode_readers.h"
#include "../support/template_store.h"
#include "../support/virtual_printer_process.h"
#include "app_fixture.h"
#include "backoffice_server.h"

#include "app/label_dialog.h"
#include "app/main_form.h"
#include "background/visual_progress_form.h"
#include "data/mem_data_set.h"
#include "dialogs/as_dialog.h"
#include "dialogs/as_dialog_form.h"
#include "dialogs/as_input_controls.h"
#include "dialogs/as_rectangle.h"
#include "dialogs/controls/as_button.h"
#include "dialogs/controls/as_picture_view.h"
#include "platform/bluetooth_manager.h"
#include "platform/fixed_folders.h"
#include "platform/sound_player.h"
#include "printing/barcode_images.h"
#include "printing/label_renderer.h"
#include "printing/printer_status.h"
#include "printing/raster.h"
#include "service/rest_module.h"
#include "settings/app_settings.h"
#include "settings/device_utilities.h"
#include "spool/print_journal.h"
#include "spool/print_queue.h"
#include "templates/database_module.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

namespace {

// Records the sounds asked for instead of playing them.
class TRecordingSoundPlayer : public TSoundPlayer {
public:
    // The window owns the player it is given, so the test reads what was played through a list
    // that both sides share. `Show` passes in `FPlayed`, which outlives the window's player.
    explicit TRecordingSoundPlayer(std::shared_ptr<QStringList> played)
        : FPlayed(std::move(played)) {}
    void Play(const QString& fileName) override { *FPlayed << fileName; }

private:
    std::shared_ptr<QStringList> FPlayed;
};

// Paired devices the test adds while the window shows; each one's link goes to `Uri`.
class TPairingBluetooth : public TBluetoothManager {
public:
    // Public and read afresh on each `PairedDevices` call, so a test that keeps its own pointer to
    // the manager can pair a device after the window has been shown.
    QList<TPairedDevice> Paired;
    QString Uri;
    bool AdapterConnected() const override { return true; }
    QList<TPairedDevice> PairedDevices() const override { return Paired; }
    // Opens a plain network socket to `Uri` whichever device and service are asked for, so no
    // radio is needed and the test decides where a label sent to a paired device ends up.
    std::unique_ptr<TPrinterSocket> CreateRfcommSocket(const TPairedDevice&,
                                                       const QString&) override {
        return CreateNetworkSocket(Uri);
    }
};

// Each line describes one printed field, starting with the record field's name and ending with its
// barcode type. The Code 128 template encodes the item's `Barcode` and the QR template its `No`;
// the tests that read a printed code back compare it with those same fields.
const QString kTextFields =
    QStringLiteral("Description,30,CENTER,NORMAL,NONE\r\n"
                   "No,20,LEFT,THIN,NONE\r\nPrice,30,RIGHT,NORMAL,NONE\r\n");
const QString kCode128Fields = QStringLiteral("Description,24,CENTER,NORMAL,NONE\r\n"
                                              "Barcode,20,CENTER,NORMAL,Code128\r\n");
const QString kQrFields = QStringLiteral("Description,24,CENTER,NORMAL,NONE\r\n"
                                         "No,20,CENTER,NORMAL,QRCode\r\n");
// Row of each template in the window's list (ordered as stored), and its ID.
enum TTemplateRow { trText = 0, trCode128 = 1, trQr = 2 };
// Indexed by `TTemplateRow`, so the order here must follow the enum. The IDs differ from the rows,
// which keeps a row number from passing for an ID. The text template's 3 is also written out in
// the SQL of `findsItsTemplateAgainByName_data`, where 30 is taken as its new ID and so has to
// stay unused here.
const int kTemplateIds[] = {3, 7, 9};

// Reads the whole log anew on each call, because the printer program goes on writing while the
// tests poll it. A log that does not exist yet gives an empty list, which is how a test sees that
// nothing was printed. A line that is not valid JSON becomes an empty object rather than an error.
QList<QJsonObject> ReadLog(const QString& folder) {
    QList<QJsonObject> lines;
    QFile log(folder + QStringLiteral("/jobs.jsonl"));
    if (!log.open(QIODevice::ReadOnly))
        return lines;
    while (!log.atEnd()) {
        const QByteArray line = log.readLine().trimmed();
        if (!line.isEmpty())
            lines << QJsonDocument::fromJson(line).object();
    }
    return lines;
}

// Keeps the jobs that produced a picture, in the order they were logged. A job with no "height"
// reads as 0 and is dropped, so a bare feed or a half-written log line is not counted as a label.
QList<QJsonObject> LabelJobs(const QList<QJsonObject>& jobs) {
    QList<QJsonObject> labels;
    for (const QJsonObject& job : jobs)
        if (job.value(QStringLiteral("height")).toInt() > 0)
            labels << job;
    return labels;
}

// A missing key, or a value that is not an array, gives an empty list.
QStringList Strings(const QJsonValue& value) {
    QStringList strings;
    for (const QJsonValue item : value.toArray())
        strings << item.toString();
    return strings;
}

// Where a printed picture differs from the label thresholded as the language does and enlarged
// to the print width; empty when every dot matches. Rows and columns the language adds or drops
// at the edges (band padding, packed bytes) must be blank.
QString RasterDifference(const QImage& printed, const QImage& label, qint32 printWidth,
                         TDotPolarity polarity = TDotPolarity::dpDarkIsOne) {
    if (printed.isNull() || label.isNull())
        return QStringLiteral("no picture");
    // The same geometry and dot-row code that the test links from the application gives the
    // expected dots, so the comparison is dot for dot and needs no tolerance for scaling or
    // thresholding.
    const TRasterGeometry geometry(label, printWidth);
    // Rounded up to whole bytes: 900 dots need (900 + 7) / 8 = 113 bytes, of which the last holds
    // 4 used bits.
    const qint64 bytesPerRow = (geometry.ScaledWidth + 7) / 8;
    TDotRows rows(label, geometry.Scale, polarity);
    const QImage grey = printed.convertToFormat(QImage::Format_Grayscale8);
    // A printed picture may be up to 7 dots narrower than the scaled label, which is what cutting
    // the row to whole bytes can cost: for 900 dots, 893 to 900 are accepted, and 112 full bytes
    // give 896. It may be taller than the label but not shorter, since extra rows at the end are
    // checked to be blank below.
    if (grey.width() > geometry.ScaledWidth || grey.width() < geometry.ScaledWidth - 7 ||
        grey.height() < geometry.ScaledHeight)
        return QStringLiteral("printed %1x%2, expected %3x%4")
            .arg(grey.width())
            .arg(grey.height())
            .arg(geometry.ScaledWidth)
            .arg(geometry.ScaledHeight);
    std::vector<uchar> packed(static_cast<std::size_t>(bytesPerRow));
    for (int y = 0; y < grey.height(); ++y) {
        // Goes from the printed row back to the label row it was enlarged from. With a scale of 2,
        // printed rows 6 and 7 both come from label row 3.
        const int sourceY = int(y / geometry.Scale);
        // Rows past the label's end are not packed. The buffer then still holds the last label
        // row, so the dot loop must test `sourceY` again before it reads a bit.
        if (sourceY < rows.SourceHeight())
            rows.Pack(sourceY, bytesPerRow, packed.data());
        for (int x = 0; x < grey.width(); ++x) {
            bool expected = false;
            if (sourceY < rows.SourceHeight()) {
                // The leftmost dot is the highest bit of its byte: dot 10 is in byte 1 under the
                // mask 0x80 >> 2 = 0x20.
                const bool bit = packed[std::size_t(x / 8)] & (0x80 >> (x % 8));
                // The printed picture is dark on light whatever the language, so for a language in
                // which a set bit means a light dot the bit is turned round before the comparison.
                expected = polarity == TDotPolarity::dpDarkIsOne ? bit : !bit;
            }
            if ((qGray(grey.pixel(x, y)) < 128) != expected)
                return QStringLiteral("dot %1,%2 differs").arg(x).arg(y);
        }
    }
    return {};
}

} // namespace

// Each test sets its options, calls `Show`, opens the dialog from the template list and types into
// a search box. The text goes to the back-office, the answer fills the item list, the chosen item
// is drawn in the preview, and Print hands that label to the window's queue. The queue sends it to
// the printer program, which writes pictures and a job log that the tests read back. `init` and
// `cleanup` give every test its own folder, server, printer and settings. Most of this is
// asynchronous, hence the many `QTRY_` checks.
class TestLabelDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void printsThePreview_data();
    void printsThePreview();
    void printWaitsForTheChosenItemsLabel();
    void autoprintsOnlyAnExactMatch_data();
    void autoprintsOnlyAnExactMatch();
    void printCountAndLineFeed();
    void otherLanguagesHaveNoFeed_data();
    void otherLanguagesHaveNoFeed();
    void cancelPrintsNothing();
    void searchBoxes_data();
    void searchBoxes();
    void twoBoxesSearchTogether();
    void listsAtMostFifty();
    void noResultPlaysTheSound();
    void enterSearchesAtOnceAndTheNextScanReplaces();
    void handTypedNumberIsSearchedWhole();
    void failedSearchIsSaidInTheDialog();
    void failedCaptionKeepsTheOthersOnTheirRecords();
    void printerFailureShowsTheError_data();
    void printerFailureShowsTheError();
    void printsOnTheChosenPrinterAfterPairing();
    void findsItsTemplateAgainByName_data();
    void findsItsTemplateAgainByName();
    void overlappingSearchesShowTheLatest();
    void feedTypeOpensOnTheStoredOne_data();
    void feedTypeOpensOnTheStoredOne();
    void feedTestPrintsTheSample();
    void printsWithTheChosenProfile();
    void previewFollowsTheWindow_data();
    void previewFollowsTheWindow();
    void everyScanPrintsItsOwnLabelInOrder();
    void failedJobWaitsForTheOperator();
    void brokenLinkIsRetriedFromTheDialog();
    void jobsLeftUnprintedAreOfferedAtTheNextStart();

private:
    // Options given by a caller replace the default list instead of adding to it, so a test that
    // passes its own starts the printer without `--status-byte`.
    void StartPrinter(const QStringList& options = {QStringLiteral("--status-byte")});
    // A printer that confirms each label: TSPL on 50 x 25 mm labels.
    void UseConfirmingPrinter();
    // Scans `code` as a keyboard-wedge scanner does: 10 ms a key, then Enter.
    void Scan(QLineEdit* box, const QString& code);
    // Settings that the window reads while it opens, such as the printer list, must be made before
    // this call. Without an argument the window gets no Bluetooth.
    void Show(std::shared_ptr<TBluetoothManager> bluetooth = std::make_shared<TNoBluetooth>());
    // Gives null when no dialog of that kind is open, which the tests use both to poll for a
    // dialog and to check that no message box came up.
    TInternalAsDialogForm* Host(TAsDialogType kind) const { return DialogOver(FForm.get(), kind); }
    TInternalAsDialogForm* OpenDialog(int row) { return OpenFromItemMenu(FForm.get(), row, 0); }
    // Types into the search box of parameter `index` and waits for the search's answer.
    void Search(TInternalAsDialogForm* host, const QString& text, int index = 0);
    // The parameter captions of an input dialog, in order.
    QStringList Captions(TInternalAsDialogForm* host) const;
    // The control of the parameter named `name`; none when the dialog has no such parameter.
    template <typename T> T* Control(TInternalAsDialogForm* host, const QString& name) const;
    // The parameter's number in the dialog, from 0. The search boxes come first, so box 0 is the
    // first search box whenever the settings name at least one.
    template <typename T> T* Control(TInternalAsDialogForm* host, int index) const;
    QComboBox* Items(TInternalAsDialogForm* host) const;
    TAsPictureView* Preview(TInternalAsDialogForm* host) const;
    // The item records the back-office answers for `search`, read with a client of our own.
    std::unique_ptr<TMemDataSet> Found(const QString& search);
    // The label of record `recNo` of `items` on template `row`, drawn with its pictures.
    QImage Expected(int row, TMemDataSet& items, int recNo);
    QStringList ComboTexts(QComboBox* combo) const;
    // The caption the item list shows for the current record of `items`.
    static QString ItemCaption(const TDataSet& items);
    // The feed lines as saved in the settings file.
    int StoredFeedLines() const;
    // Waits until the queue has printed, and checks that the dialog waits for the next scan.
    void ExpectReadyForNextScan(const QPointer<TInternalAsDialogForm>& host);
    void SaveShot(QWidget* widget, const QString& name) const;

    // Holds everything a test writes: the settings, the template store, the back-office database
    // and the printer's output. It has to outlive the objects that use those files, so `cleanup`
    // resets it last.
    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<TBackOfficeServer> FServer;
    std::unique_ptr<TRestModule> FClient;
    std::unique_ptr<TRestModule> FCheckClient;
    std::unique_ptr<TVirtualPrinterProcess> FPrinter;
    QString FPrinterOut;
    // Kept apart from the server so that the clients still have an address after a test has
    // destroyed `FServer`; their requests then fail to connect.
    quint16 FPort = 0;
    std::shared_ptr<QStringList> FPlayed;
    std::unique_ptr<TMainForm> FForm;
};

// Runs before each test. The order matters: `StartAsFresh` prepares the settings in the new folder
// before anything is stored in them, the server listens before a client can ask for its port, and
// the printer runs before its address is known. A check that fails here keeps the test function
// from running.
void TestLabelDialog::init() {
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    StartAsFresh(FDir->path());
    FServer = std::make_unique<TBackOfficeServer>(FDir->filePath(QStringLiteral("office.db")));
    // Port 0 lets the system pick a free one, so test programs running side by side do not
    // collide.
    FPort = FServer->Listen(0);
    // The port and the search parameters are read when the function is called, not when the client
    // is made. Tests that change the stored procedure's parameter names after `init` rely on this.
    const auto settings = [this] {
        return TServiceSettings{QStringLiteral("127.0.0.1:%1").arg(FPort),
                                QStringLiteral("GetItems"),
                                AppSettings().StoredProcedureParamName(), QString(), QString()};
    };
    FClient = std::make_unique<TRestModule>(settings);
    FClient->SetTimeoutMs(10000);
    // The window's client is busy on workers while the test looks items up: one of our own.
    FCheckClient = std::make_unique<TRestModule>(settings);
    FCheckClient->SetTimeoutMs(10000);
    FPlayed = std::make_shared<QStringList>();
    FPrinterOut = FDir->filePath(QStringLiteral("printed"));
    QVERIFY(QDir().mkpath(FPrinterOut));
    StartPrinter();
    // Index 0 is the single "Virtual" entry that `StartPrinter` has just stored; -1 would mean
    // that no printer is selected.
    AppSettings().SetSelectedPrinter(0);
    // The print width in dots with which the label tests call `RasterDifference`. The automatic
    // width is turned off so that it stays 900; a change here has to be made in those calls too.
    AppSettings().SetPrintMultiplier(900);
    AppSettings().SetPrintMultiplierAuto(false);
}

// The window goes first because it holds a bare pointer to `FClient` and may still have jobs for
// the printer. The folder goes last, after the server and the printer that keep files in it.
void TestLabelDialog::cleanup() {
    FForm.reset();
    FPrinter.reset();
    FCheckClient.reset();
    FClient.reset();
    FServer.reset();
    FDir.reset();
}

void TestLabelDialog::StartPrinter(const QStringList& options) {
    // Ends the old process before the new one starts. Assigning the new one directly would build
    // it first, and for a moment two printers would write to the same output folder and log.
    FPrinter.reset();
    FPrinter = std::make_unique<TVirtualPrinterProcess>(FPrinterOut, options);
    QVERIFY2(FPrinter->Listening(), "the printer did not say where it listens");
    // A new process may listen at another address, so the setting is written again under the same
    // name. A window that is already open does not learn of it from this:
    // `brokenLinkIsRetriedFromTheDialog` calls `LoadPrinters` for that.
    AppSettings().SetNetworkPrinters(QStringLiteral("Virtual|") + FPrinter->Uri());
}

void TestLabelDialog::UseConfirmingPrinter() {
    AppSettings().SetPrintCommandType(int(TPrinterLanguage::plTspl));
    AppSettings().SetPrinterProfile(QStringLiteral("label-50x25-203"));
}

void TestLabelDialog::Scan(QLineEdit* box, const QString& code) {
    QTest::keyClicks(box, code, Qt::NoModifier, 10);
    QTest::keyClick(box, Qt::Key_Return);
}

void TestLabelDialog::Show(std::shared_ptr<TBluetoothManager> bluetooth) {
    // Writes a new template store with the three templates in `TTemplateRow` order. The two
    // numbers after the name give a label 350 high and 450 wide.
    const QString store = MakeStore(
        *FDir, {Template(kTemplateIds[trText], QStringLiteral("Shelf text"), 350, 450, kTextFields),
                Template(kTemplateIds[trCode128], QStringLiteral("Shelf Code 128"), 350, 450,
                         kCode128Fields),
                Template(kTemplateIds[trQr], QStringLiteral("Shelf QR"), 350, 450, kQrFields)});
    FForm =
        std::make_unique<TMainForm>(std::move(bluetooth), std::make_unique<TDatabaseModule>(store));
    // A bare pointer: the fixture keeps the client and must destroy the window before it.
    FForm->SetRestModule(FClient.get());
    FForm->SetSoundPlayer(std::make_unique<TRecordingSoundPlayer>(FPlayed));
    // The virtual printer answers each job at once: a short wait for more is enough.
    FForm->SetPrinterTimeouts(1000, 0);
    FForm->show();
    // `OpenDialog` clicks and the focus checks need a window that is really on the screen, so the
    // call waits until it is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
}

// Walks `lblCaption0`, `lblCaption1` and so on up to the first number that is missing. The
// position in the list is therefore the parameter's index, which `Control` by name builds on.
QStringList TestLabelDialog::Captions(TInternalAsDialogForm* host) const {
    QStringList captions;
    for (int i = 0;; ++i) {
        const auto* caption = host->findChild<QLabel*>(QStringLiteral("lblCaption%1").arg(i));
        if (!caption)
            return captions;
        captions << caption->text();
    }
}

// Finds the control by the "ctl" prefix of its object name and by its `tag`, which holds the
// parameter's index. The prefix matters because one parameter can have other child widgets of the
// same class.
template <typename T> T* TestLabelDialog::Control(TInternalAsDialogForm* host, int index) const {
    for (T* control : host->findChildren<T*>())
        if (control->objectName().startsWith(QLatin1String("ctl")) &&
            control->property("tag").toInt() == index)
            return control;
    return nullptr;
}

template <typename T>
T* TestLabelDialog::Control(TInternalAsDialogForm* host, const QString& name) const {
    // Turns a name into an index by way of its caption, so tests need not count parameters. With
    // one search box, Item is 1, Feed Type 2 and Print Count 3; in a language without Feed Type,
    // Print Count moves up to 2. When two captions are equal the first one wins.
    const int index = int(Captions(host).indexOf(InputCaptionText(name)));
    return index < 0 ? nullptr : Control<T>(host, index);
}

QComboBox* TestLabelDialog::Items(TInternalAsDialogForm* host) const {
    return Control<QComboBox>(host, QStringLiteral("Item"));
}

TAsPictureView* TestLabelDialog::Preview(TInternalAsDialogForm* host) const {
    return Control<TAsPictureView>(host, QStringLiteral("Label Preview"));
}

// Types without Enter, so the search starts when the pause after the last key is over. This
// returns as soon as `tmrSearchBox` fires, before the answer has to be there, so callers poll the
// item list or the preview afterwards. A check that fails in here ends this helper and marks the
// test as failed, but does not return from the test itself.
void TestLabelDialog::Search(TInternalAsDialogForm* host, const QString& text, int index) {
    auto* box = Control<QLineEdit>(host, index);
    QVERIFY(box);
    // Set up before the first key, so that the timeout cannot be missed. The wait fails after 5
    // seconds without one.
    QSignalSpy reported(host->findChild<QTimer*>(QStringLiteral("tmrSearchBox")), &QTimer::timeout);
    // Selected text is replaced by what is typed, so a second search in the same box does not add
    // to the first.
    box->selectAll();
    QTest::keyClicks(box, text);
    QVERIFY(reported.wait(5000));
}

// `GetData` returns a reference to a data set the client keeps, so the records are copied into one
// that the caller owns. A test can then hold one result while it asks for another, as
// `twoBoxesSearchTogether` does.
std::unique_ptr<TMemDataSet> TestLabelDialog::Found(const QString& search) {
    auto copy = std::make_unique<TMemDataSet>();
    TMemDataSet& answer = FCheckClient->GetData(search);
    // The fields are defined before `Open`, in the answer's order. The loop below collects the
    // values in that same order, which is what matches each value to its field.
    for (int i = 0; i < answer.FieldCount(); ++i)
        copy->AddField(answer.Fields(i).FieldName(), answer.Fields(i).DataType());
    copy->Open();
    for (answer.First(); !answer.Eof(); answer.Next()) {
        QVariantList values;
        for (int i = 0; i < answer.FieldCount(); ++i)
            values << answer.Fields(i).Value();
        copy->AppendRecord(values);
    }
    return copy;
}

// Joins the fields named in the display setting for the record the data set stands on, so the
// caller has to move it to the right record first.
QString TestLabelDialog::ItemCaption(const TDataSet& items) {
    return TDatabaseModule::GetDataValuesConcatted(
        items, AppSettings().SearchItemDisplayField().split(QLatin1Char(',')));
}

// Loads a second settings object from the same folder instead of asking `AppSettings()`. It
// therefore sees what was saved to the file and not a value that was just set in memory.
int TestLabelDialog::StoredFeedLines() const {
    TAppSettings stored(std::make_shared<TFixedFolders>(FDir->path()), nullptr);
    stored.Load();
    return stored.FeedLines();
}

// Draws the label the preview should show, from the test's own lookup and without the dialog.
// `recNo` counts from 1, while the item list counts from 0. When the template is not found the
// result is an empty image, which `RasterDifference` reports as "no picture".
QImage TestLabelDialog::Expected(int row, TMemDataSet& items, int recNo) {
    const std::unique_ptr<TPrintLabels> labels =
        FForm->Store().GetTemplateAsPrintLabels(kTemplateIds[row], items, recNo);
    if (!labels)
        return {};
    if (labels->HasBarcode()) {
        // Barcode pictures arrive asynchronously, so a local event loop runs until they are there.
        // A failure ends the loop as well; otherwise the test would hang here instead of failing
        // at its comparison.
        QEventLoop loop;
        TBarcodeImagesOptions options;
        options.Context = &loop;
        options.OnFailure = [&loop](int, const QString&) {
            loop.quit();
        };
        GetBarcodesOnline(*labels, options, [&loop] { loop.quit(); });
        loop.exec();
    }
    return PrintLabelsToBitmap(*labels);
}

QStringList TestLabelDialog::ComboTexts(QComboBox* combo) const {
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

void TestLabelDialog::ExpectReadyForNextScan(const QPointer<TInternalAsDialogForm>& host) {
    // The label went into the queue, and the dialog stays for the next scan: its first search
    // box has the focus, with the code selected so that the next one replaces it.
    QTRY_VERIFY_WITH_TIMEOUT(FForm->PrintQueue().Idle(), 20000);
    // `host` is a `QPointer` and turns null when the dialog is deleted, so this tells a dialog
    // that stayed open from one that closed after printing.
    QVERIFY(host && host->isVisible());
    QCOMPARE(Host(TAsDialogType::dtInputQuery), host.data());
    // The focus and the selection are checked when there is a search box with text in it; a dialog
    // without search boxes passes on being open alone.
    if (auto* box = Control<QLineEdit>(host, 0); box && !box->text().isEmpty()) {
        QVERIFY(box->hasFocus());
        QCOMPARE(box->selectedText(), box->text());
    }
}

// Does nothing unless `STIKORA_SCREENSHOTS` names a folder, so the pictures have no part in
// whether a test passes.
void TestLabelDialog::SaveShot(QWidget* widget, const QString& name) const {
    const QString shots = qEnvironmentVariable("STIKORA_SCREENSHOTS");
    if (!shots.isEmpty() && widget)
        widget->grab().save(shots + QLatin1Char('/') + name);
}

void TestLabelDialog::printsThePreview_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("search");
    // Position in the item list, from 0: a pick of 3 is record 4 of the search's answer.
    QTest::addColumn<int>("pick");
    QTest::addColumn<QString>("barcodeField");
    QTest::newRow("text") << int(trText) << "tulip" << 3 << QString();
    QTest::newRow("Code 128") << int(trCode128) << "rose" << 1 << "Barcode";
    QTest::newRow("QR") << int(trQr) << "lily" << 4 << "No";
}

// Checks the chain in two steps against one reference. `Expected` draws the label from a separate
// lookup; first the preview must equal it, then the printed picture must equal it enlarged to 900
// dots. For the barcode templates the code is also read from the printed picture and compared with
// the item's field.
void TestLabelDialog::printsThePreview() {
    QFETCH(int, row);
    QFETCH(QString, search);
    QFETCH(int, pick);
    QFETCH(QString, barcodeField);
    Show();
    QPointer<TInternalAsDialogForm> host = OpenDialog(row);
    QVERIFY(host);
    QCOMPARE(host->lblTitle->text(), FForm->findChild<QListWidget*>()->item(row)->text());
    QCOMPARE(host->btnOK->Text(), QStringLiteral("Print"));
    Search(host, search);
    QComboBox* items = Items(host);
    QTRY_VERIFY(items->count() > pick);
    // The first item is selected on its own as soon as the list fills, so the test picks another
    // one to see that the choice reaches the print.
    QCOMPARE(items->currentIndex(), 0);
    items->setCurrentIndex(pick);
    const std::unique_ptr<TMemDataSet> found = Found(search);
    const QImage expected = Expected(row, *found, pick + 1);
    // Both images are brought to one format first, because images with the same pixels in
    // different formats do not compare as equal.
    QTRY_COMPARE(Preview(host)->Picture().convertToFormat(QImage::Format_ARGB32),
                 expected.convertToFormat(QImage::Format_ARGB32));
    SaveShot(host, QStringLiteral("label-dialog-%1.png").arg(QTest::currentDataTag()));

    ClickCentre(host->btnOK);
    // Each try reads the log again, until the printer program has written the job or 20 seconds
    // are over.
    QTRY_COMPARE_WITH_TIMEOUT(LabelJobs(ReadLog(FPrinterOut)).size(), 1, 20000);
    const QJsonObject job = LabelJobs(ReadLog(FPrinterOut)).at(0);
    QCOMPARE(job.value(QStringLiteral("language")).toString(), QStringLiteral("escpos"));
    QVERIFY(Strings(job.value(QStringLiteral("problems"))).isEmpty());
    const QImage printed(FPrinterOut + QLatin1Char('/') +
                         job.value(QStringLiteral("png")).toString());
    QCOMPARE(RasterDifference(printed, expected, 900), QString());
    if (!barcodeField.isEmpty()) {
        found->SetRecNo(pick + 1);
        QCOMPARE(ReadWithZxing(printed, row == trQr ? TPrintLabelBarcodeType::QRCode
                                                    : TPrintLabelBarcodeType::Code128),
                 found->FieldByName(barcodeField).AsString());
    }
    ExpectReadyForNextScan(host);
}

// A Print pressed after another item is chosen but before its label is drawn (a slow barcode
// service) prints nothing: never the label of the item shown before.
void TestLabelDialog::printWaitsForTheChosenItemsLabel() {
    Show();
    QPointer<TInternalAsDialogForm> host = OpenDialog(trCode128);
    QVERIFY(host);
    Search(host, QStringLiteral("rose"));
    QComboBox* items = Items(host);
    QTRY_VERIFY(items->count() > 1);
    // The first item's label has to be on show before the service goes silent, or there would be
    // no earlier picture that Print could take by mistake.
    QTRY_VERIFY(!Preview(host)->Picture().isNull());
    // From here on the barcode service takes every request and answers none.
    QTcpServer silent;
    // Nobody takes the connections from this server, so the requests are accepted by the system
    // and then stay open without an answer.
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    AppSettings().SetBarcodeService(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()));
    items->setCurrentIndex(1);
    // Checked without waiting: choosing an item must clear the old picture at once, not when the
    // new one arrives.
    QVERIFY(Preview(host)->Picture().isNull());
    // Waits until the request for the new label is really on its way, so the click below falls in
    // the gap between the choice and the picture.
    QTRY_VERIFY(silent.hasPendingConnections());
    ClickCentre(host->btnOK);
    QVERIFY(host);
    QVERIFY(host->isVisible());
    // Once the label is there, Print prints that one.
    AppSettings().SetBarcodeService(QString());
    // Choosing the entry that is already current would send no change signal. Going to 0 and back
    // to 1 makes the dialog ask for the label again, now from the normal service.
    items->setCurrentIndex(0);
    items->setCurrentIndex(1);
    const std::unique_ptr<TMemDataSet> found = Found(QStringLiteral("rose"));
    QTRY_VERIFY(!Preview(host)->Picture().isNull());
    ClickCentre(host->btnOK);
    // A total of one label also shows that the first click printed nothing. The barcode check
    // below shows that the one label belongs to record 2.
    QTRY_COMPARE_WITH_TIMEOUT(LabelJobs(ReadLog(FPrinterOut)).size(), 1, 20000);
    const QImage printed(
        FPrinterOut + QLatin1Char('/') +
        LabelJobs(ReadLog(FPrinterOut)).at(0).value(QStringLiteral("png")).toString());
    found->SetRecNo(2);
    QCOMPARE(ReadWithZxing(printed, TPrintLabelBarcodeType::Code128),
             found->FieldByName(QStringLiteral("Barcode")).AsString());
    ExpectReadyForNextScan(host);
}

void TestLabelDialog::autoprintsOnlyAnExactMatch_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("search"); // "No" or "Barcode": that field of the first peony
    QTest::addColumn<bool>("prints");
    QTest::newRow("text, by item number") << int(trText) << "No" << true;
    QTest::newRow("Code 128, by barcode") << int(trCode128) << "Barcode" << true;
    QTest::newRow("QR, by item number") << int(trQr) << "No" << true;
    // A word that finds several items names none of them: the list waits for a choice.
    QTest::newRow("a word finding several") << int(trText) << "peony" << false;
}

// Autoprint prints only the item the scan names, never the first of several hits.
void TestLabelDialog::autoprintsOnlyAnExactMatch() {
    QFETCH(int, row);
    QFETCH(QString, search);
    QFETCH(bool, prints);
    const std::unique_ptr<TMemDataSet> peonies = Found(QStringLiteral("peony"));
    QVERIFY(peonies->RecordCount() > 1);
    peonies->SetRecNo(1);
    // For the rows that print, the column names a field, and the first peony's value in it is what
    // gets scanned. For the last row it is the search word itself.
    const QString scanned = prints ? peonies->FieldByName(search).AsString() : search;
    AppSettings().SetAutoprint(true);
    Show();
    QPointer<TInternalAsDialogForm> host = OpenDialog(row);
    QVERIFY(host);
    Search(host, scanned);
    if (!prints) {
        // Compares the whole answer with the list, which works as long as the word finds no more
        // items than the fifty that the list shows.
        QTRY_COMPARE(Items(host)->count(), peonies->RecordCount());
        QTRY_VERIFY(!Preview(host)->Picture().isNull());
        // Nothing signals that a print did not happen, so the test gives a wrong one 1.5 seconds
        // to reach the log.
        QTest::qWait(1500);
        QVERIFY(LabelJobs(ReadLog(FPrinterOut)).isEmpty());
        QVERIFY(host && host->isVisible());
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(LabelJobs(ReadLog(FPrinterOut)).size(), 1, 20000);
    const std::unique_ptr<TMemDataSet> found = Found(scanned);
    const QJsonObject job = LabelJobs(ReadLog(FPrinterOut)).at(0);
    const QImage printed(FPrinterOut + QLatin1Char('/') +
                         job.value(QStringLiteral("png")).toString());
    QCOMPARE(RasterDifference(printed, Expected(row, *found, 1), 900), QString());
    QVERIFY(!Host(TAsDialogType::dtMessage));
    ExpectReadyForNextScan(host);
}

void TestLabelDialog::printCountAndLineFeed() {
    // Starts from 0 so that the 1 found in the settings file at the end can be traced to the
    // choice made in the dialog.
    AppSettings().SetFeedLines(0);
    Show();
    QPointer<TInternalAsDialogForm> host = OpenDialog(trText);
    QVERIFY(host);
    // Entry 1 of None, LineFeed, FormFeed and GapFeed, so LineFeed.
    Control<QComboBox>(host, QStringLiteral("Feed Type"))->setCurrentIndex(1);
    auto* count = Control<QLineEdit>(host, QStringLiteral("Print Count"));
    QVERIFY(count);
    count->setText(QStringLiteral("3"));
    Search(host, QStringLiteral("tulip"));
    QTRY_VERIFY(Items(host)->count() > 0);
    QTRY_VERIFY(!Preview(host)->Picture().isNull());
    ClickCentre(host->btnOK);
    // The print runs in the queue, shown in the dialog, which covers nothing and stays open.
    auto* line = host->findChild<QLabel*>(QStringLiteral("lblPrintQueue"));
    QVERIFY(line);
    // The queue's line carries its state in the tool tip. It is polled while the copies are
    // printing, for a text that starts with "printing " and ends with the total of 3.
    QTRY_VERIFY(line->toolTip().startsWith(QStringLiteral("printing ")) &&
                line->toolTip().endsWith(QStringLiteral("/3")));
    QVERIFY(line->isVisible());
    QVERIFY(host->findChild<QPushButton*>(QStringLiteral("btnQueueStop"))->isVisible());
    for (QWidget* window : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<TVisualProgressForm*>(window) || !window->isVisible());
    SaveShot(host, QStringLiteral("label-print-queue.png"));
    ExpectReadyForNextScan(host);
    const QList<QJsonObject> jobs = ReadLog(FPrinterOut);
    // Three copies and one feed. The feed is a job of its own in the log, which is why `ReadLog`
    // is used here and not `LabelJobs`.
    QCOMPARE(jobs.size(), 4);
    const int bytes = jobs.at(0).value(QStringLiteral("bytes")).toInt();
    for (int copy = 0; copy < 3; ++copy) {
        // One connection: each copy starts where the one before ended.
        QCOMPARE(jobs.at(copy).value(QStringLiteral("offset")).toInt(), copy * bytes);
        QCOMPARE(jobs.at(copy).value(QStringLiteral("bytes")).toInt(), bytes);
        QVERIFY(jobs.at(copy).value(QStringLiteral("height")).toInt() > 0);
    }
    // The feed starts at offset 0 again, so it came over a new connection. Its 3 bytes are the two
    // of ESC @, which resets the printer, and one LF.
    const QJsonObject& feed = jobs.at(3);
    QCOMPARE(feed.value(QStringLiteral("offset")).toInt(), 0);
    QCOMPARE(feed.value(QStringLiteral("bytes")).toInt(), 3);
    QCOMPARE(Strings(feed.value(QStringLiteral("commands"))), (QStringList{"ESC @", "LF"}));
    QCOMPARE(StoredFeedLines(), 1);
}

void TestLabelDialog::otherLanguagesHaveNoFeed_data() {
    QTest::addColumn<int>("commandType");
    QTest::addColumn<QString>("language");
    QTest::newRow("TSPL") << 1 << "tspl";
    QTest::newRow("CPCL") << 2 << "cpcl";
}

void TestLabelDialog::otherLanguagesHaveNoFeed() {
    QFETCH(int, commandType);
    QFETCH(QString, language);
    AppSettings().SetPrintCommandType(commandType);
    // A feed is set although these languages offer none, to show that it leads neither to a second
    // job nor to a Feed Type parameter.
    AppSettings().SetFeedLines(2);
    Show();
    QPointer<TInternalAsDialogForm> host = OpenDialog(trText);
    QVERIFY(host);
    QVERIFY(!Captions(host).contains(InputCaptionText(QStringLiteral("Feed Type"))));
    Search(host, QStringLiteral("tulip"));
    QTRY_VERIFY(!Preview(host)->Picture().isNull());
    const QImage shown = Preview(host)->Picture();
    ClickCentre(host->btnOK);
    ExpectReadyForNextScan(host);
    const QList<QJsonObject> jobs = ReadLog(FPrinterOut);
    // Counts every job in the log, so a feed sent after the label would show up here.
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(jobs.at(0).value(QStringLiteral("language")).toString(), language);
    const QImage printed(FPrinterOut + QLatin1Char('/') +
                         jobs.at(0).value(QStringLiteral("png")).toString());
    // TSPL sends a set bit for a light dot and CPCL for a dark one, so the comparison has to be
    // told which of the two it is dealing with.
    QCOMPARE(
        RasterDifference(printed, shown, 900,
                         commandType == 1 ? TDotPolarity::dpLightIsOne : TDotPolarity::dpDarkIsOne),
        QString());
    // The file ends up with 0, not with the 2 that was set in memory above.
    QCOMPARE(StoredFeedLines(), 0);
}

void TestLabelDialog::cancelPrintsNothing() {
    AppSettings().SetFeedLines(2);
    // Saved to the file first, so that the check at the end can tell a kept 2 from a 1 written by
    // the choice that was then cancelled.
    AppSettings().Save();
    Show();
    QPointer<TInternalAsDialogForm> host = OpenDialog(trText);
    QVERIFY(host);
    Control<QComboBox>(host, QStringLiteral("Feed Type"))->setCurrentIndex(1);
    Search(host, QStringLiteral("tulip"));
    QTRY_VERIFY(!Preview(host)->Picture().isNull());
    ClickCentre(host->btnCancel);
    // The pointer turns null once the closed dialog has been deleted, which can happen after the
    // click has returned.
    QTRY_VERIFY(!host);
    QVERIFY(!Host(TAsDialogType::dtInputQuery));
    for (QWidget* window : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<TVisualProgressForm*>(window) || !window->isVisible());
    // No job of any kind, so neither a label nor a feed went out.
    QVERIFY(ReadLog(FPrinterOut).isEmpty());
    QCOMPARE(StoredFeedLines(), 2);
}

void TestLabelDialog::searchBoxes_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("default") << "Search" << QStringList{"Search"};
    QTest::newRow("two") << "Description,Unit" << QStringList{"Description", "Unit"};
    QTest::newRow("empty piece kept")
        << "Description,,Unit" << QStringList{"Description", "", "Unit"};
    // The rule for cutting the setting at its commas: an empty piece in the middle keeps its box,
    // with an empty name, but one at the very end gets none. "Description,,Unit" gives three boxes
    // and "Description,Unit," two. An empty setting gives no box at all.
    QTest::newRow("trailing comma") << "Description,Unit," << QStringList{"Description", "Unit"};
    QTest::newRow("none") << "" << QStringList();
}

void TestLabelDialog::searchBoxes() {
    QFETCH(QString, setting);
    QFETCH(QStringList, boxes);
    AppSettings().SetStoredProcedureParamName(setting);
    Show();
    QPointer<TInternalAsDialogForm> host = OpenDialog(trText);
    QVERIFY(host);
    QStringList expected;
    for (const QString& name :
         boxes + QStringList{"Item", "Feed Type", "Print Count", "Print Queue", "Label Preview"})
        expected << InputCaptionText(name);
    // The order matters as well as the names, because a caption's position is its parameter's
    // index. With one search box there are six captions, 0 to 5, and the preview's index 5 names
    // its tool panel in the check at the end.
    QCOMPARE(Captions(host), expected);
    for (int i = 0; i < boxes.size(); ++i) {
        QVERIFY(Control<QLineEdit>(host, i));
        // Each box has its barcode-scan button.
        QVERIFY(host->findChild<TAsButton*>(QStringLiteral("btnBarcode%1").arg(i)));
    }
    // The scan buttons are numbered like the boxes, so a button with the next number would belong
    // to a parameter that is not a search box.
    QVERIFY(!host->findChild<TAsButton*>(QStringLiteral("btnBarcode%1").arg(boxes.size())));
    // The preview is shown without its picture tool bar.
    QVERIFY(host->findChild<QWidget*>(QStringLiteral("pnlPictureTools%1").arg(expected.size() - 1))
                ->isHidden());
}

void TestLabelDialog::twoBoxesSearchTogether() {
    AppSettings().SetStoredProcedureParamName(QStringLiteral("Description,Unit"));
    Show();
    QPointer<TInternalAsDialogForm> host = OpenDialog(trText);
    QVERIFY(host);
    Search(host, QStringLiteral("tulip"), 0);
    // The first box's answer is waited for before the second is filled, so the list is known to
    // change from the tulips alone to the narrower result.
    QTRY_VERIFY(Items(host)->count() > 0);
    Search(host, QStringLiteral("bunch"), 1);
    // The values of the boxes travel as one text joined by commas, in the order of the parameter
    // names.
    const std::unique_ptr<TMemDataSet> found = Found(QStringLiteral("tulip,bunch"));
    QStringList expected;
    for (found->First(); !found->Eof(); found->Next())
        expected << ItemCaption(*found);
    // Has to come before the next check, which takes the first entry of the list.
    QVERIFY(!expected.isEmpty());
    // Shows that the second box had an effect: either it leaves fewer items than "tulip" alone,
    // or, if it removes none, the first one found is a bunch anyway.
    QVERIFY(expected.size() < Found(QStringLiteral("tulip,")).get()->RecordCount() ||
            expected.first().contains(QLatin1String("bunch")));
    QTRY_COMPARE(ComboTexts(Items(host)), expected);
}

void TestLabelDialog::listsAtMostFifty() {
    Show();
    QPointer<TInternalAsDialogForm> host = OpenDialog(trText);
    QVERIFY(host);
    Search(host, QStringLiteral("10"));
    const std::unique_ptr<TMemDataSet> found = Found(QStringLiteral("10"));
    // Makes sure that the search finds far more than the limit. The loop below also depends on it,
    // as it stops at 50 entries and not at the end of the data.
    QVERIFY(found->RecordCount() >= 120);
    QStringList expected;
    for (found->First(); expected.size() < 50; found->Next())
        expected << ItemCaption(*found);
    QTRY_COMPARE(ComboTexts(Items(host)), expected);
    // A list that was cut short is still a successful search, so the sound for a failed one must
    // not be heard.
    QVERIFY(FPlayed->isEmpty());
}

void TestLabelDialog::noResultPlaysTheSound() {
    Show();
    QPointer<TInternalAsDialogForm> host = OpenDialog(trText);
    QVERIFY(host);
    Search(host, QStringLiteral("no such flower"));
    // The whole record is compared, so the sound has to be played exactly once.
    QTRY_COMPARE(*FPlayed, QStringList{QStringLiteral("notification.mp3")});
    QCOMPARE(Items(host)->count(), 0);
    QVERIFY(Preview(host)->Picture().isNull());
}

// A scanner types its code at 10 ms a key and Enter: the search goes at once, the focus
// stays in the box, and the next scan replaces the code instead of being glued to it. An
// unknown code is said in the dialog, and the scan after it works.
void TestLabelDialog::enterSearchesAtOnceAndTheNextScanReplaces() {
    Show();
    QPointer<TInternalAsDialogForm> host = OpenDialog(trText);
    QVERIFY(host);
    auto* box = Control<QLineEdit>(host, 0);
    auto* timer = host->findChild<QTimer*>(QStringLiteral("tmrSearchBox"));
    QVERIFY(box && timer);
    box->setFocus();
    QComboBox* items = Items(host);
    // The checks in here run right after Enter, before the back-office has been waited for, so
    // they describe the box while the search is still under way.
    const auto scan = [&](const QString& code) {
        QTest::keyClicks(box, code, Qt::NoModifier, 10);
        QTest::keyClick(box, Qt::Key_Return);
        // Nothing is left to be searched again when the pause is over.
        QVERIFY(!timer->isActive());
        QCOMPARE(box->text(), code);
        QCOMPARE(box->selectedText(), code);
        QVERIFY(box->hasFocus());
    };
    scan(QStringLiteral("100001"));
    QTRY_COMPARE(items->count(), 1);
    // The space after the number belongs to the check: it keeps a longer number that begins with
    // the same digits from matching.
    QVERIFY2(items->currentText().trimmed().startsWith(QLatin1String("100001 ")),
             qPrintable(items->currentText()));

    scan(QStringLiteral("999999"));
    QTRY_COMPARE(items->placeholderText(), QStringLiteral("No item found for 999999"));
    QCOMPARE(items->count(), 0);
    // One sound in total, so the scan before, which found its item, played none.
    QCOMPARE(*FPlayed, QStringList{QStringLiteral("notification.mp3")});
    QVERIFY(Preview(host)->Picture().isNull());
    SaveShot(host, QStringLiteral("label-dialog-not-found.png"));

    scan(QStringLiteral("100002"));
    QTRY_COMPARE(items->count(), 1);
    QVERIFY2(items->currentText().trimmed().startsWith(QLatin1String("100002 ")),
             qPrintable(items->currentText()));
    // The message about the unknown code must be gone once a later scan finds something.
    QCOMPARE(items->placeholderText(), QString());
}

// Typed by hand, about 0.4 s a key and no Enter: the search waits for the pause after the
// last key, so autoprint prints the number typed, never an item of a part of it.
void TestLabelDialog::handTypedNumberIsSearchedWhole() {
    AppSettings().SetAutoprint(true);
    Show();
    QPointer<TInternalAsDialogForm> host = OpenDialog(trCode128);
    QVERIFY(host);
    auto* box = Control<QLineEdit>(host, 0);
    QVERIFY(box);
    box->setFocus();
    const QString number = QStringLiteral("100002");
    // The six digits take about 2.4 seconds to type. After each 400 ms gap the list must still be
    // empty, so a search for "1" or "1000" was not started in between. This holds as long as the
    // dialog's pause is longer than the gap.
    for (const QChar key : number) {
        QTest::keyClick(box, key.toLatin1());
        QTest::qWait(400);
        QCOMPARE(Items(host)->count(), 0);
    }
    QTRY_COMPARE_WITH_TIMEOUT(LabelJobs(ReadLog(FPrinterOut)).size(), 1, 20000);
    const QImage printed(
        FPrinterOut + QLatin1Char('/') +
        LabelJobs(ReadLog(FPrinterOut)).at(0).value(QStringLiteral("png")).toString());
    const std::unique_ptr<TMemDataSet> found = Found(number);
    QCOMPARE(found->RecordCount(), 1);
    QCOMPARE(ReadWithZxing(printed, TPrintLabelBarcodeType::Code128),
             found->FieldByName(QStringLiteral("Barcode")).AsString());
    // Leaves time for a second label to come out, since autoprint must print the number once and
    // not again.
    QTest::qWait(500);
    QCOMPARE(LabelJobs(ReadLog(FPrinterOut)).size(), 1);
}

// A back-office that cannot be reached is said in the dialog, not in a box the operator
// must close first, and the search box is ready for the next scan.
void TestLabelDialog::failedSearchIsSaidInTheDialog() {
    Show();
    QPointer<TInternalAsDialogForm> host = OpenDialog(trText);
    QVERIFY(host);
    // The server goes away after the dialog has opened, so the search meets a port on which
    // nothing listens.
    FServer.reset();
    auto* box = Control<QLineEdit>(host, 0);
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("100001"), Qt::NoModifier, 10);
    QTest::keyClick(box, Qt::Key_Return);
    // Longer than the client's own timeout of 10 seconds, so the message is seen even if the
    // request has to run out first.
    QTRY_VERIFY_WITH_TIMEOUT(
        Items(host)->placeholderText().startsWith(QLatin1String("Search for 100001 failed: ")),
        15000);
    QVERIFY(!Host(TAsDialogType::dtMessage));
    QCOMPARE(*FPlayed, QStringList{QStringLiteral("notification.mp3")});
    QCOMPARE(box->selectedText(), QStringLiteral("100001"));
}

void TestLabelDialog::failedCaptionKeepsTheOthersOnTheirRecords() {
    Show();
    // `TLabelDialog::Open` is called directly instead of through the item's menu, because that is
    // where the function that makes the captions can be passed in.
    auto* list = FForm->findChild<QListWidget*>(QStringLiteral("lvTemplates"));
    list->setCurrentRow(trText);
    // The second item's caption cannot be built.
    TLabelDialog::Open(*FForm, kTemplateIds[trText], QStringLiteral("Shelf text"),
                       [](const TDataSet& items) {
                           if (items.RecNo() == 2)
                               throw TException(QStringLiteral("no caption"));
                           return items.FieldByName(QStringLiteral("Description")).AsString();
                       });
    QPointer<TInternalAsDialogForm> host = nullptr;
    // The assignment is part of the polled expression, so each try looks for the dialog again.
    QTRY_VERIFY((host = Host(TAsDialogType::dtInputQuery)));
    Search(host, QStringLiteral("tulip"));
    const std::unique_ptr<TMemDataSet> found = Found(QStringLiteral("tulip"));
    QStringList expected;
    // The expected list leaves out record 2 and keeps the order of the rest: records 1, 3, 4 and
    // so on.
    for (int recNo = 1; recNo <= found->RecordCount(); ++recNo)
        if (recNo != 2) {
            found->SetRecNo(recNo);
            expected << found->FieldByName(QStringLiteral("Description")).AsString();
        }
    QTRY_COMPARE(ComboTexts(Items(host)), expected);
    // The second entry is the third record.
    Items(host)->setCurrentIndex(1);
    QTRY_COMPARE(Preview(host)->Picture().convertToFormat(QImage::Format_ARGB32),
                 Expected(trText, *found, 3).convertToFormat(QImage::Format_ARGB32));
    ClickCentre(host->btnOK);
    QTRY_COMPARE_WITH_TIMEOUT(LabelJobs(ReadLog(FPrinterOut)).size(), 1, 20000);
    const QImage printed(
        FPrinterOut + QLatin1Char('/') +
        LabelJobs(ReadLog(FPrinterOut)).at(0).value(QStringLiteral("png")).toString());
    QCOMPARE(RasterDifference(printed, Expected(trText, *found, 3), 900), QString());
}

void TestLabelDialog::printerFailureShowsTheError_data() {
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QString>("message");
    QTest::newRow("connection refused") << true << "Connection Error: ";
    QTest::newRow("no printer selected") << false << "No printer selected";
}

void TestLabelDialog::printerFailureShowsTheError() {
    QFETCH(bool, selected);
    QFETCH(QString, message);
    // A port nobody listens on any more.
    QTcpServer closed;
    // Listening and closing again yields a port number that was free a moment ago, so a connection
    // to it is refused.
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    AppSettings().SetNetworkPrinters(QStringLiteral("Gone|tcp://127.0.0.1:%1").arg(port));
    AppSettings().SetSelectedPrinter(selected ? 0 : -1);
    Show();
    QPointer<TInternalAsDialogForm> host = OpenDialog(trText);
    QVERIFY(host);
    Search(host, QStringLiteral("tulip"));
    QTRY_VERIFY(!Preview(host)->Picture().isNull());
    // Runs of spaces are reduced to one, because the caption is looked for in the queue's line in
    // that form.
    const QString caption = Items(host)->currentText().simplified();
    ClickCentre(host->btnOK);
    if (!selected) {
        // Refused at once: nothing is queued for no printer.
        TInternalAsDialogForm* error = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((error = Host(TAsDialogType::dtMessage)), 20000);
        QCOMPARE(error->lblMessage->text(), message);
        QCOMPARE(error->lblTitle->text(), QStringLiteral("Error"));
        // The refusal comes before the queue: no job may be waiting that could print later.
        QVERIFY(FForm->PrintQueue().Idle());
        SaveShot(error, QStringLiteral("label-print-error-%1.png").arg(QTest::currentDataTag()));
        return;
    }
    // The job waits in the dialog with its error, naming the printer, until the operator
    // retries, skips it or cancels the rest; the dialog stays for the next scan.
    auto* line = host->findChild<QLabel*>(QStringLiteral("lblPrintQueue"));
    QTRY_VERIFY_WITH_TIMEOUT(line->toolTip().startsWith(QStringLiteral("Not printed: ")), 20000);
    QVERIFY2(
        line->toolTip().startsWith(QStringLiteral("Not printed: %1: %2").arg(caption, message)),
        qPrintable(line->toolTip()));
    QVERIFY(line->toolTip().contains(QStringLiteral("(printer \"Gone\")")));
    for (const QString& name : {QStringLiteral("btnQueueRetry"), QStringLiteral("btnQueueSkip"),
                                QStringLiteral("btnQueueCancelRest")})
        QVERIFY2(host->findChild<QPushButton*>(name)->isVisible(), qPrintable(name));
    QVERIFY(!Host(TAsDialogType::dtMessage));
    QCOMPARE(Host(TAsDialogType::dtInputQuery), host.data());
    SaveShot(host, QStringLiteral("label-print-error-%1.png").arg(QTest::currentDataTag()));
    // Skipping the failed job ends it without printing, which leaves the queue idle and its line
    // empty.
    ClickCentre(host->findChild<QPushButton*>(QStringLiteral("btnQueueSkip")));
    QTRY_VERIFY(FForm->PrintQueue().Idle());
    QCOMPARE(line->toolTip(), QString());
}

// The list is made when the window shows; a device paired afterwards must not take the place
// of the printer the operator chose.
void TestLabelDialog::printsOnTheChosenPrinterAfterPairing() {
    auto bluetooth = std::make_shared<TPairingBluetooth>();
    // A paired device's link leads nowhere: a label sent there fails to connect.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    bluetooth->Uri = QStringLiteral("tcp://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    // The window gets a copy of the shared pointer; the test keeps its own to add a device below.
    Show(bluetooth);
    auto* printers = FForm->findChild<QComboBox*>(QStringLiteral("cmbPrinter"));
    QCOMPARE(printers->currentText(), QStringLiteral("Virtual"));
    // The device is added after the printer list was filled. A printer looked up again by position
    // could now be this device, and the label would then go to an address that refuses the
    // connection.
    bluetooth->Paired << TPairedDevice{QStringLiteral("Pocket"),
                                       QStringLiteral("00:11:22:33:44:55")};
    QPointer<TInternalAsDialogForm> host = OpenDialog(trText);
    QVERIFY(host);
    Search(host, QStringLiteral("tulip"));
    QTRY_VERIFY(!Preview(host)->Picture().isNull());
    ClickCentre(host->btnOK);
    QTRY_COMPARE_WITH_TIMEOUT(LabelJobs(ReadLog(FPrinterOut)).size(), 1, 20000);
    ExpectReadyForNextScan(host);
    QVERIFY(!Host(TAsDialogType::dtMessage));
}

void TestLabelDialog::findsItsTemplateAgainByName_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("renumbered by a refresh") << "UPDATE Templates SET ID = 30 WHERE ID = 3";
    QTest::newRow("gone") << "DELETE FROM Templates WHERE ID = 3";
}

// A station left open on a template finds it again under a new ID by its name, and says so
// when it is gone.
void TestLabelDialog::findsItsTemplateAgainByName() {
    QFETCH(QString, change);
    Show();
    QPointer<TInternalAsDialogForm> host = OpenDialog(trText);
    QVERIFY(host);
    {
        // The change is made over a separate connection, as another program would make it. The
        // braces matter: the connection object and its query have to be gone before
        // `removeDatabase`, which otherwise finds the connection still in use.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("change"));
        db.setDatabaseName(FForm->Store().DatabasePath());
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec(change));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("change"));
    // Closed so that the next search does not work with template records that were read before the
    // change.
    FForm->Store().TemplatesTable().Close();
    Search(host, QStringLiteral("tulip"));
    if (change.startsWith(QLatin1String("DELETE"))) {
        TInternalAsDialogForm* error = nullptr;
        QTRY_VERIFY((error = Host(TAsDialogType::dtMessage)));
        QCOMPARE(error->lblMessage->text(),
                 QStringLiteral("The template Shelf text is no longer there"));
        QVERIFY(Preview(host)->Picture().isNull());
        return;
    }
    const std::unique_ptr<TMemDataSet> found = Found(QStringLiteral("tulip"));
    // Drawn from the new ID 30, because the old ID no longer exists in the store.
    const std::unique_ptr<TPrintLabels> labels =
        FForm->Store().GetTemplateAsPrintLabels(30, *found, 1);
    QVERIFY(labels);
    QTRY_COMPARE(Preview(host)->Picture().convertToFormat(QImage::Format_ARGB32),
                 PrintLabelsToBitmap(*labels).convertToFormat(QImage::Format_ARGB32));
    QVERIFY(!Host(TAsDialogType::dtMessage));
}

void TestLabelDialog::overlappingSearchesShowTheLatest() {
    Show();
    QPointer<TInternalAsDialogForm> host = OpenDialog(trText);
    QVERIFY(host);
    auto* box = Control<QLineEdit>(host, 0);
    QVERIFY(box);
    // Counts the rows ever added to the list, not those it holds at the end. A list that showed
    // the tulips for a moment would give a higher number than the roses alone.
    int inserted = 0;
    connect(Items(host)->model(), &QAbstractItemModel::rowsInserted, this,
            [&inserted](const QModelIndex&, int first, int last) { inserted += last - first + 1; });
    // Both searches start before the back-office, served on this thread, can answer either.
    box->setText(QStringLiteral("tulip"));
    // Sends the timer's signal by hand, which runs the search at once instead of after the pause.
    // The second search follows with no return to the event loop in between.
    QMetaObject::invokeMethod(host->findChild<QTimer*>(QStringLiteral("tmrSearchBox")), "timeout",
                              Qt::DirectConnection);
    box->setText(QStringLiteral("rose"));
    QMetaObject::invokeMethod(host->findChild<QTimer*>(QStringLiteral("tmrSearchBox")), "timeout",
                              Qt::DirectConnection);
    // Setting the text may have started the timer, and letting it run out would send a further
    // search.
    host->findChild<QTimer*>(QStringLiteral("tmrSearchBox"))->stop();
    const std::unique_ptr<TMemDataSet> roses = Found(QStringLiteral("rose"));
    // As in the other comparisons with the whole answer, the word must find no more items than the
    // list can show.
    QTRY_COMPARE(Items(host)->count(), roses->RecordCount());
    QTRY_VERIFY(!Preview(host)->Picture().isNull());
    // Only the latest search's items were ever listed.
    QCOMPARE(inserted, roses->RecordCount());
    for (const QString& text : ComboTexts(Items(host)))
        QVERIFY2(text.contains(QLatin1String("Rose")), qPrintable(text));
}

void TestLabelDialog::feedTypeOpensOnTheStoredOne_data() {
    // The stored number is the entry's position in the list, so 2 is FormFeed and 3 is GapFeed.
    // Numbers outside 0 to 3, here 7 and -1, must open on None.
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("FormFeed") << 2 << "FormFeed";
    QTest::newRow("GapFeed") << 3 << "GapFeed";
    QTest::newRow("7") << 7 << "None";
    QTest::newRow("-1") << -1 << "None";
}

void TestLabelDialog::feedTypeOpensOnTheStoredOne() {
    QFETCH(int, stored);
    QFETCH(QString, shown);
    AppSettings().SetFeedLines(stored);
    Show();
    QPointer<TInternalAsDialogForm> host = OpenDialog(trText);
    QVERIFY(host);
    auto* feed = Control<QComboBox>(host, QStringLiteral("Feed Type"));
    QVERIFY(feed);
    QCOMPARE(ComboTexts(feed), (QStringList{"None", "LineFeed", "FormFeed", "GapFeed"}));
    QCOMPARE(feed->currentText(), shown);
}

void TestLabelDialog::feedTestPrintsTheSample() {
    Show();
    auto* button = FForm->findChild<QPushButton*>(QStringLiteral("Button1"));
    QVERIFY(button);
    // The button is hidden, so it is clicked through `click()`, which works without the button
    // being on the screen.
    QVERIFY(button->isHidden());
    button->click();
    QPointer<TInternalAsDialogForm> host = nullptr;
    QTRY_VERIFY((host = Host(TAsDialogType::dtInputQuery)));
    QCOMPARE(host->lblTitle->text(), QStringLiteral("test"));
    QCOMPARE(Captions(host), QStringList{InputCaptionText(QStringLiteral("Label"))});
    // The sample's picture is the dialog's single parameter, so it has index 0.
    const QImage shown = Control<TAsPictureView>(host, 0)->Picture();
    QCOMPARE(shown.size(), QSize(450, 350));
    ClickCentre(host->btnOK);
    QTRY_COMPARE_WITH_TIMEOUT(LabelJobs(ReadLog(FPrinterOut)).size(), 1, 20000);
    const QJsonObject job = LabelJobs(ReadLog(FPrinterOut)).at(0);
    QCOMPARE(job.value(QStringLiteral("language")).toString(), QStringLiteral("escpos"));
    const QImage printed(FPrinterOut + QLatin1Char('/') +
                         job.value(QStringLiteral("png")).toString());
    // The sample is expected at a width of 1000 dots, not at the 900 that `init` puts in the
    // settings.
    QCOMPARE(RasterDifference(printed, shown, 1000), QString());
}

// The printer profile of the settings shapes the stream: its media lines, its compact
// raster, the printer asked first.
void TestLabelDialog::printsWithTheChosenProfile() {
    AppSettings().SetPrintCommandType(1);
    AppSettings().SetPrinterProfile(QStringLiteral("label-58x40-203"));
    Show();
    QPointer<TInternalAsDialogForm> host = OpenDialog(trText);
    QVERIFY(host);
    Search(host, QStringLiteral("tulip"));
    QTRY_VERIFY(!Preview(host)->Picture().isNull());
    ClickCentre(host->btnOK);
    // Waiting for the queue first means that the log is complete when it is read.
    ExpectReadyForNextScan(host);
    const QList<QJsonObject> jobs = ReadLog(FPrinterOut);
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(jobs.at(0).value(QStringLiteral("language")).toString(), QStringLiteral("tspl"));
    QCOMPARE(jobs.at(0).value(QStringLiteral("media")).toString(), QStringLiteral("GAP 2 mm,0 mm"));
    // The millimetres have to match the profile chosen above, label-58x40-203. The objects are
    // compared whole, so the unit counts too.
    QCOMPARE(jobs.at(0).value(QStringLiteral("size")).toObject(),
             QJsonObject({{"width", 58}, {"height", 40}, {"unit", "mm"}}));
    QVERIFY(jobs.at(0).value(QStringLiteral("problems")).toArray().isEmpty());
}

void TestLabelDialog::previewFollowsTheWindow_data() {
    QTest::addColumn<QSize>("window");
    QTest::addColumn<int>("leastHeight"); // of the preview
    // Below the print queue's line.
    QTest::newRow("wide window") << QSize(1280, 800) << 330;
    QTest::newRow("phone upright") << QSize(480, 860) << 300;
    QTest::newRow("no room to spare") << QSize(900, 420) << 180;
}

// The preview takes the room the window leaves, up to a square as wide as the page, and
// the whole dialog stays inside the window without a scroll bar.
void TestLabelDialog::previewFollowsTheWindow() {
    QFETCH(QSize, window);
    QFETCH(int, leastHeight);
    Show();
    // A maximised or full-screen window would not keep the size set next.
    FForm->setWindowState(Qt::WindowNoState);
    FForm->resize(window);
    // The window system may apply the new size later, and the dialog has to open over a window
    // that already has it.
    QTRY_COMPARE(FForm->size(), window);
    TInternalAsDialogForm* host = OpenDialog(0);
    QVERIFY(host);
    TAsPictureView* preview = Preview(host);
    QVERIFY(preview);
    QVERIFY2(preview->height() >= leastHeight, qPrintable(QString::number(preview->height())));
    // 180 is the least height the preview gets, so a narrow page may exceed the square. With a
    // width of 150, for instance, 180 would still be allowed.
    QVERIFY(preview->height() <= qMax(180, preview->width()));
    // The row with 180 is the window with no room to spare, where the preview is at its least
    // height. The checks for the scroll bar and for the box lying inside the window apply to the
    // other two rows.
    if (leastHeight > 180) {
        QCOMPARE(host->sbInputControls->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY(host->rectMessageBox->geometry().bottom() < host->height());
        QVERIFY(host->rectMessageBox->y() >= 0);
    }
    SaveShot(host,
             QStringLiteral("label-dialog-%1x%2.png").arg(window.width()).arg(window.height()));
}

// A scanner at a counter: scans 300 ms apart, each typed at 10 ms a key with Enter, an unknown
// code among them. Every known item becomes its own label, in scan order, none lost or
// doubled; each label's barcode is its item's; the journal holds every job as confirmed.
void TestLabelDialog::everyScanPrintsItsOwnLabelInOrder() {
    AppSettings().SetAutoprint(true);
    UseConfirmingPrinter();
    QStringList scans;
    for (int i = 1; i <= 20; ++i)
        scans << QString::number(100000 + i);
    // Placed at position 10, so it falls between 100010 and 100011 and has known items waiting on
    // both sides.
    scans.insert(10, QStringLiteral("999999"));
    QStringList barcodes;
    for (const QString& code : scans) {
        const std::unique_ptr<TMemDataSet> found = Found(code);
        // The unknown code adds no barcode, so `barcodes` has 20 entries that line up one to one
        // with the expected labels.
        if (code != QLatin1String("999999")) {
            QCOMPARE(found->RecordCount(), 1);
            barcodes << found->FieldByName(QStringLiteral("Barcode")).AsString();
        }
    }
    Show();
    QPointer<TInternalAsDialogForm> host = OpenDialog(trCode128);
    QVERIFY(host);
    auto* box = Control<QLineEdit>(host, 0);
    QVERIFY(box);
    box->setFocus();
    for (const QString& code : scans) {
        Scan(box, code);
        QTest::qWait(300);
    }
    QTRY_COMPARE_WITH_TIMEOUT(LabelJobs(ReadLog(FPrinterOut)).size(), 20, 60000);
    // The printer logs a label before the queue has necessarily recorded the confirmation, so the
    // journal is read after the queue is idle.
    QTRY_VERIFY_WITH_TIMEOUT(FForm->PrintQueue().Idle(), 20000);
    const QList<QJsonObject> jobs = LabelJobs(ReadLog(FPrinterOut));
    // Counted again now that the queue is idle: the wait above ended on reaching 20, and a doubled
    // label could have followed it.
    QCOMPARE(jobs.size(), 20);
    for (int i = 0; i < 20; ++i) {
        const QImage printed(FPrinterOut + QLatin1Char('/') +
                             jobs.at(i).value(QStringLiteral("png")).toString());
        QCOMPARE(ReadWithZxing(printed, TPrintLabelBarcodeType::Code128), barcodes.at(i));
    }
    QCOMPARE(FPlayed->count(QStringLiteral("notification.mp3")), 1);
    QList<TJournalEntry> entries = FForm->PrintJournal()->Entries();
    // The journal lists the newest entry first; turned round, it can be compared with the order of
    // the scans.
    std::reverse(entries.begin(), entries.end());
    QCOMPARE(entries.size(), 20);
    QStringList keys;
    for (const TJournalEntry& entry : entries) {
        QCOMPARE(PrintJobStateName(entry.State), QStringLiteral("confirmed"));
        QCOMPARE(entry.Template, QStringLiteral("Shelf Code 128"));
        keys << entry.ItemKey;
    }
    // The unknown code made no job, so it is taken out before the scans are compared with the
    // journal's keys.
    scans.removeAll(QStringLiteral("999999"));
    QCOMPARE(keys, scans);
    ExpectReadyForNextScan(host);
}

// A printer that runs out of paper in the third of five jobs: the two before are confirmed,
// the third waits in the dialog with the printer's state, the others wait behind it, and
// "Cancel the rest" records them as cancelled. The dialog goes on taking scans throughout.
void TestLabelDialog::failedJobWaitsForTheOperator() {
    AppSettings().SetAutoprint(true);
    UseConfirmingPrinter();
    // Started before `Show`, so the window's printer list already has the new address.
    StartPrinter({QStringLiteral("--paper-out-after"), QStringLiteral("2")});
    Show();
    QPointer<TInternalAsDialogForm> host = OpenDialog(trText);
    QVERIFY(host);
    auto* box = Control<QLineEdit>(host, 0);
    box->setFocus();
    for (int i = 1; i <= 5; ++i) {
        Scan(box, QString::number(100000 + i));
        QTest::qWait(300);
    }
    auto* line = host->findChild<QLabel*>(QStringLiteral("lblPrintQueue"));
    QTRY_VERIFY_WITH_TIMEOUT(line->toolTip().startsWith(QStringLiteral("Not printed: ")), 30000);
    QVERIFY2(line->toolTip().contains(QStringLiteral("paper out")), qPrintable(line->toolTip()));
    QVERIFY2(line->toolTip().startsWith(QStringLiteral("Not printed: 100003 ")),
             qPrintable(line->toolTip()));
    QCOMPARE(LabelJobs(ReadLog(FPrinterOut)).size(), 2);
    // Jobs 4 and 5. The held job 3 is not part of the waiting count.
    QTRY_COMPARE_WITH_TIMEOUT(FForm->PrintQueue().Views().first().Waiting, 2, 10000);
    SaveShot(host, QStringLiteral("label-print-held.png"));
    ClickCentre(host->findChild<QPushButton*>(QStringLiteral("btnQueueCancelRest")));
    QTRY_VERIFY(FForm->PrintQueue().Idle());
    QList<TJournalEntry> entries = FForm->PrintJournal()->Entries();
    std::reverse(entries.begin(), entries.end());
    QStringList states;
    for (const TJournalEntry& entry : entries)
        states << PrintJobStateName(entry.State);
    // In scan order. The held third job ends as uncertain, since part of it may have reached the
    // printer, while the two that were not started are recorded as cancelled.
    QCOMPARE(states,
             (QStringList{"confirmed", "confirmed", "uncertain", "cancelled", "cancelled"}));
    ExpectReadyForNextScan(host);
}

// The printer breaks the link in the middle of the third of five labels: the two before are
// confirmed, the third is "uncertain" and waits in the dialog with the error, the other two wait
// behind it; Retry prints the third and the rest.
void TestLabelDialog::brokenLinkIsRetriedFromTheDialog() {
    AppSettings().SetAutoprint(true);
    UseConfirmingPrinter();
    Show();
    QPointer<TInternalAsDialogForm> host = OpenDialog(trText);
    QVERIFY(host);
    auto* box = Control<QLineEdit>(host, 0);
    box->setFocus();
    // One label first, to learn how many bytes the item's label takes.
    Scan(box, QStringLiteral("100001"));
    QTRY_COMPARE_WITH_TIMEOUT(LabelJobs(ReadLog(FPrinterOut)).size(), 1, 20000);
    // The journal count and the new printer below need the first job to be finished completely,
    // not just logged.
    QTRY_VERIFY(FForm->PrintQueue().Idle());
    const qint64 label =
        LabelJobs(ReadLog(FPrinterOut)).at(0).value(QStringLiteral("bytes")).toInteger();
    QVERIFY(label > 0);
    // What one job puts on the wire: the label and, after it, the query that asks whether it is
    // done. The same item is scanned throughout, so its labels all have the same size.
    const qint64 job = label + PrinterCompletionQuery(TPrinterLanguage::plTspl, 0).size();
    // Half-way through the third label. If the label took 10000 bytes, the completion query 5 and
    // the status query 3, the third label would run from 20013 to 30013 and the link would break
    // at 3 + 2 * 10005 + 5000 = 25013. This counts the status query once and takes the jobs to
    // share a connection.
    const qint64 breakAt =
        PrinterStatusQuery(TPrinterLanguage::plTspl).size() + 2 * job + label / 2;
    // Empties the printer's output, so the label counts below start from 0 and do not include the
    // trial label.
    QDir(FPrinterOut).removeRecursively();
    QVERIFY(QDir().mkpath(FPrinterOut));
    StartPrinter({QStringLiteral("--drop-after-bytes"), QString::number(breakAt)});
    // The window is already open and holds the old printer's address, so it has to read the list
    // again.
    FForm->LoadPrinters();
    // The journal is not emptied as the output folder is, so the entries made so far are counted
    // here and skipped in `states`.
    const qint64 before = FForm->PrintJournal()->Entries().size();

    for (int i = 0; i < 5; ++i) {
        Scan(box, QStringLiteral("100001"));
        QTest::qWait(300);
    }
    auto* line = host->findChild<QLabel*>(QStringLiteral("lblPrintQueue"));
    QTRY_VERIFY_WITH_TIMEOUT(line->toolTip().startsWith(QStringLiteral("Not printed: ")), 30000);
    // Looks the queue up by address, because the first printer may still have a view of its own.
    // -1 stands for no queue yet and lets the polling go on.
    const auto waiting = [&] {
        for (const TPrinterQueueView& view : FForm->PrintQueue().Views())
            if (view.Address == FPrinter->Uri())
                return view.Waiting;
        return -1;
    };
    QTRY_COMPARE_WITH_TIMEOUT(waiting(), 2, 10000);
    // The label that was cut off half-way is not in the log.
    QCOMPARE(LabelJobs(ReadLog(FPrinterOut)).size(), 2);
    const auto states = [&] {
        QList<TJournalEntry> entries = FForm->PrintJournal()->Entries();
        std::reverse(entries.begin(), entries.end());
        QStringList names;
        for (qsizetype i = before; i < entries.size(); ++i)
            names << PrintJobStateName(entries[i].State);
        return names;
    };
    QCOMPARE(states(), (QStringList{"confirmed", "confirmed", "uncertain", "queued", "queued"}));
    QVERIFY(host->findChild<QPushButton*>(QStringLiteral("btnQueueRetry"))->isVisible());
    SaveShot(host, QStringLiteral("label-print-broken-link.png"));

    ClickCentre(host->findChild<QPushButton*>(QStringLiteral("btnQueueRetry")));
    QTRY_VERIFY_WITH_TIMEOUT(FForm->PrintQueue().Idle(), 30000);
    // Retry turns the uncertain entry itself into a confirmed one; there are still five entries,
    // not six.
    QCOMPARE(states(),
             (QStringList{"confirmed", "confirmed", "confirmed", "confirmed", "confirmed"}));
    // Two labels from before the break and three after it, so neither of the first two was printed
    // again.
    QCOMPARE(LabelJobs(ReadLog(FPrinterOut)).size(), 5);
    ExpectReadyForNextScan(host);
}

// A job the last run left in the queue is offered when the window next shows, and prints with
// one tap under its own journal entry. Another program's job is not the window's to offer: it
// may be waiting in that program right now.
void TestLabelDialog::jobsLeftUnprintedAreOfferedAtTheNextStart() {
    UseConfirmingPrinter();
    // A stand-alone picture for the job, white with a black block of 260 by 80 dots. It is drawn
    // here because the journal keeps the finished picture, and the job can print without a search
    // or a template.
    QByteArray png;
    {
        QImage label(350, 120, QImage::Format_RGB32);
        label.fill(Qt::white);
        for (int y = 20; y < 100; ++y)
            for (int x = 40; x < 300; ++x)
                label.setPixel(x, y, qRgb(0, 0, 0));
        png = BitmapToBytes(label);
    }
    qint64 id = 0;
    qint64 others = 0;
    {
        // Opened at the path the window uses, and closed by the end of the block before the window
        // opens its own.
        TPrintJournal journal(TPrintJournal::DefaultPath(AppSettings().Folders()));
        TJournalEntry entry;
        entry.Template = QStringLiteral("Shelf text");
        entry.ItemKey = QStringLiteral("100007");
        entry.ItemCaption = QStringLiteral("100007 Left behind");
        entry.CopiesAsked = 1;
        entry.Printer = QStringLiteral("Virtual");
        entry.PrinterAddress = FPrinter->Uri();
        entry.Language = QStringLiteral("tspl");
        entry.Picture = png;
        entry.Source = QStringLiteral("app");
        // `Add` returns the new entry's ID. The same object is then changed and added again, so
        // the second job has the same printer, key and picture as the first and differs in its
        // caption and its `Source`.
        id = journal.Add(entry);
        entry.ItemCaption = QStringLiteral("100008 Shared, waiting for paper");
        entry.Source = QStringLiteral("printer-app");
        others = journal.Add(entry);
    }
    Show();
    TInternalAsDialogForm* offer = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((offer = Host(TAsDialogType::dtDialog)), 10000);
    // The count is 1 although two jobs are unfinished: the one whose source is "printer-app" is
    // left out.
    QCOMPARE(offer->lblMessage->text(),
             QStringLiteral("1 label did not print when Stikora last ended:\n100007 Left behind"));
    SaveShot(offer, QStringLiteral("unprinted-offer.png"));
    ClickCentre(offer->btnOK);
    QTRY_COMPARE_WITH_TIMEOUT(LabelJobs(ReadLog(FPrinterOut)).size(), 1, 20000);
    QTRY_VERIFY(FForm->PrintQueue().Idle());
    // Looked up by the old ID, so the job must have printed under the entry it already had and not
    // under a new one.
    QCOMPARE(PrintJobStateName(FForm->PrintJournal()->Entry(id)->State),
             QStringLiteral("confirmed"));
    // Nothing of the window's is left to offer at the start after this one; the other
    // program's job is as it was.
    const QList<TJournalEntry> left = FForm->PrintJournal()->Unfinished();
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.first().Id, others);
    QCOMPARE(PrintJobStateName(left.first().State), QStringLiteral("queued"));
}

// Supplies a `main` that creates the application object and runs the private slots in the order
// they are declared. The moc output is included below because the class with `Q_OBJECT` is defined
// in this source file and not in a header.
QTEST_MAIN(TestLabelDialog)
#include "test_label_dialog.moc"
