// The main window driven by object name over a real template file in a temporary folder;
// Bluetooth is the one faked seam.

#include "../support/picture_ground.h"
#include "../support/template_store.h"
#include "app_fixture.h"

#include "app/login_form.h"
#include "app/main_form.h"
#include "background/download_progress_thread.h"
#include "background/visual_process_helper.h"
#include "dialogs/as_dialog.h"
#include "dialogs/as_rectangle.h"
#include "dialogs/controls/as_button.h"
#include "platform/bluetooth_manager.h"
#include "platform/fixed_folders.h"
#include "settings/app_settings.h"
#include "settings/list_view_utilities.h"
#include "settings/simple_theme_param.h"
#include "settings/theme.h"
#include "templates/database_module.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QPushButton>
#include <QScrollArea>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStyle>
#include <QTest>
#include <QToolButton>

#include <optional>
#include <tuple>

namespace {

// The tests keep a shared handle to this fake and the window gets the same object, so a change to
// its fields after the window is shown takes effect at the next reading of the printers. The
// refresh test relies on that.
class TFakeBluetooth : public TBluetoothManager {
public:
    // On by default, so only a row about a switched-off adapter has to touch it. It must be set
    // before Show, as the window lists its printers while it starts.
    bool AdapterOn = true;
    QList<TPairedDevice> Paired;
    bool AdapterConnected() const override { return AdapterOn; }
    QList<TPairedDevice> PairedDevices() const override { return Paired; }
    // Hands out no socket: the tests here list, choose and refresh printers, and none of them
    // starts a print.
    std::unique_ptr<TPrinterSocket> CreateRfcommSocket(const TPairedDevice&,
                                                       const QString&) override {
        return nullptr;
    }
};

// The Name column of every row of the store file, in ID order, read over a connection
// of its own.
QStringList StoredNames(const QString& path) {
    QStringList names;
    {
        // The named connection keeps this reading apart from the window's own, so it sees what has
        // reached the file and not what the window still holds in an edit. The inner block ends
        // the handle and the query before removeDatabase, which warns when a connection is still
        // in use.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(path);
        db.open();
        // A query that cannot run yields no rows and so an empty list. The callers compare with
        // lists that are not empty, so such a failure shows up as a mismatch.
        QSqlQuery query(QStringLiteral("SELECT Name FROM Templates ORDER BY ID"), db);
        while (query.next())
            names << query.value(0).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return names;
}

// The record editor's box for the Name column (the table's second field).
QPlainTextEdit* NameBox(TInternalAsDialogForm* editor) {
    // The frames are numbered from zero in column order: ctlQFrame0 holds the ID and ctlQFrame1
    // the name. The result is null when the frame or its text box is missing.
    QWidget* frame = editor->findChild<QWidget*>(QStringLiteral("ctlQFrame1"));
    return frame ? frame->findChild<QPlainTextEdit*>() : nullptr;
}

// QImage comparison also looks at the pixel format, so both sides of a comparison are brought to
// ARGB32 first. The size of 48 by 48 is that of the window's own images, which avoids scaling.
QImage Picture(const QIcon& icon) {
    return icon.pixmap(48, 48).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// Qt Test runs each private slot as a test, with init before and cleanup after each data row; a
// slot ending in _data only fills the table for its namesake. A test first sets the fake and the
// settings, then calls Show, and from there works on the window through object names. Dialogs are
// found through Host by their kind, and results are checked both in the widgets and in the store
// file.
class TestMainForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void namedControls();
    void entries_data();
    void entries();
    void longNameStopsBeforeTheSize();
    void itemMenuOpens_data();
    void itemMenuOpens();
    void deletingTheSecondOfThreeRenumbersTheRest();
    void recordEditor_data();
    void recordEditor();
    void recordEditorShowsTheDataLines();
    void recordEditorRefusalIsReported_data();
    void recordEditorRefusalIsReported();
    void printers_data();
    void printers();
    void choosingAPrinterIsSaved();
    void emptyPrinterListSaysHowToGetOne();
    void refresh_data();
    void refresh();
    void settingsRetheme_data();
    void settingsRetheme();
    void closeImageClosesTheWindow();
    void leftEdge_data();
    void leftEdge();
    void namesReadInBothLooks_data();
    void namesReadInBothLooks();
    void titleReadsOnTheThemeColour_data();
    void titleReadsOnTheThemeColour();
    void dialogTitleReadsOnTheThemeColour_data();
    void dialogTitleReadsOnTheThemeColour();

private:
    // Writes the given templates to a new store file and opens the window on it. Settings, locale
    // and fake printers have to be in place before the call.
    void Show(const std::vector<QVariantList>& templates);
    // Searches the whole tree below the window and gives null when no object has both the name and
    // the type, so a wrong type looks the same as a missing control.
    template <typename T = QWidget> T* Control(const QString& name) const {
        return FForm->findChild<T*>(name);
    }
    QListWidget* List() const { return Control<QListWidget>(QStringLiteral("lvTemplates")); }
    // The newest dialog over the window of the given kind, once it is showing.
    TInternalAsDialogForm* Host(TAsDialogType kind) const { return DialogOver(FForm.get(), kind); }
    void Click(QWidget* widget) const;
    void ClickEntryButton(int row) const;

    // The members are declared in the order they depend on each other: the window comes last and
    // is destroyed first, while the folder with its open store file still exists.
    std::unique_ptr<QTemporaryDir> FDir;
    QString FStorePath;
    // Shared with the window, which is given the same pointer in Show.
    std::shared_ptr<TFakeBluetooth> FBluetooth;
    std::unique_ptr<TMainForm> FForm;
};

// The fake is made here and not in Show so that a test can fill it before the window reads it for
// the first time.
void TestMainForm::init() {
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    StartAsFresh(FDir->path());
    FBluetooth = std::make_shared<TFakeBluetooth>();
}

void TestMainForm::cleanup() {
    // The window owns the database module working on the file in the folder, so it has to go
    // before the folder is removed.
    FForm.reset();
    FDir.reset();
    // The default locale belongs to the process. The entries test changes it, and without this
    // line the German row would colour the number texts of later tests.
    QLocale::setDefault(QLocale::c());
}

// By default a failing QVERIFY in a helper returns from the helper alone: the test is marked as
// failed, but the caller goes on with its next line.
void TestMainForm::Show(const std::vector<QVariantList>& templates) {
    FStorePath = MakeStore(*FDir, templates);
    FForm = std::make_unique<TMainForm>(FBluetooth, std::make_unique<TDatabaseModule>(FStorePath));
    FForm->show();
    // Waits until the window is really on screen, since the tests go on to use positions,
    // visibility and pictures that need a finished layout.
    QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
}

void TestMainForm::Click(QWidget* widget) const {
    ClickCentre(widget);
}

// Rows count from zero. The button is not part of the list item but of the widget laid over it, so
// it is reached through itemWidget. Clicking it opens the record editor for that row.
void TestMainForm::ClickEntryButton(int row) const {
    QWidget* accessory = List()->itemWidget(List()->item(row));
    QVERIFY(accessory);
    Click(accessory->findChild<QToolButton*>(QStringLiteral("btnEntry")));
}

void TestMainForm::namedControls() {
    // An empty store is enough here, as none of the checks concerns an entry.
    Show({});
    // The name is also the failure message, so a missing control is reported by name and not
    // merely as a false condition.
    for (const char* name : {"rectTopStrip", "rectTitleBar", "imgMenu", "imgSync", "imgClose",
                             "sbContent", "cmbPrinter", "lvTemplates", "rectToolStrip",
                             "btnNewTemplate", "rectBottomStrip", "rectDrawer", "btnSettings",
                             "btnGetTemplates", "btnPutTemplates", "Button1", "btnUpdate"})
        QVERIFY2(Control(QLatin1String(name)), name);
    QCOMPARE(Control<QLabel>(QStringLiteral("lblAppTitle"))->text(), QStringLiteral("Stikora"));
    QCOMPARE(Control<QLabel>(QStringLiteral("lblAppTitle"))->font().pointSize(), 16);
    QCOMPARE(Control<QPushButton>(QStringLiteral("btnNewTemplate"))->text(),
             QStringLiteral("New Template"));
    // Hidden from the start, and "Version" once the window is shown.
    for (const char* name : {"btnGetTemplates", "Button1", "btnUpdate"})
        QVERIFY2(!Control(QLatin1String(name))->isVisibleTo(FForm.get()), name);
    // Seven images mean indexes 0 to 6. The list entries use numbers 5 and 6, so the count and the
    // order both matter to the entries test.
    QCOMPARE(FForm->OtherImages().size(), 7);
    for (const QPixmap& image : FForm->OtherImages())
        QCOMPARE(image.size(), QSize(48, 48));

    // The menu image opens the drawer; Settings closes it first.
    QVERIFY(!Control(QStringLiteral("rectDrawer"))->isVisible());
    Click(Control(QStringLiteral("imgMenu")));
    QTRY_VERIFY(Control(QStringLiteral("rectDrawer"))->isVisible());
    // Pictures are written only when this variable names a folder; an ordinary run skips the
    // block.
    const QString shots = qEnvironmentVariable("STIKORA_SCREENSHOTS");
    if (!shots.isEmpty()) {
        // The drawer can be visible before it has reached its place, so the picture waits until it
        // sits at the window's top left corner.
        QTRY_COMPARE(Control(QStringLiteral("rectDrawer"))->pos(), QPoint(0, 0));
        FForm->grab().save(shots + QStringLiteral("/main-drawer.png"));
    }
    // A click on the shade closes the drawer here; closing it through the Settings button is
    // covered by settingsRetheme.
    Click(Control(QStringLiteral("rectDrawerShade")));
    QTRY_VERIFY(!Control(QStringLiteral("rectDrawer"))->isVisible());
}

// The detail is width x height in the row's locale. The image is 6 when a field line asks for
// QRCode or Code128, and 5 otherwise.
void TestMainForm::entries_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<int>("image");

    QTest::newRow("plain lines") << "en_US" << 50.0 << 25.0
                                 << "No,10,CENTER,NORMAL,NONE\nPrice,12,LEFT,THIN,NONE"
                                 << "50x25" << 5;
    QTest::newRow("QR code line") << "en_US" << 450.0 << 350.0 << "No,10,CENTER,NORMAL,QRCode"
                                  << "450x350" << 6;
    QTest::newRow("Code 128 line") << "en_US" << 58.5 << 40.0 << "No,10,CENTER,NORMAL,Code128"
                                   << "58.5x40" << 6;
    // A width of 1200.25 must come out as 1200,25: the decimal comma of the locale is used, but
    // not its thousands point, which would give 1.200,25.
    QTest::newRow("comma locale, no grouping") << "de_DE" << 1200.25 << 0.1 << "No,10"
                                               << "1200,25x0,1" << 5;
    // Both code names are in lower case here, and neither counts as a code, so the entry keeps
    // image 5.
    QTest::newRow("case matters") << "en_US" << 50.0 << 25.0 << "qrcode,10,CENTER,NORMAL,code128"
                                  << "50x25" << 5;
}

void TestMainForm::entries() {
    QFETCH(QString, locale);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(QString, fields);
    QFETCH(QString, detail);
    QFETCH(int, image);
    // Has to be in force before Show, because the size texts are written while the list is being
    // filled.
    QLocale::setDefault(QLocale(locale));
    // Template takes the height before the width, the reverse of the text shown: 25 and 50 give
    // 50x25. The IDs 4 and 9 are chosen so that they cannot be confused with row positions.
    Show({Template(4, QStringLiteral("Other"), 10, 10, QStringLiteral("No,10")),
          Template(9, QStringLiteral("Shelf"), height, width, fields)});

    QCOMPARE(List()->count(), 2);
    QListWidgetItem* entry = List()->item(1);
    QCOMPARE(entry->text(), QStringLiteral("Shelf"));
    QCOMPARE(entry->data(ListItemDetailRole).toString(), detail);
    // The record number is the position in the table counted from one, so the second entry carries
    // 2 although its ID is 9.
    QCOMPARE(entry->data(TemplateRecNoRole).toInt(), 2);
    QCOMPARE(Picture(entry->icon()),
             FForm->OtherImages().at(image).toImage().convertToFormat(QImage::Format_ARGB32));
    // Other tests click 20 pixels below an entry's top and count on the entry being taller than
    // that.
    QCOMPARE(List()->visualItemRect(entry).height(), 60);
    QWidget* accessory = List()->itemWidget(entry);
    QVERIFY(accessory);
    QCOMPARE(accessory->findChild<QToolButton*>(QStringLiteral("btnEntry"))->text(),
             QStringLiteral("..."));
    QCOMPARE(accessory->findChild<QLabel*>(QStringLiteral("lblDetail"))->text(), detail);
}

// A long name ends in an ellipsis short of the entry's size and "..." instead of running under
// them: where they sit, the entry looks the same as one with a short name.
void TestMainForm::longNameStopsBeforeTheSize() {
    // The two entries differ in nothing but the name: same size, same fields, same image. Any
    // difference in the compared area must therefore come from the name.
    Show({Template(1, QStringLiteral("Short"), 350, 450, QStringLiteral("No,10")),
          Template(2,
                   QStringLiteral("A very long template name that goes on and on and on and "
                                  "on across the whole width of the list"),
                   350, 450, QStringLiteral("No,10"))});
    // A maximised window would not keep the size asked for. At a width of 420 the long name cannot
    // fit, which is the case under test.
    FForm->setWindowState(Qt::WindowNoState);
    FForm->resize(420, 600);
    QTRY_COMPARE(FForm->width(), 420);
    // Lets the list lay out its entries for the new width before the picture is taken.
    QCoreApplication::processEvents();
    const QImage shown = List()->viewport()->grab().toImage();
    // Gives the part of a row from 4 pixels left of the size label onwards, in viewport
    // coordinates. The row's right edge serves as the width, so the rectangle can reach past the
    // picture; copy fills that part with blank pixels, the same for both rows.
    const auto accessoryArea = [&](int row) {
        QWidget* accessory = List()->itemWidget(List()->item(row));
        const auto* detail = accessory->findChild<QLabel*>(QStringLiteral("lblDetail"));
        const QRect rowRect = List()->visualItemRect(List()->item(row));
        return QRect(accessory->mapTo(List()->viewport(), detail->geometry().topLeft()).x() - 4,
                     rowRect.top(), rowRect.right(), rowRect.height());
    };
    const QRect shortArea = accessoryArea(0);
    const QRect longArea = accessoryArea(1);
    // Equal areas are checked first, so that a label pushed aside by the long name is reported as
    // such and not as a difference between two pictures.
    QCOMPARE(longArea.size(), shortArea.size());
    QCOMPARE(shown.copy(longArea), shown.copy(shortArea));
}

// An empty title stands for the case in which no dialog may open.
void TestMainForm::itemMenuOpens_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("title");
    QTest::newRow("double tap") << "double tap"
                                << "Second";
    QTest::newRow("Enter") << "Enter"
                           << "Second";
    QTest::newRow("nothing selected") << "none"
                                      << "";
}

