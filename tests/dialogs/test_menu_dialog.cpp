/*
 * Shows real menus in one 400 x 800 window and checks their layout, look, closing and callbacks. A
 * test fills a TAsMenuParams, shows it and then reads geometry, child widgets found by object
 * name, or the calls its callbacks recorded. The window lives for the whole run, while init resets
 * the static TAsDialog settings before each test and cleanup deletes the hosts left after it. A
 * closed menu is hidden at once but destroyed later from the event loop, so tests that wait for
 * its end watch it through a QPointer.
 */
#include "base/exception.h"
#include "dialogs/as_dialog.h"
#include "dialogs/as_dialog_form.h"
#include "dialogs/as_rectangle.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kTheme = 0xFF1E88E5;
constexpr QRgb kSalmon = 0xFFFA8072;
constexpr QRgb kDark = 0xFF202020;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kBlue = 0xFF0000FF;
// The expected box heights are the content plus this title plus 6.
constexpr int kTitleHeight = 36;

// One flat colour lets a single pixel tell which picture is shown.
QPixmap Filled(int width, int height, QRgb color) {
    QPixmap picture(width, height);
    picture.fill(QColor::fromRgba(color));
    return picture;
}

// A menu the host frees, so that a test may leave it open.
TAsMenuParams* NewMenu(const QStringList& names) {
    auto* menu = new TAsMenuParams;
    menu->AutoDispose = true;
    for (const QString& name : names)
        menu->Add().Name = name;
    return menu;
}

// The colour in the middle of what the entry's picture shows; 0 when none is shown.
QRgb ShownGlyphColor(TAsButton* button) {
    auto* glyph = button->findChild<QLabel*>(QStringLiteral("FGlyph"));
    // isVisibleTo leaves the state of the window out of the question. The 0 returned here cannot
    // be mistaken for a test colour, since those are opaque and have FF as their top byte.
    if (!glyph->isVisibleTo(button) || glyph->pixmap().isNull())
        return 0;
    const QImage image = glyph->pixmap().toImage();
    return image.pixel(image.width() / 2, image.height() / 2);
}
} // namespace

class TTestMenuDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void ThreeEntriesGiveBoxHeight();
    void EntriesStackInListOrder_data();
    void EntriesStackInListOrder();
    void EntryLook();
    void LongMenuScrolls();
    void TintColor_data();
    void TintColor();
    void EntryPicture_data();
    void EntryPicture();
    void Headline_data();
    void Headline();
    void TappingHeadlineRunsItsHandlerAndCloses();
    void Banner_data();
    void Banner();
    void ChartShowsOneColouredBarPerValue();
    void BrowserWithoutWebEngineShowsAddress();
    void TitleAndIcon();
    void ShownOnlyAfterDelay();
    void TappingEntryRunsCallbacksClosesAndDestroys();
    void MessageOnClickFollowsCallbacks();
    void TappingDimLayerRunsNoEntry();
    void BackKeyCloses();
    void KeyboardChoosesAnEntry();
    void ThrowingEntryStillClosesAndReportsError();
    void AutoDisposeFreesMenu_data();
    void AutoDisposeFreesMenu();

private:
    QList<TInternalAsDialogForm*> Hosts(TAsDialogType kind) const;
    TInternalAsDialogForm* ShowMenu(TAsMenuParams* menu, TAsProc onFinish = {});
    TAsButton* Entry(TInternalAsDialogForm* host, int index) const;
    int PageWidth(TInternalAsDialogForm* host) const;

    QWidget* FWindow = nullptr;
};

void TTestMenuDialog::initTestCase() {
    FWindow = new QWidget;
    FWindow->resize(400, 800);
    FWindow->show();
    // Focus and key tests need an active window; without one QApplication::focusWidget() is null.
    QVERIFY(QTest::qWaitForWindowActive(FWindow));
    // Hosts become descendants of this window, which is how Hosts and cleanup find them.
    TAsDialog::ApplicationWindow = FWindow;
}

void TTestMenuDialog::init() {
    // These are statics that single tests change, such as DarkTheme and PressEffect. Without the
    // reset a dark-mode row would colour the tests after it.
    TAsDialog::FontSize = 11;
    TAsDialog::Color = kTheme;
    TAsDialog::DarkTheme = false;
    TAsDialog::DarkThemeColor = 0x00000000;
    TAsDialog::PressEffect = TAsPressEffect::peShadow;
}

void TTestMenuDialog::cleanup() {
    // Every host of a test goes with it (and frees its menu).
    qDeleteAll(FWindow->findChildren<TInternalAsDialogForm*>());
}

void TTestMenuDialog::cleanupTestCase() {
    delete FWindow;
}

