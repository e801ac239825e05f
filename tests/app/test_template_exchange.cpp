// The main window's template exchange with the reference back-office (publish, fetch, the
// pull-to-refresh that fetches) and its version download, driven as the operator does.

#include "../background/loopback_http_server.h"
#include "../support/template_store.h"
#include "app_fixture.h"
#include "office_fixture.h"

#include "app/main_form.h"
#include "background/download_progress_form.h"
#include "background/visual_progress_form.h"
#include "dialogs/as_dialog.h"
#include "dialogs/controls/as_button.h"
#include "platform/bluetooth_manager.h"
#include "service/rest_module.h"
#include "settings/app_settings.h"
#include "templates/database_module.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

// Rows come back in display order, so comparing the result with an expected list checks order and
// count as well as the names.
QStringList Texts(const QListWidget* list) {
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

// The messages of the progress windows on screen.
QStringList ProgressShown() {
    // Hidden windows are skipped, so one that has closed but is not yet deleted does not count. An
    // empty list is how the tests tell that no transfer is showing.
    QStringList shown;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TVisualProgressForm*>(window); form && form->isVisible())
            shown << form->Message();
    return shown;
}

// One column of the store's templates, in table order, read from its file anew.
QStringList StoredColumn(const QString& path, const QString& column) {
    // The form keeps its own module on the same path meanwhile. A second module here means the
    // values come from what was written to the file, not from the rows the form holds in memory.
    TDatabaseModule reopened(path);
    QStringList values;
    TSqlTableDataSet& table = reopened.TemplatesTable();
    for (table.First(); !table.Eof(); table.Next())
        values << table.FieldByName(column).AsString();
    return values;
}

// The two lists share no name, so a fetch over untouched data puts all three local templates at
// risk and the loss question has to name each of them. Their order counts too, as the tests
// compare whole lists.
const QStringList kOfficeTemplates{"Text label", "Code 128 label", "QR label"};
const QStringList kLocalTemplates{"Shelf", "Bin", "Crate"};

} // namespace

// Qt Test calls init() and cleanup() around every data row, so each row gets its own folder,
// back-office and form. The window itself comes from Show(), which each test calls once its
// settings are in place.
class TestTemplateExchange : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void publishSendsEveryTemplateWithoutItsPicture();
    void fetchReplacesTheLocalTemplates_data();
    void fetchReplacesTheLocalTemplates();
    void pullingTheListRefreshes_data();
    void pullingTheListRefreshes();
    void fetchAsksBeforeLosingLocalTemplates_data();
    void fetchAsksBeforeLosingLocalTemplates();
    void repeatedTapsStartOneTransfer_data();
    void repeatedTapsStartOneTransfer();
    void versionButtonDownloadsThePackage();

private:
    void Show();
    // The tests read a null result as "no such dialog is up", so the call serves both to wait for
    // a dialog and to wait until it has gone.
    TInternalAsDialogForm* Host(TAsDialogType kind) const { return DialogOver(FForm.get(), kind); }
    QListWidget* List() const {
        return FForm->findChild<QListWidget*>(QStringLiteral("lvTemplates"));
    }
    // Opens the drawer and presses one of its buttons.
    void PressInDrawer(const char* button);
    // Waits for the question a fetch asks when templates only this device has would be lost,
    // checks it names them, and answers with the button captioned `answer`.
    void AnswerLossQuestion(const QString& answer);
    // What the back-office holds now, fetched over a client of its own.
    QList<QVariantMap> OfficeTemplates();

    // Members are destroyed in reverse order, so the form goes before the back-office whose client
    // it points to, and the folder with the store file goes last. cleanup() keeps the same order
    // explicitly.
    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<TOfficeFixture> FOffice;
    QString FStorePath;
    std::unique_ptr<TMainForm> FForm;
};

void TestTemplateExchange::init() {
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    StartAsFresh(FDir->path());
    FOffice = std::make_unique<TOfficeFixture>(FDir->path());
}

void TestTemplateExchange::cleanup() {
    // The form holds a plain pointer to the client inside FOffice and has its store open in FDir,
    // so it has to go first.
    FForm.reset();
    FOffice.reset();
    FDir.reset();
    // Progress windows are top-level and are looked up across the whole application. One left over
    // here would be counted by the next row's ProgressShown().
    QTRY_VERIFY(ProgressShown().isEmpty());
}

