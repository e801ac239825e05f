// The shared page of a data list, opened in a real browser engine: texts that look like
// markup show as text, nothing in the data runs, and the picture shows.
#include "../support/web_engine_test_main.h"
#include "data/mem_data_set.h"
#include "dialogs/as_downloads_folder.h"
#include "dialogs/as_list_share.h"
#include "dialogs/controls/as_switch.h"
#include "test_input_fixture.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <memory>
#include <optional>

namespace {

// Counts the dialogs a script asks for instead of showing them.
class TWatchedPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;
    int Dialogs = 0;

protected:
    void javaScriptAlert(const QUrl&, const QString&) override { ++Dialogs; }
    bool javaScriptConfirm(const QUrl&, const QString&) override {
        ++Dialogs;
        return false;
    }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override {
        ++Dialogs;
        return false;
    }
};

QByteArray PngBytes() {
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

const QString kAlert = QStringLiteral("<script>alert(1)</script>");
const QString kMarker = QStringLiteral("<script>window.exportMarker = 1</script>");
const QString kEntity = QStringLiteral("&amp;");
const QString kHandler = QStringLiteral("<img src=\"x\" onerror=\"window.exportMarker = 2\">");

} // namespace

class TestListViewHtmlBrowser : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void SharedPageShowsDataAsText();

private:
    // Runs `script` in the page and waits for its value.
    void Evaluate(const QString& script, QVariant& value);

    TInputFormFixture F;
    QTemporaryDir FDownloads;
    std::unique_ptr<QWebEngineView> FView;
    TWatchedPage* FPage = nullptr;
};

void TestListViewHtmlBrowser::init() {
    F.SetUp();
    QVERIFY(FDownloads.isValid());
    SetAsDownloadsFolder(FDownloads.path());
}

void TestListViewHtmlBrowser::cleanup() {
    FView.reset();
    F.TearDown();
    SetSharedFileOpener({});
    SetAsDownloadsFolder({});
}

void TestListViewHtmlBrowser::Evaluate(const QString& script, QVariant& value) {
    auto result = std::make_shared<std::optional<QVariant>>();
    FPage->runJavaScript(script, [result](const QVariant& answer) { *result = answer; });
    QTRY_VERIFY_WITH_TIMEOUT(result->has_value(), 30000);
    value = **result;
}

void TestListViewHtmlBrowser::SharedPageShowsDataAsText() {
    TMemDataSet set;
    const QStringList names{"Id",     "Photo",  "Name",  "Script", "Entity",
                            "Marker", "Remark", "Price", "Born",   "Handler"};
    set.AddField(names[0], TFieldType::ftInteger);
    set.AddField(names[1], TFieldType::ftBlob);
    for (int i = 2; i < 7; ++i)
        set.AddField(names[i], TFieldType::ftString, 60);
    set.AddField(names[7], TFieldType::ftFloat);
    set.AddField(names[8], TFieldType::ftDate);
    set.AddField(names[9], TFieldType::ftString, 60);
    set.LoadRecords({{1, PngBytes(), QStringLiteral("Boot"), kAlert, kEntity, kMarker, QVariant(),
                      9.5, QDate(2026, 12, 16), kHandler}});
    QUrl opened;
    SetSharedFileOpener([&opened](const QString& fileName, const QString&) {
        opened = QUrl::fromLocalFile(fileName);
    });

    ShareListViewData(&set, QStringLiteral("Stock <script>alert(2)</script>"));
    QTRY_VERIFY(F.Host() && F.Host()->isVisible());
    // The ninth and tenth fields are not ticked at first: the tenth is.
    auto* last = F.Control<TAsSwitch>(QStringLiteral("ctlTAsSwitch9"));
    QVERIFY(last);
    QTest::mouseClick(last, Qt::LeftButton, {}, last->rect().center());
    QPointer<TInternalAsDialogForm> host = F.Host();
    F.PressOk();
    QTRY_VERIFY(!opened.isEmpty());
    // The view comes once the form has gone: a host watches the whole application's focus,
    // and the undefined-behaviour checker cannot follow the engine's own focus items.
    QTRY_VERIFY(host.isNull());
    FView = std::make_unique<QWebEngineView>();
    FPage = new TWatchedPage(FView.get());
    FView->setPage(FPage);
    FView->resize(800, 600);
    FView->show();

    QVERIFY(FPage->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled));
    QSignalSpy loaded(FPage, &QWebEnginePage::loadFinished);
    FView->load(opened);
    QVERIFY(loaded.wait(30000));
    QCOMPARE(loaded.first().first().toBool(), true);

    QVariant value;
    Evaluate(QStringLiteral("Array.from(document.querySelectorAll('td'), c => c.textContent)"),
             value);
    // Born, the ninth field, was left unticked; the photo's cell holds a blank before it.
    const QStringList expected{"1", " ", "Boot", kAlert, kEntity, kMarker, "", "9.5", kHandler};
    QCOMPARE(value.toStringList(), expected);
    Evaluate(QStringLiteral("document.querySelector('caption').textContent"), value);
    QCOMPARE(value.toString(), QStringLiteral("Stock <script>alert(2)</script>"));
    Evaluate(QStringLiteral("document.characterSet"), value);
    QCOMPARE(value.toString(), QStringLiteral("UTF-8"));

    // Nothing from the data ran: no script element, no dialog, no marker.
    Evaluate(QStringLiteral("document.scripts.length"), value);
    QCOMPARE(value.toInt(), 0);
    Evaluate(QStringLiteral("String(window.exportMarker)"), value);
    QCOMPARE(value.toString(), QStringLiteral("undefined"));
    QCOMPARE(FPage->Dialogs, 0);

    // The one picture is the photo, decoded.
    Evaluate(QStringLiteral("document.images.length"), value);
    QCOMPARE(value.toInt(), 1);
    // Pictures are decoded before the page reports it has loaded.
    Evaluate(QStringLiteral("document.images[0].complete && document.images[0].naturalWidth"),
             value);
    QCOMPARE(value.toInt(), 30);
}

int main(int argc, char** argv) {
    return RunWebEngineTest<TestListViewHtmlBrowser>(argc, argv);
}

#include "test_list_view_html_browser.moc"
