// The theme on a small designed window, found by object names as the windows name them.
#include "dialogs/as_rectangle.h"
#include "dialogs/invert_effect.h"
#include "platform/fixed_folders.h"
#include "settings/app_settings.h"
#include "settings/device_utilities.h"
#include "settings/list_view_utilities.h"
#include "settings/theme.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <memory>

namespace {
// The first three theme colours surround a brightness limit on the sum of red, green and blue.
// 0x46 + 0x82 + 0xB4 is 70 + 130 + 180 = 380, 0x808080 gives 384, and one more step of red gives
// 385. The rows below expect 384 to count as dark and 385 as light, so changing any of these
// values moves a row off the edge it tests.
constexpr QRgb kSteelBlue = 0xFF4682B4; // sums to 380
constexpr QRgb kGrey384 = 0xFF808080;
constexpr QRgb kGrey385 = 0xFF818080;
constexpr QRgb kPanel = 0xFFEEEEEE;
// Fully opaque colours that differ from the results a theme run is expected to give, so a part
// that was recoloured cannot pass for one that kept its own look.
constexpr QRgb kOwnText = 0xFF123456;
// Its channel sum is 255 + 215 + 0 = 470, well on the light side of the limit.
constexpr QRgb kGold = 0xFFFFD700;
constexpr int kOwnSize = 21;

QPixmap Icon() {
    QPixmap icon(16, 16);
    // A new pixmap has undefined content until it is filled. White makes the picture suit a dark
    // bar, and a fixed colour allows a pixel comparison later.
    icon.fill(Qt::white);
    return icon;
}

// The tag is stored as a dynamic property and steers the theme. As the rows expect, 0 takes the
// theme, 1 keeps the rectangle's own fill, and 2 keeps it in the light look but takes the dark
// fill in the dark one. The fill is ARGB, so 0x00000000 is see-through. The parent owns the
// rectangle.
TAsRectangle* NewRectangle(QWidget* parent, const QString& name, int tag, QRgb fill) {
    auto* rectangle = new TAsRectangle(parent);
    rectangle->setObjectName(name);
    rectangle->setProperty("tag", tag);
    rectangle->SetFillColor(fill);
    return rectangle;
}

// No tag property is set here; the labels that need one get it from the caller. The parent owns
// the label.
QLabel* NewLabel(QWidget* parent, const QString& name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// A window as a designer would leave it: a title bar with a caption and an icon, loose
// texts, a frame, panels, a list, a tool bar and buttons.
std::unique_ptr<QWidget> NewWindow() {
    // The caller owns the window through the pointer, and the window deletes the parts inside it.
    // Tests look the parts up by object name, so a renamed part breaks its rows.
    auto window = std::make_unique<QWidget>();
    window->setObjectName(QStringLiteral("frmLabels"));
    window->resize(320, 300);
    TAsRectangle* title = NewRectangle(window.get(), QStringLiteral("rectTitle"), 0, 0xFFFFFFFF);
    title->setGeometry(0, 0, 320, 40);
    NewLabel(title, QStringLiteral("lblTitle"), QStringLiteral("Labels"))
        ->setGeometry(40, 0, 200, 40);
    // A title that keeps its own size, drawn white as designed for a dark bar.
    QLabel* big = NewLabel(title, QStringLiteral("lblBigTitle"), QStringLiteral("Stock"));
    big->setProperty("tag", 1);
    QFont bigFont = big->font();
    bigFont.setPointSize(kOwnSize);
    big->setFont(bigFont);
    // A widget's palette is returned as a constant reference, so the change goes into a copy and
    // is set back. The white has to be explicit, because the light-bar rows check that it turns
    // black although tag 1 keeps the label's size.
    QPalette white = big->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    big->setPalette(white);
    big->setGeometry(240, 0, 80, 40);
    QLabel* icon = NewLabel(title, QStringLiteral("imgBack"), QString());
    icon->setPixmap(Icon());
    icon->setGeometry(8, 12, 16, 16);
    NewLabel(window.get(), QStringLiteral("lblCaption"), QStringLiteral("Template"))
        ->setGeometry(10, 50, 140, 24);
    QLabel* keep = NewLabel(window.get(), QStringLiteral("lblKeep"), QStringLiteral("Own look"));
    keep->setProperty("tag", 1);
    QPalette own = keep->palette();
    own.setColor(QPalette::WindowText, QColor::fromRgba(kOwnText));
    keep->setPalette(own);
    keep->setGeometry(160, 50, 140, 24);
    // Zero alpha makes this the see-through case: it should gain an outline and stay unfilled,
    // where the opaque title bar gains a fill and no outline.
    NewRectangle(window.get(), QStringLiteral("rectFrame"), 0, 0x00000000)
        ->setGeometry(10, 80, 140, 60);
    // The panel has a label on it, which shows that such a label is coloured like one lying
    // directly on the window and not like a title text.
    TAsRectangle* panel = NewRectangle(window.get(), QStringLiteral("rectPanel"), 2, kPanel);
    panel->setGeometry(160, 80, 140, 60);
    NewLabel(panel, QStringLiteral("lblOnPanel"), QStringLiteral("Width"))
        ->setGeometry(4, 4, 80, 20);
    TAsRectangle* dot = NewRectangle(window.get(), QStringLiteral("circleDot"), 0, 0x00000000);
    // This property tells the circle from the see-through frame. Both start with fill 0, yet the
    // circle is expected to be filled with the theme colour.
    dot->setProperty("circle", true);
    dot->SetRadius(8);
    dot->setGeometry(130, 50, 16, 16);
    auto* list = new QListWidget(window.get());
    list->setObjectName(QStringLiteral("lvTemplates"));
    list->addItems({QStringLiteral("Shelf label"), QStringLiteral("Price tag")});
    list->setGeometry(10, 150, 300, 60);
    auto* bar = new QToolBar(window.get());
    bar->setObjectName(QStringLiteral("tbMain"));
    bar->setGeometry(0, 260, 320, 40);
    auto* save = new QPushButton(QStringLiteral("Save"), window.get());
    save->setObjectName(QStringLiteral("btnSave"));
    save->setGeometry(10, 215, 140, 40);
    NewRectangle(save, QStringLiteral("rectSaveMark"), 1, 0xFFFF0000)->setGeometry(120, 5, 10, 10);
    NewLabel(save, QStringLiteral("imgSave"), QString())->setPixmap(Icon());
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), window.get());
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setProperty("tag", 1);
    cancel->setGeometry(160, 215, 140, 40);
    return window;
}

