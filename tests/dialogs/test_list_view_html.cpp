// The data list's export as an HTML page, and the share path that asks for the fields,
// writes the page into the downloads folder and hands it on.
#include "data/mem_data_set.h"
#include "dialogs/as_downloads_folder.h"
#include "dialogs/as_list_share.h"
#include "dialogs/as_list_view_html.h"
#include "dialogs/controls/as_switch.h"
#include "test_input_fixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>

// The page tests pass small local data sets straight to BuildListViewHtml() and compare lines. The
// share tests drive the field selection form over FTen, with the downloads folder pointed at a
// temporary directory and the file opener replaced by a recorder, so they open no outside program.
class TestListViewHtml : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void PageLines();
    void TextsAreEscaped_data();
    void TextsAreEscaped();
    void LookupCellShowsLookedUpText();
    void LargeObjectCells_data();
    void LargeObjectCells();
    void DownloadsFolderIsMadeWhenMissing();
    void ShareFormTicksFirstEightFields();
    void ShareWritesTickedFieldsOverEarlierPage();
    void ShareDoesNothing_data();
    void ShareDoesNothing();
    void PageThatCannotBeWrittenIsShown();

private:
    void Share(const QString& caption);
    QString SharedPage() const;
    // The page has one fixed name, so each share replaces the page before it.
    QString PagePath() const { return QDir(FDownloads->path()).filePath("tmp.html"); }

    TInputFormFixture F;
    // Made anew for each test, so no page from an earlier test can be found; destroying it removes
    // the directory and its files.
    std::unique_ptr<QTemporaryDir> FDownloads;
    // Held by pointer so that a test can destroy the data set while the form is still open.
    std::unique_ptr<TMemDataSet> FTen;
    // Gets two entries per opened file, its name and then its MIME type. Empty means that nothing
    // was handed on.
    QStringList FOpened;
};