// Finds hidden hosts too, both those waiting for their delay and those closed but not yet
// destroyed, so callers check visibility themselves.
QList<TInternalAsDialogForm*> TTestMenuDialog::Hosts(TAsDialogType kind) const {
    QList<TInternalAsDialogForm*> hosts;
    for (TInternalAsDialogForm* host : FWindow->findChildren<TInternalAsDialogForm*>())
        if (host->DialogType() == kind)
            hosts << host;
    return hosts;
}

TInternalAsDialogForm* TTestMenuDialog::ShowMenu(TAsMenuParams* menu, TAsProc onFinish) {
    TAsDialog::ShowMenu(QStringLiteral("Actions"), menu, std::move(onFinish));
    // The host is created before the static call returns, so it can be looked up without waiting,
    // even when it is still hidden.
    const QList<TInternalAsDialogForm*> hosts = Hosts(TAsDialogType::dtMenu);
    return hosts.isEmpty() ? nullptr : hosts.last();
}

TAsButton* TTestMenuDialog::Entry(TInternalAsDialogForm* host, int index) const {
    // Entries are named by their position from 0. The result is null past the last entry, which
    // EntriesStackInListOrder uses to prove that there are no more.
    return host->sbInputControls->widget()->findChild<TAsButton*>(
        QStringLiteral("btnMenuEntry%1").arg(index));
}

int TTestMenuDialog::PageWidth(TInternalAsDialogForm* host) const {
    // The viewport leaves out the scroll bar, so this is the width that entries can really use.
    return host->sbInputControls->viewport()->width();
}

void TTestMenuDialog::ThreeEntriesGiveBoxHeight() {
    TInternalAsDialogForm* host = ShowMenu(NewMenu({"Print", "Edit", "Delete"}));
    QVERIFY(host);
    QVERIFY(host->isVisible());
    // An entry takes 52: a button of 48 and a gap of 4. Three of them give 156 + 36 + 6 = 198.
    QCOMPARE(host->rectMessageBox->height(), 3 * 52 + kTitleHeight + 6);
    QVERIFY(host->rectButtons->isHidden());
    QVERIFY(host->sbInputControls->isVisible());
    QVERIFY(host->sbMessage->isHidden());
    QVERIFY(host->sbListView->isHidden());
    // All three entries lie inside the box.
    const QRect page(host->sbInputControls->mapTo(host, QPoint(0, 0)),
                     host->sbInputControls->size());
    // An entry's own position is relative to the scrolled page, so both rectangles are mapped to
    // the host before they are compared. If the lowest entry fits, those above it do too.
    const QRect last(Entry(host, 2)->mapTo(host, QPoint(0, 0)), Entry(host, 2)->size());
    QVERIFY2(page.contains(last), qPrintable(QStringLiteral("page %1,%2 %3x%4")
                                                 .arg(page.x())
                                                 .arg(page.y())
                                                 .arg(page.width())
                                                 .arg(page.height())));
}

void TTestMenuDialog::EntriesStackInListOrder_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("Insert(0)") << 0 << QStringList{"New", "A", "B", "C", "D"};
    // The new entry takes index 2 itself and moves C and D down by one.
    QTest::newRow("Insert(2)") << 2 << QStringList{"A", "B", "New", "C", "D"};
}

void TTestMenuDialog::EntriesStackInListOrder() {
    QFETCH(int, index);
    QFETCH(QStringList, texts);
    TAsMenuParams* menu = NewMenu({"A", "B", "C", "D"});
    menu->Insert(index).Name = QStringLiteral("New");
    TInternalAsDialogForm* host = ShowMenu(menu);
    QStringList shown;
    // Below the first entry's top of 1, so that the strict comparison also holds on the first
    // pass.
    int previousTop = -1;
    for (int i = 0; i < texts.size(); ++i) {
        TAsButton* button = Entry(host, i);
        QVERIFY(button);
        QVERIFY(button->y() > previousTop);
        previousTop = button->y();
        shown << button->Text();
    }
    QCOMPARE(shown, texts);
    QVERIFY(!Entry(host, texts.size()));
}

void TTestMenuDialog::EntryLook() {
    // Differs from the peShadow that init sets, so the button can only have it from this setting.
    TAsDialog::PressEffect = TAsPressEffect::peGlow;
    TAsMenuParams* menu = NewMenu({"Print"});
    menu->Items(0).Style = TAsButtonStyle::bsStroke;
    TInternalAsDialogForm* host = ShowMenu(menu);
    TAsButton* button = Entry(host, 0);
    QCOMPARE(button->Text(), QStringLiteral("Print"));
    QCOMPARE(button->height(), 48);
    QCOMPARE(button->x(), 1);
    // One pixel stays free on either side: x is 1 and the width is 2 less than the page.
    QCOMPARE(button->width(), PageWidth(host) - 2);
    QCOMPARE(button->y(), 1);
    QCOMPARE(button->ThemeStyle(), TAsButtonStyle::bsStroke);
    QCOMPARE(button->PressEffect(), TAsPressEffect::peGlow);
    QVERIFY(button->TextFont().bold());
    QCOMPARE(button->TextFont().pointSize(), 11);
}