// What the row looks at, in one comparable value.
QVariant Look(QWidget* widget, const QString& what) {
    // Colours come back as uint to match the expected values in the table, which are unsigned as
    // well.
    if (what == QLatin1String("text"))
        return uint(widget->palette().color(QPalette::WindowText).rgba());
    if (what == QLatin1String("list text"))
        return uint(widget->palette().color(QPalette::Text).rgba());
    // The flag is printed as 1 or 0, so a bold 13 point font reads "1 13".
    if (what == QLatin1String("bold size"))
        return QStringLiteral("%1 %2").arg(widget->font().bold()).arg(widget->font().pointSize());
    if (what == QLatin1String("size"))
        return widget->font().pointSize();
    // The cast is unchecked. The "fill" and "outline" looks may be asked of a TAsRectangle and of
    // no other widget, or the call reads through a wrong type.
    if (what == QLatin1String("fill"))
        return uint(static_cast<TAsRectangle*>(widget)->FillColor());
    if (what == QLatin1String("outline")) {
        auto* shape = static_cast<TAsRectangle*>(widget);
        if (!shape->StrokeVisible())
            return QStringLiteral("none");
        // The colour is printed in base 16 with lower-case digits, so expected texts must be
        // lower-case too: "ff4682b4 0.7 10" is colour, thickness and radius.
        return QStringLiteral("%1 %2 %3")
            .arg(shape->StrokeColor(), 8, 16)
            .arg(shape->StrokeThickness())
            .arg(shape->Radius());
    }
    if (what == QLatin1String("window"))
        return uint(widget->palette().color(QPalette::Window).rgba());
    if (what == QLatin1String("selection readable")) {
        // A selected entry keeps its text colour (its labels are drawn with it): that
        // colour and the selection's fill lie at least a third of the scale apart.
        const QPalette& palette = widget->palette();
        // qGray weighs the channels and yields 0 to 255, so 85 is a third of that range. Both text
        // roles are compared with the fill, since either may be used to draw a selected entry.
        const int fill = qGray(palette.color(QPalette::Highlight).rgb());
        return qAbs(qGray(palette.color(QPalette::Text).rgb()) - fill) >= 85 &&
               qAbs(qGray(palette.color(QPalette::HighlightedText).rgb()) - fill) >= 85;
    }
    if (what == QLatin1String("inverted")) {
        auto* effect = qobject_cast<TInvertEffect*>(widget->graphicsEffect());
        // A missing effect gives a text and not false, so a row that expects "not inverted" still
        // demands that the effect is there and merely switched off.
        return effect ? QVariant(effect->isEnabled()) : QVariant(QStringLiteral("no effect"));
    }
    if (what == QLatin1String("themed")) {
        TAsButton* themed = FindAsButton(widget);
        if (!themed)
            return QStringLiteral("none");
        return QStringLiteral("%1 on %2, style %3, caption %4, inverted %5")
            .arg(themed->Color(), 8, 16)
            .arg(themed->FillColor(), 8, 16)
            .arg(int(themed->ThemeStyle()))
            .arg(themed->TextColor(), 8, 16)
            .arg(themed->InvertGlyph());
    }
    // A misspelt look in the table yields a text that matches no expected value, so the row fails
    // and names the word.
    return QStringLiteral("unknown look %1").arg(what);
}
} // namespace

