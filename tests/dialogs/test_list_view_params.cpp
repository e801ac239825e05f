/*
 * Checks the options a caller fills in before a list is shown, the texts for numbers and the
 * frames drawn around pictures, without opening a window. Qt Test runs the private slots in the
 * order of their declaration. A slot with a matching _data method runs once per row of that table,
 * and its QFETCH names and types have to agree with the columns declared there. The option tests
 * set values on a TAsListViewDataParam and read what reaches its RowParam(), while the number and
 * picture tests call free functions and compare text or single pixels.
 */
#include "data/mem_data_set.h"
#include "dialogs/as_framed_picture.h"
#include "dialogs/as_list_view_params.h"
#include "dialogs/as_number_text.h"

#include <QTest>

// The list options as the caller builds them, the numbers the lists show and the row
// pictures' frames; how lists are shown is tested with the dialog.
class TTestListViewParams : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void FindAndExists_data();
    void FindAndExists();
    void DataOptionsDefaults();
    void ShowDetailsPreparesRowOptions_data();
    void ShowDetailsPreparesRowOptions();
    void OtherActionOnlyStores();
    void AssignFromParentCopiesDisplayOptions();
    void UpToFourDecimals_data();
    void UpToFourDecimals();
    void ThreeDecimals_data();
    void ThreeDecimals();
    void FramedPicture_data();
    void FramedPicture();
    void FramedAtShownSize();
};

void TTestListViewParams::FindAndExists_data() {
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<int>("foundText");
    QTest::addColumn<bool>("existsText");
    QTest::addColumn<int>("foundDetail");
    QTest::addColumn<bool>("existsDetail");
    // Rows: ("ABC", "first"), ("abd", "Second"), ("Istanbul", "ABC").
    QTest::newRow("exact text") << "ABC" << 0 << true << 2 << true;
    // The Find methods compare case and give an index or -1, the Exists methods ignore case. "abc"
    // therefore exists as text and as detail, yet has no index in either.
    QTest::newRow("other case: exists, not found") << "abc" << -1 << true << -1 << true;
    // Differs from the detail of row 1 only in case. No row has it as text, so both text answers
    // are negative.
    QTest::newRow("detail in other case") << "second" << -1 << false << -1 << true;
    QTest::newRow("exact detail") << "Second" << -1 << false << 1 << true;
    QTest::newRow("nowhere") << "xyz" << -1 << false << -1 << false;
    // An empty search must match nothing; a prefix or substring comparison would report row 0
    // here.
    QTest::newRow("empty") << "" << -1 << false << -1 << false;
}

void TTestListViewParams::FindAndExists() {
    QFETCH(QString, wanted);
    QFETCH(int, foundText);
    QFETCH(bool, existsText);
    QFETCH(int, foundDetail);
    QFETCH(bool, existsDetail);
    TAsListViewParams list;
    // The pairs deduce to const char* members, so literals of different lengths still share one
    // type, as the braced list needs.
    for (const auto& [text, detail] :
         {std::pair{"ABC", "first"}, std::pair{"abd", "Second"}, std::pair{"Istanbul", "ABC"}}) {
        TAsListViewParam& row = list.Add();
        row.Text = QString::fromLatin1(text);
        row.Detail = QString::fromLatin1(detail);
    }
    QCOMPARE(list.FindByText(wanted), foundText);
    QCOMPARE(list.ExistsText(wanted), existsText);
    QCOMPARE(list.FindByDetail(wanted), foundDetail);
    QCOMPARE(list.ExistsDetail(wanted), existsDetail);
}

void TTestListViewParams::DataOptionsDefaults() {
    TAsListViewDataParam param;
    QCOMPARE(param.SearchType(), TAsListViewSearchType::lvsSimple);
    QCOMPARE(param.LongTapAction(), TAsListViewRowAction::lvaNone);
    QCOMPARE(param.ButtonText(), QStringLiteral("Action"));
    QVERIFY(param.ShowSelection());
    QCOMPARE(param.ItemHeight(), 48);
    // The top byte of a QRgb is alpha, so both default colours are opaque: black text and grey
    // details.
    QCOMPARE(param.TextColor(), QRgb(0xFF000000));
    QCOMPARE(param.DetailColor(), QRgb(0xFF808080));
    QCOMPARE(param.Menu().Count(), 0);
    // The row options know their owner from the start; AssignFromParent depends on this link.
    QCOMPARE(param.RowParam().Parent, &param);
    QVERIFY(!param.AllowInsert());
    QVERIFY(!param.AllowShare());
    QVERIFY(!param.AutoDispose());
}

