/*
 * Drives the advanced search dialog the way a user would, through its top bar, row editors and
 * buttons, and checks captions, geometry, row count and the filter text handed to the callback.
 * Before each test two in-memory data sets are rebuilt, one holding the searched fields and one
 * the lookup entries for Unit. Most tests then call Open, add rows with AddWithTopBar or a preset,
 * and close the dialog, whose callback stores the outcome in the members that the test compares.
 * Widgets are found by object name, with the row editors named after their field.
 */
#include "test_input_fixture.h"

#include "data/mem_data_set.h"
#include "dialogs/as_advanced_search_page.h"
#include "dialogs/as_dialog.h"
#include "dialogs/as_dialog_form.h"
#include "dialogs/as_dialog_form_metrics.h"
#include "dialogs/as_search_params.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

// The advanced search over a real record set: rows added with the top bar or preset,
// removed with their "-" button, and the filter text the caller gets on closing.
class TestAdvancedSearch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs init before and cleanup after each test function, and once more for each row of
    // a data-driven test, so no test sees rows or data left by another.
    void init();
    void cleanup();

    void TextFieldPreselectsStartsWith();
    void ALoneFieldIsNotChosenForTheUser();
    void TheDesignedExampleTypedIn();
    void DecimalIsWrittenWithTheLocaleSeparator();
    void LookupRowContributesTheChosenKey_data();
    void LookupRowContributesTheChosenKey();
    void LookupPickerChoosesTheEntry_data();
    void LookupPickerChoosesTheEntry();
    void RemovingTheFirstOfThreeRows();
    void DuplicateFieldRowDoesNothing();
    void PresetRowsNotOfferedAreSkipped();
    void NoComparisonSelectedAddsNothing();
    void BooleanRowFollowsItsCheckBox();
    void BoxGrowsByEachRow();
    void RowsStayReadableInTheDarkLook();
    void CancelStillDeliversTheText();
    void AnErrorInOnAcceptIsDropped();
    void UnreadableLookupIsReportedAndAddsNoRow();

private:
    // Opens the search over the items; the outcome lands in Accepted and Filter.
    void Open(TAsSearchParams* preset = nullptr);
    // Null when there is no host or when its page is of another type, for example while a
    // different dialog is in front.
    TAsAdvancedSearchPage* Page() const;
    QComboBox* Bar(const char* name) const;
    void Click(const QString& name) const;
    // Chooses the field (by name) and the comparison in the top bar and presses "+".
    void AddWithTopBar(const QString& field, const QString& comparison) const;

    TInputFormFixture F;
    std::unique_ptr<TMemDataSet> FItems;
    std::unique_ptr<TMemDataSet> FUnits;
    // Three states: -1 until the callback has run, then 0 for a cancelled and 1 for an accepted
    // search.
    int Accepted = -1;
    // Counts callback runs, so a test can tell a single delivery from a repeated one.
    int AcceptCalls = 0;
    QString Filter;
};

// The lookup set is built and opened first, because the Unit field is given a raw pointer to it.
void TestAdvancedSearch::init() {
    F.SetUp();
    FUnits = std::make_unique<TMemDataSet>();
    FUnits->AddField(QStringLiteral("Key"), TFieldType::ftString);
    FUnits->AddField(QStringLiteral("Title"), TFieldType::ftString);
    FUnits->Open();
    FUnits->AppendRecord({"pc", "Piece"});
    // The null title is deliberate: the lookup tests expect this entry to show as "Null" while its
    // key bx still reaches the filter.
    FUnits->AppendRecord({"bx", QVariant()});
    FItems = std::make_unique<TMemDataSet>();
    // The label differs from the field name so that tests can tell them apart: captions show Item,
    // the filter text uses Name.
    FItems->AddField(QStringLiteral("Name"), TFieldType::ftWideString).SetDisplayLabel("Item");
    FItems->AddField(QStringLiteral("Price"), TFieldType::ftFloat);
    FItems->AddField(QStringLiteral("Qty"), TFieldType::ftInteger);
    FItems->AddField(QStringLiteral("Active"), TFieldType::ftBoolean);
    FItems->AddField(QStringLiteral("Unit"), TFieldType::ftString)
        .SetLookup(FUnits.get(), QStringLiteral("Key"), QStringLiteral("Title"));
    FItems->Open();
}