void TTestMenuDialog::LongMenuScrolls() {
    QStringList names;
    for (int i = 0; i < 20; ++i)
        names << QStringLiteral("Entry %1").arg(i);
    TInternalAsDialogForm* host = ShowMenu(NewMenu(names));
    // 20 x 52 + 42 does not fit into 800: capped, with a scroll bar.
    QCOMPARE(host->rectMessageBox->height(), 800 - 70);
    QScrollBar* bar = host->sbInputControls->verticalScrollBar();
    QVERIFY(bar->isVisible());
    // Measured with the scroll bar showing. Entries laid out for the full width would reach under
    // the bar and fail here.
    const int viewportWidth = host->sbInputControls->viewport()->width();
    for (int i = 0; i < names.size(); ++i)
        QVERIFY(Entry(host, i)->geometry().right() < viewportWidth);
    TAsButton* last = Entry(host, names.size() - 1);
    bar->setValue(bar->maximum());
    // Mapping to the viewport takes the scroll offset into account, so this is where the entry
    // appears after scrolling to the end.
    const QPoint shown = last->mapTo(host->sbInputControls->viewport(), QPoint(0, 0));
    QVERIFY(host->sbInputControls->viewport()->rect().contains(
        QRect(shown, last->size()).adjusted(0, 0, -1, -1)));
}

void TTestMenuDialog::TintColor_data() {
    QTest::addColumn<bool>("darkTheme");
    QTest::addColumn<QRgb>("tint");
    QTest::addColumn<TAsButtonStyle>("style");
    QTest::addColumn<QRgb>("color");
    QTest::addColumn<TAsButtonStyle>("shownStyle");
    QTest::addColumn<QRgb>("face");
    // White counts as having no tint of its own, so the entry falls back to TAsDialog::Color.
    QTest::newRow("white takes the theme colour") << false << kWhite << TAsButtonStyle::bsSolid
                                                  << kTheme << TAsButtonStyle::bsSolid << kTheme;
    QTest::newRow("own tint kept") << false << kSalmon << TAsButtonStyle::bsSolid << kSalmon
                                   << TAsButtonStyle::bsSolid << kSalmon;
    // As an outline the tint colours the border, and the face stays white although Color() reports
    // salmon.
    QTest::newRow("own tint as outline") << false << kSalmon << TAsButtonStyle::bsStroke << kSalmon
                                         << TAsButtonStyle::bsStroke << kWhite;
    // Dark mode overrides both choices of the entry: the salmon outline becomes a solid face in
    // the dark colour.
    QTest::newRow("dark mode, own tint")
        << true << kSalmon << TAsButtonStyle::bsStroke << kDark << TAsButtonStyle::bsSolid << kDark;
    QTest::newRow("dark mode, white")
        << true << kWhite << TAsButtonStyle::bsNone << kDark << TAsButtonStyle::bsSolid << kDark;
}

void TTestMenuDialog::TintColor() {
    QFETCH(bool, darkTheme);
    QFETCH(QRgb, tint);
    QFETCH(TAsButtonStyle, style);
    QFETCH(QRgb, color);
    QFETCH(TAsButtonStyle, shownStyle);
    QFETCH(QRgb, face);
    TAsDialog::DarkTheme = darkTheme;
    // Set in the light rows as well, which shows that the dark colour has no effect while
    // DarkTheme is off.
    TAsDialog::DarkThemeColor = kDark;
    TAsMenuParams* menu = NewMenu({"Print"});
    menu->Items(0).TintColor = tint;
    menu->Items(0).Style = style;
    TInternalAsDialogForm* host = ShowMenu(menu);
    TAsButton* button = Entry(host, 0);
    QCOMPARE(button->Color(), color);
    QCOMPARE(button->ThemeStyle(), shownStyle);
    // What a person sees: the middle of the face, right of the caption.
    const QImage shown = button->grab().toImage();
    // 15 pixels from the right edge lies beyond the short caption, so the pixel is face and not
    // text.
    QCOMPARE(shown.pixel(button->width() - 15, button->height() / 2), face);
}