// Most tests build a fresh window with NewWindow, run ApplyTheme on it and read single parts back,
// through Look where a table drives them. The others cover the list helpers and the start-up
// settings. Qt Test calls the private slots in the order of their declaration, and a slot ending
// in _data fills the table for the test of the same name. Windows are not shared between tests,
// but the application palette and the object behind ThemeParam are, so a test that changes the
// palette must restore it.
class TestTheme : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void Rules_data();
    void Rules();
    void SecondRunReusesThemedParts();
    void ThemedButtonStandsInForTheButton();
    void ClickReachesTheButtonsHandler();
    void WindowFillsTheScreen_data();
    void WindowFillsTheScreen();
    void SwitchedOffKindsKeepTheirLook();
    void UpdateListItem_data();
    void UpdateListItem();
    void ListViewToText_data();
    void ListViewToText();
    void Pictures();
    void ThemeParamFollowsTheSettings_data();
    void ThemeParamFollowsTheSettings();
};

void TestTheme::Rules_data() {
    QTest::addColumn<uint>("color");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("look");
    // A QVariant column lets one table hold colours, sizes, flags and texts. The value has to be
    // of the kind that Look returns for the chosen look.
    QTest::addColumn<QVariant>("expected");
    const QString on = QStringLiteral("rectTitle");
    // Title texts contrast with the bar, which is filled with the theme colour: white up to a sum
    // of 384, black from 385.
    QTest::newRow("title text, 380 is dark") << uint(kSteelBlue) << false << "lblTitle"
                                             << "text" << QVariant(0xFFFFFFFFu);
    QTest::newRow("title text, 384 is dark") << uint(kGrey384) << false << "lblTitle"
                                             << "text" << QVariant(0xFFFFFFFFu);
    QTest::newRow("title text, 385 is light") << uint(kGrey385) << false << "lblTitle"
                                              << "text" << QVariant(0xFF000000u);
    QTest::newRow("title text in the dark look") << uint(kSteelBlue) << true << "lblTitle"
                                                 << "text" << QVariant(0xFFFFFFFFu);
    // Tag 1 does not protect the colour of a text on the title bar. It must stay readable there,
    // so it follows the same limit as the untagged title.
    QTest::newRow("kept title, 380 is dark") << uint(kSteelBlue) << false << "lblBigTitle"
                                             << "text" << QVariant(0xFFFFFFFFu);
    QTest::newRow("kept title, 385 is light") << uint(kGrey385) << false << "lblBigTitle"
                                              << "text" << QVariant(0xFF000000u);
    QTest::newRow("kept title, gold") << uint(kGold) << false << "lblBigTitle"
                                      << "text" << QVariant(0xFF000000u);
    // The dark look makes no difference here: the bar is still gold, so the text has to be black.
    QTest::newRow("kept title, gold in the dark look") << uint(kGold) << true << "lblBigTitle"
                                                       << "text" << QVariant(0xFF000000u);
    QTest::newRow("kept title keeps its size") << uint(kGold) << false << "lblBigTitle"
                                               << "size" << QVariant(kOwnSize);
    QTest::newRow("label on a panel, light") << uint(kSteelBlue) << false << "lblOnPanel"
                                             << "text" << QVariant(uint(kSteelBlue));
    QTest::newRow("label on a panel, dark") << uint(kSteelBlue) << true << "lblOnPanel"
                                            << "text" << QVariant(0xFFC0C0C0u);
    // The icon is white, so it is left alone on a dark bar and inverted to black on a light one,
    // at the same limit as the title text.
    QTest::newRow("icon, 380 not inverted") << uint(kSteelBlue) << false << "imgBack"
                                            << "inverted" << QVariant(false);
    QTest::newRow("icon, 384 not inverted") << uint(kGrey384) << false << "imgBack"
                                            << "inverted" << QVariant(false);
    QTest::newRow("icon, 385 inverted") << uint(kGrey385) << false << "imgBack"
                                        << "inverted" << QVariant(true);
    QTest::newRow("title bar filled")
        << uint(kSteelBlue) << false << on << "fill" << QVariant(uint(kSteelBlue));
    QTest::newRow("caption light") << uint(kSteelBlue) << false << "lblCaption"
                                   << "text" << QVariant(uint(kSteelBlue));
    QTest::newRow("caption dark") << uint(kSteelBlue) << true << "lblCaption"
                                  << "text" << QVariant(0xFFC0C0C0u);
    // A light theme colour would be hard to read on the white window, so each channel is halved
    // with the remainder dropped: 255 gives 127 (7F), 215 gives 107 (6B) and 0 stays 0. A sum of
    // 384 is still used unchanged.
    QTest::newRow("caption, gold halved") << uint(kGold) << false << "lblCaption"
                                          << "text" << QVariant(0xFF7F6B00u);
    QTest::newRow("caption, 384 kept") << uint(kGrey384) << false << "lblCaption"
                                       << "text" << QVariant(uint(kGrey384));
    QTest::newRow("list, gold halved") << uint(kGold) << false << "lvTemplates"
                                       << "list text" << QVariant(0xFF7F6B00u);
    // The halved gold has a grey value of (127 * 11 + 107 * 16) / 32 = 97, so the selection's fill
    // must have a grey of at most 12 or at least 182 to pass.
    QTest::newRow("list selection, gold") << uint(kGold) << false << "lvTemplates"
                                          << "selection readable" << QVariant(true);
    QTest::newRow("caption size") << uint(kSteelBlue) << false << "lblCaption"
                                  << "size" << QVariant(13);
    QTest::newRow("tag 1 label keeps its colour") << uint(kSteelBlue) << true << "lblKeep"
                                                  << "text" << QVariant(uint(kOwnText));
    // The expected size is read from the application because the label was never given one; the 13
    // set by the test must not reach it.
    QTest::newRow("tag 1 label keeps its size")
        << uint(kSteelBlue) << false << "lblKeep"
        << "size" << QVariant(QApplication::font().pointSize());
    QTest::newRow("tag 1 button stays itself") << uint(kSteelBlue) << true << "btnCancel"
                                               << "themed" << QVariant(QStringLiteral("none"));
    QTest::newRow("tag 2 keeps its fill, light") << uint(kSteelBlue) << false << "rectPanel"
                                                 << "fill" << QVariant(uint(kPanel));
    // The same colour as the dark window, so the panel blends into it in the dark look.
    QTest::newRow("tag 2 dark fill") << uint(kSteelBlue) << true << "rectPanel"
                                     << "fill" << QVariant(0xFF2B3840u);
    QTest::newRow("see-through frame, outline")
        << uint(kSteelBlue) << false << "rectFrame"
        << "outline" << QVariant(QStringLiteral("ff4682b4 0.7 10"));
    QTest::newRow("see-through frame, no fill") << uint(kSteelBlue) << false << "rectFrame"
                                                << "fill" << QVariant(0u);
    QTest::newRow("filled rectangle, no outline")
        << uint(kSteelBlue) << false << on << "outline" << QVariant(QStringLiteral("none"));
    // Being see-through decides between outline and fill for a rectangle, but not for a circle.
    QTest::newRow("circle filled, see-through or not") << uint(kSteelBlue) << false << "circleDot"
                                                       << "fill" << QVariant(uint(kSteelBlue));
    QTest::newRow("window light") << uint(kSteelBlue) << false << "frmLabels"
                                  << "window" << QVariant(0xFFFFFFFFu);
    QTest::newRow("window dark") << uint(kSteelBlue) << true << "frmLabels"
                                 << "window" << QVariant(0xFF2B3840u);
    QTest::newRow("list light") << uint(kSteelBlue) << false << "lvTemplates"
                                << "list text" << QVariant(uint(kSteelBlue));
    QTest::newRow("list dark") << uint(kSteelBlue) << true << "lvTemplates"
                               << "list text" << QVariant(0xFFFFFFFFu);
    // Steel blue has a grey value of (70 * 11 + 130 * 16 + 180 * 5) / 32 = 117, which leaves fills
    // with a grey of at most 32 or at least 202.
    QTest::newRow("list selection light") << uint(kSteelBlue) << false << "lvTemplates"
                                          << "selection readable" << QVariant(true);
    QTest::newRow("list selection dark") << uint(kSteelBlue) << true << "lvTemplates"
                                         << "selection readable" << QVariant(true);
    QTest::newRow("list bold") << uint(kSteelBlue) << false << "lvTemplates"
                               << "bold size" << QVariant(QStringLiteral("1 13"));
    QTest::newRow("tool bar tinted") << uint(kSteelBlue) << false << "tbMain"
                                     << "window" << QVariant(uint(kSteelBlue));
    // The text follows the pattern built in Look: colour, fill, style number, caption colour and
    // glyph inversion. A change of the pattern there breaks this row and the next, and the text in
    // SecondRunReusesThemedParts.
    QTest::newRow("button light") << uint(kSteelBlue) << false << "btnSave"
                                  << "themed"
                                  << QVariant(QStringLiteral(
                                         "ff4682b4 on ffffffff, style 0, caption ff303030, "
                                         "inverted 0"));
    QTest::newRow("button dark") << uint(kSteelBlue) << true << "btnSave"
                                 << "themed"
                                 << QVariant(QStringLiteral(
                                        "ff4682b4 on ff2b3840, style 1, caption ffffffff, "
                                        "inverted 1"));
    QTest::newRow("button size") << uint(kSteelBlue) << false << "btnSave"
                                 << "size" << QVariant(13);
}