void TestMainForm::itemMenuOpens() {
    QFETCH(QString, how);
    QFETCH(QString, title);
    Show({Template(1, QStringLiteral("First"), 10, 10, QStringLiteral("No,10")),
          Template(2, QStringLiteral("Second"), 10, 10, QStringLiteral("No,10"))});
    // 80 pixels in is past the 48 pixel image and onto the name, and 20 down is well inside a row
    // 60 high, away from the button at the right end.
    const QPoint at = List()->visualItemRect(List()->item(1)).topLeft() + QPoint(80, 20);
    if (how == QLatin1String("double tap")) {
        // The single click comes first as the first tap of a real double tap would, and selects
        // the entry.
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, at);
    } else if (how == QLatin1String("Enter")) {
        // A widget takes the keyboard focus only in an active window, so the window is activated
        // before the list is given the focus and the key.
        FForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
        List()->setFocus();
        List()->setCurrentRow(1);
        QTest::keyClick(List(), Qt::Key_Return);
    } else {
        // With no current entry there is nothing to tap, so the method behind the menu is called
        // directly. It must return without opening anything.
        List()->setCurrentItem(nullptr);
        FForm->ShowItemMenu();
    }
    if (title.isEmpty()) {
        // Looks for dialogs of whatever kind, not just menus, so a message box would fail this
        // too.
        QVERIFY(FForm->findChildren<TInternalAsDialogForm*>().isEmpty());
        return;
    }
    QTRY_VERIFY(Host(TAsDialogType::dtMenu));
    QCOMPARE(Host(TAsDialogType::dtMenu)->lblTitle->text(), title);
}