// Builds a store of three templates and opens the main window on it. It ends by checking that the
// list shows them in store order, so the tests start from a known list.
void TestTemplateExchange::Show() {
    // Only the first template gets a picture. The publish test needs a real one on the device to
    // show that null is sent in its place.
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray jpeg;
    {
        // The block ends the buffer's life before the bytes are handed to the template, so the
        // encoded picture is complete by then.
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPEG");
    }
    // Later checks rely on these values: IDs 1, 2 and 3 have to survive a cancelled fetch, and the
    // third template's 80 is read back from the back-office as its Width.
    FStorePath = MakeStore(
        *FDir, {Template(1, kLocalTemplates[0], 200, 450, "No,30,CENTER,NORMAL,NONE\n", jpeg),
                Template(2, kLocalTemplates[1], 100, 300, "Price,20,LEFT,THIN,QRCode\n"),
                Template(3, kLocalTemplates[2], 50, 80, "Unit,12,RIGHT,NORMAL,Code128\n")});
    FForm = std::make_unique<TMainForm>(std::make_shared<TNoBluetooth>(),
                                        std::make_unique<TDatabaseModule>(FStorePath));
    // The form gets the address of a client the fixture owns. It is set before the window is
    // shown, so no click can come before it.
    FForm->SetRestModule(&FOffice->Client());
    FForm->show();
    QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
    QCOMPARE(Texts(List()), kLocalTemplates);
}

// Goes the operator's way: the menu image opens the drawer, then the named button is clicked in
// it. A failed check returns from this helper only, though the test is still marked as failed.
void TestTemplateExchange::PressInDrawer(const char* button) {
    ClickCentre(FForm->findChild<QLabel*>(QStringLiteral("imgMenu")));
    auto* pressed = FForm->findChild<QPushButton*>(QLatin1String(button));
    QVERIFY(pressed);
    // The button exists before the drawer is open, so finding it is not enough; the click has to
    // wait until it can be seen.
    QTRY_VERIFY(pressed->isVisible());
    // The theme puts a themed button over the original; both end in the same click.
    QWidget* face = pressed->findChild<QWidget*>(QStringLiteral("as") + QLatin1String(button));
    ClickCentre(face ? face : pressed);
    // Checked without waiting: the drawer has to be closed by the time the click returns.
    QVERIFY(!FForm->findChild<QWidget*>(QStringLiteral("rectDrawer"))->isVisible());
}

void TestTemplateExchange::AnswerLossQuestion(const QString& answer) {
    TInternalAsDialogForm* question = nullptr;
    // The assignment sits inside the retried condition, so each try looks the dialog up again and
    // the pointer is set once the question appears.
    QTRY_VERIFY((question = Host(TAsDialogType::dtInputQuery)));
    QCOMPARE(question->lblTitle->text(), QStringLiteral("Replace the templates on this device?"));
    QStringList labels;
    for (const QLabel* label : question->findChildren<QLabel*>())
        labels << label->text();
    // All names have to stand in one label, a line each and in list order: "Shelf", "Bin",
    // "Crate". On failure the texts of all labels are printed, joined by bars.
    QVERIFY2(labels.contains(kLocalTemplates.join(QLatin1Char('\n'))),
             qPrintable(labels.join('|')));
    QCOMPARE(question->btnOK->Text(), QStringLiteral("Replace"));
    if (answer == QLatin1String("Replace")) {
        ClickCentre(question->btnOK);
    } else if (answer == QLatin1String("Cancel")) {
        ClickCentre(question->btnCancel);
    } else {
        // The third choice is not one of the dialog's fixed buttons used above, so it is searched
        // for by caption. If none matches, the pointer stays null and the check below reports the
        // caption.
        QPushButton* pressed = nullptr;
        for (QPushButton* button : question->findChildren<QPushButton*>())
            if (button->text() == answer)
                pressed = button;
        QVERIFY2(pressed, qPrintable(answer));
        ClickCentre(pressed);
    }
    // Waiting for the question to go matters to callers that fetch again, since the old dialog
    // could otherwise be taken for a new one.
    QTRY_VERIFY(!Host(TAsDialogType::dtInputQuery));
}

// A separate client leaves the form's own client and its data set untouched by the check. The rows
// are copied into maps while that client is still alive.
QList<QVariantMap> TestTemplateExchange::OfficeTemplates() {
    TRestModule client([this] { return FOffice->Settings(); });
    QList<QVariantMap> rows;
    TMemDataSet& set = client.GetOnlineTemplates();
    for (set.First(); !set.Eof(); set.Next()) {
        QVariantMap row;
        // A null field becomes an empty QVariant instead of an empty text, so the publish test can
        // tell "no picture sent" from a picture field that holds something.
        for (const QString name : {"Name", "Height", "Width", "DataFields", "Image"})
            row[name] = set.FieldByName(name).IsNull() ? QVariant()
                                                       : QVariant(set.FieldByName(name).AsString());
        rows << row;
    }
    return rows;
}