// The data sets are released after TearDown, and FItems before FUnits, since the Unit field refers
// to FUnits.
void TestAdvancedSearch::cleanup() {
    F.TearDown();
    FItems.reset();
    FUnits.reset();
}

void TestAdvancedSearch::Open(TAsSearchParams* preset) {
    // The outcome is reset before the dialog opens, so values from an earlier search cannot
    // satisfy a later check.
    Accepted = -1;
    AcceptCalls = 0;
    Filter.clear();
    TAsDialog::ShowAdvancedSearch(QStringLiteral("Advanced Search"), FItems.get(), preset,
                                  [this](bool accepted, const QString& filter) {
                                      Accepted = accepted ? 1 : 0;
                                      Filter = filter;
                                      ++AcceptCalls;
                                  });
    // A failed check in this helper normally returns from the helper alone; the calling test then
    // carries on with its next line.
    QVERIFY(F.Host());
    QTRY_VERIFY(F.Host()->isVisible());
    QCOMPARE(F.Host()->DialogType(), TAsDialogType::dtAdvancedSearch);
}

TAsAdvancedSearchPage* TestAdvancedSearch::Page() const {
    return F.Host() ? qobject_cast<TAsAdvancedSearchPage*>(F.Host()->Page()) : nullptr;
}

QComboBox* TestAdvancedSearch::Bar(const char* name) const {
    return F.Control<QComboBox>(QLatin1String(name));
}

