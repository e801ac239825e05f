// The new-template and edit-template dialogs of the main window, driven by object name
// over a real template file and the reference back-office on a loopback port.

#include "../support/template_store.h"
#include "app_fixture.h"
#include "office_fixture.h"

#include "app/main_form.h"
#include "background/visual_progress_form.h"
#include "dialogs/as_dialog.h"
#include "dialogs/controls/as_button.h"
#include "dialogs/controls/as_picture_view.h"
#include "platform/bluetooth_manager.h"
#include "platform/fixed_folders.h"
#include "printing/label_renderer.h"
#include "service/rest_module.h"
#include "settings/app_settings.h"
#include "settings/list_view_utilities.h"
#include "settings/simple_theme_param.h"
#include "templates/database_module.h"

#include <QApplication>
#include <QComboBox>
#include <QGraphicsEffect>
#include <QLabel>
#include <QScrollBar>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// The stored templates, in ID order, read over a connection of their own.
QList<QVariantList> StoredRows(const QString& path) {
    QList<QVariantList> rows;
    {
        // A connection with its own name leaves the window's connection alone. The inner block
        // ends the lives of db and query before removeDatabase runs; Qt warns and leaves queries
        // broken when a connection is removed while still in use.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(path);
        db.open();
        // The tests read these columns by position: 0 Name, 1 Height, 2 Width, 3 FontSize, 4
        // DataFields, 5 Image. A column added or moved here shifts those indexes and the loop
        // bound of 6 below.
        QSqlQuery query(
            QStringLiteral("SELECT Name, Height, Width, FontSize, DataFields, Image FROM Templates "
                           "ORDER BY ID"),
            db);
        while (query.next()) {
            QVariantList row;
            for (int i = 0; i < 6; ++i)
                row << query.value(i);
            rows << row;
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return rows;
}

QStringList Texts(const QListWidget* list) {
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

// QImage's equality also compares the pixel format, so two pictures with the same pixels can
// differ until both are brought to one format.
QImage Argb(const QImage& image) {
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// Qt Test runs init before and cleanup after each data row, so no row sees another's folder,
// office or window. A test calls Show with the templates it needs, opens a dialog, drives it with
// Apply, then compares the list text or the preview, and after OK or Cancel the rows read back
// from the store file. A slot ending in _data feeds the slot of the same name.
class TestTemplateDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void newTemplateLines_data();
    void newTemplateLines();
    void newTemplateStored_data();
    void newTemplateStored();
    void fieldNamesFailureShowsTheError();
    void editTemplate_data();
    void editTemplate();
    void editKeepsTheOtherLinesOfAField();
    void editListShowsTheLines_data();
    void editListShowsTheLines();
    void fontSizeOutsideItsRange_data();
    void fontSizeOutsideItsRange();

private:
    // Builds the store and the window. Call it before anything that opens or looks up a dialog,
    // since FForm is null until then.
    void Show(const std::vector<QVariantList>& templates);
    // The newest dialog over the window of the given kind, once it is showing.
    TInternalAsDialogForm* Host(TAsDialogType kind) const { return DialogOver(FForm.get(), kind); }
    // Gives null when the dialog does not appear in time; the caller must check the result before
    // using it.
    TInternalAsDialogForm* OpenNewTemplate();
    TInternalAsDialogForm* OpenEdit(int row) { return OpenFromItemMenu(FForm.get(), row, 1); }
    // The control of parameter `index` of an input dialog.
    template <typename T> T* Input(TInternalAsDialogForm* host, int index) const;
    // Sets a parameter as the operator would ("Name=value"); a typed box is waited for
    // until its change has been reported.
    void Apply(TInternalAsDialogForm* host, const QStringList& params, const QString& step);
    void Click(QWidget* widget) const;
    void SaveShot(QWidget* widget, const QString& name) const;

    // Holds the store file and the office's files, so it has to outlive both the window and the
    // office.
    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<TOfficeFixture> FOffice;
    // Set by Show; StoredRows reads the same file that the window works on.
    QString FStorePath;
    std::unique_ptr<TMainForm> FForm;
};

void TestTemplateDialogs::init() {
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    StartAsFresh(FDir->path());
    // The office is built on the same folder, so the folder has to be known to be valid first.
    FOffice = std::make_unique<TOfficeFixture>(FDir->path());
}

// The order matters: the window was given the address of the office's client, and the store file
// lies in the folder. Window first, then office, then folder means nothing is left pointing at
// something already gone. It runs after a failed test too.
void TestTemplateDialogs::cleanup() {
    FForm.reset();
    FOffice.reset();
    FDir.reset();
}

void TestTemplateDialogs::Show(const std::vector<QVariantList>& templates) {
    FStorePath = MakeStore(*FDir, templates);
    FForm = std::make_unique<TMainForm>(std::make_shared<TNoBluetooth>(),
                                        std::make_unique<TDatabaseModule>(FStorePath));
    // Set before the window is shown and clicked, because the new-template button asks the office
    // for the field names.
    FForm->SetRestModule(&FOffice->Client());
    FForm->show();
    // Mouse events need a window that is really on the screen. A failure here returns from Show
    // alone, though the test is already marked as failed.
    QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
}

// Finds a control by widget type and by the number in its "tag" property. A widget without that
// property reads as 0, so the "ctl" name prefix keeps unrelated children from passing for
// parameter 0. Null means that the parameter has no control of type T, which Apply uses to tell
// the kinds apart.
template <typename T> T* TestTemplateDialogs::Input(TInternalAsDialogForm* host, int index) const {
    for (T* control : host->findChildren<T*>())
        if (control->objectName().startsWith(QLatin1String("ctl")) &&
            control->property("tag").toInt() == index)
            return control;
    return nullptr;
}

void TestTemplateDialogs::Click(QWidget* widget) const {
    ClickCentre(widget);
}

void TestTemplateDialogs::SaveShot(QWidget* widget, const QString& name) const {
    // An unset variable reads as empty and no picture is taken. The folder it names must exist
    // already, as saving does not create one.
    const QString shots = qEnvironmentVariable("STIKORA_SCREENSHOTS");
    if (!shots.isEmpty())
        widget->grab().save(shots + QLatin1Char('/') + name);
}

TInternalAsDialogForm* TestTemplateDialogs::OpenNewTemplate() {
    Click(FForm->findChild<QPushButton*>(QStringLiteral("btnNewTemplate")));
    TInternalAsDialogForm* host = nullptr;
    // On failure QTRY_VERIFY expands to a bare return, which does not compile in a function that
    // returns a pointer. The lambda gives it a void function to leave, and host then stays null.
    [&] {
        QTRY_VERIFY((host = Host(TAsDialogType::dtInputQuery)));
    }();
    return host;
}

// Turns one step into the action its control needs: a combo box takes the text of an item, a list
// takes a zero-based row number, and a line edit takes typed text. A failed check leaves only this
// function, so a caller running several steps should look at currentTestFailed before the next
// one.
void TestTemplateDialogs::Apply(TInternalAsDialogForm* host, const QStringList& params,
                                const QString& step) {
    // The split is at the first '=': "FontSize=24" gives the name "FontSize" and the value "24",
    // and "FontSize=" would give an empty value.
    const QString name = step.section(QLatin1Char('='), 0, 0);
    const QString value = step.section(QLatin1Char('='), 1);
    // The position in params doubles as the control's tag, so "FontSize" leads to control 2 in the
    // new-template dialog and to control 0 in the edit dialog.
    const int index = int(params.indexOf(name));
    QVERIFY2(index >= 0, qPrintable(step));
    if (auto* combo = Input<QComboBox>(host, index)) {
        const int item = combo->findText(value);
        QVERIFY2(item >= 0, qPrintable(step));
        combo->setCurrentIndex(item);
        return;
    }
    if (auto* list = Input<QListWidget>(host, index)) {
        // A row past the end gives null, and text that is not a number reads as row 0.
        QListWidgetItem* row = list->item(value.toInt());
        QVERIFY(row);
        // The change of the font size box that the selection makes is reported too.
        QSignalSpy reported(host->findChild<QTimer*>(QStringLiteral("tmrSearchBox")),
                            &QTimer::timeout);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(row).center());
        QVERIFY(reported.wait());
        return;
    }
    auto* box = Input<QLineEdit>(host, index);
    QVERIFY2(box, qPrintable(step));
    // The spy is made before the keys are typed, so that no timeout goes uncounted. Without the
    // wait below, the next step or check could run before the dialog has taken in the new text.
    QSignalSpy reported(host->findChild<QTimer*>(QStringLiteral("tmrSearchBox")), &QTimer::timeout);
    // Typing then replaces the old text; otherwise 24 typed behind 60 would make 6024.
    box->selectAll();
    QTest::keyClicks(box, value);
    QVERIFY(reported.wait());
}

namespace {
// The order must be that of the dialog's parameters, since a position here is used as the
// control's tag. The tests also use bare numbers from it: 1 is the field, 6 the list of lines, 7
// the height and 9 the picture. Parameter 0 is a multi-line text box, which Apply does not handle,
// so tests fill it through its object name, memText0.
const QStringList kNewParams{"Template Name",
                             "Field",
                             "FontSize",
                             "TextAlign",
                             "FontStyle",
                             "Barcode",
                             "Template Fields, FontSize, Align, Style, IsBarcode",
                             "Height",
                             "Width",
                             "Template Picture"};
// The edit dialog has no name, field or picture parameter, so the numbers differ from those above:
// 4 is the list of lines and 7 the preview.
const QStringList kEditParams{"FontSize",
                              "TextAlign",
                              "FontStyle",
                              "Barcode",
                              "Template Fields, FontSize, Align, Style, IsBarcode",
                              "Height",
                              "Width",
                              "Preview Label"};
} // namespace

// A line reads field, size, alignment, style, barcode. The rows pin down one rule: a choice writes
// its own part, takes the parts before it from the controls, and puts the parts after it back to
// 60, CENTER, NORMAL and NONE.
void TestTemplateDialogs::newTemplateLines_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("lines");
    // Empty means that no message dialog may be open after the steps.
    QTest::addColumn<QString>("message");

    const QStringList topToBottom{"Field=Price", "FontSize=24", "TextAlign=RIGHT", "FontStyle=THIN",
                                  "Barcode=QRCode"};
    QTest::newRow("top to bottom")
        << topToBottom << QStringList{"Price,24,RIGHT,THIN,QRCode"} << QString();
    // The first five steps give Price,24,RIGHT,THIN,QRCode. Choosing LEFT keeps Price and 24,
    // which come before it, and turns THIN into NORMAL and QRCode into NONE.
    QTest::newRow("an upper choice resets the lower parts")
        << topToBottom + QStringList{"TextAlign=LEFT"} << QStringList{"Price,24,LEFT,NORMAL,NONE"}
        << QString();
    QTest::newRow("a field alone")
        << QStringList{"Field=Price"} << QStringList{"Price,60,CENTER,NORMAL,NONE"} << QString();
    // Choosing No adds a second line with the default size, and the barcode choice then rewrites
    // it with the 24 still in the size box. Going back to Price resets the existing Price line to
    // 60 in its old place instead of adding a third.
    QTest::newRow("one line per field")
        << QStringList{"Field=Price", "FontSize=24", "Field=No", "Barcode=Code128", "Field=Price"}
        << QStringList{"Price,60,CENTER,NORMAL,NONE", "No,24,CENTER,NORMAL,Code128"} << QString();
    // Past the range the line keeps its size; OK refuses the box (fontSizeOutsideItsRange).
    QTest::newRow("a size past the range")
        << QStringList{"Field=Price", "FontSize=500"} << QStringList{"Price,60,CENTER,NORMAL,NONE"}
        << QString();
    // Without a field there is nothing to build a line from, so the other choices leave the list
    // empty.
    QTest::newRow("no field chosen")
        << QStringList{"FontSize=24", "TextAlign=RIGHT", "Barcode=QRCode"} << QStringList()
        << QString();
}

void TestTemplateDialogs::newTemplateLines() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, lines);
    QFETCH(QString, message);
    Show({});
    TInternalAsDialogForm* host = OpenNewTemplate();
    QVERIFY(host);
    QCOMPARE(host->lblTitle->text(), QStringLiteral("New Template"));
    QStringList fields;
    auto* field = Input<QComboBox>(host, 1);
    for (int i = 0; i < field->count(); ++i)
        fields << field->itemText(i);
    QCOMPARE(fields, (QStringList{"No", "Description", "Price", "Barcode", "Unit"}));
    // Nothing is chosen at the start, which the "no field chosen" row depends on.
    QCOMPARE(field->currentIndex(), -1);

    for (const QString& step : steps) {
        // A failed check inside Apply does not end this function, so the loop stops by itself and
        // the first failure is the one reported.
        Apply(host, kNewParams, step);
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(Texts(Input<QListWidget>(host, 6)), lines);
    if (message.isEmpty()) {
        QVERIFY(!Host(TAsDialogType::dtMessage));
    } else {
        QTRY_VERIFY(Host(TAsDialogType::dtMessage));
        QCOMPARE(Host(TAsDialogType::dtMessage)->lblMessage->text(), message);
    }
    // The tag is a plain char pointer; comparing it with a QByteArray compares the text, not the
    // addresses.
    if (QTest::currentDataTag() == QByteArrayLiteral("top to bottom"))
        SaveShot(host, QStringLiteral("new-template.png"));
}