void TestTemplateExchange::publishSendsEveryTemplateWithoutItsPicture() {
    Show();
    PressInDrawer("btnPutTemplates");
    // Compared without a retry, so the progress window has to be up as soon as the click returns.
    // Only its disappearance is waited for.
    QCOMPARE(ProgressShown(), QStringList{QStringLiteral("Putting templates on server...")});
    QTRY_VERIFY(ProgressShown().isEmpty());
    QVERIFY(!Host(TAsDialogType::dtMessage));

    const QList<QVariantMap> office = OfficeTemplates();
    QCOMPARE(office.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(office[i]["Name"].toString(), kLocalTemplates[i]);
        // The picture stays on the device: the one template that has one sends null.
        QVERIFY(office[i]["Image"].isNull());
    }
    // The stored field list ends in a line break; trimming makes the check independent of whether
    // it survives the transfer.
    QCOMPARE(office[0]["DataFields"].toString().trimmed(),
             QStringLiteral("No,30,CENTER,NORMAL,NONE"));
    // Compared as a number, so "80" and "80.0" both pass.
    QCOMPARE(office[2]["Width"].toString().toDouble(), 80.0);
    // The list is reloaded after the publish and still shows the local templates.
    QCOMPARE(Texts(List()), kLocalTemplates);
}

void TestTemplateExchange::fetchReplacesTheLocalTemplates_data() {
    QTest::addColumn<QString>("office");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("the office's templates") << "demo" << kOfficeTemplates;
    QTest::newRow("an empty answer empties the list") << "empty" << QStringList();
    QTest::newRow("a failed fetch changes nothing") << "down" << kLocalTemplates;
}

void TestTemplateExchange::fetchReplacesTheLocalTemplates() {
    QFETCH(QString, office);
    QFETCH(QStringList, listed);
    Show();
    if (office == QLatin1String("empty")) {
        // Publishing a data set with a Name field and no rows leaves the back-office with no
        // templates. The next check confirms this through a separate client before the form
        // fetches.
        TMemDataSet none;
        none.AddField(QStringLiteral("Name"), TFieldType::ftString);
        none.Open();
        FOffice->Client().PutOnlineTemplates(none);
        QCOMPARE(OfficeTemplates().size(), 0);
    } else if (office == QLatin1String("down")) {
        // The server stops only after the window is up, so it is the fetch that meets the dead
        // connection.
        FOffice->StopServer();
    }
    // The hidden "Get Templates" button does what a refresh does last.
    QMetaObject::invokeMethod(FForm->findChild<QPushButton*>(QStringLiteral("btnGetTemplates")),
                              "click");
    QCOMPARE(ProgressShown(), QStringList{QStringLiteral("Getting online templates...")});
    if (office == QLatin1String("down")) {
        // With no answer from the office there is nothing to replace, so this row waits for the
        // error message and not for the loss question.
        QTRY_VERIFY(Host(TAsDialogType::dtMessage));
        QVERIFY(!Host(TAsDialogType::dtMessage)->lblMessage->text().isEmpty());
    } else {
        // The empty answer asks as well, since it would remove all three local templates.
        AnswerLossQuestion(QStringLiteral("Replace"));
        QTRY_VERIFY(ProgressShown().isEmpty());
        QVERIFY(!Host(TAsDialogType::dtMessage));
    }
    QTRY_COMPARE(Texts(List()), listed);
    // The store holds what the list shows, reopened from its file.
    QCOMPARE(StoredColumn(FStorePath, QStringLiteral("Name")), listed);
}

void TestTemplateExchange::pullingTheListRefreshes_data() {
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<bool>("refreshes");
    // Each pull is written as "pull dx dy" in pixels. A pull of 120 down refreshes and one of 30
    // does not, so the distance needed lies between them; the exact limit is not fixed here.
    QTest::newRow("pulled down far enough") << "pull 0 120" << true;
    QTest::newRow("pulled down a little") << "pull 0 30" << false;
    // This drag goes 90 down, which is well past the short pull, but 150 across. It shows that a
    // mostly sideways movement is not taken for a pull.
    QTest::newRow("dragged sideways") << "pull 150 90" << false;
    QTest::newRow("pushed up") << "pull 0 -120" << false;
    QTest::newRow("F5") << "F5" << true;
    QTest::newRow("the sync image") << "sync" << true;
}