void TTestListViewParams::ShowDetailsPreparesRowOptions_data() {
    QTest::addColumn<QStringList>("textFields");
    QTest::addColumn<QVariant>("name");
    QTest::addColumn<QString>("title");
    // Only the first of the two fields supplies the title: "Roses" from Name, not "Izmir" from
    // City.
    QTest::newRow("first text field")
        << QStringList{"Name", "City"} << QVariant("Roses") << "Roses";
    // A null value does not blank the title; what the caller set earlier stays.
    QTest::newRow("null first field keeps the title")
        << QStringList{"Name"} << QVariant() << "Kept";
    QTest::newRow("no text fields keeps the title") << QStringList{} << QVariant("Roses") << "Kept";
}

void TTestListViewParams::ShowDetailsPreparesRowOptions() {
    QFETCH(QStringList, textFields);
    QFETCH(QVariant, name);
    QFETCH(QString, title);
    TMemDataSet items;
    items.AddField(QStringLiteral("Name"), TFieldType::ftString);
    items.AddField(QStringLiteral("City"), TFieldType::ftString);
    items.Open();
    // No move to a record follows, so the title is read at the position where appending leaves the
    // data set.
    items.AppendRecord({name, QStringLiteral("Izmir")});
    const QPixmap icon(4, 4);
    TAsListViewDataParam param;
    param.SetDataSet(&items);
    param.SetTextFields(textFields);
    param.SetShowImage(true);
    param.SetImageField(QStringLiteral("Photo"));
    param.SetItemHeight(60);
    param.SetTextColor(0xFF112233);
    param.SetImageCircular(true);
    param.SetIcon(&icon);
    // Title and AllowEdit get values beforehand, to show which of them choosing the action
    // replaces.
    param.RowParam().Title = QStringLiteral("Kept");
    param.RowParam().AllowEdit = true;
    // Comes after the other setters, because choosing lvaShowDetails is what fills the row options
    // from the values held at that moment.
    param.SetLongTapAction(TAsListViewRowAction::lvaShowDetails);
    const TAsListViewRowParam& row = param.RowParam();
    QCOMPARE(row.Title, title);
    QVERIFY(!row.AllowEdit);
    QCOMPARE(row.DataSet.data(), &items);
    QVERIFY(row.ShowImage);
    // Not set by this test: the options start with ShowSearch off, as the parentless object in
    // AssignFromParentCopiesDisplayOptions shows.
    QVERIFY(row.ShowSearch);
    QVERIFY(row.ImageCircular);
    QCOMPARE(row.ImageField, QStringLiteral("Photo"));
    QCOMPARE(row.ItemHeight, 60);
    QCOMPARE(row.TextColor, QRgb(0xFF112233));
    QCOMPARE(row.Icon, &icon);
}

void TTestListViewParams::OtherActionOnlyStores() {
    TMemDataSet items;
    items.AddField(QStringLiteral("Name"), TFieldType::ftString);
    items.Open();
    items.AppendRecord({QStringLiteral("Roses")});
    TAsListViewDataParam param;
    param.SetDataSet(&items);
    param.SetTextFields({QStringLiteral("Name")});
    param.RowParam().AllowEdit = true;
    param.SetLongTapAction(TAsListViewRowAction::lvaEditDetails);
    QCOMPARE(param.LongTapAction(), TAsListViewRowAction::lvaEditDetails);
    // lvaShowDetails would have cleared this flag, taken "Roses" as the title and handed over the
    // data set. With lvaEditDetails all three stay as they were.
    QVERIFY(param.RowParam().AllowEdit);
    QVERIFY(param.RowParam().Title.isEmpty());
    QVERIFY(!param.RowParam().DataSet);
}

void TTestListViewParams::AssignFromParentCopiesDisplayOptions() {
    // Has no fields and is not opened, so the copy must work without reading a record.
    TMemDataSet items;
    TAsListViewDataParam param;
    param.SetDataSet(&items);
    param.SetDetailColor(0xFF445566);
    TAsListViewRowParam& row = param.RowParam();
    // Setting the parent's data set does not pass it on; the row options get it only when they are
    // filled.
    QVERIFY(!row.DataSet);
    row.AssignFromParent();
    QCOMPARE(row.DataSet.data(), &items);
    QCOMPARE(row.DetailColor, QRgb(0xFF445566));
    QVERIFY(row.ShowSearch);
    // Details without a parent have nothing to take.
    TAsListViewRowParam alone;
    alone.AssignFromParent();
    QVERIFY(!alone.DataSet);
    QVERIFY(!alone.ShowSearch);
}