void TestTheme::Rules() {
    QFETCH(uint, color);
    QFETCH(bool, dark);
    QFETCH(QString, control);
    QFETCH(QString, look);
    QFETCH(QVariant, expected);
    std::unique_ptr<QWidget> window = NewWindow();
    TSimpleThemeParam param;
    param.color = color;
    param.DarkTheme = dark;
    param.FontSize = 13;
    ApplyTheme(window.get(), param);
    // findChild searches below the window and does not return the window itself, so the rows about
    // the window need the comparison by name.
    QWidget* widget =
        control == window->objectName() ? window.get() : window->findChild<QWidget*>(control);
    // Stops a row with a wrong name before Look uses the pointer.
    QVERIFY(widget);
    QCOMPARE(Look(widget, look), expected);
}

// Themed dark, then light again: the same themed button and effect serve both runs, and
// nothing of the dark look stays behind.
void TestTheme::SecondRunReusesThemedParts() {
    std::unique_ptr<QWidget> window = NewWindow();
    TSimpleThemeParam param;
    param.DarkTheme = true;
    ApplyTheme(window.get(), param);
    auto* save = window->findChild<QPushButton*>(QStringLiteral("btnSave"));
    auto* icon = window->findChild<QLabel*>(QStringLiteral("imgBack"));
    TAsButton* themed = FindAsButton(save);
    QGraphicsEffect* effect = icon->graphicsEffect();
    // Both must exist after the first run. Otherwise the comparisons after the second run could
    // succeed with two null pointers.
    QVERIFY(themed && effect);

    param.DarkTheme = false;
    // A light colour this time, so the kept effect has to be switched on and not just left as it
    // was.
    param.color = kGrey385;
    ApplyTheme(window.get(), param);
    QCOMPARE(FindAsButton(save), themed);
    // FindAsButton returns a single button and would not reveal a second one stacked on the first,
    // so they are counted.
    QCOMPARE(save->findChildren<TAsButton*>().size(), 1);
    QCOMPARE(icon->graphicsEffect(), effect);
    QVERIFY(effect->isEnabled());
    QCOMPARE(Look(save, QStringLiteral("themed")),
             QVariant(QStringLiteral("ff818080 on ffffffff, style 0, caption ff303030, "
                                     "inverted 0")));
    // The themed button's own caption is no window label.
    QCOMPARE(themed->findChild<QLabel*>(QStringLiteral("FText"))
                 ->palette()
                 .color(QPalette::WindowText)
                 .rgba(),
             0xFF303030u);
}

