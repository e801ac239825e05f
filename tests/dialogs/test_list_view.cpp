/*
 * Exercises the plain list dialog from the caller's side: rows are built, shown through
 * TAsDialog::ShowListView, and the resulting host is inspected or closed. NewRows makes the rows,
 * Show opens them and hands back the newest list host, and a TAcceptRecord catches what closing
 * reports. One window serves the whole run, while the look is reset before each data row and the
 * hosts are deleted after it. Hosts are found as children of that window, so it has to exist
 * before the first Show and outlive them all.
 */
#include "test_list_fixture.h"

#include "dialogs/as_list_row_delegate.h"
#include "dialogs/as_rectangle.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>

namespace {
// Gives each row a detail derived from its text, so "Roses" carries "Roses detail". With
// autoDispose left on, the rows are freed along with their host and the test must not delete them;
// with it off, the test has to.
TAsListViewParams* NewRows(const QStringList& texts, bool autoDispose = true) {
    auto* rows = new TAsListViewParams;
    rows->AutoDispose = autoDispose;
    for (const QString& text : texts) {
        TAsListViewParam& row = rows->Add();
        row.Text = text;
        row.Detail = text + QStringLiteral(" detail");
    }
    return rows;
}

// A single-colour picture lets a test recognise it from one pixel.
QPixmap Filled(QRgb color) {
    QPixmap picture(20, 20);
    picture.fill(QColor::fromRgba(color));
    return picture;
}
} // namespace

// The plain list: caller-made rows, what OK and Cancel report, its look, its search box,
// its sub-rows and its refresh.
class TTestListView : public QObject, private TListFixture {
    Q_OBJECT
private Q_SLOTS:
    // The window is made once and the hosts come and go within it. cleanup runs after each data
    // row, so a test that counts hosts does not see those of an earlier one.
    void initTestCase() { CreateWindow(); }
    void init() { ResetLook(); }
    void cleanup() { DeleteHosts(); }
    void cleanupTestCase() { DeleteWindow(); }

    void ClosingReportsSelectedRowTag_data();
    void ClosingReportsSelectedRowTag();
    void EmptyListOkReportsNoRow();
    void ShowsRowsOnTheListPage();
    void Colours_data();
    void Colours();
    void Pictures_data();
    void Pictures();
    void SearchBoxKeepsMatchingRows_data();
    void SearchBoxKeepsMatchingRows();
    void TapOpensSubRowsAndComesBack();
    void TapWithoutShowDetailsDoesNothing();
    void RefreshRebuildsRows();
    void AutoDisposeFreesRows();

private:
    // ShowListView's result is not used here, so the new host is fetched as the last list host
    // under the window. Without a record an empty callback is passed.
    TInternalAsDialogForm* Show(TAsListViewParams* rows, TAcceptRecord* accept = nullptr) {
        TAsDialog::ShowListView(QStringLiteral("Rows"), rows,
                                accept ? accept->Proc() : TAsAcceptIndexProc());
        return LastHost(TAsDialogType::dtListView);
    }
};

// The expected tag equals the row's index, because NewRows sets no tag of its own. -1 stands for
// no selection, both as input and as result.
void TTestListView::ClosingReportsSelectedRowTag_data() {
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("tag");
    QTest::newRow("third row, OK") << 2 << true << 2;
    QTest::newRow("first row, Cancel") << 0 << false << 0;
    QTest::newRow("nothing selected") << -1 << true << -1;
}

void TTestListView::ClosingReportsSelectedRowTag() {
    QFETCH(int, selected);
    QFETCH(bool, ok);
    QFETCH(int, tag);
    TAcceptRecord accept;
    // The callback keeps a pointer to `accept`, so the record has to live until the button has
    // been handled.
    TInternalAsDialogForm* host = Show(NewRows({"A", "B", "C", "D"}), &accept);
    QVERIFY(host->isVisible());
    if (selected >= 0)
        host->lvData->setCurrentRow(selected);
    // Emits the button's signal directly, without a mouse event. The checks that follow do not
    // wait, so the report and the hiding have to happen during this call.
    Q_EMIT(ok ? host->btnOK : host->btnCancel)->Clicked();
    QCOMPARE(accept.Calls, 1);
    QCOMPARE(accept.Accepted, ok);
    QCOMPARE(accept.Tag, tag);
    // The host is still read after the click, so it may be hidden by then but not yet deleted. Its
    // deletion comes later from the event loop, which is why the last check waits.
    QVERIFY(!host->isVisible());
    // The host goes as every facade dialog does.
    QPointer<TInternalAsDialogForm> gone(host);
    QTRY_VERIFY(!gone);
}