// Sends mouse events instead of calling click(), so the button has to react as it would to a user.
// A name that isn't found fails with that name in the message.
void TestAdvancedSearch::Click(const QString& name) const {
    auto* button = F.Control<TAsButton>(name);
    QVERIFY2(button, qPrintable(name));
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// The field has to be set before the comparison, because choosing a field refills the comparison
// list. Fields are matched by item data, so "Name" finds the entry shown as "Item"; comparisons
// are matched by their visible text. A value that isn't found gives index -1, which clears that
// selection.
void TestAdvancedSearch::AddWithTopBar(const QString& field, const QString& comparison) const {
    QComboBox* fields = Bar("cmbAsSearchFields");
    fields->setCurrentIndex(fields->findData(field));
    QComboBox* equals = Bar("cmbAsEquals");
    equals->setCurrentIndex(equals->findText(comparison));
    Click(QStringLiteral("btnAsAdd"));
}

void TestAdvancedSearch::TextFieldPreselectsStartsWith() {
    Open();
    QCOMPARE(Bar("cmbAsOperator")->currentText(), QStringLiteral("AND"));
    QCOMPARE(Bar("cmbAsSearchFields")->currentText(), QStringLiteral("Item"));
    QCOMPARE(Bar("cmbAsEquals")->currentText(), QStringLiteral("A%"));
    Click(QStringLiteral("btnAsAdd"));
    auto* box = F.Control<QLineEdit>(QStringLiteral("edtSearchRowName"));
    QVERIFY(box);
    QCOMPARE(box->placeholderText(), QStringLiteral("A% Item Value"));
    // The first row's caption leaves out the conjunction, although the top bar stands on AND.
    QCOMPARE(F.Control<QLabel>(QStringLiteral("lblSearchRowName"))->text(),
             QStringLiteral("Item A%"));
    QTRY_VERIFY(box->hasFocus());
    QTest::keyClicks(box, QStringLiteral("abc"));
    // The field list moved on to the next field.
    QCOMPARE(Bar("cmbAsSearchFields")->currentData().toString(), QStringLiteral("Price"));
    F.PressOk();
    QCOMPARE(AcceptCalls, 1);
    QCOMPARE(Accepted, 1);
    // The A in the comparison stands for the typed value, so A% with abc becomes 'abc%'. The match
    // is exact, including the two spaces before LIKE.
    QCOMPARE(Filter, QStringLiteral("Name  LIKE 'abc%'"));
}

// The first field is chosen only when there is a choice to make.
void TestAdvancedSearch::ALoneFieldIsNotChosenForTheUser() {
    // This data set is local to the test, so the dialog over it is closed before the function
    // returns.
    TMemDataSet names;
    names.AddField(QStringLiteral("Name"), TFieldType::ftWideString);
    names.Open();
    TAsDialog::ShowAdvancedSearch(QStringLiteral("Advanced Search"), &names, nullptr, {});
    QTRY_VERIFY(F.Host()->isVisible());
    QCOMPARE(Bar("cmbAsSearchFields")->count(), 1);
    QCOMPARE(Bar("cmbAsSearchFields")->currentIndex(), -1);
    QCOMPARE(Bar("cmbAsEquals")->count(), 0);
    // With no field chosen the comparison list is empty too, and "+" must leave the page without
    // rows.
    Click(QStringLiteral("btnAsAdd"));
    QCOMPARE(Page()->RowCount(), 0);
    // Choosing the field by hand fills the comparison list and preselects A%, after which the same
    // button adds the row.
    Bar("cmbAsSearchFields")->setCurrentIndex(0);
    QCOMPARE(Bar("cmbAsEquals")->currentText(), QStringLiteral("A%"));
    Click(QStringLiteral("btnAsAdd"));
    QCOMPARE(Page()->RowCount(), 1);
    F.Host()->CloseDialog(mrCancel);
}

// Covers two rows joined into one filter and the quoting of text. The quote in ab'c is doubled so
// that it stays inside the literal, giving '%ab''c%', and the value 10 is written without
// decimals.
void TestAdvancedSearch::TheDesignedExampleTypedIn() {
    Open();
    AddWithTopBar(QStringLiteral("Name"), QStringLiteral("%A%"));
    QTest::keyClicks(F.Control(QStringLiteral("edtSearchRowName")), QStringLiteral("ab'c"));
    AddWithTopBar(QStringLiteral("Price"), QStringLiteral(">"));
    F.Control<QDoubleSpinBox>(QStringLiteral("edtSearchRowPrice"))->setValue(10);
    QCOMPARE(F.Control<QLabel>(QStringLiteral("lblSearchRowPrice"))->text(),
             QStringLiteral("AND Price >"));
    F.PressOk();
    QCOMPARE(Filter, QStringLiteral("Name  LIKE '%ab''c%' AND Price >10"));
}

void TestAdvancedSearch::DecimalIsWrittenWithTheLocaleSeparator() {
    const QLocale previous;
    // The default locale is switched before the search opens, so the spin box is created under it
    // and 1.5 comes out as 1,5.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Open();
    AddWithTopBar(QStringLiteral("Price"), QStringLiteral("="));
    auto* spin = F.Control<QDoubleSpinBox>(QStringLiteral("edtSearchRowPrice"));
    spin->setValue(1.5);
    F.PressOk();
    // Restored before the comparison, because a failing QCOMPARE returns at once and would leave
    // the German locale set for later tests.
    QLocale::setDefault(previous);
    QCOMPARE(Filter, QStringLiteral("Price =1,5"));
}

void TestAdvancedSearch::LookupRowContributesTheChosenKey_data() {
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("filter");
    QTest::newRow("first entry") << 0 << "Qty =3 AND Unit ='pc'";
    QTest::newRow("entry without a text keeps its key") << 1 << "Qty =3 AND Unit ='bx'";
    // Index -1 means nothing is selected. The row is then dropped together with its conjunction,
    // so no trailing AND remains.
    QTest::newRow("no entry: left out") << -1 << "Qty =3";
}

void TestAdvancedSearch::LookupRowContributesTheChosenKey() {
    QFETCH(int, entry);
    QFETCH(QString, filter);
    Open();
    AddWithTopBar(QStringLiteral("Qty"), QStringLiteral("="));
    F.Control<QSpinBox>(QStringLiteral("edtSearchRowQty"))->setValue(3);
    AddWithTopBar(QStringLiteral("Unit"), QStringLiteral("="));
    auto* list = F.Control<QComboBox>(QStringLiteral("edtSearchRowUnit"));
    QVERIFY(list);
    QCOMPARE(list->count(), 2);
    // An entry shows its key and title joined by a bar. The second has a null title and shows only
    // "Null", yet choosing it must still yield the key bx.
    QCOMPARE(list->itemText(0), QStringLiteral("pc|Piece"));
    QCOMPARE(list->itemText(1), QStringLiteral("Null"));
    // A new lookup row starts with nothing chosen, so the -1 case also covers a row the user never
    // touched.
    QCOMPARE(list->currentIndex(), -1);
    list->setCurrentIndex(entry);
    F.PressOk();
    QCOMPARE(Filter, filter);
}

void TestAdvancedSearch::LookupPickerChoosesTheEntry_data() {
    QTest::addColumn<bool>("accept");
    QTest::addColumn<int>("chosen");
    // The picker's row 1 is selected in both cases; only the closing button differs, so Cancel
    // must leave the combo box at its initial -1.
    QTest::newRow("OK chooses the row's entry") << true << 1;
    QTest::newRow("Cancel chooses nothing") << false << -1;
}

// The search hides while the picker lists the lookup entries, and comes back after.
void TestAdvancedSearch::LookupPickerChoosesTheEntry() {
    QFETCH(bool, accept);
    QFETCH(int, chosen);
    Open();
    AddWithTopBar(QStringLiteral("Unit"), QStringLiteral("="));
    // Kept before the picker opens, because F.Host() returns the picker from then on. The QPointer
    // would turn null if the search were destroyed instead of hidden.
    QPointer<TInternalAsDialogForm> search = F.Host();
    F.Control<QToolButton>(QStringLiteral("btnSearchRowUnit"))->click();
    QVERIFY(!search->isVisible());
    TInternalAsDialogForm* picker = F.Host();
    QVERIFY(picker != search);
    QTRY_VERIFY(picker->isVisible());
    QCOMPARE(picker->lblTitle->text(), QStringLiteral("Unit"));
    QCOMPARE(picker->lvData->count(), 2);
    QCOMPARE(picker->lvData->item(1)->text(), QStringLiteral("Null"));
    picker->lvData->setCurrentRow(1);
    // Looked up inside the picker, because the hidden search has a button named btnCancel as well.
    auto* button = picker->findChild<TAsButton*>(accept ? QStringLiteral("btnOK")
                                                        : QStringLiteral("btnCancel"));
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    QTRY_VERIFY(search->isVisible());
    QCOMPARE(search->findChild<QComboBox*>(QStringLiteral("edtSearchRowUnit"))->currentIndex(),
             chosen);
}

void TestAdvancedSearch::RemovingTheFirstOfThreeRows() {
    auto* preset = new TAsSearchParams;
    // The test never deletes this heap preset itself and sets Autodispose on it, unlike the stack
    // presets in other tests, which stay with their caller.
    preset->Autodispose = true;
    for (const auto& [conjunction, field, comparison] :
         {std::tuple{"AND", "Name", "="}, std::tuple{"OR", "Qty", ">"},
          std::tuple{"AND", "Price", "<"}}) {
        TAsSearchParam& row = preset->Add();
        row.aOperator = QString::fromLatin1(conjunction);
        row.FieldName = QString::fromLatin1(field);
        row.aEquals = QString::fromLatin1(comparison);
    }
    Open(preset);
    QCOMPARE(Page()->RowCount(), 3);
    QCOMPARE(F.Control<QLabel>(QStringLiteral("lblSearchRowName"))->text(),
             QStringLiteral("Item ="));
    QCOMPARE(F.Control<QLabel>(QStringLiteral("lblSearchRowQty"))->text(),
             QStringLiteral("OR Qty >"));
    // The row widgets are fetched before the removal so that the same objects can be measured
    // after they have moved up.
    QWidget* first = F.Control(QStringLiteral("rectSearchRowName"));
    QWidget* second = F.Control(QStringLiteral("rectSearchRowQty"));
    QWidget* third = F.Control(QStringLiteral("rectSearchRowPrice"));
    const int boxHeight = F.Host()->rectMessageBox->height();
    const int removed = first->height();
    // Untouched editors still contribute: an empty text field gives '' and a number field gives 0.
    // The first row's AND is left out here as well.
    QCOMPARE(Page()->FilterText(), QStringLiteral("Name ='' OR Qty >0 AND Price <0"));

    Click(QStringLiteral("btnRemoveSearchRowName"));
    QCOMPARE(Page()->RowCount(), 2);
    // Qty is now the first row, so its OR disappears from the caption and, further down, from the
    // filter.
    QCOMPARE(F.Control<QLabel>(QStringLiteral("lblSearchRowQty"))->text(), QStringLiteral("Qty >"));
    QCOMPARE(second->y(), 2);
    // QRect::bottom() is y + height - 1, hence the + 1 before the gap of 2. A row at y 2 with
    // height 40 has bottom 41, so the next one starts at 44.
    QCOMPARE(third->y(), second->geometry().bottom() + 1 + 2);
    // The box shrinks by the height of the removed row alone; the gap of 2 is not taken off.
    QCOMPARE(F.Host()->rectMessageBox->height(), boxHeight - removed);
    // The row widget may outlive the click for a while, so its disappearance is polled for.
    QTRY_VERIFY(!F.Control(QStringLiteral("rectSearchRowName")));
    F.PressOk();
    QCOMPARE(Filter, QStringLiteral("Qty >0 AND Price <0"));
}

// One field can have only one row, and names are matched without regard to case: the preset's
// "qty" counts as a repeat of "Qty".
void TestAdvancedSearch::DuplicateFieldRowDoesNothing() {
    TAsSearchParams preset;
    preset.Add().FieldName = QStringLiteral("Qty");
    preset.Add().FieldName = QStringLiteral("qty");
    for (int i = 0; i < preset.Count(); ++i) {
        preset[i].aOperator = QStringLiteral("AND");
        preset[i].aEquals = QStringLiteral("=");
    }
    Open(&preset);
    QCOMPARE(Page()->RowCount(), 1);
    const int boxHeight = F.Host()->rectMessageBox->height();
    AddWithTopBar(QStringLiteral("Qty"), QStringLiteral(">"));
    QCOMPARE(Page()->RowCount(), 1);
    QCOMPARE(F.Host()->rectMessageBox->height(), boxHeight);
    // The existing row keeps its comparison; pressing "+" with > neither replaces nor changes it.
    QCOMPARE(F.Control<QLabel>(QStringLiteral("lblSearchRowQty"))->text(), QStringLiteral("Qty ="));
}

void TestAdvancedSearch::PresetRowsNotOfferedAreSkipped() {
    TAsSearchParams preset;
    // Only the fourth and sixth rows survive. XOR is no offered conjunction, Colour no field, %A%
    // doesn't suit the numeric Price, and Active has an empty comparison. The survivors match
    // despite their case, and the captions show the offered spelling: "a%" becomes A%, "and"
    // becomes AND. Name ending up with A% also shows that the XOR row for Name was not taken.
    const QList<QStringList> rows{{"XOR", "Name", "="},    {"AND", "Colour", "="},
                                  {"AND", "Price", "%A%"}, {"or", "name", "a%"},
                                  {"AND", "Active", ""},   {"and", "price", "<>"}};
    for (const QStringList& row : rows) {
        TAsSearchParam& param = preset.Add();
        param.aOperator = row.at(0);
        param.FieldName = row.at(1);
        param.aEquals = row.at(2);
    }
    Open(&preset);
    QCOMPARE(Page()->RowCount(), 2);
    QCOMPARE(F.Control<QLabel>(QStringLiteral("lblSearchRowName"))->text(),
             QStringLiteral("Item A%"));
    QCOMPARE(F.Control<QLabel>(QStringLiteral("lblSearchRowPrice"))->text(),
             QStringLiteral("AND Price <>"));
    // The preset is the caller's: still readable after the search has gone.
    F.PressOk();
    QPointer<TInternalAsDialogForm> host = F.Host();
    QTRY_VERIFY(!host);
    // All six entries are still there, so skipping a row does not remove it from the preset.
    QCOMPARE(preset.Count(), 6);
}

void TestAdvancedSearch::NoComparisonSelectedAddsNothing() {
    Open();
    QComboBox* fields = Bar("cmbAsSearchFields");
    fields->setCurrentIndex(fields->findData(QStringLiteral("Active")));
    // Active offers a single comparison, but it is not preselected, unlike A% for a text field.
    // Pressing "+" right after choosing the field therefore adds nothing.
    QCOMPARE(Bar("cmbAsEquals")->currentIndex(), -1);
    QCOMPARE(Bar("cmbAsEquals")->count(), 1);
    const int boxHeight = F.Host()->rectMessageBox->height();
    Click(QStringLiteral("btnAsAdd"));
    QCOMPARE(Page()->RowCount(), 0);
    QCOMPARE(F.Host()->rectMessageBox->height(), boxHeight);
}

void TestAdvancedSearch::BooleanRowFollowsItsCheckBox() {
    Open();
    AddWithTopBar(QStringLiteral("Active"), QStringLiteral("="));
    auto* check = F.Control<QCheckBox>(QStringLiteral("edtSearchRowActive"));
    QVERIFY(check);
    // An untouched check box counts as FALSE and is not left out, unlike a lookup row without a
    // choice.
    QCOMPARE(Page()->FilterText(), QStringLiteral("Active =FALSE"));
    // Clicked near the left edge, where the indicator is, because a QCheckBox reacts only over its
    // indicator and label and the centre of a wide one may lie outside both.
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2));
    QVERIFY(check->isChecked());
    F.PressOk();
    QCOMPARE(Filter, QStringLiteral("Active =TRUE"));
}