// The stand-in fills the button and takes what the button showed: its text and font
// style, the shapes on it and its picture.
void TestTheme::ThemedButtonStandsInForTheButton() {
    std::unique_ptr<QWidget> window = NewWindow();
    auto* save = window->findChild<QPushButton*>(QStringLiteral("btnSave"));
    QFont bold = save->font();
    bold.setBold(true);
    save->setFont(bold);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    ApplyTheme(window.get(), TSimpleThemeParam());
    TAsButton* themed = FindAsButton(save);
    QVERIFY(themed);
    QCOMPARE(themed->objectName(), QStringLiteral("asbtnSave"));
    QCOMPARE(themed->parentWidget(), save);
    // The size may arrive through the event loop, so the comparison is retried for a while instead
    // of being made once.
    QTRY_COMPARE(themed->geometry(), save->rect());
    QVERIFY(themed->isVisible());
    QCOMPARE(themed->Text(), QStringLiteral("Save"));
    QVERIFY(themed->TextFont().bold());
    QCOMPARE(themed->TextFont().pointSize(), 11);
    QCOMPARE(themed->PressEffect(), TAsPressEffect::peInnerGlow);
    QVERIFY(themed->GlyphOverText());
    auto* mark = window->findChild<TAsRectangle*>(QStringLiteral("rectSaveMark"));
    QCOMPARE(mark->parentWidget(), themed);
    // Giving a widget a new parent hides it, so this fails if the mark is moved without being
    // shown again.
    QVERIFY(mark->isVisible());
    QCOMPARE(mark->FillColor(), 0xFFFF0000u); // its tag 1 kept it
    QVERIFY(window->findChild<QLabel*>(QStringLiteral("imgSave"))->isHidden());
    // QPixmap has no comparison of content, so both are compared as images.
    QCOMPARE(themed->Glyph().toImage(), Icon().toImage());
    QVERIFY(save->isFlat());
    QCOMPARE(save->focusPolicy(), Qt::NoFocus);

    save->resize(200, 50);
    QTRY_COMPARE(themed->geometry(), save->rect());
}