// Follows one deletion through the menu, the question, the store file and the list, and then edits
// the renumbered entry to show that it leads to the right record.
void TestMainForm::deletingTheSecondOfThreeRenumbersTheRest() {
    Show({Template(1, QStringLiteral("First"), 10, 10, QStringLiteral("No,10")),
          Template(2, QStringLiteral("Second"), 10, 10, QStringLiteral("No,10")),
          Template(3, QStringLiteral("Third"), 10, 10, QStringLiteral("No,10"))});
    QListWidgetItem* second = List()->item(1);
    const QPoint at = List()->visualItemRect(second).topLeft() + QPoint(80, 20);
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, at);

    QTRY_VERIFY(Host(TAsDialogType::dtMenu));
    TInternalAsDialogForm* menu = Host(TAsDialogType::dtMenu);
    QCOMPARE(menu->lblTitle->text(), QStringLiteral("Second"));
    QStringList entries;
    // The menu buttons are numbered from zero in the order shown, so btnMenuEntry2, clicked below,
    // is Delete.
    for (int i = 0; i < 3; ++i)
        entries << menu->sbInputControls->widget()
                       ->findChild<TAsButton*>(QStringLiteral("btnMenuEntry%1").arg(i))
                       ->Text();
    QCOMPARE(entries, (QStringList{"Generate Label", "Edit", "Delete"}));
    Click(menu->sbInputControls->widget()->findChild<TAsButton*>(QStringLiteral("btnMenuEntry2")));

    QTRY_VERIFY(Host(TAsDialogType::dtDialog));
    // The question names the template it deletes.
    QCOMPARE(Host(TAsDialogType::dtDialog)->lblMessage->text(),
             QStringLiteral("Delete selected template\n\nSecond"));
    Click(Host(TAsDialogType::dtDialog)->btnOK);
    // The list shrinks only after the answer has been handled, so once it has two entries the file
    // can be read.
    QTRY_COMPARE(List()->count(), 2);
    QCOMPARE(StoredNames(FStorePath), (QStringList{"First", "Third"}));
    QCOMPARE(List()->item(1)->text(), QStringLiteral("Third"));
    QCOMPARE(List()->item(0)->data(TemplateRecNoRole).toInt(), 1);
    // The record numbers close up after a deletion: Third was record 3 and is now 2. An entry that
    // kept its old number would point past the end of the table.
    QCOMPARE(List()->item(1)->data(TemplateRecNoRole).toInt(), 2);

    // The second entry now stands for the former third row.
    QTRY_VERIFY(!Host(TAsDialogType::dtDialog));
    // The editor opens by record number. Finding Third in it shows that the new number 2 leads to
    // the row that used to be the third.
    ClickEntryButton(1);
    QTRY_VERIFY(Host(TAsDialogType::dtInputQuery));
    QPlainTextEdit* name = NameBox(Host(TAsDialogType::dtInputQuery));
    QVERIFY(name);
    QCOMPARE(name->toPlainText(), QStringLiteral("Third"));
    // Storing a change goes one step further than reading: the write must also hit the right row
    // and leave First alone.
    name->setPlainText(QStringLiteral("Third, renamed"));
    Click(Host(TAsDialogType::dtInputQuery)->btnOK);
    QTRY_COMPARE(StoredNames(FStorePath), (QStringList{"First", "Third, renamed"}));
}

void TestMainForm::recordEditor_data() {
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QStringList>("stored");
    QTest::newRow("OK posts") << true << QStringList{"Small", "Large, edited"};
    QTest::newRow("Cancel keeps") << false << QStringList{"Small", "Large"};
}