void TestTemplateDialogs::newTemplateStored_data() {
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("picture");
    QTest::newRow("OK with a picture") << true << true;
    QTest::newRow("OK without a picture") << true << false;
    // The dialog is filled in completely before Cancel, so a store left as it was shows that the
    // input was dropped.
    QTest::newRow("Cancel") << false << true;
}

void TestTemplateDialogs::newTemplateStored() {
    QFETCH(bool, accept);
    QFETCH(bool, picture);
    Show({Template(1, QStringLiteral("First"), 10, 10, QStringLiteral("No,10"))});
    const QList<QVariantList> before = StoredRows(FStorePath);
    TInternalAsDialogForm* host = OpenNewTemplate();
    QVERIFY(host);
    host->findChild<QPlainTextEdit*>(QStringLiteral("memText0"))
        ->setPlainText(QStringLiteral("Shelf 2"));
    // Price gets its size and barcode before No is chosen, so the stored text must show both a
    // line with choices made and one with the defaults.
    for (const char* step : {"Field=Price", "FontSize=24", "Barcode=QRCode", "Field=No"})
        Apply(host, kNewParams, QLatin1String(step));
    // Only the height is set. The width keeps the dialog's own starting value, which is why the
    // stored row is expected to hold 450.
    Input<QLineEdit>(host, 7)->setText(QStringLiteral("200"));
    QImage drawn(40, 20, QImage::Format_RGB32);
    drawn.fill(Qt::red);
    if (picture)
        Input<TAsPictureView>(host, 9)->SetPicture(drawn);

    Click(accept ? host->btnOK : host->btnCancel);
    auto* list = FForm->findChild<QListWidget*>(QStringLiteral("lvTemplates"));
    if (!accept) {
        QTRY_VERIFY(!Host(TAsDialogType::dtInputQuery));
        QCOMPARE(StoredRows(FStorePath), before);
        QCOMPARE(list->count(), 1);
        return;
    }
    // Waiting for the second list row also gives the window time to handle OK before the store
    // file is read.
    QTRY_COMPARE(list->count(), 2);
    QCOMPARE(list->item(1)->text(), QStringLiteral("Shelf 2"));
    const QList<QVariantList> rows = StoredRows(FStorePath);
    QCOMPARE(rows.size(), 2);
    const QVariantList& row = rows.at(1);
    QCOMPARE(row.at(0).toString(), QStringLiteral("Shelf 2"));
    QCOMPARE(row.at(1).toDouble(), 200.0);
    QCOMPARE(row.at(2).toDouble(), 450.0);
    // This is the template's own FontSize column, which stays 10 whatever sizes the lines carry:
    // here 24 and 60.
    QCOMPARE(row.at(3).toInt(), 10);
    QCOMPARE(row.at(4).toString(),
             QStringLiteral("Price,24,CENTER,NORMAL,QRCode\nNo,60,CENTER,NORMAL,NONE\n"));
    if (picture) {
        // JPEG loses detail, so the colour is tested with margins at the centre of the 40 by 20
        // picture instead of for exact red.
        const QImage stored = QImage::fromData(row.at(5).toByteArray(), "JPEG");
        QCOMPARE(stored.size(), drawn.size());
        QVERIFY(qRed(stored.pixel(20, 10)) > 200 && qGreen(stored.pixel(20, 10)) < 60);
    } else {
        // No picture is stored as SQL NULL, not as an empty value.
        QVERIFY(row.at(5).isNull());
    }
}