void TestTemplateExchange::pullingTheListRefreshes() {
    QFETCH(QString, gesture);
    QFETCH(bool, refreshes);
    Show();
    QListWidget* list = List();
    if (gesture == QLatin1String("F5")) {
        QTest::keyClick(FForm.get(), Qt::Key_F5);
    } else if (gesture == QLatin1String("sync")) {
        ClickCentre(FForm->findChild<QLabel*>(QStringLiteral("imgSync")));
    } else {
        const QStringList parts = gesture.split(QLatin1Char(' '));
        // Starting at the centre leaves room to move in each direction.
        const QPoint from(list->viewport()->width() / 2, list->viewport()->height() / 2);
        const QPoint to = from + QPoint(parts[1].toInt(), parts[2].toInt());
        QWidget* viewport = list->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 4; ++step) {
            // The move is built by hand so that it reports the left button as held: a move has no
            // button of its own, hence NoButton, while the held buttons are passed separately. For
            // "pull 0 120" the steps lie 30, 60, 90 and 120 below the start.
            QMouseEvent move(QEvent::MouseMove, from + (to - from) * step / 4,
                             viewport->mapToGlobal(from + (to - from) * step / 4), Qt::NoButton,
                             Qt::LeftButton, {});
            QApplication::sendEvent(viewport, &move);
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    }
    // The fetch starts on the spot, behind its progress window.
    QCOMPARE(ProgressShown(), refreshes ? QStringList{QStringLiteral("Getting online templates...")}
                                        : QStringList());
    if (refreshes)
        AnswerLossQuestion(QStringLiteral("Replace"));
    QTRY_VERIFY(ProgressShown().isEmpty());
    QCOMPARE(Texts(List()), refreshes ? kOfficeTemplates : kLocalTemplates);
}

// The "office" column is what the back-office holds afterwards. Only "Publish first" changes it,
// and then both sides end with the local templates.
void TestTemplateExchange::fetchAsksBeforeLosingLocalTemplates_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("office");
    QTest::newRow("Replace") << "Replace" << kOfficeTemplates << kOfficeTemplates;
    QTest::newRow("Cancel keeps them") << "Cancel" << kLocalTemplates << kOfficeTemplates;
    QTest::newRow("Publish first") << "Publish first" << kLocalTemplates << kLocalTemplates;
}

// Templates only this device has are never replaced without a word: the fetch names them and
// the operator replaces, keeps them, or publishes them first. Templates that come back as
// they were keep their IDs, so a station that prints by template ID finds its template.
void TestTemplateExchange::fetchAsksBeforeLosingLocalTemplates() {
    QFETCH(QString, answer);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, office);
    Show();
    QMetaObject::invokeMethod(FForm->findChild<QPushButton*>(QStringLiteral("btnGetTemplates")),
                              "click");
    AnswerLossQuestion(answer);
    QTRY_VERIFY(ProgressShown().isEmpty());
    QVERIFY(!Host(TAsDialogType::dtMessage));
    QTRY_COMPARE(Texts(List()), listed);
    QStringList officeNames;
    for (const QVariantMap& row : OfficeTemplates())
        officeNames << row.value(QStringLiteral("Name")).toString();
    QCOMPARE(officeNames, office);
    // After "Replace" the new IDs are only recorded, not tied to fixed numbers; what counts is
    // that the second fetch leaves them alone. After the other answers they have to be the
    // original 1, 2 and 3.
    const QStringList ids = StoredColumn(FStorePath, QStringLiteral("ID"));
    if (answer != QLatin1String("Replace"))
        QCOMPARE(ids, (QStringList{"1", "2", "3"}));

    // Once nothing would be lost, a fetch asks nothing and keeps every ID.
    QMetaObject::invokeMethod(FForm->findChild<QPushButton*>(QStringLiteral("btnGetTemplates")),
                              "click");
    // After "Cancel" the local templates still exist only here, so the second fetch has to ask
    // again. After the other two answers both sides hold the same names and no question may
    // appear.
    if (answer == QLatin1String("Cancel"))
        AnswerLossQuestion(QStringLiteral("Cancel"));
    QTRY_VERIFY(ProgressShown().isEmpty());
    QVERIFY(!Host(TAsDialogType::dtInputQuery));
    QTRY_COMPARE(Texts(List()), listed);
    QCOMPARE(StoredColumn(FStorePath, QStringLiteral("ID")), ids);
}