void TestAdvancedSearch::BoxGrowsByEachRow() {
    Open();
    TInternalAsDialogForm* host = F.Host();
    using namespace AsDialogMetrics;
    QCOMPARE(host->pnlAdvancedSearch->isVisible(), true);
    QCOMPARE(host->sbAdvancedSearch->isVisible(), true);
    // Font-dependent heights are measured from the widgets instead of being fixed, so the sums
    // below hold for whatever font is in use.
    const int topBar = host->pnlAdvancedSearch->height();
    AddWithTopBar(QStringLiteral("Name"), QStringLiteral("="));
    const int caption = F.Control(QStringLiteral("lblSearchRowName"))->height();
    const int control = F.Control(QStringLiteral("edtSearchRowName"))->height();
    QWidget* row = F.Control(QStringLiteral("rectSearchRowName"));
    QCOMPARE(row->height(), caption + control + 4);
    QCOMPARE(row->y(), 2);
    // With a caption of 15 and an editor of 24, the row is 43 high but adds 15 + 24 + 3 = 42 here,
    // plus the constant 10 below the rows.
    QCOMPARE(host->rectMessageBox->height(),
             kTitleHeight + kButtonBarHeight + topBar + (caption + control + 3) + 10);
    AddWithTopBar(QStringLiteral("Qty"), QStringLiteral("="));
    QWidget* next = F.Control(QStringLiteral("rectSearchRowQty"));
    QCOMPARE(next->y(), row->geometry().bottom() + 1 + 2);
    const int qtyCaption = F.Control(QStringLiteral("lblSearchRowQty"))->height();
    const int qtyControl = F.Control(QStringLiteral("edtSearchRowQty"))->height();
    // With a second row of the same size, the first one's bottom is 2 + 43 - 1 = 44, so the
    // bracket is 45 + 42 = 87. That is 45 more than with one row: the row's 43 plus the gap of 2.
    QCOMPARE(host->rectMessageBox->height(),
             kTitleHeight + kButtonBarHeight + topBar +
                 (row->geometry().bottom() + 1 + qtyCaption + qtyControl + 3) + 10);
    // Rows are as wide as the row area less 3.
    QCOMPARE(row->width(), host->sbAdvancedSearch->viewport()->width() - 3);
}