void TestTemplateDialogs::fieldNamesFailureShowsTheError() {
    Show({});
    // Stopped after the window is up, so that the request for the field names is what fails.
    FOffice->StopServer();
    Click(FForm->findChild<QPushButton*>(QStringLiteral("btnNewTemplate")));
    // The request runs behind a progress window, which stays a moment after a failure.
    QStringList progress;
    // Looked up once, without retrying: a progress window must still be there when the click
    // returns, and exactly one.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TVisualProgressForm*>(window))
            progress << form->Message();
    QCOMPARE(progress, QStringList{QStringLiteral("Getting FieldDefs...")});
    QTRY_VERIFY(Host(TAsDialogType::dtMessage));
    // The wording comes from the failed request and can vary, so only its presence is checked.
    QVERIFY(!Host(TAsDialogType::dtMessage)->lblMessage->text().isEmpty());
    QVERIFY(!Host(TAsDialogType::dtInputQuery));
}

void TestTemplateDialogs::editTemplate_data() {
    QTest::addColumn<QStringList>("steps");
    // The index of the line that changes, or -1 when the steps leave the lines alone.
    QTest::addColumn<int>("edited");
    QTest::addColumn<QString>("editedLine");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("accept");

    // Selecting row 1 loads Price,40,LEFT,THIN,NONE into the controls, and each later step changes
    // just its own part. THIN survives the new alignment here, whereas in the new-template dialog
    // an upper choice resets the parts below it.
    QTest::newRow("a selected line takes the controls")
        << QStringList{"Template Fields, FontSize, Align, Style, IsBarcode=1", "FontSize=55",
                       "TextAlign=RIGHT"}
        << 1 << "Price,55,RIGHT,THIN,NONE" << 300 << 200 << true;
    QTest::newRow("a barcode on the first line")
        << QStringList{"Template Fields, FontSize, Align, Style, IsBarcode=0", "Barcode=QRCode"}
        << 0 << "No,30,CENTER,NORMAL,QRCode" << 300 << 200 << true;
    QTest::newRow("the size alone")
        << QStringList{"Width=250", "Height=120"} << -1 << QString() << 250 << 120 << true;
    // The list and the preview follow the steps even in this row, at 250 by 200; only the store
    // must stay as it was.
    QTest::newRow("Cancel") << QStringList{"Template Fields, FontSize, Align, Style, IsBarcode=1",
                                           "FontSize=55", "Width=250"}
                            << 1 << "Price,55,LEFT,THIN,NONE" << 250 << 200 << false;
}