// Whatever the window connected to the button runs once per click on the themed face,
// by mouse and by keyboard.
void TestTheme::ClickReachesTheButtonsHandler() {
    std::unique_ptr<QWidget> window = NewWindow();
    auto* save = window->findChild<QPushButton*>(QStringLiteral("btnSave"));
    int saves = 0;
    connect(save, &QPushButton::clicked, this, [&] { ++saves; });
    ApplyTheme(window.get(), TSimpleThemeParam());
    ApplyTheme(window.get(), TSimpleThemeParam());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    TAsButton* themed = FindAsButton(save);
    QVERIFY(themed);
    // childAt skips children that let the mouse through, so null means that the caption and
    // picture do not catch a click meant for the themed button.
    QCOMPARE(themed->childAt(themed->rect().center()), nullptr);
    // Clicks the widget a real mouse would hit at the button's centre, rather than assuming that
    // it is the themed one.
    QTest::mouseClick(save->childAt(save->rect().center()), Qt::LeftButton);
    QCOMPARE(saves, 1);
    QTest::keyClick(themed, Qt::Key_Space);
    QCOMPARE(saves, 2);
    save->setEnabled(false);
    QTest::keyClick(themed, Qt::Key_Space);
    QCOMPARE(saves, 2);
}

void TestTheme::WindowFillsTheScreen_data() {
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<int>("state");
    QTest::newRow("desktop: maximised") << false << int(Qt::WindowMaximized);
    QTest::newRow("full screen") << true << int(Qt::WindowFullScreen);
}

void TestTheme::WindowFillsTheScreen() {
    QFETCH(bool, fullScreen);
    QFETCH(int, state);
    std::unique_ptr<QWidget> window = NewWindow();
    // Starts from a minimised window. The exact comparison below then also proves that the
    // minimised state is gone and not combined with the new one.
    window->showMinimized();
    TSimpleThemeParam param;
    param.FullScreen = fullScreen;
    ApplyTheme(window.get(), param);
    QCOMPARE(int(window->windowState()), state);
    // A window inside another is left where it is.
    QWidget* list = window->findChild<QWidget*>(QStringLiteral("lvTemplates"));
    ApplyTheme(list, param);
    QVERIFY(!list->isWindow());
}