// The rows are white in either look: their captions are black; entry boxes keep the dark
// look's face and silver text.
void TestAdvancedSearch::RowsStayReadableInTheDarkLook() {
    TAsDialog::DarkTheme = true;
    TAsDialog::DarkThemeColor = 0xFF202020;
    Open();
    // Switched back as soon as the search is open, so a failing check below cannot leave the dark
    // look on for later tests. The rows are added after this point and must still have the dark
    // look's entry colours, so the look is settled when the dialog opens.
    TAsDialog::DarkTheme = false;
    AddWithTopBar(QStringLiteral("Name"), QStringLiteral("="));
    AddWithTopBar(QStringLiteral("Active"), QStringLiteral("="));
    const QColor black = QColor::fromRgba(AsDialogMetrics::kBlack);
    QCOMPARE(F.Control(QStringLiteral("lblSearchRowActive"))->palette().color(QPalette::WindowText),
             black);
    QCOMPARE(F.Control(QStringLiteral("edtSearchRowActive"))->palette().color(QPalette::WindowText),
             black);
    QCOMPARE(F.Control(QStringLiteral("edtSearchRowName"))->palette().color(QPalette::Text),
             QColor::fromRgba(AsDialogMetrics::kSilver));
}

// Cancel reports false but still passes the filter built from the current rows, so a caller has to
// check the flag before using the text. The negative value follows <> directly, without a space.
void TestAdvancedSearch::CancelStillDeliversTheText() {
    Open();
    AddWithTopBar(QStringLiteral("Qty"), QStringLiteral("<>"));
    F.Control<QSpinBox>(QStringLiteral("edtSearchRowQty"))->setValue(-4);
    Click(QStringLiteral("btnCancel"));
    QCOMPARE(AcceptCalls, 1);
    QCOMPARE(Accepted, 0);
    QCOMPARE(Filter, QStringLiteral("Qty <>-4"));
}