void TTestMenuDialog::EntryPicture_data() {
    QTest::addColumn<bool>("withImages");
    QTest::addColumn<int>("glyphWidth");
    QTest::addColumn<int>("imageIndex");
    QTest::addColumn<bool>("darkTheme");
    QTest::addColumn<bool>("autoInvert");
    QTest::addColumn<QRgb>("shown");
    // The glyph is red, Images holds green at 0 and blue at 1.
    QTest::newRow("glyph beats image index") << true << 16 << 1 << false << true << kRed;
    QTest::newRow("glyph without images") << false << 16 << -1 << false << true << kRed;
    QTest::newRow("images and image index") << true << 0 << 1 << false << true << kBlue;
    // A glyph one pixel wide counts as no picture to show.
    QTest::newRow("1-px glyph, no images") << false << 1 << 0 << false << true << QRgb(0);
    // Such a glyph still keeps Images from being used: index 0 is valid and would show green, but
    // nothing appears.
    QTest::newRow("1-px glyph with images") << true << 1 << 0 << false << true << QRgb(0);
    // Images has two pictures, so index 5 is out of range; the entry is then shown without a
    // picture and without an error.
    QTest::newRow("image index outside images") << true << 0 << 5 << false << true << QRgb(0);
    // Inverting turns red FF0000 into cyan 00FFFF and leaves alpha at FF.
    QTest::newRow("dark mode inverts") << false << 16 << -1 << true << true << QRgb(0xFF00FFFF);
    QTest::newRow("dark mode, no auto invert") << false << 16 << -1 << true << false << kRed;
}

void TTestMenuDialog::EntryPicture() {
    QFETCH(bool, withImages);
    QFETCH(int, glyphWidth);
    QFETCH(int, imageIndex);
    QFETCH(bool, darkTheme);
    QFETCH(bool, autoInvert);
    QFETCH(QRgb, shown);
    TAsDialog::DarkTheme = darkTheme;
    TAsDialog::DarkThemeColor = kDark;
    const QList<QPixmap> images{Filled(16, 16, kGreen), Filled(16, 16, kBlue)};
    TAsMenuParams* menu = NewMenu({"Print"});
    if (withImages)
        menu->Images = &images;
    TAsMenuParam& entry = menu->Items(0);
    // A width of 0 in the table means that the entry gets no glyph at all.
    if (glyphWidth > 0)
        entry.Glyph = Filled(glyphWidth, 16, kRed);
    entry.ImageIndex = imageIndex;
    entry.AutoInvertImage = autoInvert;
    TInternalAsDialogForm* host = ShowMenu(menu);
    TAsButton* button = Entry(host, 0);
    QCOMPARE(ShownGlyphColor(button), shown);
    if (shown != 0)
        QCOMPARE(button->GlyphPosition(), TAsGlyphPosition::gpLeft);
    // The menu points to the local list of images, so the host, and with it the menu, goes before
    // that list does.
    delete host;
}

void TTestMenuDialog::Headline_data() {
    QTest::addColumn<QString>("bannerText");
    QTest::addColumn<bool>("shown");
    QTest::newRow("text") << " Choose an action " << true;
    // Blanks alone count as no headline, so neither a label nor room for one is made.
    QTest::newRow("blanks only") << "   " << false;
    QTest::newRow("empty") << "" << false;
}

void TTestMenuDialog::Headline() {
    QFETCH(QString, bannerText);
    QFETCH(bool, shown);
    TAsMenuParams* menu = NewMenu({"Print", "Edit"});
    menu->BannerText = bannerText;
    menu->BannerTextColor = kBlue;
    TInternalAsDialogForm* host = ShowMenu(menu);
    auto* headline = host->findChild<QLabel*>(QStringLiteral("lblBannerText"));
    const int entries = 2 * 52 + kTitleHeight + 6;
    if (!shown) {
        QVERIFY(!headline);
        QCOMPARE(host->rectMessageBox->height(), entries);
        // The first entry sits where it would in a menu that has no banner text.
        QCOMPARE(Entry(host, 0)->y(), 1);
        return;
    }
    QVERIFY(headline);
    QVERIFY(headline->isVisible());
    // Blanks are ignored only when deciding whether to show the headline; the text itself is
    // displayed untrimmed.
    QCOMPARE(headline->text(), bannerText);
    QVERIFY(headline->font().bold());
    // Two points more than the FontSize of 11 that init sets.
    QCOMPARE(headline->font().pointSize(), 13);
    QCOMPARE(headline->palette().color(QPalette::WindowText).rgba(), kBlue);
    QVERIFY(headline->alignment() & Qt::AlignHCenter);
    QVERIFY(headline->height() > 0);
    // The label's height depends on the font, so it is read from the label instead of being a
    // fixed number; 2 is the gap below it.
    QCOMPARE(host->rectMessageBox->height(), headline->height() + 2 + entries);
    QVERIFY(Entry(host, 0)->y() >= headline->geometry().bottom());
}