void TestTemplateDialogs::editTemplate() {
    QFETCH(QStringList, steps);
    QFETCH(int, edited);
    QFETCH(QString, editedLine);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, accept);
    // The two kinds of line break are deliberate: both must split into clean lines, and saving
    // writes a plain newline after each line.
    const QString stored = QStringLiteral("No,30,CENTER,NORMAL,NONE\r\nPrice,40,LEFT,THIN,NONE\n");
    // These bytes are no picture at all, so finding them unchanged after OK shows that the image
    // column was carried over as it was.
    const QByteArray image("not changed");
    // The IDs 1 and 5 differ from the list rows 0 and 1, so mixing up an ID with a row position
    // would open or save the wrong template.
    Show({Template(1, QStringLiteral("Other"), 10, 10, QStringLiteral("No,10")),
          Template(5, QStringLiteral("Shelf"), 200, 300, stored, image)});
    const QList<QVariantList> before = StoredRows(FStorePath);
    TInternalAsDialogForm* host = OpenEdit(1);
    QVERIFY(host);
    QCOMPARE(host->lblTitle->text(), QStringLiteral("Shelf"));
    auto* list = Input<QListWidget>(host, 4);
    QCOMPARE(Texts(list), (QStringList{"No,30,CENTER,NORMAL,NONE", "Price,40,LEFT,THIN,NONE"}));
    for (const QString& step : steps) {
        Apply(host, kEditParams, step);
        if (QTest::currentTestFailed())
            return;
    }
    QStringList lines{"No,30,CENTER,NORMAL,NONE", "Price,40,LEFT,THIN,NONE"};
    if (edited >= 0)
        lines[edited] = editedLine;
    QCOMPARE(Texts(list), lines);

    // What the preview shows: the stored lines with placeholders, the edit applied.
    TSqlTableDataSet& table = FForm->Store().TemplatesTable();
    // Record numbers count from 1, so this is Shelf, the template at list row 1.
    table.SetRecNo(2);
    // Nothing has been saved yet, so these labels still carry the stored lines and size; the edit
    // is laid over them below.
    const std::unique_ptr<TPrintLabels> expected = FForm->Store().GetCurrentTemplateDummyLabels();
    if (edited >= 0) {
        const QStringList parts = editedLine.split(QLatin1Char(','));
        // Part 0 of the line is the field name, which editing leaves alone, so the label's content
        // stays and only parts 1 to 4 are applied.
        TPrintLabel& line = expected->GetPrintLabelByIndex(edited);
        line.FontSize = parts.at(1).toInt();
        line.Align = StringToLabelAlign(parts.at(2));
        line.Style = StringToLabelStyles(parts.at(3));
        line.Barcode = StringToBarcodeEnum(parts.at(4));
    }
    expected->SetWidth(width);
    expected->SetHeight(height);
    const QImage preview = Input<TAsPictureView>(host, 7)->Picture();
    // The preview has one pixel for each unit of the template's size, 300 by 200 for the stored
    // one.
    QCOMPARE(preview.size(), QSize(width, height));
    QCOMPARE(Argb(preview), Argb(PrintLabelsToBitmap(*expected)));
    if (QTest::currentDataTag() == QByteArrayLiteral("a selected line takes the controls"))
        SaveShot(host, QStringLiteral("edit-template.png"));

    Click(accept ? host->btnOK : host->btnCancel);
    QTRY_VERIFY(!Host(TAsDialogType::dtInputQuery));
    if (!accept) {
        QCOMPARE(StoredRows(FStorePath), before);
        return;
    }
    auto* templates = FForm->findChild<QListWidget*>(QStringLiteral("lvTemplates"));
    QTRY_COMPARE(templates->item(1)->data(ListItemDetailRole).toString(),
                 TemplateSizeText(width, height));
    const QVariantList row = StoredRows(FStorePath).at(1);
    QCOMPARE(row.at(0).toString(), QStringLiteral("Shelf"));
    QCOMPARE(row.at(1).toDouble(), double(height));
    QCOMPARE(row.at(2).toDouble(), double(width));
    QCOMPARE(row.at(3).toInt(), 10);
    // Lines that were not edited are written back too, so the stored carriage return is gone even
    // when only the size changed.
    QCOMPARE(row.at(4).toString(), lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    QCOMPARE(row.at(5).toByteArray(), image);
}