// Both rows make the same change in the editor, and only the button differs, so the file shows
// whether OK posts and Cancel discards.
void TestMainForm::recordEditor() {
    QFETCH(bool, accept);
    QFETCH(QStringList, stored);
    Show({Template(1, QStringLiteral("Small"), 10, 10, QStringLiteral("No,10")),
          Template(2, QStringLiteral("Large"), 10, 10, QStringLiteral("No,10"))});
    ClickEntryButton(1);
    QTRY_VERIFY(Host(TAsDialogType::dtInputQuery));
    TInternalAsDialogForm* editor = Host(TAsDialogType::dtInputQuery);
    QCOMPARE(editor->btnOK->Text(), QStringLiteral("OK"));
    QCOMPARE(editor->btnCancel->Text(), QStringLiteral("Cancel"));
    QVERIFY(NameBox(editor));
    NameBox(editor)->setPlainText(QStringLiteral("Large, edited"));
    Click(accept ? editor->btnOK : editor->btnCancel);
    // Waiting for the editor to close means that the answer has been dealt with. Otherwise the
    // Cancel row could read the file too early and pass without proving anything.
    QTRY_VERIFY(!Host(TAsDialogType::dtInputQuery));
    QCOMPARE(StoredNames(FStorePath), stored);
    // The list is not reloaded.
    QCOMPARE(List()->item(1)->text(), QStringLiteral("Large"));
    // Both ways out must take the table back from editing to browsing, or the next edit would
    // start from a half-finished one.
    QCOMPARE(FForm->Store().TemplatesTable().State(), TDataSetState::dsBrowse);
}

// The field lines open at the first line, each of them in sight, not scrolled to the empty
// line after the closing line break.
void TestMainForm::recordEditorShowsTheDataLines() {
    // The closing line break makes a fourth, empty block, so the text has blocks 0 to 3, and only
    // the first three carry field data.
    const QString lines = QStringLiteral("No,30,CENTER,NORMAL,Code128\nDescription,20\nPrice,24\n");
    Show({Template(1, QStringLiteral("Shelf"), 10, 10, lines)});
    ClickEntryButton(0);
    QTRY_VERIFY(Host(TAsDialogType::dtInputQuery));
    TInternalAsDialogForm* editor = Host(TAsDialogType::dtInputQuery);
    QPlainTextEdit* fields = nullptr;
    // The box is found by its content, which keeps the test independent of the column's position
    // in the editor.
    for (QPlainTextEdit* memo : editor->findChildren<QPlainTextEdit*>())
        if (memo->toPlainText() == lines)
            fields = memo;
    QVERIFY(fields);
    QTRY_VERIFY(fields->isVisible());
    // The point lies just inside the top left corner of the box. Had the text been scrolled down,
    // a later block than 0 would be found there.
    QCOMPARE(fields->cursorForPosition(QPoint(2, 2)).blockNumber(), 0);
    for (int block = 0; block < 3; ++block) {
        // cursorRect is given in viewport coordinates, so a line that is scrolled out or cut off
        // fails the containment check.
        QTextCursor at(fields->document()->findBlockByNumber(block));
        QVERIFY2(fields->viewport()->rect().contains(fields->cursorRect(at)),
                 qPrintable(QString::number(block)));
    }
    // Still all of it to be replaced by typing, as a one-line value is.
    QCOMPARE(fields->textCursor().selectedText().size(), lines.size());
}

// The message is only a part of the expected text, since the database puts words of its own around
// it.
void TestMainForm::recordEditorRefusalIsReported_data() {
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("message");
    QTest::newRow("another template's ID") << "duplicate"
                                           << "UNIQUE constraint failed";
    QTest::newRow("store locked by another program") << "locked"
                                                     << "locked";
}

// A record the store refuses is reported, nothing is stored, and the table is left browsing:
// the next edit works as if nothing had happened.
void TestMainForm::recordEditorRefusalIsReported() {
    QFETCH(QString, cause);
    QFETCH(QString, message);
    Show({Template(1, QStringLiteral("Small"), 10, 10, QStringLiteral("No,10")),
          Template(2, QStringLiteral("Large"), 10, 10, QStringLiteral("No,10"))});
    ClickEntryButton(1);
    QTRY_VERIFY(Host(TAsDialogType::dtInputQuery));
    // The dialog can be deleted while the test waits, and a guarded pointer then becomes null
    // instead of dangling.
    QPointer<TInternalAsDialogForm> editor = Host(TAsDialogType::dtInputQuery);
    NameBox(editor)->setPlainText(QStringLiteral("Large, edited"));
    // Only the locked row opens this second connection. The optional lets its handle be dropped
    // before the connection is removed by name.
    std::optional<QSqlDatabase> locker;
    if (cause == QLatin1String("duplicate")) {
        // Small already has the ID 1, so giving it to Large breaks the uniqueness of the key. The
        // ID field may be edited in either kind of text box, and the test accepts both.
        auto* id = editor->findChild<QWidget*>(QStringLiteral("ctlQFrame0"));
        QVERIFY(id);
        if (auto* memo = id->findChild<QPlainTextEdit*>()) {
            memo->setPlainText(QStringLiteral("1"));
        } else {
            auto* box = id->findChild<QLineEdit*>();
            QVERIFY(box);
            box->setText(QStringLiteral("1"));
        }
    } else {
        locker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locker"));
        locker->setDatabaseName(FStorePath);
        QVERIFY(locker->open());
        // An exclusive transaction takes the lock at once and holds it until the rollback, so the
        // window's attempt to write is refused.
        QVERIFY(QSqlQuery(QStringLiteral("BEGIN EXCLUSIVE"), *locker).isActive());
    }
    Click(editor->btnOK);
    TInternalAsDialogForm* error = nullptr;
    // Qt's SQLite driver by default waits five seconds for a lock before it gives up, which is as
    // long as the plain QTRY_VERIFY waits. The longer limit leaves room for that.
    QTRY_VERIFY_WITH_TIMEOUT((error = Host(TAsDialogType::dtMessage)), 20000);
    QVERIFY2(error->lblMessage->text().contains(message), qPrintable(error->lblMessage->text()));
    // Checked while the error is still showing: the refused edit has been given up by then, not
    // merely when the message is closed.
    QCOMPARE(FForm->Store().TemplatesTable().State(), TDataSetState::dsBrowse);
    Click(error->btnOK);
    QTRY_VERIFY(!Host(TAsDialogType::dtMessage));
    // The lock must be gone before StoredNames opens the file, or that reading could fail as well
    // and say nothing about what was stored.
    if (locker) {
        const QSqlQuery rollback(QStringLiteral("ROLLBACK"), *locker);
        locker->close();
        locker.reset();
        QSqlDatabase::removeDatabase(QStringLiteral("locker"));
    }
    QCOMPARE(StoredNames(FStorePath), (QStringList{"Small", "Large"}));

    // The next edit stores.
    QTRY_VERIFY(!Host(TAsDialogType::dtInputQuery));
    ClickEntryButton(1);
    QTRY_VERIFY(Host(TAsDialogType::dtInputQuery));
    editor = Host(TAsDialogType::dtInputQuery);
    // The old name shows that the refused text was not left behind in the table's own copy of the
    // record.
    QCOMPARE(NameBox(editor)->toPlainText(), QStringLiteral("Large"));
    NameBox(editor)->setPlainText(QStringLiteral("Large, renamed"));
    Click(editor->btnOK);
    QTRY_COMPARE(StoredNames(FStorePath), (QStringList{"Small", "Large, renamed"}));
    QVERIFY(!Host(TAsDialogType::dtMessage));
}