void TTestMenuDialog::TappingHeadlineRunsItsHandlerAndCloses() {
    QStringList calls;
    TAsMenuParams* menu = NewMenu({"Print"});
    menu->BannerText = QStringLiteral("Open the template");
    menu->BannerTextClick = [&calls] {
        calls << "headline";
    };
    menu->Items(0).OnClick = [&calls] {
        calls << "entry";
    };
    TInternalAsDialogForm* host = ShowMenu(menu, [&calls] { calls << "finish"; });
    QPointer<TInternalAsDialogForm> watch = host;
    auto* headline = host->findChild<QLabel*>(QStringLiteral("lblBannerText"));
    QTest::mouseClick(headline, Qt::LeftButton);
    // A tap on the headline runs its own handler in place of an entry's, and the finish callback
    // still comes last.
    QCOMPARE(calls, (QStringList{"headline", "finish"}));
    QVERIFY(!host->isVisible());
    QTRY_VERIFY(watch.isNull());
}

void TTestMenuDialog::Banner_data() {
    QTest::addColumn<QSize>("banner");
    QTest::addColumn<QSize>("shown");
    // A banner that fits is not enlarged.
    QTest::newRow("small: own size") << QSize(100, 50) << QSize(100, 50);
    // The width is halved from 682 to 341 to fit the box, and the height follows from 100 to 50,
    // so the proportions stay.
    QTest::newRow("wider than the box: fitted") << QSize(682, 100) << QSize(341, 50);
    // Here the height is the limit: 360 becomes 180, and the width of 60 becomes 30.
    QTest::newRow("taller than 180: fitted") << QSize(60, 360) << QSize(30, 180);
}

void TTestMenuDialog::Banner() {
    QFETCH(QSize, banner);
    QFETCH(QSize, shown);
    const QPixmap picture = Filled(banner.width(), banner.height(), kGreen);
    TAsMenuParams* menu = NewMenu({"Print", "Edit"});
    menu->ViewStyle = TAsMenuViewStyle::vsBanner;
    menu->Banner = &picture;
    TInternalAsDialogForm* host = ShowMenu(menu);
    auto* view = host->findChild<QLabel*>(QStringLiteral("imgBanner"));
    QVERIFY(view);
    // The view keeps its full height even for the picture that is only 50 high, so the entries
    // below do not move with the banner's size.
    QCOMPARE(view->height(), 180);
    QCOMPARE(view->pixmap().size(), shown);
    // Centred in the view.
    const QImage image = view->grab().toImage();
    QCOMPARE(image.pixel(view->width() / 2, view->height() / 2), kGreen);
    // 180 + 4 + 104 + 36 + 6 = 330, the 4 being the gap below the banner.
    QCOMPARE(host->rectMessageBox->height(), 180 + 4 + 2 * 52 + kTitleHeight + 6);
    QVERIFY(Entry(host, 0)->y() >= view->geometry().bottom() + 4);
}

void TTestMenuDialog::ChartShowsOneColouredBarPerValue() {
    TAsMenuParams* menu = NewMenu({"Print"});
    menu->ViewStyle = TAsMenuViewStyle::vsChart;
    const struct {
        double value;
        const char* text;
        QRgb color;
    } bars[] = {{12, "Mon", kRed}, {7.5, "Tue", kGreen}, {20, "Wed", kBlue}};
    for (const auto& bar : bars) {
        TAsChartValue& value = menu->ChartValues().Add();
        value.Value = bar.value;
        value.Text = QString::fromLatin1(bar.text);
        value.Color = bar.color;
    }
    TInternalAsDialogForm* host = ShowMenu(menu);
    auto* view = host->findChild<QChartView*>(QStringLiteral("chartMenu"));
    QVERIFY(view);
    QCOMPARE(view->height(), 180);
    QCOMPARE(view->chart()->backgroundBrush().color().rgba(), kWhite);
    const QList<QAbstractSeries*> series = view->chart()->series();
    QCOMPARE(series.size(), 1);
    // The cast to the abstract base accepts any kind of bar series, so the test does not fix the
    // exact class.
    auto* barSeries = qobject_cast<QAbstractBarSeries*>(series.first());
    QVERIFY(barSeries);
    QCOMPARE(barSeries->barSets().size(), 3);
    // Each category shows its own value in its own colour, and is named by its text.
    for (int i = 0; i < 3; ++i) {
        QBarSet* set = barSeries->barSets().at(i);
        QCOMPARE(set->label(), QString::fromLatin1(bars[i].text));
        QCOMPARE(set->color().rgba(), bars[i].color);
        // A QBarSet has one colour for its bars, so every value gets a set of its own with zeros
        // in the other categories. The set for "Tue" holds 0, 7.5, 0.
        QCOMPARE(set->count(), 3);
        for (int j = 0; j < 3; ++j)
            QCOMPARE(set->at(j), j == i ? bars[i].value : 0.0);
    }
    auto* names =
        qobject_cast<QBarCategoryAxis*>(view->chart()->axes(Qt::Horizontal, barSeries).value(0));
    QVERIFY(names);
    QCOMPARE(names->categories(), (QStringList{"Mon", "Tue", "Wed"}));
    QCOMPARE(host->rectMessageBox->height(), 180 + 4 + 52 + kTitleHeight + 6);
    QVERIFY(Entry(host, 0)->y() >= view->geometry().bottom() + 4);
}