// A field printed twice (a barcode, and its number under it): editing one line leaves the
// other as it was.
void TestTemplateDialogs::editKeepsTheOtherLinesOfAField() {
    // Both lines name the same field, so an edit that looked its line up by field name would hit
    // the first one instead of the selected second.
    const QStringList stored{"Barcode,20,CENTER,NORMAL,Code128", "Barcode,16,CENTER,NORMAL,NONE"};
    Show({Template(5, QStringLiteral("Shelf"), 200, 300, stored.join(QStringLiteral("\r\n")))});
    QPointer<TInternalAsDialogForm> host = OpenEdit(0);
    QVERIFY(host);
    auto* list = Input<QListWidget>(host, 4);
    QCOMPARE(Texts(list), stored);
    Apply(host, kEditParams,
          QStringLiteral("Template Fields, FontSize, Align, Style, IsBarcode=1"));
    // Selecting fills the controls from the line, and the reports this sets off must not write
    // anything back to either line.
    QCOMPARE(Texts(list), stored);
    Apply(host, kEditParams, QStringLiteral("FontSize=18"));
    Apply(host, kEditParams, QStringLiteral("TextAlign=LEFT"));
    // The second line goes from 16 to 18 and from CENTER to LEFT, while the first keeps 20 and
    // Code128.
    const QStringList edited{stored.at(0), "Barcode,18,LEFT,NORMAL,NONE"};
    QCOMPARE(Texts(list), edited);
    Click(host->btnOK);
    QTRY_VERIFY(!Host(TAsDialogType::dtInputQuery));
    QTRY_COMPARE(StoredRows(FStorePath).at(0).at(4).toString(),
                 edited.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void TestTemplateDialogs::editListShowsTheLines_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("shown"); // rows seen whole without scrolling
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("a barcode and its number") << 2 << 2;
    QTest::newRow("five") << 5 << 5;
    QTest::newRow("eight scroll") << 8 << 5;
}

// The field list shows a template's lines whole (up to five, then it scrolls), so the
// line to edit can be seen and chosen.
void TestTemplateDialogs::editListShowsTheLines() {
    QFETCH(int, lines);
    QFETCH(int, shown);
    QStringList stored;
    // The sizes run from 10 upwards, which makes the lines distinct.
    for (int i = 0; i < lines; ++i)
        stored << QStringLiteral("No,%1,CENTER,NORMAL,NONE").arg(10 + i);
    Show({Template(5, QStringLiteral("Shelf"), 200, 300, stored.join(QLatin1Char('\n')))});
    TInternalAsDialogForm* host = OpenEdit(0);
    QVERIFY(host);
    auto* list = Input<QListWidget>(host, 4);
    QCOMPARE(list->count(), lines);
    QTRY_VERIFY(list->isVisible());
    int whole = 0;
    // A row counts only when its whole rectangle lies inside the viewport; one cut off at the edge
    // does not.
    for (int i = 0; i < list->count(); ++i)
        if (list->viewport()->rect().contains(list->visualItemRect(list->item(i))))
            ++whole;
    QCOMPARE(whole, shown);
    // A scroll bar whose maximum is 0 has nowhere to go, so it must be above 0 just for eight
    // lines with five shown.
    QCOMPARE(list->verticalScrollBar()->maximum() > 0, lines > shown);
}

// Covers a size above the range, one below it and an empty box, which gets a different note.
void TestTemplateDialogs::fontSizeOutsideItsRange_data() {
    QTest::addColumn<bool>("newTemplate");
    QTest::addColumn<QString>("typed");
    QTest::newRow("new template, 500") << true << "500";
    QTest::newRow("new template, emptied") << true << "";
    QTest::newRow("edit, 500") << false << "500";
    QTest::newRow("edit, 5") << false << "5";
}

// A font size outside 6-100 glows on OK, the line under it says what is allowed, and
// nothing is stored; the box takes digits only.
void TestTemplateDialogs::fontSizeOutsideItsRange() {
    QFETCH(bool, newTemplate);
    QFETCH(QString, typed);
    Show({Template(5, QStringLiteral("Shelf"), 200, 300, QStringLiteral("No,30,CENTER,NORMAL,NONE"))});
    const QList<QVariantList> before = StoredRows(FStorePath);
    TInternalAsDialogForm* host = newTemplate ? OpenNewTemplate() : OpenEdit(0);
    QVERIFY(host);
    const QStringList& params = newTemplate ? kNewParams : kEditParams;
    // The index is 2 or 0 depending on the dialog; it finds the box and also completes the name of
    // the note label below.
    const int index = int(params.indexOf(QStringLiteral("FontSize")));
    // The new template gets a name and a field so that the size is the one thing left to refuse.
    // In the edit dialog a line is selected first, so the box has a line to act on.
    if (newTemplate) {
        host->findChild<QPlainTextEdit*>(QStringLiteral("memText0"))
            ->setPlainText(QStringLiteral("Shelf 2"));
        Apply(host, params, QStringLiteral("Field=Price"));
    } else {
        Apply(host, params, QStringLiteral("Template Fields, FontSize, Align, Style, IsBarcode=0"));
    }
    auto* box = Input<QLineEdit>(host, index);
    box->setFocus();
    box->selectAll();
    // Clearing the box separately matters for the "emptied" row, where no accepted character
    // follows to replace the selection.
    QTest::keyClick(box, Qt::Key_Backspace);
    // The letters must be dropped: "ab500" leaves 500, and "ab" alone leaves the box empty.
    QTest::keyClicks(box, QStringLiteral("ab") + typed);
    QCOMPARE(box->text(), typed);
    Click(host->btnOK);
    // A refused OK keeps the dialog open, so the value can be corrected.
    QVERIFY(host->isVisible());
    auto* note = host->findChild<QLabel*>(QStringLiteral("lblRefusal%1").arg(index));
    QVERIFY(note);
    QTRY_VERIFY(note->isVisible());
    QCOMPARE(note->text(), typed.isEmpty() ? QStringLiteral("A value is required")
                                           : QStringLiteral("Allowed: 6-100"));
    QVERIFY(box->graphicsEffect() && box->graphicsEffect()->isEnabled());
    QCOMPARE(StoredRows(FStorePath), before);
}

// Supplies a main function that creates the QApplication these widgets need. The moc output is
// included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestTemplateDialogs)
#include "test_template_dialogs.moc"