// OK on an empty list still counts as accepted. A caller therefore has to look at the tag, here
// -1, before using it as a row index.
void TTestListView::EmptyListOkReportsNoRow() {
    TAcceptRecord accept;
    TInternalAsDialogForm* host = Show(NewRows({}), &accept);
    QCOMPARE(host->lvData->count(), 0);
    Q_EMIT host->btnOK->Clicked();
    QCOMPARE(accept.Calls, 1);
    QVERIFY(accept.Accepted);
    QCOMPARE(accept.Tag, -1);
}

void TTestListView::ShowsRowsOnTheListPage() {
    const QPixmap icon = Filled(0xFF00FF00);
    TAsListViewParams* rows = NewRows({"Roses", "Tulips"});
    // The params hold a pointer to the icon and not a copy, so the pixmap has to exist when the
    // list is shown.
    rows->Icon = &icon;
    TInternalAsDialogForm* host = Show(rows);
    QCOMPARE(host->imgIcon->pixmap().toImage().pixel(5, 5), 0xFF00FF00);
    QCOMPARE(host->lblTitle->text(), QStringLiteral("Rows"));
    QVERIFY(host->sbListView->isVisible());
    // isHidden() asks about the widget's own flag, while isVisible() also needs its parents to be
    // shown. Hidden parts are tested with the former, so a hidden parent cannot make the check
    // pass by itself.
    QVERIFY(host->sbInputControls->isHidden());
    QVERIFY(host->sbMessage->isHidden());
    QVERIFY(host->txtSearchData->isHidden());
    QVERIFY(host->btnBackDir->isHidden());
    QVERIFY(host->btnOK->isVisible());
    QVERIFY(host->btnCancel->isVisible());
    // The fixture's window is 800 pixels high, so the box has to be 700.
    QCOMPARE(host->rectMessageBox->height(), 800 - 100);
    QCOMPARE(Texts(host), (QStringList{"Roses", "Tulips"}));
    QCOMPARE(Texts(host, AsListRole::Detail), (QStringList{"Roses detail", "Tulips detail"}));
    QCOMPARE(host->lvData->item(1)->data(AsListRole::Tag).toInt(), 1);
    // The rows fill the page under the title bar.
    QVERIFY(host->lvData->isVisible());
    QVERIFY(host->lvData->height() > 500);
    // No ItemHeight is set in this test, so 48 is the default row height.
    QCOMPARE(host->lvData->visualItemRect(host->lvData->item(0)).height(), 48);
}

// In the dark look black text would vanish, so it turns white and its detail light grey. A colour
// other than black is kept as given, and its detail stays the mid grey of the light look.
void TTestListView::Colours_data() {
    QTest::addColumn<bool>("darkTheme");
    QTest::addColumn<QRgb>("textColor");
    QTest::addColumn<QRgb>("shownText");
    QTest::addColumn<QRgb>("shownDetail");
    QTest::newRow("light") << false << QRgb(0xFF000000) << QRgb(0xFF000000) << QRgb(0xFF808080);
    QTest::newRow("dark, black text")
        << true << QRgb(0xFF000000) << QRgb(0xFFFFFFFF) << QRgb(0xFFC0C0C0);
    QTest::newRow("dark, own colour")
        << true << QRgb(0xFFFA8072) << QRgb(0xFFFA8072) << QRgb(0xFF808080);
}