void TTestMenuDialog::BrowserWithoutWebEngineShowsAddress() {
    TAsMenuParams* menu = NewMenu({"Print", "Edit"});
    menu->ViewStyle = TAsMenuViewStyle::vsBrowser;
    menu->Url = QStringLiteral("http://127.0.0.1:9/help.html");
    TInternalAsDialogForm* host = ShowMenu(menu);
    // The same object name as the web view's place in test_menu_browser.cpp, but here it is a
    // plain label.
    auto* view = host->findChild<QLabel*>(QStringLiteral("webMenu"));
    QVERIFY(view);
    QCOMPARE(view->text(), menu->Url);
    QCOMPARE(view->geometry(), QRect(0, 0, PageWidth(host) - 5, 170));
    // The first entry starts at 195: 170 for the address and a gap of 25.
    QCOMPARE(Entry(host, 0)->geometry(), QRect(1, 195, PageWidth(host) - 2, 48));
    QCOMPARE(Entry(host, 1)->y(), 195 + 52);
    QCOMPARE(host->rectMessageBox->height(), 170 + 25 + 2 * 52 + kTitleHeight + 6);
    // The toolkit alone never loads QtWebEngine.
    QFile maps(QStringLiteral("/proc/self/maps"));
    // Linux lists the files mapped into a process here, so a loaded library would show up by its
    // file name. The check works only where /proc exists.
    QVERIFY(maps.open(QIODevice::ReadOnly));
    QVERIFY(!maps.readAll().contains("libQt6WebEngine"));
}

void TTestMenuDialog::TitleAndIcon() {
    const QPixmap icon = Filled(24, 24, kRed);
    TAsMenuParams* menu = NewMenu({"Print"});
    menu->Icon = &icon;
    TInternalAsDialogForm* host = ShowMenu(menu);
    QCOMPARE(host->lblTitle->text(), QStringLiteral("Actions"));
    QCOMPARE(host->rectTitle->height(), kTitleHeight);
    QCOMPARE(host->imgIcon->pixmap().size(), QSize(24, 24));
    QCOMPARE(host->imgIcon->pixmap().toImage().pixel(12, 12), kRed);
    // A menu uses the title but leaves the message label of the shared form empty.
    QCOMPARE(host->lblMessage->text(), QString());
}

void TTestMenuDialog::ShownOnlyAfterDelay() {
    QElapsedTimer clock;
    clock.start();
    // The last argument is the delay in milliseconds.
    TAsDialog::ShowMenu(QStringLiteral("Later"), NewMenu({"Print"}), {}, 300);
    TInternalAsDialogForm* host = Hosts(TAsDialogType::dtMenu).value(0);
    // The host exists during the delay and is merely hidden, which is why Hosts must not filter by
    // visibility.
    QVERIFY(host);
    QVERIFY(!host->isVisible());
    QTRY_VERIFY(host->isVisible());
    // A little less than 300, because Qt's coarse timers may fire up to five percent early, here
    // at 285.
    QVERIFY(clock.elapsed() >= 280);
}