void TestTemplateExchange::repeatedTapsStartOneTransfer_data() {
    QTest::addColumn<QString>("tapped");
    QTest::newRow("New Template") << "btnNewTemplate";
    QTest::newRow("sync image") << "imgSync";
}

// A burst of taps on a button whose work goes to the back-office starts that work once.
void TestTemplateExchange::repeatedTapsStartOneTransfer() {
    QFETCH(QString, tapped);
    Show();
    // Looked up as a plain widget because the rows name different kinds of control: imgSync is a
    // label.
    auto* target = FForm->findChild<QWidget*>(tapped);
    QVERIFY(target);
    for (int tap = 0; tap < 3; ++tap)
        ClickCentre(target);
    // Both actions end in a dialog of this kind, so one check serves both rows.
    QTRY_VERIFY(Host(TAsDialogType::dtInputQuery));
    QTRY_VERIFY(ProgressShown().isEmpty());
    // Counts the visible dialogs instead of asking Host(), which returns a single one and would
    // hide a second.
    int shown = 0;
    for (TInternalAsDialogForm* host : FForm->findChildren<TInternalAsDialogForm*>())
        shown += host->DialogType() == TAsDialogType::dtInputQuery && host->isVisible() ? 1 : 0;
    QCOMPARE(shown, 1);
    ClickCentre(Host(TAsDialogType::dtInputQuery)->btnCancel);
    QTRY_VERIFY(!Host(TAsDialogType::dtInputQuery));
    // The checks are repeated after the cancel: a second transfer started by the extra taps would
    // bring back a progress window or another question.
    QTRY_VERIFY(ProgressShown().isEmpty());
    QVERIFY(!Host(TAsDialogType::dtInputQuery));
    QCOMPARE(Texts(List()), kLocalTemplates);
}

void TestTemplateExchange::versionButtonDownloadsThePackage() {
    TLoopbackHttpServer server;
    // The package lies at the service address; the loopback server answers any /files/ name.
    AppSettings().SetURL(QStringLiteral("127.0.0.1:%1/files").arg(QUrl(server.Url({})).port()));
    Show();
    auto* version = FForm->findChild<QPushButton*>(QStringLiteral("btnUpdate"));
    // The button is hidden, so the mouse cannot reach it and its click is invoked directly below.
    QVERIFY(!version->isVisible());
    const QString saved = FDir->filePath(QStringLiteral("Downloads/Stikora.apk"));

    // The three passes decline the download, accept it with no file present, and accept it again
    // over an existing file.
    for (const bool accept : {false, true, true}) {
        QMetaObject::invokeMethod(version, "click");
        QTRY_VERIFY(Host(TAsDialogType::dtDialog));
        TInternalAsDialogForm* question = Host(TAsDialogType::dtDialog);
        QCOMPARE(question->lblMessage->text(), QStringLiteral("Download version"));
        // The count is 0 before the first two passes and 1 before the third, so the accepted
        // downloads have to bring it to 1 and then 2.
        const qsizetype before = server.Requests().size();
        if (!accept) {
            ClickCentre(question->btnCancel);
            QTRY_VERIFY(!Host(TAsDialogType::dtDialog));
            QVERIFY(server.Requests().isEmpty());
            QVERIFY(!QFile::exists(saved));
            continue;
        }
        // True only in the third pass. The 9000 filler bytes are longer than the 3000-byte
        // package, so any old tail left after the download would make the comparison fail.
        if (QFile::exists(saved)) {
            // A second download replaces the first file whole.
            QFile first(saved);
            QVERIFY(first.open(QIODevice::WriteOnly));
            first.write(QByteArray(9000, 'x'));
        }
        ClickCentre(question->btnOK);
        QTRY_COMPARE(server.Requests().size(), before + 1);
        QCOMPARE(server.Requests().last().Path, QStringLiteral("/files/Stikora.apk"));
        // The request is recorded before the body has been received and written, so the file is
        // opened afresh on each try until it holds exactly the served bytes.
        QTRY_VERIFY([&] {
            QFile file(saved);
            return file.open(QIODevice::ReadOnly) &&
                   file.readAll() == TLoopbackHttpServer::FileBody();
        }());
    }
}

QTEST_MAIN(TestTemplateExchange)
#include "test_template_exchange.moc"