namespace {

// The designed style line, with the page's encoding declared at the start of the head.
const QString kHeadLine = QStringLiteral(
    "<head><meta charset=\"utf-8\"><style>table, th, td { border: 1px solid gray; "
    "border-collapse: collapse; font-family: tahoma;}th, td { padding: 3px;}caption { font-size: "
    "110%; font-family: tahoma; font-weight: bold; }img {border-radius: 10px; width: 96px; "
    "height: 96px; display: inline-block; vertical-align: middle\t\t}</style></head>");

// Encodes a small picture in memory, so the tests need no image file and can work out the expected
// base64 text from the same bytes.
QByteArray PngBytes() {
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Empty parts are kept, so a line break after the closing html tag would add an empty last line
// and fail PageLines.
QStringList Lines(const QString& html) {
    return html.split(QLatin1Char('\n'));
}

// The lines of one table row: everything between "   <tr>" and "   </tr>".
QStringList RowCells(const QString& html, int row) {
    const QStringList lines = Lines(html);
    int start = -1;
    // Rows count from 1, and `seen` grows only on an opening line because the text is compared
    // first. For row 2 the first match makes it 1 and the search goes on; the second makes it 2
    // and stops. Header cells stand outside any tr, so row 1 is the first record.
    for (int i = 0, seen = 0; i < lines.size(); ++i) {
        if (lines[i] == QLatin1String("   <tr>") && ++seen == row) {
            start = i + 1;
            break;
        }
    }
    // A page with too few rows gives an empty list, which then fails the caller's comparison.
    if (start < 0)
        return {};
    // The closing line is searched for from `start`, so an earlier row's end is not taken. In the
    // page of PageLines the first row starts at index 10 and closes at 14, which gives four cells.
    return lines.mid(start, lines.indexOf(QStringLiteral("   </tr>"), start) - start);
}

} // namespace

void TestListViewHtml::init() {
    F.SetUp();
    FDownloads = std::make_unique<QTemporaryDir>();
    QVERIFY(FDownloads->isValid());
    SetAsDownloadsFolder(FDownloads->path());
    FOpened.clear();
    // The recorder captures this test object, so cleanup() has to take it out again.
    SetSharedFileOpener([this](const QString& fileName, const QString& mimeType) {
        FOpened << fileName << mimeType;
    });
    FTen = std::make_unique<TMemDataSet>();
    QVariantList values;
    // Field index and name differ by one: index 0 is F1 with the value v1, and index 8 is F9 with
    // v9.
    for (int i = 1; i <= 10; ++i) {
        FTen->AddField(QStringLiteral("F%1").arg(i), TFieldType::ftString, 20);
        values << QStringLiteral("v%1").arg(i);
    }
    FTen->Open();
    FTen->AppendRecord(values);
    // Hides F3, so the share tests can tell whether a hidden field is offered and what happens to
    // its visibility.
    FTen->Fields(2).SetVisible(false);
}

// F.TearDown() runs while the data set and the folder still exist. The opener and the folder
// setting are global, so both are reset before the objects behind them are freed.
void TestListViewHtml::cleanup() {
    F.TearDown();
    SetSharedFileOpener({});
    SetAsDownloadsFolder({});
    FTen.reset();
    FDownloads.reset();
}

// ShareListViewData() returns without waiting for an answer, so this waits until the form is
// visible and leaves the ticking and the button to the test.
void TestListViewHtml::Share(const QString& caption) {
    ShareListViewData(FTen.get(), caption);
    QVERIFY(F.Host());
    QTRY_VERIFY(F.Host()->isVisible());
}

// Decodes as UTF-8, the encoding the page declares in its head. A missing page reads as an empty
// string, which no expected page equals.
QString TestListViewHtml::SharedPage() const {
    QFile file(PagePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Pins the whole page line by line, including its indents and the blank after the table tag. The
// hidden field appears nowhere, a null value gives an empty cell, and 4.0 is written as 4.
void TestListViewHtml::PageLines() {
    TMemDataSet set;
    set.AddField(QStringLiteral("Id"), TFieldType::ftInteger);
    set.AddField(QStringLiteral("Name"), TFieldType::ftString, 20).SetDisplayLabel("Product");
    set.AddField(QStringLiteral("Price"), TFieldType::ftFloat);
    // Note is the only field with a tag, and the only visible one without a header line in the
    // expected page; its cells are still written in each row.
    set.AddField(QStringLiteral("Note"), TFieldType::ftString, 20).SetTag(4);
    set.AddField(QStringLiteral("Secret"), TFieldType::ftString, 20).SetVisible(false);
    set.LoadRecords({{1, QStringLiteral("Boot"), 9.5, QStringLiteral("new"), QStringLiteral("x")},
                     {2, QVariant(), 4.0, QVariant(), QStringLiteral("y")}});
    const QStringList expected{
        "<html>",
        kHeadLine,
        " <body>",
        "<hr/>",
        "   <table style=\"width:100%\"> ",
        "     <caption>Shoes</caption>",
        "   <th bgcolor=\"#DDDDDD\">Id</th>",
        "   <th bgcolor=\"#DDDDDD\">Product</th>",
        "   <th bgcolor=\"#DDDDDD\">Price</th>",
        "   <tr>",
        "     <td>1</td>",
        "     <td>Boot</td>",
        "     <td>9.5</td>",
        "     <td>new</td>",
        "   </tr>",
        "   <tr>",
        "     <td>2</td>",
        "     <td></td>",
        "     <td>4</td>",
        "     <td></td>",
        "   </tr>",
        "   </table>",
        " </body>",
        "</html>",
    };
    QCOMPARE(Lines(BuildListViewHtml(set, QStringLiteral("Shoes"))), expected);
    // Building the page leaves the data set on its last record.
    QCOMPARE(set.RecNo(), 2);
}

// Each row puts markup in one place and plain text in the other two, so the expected line can come
// only from the place under test.
void TestListViewHtml::TextsAreEscaped_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("line");
    const QString plain = QStringLiteral("Plain");
    QTest::newRow("cell") << plain << plain << "<script>alert(1)</script>"
                          << "     <td>&lt;script&gt;alert(1)&lt;/script&gt;</td>";
    // An ampersand is escaped even where it already starts an entity: &amp; becomes &amp;amp;, so
    // the browser shows the text as it was stored.
    QTest::newRow("cell entity") << plain << plain << "&amp; \"q\""
                                 << "     <td>&amp;amp; &quot;q&quot;</td>";
    QTest::newRow("caption") << "</caption><b>A&B" << plain << plain
                             << "     <caption>&lt;/caption&gt;&lt;b&gt;A&amp;B</caption>";
    QTest::newRow("header") << plain << "<i>Size</i>" << plain
                            << "   <th bgcolor=\"#DDDDDD\">&lt;i&gt;Size&lt;/i&gt;</th>";
}

void TestListViewHtml::TextsAreEscaped() {
    QFETCH(QString, caption);
    QFETCH(QString, label);
    QFETCH(QString, value);
    QFETCH(QString, line);
    TMemDataSet set;
    set.AddField(QStringLiteral("Text"), TFieldType::ftString, 40).SetDisplayLabel(label);
    set.LoadRecords({{value}});
    // contains() works on the list of lines here, so a whole line has to match, indent included; a
    // part of a line is not enough.
    QVERIFY2(Lines(BuildListViewHtml(set, caption)).contains(line), qPrintable(line));
}

void TestListViewHtml::LookupCellShowsLookedUpText() {
    TMemDataSet categories;
    categories.AddField(QStringLiteral("Code"), TFieldType::ftString, 10);
    categories.AddField(QStringLiteral("Title"), TFieldType::ftString, 30);
    categories.LoadRecords({{QStringLiteral("sh"), QStringLiteral("Shoes & boots")},
                            {QStringLiteral("HT"), QStringLiteral("Hats")}});
    // The lookup has to find its titles although its data set is closed when the page is built.
    categories.Close();
    TMemDataSet items;
    items.AddField(QStringLiteral("Category"), TFieldType::ftString, 10)
        .SetLookup(&categories, QStringLiteral("Code"), QStringLiteral("Title"));
    // Keys match whatever their case: ht finds HT and SH finds sh. No record has zz, so that cell
    // falls back to the key itself. The looked-up text is escaped like any other, as the second
    // row shows.
    items.LoadRecords({{QStringLiteral("ht")}, {QStringLiteral("SH")}, {QStringLiteral("zz")}});
    const QString html = BuildListViewHtml(items, QStringLiteral("Items"));
    QCOMPARE(RowCells(html, 1), QStringList{"     <td>Hats</td>"});
    QCOMPARE(RowCells(html, 2), QStringList{"     <td>Shoes &amp; boots</td>"});
    QCOMPARE(RowCells(html, 3), QStringList{"     <td>zz</td>"});
}

void TestListViewHtml::LargeObjectCells_data() {
    // The field type travels as an int and is cast back in the test, so the enum need not be known
    // to Qt's meta-type system.
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("cell");
    const QByteArray png = PngBytes();
    // The blank between the td and img tags belongs to the exact line expected.
    const QString picture = "     <td> <img src=\"data:image/png;base64," +
                            QString::fromLatin1(png.toBase64()) + "\"></td>";
    QTest::newRow("blob") << int(TFieldType::ftBlob) << QVariant(png) << picture;
    QTest::newRow("graphic") << int(TFieldType::ftGraphic) << QVariant(png) << picture;
    // A memo is a large object too, but text: a picture of it would show nothing.
    QTest::newRow("memo") << int(TFieldType::ftMemo) << QVariant(QStringLiteral("a <memo>"))
                          << QStringLiteral("     <td>a &lt;memo&gt;</td>");
    QTest::newRow("wide memo") << int(TFieldType::ftWideMemo) << QVariant(QStringLiteral("wide"))
                               << QStringLiteral("     <td>wide</td>");
}

void TestListViewHtml::LargeObjectCells() {
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(QString, cell);
    TMemDataSet set;
    set.AddField(QStringLiteral("Data"), TFieldType(type));
    set.AddField(QStringLiteral("Bytes"), TFieldType::ftBytes);
    set.LoadRecords({{value, QByteArray("<b>")}});
    // Plain bytes are not a large object: they show as text.
    const QStringList expected{cell, "     <td>&lt;b&gt;</td>"};
    QCOMPARE(RowCells(BuildListViewHtml(set, QStringLiteral("Pictures")), 1), expected);
}

void TestListViewHtml::DownloadsFolderIsMadeWhenMissing() {
    // Neither of the two folder levels exists yet, so the whole path has to be there once
    // AsDownloadsFolder() has been asked for it.
    const QString folder = QDir(FDownloads->path()).filePath(QStringLiteral("new/deeper"));
    SetAsDownloadsFolder(folder);
    QCOMPARE(AsDownloadsFolder(), folder);
    QVERIFY(QFileInfo(folder).isDir());
    // An empty path drops the override, and the platform's own downloads folder is used again.
    SetAsDownloadsFolder({});
    QCOMPARE(AsDownloadsFolder(),
             QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
}

void TestListViewHtml::ShareFormTicksFirstEightFields() {
    Share(QStringLiteral("Stock"));
    QCOMPARE(F.Host()->lblTitle->text(), QStringLiteral("Select fields"));
    QCOMPARE(F.Host()->btnOK->Text(), QStringLiteral("OK"));
    QCOMPARE(F.Host()->btnCancel->Text(), QStringLiteral("Cancel"));
    // The switches are numbered by field index from 0, so the eight ticked ones are 0 to 7, and 8
    // and 9 start off.
    for (int i = 0; i < 10; ++i) {
        auto* box = F.Control<TAsSwitch>(QStringLiteral("ctlTAsSwitch%1").arg(i));
        QVERIFY(box);
        QCOMPARE(box->text(), FTen->Fields(i).FieldName());
        // A field hidden in the list is offered like the others.
        QCOMPARE(box->Checked(), i < 8);
    }
}

void TestListViewHtml::ShareWritesTickedFieldsOverEarlierPage() {
    {
        // The earlier page is far longer than the new one. If the file were not cut to length on
        // writing, a tail of x would remain and the comparison with the built page would fail. The
        // block closes the file before sharing starts.
        QFile earlier(PagePath());
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write(QByteArray(100000, 'x'));
    }
    // The umlaut tests the encoding through the file, the angle brackets the escaping.
    Share(QStringLiteral("Lager Ü <1>"));
    auto tap = [this](int index) {
        auto* box = F.Control<TAsSwitch>(QStringLiteral("ctlTAsSwitch%1").arg(index));
        QVERIFY(box);
        QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    };
    // Switch 0 starts on and switch 9 off, so the two taps take F1 out and bring F10 in.
    tap(0);
    tap(9);
    F.PressOk();
    QTRY_COMPARE(FOpened, QStringList({PagePath(), "text/html"}));
    // The ticks become the fields' visibility: 0 was tapped off and 8 was never ticked. Index 2,
    // hidden in init(), is visible now because its switch was on.
    for (int i = 0; i < 10; ++i)
        QCOMPARE(FTen->Fields(i).Visible(), i != 0 && i != 8);
    const QString page = SharedPage();
    QCOMPARE(page, BuildListViewHtml(*FTen, QStringLiteral("Lager Ü <1>")));
    QVERIFY(page.contains(QStringLiteral("<caption>Lager Ü &lt;1&gt;</caption>")));
    // The row lacks v1 and v9, the values of the two unticked fields.
    QCOMPARE(RowCells(page, 1).join(QString()),
             QStringLiteral("     <td>v2</td>     <td>v3</td>     <td>v4</td>     <td>v5</td>"
                            "     <td>v6</td>     <td>v7</td>     <td>v8</td>     <td>v10</td>"));
}

// Cancelling leaves the data set alone; in the other two rows OK is pressed, but the data set was
// closed or destroyed after the form had opened.
void TestListViewHtml::ShareDoesNothing_data() {
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("closeSet");
    QTest::addColumn<bool>("deleteSet");
    QTest::newRow("cancelled") << false << false << false;
    QTest::newRow("set closed") << true << true << false;
    QTest::newRow("set gone") << true << false << true;
}

void TestListViewHtml::ShareDoesNothing() {
    QFETCH(bool, accept);
    QFETCH(bool, closeSet);
    QFETCH(bool, deleteSet);
    Share(QStringLiteral("Stock"));
    if (closeSet)
        FTen->Close();
    if (deleteSet)
        FTen.reset();
    // The guarded pointer turns null when the form is destroyed, which the test waits for below.
    // Without that wait the checks for no file could pass before the share had a chance to run.
    QPointer<TInternalAsDialogForm> host = F.Host();
    if (accept) {
        F.PressOk();
    } else {
        auto* cancel = F.Control<TAsButton>(QStringLiteral("btnCancel"));
        QVERIFY(cancel);
        QTest::mouseClick(cancel, Qt::LeftButton, {}, cancel->rect().center());
    }
    QTRY_VERIFY(host.isNull());
    QVERIFY(FOpened.isEmpty());
    QVERIFY(!QFile::exists(PagePath()));
    // The fields keep their visibility.
    if (FTen) {
        // An applied selection would reverse both: index 8 starts unticked and would be hidden,
        // index 2 starts ticked and would be shown.
        QVERIFY(FTen->Fields(8).Visible());
        QVERIFY(!FTen->Fields(2).Visible());
    }
}

void TestListViewHtml::PageThatCannotBeWrittenIsShown() {
    // A downloads folder inside a file can be neither made nor written into.
    const QString blocker = QDir(FDownloads->path()).filePath(QStringLiteral("file"));
    {
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    SetAsDownloadsFolder(QDir(blocker).filePath(QStringLiteral("downloads")));
    Share(QStringLiteral("Stock"));
    // Remembers the selection form, so the wait below cannot take it for the error form. There may
    // be no host for a moment between the two, hence the null check before the comparison.
    QPointer<TInternalAsDialogForm> form = F.Host();
    F.PressOk();
    QTRY_VERIFY(F.Host() && F.Host() != form && F.Host()->isVisible());
    QCOMPARE(F.Host()->lblTitle->text(), QStringLiteral("Error"));
    // Only the start of the message is fixed: the words and the path as far as the blocking file.
    QVERIFY2(F.Host()->lblMessage->text().startsWith(QStringLiteral("Cannot save ") + blocker),
             qPrintable(F.Host()->lblMessage->text()));
    QVERIFY(FOpened.isEmpty());
}

QTEST_MAIN(TestListViewHtml)
#include "test_list_view_html.moc"