void TTestMenuDialog::TappingEntryRunsCallbacksClosesAndDestroys() {
    QObject tagged;
    QStringList calls;
    QPointer<QWidget> sender;
    // Declared ahead of the callbacks, which capture it by reference and read it only after
    // ShowMenu has assigned it.
    TInternalAsDialogForm* host = nullptr;
    bool hiddenDuringCallbacks = false;
    TAsMenuParams* menu = NewMenu({"Print", "Edit"});
    TAsMenuParam& entry = menu->Items(1);
    entry.TagString = QStringLiteral("row-7");
    entry.TagObject = &tagged;
    entry.OnClick = [&calls] {
        calls << "OnClick";
    };
    entry.OnClickWithSender = [&](QWidget* button) {
        calls << "OnClickWithSender";
        sender = button;
        // Recorded inside the callback, since checking after the click could not tell whether the
        // menu was hidden before or after the handlers ran.
        hiddenDuringCallbacks = host->isHidden();
    };
    menu->Items(0).OnClick = [&calls] {
        calls << "other entry";
    };
    host = ShowMenu(menu, [&calls] { calls << "OnFinish"; });
    QPointer<TInternalAsDialogForm> watch = host;
    TAsButton* button = Entry(host, 1);
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(button, Qt::LeftButton);
    // The handlers run within the click itself and in this order, so no waiting is needed.
    QCOMPARE(calls, (QStringList{"OnClick", "OnClickWithSender", "OnFinish"}));
    QVERIFY(hiddenDuringCallbacks);
    // The button can still be read here because the host outlives the click. A handler may use its
    // sender, but must not keep it for long.
    QCOMPARE(sender.data(), button);
    QCOMPARE(button->property("tagString").toString(), QStringLiteral("row-7"));
    QCOMPARE(button->property("tagObject").value<QObject*>(), &tagged);
    // The tag is the entry's position in the menu, here 1 for "Edit".
    QCOMPARE(button->property("tag").toInt(), 1);
    QVERIFY(!host->isVisible());
    QTRY_VERIFY(watch.isNull());
    // The clock started before the tap, so the host stayed alive for at least 280 ms after it.
    QVERIFY(clock.elapsed() >= 280);
}

void TTestMenuDialog::MessageOnClickFollowsCallbacks() {
    // No real count can be -1, so the 0 expected later proves both that the callback ran and that
    // no message was open at that time.
    int messagesDuringCallback = -1;
    bool finished = false;
    TAsMenuParams* menu = NewMenu({"Print"});
    menu->Items(0).ShowMessagOnClick = true;
    menu->Items(0).MessageText = QStringLiteral("Sent to the printer");
    menu->Items(0).OnClickWithSender = [&](QWidget*) {
        messagesDuringCallback = Hosts(TAsDialogType::dtMessage).size();
    };
    TInternalAsDialogForm* host = ShowMenu(menu, [&finished] { finished = true; });
    QTest::mouseClick(Entry(host, 0), Qt::LeftButton);
    QCOMPARE(messagesDuringCallback, 0);
    QVERIFY(finished);
    QVERIFY(!host->isVisible());
    const QList<TInternalAsDialogForm*> messages = Hosts(TAsDialogType::dtMessage);
    // Read without waiting: the message is already there when the click returns.
    QCOMPARE(messages.size(), 1);
    QVERIFY(messages.first()->isVisible());
    QCOMPARE(messages.first()->lblMessage->text(), QStringLiteral("Sent to the printer"));
    QCOMPARE(messages.first()->btnOK->Text(), QStringLiteral("OK"));
}

void TTestMenuDialog::TappingDimLayerRunsNoEntry() {
    QStringList calls;
    TAsMenuParams* menu = NewMenu({"Print", "Edit"});
    for (int i = 0; i < menu->Count(); ++i) {
        menu->Items(i).OnClick = [&calls] {
            calls << "OnClick";
        };
        menu->Items(i).OnClickWithSender = [&calls](QWidget*) {
            calls << "OnClickWithSender";
        };
    }
    TInternalAsDialogForm* host = ShowMenu(menu, [&calls] { calls << "OnFinish"; });
    QPointer<TInternalAsDialogForm> watch = host;
    auto* dim = host->findChild<TAsRectangle*>(QStringLiteral("rectBackground"));
    QVERIFY(dim);
    // (5, 5) is in the corner of the dim layer, outside the centred box, so the tap cannot hit an
    // entry.
    QTest::mouseClick(dim, Qt::LeftButton, {}, QPoint(5, 5));
    // Closing without a choice still runs the finish callback, so a caller cannot take that call
    // as proof that an entry was chosen.
    QCOMPARE(calls, QStringList{"OnFinish"});
    QVERIFY(!host->isVisible());
    QTRY_VERIFY(watch.isNull());
}

// Tab goes down the entries, the focused one is drawn with its mark, Enter runs it.
void TTestMenuDialog::KeyboardChoosesAnEntry() {
    QStringList calls;
    TAsMenuParams* menu = NewMenu({"Print", "Edit", "Delete"});
    for (int i = 0; i < 3; ++i)
        menu->Items(i).OnClick = [&calls, i] {
            calls << QString::number(i);
        };
    // A QPointer, because Enter closes the menu and the host may be gone by the last check.
    QPointer<TInternalAsDialogForm> host = ShowMenu(menu);
    QTRY_VERIFY(host->isVisible());
    FWindow->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(FWindow));
    TAsButton* edit = Entry(host, 1);
    // Taken before any Tab, while the entry has no focus, as the picture to compare with.
    const QImage unmarked = edit->grab().toImage();
    // Sent to the window and not to a widget, so that Qt's own focus handling decides who gets the
    // key. The first Tab reaches entry 0, the second entry 1.
    QTest::keyClick(FWindow->windowHandle(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Entry(host, 0));
    QTest::keyClick(FWindow->windowHandle(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), edit);
    QVERIFY(edit->grab().toImage() != unmarked);
    QTest::keyClick(FWindow->windowHandle(), Qt::Key_Return);
    QCOMPARE(calls, QStringList{QStringLiteral("1")});
    // The null test has to come first, since the host may already be destroyed.
    QTRY_VERIFY(!host || !host->isVisible());
}