void TestTheme::SwitchedOffKindsKeepTheirLook() {
    std::unique_ptr<QWidget> window = NewWindow();
    TSimpleThemeParam param;
    // The single assignment chain sets all five switches to false.
    param.Labels = param.Rectangles = param.Buttons = param.listview = param.Toolbars = false;
    auto* caption = window->findChild<QLabel*>(QStringLiteral("lblCaption"));
    // Taken before theming, since the untouched colour depends on the application's palette and
    // cannot be written as a number.
    const QVariant before = Look(caption, QStringLiteral("text"));
    ApplyTheme(window.get(), param);
    QCOMPARE(Look(caption, QStringLiteral("text")), before);
    QCOMPARE(caption->font(), QApplication::font());
    QCOMPARE(window->findChild<TAsRectangle*>(QStringLiteral("rectTitle"))->FillColor(),
             0xFFFFFFFFu);
    QVERIFY(!FindAsButton(window->findChild<QWidget*>(QStringLiteral("btnSave"))));
    QCOMPARE(window->findChild<QWidget*>(QStringLiteral("lvTemplates"))->font().bold(), false);
    // Pictures follow the theme colour whatever is switched off.
    QCOMPARE(
        Look(window->findChild<QWidget*>(QStringLiteral("imgBack")), QStringLiteral("inverted")),
        QVariant(false));
}

void TestTheme::UpdateListItem_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("texts");
    // The list holds "A" (key k1), "B" (key k2), "C" (key k1).
    QTest::newRow("shared key: the first") << "k1" << 0 << "new,B,C,";
    QTest::newRow("key of one entry") << "k2" << 1 << "A,new,C,";
    QTest::newRow("unknown key: appended") << "k3" << 3 << "A,B,C,new,";
    QTest::newRow("case counts") << "K1" << 3 << "A,B,C,new,";
}

void TestTheme::UpdateListItem() {
    QFETCH(QString, key);
    QFETCH(int, row);
    QFETCH(QString, texts);
    QListWidget list;
    const QStringList keys{QStringLiteral("k1"), QStringLiteral("k2"), QStringLiteral("k1")};
    // Distinct keys x0 to x2 are used for filling, because adding "C" under k1 would overwrite "A"
    // instead of appending. The leading :: is needed as the test method of the same name would be
    // found first.
    for (int i = 0; i < keys.size(); ++i)
        QCOMPARE(::UpdateListItem(&list, QStringLiteral("x%1").arg(i), QString(QChar('A' + i))), i);
    // The real keys, with k1 twice, are written straight into the items' data, past the function
    // under test.
    for (int i = 0; i < keys.size(); ++i)
        list.item(i)->setData(ListItemDetailRole, keys[i]);

    QCOMPARE(::UpdateListItem(&list, key, QStringLiteral("new")), row);
    // Each entry ends with a line break, the last one too, so three entries read "A,new,C," with a
    // comma at the end.
    QCOMPARE(::ListViewToText(&list).replace(QLatin1Char('\n'), QLatin1Char(',')), texts);
    // Matters most for an appended entry: without its key, the next update would append it once
    // more.
    QCOMPARE(list.item(row)->data(ListItemDetailRole).toString(), key);
}

void TestTheme::ListViewToText_data() {
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QStringList() << "";
    QTest::newRow("one") << QStringList{"Shelf"} << "Shelf\n";
    QTest::newRow("in list order, blank kept") << QStringList{"b", "", "a"} << "b\n\na\n";
}

void TestTheme::ListViewToText() {
    QFETCH(QStringList, items);
    QFETCH(QString, text);
    QListWidget list;
    list.addItems(items);
    QCOMPARE(::ListViewToText(&list), text);
}