void TTestListView::Colours() {
    QFETCH(bool, darkTheme);
    QFETCH(QRgb, textColor);
    QFETCH(QRgb, shownText);
    QFETCH(QRgb, shownDetail);
    TAsDialog::DarkTheme = darkTheme;
    TAsDialog::DarkThemeColor = kDark;
    TAsListViewParams* rows = NewRows({"A"});
    rows->TextColor = textColor;
    // Differs from the default of 48, so the height check below proves that the caller's value is
    // used.
    rows->ItemHeight = 60;
    TInternalAsDialogForm* host = Show(rows);
    const TAsListRowLook& look = Page(host)->Delegate()->Look();
    QCOMPARE(look.TextColor, shownText);
    QCOMPARE(look.DetailColor, shownDetail);
    QCOMPARE(look.Font.pointSize(), 11);
    QCOMPARE(host->lvData->visualItemRect(host->lvData->item(0)).height(), 60);
}

// Text starts 10 pixels after the picture: 36 + 10 = 46, or 48 + 10 = 58 for a circular one. The
// placeholder row expects a picture although none was supplied. Without pictures the size still
// reads 36, but the text starts at 1.
void TTestListView::Pictures_data() {
    QTest::addColumn<bool>("showImage");
    QTest::addColumn<bool>("circular");
    QTest::addColumn<bool>("withImage");
    QTest::addColumn<int>("shownSize");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<int>("textLeft");
    QTest::newRow("own picture, rounded") << true << false << true << 36 << true << 46;
    QTest::newRow("own picture, circular") << true << true << true << 48 << true << 58;
    QTest::newRow("placeholder") << true << false << false << 36 << true << 46;
    QTest::newRow("no pictures: lines at x 1") << false << false << false << 36 << false << 1;
}

void TTestListView::Pictures() {
    QFETCH(bool, showImage);
    QFETCH(bool, circular);
    QFETCH(bool, withImage);
    QFETCH(int, shownSize);
    QFETCH(bool, picture);
    QFETCH(int, textLeft);
    TAsListViewParams* rows = NewRows({"A"});
    rows->ShowImage = showImage;
    rows->ImageCircular = circular;
    if (withImage)
        rows->Items(0).Image = Filled(0xFF00FF00);
    TInternalAsDialogForm* host = Show(rows);
    TAsListRowDelegate* rowLook = Page(host)->Delegate();
    QCOMPARE(rowLook->Look().PictureSize, shownSize);
    QCOMPARE(rowLook->TextLeft(QRect(0, 0, 300, 48)), textLeft);
    // An item without a picture yields a null image here, so one expression covers rows with and
    // without one.
    const QImage shown = host->lvData->item(0)->data(Qt::DecorationRole).value<QImage>();
    QCOMPARE(!shown.isNull(), picture);
    if (withImage) {
        // Framed in the theme colour, filled with the picture.
        QCOMPARE(shown.width(), shownSize);
        QCOMPARE(shown.pixel(shown.width() / 2, shown.height() / 2), 0xFF00FF00);
        // The middle of the top row lies on the frame. The theme colour 0xFF1E88E5 has blue 229
        // and red 30, which meets both limits, while the green filling has blue 0 and would fail.
        const QRgb outline = shown.pixel(shown.width() / 2, 0);
        QVERIFY2(qBlue(outline) > 200 && qRed(outline) < 90,
                 qPrintable(QString::number(outline, 16)));
    }
}

// "  ROSES " is reduced to "roses" and matches in either case and anywhere in the text. Each row's
// detail contains "detail", so an empty result for that word shows that only the texts are
// searched.
void TTestListView::SearchBoxKeepsMatchingRows_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("empty keeps all") << "" << QStringList{"Red Roses", "Tulips", "roses, white"};
    QTest::newRow("lower-cased, trimmed") << "  ROSES " << QStringList{"Red Roses", "roses, white"};
    QTest::newRow("details are not searched") << "detail" << QStringList{};
}