void TTestMenuDialog::BackKeyCloses() {
    QStringList calls;
    TAsMenuParams* menu = NewMenu({"Print"});
    menu->Items(0).OnClick = [&calls] {
        calls << "OnClick";
    };
    TInternalAsDialogForm* host = ShowMenu(menu, [&calls] { calls << "OnFinish"; });
    QPointer<TInternalAsDialogForm> watch = host;
    QWidget* focused = QApplication::focusWidget();
    // Without focus inside the host, Escape would go to another widget and the menu would stay
    // open.
    QVERIFY(focused && host->isAncestorOf(focused));
    QTest::keyClick(focused, Qt::Key_Escape);
    QCOMPARE(calls, QStringList{"OnFinish"});
    QTRY_VERIFY(watch.isNull());
}

void TTestMenuDialog::ThrowingEntryStillClosesAndReportsError() {
    QStringList calls;
    TAsMenuParams* menu = NewMenu({"Print"});
    menu->Items(0).OnClick = [] {
        // OnClick is the first step of a tap, so throwing here puts OnClickWithSender and the
        // message after the error.
        throw TException(QStringLiteral("Printer is offline"));
    };
    menu->Items(0).OnClickWithSender = [&calls](QWidget*) {
        calls << "OnClickWithSender";
    };
    menu->Items(0).ShowMessagOnClick = true;
    menu->Items(0).MessageText = QStringLiteral("Printed");
    TInternalAsDialogForm* host = ShowMenu(menu, [&calls] { calls << "OnFinish"; });
    QPointer<TInternalAsDialogForm> watch = host;
    QTest::mouseClick(Entry(host, 0), Qt::LeftButton);
    // The steps after the error are skipped; the menu closes all the same.
    QCOMPARE(calls, QStringList{"OnFinish"});
    QVERIFY(!host->isVisible());
    // The error is shown once the menu has closed, like any unhandled failure.
    QTRY_COMPARE(Hosts(TAsDialogType::dtMessage).size(), 1);
    TInternalAsDialogForm* error = Hosts(TAsDialogType::dtMessage).first();
    QCOMPARE(error->lblTitle->text(), QStringLiteral("Error"));
    // The one message that appears carries the exception's text and not "Printed", so the entry's
    // own message was skipped as well.
    QCOMPARE(error->lblMessage->text(), QStringLiteral("Printer is offline"));
    QVERIFY(error->isVisible());
    QTRY_VERIFY(watch.isNull());
}

void TTestMenuDialog::AutoDisposeFreesMenu_data() {
    QTest::addColumn<bool>("autoDispose");
    QTest::newRow("AutoDispose") << true;
    QTest::newRow("caller keeps it") << false;
}

void TTestMenuDialog::AutoDisposeFreesMenu() {
    QFETCH(bool, autoDispose);
    // The entry's callback holds the token: it is released when the menu is freed.
    auto token = std::make_shared<int>(0);
    // Watches the token without keeping it alive.
    std::weak_ptr<int> watchToken = token;
    auto* menu = new TAsMenuParams;
    menu->AutoDispose = autoDispose;
    menu->Add().OnClick = [token] {
        ++*token;
    };
    menu->Add().Name = QStringLiteral("Second");
    // From here the copy held by the callback is the only owner, so the token lives exactly as
    // long as that callback.
    token.reset();
    TInternalAsDialogForm* host = ShowMenu(menu);
    QPointer<TInternalAsDialogForm> watch = host;
    QTest::mouseClick(Entry(host, 0), Qt::LeftButton);
    QTRY_VERIFY(watch.isNull());
    // Checked only after the host is gone, because the host is what frees the menu. The token has
    // expired with AutoDispose and is still alive without it.
    QCOMPARE(watchToken.expired(), autoDispose);
    if (!autoDispose) {
        QCOMPARE(menu->Items(1).Name, QStringLiteral("Second"));
        // The count of 1 shows that the tap ran the callback once, and that the menu outlived its
        // host undamaged.
        QCOMPARE(*watchToken.lock(), 1);
        // Without AutoDispose the menu still belongs to the caller.
        delete menu;
    }
}

QTEST_MAIN(TTestMenuDialog)
#include "test_menu_dialog.moc"