// Pictures of the small window in both looks for a person to look at
// (STIKORA_GRAB_DIR=folder).
void TestTheme::Pictures() {
    const QString folder = qEnvironmentVariable("STIKORA_GRAB_DIR");
    // A normal run without the variable reports this test as skipped and writes nothing.
    if (folder.isEmpty())
        QSKIP("STIKORA_GRAB_DIR is not set");
    for (bool dark : {false, true}) {
        std::unique_ptr<QWidget> window = NewWindow();
        TSimpleThemeParam param;
        param.DarkTheme = dark;
        ApplyTheme(window.get(), param);
        // Theming maximises the window, so the state is reset before the resize; otherwise the
        // picture would have the size of the screen.
        window->setWindowState(Qt::WindowNoState);
        window->resize(320, 300);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // save returns false if the folder does not exist, which fails the test; the folder is not
        // created here.
        QVERIFY(window->grab().save(folder + (dark ? "/theme_dark.png" : "/theme_light.png")));
    }
}

void TestTheme::ThemeParamFollowsTheSettings_data() {
    // The line is appended to the settings file as it stands, so it brings its own line break. An
    // empty one means that the user made no choice.
    QTest::addColumn<QByteArray>("fileLine");
    QTest::addColumn<bool>("darkDesktop");
    QTest::addColumn<bool>("dark");
    QTest::newRow("file chose dark, light desktop")
        << QByteArray("Dark Theme=1\n") << false << true;
    QTest::newRow("file chose light, dark desktop")
        << QByteArray("Dark Theme=0\n") << true << false;
    QTest::newRow("no choice, dark desktop") << QByteArray() << true << true;
    QTest::newRow("no choice, light desktop") << QByteArray() << false << false;
}

// Start-up takes the colour, size and look from the settings (the file's "Dark Theme", else
// the desktop's scheme) and the rest from the defaults, whatever an earlier window changed.
void TestTheme::ThemeParamFollowsTheSettings() {
    QFETCH(QByteArray, fileLine);
    QFETCH(bool, darkDesktop);
    QFETCH(bool, dark);
    const QPalette desktop = QApplication::palette();
    // The palette belongs to the whole application. A failed check returns from the test at once,
    // and the guard restores the palette on that path as well.
    const auto restore = qScopeGuard([&desktop] { QApplication::setPalette(desktop); });
    QPalette scheme = desktop;
    scheme.setColor(QPalette::Window, darkDesktop ? QColor(0x30, 0x30, 0x30) : QColor(Qt::white));
    QApplication::setPalette(scheme);
    // Confirms that the changed palette is really read as the wanted scheme, so that the rows
    // without a choice in the file test what they claim.
    QCOMPARE(IsDarkTheme(), darkDesktop);

    QTemporaryDir dir;
    const auto folders = std::make_shared<TFixedFolders>(dir.path());
    // Opening a file for writing does not create its folder.
    QVERIFY(QDir().mkpath(folders->DocumentsPath()));
    QFile file(QDir(folders->DocumentsPath()).filePath(QStringLiteral("Stikora.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The colour is stored as a signed 32-bit number: 0x112233 is 1122867, and 1122867 - 16777216
    // = -15654349, which read as unsigned is 0xFF112233.
    file.write("[Config]\nTheme Color=-15654349\nFont Size=17\n" + fileLine);
    // Closing writes out the buffered text, so the settings find a complete file when they load.
    file.close();
    TAppSettings settings(folders, nullptr);
    settings.Load();
    // Both values are the opposite of what is expected after set-up, so the later checks prove a
    // reset and not merely untouched defaults.
    ThemeParam().Labels = false;
    ThemeParam().FullScreen = true;
    TSimpleThemeParam& param = SetUpThemeParam(settings);
    // The result is the shared object itself and not a copy, so later changes made through either
    // one are seen by both.
    QCOMPARE(&param, &ThemeParam());
    QCOMPARE(param.color, 0xFF112233u);
    QCOMPARE(param.FontSize, 17);
    QCOMPARE(param.DarkTheme, dark);
    QVERIFY(param.Labels && param.Rectangles && param.Buttons && param.listview && param.Toolbars &&
            param.StatusBarColor);
    QVERIFY(!param.SpeedButtons && !param.FullScreen);
    QCOMPARE(param.ButtonPressEffect, TAsPressEffect::peInnerGlow);
    QCOMPARE(param.ButtonStyle, TAsButtonStyle::bsStroke);
    QVERIFY(param.DarkStyle.isEmpty());
}

// Creates the QApplication that the widgets need before running the slots. The moc file is
// included below because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestTheme)
#include "test_theme.moc"