// An exception thrown by the caller's callback must neither escape the dialog nor keep it open:
// the callback runs once and the form is still destroyed.
void TestAdvancedSearch::AnErrorInOnAcceptIsDropped() {
    int finished = 0;
    TAsDialog::ShowAdvancedSearch(QStringLiteral("Advanced Search"), FItems.get(), nullptr,
                                  [&](bool, const QString&) {
                                      ++finished;
                                      throw std::runtime_error("caller failed");
                                  });
    QPointer<TInternalAsDialogForm> host = F.Host();
    QTRY_VERIFY(host->isVisible());
    F.PressOk();
    QCOMPARE(finished, 1);
    // Waiting for the form to be destroyed comes first, since otherwise the search itself would be
    // found by the check that no dialog is left.
    QTRY_VERIFY(!host);
    // No error dialog followed.
    QVERIFY(F.Window()->findChildren<TInternalAsDialogForm*>().isEmpty());
}

void TestAdvancedSearch::UnreadableLookupIsReportedAndAddsNoRow() {
    FItems->Close();
    // Points the lookup at a key field, Code, that the units set lacks. Opening the items and the
    // search still works; the error appears only when the Unit row is added.
    FItems->FieldByName(QStringLiteral("Unit"))
        .SetLookup(FUnits.get(), QStringLiteral("Code"), QStringLiteral("Title"));
    FItems->Open();
    Open();
    // Kept now because the error report becomes the current host later.
    TInternalAsDialogForm* search = F.Host();
    AddWithTopBar(QStringLiteral("Unit"), QStringLiteral("="));
    QCOMPARE(Page()->RowCount(), 0);
    // Checks that no widgets of the failed row stay behind in the row area, which the row count
    // alone would not show.
    QVERIFY(search->sbAdvancedSearch->widget()->findChildren<QWidget*>().isEmpty());
    // The error report is a host of its own over the window.
    QTRY_VERIFY(F.Host() != search);
    QVERIFY(F.Host()->lblMessage->text().contains(QStringLiteral("Code")));
}

// QTEST_MAIN supplies main(). The moc output is included below it because the Q_OBJECT class is
// declared in this source file and not in a header.
QTEST_MAIN(TestAdvancedSearch)
#include "test_advanced_search.moc"