// The saved value is an index into the combined list, paired devices first and network printers
// after them. In the first row Pocket is 0, Desk 1, Shelf 2 and Back room 3, so a saved 2 selects
// Shelf.
void TestMainForm::printers_data() {
    QTest::addColumn<bool>("adapterOn");
    QTest::addColumn<QString>("networkPrinters");
    QTest::addColumn<int>("saved");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<int>("selected");

    QTest::newRow("paired, then network, in link order")
        << true << "Shelf|tcp://127.0.0.1:9100;Back room|serial:///dev/ttyUSB0" << 2
        << QStringList{"Pocket", "Desk", "Shelf", "Back room"} << 2;
    // Paired devices stay listed while Bluetooth is off. Leaving them out would move Shelf from 2
    // to 0, and the saved index would no longer select it.
    QTest::newRow("Bluetooth off: paired shown unavailable, indexes kept")
        << false << "Shelf|tcp://127.0.0.1:9100" << 2
        << QStringList{"Pocket (Bluetooth is off)", "Desk (Bluetooth is off)", "Shelf"} << 2;
    QTest::newRow("nothing saved") << true << "" << -1 << QStringList{"Pocket", "Desk"} << -1;
    // An index of 5 in a list of two selects nothing, and the test also checks that the saved 5 is
    // not overwritten by that.
    QTest::newRow("saved printer gone") << true << "" << 5 << QStringList{"Pocket", "Desk"} << -1;
}

void TestMainForm::emptyPrinterListSaysHowToGetOne() {
    Show({});
    auto* combo = Control<QComboBox>(QStringLiteral("cmbPrinter"));
    QCOMPARE(combo->count(), 0);
    QCOMPARE(combo->placeholderText(),
             QStringLiteral("No printer: pair one over Bluetooth, or add a network printer in "
                            "Settings"));
    // The list is not expected to follow a changed setting by itself, so LoadPrinters is called
    // next.
    AppSettings().SetNetworkPrinters(QStringLiteral("Shelf|tcp://127.0.0.1:9100"));
    FForm->LoadPrinters();
    // One printer is now listed but none is chosen, so the placeholder still shows. Its text has
    // to change from how to get a printer to choosing one.
    QCOMPARE(combo->currentIndex(), -1);
    QCOMPARE(combo->placeholderText(), QStringLiteral("Choose a printer"));
}

void TestMainForm::printers() {
    QFETCH(bool, adapterOn);
    QFETCH(QString, networkPrinters);
    QFETCH(int, saved);
    QFETCH(QStringList, shown);
    QFETCH(int, selected);
    FBluetooth->AdapterOn = adapterOn;
    // Listed by the platform in this order, not by name.
    FBluetooth->Paired = {{QStringLiteral("Pocket"), QStringLiteral("00:11:22:33:44:55")},
                          {QStringLiteral("Desk"), QStringLiteral("00:11:22:33:44:00")}};
    // Both settings are made before Show, because the window fills the list and restores the
    // selection while it starts.
    AppSettings().SetNetworkPrinters(networkPrinters);
    AppSettings().SetSelectedPrinter(saved);
    Show({});

    auto* combo = Control<QComboBox>(QStringLiteral("cmbPrinter"));
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    QCOMPARE(texts, shown);
    QCOMPARE(combo->currentIndex(), selected);
    // The entry carries the device's address apart from its text, so the address stays whole even
    // when the text has the note about Bluetooth added.
    QCOMPARE(combo->itemData(0).toString(), QStringLiteral("00:11:22:33:44:55"));
    QVERIFY(combo->itemData(0, Qt::FontRole).value<QFont>().bold());
    // Filling the list chose nothing: the saved selection is untouched.
    QCOMPARE(AppSettings().SelectedPrinter(), saved);
}

void TestMainForm::choosingAPrinterIsSaved() {
    // The paired device takes index 0 and the network printer index 1, so the choice below is
    // Shelf.
    FBluetooth->Paired = {{QStringLiteral("Pocket"), QStringLiteral("00:11:22:33:44:55")}};
    AppSettings().SetNetworkPrinters(QStringLiteral("Shelf|tcp://127.0.0.1:9100"));
    AppSettings().Save();
    Show({});
    Control<QComboBox>(QStringLiteral("cmbPrinter"))->setCurrentIndex(1);

    // A second settings object on the same folder reads from disk. Asking AppSettings would only
    // show the value held in memory.
    TAppSettings reread(std::make_shared<TFixedFolders>(FDir->path()), nullptr);
    reread.Load();
    QCOMPARE(reread.SelectedPrinter(), 1);
}

void TestMainForm::refresh_data() {
    QTest::addColumn<bool>("key");
    QTest::newRow("F5") << true;
    QTest::newRow("sync image") << false;
}