void TTestListView::SearchBoxKeepsMatchingRows() {
    QFETCH(QString, typed);
    QFETCH(QStringList, shown);
    TAsListViewParams* rows = NewRows({"Red Roses", "Tulips", "roses, white"});
    rows->ShowSearch = true;
    TInternalAsDialogForm* host = Show(rows);
    QLineEdit* search = Page(host)->SearchBox();
    QVERIFY(search->isVisible());
    // The box sits above the rows.
    QVERIFY(search->geometry().bottom() < host->lvData->geometry().top());
    // None of the rows contains an "x", so this hides them all first. It also makes the empty case
    // a real change: setting an empty text on an empty box would signal nothing and prove nothing.
    QTest::keyClicks(search, QStringLiteral("x"));
    search->setText(typed);
    QCOMPARE(ShownTexts(host), shown);
}

void TTestListView::TapOpensSubRowsAndComesBack() {
    TAsListViewParams* rows = NewRows({"Fruit", "Flowers"});
    // This action is what lets a tap open the sub-rows; the next test leaves it unset. Only the
    // second row gets sub-rows here, so opening the wrong row would show.
    rows->LongTapAction = TAsListViewRowAction::lvaShowDetails;
    for (const char* text : {"Roses", "Tulips"})
        rows->Items(1).DetailItems().Add().Text = QString::fromLatin1(text);
    TInternalAsDialogForm* parent = Show(rows);
    const QPoint second = parent->lvData->visualItemRect(parent->lvData->item(1)).center();
    QTest::mouseClick(parent->lvData->viewport(), Qt::LeftButton, {}, second);
    QTest::mouseDClick(parent->lvData->viewport(), Qt::LeftButton, {}, second);
    QVERIFY(!parent->isVisible());
    TInternalAsDialogForm* child = LastHost(TAsDialogType::dtListView);
    // LastHost would return the parent again if no second list had opened, so this has to be
    // checked before the child is examined.
    QVERIFY(child != parent);
    QVERIFY(child->isVisible());
    QCOMPARE(child->lblTitle->text(), QStringLiteral("Flowers"));
    QCOMPARE(Texts(child), (QStringList{"Roses", "Tulips"}));
    // Cancelling the child has to bring the parent back during the call, as the check below does
    // not wait.
    Q_EMIT child->btnCancel->Clicked();
    QVERIFY(parent->isVisible());
}

// The row has a sub-row, but LongTapAction is left at its default. The tap handler is called
// directly with a current row set, so only the missing action can keep a second list from opening.
void TTestListView::TapWithoutShowDetailsDoesNothing() {
    TAsListViewParams* rows = NewRows({"Fruit"});
    rows->Items(0).DetailItems().Add().Text = QStringLiteral("Apples");
    TInternalAsDialogForm* parent = Show(rows);
    parent->lvData->setCurrentRow(0);
    Page(parent)->DoListViewTap();
    QVERIFY(parent->isVisible());
    QCOMPARE(Hosts(TAsDialogType::dtListView).size(), 1);
}

void TTestListView::RefreshRebuildsRows() {
    // Made without auto-dispose, so the test owns the rows and can go on changing them while they
    // are shown.
    TAsListViewParams* rows = NewRows({"A"}, false);
    TInternalAsDialogForm* host = Show(rows);
    // Added after the list was built, so "B" can appear only once F5 has read the rows again.
    rows->Add().Text = QStringLiteral("B");
    host->lvData->setFocus();
    QTest::keyClick(host->lvData, Qt::Key_F5);
    QCOMPARE(Texts(host), (QStringList{"A", "B"}));
    // The host goes before the rows it was shown with, so that it does not outlive them. The
    // cleanup that follows then finds no host left to delete.
    DeleteHosts();
    delete rows;
}

void TTestListView::AutoDisposeFreesRows() {
    // Freed with the host: the sanitizer build finds a leak or a double free otherwise.
    TInternalAsDialogForm* host = Show(NewRows({"A"}));
    QPointer<TInternalAsDialogForm> gone(host);
    Q_EMIT host->btnOK->Clicked();
    // Waiting for the deletion here makes the host and its rows go through the normal closing path
    // and not through the fixture's cleanup.
    QTRY_VERIFY(!gone);
}

QTEST_MAIN(TTestListView)
#include "test_list_view.moc"