void TTestListViewParams::UpToFourDecimals_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 2.0 << "C"
                           << "2";
    QTest::newRow("quarter") << 1.25 << "C"
                             << "1.25";
    // The fifth decimal, 6, rounds the fourth up from 5 to 6.
    QTest::newRow("five decimals rounded to four") << 1.23456 << "C"
                                                   << "1.2346";
    QTest::newRow("below one keeps its zero") << 0.5 << "C"
                                              << "0.5";
    QTest::newRow("negative") << -3.5 << "C"
                              << "-3.5";
    // The minus sign has to go together with the digits, or the text would be "-0".
    QTest::newRow("rounds to zero") << -0.00001 << "C"
                                    << "0";
    // en_US would normally group this as 12,345.5, so grouping must be switched off explicitly.
    QTest::newRow("no group separator") << 12345.5 << "en_US"
                                        << "12345.5";
    QTest::newRow("locale separator") << 1.25 << "de_DE"
                                      << "1,25";
}

void TTestListViewParams::UpToFourDecimals() {
    QFETCH(double, value);
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QCOMPARE(UpToFourDecimalsText(value, QLocale(locale)), text);
}

void TTestListViewParams::ThreeDecimals_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    // The reverse of the four-decimal text: the zero before the separator is dropped and trailing
    // zeros are kept.
    QTest::newRow("half") << 0.5 << "C"
                          << ".500";
    QTest::newRow("zero") << 0.0 << "C"
                          << ".000";
    QTest::newRow("rounded") << 12.34567 << "C"
                             << "12.346";
    // Dropping the zero leaves the sign directly before the separator.
    QTest::newRow("negative half") << -0.5 << "C"
                                   << "-.500";
    QTest::newRow("locale separator") << 0.5 << "de_DE"
                                      << ",500";
}

void TTestListViewParams::ThreeDecimals() {
    QFETCH(double, value);
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QCOMPARE(ThreeDecimalsText(value, QLocale(locale)), text);
}

void TTestListViewParams::FramedPicture_data() {
    QTest::addColumn<bool>("circular");
    QTest::addColumn<QPoint>("outside");
    QTest::addColumn<QPoint>("outline");
    // (1, 1) lies in the corner that the rounding cuts away, and (75, 2) in the middle of the top
    // edge, within the 5-pixel outline.
    QTest::newRow("rounded") << false << QPoint(1, 1) << QPoint(75, 2);
    // (15, 15) lies inside the rounded square but outside the circle.
    QTest::newRow("circular") << true << QPoint(15, 15) << QPoint(75, 2);
}

void TTestListViewParams::FramedPicture() {
    QFETCH(bool, circular);
    QFETCH(QPoint, outside);
    QFETCH(QPoint, outline);
    constexpr QRgb kStroke = 0xFF1E88E5;
    // RGB32 carries no transparency and the picture is not square, so the result needs a format of
    // its own with alpha and a size independent of the source.
    QImage picture(10, 20, QImage::Format_RGB32);
    picture.fill(QColor(Qt::red));
    const QImage framed =
        circular ? MakeCircularImage(picture, kStroke) : MakeRoundedImage(picture, kStroke);
    QCOMPARE(framed.size(), QSize(150, 150));
    QCOMPARE(qAlpha(framed.pixel(outside)), 0);
    QCOMPARE(framed.pixel(outline), kStroke);
    // The picture is stretched to fill the frame.
    QCOMPARE(framed.pixel(75, 75), QColor(Qt::red).rgba());
    // Lies 65 below the centre. A circle of radius 75 with a 5-pixel outline shows the picture up
    // to about 70, so this point is still picture in both shapes.
    QCOMPARE(framed.pixel(75, 140), QColor(Qt::red).rgba());
}

void TTestListViewParams::FramedAtShownSize() {
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(QColor(Qt::red));
    const QImage framed = MakeFramedImage(picture, 0xFF1E88E5, false, 36);
    QCOMPARE(framed.size(), QSize(36, 36));
    QCOMPARE(qAlpha(framed.pixel(0, 0)), 0);
    QCOMPARE(framed.pixel(18, 18), QColor(Qt::red).rgba());
    // The outline scales with the frame: 5 of 150 is a little over one pixel of 36.
    QVERIFY(qBlue(framed.pixel(18, 0)) > 150);
    // The outline is 5 * 36 / 150 = 1.2 pixels wide, so row 0 is mostly stroke, whose blue is 229
    // against 0 in the picture, and row 3 is plain picture again.
    QCOMPARE(framed.pixel(18, 3), QColor(Qt::red).rgba());
}

QTEST_MAIN(TTestListViewParams)
#include "test_list_view_params.moc"