// Both the list and the printers start from a known state, and both change outside the window, so
// one refresh has to renew the two together.
void TestMainForm::refresh() {
    QFETCH(bool, key);
    Show({Template(1, QStringLiteral("Small"), 10, 10, QStringLiteral("No,10"))});
    QCOMPARE(List()->count(), 1);
    QCOMPARE(Control<QComboBox>(QStringLiteral("cmbPrinter"))->count(), 0);
    {
        // The row is added over a separate connection, as another program would do it, so the
        // window can learn of it only by reading the file again. The block ends the handle before
        // the connection is removed.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("add"));
        db.setDatabaseName(FStorePath);
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec(
            QStringLiteral("INSERT INTO Templates (Name, Height, Width, FontSize, DataFields) "
                           "VALUES ('Added', 20, 30, 10, 'No,10,CENTER,NORMAL,QRCode')")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("add"));
    FBluetooth->Paired = {{QStringLiteral("Pocket"), QStringLiteral("00:11:22:33:44:55")}};

    if (key)
        QTest::keyClick(FForm.get(), Qt::Key_F5);
    else
        Click(Control(QStringLiteral("imgSync")));
    QTRY_COMPARE(List()->count(), 2);
    QCOMPARE(List()->item(1)->text(), QStringLiteral("Added"));
    // The insert gives the height 20 before the width 30; the entry shows the width first.
    QCOMPARE(List()->item(1)->data(ListItemDetailRole).toString(), QStringLiteral("30x20"));
    QCOMPARE(Control<QComboBox>(QStringLiteral("cmbPrinter"))->count(), 1);
}

// The Cancel row expects the colour the window started with, although the settings already hold
// the new one by then.
void TestMainForm::settingsRetheme_data() {
    QTest::addColumn<bool>("save");
    QTest::addColumn<QRgb>("titleBar");
    QTest::newRow("Save re-themes") << true << QRgb(0xFF8E24AA);
    QTest::newRow("Cancel keeps the look") << false << QRgb(0xFF4682B4);
}

void TestMainForm::settingsRetheme() {
    QFETCH(bool, save);
    QFETCH(QRgb, titleBar);
    Show({});
    // A window the operator made smaller stays so.
    FForm->setWindowState(Qt::WindowNoState);
    // A size that re-theming has no reason to produce, so that the later check can tell whether
    // the window was maximised or resized.
    FForm->setGeometry(40, 40, 500, 420);
    QTRY_COMPARE(FForm->size(), QSize(500, 420));
    auto* bar = Control<TAsRectangle>(QStringLiteral("rectTitleBar"));
    QCOMPARE(bar->FillColor(), QRgb(0xFF4682B4));
    auto* printers = Control<QComboBox>(QStringLiteral("cmbPrinter"));
    QCOMPARE(printers->count(), 0);
    // The colour and the printer the dialog keeps when saved.
    AppSettings().SetThemeColor(0xFF8E24AA);
    AppSettings().SetFontSize(14);
    AppSettings().SetNetworkPrinters(QStringLiteral("Shelf|tcp://127.0.0.1:9100"));
    AppSettings().SetPrinterProfileChosen(true); // not a first start: Save asks for nothing
    // The settings now hold the new values, but nothing has applied them to the window. The dialog
    // is opened on them, and only its Save may bring them into the look.
    Click(Control(QStringLiteral("imgMenu")));
    QTRY_VERIFY(Control(QStringLiteral("rectDrawer"))->isVisible());
    Click(Control(QStringLiteral("btnSettings")));
    // Checked without waiting: the drawer must already be hidden when the click returns, before
    // the dialog appears.
    QVERIFY(!Control(QStringLiteral("rectDrawer"))->isVisible());
    QTRY_VERIFY(Host(TAsDialogType::dtInputQuery));
    TInternalAsDialogForm* dialog = Host(TAsDialogType::dtInputQuery);
    Click(save ? dialog->btnOK : dialog->btnCancel);
    QTRY_VERIFY(!Host(TAsDialogType::dtInputQuery));
    QCOMPARE(bar->FillColor(), titleBar);
    QCOMPARE(FForm->windowState(), Qt::WindowStates(Qt::WindowNoState));
    QCOMPARE(FForm->size(), QSize(500, 420));
    // A printer added in the settings is offered at once.
    QCOMPARE(printers->count(), save ? 1 : 0);
    // Saving must also reach the values shared by the whole process, from which later dialogs take
    // their colour and the windows their font size.
    if (save) {
        QCOMPARE(TAsDialog::Color, QRgb(0xFF8E24AA));
        QCOMPARE(ThemeParam().FontSize, 14);
        QCOMPARE(printers->itemText(0), QStringLiteral("Shelf"));
    }
}

void TestMainForm::closeImageClosesTheWindow() {
    FBluetooth->Paired = {{QStringLiteral("Pocket"), QStringLiteral("00:11:22:33:44:55")}};
    AppSettings().SetSelectedPrinter(0);
    Show({Template(1, QStringLiteral("Shelf label"), 350, 450, QStringLiteral("No,60")),
          Template(2, QStringLiteral("Price tag"), 25, 50.5,
                   QStringLiteral("Price,24,RIGHT,THIN,QRCode"))});
    // Pictures of the window for a look by eye, light and dark, when asked for.
    const QString shots = qEnvironmentVariable("STIKORA_SCREENSHOTS");
    if (!shots.isEmpty()) {
        FForm->grab().save(shots + QStringLiteral("/main-light.png"));
        // Switches the look in place: ApplyTheme restyles the window, and LoadTemplates builds the
        // entries anew so that they are drawn in the dark look too.
        ThemeParam().DarkTheme = true;
        ApplyTheme(FForm.get(), ThemeParam());
        FForm->LoadTemplates();
        FForm->grab().save(shots + QStringLiteral("/main-dark.png"));
    }
    QVERIFY(FForm->isVisible());
    Click(Control(QStringLiteral("imgClose")));
    QTRY_VERIFY(!FForm->isVisible());
}

// fromX and toX are window coordinates, and a click is a gesture whose two ends are equal. The
// selected column is compared only in the rows over the list.
void TestMainForm::leftEdge_data() {
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<int>("fromX");
    QTest::addColumn<int>("toX");
    QTest::addColumn<bool>("drawer");
    QTest::addColumn<bool>("selected");
    // Over the menu image, the list's first entry and the tool strip, at the window's x.
    QTest::newRow("the menu image's left part") << "click menu" << 6 << 6 << true << false;
    QTest::newRow("an entry's left part selects it") << "click list" << 10 << 10 << false << true;
    // The swipe opens the drawer, and the entry under the press is selected as well, because the
    // press still reaches the list.
    QTest::newRow("a swipe from the edge over the list") << "swipe list" << 8 << 80 << true << true;
    QTest::newRow("a swipe from the edge over the tool strip")
        << "swipe tools" << 3 << 90 << true << false;
    // The movement is long enough, but it starts 60 pixels in, outside the strip at the edge, so
    // the list keeps it.
    QTest::newRow("a swipe that starts further in") << "swipe list" << 60 << 200 << false << true;
    // Starts at the edge but covers only 6 pixels, too few for a swipe, so it counts as an
    // ordinary press on the entry.
    QTest::newRow("a short move at the edge") << "swipe list" << 8 << 14 << false << true;
    QTest::newRow("a swipe over a dialog") << "swipe dialog" << 3 << 90 << false << false;
}

// The edge strip is watched, not covered: what lies under it still takes its clicks.
void TestMainForm::leftEdge() {
    QFETCH(QString, gesture);
    QFETCH(int, fromX);
    QFETCH(int, toX);
    QFETCH(bool, drawer);
    QFETCH(bool, selected);
    Show({Template(1, "Shelf", 25, 50, "No,30,CENTER,NORMAL,NONE\n")});
    // The second word names the surface under the pointer. The first is for the reader: clicks and
    // swipes run through the same steps below.
    const QString over = gesture.section(QLatin1Char(' '), 1);
    if (over == QLatin1String("dialog")) {
        TAsDialog::ShowMessage(QStringLiteral("Over the window"));
        QTRY_VERIFY(Host(TAsDialogType::dtMessage));
    }
    // The anchor supplies only the height at which the gesture runs; its horizontal place comes
    // from the row.
    QWidget* anchor = over == QLatin1String("menu")     ? Control(QStringLiteral("imgMenu"))
                      : over == QLatin1String("list")   ? List()->viewport()
                      : over == QLatin1String("dialog") ? Host(TAsDialogType::dtMessage)
                                                        : Control(QStringLiteral("rectToolStrip"));
    // Over the list the middle of the first entry is taken, since the middle of the viewport would
    // fall below the only entry. Elsewhere half the anchor's height will do. The result is turned
    // into window coordinates.
    const int y = anchor
                      ->mapTo(FForm.get(),
                              QPoint(0, over == QLatin1String("list")
                                            ? List()->visualItemRect(List()->item(0)).center().y()
                                            : anchor->height() / 2))
                      .y();
    const QPoint from(fromX, y);
    const QPoint to(toX, y);
    // Delivered to whatever widget lies under the point, as a real pointer's would be.
    QWidget* target = FForm->childAt(from);
    QVERIFY(target);
    QTest::mousePress(target, Qt::LeftButton, {}, target->mapFrom(FForm.get(), from));
    for (int step = 1; step <= 4; ++step) {
        // Multiplying before dividing keeps the steps even and ends exactly on the target: from 8
        // to 80 the points are 26, 44, 62 and 80.
        const QPoint at = from + (to - from) * step / 4;
        // A drag's move has no button of its own but reports the left one as held. All the moves
        // go to the widget that was pressed, as they do for a real pointer, even when the point
        // has left it.
        QMouseEvent move(QEvent::MouseMove, target->mapFrom(FForm.get(), at),
                         FForm->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(target, &move);
    }
    QTest::mouseRelease(target, Qt::LeftButton, {}, target->mapFrom(FForm.get(), to));
    QTRY_COMPARE(Control(QStringLiteral("rectDrawer"))->isVisible(), drawer);
    if (over == QLatin1String("list"))
        QCOMPARE(List()->item(0)->isSelected(), selected);
}

namespace {

// A desktop colour scheme as the platform hands it over: Qt's standard light one, or a
// dark one of the kind dark desktop themes give.
QPalette DesktopScheme(bool dark) {
    QPalette palette = QApplication::style()->standardPalette();
    if (!dark)
        return palette;
    // setColor without a group writes the role for active, inactive and disabled widgets alike.
    // Roles not listed below keep the colours of the standard palette.
    const auto set = [&palette](QPalette::ColorRole role, QRgb color) {
        palette.setColor(role, QColor::fromRgb(color));
    };
    set(QPalette::Window, 0xFF353535);
    set(QPalette::WindowText, 0xFFFFFFFF);
    set(QPalette::Base, 0xFF2A2A2A);
    set(QPalette::AlternateBase, 0xFF424242);
    set(QPalette::Text, 0xFFFFFFFF);
    set(QPalette::Button, 0xFF353535);
    set(QPalette::ButtonText, 0xFFFFFFFF);
    set(QPalette::Highlight, 0xFF2A82DA);
    set(QPalette::HighlightedText, 0xFFFFFFFF);
    return palette;
}

// The pixels of `area` at least a third of the grey scale away from what most of it
// shows: the strokes of a text that can be read there.
int ReadablePixels(const QImage& picture, const QRect& area) {
    // Greys run from 0 to 255, so 85 is a third. Gold, 0xFFD700, has a grey of 195: white text is
    // only 60 away and would not count, while black is 195 away and does.
    const int ground = qGray(Ground(picture, area));
    int count = 0;
    // Cut to the picture, so that an area reaching over its edge never asks for a pixel that does
    // not exist.
    const QRect inside = area & picture.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (qAbs(qGray(picture.pixel(x, y)) - ground) >= 85)
                ++count;
    return count;
}

// A desktop with a dark or light scheme and the look pushed as start-up pushes it, from
// the settings: ThemeParam, then the login window's ApplyAppearance (the application's
// colours, the dark style book). What they change process-wide is given back at the end.
class TLookAsStarted {
public:
    // The initialisers copy the shared values before the body changes them. An object of this
    // class has to exist before Show, so that the window is built in the wanted look. It ends with
    // the test function, before cleanup destroys the window.
    TLookAsStarted(bool darkDesktop, bool dark, QRgb color)
        : FPalette(QApplication::palette()), FDialog{TAsDialog::Color,
                                                     TAsDialog::DialogStyle,
                                                     TAsDialog::PressEffect,
                                                     TAsDialog::DarkTheme,
                                                     TAsDialog::DarkThemeColor,
                                                     TAsDialog::FontSize,
                                                     TAsDialog::StyleBook},
          FTask{TVisualProcessHelper::FontSize, TVisualProcessHelper::Shadows,
                TVisualProcessHelper::DarkTheme, TVisualProcessHelper::DarkThemeColor},
          FDownload{TDownloadProgressThread::FontSize, TDownloadProgressThread::Shadows,
                    TDownloadProgressThread::DarkTheme, TDownloadProgressThread::DarkThemeColor} {
        QApplication::setPalette(DesktopScheme(darkDesktop));
        AppSettings().SetDarkTheme(dark);
        AppSettings().SetThemeColor(color);
        // The order matters: the settings are filled first, the theme values are taken from them,
        // and ApplyAppearance then passes those on.
        SetUpThemeParam(AppSettings());
        // The login window is never shown. It exists only for this call and is gone when the
        // constructor returns.
        TLoginForm login;
        login.ApplyAppearance();
    }
    ~TLookAsStarted() {
        QApplication::setPalette(FPalette);
        // std::tie assigns by position, so its order must match the initialiser and the tuple type
        // below. A further shared value has to be added in all three places.
        std::tie(TAsDialog::Color, TAsDialog::DialogStyle, TAsDialog::PressEffect,
                 TAsDialog::DarkTheme, TAsDialog::DarkThemeColor, TAsDialog::FontSize,
                 TAsDialog::StyleBook) = FDialog;
        std::tie(TVisualProcessHelper::FontSize, TVisualProcessHelper::Shadows,
                 TVisualProcessHelper::DarkTheme, TVisualProcessHelper::DarkThemeColor) = FTask;
        std::tie(TDownloadProgressThread::FontSize, TDownloadProgressThread::Shadows,
                 TDownloadProgressThread::DarkTheme, TDownloadProgressThread::DarkThemeColor) =
            FDownload;
    }
    // A copy would put the saved values back a second time, at a moment of its own.
    TLookAsStarted(const TLookAsStarted&) = delete;
    TLookAsStarted& operator=(const TLookAsStarted&) = delete;

private:
    QPalette FPalette;
    std::tuple<QRgb, TAsDialogStyle, TAsPressEffect, bool, QRgb, int, QString> FDialog;
    std::tuple<int, bool, bool, QRgb> FTask;
    std::tuple<int, bool, bool, QRgb> FDownload;
};

} // namespace

// The desktop's scheme and the program's look are crossed, since a colour taken from the wrong one
// shows up only where the two differ. Gold adds a bright theme colour to the two matching cases.
void TestMainForm::namesReadInBothLooks_data() {
    QTest::addColumn<bool>("darkDesktop");
    QTest::addColumn<bool>("darkLook");
    QTest::addColumn<QRgb>("color");
    const QRgb steelBlue = 0xFF4682B4;
    QTest::newRow("dark desktop, dark look") << true << true << steelBlue;
    QTest::newRow("light desktop, light look") << false << false << steelBlue;
    QTest::newRow("light desktop, dark look chosen in the file") << false << true << steelBlue;
    QTest::newRow("dark desktop, light look chosen in the file") << true << false << steelBlue;
    QTest::newRow("light look, gold") << false << false << QRgb(0xFFFFD700);
    QTest::newRow("dark look, gold") << true << true << QRgb(0xFFFFD700);
}

// Each entry's name and size stand out from what is painted under them, whatever the
// desktop's scheme, the look and the theme colour.
void TestMainForm::namesReadInBothLooks() {
    QFETCH(bool, darkDesktop);
    QFETCH(bool, darkLook);
    QFETCH(QRgb, color);
    const TLookAsStarted look(darkDesktop, darkLook, color);
    Show({Template(1, QStringLiteral("Shelf label"), 350, 450, QStringLiteral("No,60")),
          Template(2, QStringLiteral("Price tag"), 25, 50.5,
                   QStringLiteral("Price,24,RIGHT,THIN,QRCode"))});
    QCOMPARE(List()->count(), 2);
    const QImage shown = List()->viewport()->grab().toImage();
    // For a look by eye, when asked for.
    if (const QString shots = qEnvironmentVariable("STIKORA_SCREENSHOTS"); !shots.isEmpty())
        FForm->grab().save(QStringLiteral("%1/main-%2.png").arg(shots, QTest::currentDataTag()));
    // Skips the entry's image and a small gap, so that the strokes of the image are not counted as
    // part of the name.
    const int nameStart = List()->iconSize().width() + 8;
    for (int row = 0; row < List()->count(); ++row) {
        const QRect entry = List()->visualItemRect(List()->item(row));
        const auto* detail =
            List()->itemWidget(List()->item(row))->findChild<QLabel*>(QStringLiteral("lblDetail"));
        const QRect detailArea(detail->mapTo(List()->viewport(), QPoint(0, 0)), detail->size());
        // Ends 2 pixels before the size label, so that the size text cannot make an unreadable
        // name pass.
        const QRect nameArea(entry.left() + nameStart, entry.top(),
                             detailArea.left() - 2 - entry.left() - nameStart, entry.height());
        QVERIFY2(ReadablePixels(shown, nameArea) >= 30,
                 qPrintable(QStringLiteral("the name of entry %1 cannot be read").arg(row)));
        // A size such as 50.5x25 has fewer strokes than a name, hence the lower limit of 10
        // against 30.
        QVERIFY2(ReadablePixels(shown, detailArea) >= 10,
                 qPrintable(QStringLiteral("the size of entry %1 cannot be read").arg(row)));
    }
}

// Dark theme colours call for white text and bright ones for black. The bar keeps the theme colour
// in the dark look, so the last two rows expect the same text colours as their light counterparts.
void TestMainForm::titleReadsOnTheThemeColour_data() {
    QTest::addColumn<QRgb>("color");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QRgb>("text");
    QTest::newRow("steel blue") << QRgb(0xFF4682B4) << false << QRgb(0xFFFFFFFF);
    QTest::newRow("dark green") << QRgb(0xFF006400) << false << QRgb(0xFFFFFFFF);
    QTest::newRow("gold") << QRgb(0xFFFFD700) << false << QRgb(0xFF000000);
    QTest::newRow("light steel blue") << QRgb(0xFFB0C4DE) << false << QRgb(0xFF000000);
    QTest::newRow("cornsilk") << QRgb(0xFFFFF8DC) << false << QRgb(0xFF000000);
    QTest::newRow("gold, dark look") << QRgb(0xFFFFD700) << true << QRgb(0xFF000000);
    QTest::newRow("steel blue, dark look") << QRgb(0xFF4682B4) << true << QRgb(0xFFFFFFFF);
}

// The title takes black or white, whichever reads on the theme colour of its bar, and is
// drawn so.
void TestMainForm::titleReadsOnTheThemeColour() {
    QFETCH(QRgb, color);
    QFETCH(bool, dark);
    QFETCH(QRgb, text);
    const TLookAsStarted look(dark, dark, color);
    Show({Template(1, QStringLiteral("Shelf label"), 350, 450, QStringLiteral("No,60"))});
    auto* bar = Control<TAsRectangle>(QStringLiteral("rectTitleBar"));
    auto* title = Control<QLabel>(QStringLiteral("lblAppTitle"));
    QCOMPARE(bar->FillColor(), color);
    // The palette says which colour was chosen. The picture checked below shows that it is also
    // what gets painted, which a style sheet could prevent.
    QCOMPARE(title->palette().color(QPalette::WindowText).rgba(), text);
    const QImage shown = bar->grab().toImage();
    // Most of the title's area must show the bar's own colour, so a label that painted a
    // background of its own would fail here.
    QCOMPARE(Ground(shown, title->geometry()), color);
    QVERIFY2(ReadablePixels(shown, title->geometry()) >= 30, "the title cannot be read");
}

void TestMainForm::dialogTitleReadsOnTheThemeColour_data() {
    // Adds the same columns and rows to this test's table, so the window's title and the dialog's
    // are held to one set of colours.
    titleReadsOnTheThemeColour_data();
}

// A dialog over the window: its title on the theme colour reads as the window's does, and
// its message on the dialog's face.
void TestMainForm::dialogTitleReadsOnTheThemeColour() {
    QFETCH(QRgb, color);
    QFETCH(bool, dark);
    QFETCH(QRgb, text);
    // Comes before the window and the dialog, as the dialog takes its colours from the shared
    // values set here.
    const TLookAsStarted look(dark, dark, color);
    Show({Template(1, QStringLiteral("Shelf label"), 350, 450, QStringLiteral("No,60"))});
    TAsDialog::ShowMessage(QStringLiteral("Over the window"));
    QTRY_VERIFY(Host(TAsDialogType::dtMessage));
    TInternalAsDialogForm* dialog = Host(TAsDialogType::dtMessage);
    auto* bar = dialog->findChild<TAsRectangle*>(QStringLiteral("rectTitle"));
    QVERIFY(bar);
    QCOMPARE(bar->FillColor(), color);
    QCOMPARE(dialog->lblTitle->palette().color(QPalette::WindowText).rgba(), text);
    const QImage shown = bar->grab().toImage();
    const QRect area = dialog->lblTitle->geometry();
    QCOMPARE(Ground(shown, area), color);
    QVERIFY2(ReadablePixels(shown, area) >= 30, "the dialog's title cannot be read");
    const QImage box = dialog->rectMessageBox->grab().toImage();
    // The picture is of the message box, so the label's place is mapped into it. This also holds
    // when the label is not a direct child of the box.
    const QRect message(dialog->lblMessage->mapTo(dialog->rectMessageBox, QPoint(0, 0)),
                        dialog->lblMessage->size());
    QVERIFY2(ReadablePixels(box, message) >= 30, "the dialog's message cannot be read");
}

// Supplies main with a QApplication and runs the slots of the class. The moc file is included
// after it because a class with Q_OBJECT declared in a source file needs its generated code in the
// same file.
QTEST_MAIN(TestMainForm)
#include "test_main_form.moc"
