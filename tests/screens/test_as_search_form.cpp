// The suggestion search window as a user drives it: typing, the half-second fill, the clear
// and back buttons and picking a row.

#include "screens/as_search_form.h"

#include "dialogs/as_rectangle.h"
#include "dialogs/controls/as_button.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

QStringList Rows(const QListWidget* list) {
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows << list->item(i)->text();
    return rows;
}

void Click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

} // namespace

class TestAsSearchForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void typingFillsTheMatchesHalfASecondLater();
    void matchesLowerCasedByTheLocale_data();
    void matchesLowerCasedByTheLocale();
    void clearingEmptiesTheListAtTheNextFill();
    void pickingARowCallsOnCloseOnceAndStays();
    void backHidesWithoutOnClose();
    void enterInTheSearchBoxIsSwallowed();
    void lookFollowsTheSettings_data();
    void lookFollowsTheSettings();

private:
    void ShowWith(const QStringList& suggestions);

    std::unique_ptr<TAsSearchForm> FForm;
    // One entry for each onClose call, so an empty list means it was not called and a second call
    // would show.
    QList<QPair<bool, QString>> FClosed;
};

// Runs before each test and each data row, so settings, typed text and suggestions of one run do
// not reach the next.
void TestAsSearchForm::init() {
    FClosed.clear();
    FForm = std::make_unique<TAsSearchForm>();
}

void TestAsSearchForm::cleanup() {
    FForm.reset();
    // The default locale belongs to the whole process; without this the Turkish rows would change
    // how later tests lower-case their text.
    QLocale::setDefault(QLocale::c());
}

// Shows the form with a callback that only records its arguments, then waits until the window is
// active and the search box has the focus, so the tests can type at once.
void TestAsSearchForm::ShowWith(const QStringList& suggestions) {
    FForm->Show(suggestions, [this](bool accepted, const QString& text) {
        FClosed.append({accepted, text});
    });
    QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
    QTRY_COMPARE(QApplication::focusWidget(), FForm->txtSearch);
}

void TestAsSearchForm::typingFillsTheMatchesHalfASecondLater() {
    // Matching ignores case and looks for the typed text anywhere in a suggestion: "abc" is in
    // "ABCD" and "xabcx" but not in "ab". The rows keep the order of the suggestions.
    ShowWith({QStringLiteral("ABCD"), QStringLiteral("xabcx"), QStringLiteral("ab")});
    QVERIFY(FForm->btnClearSearch->isHidden());
    QVERIFY(!FForm->tmrFillListView->isActive());
    QElapsedTimer typed;
    typed.start();
    QTest::keyClicks(FForm->txtSearch, QStringLiteral("abc"));
    QVERIFY(FForm->btnClearSearch->isVisible());
    // Later keystrokes do not push the fill back.
    QVERIFY(FForm->tmrFillListView->isActive());
    QCOMPARE(FForm->tmrFillListView->interval(), 500);
    QCOMPARE(FForm->lvSuggestions->count(), 0);
    QTRY_COMPARE(Rows(FForm->lvSuggestions),
                 (QStringList{QStringLiteral("ABCD"), QStringLiteral("xabcx")}));
    // Counted from before the first key. The limit is 50 ms under the interval because Qt's coarse
    // timers may fire up to 5 % early, which is 25 ms of 500.
    QVERIFY(typed.elapsed() >= 450);
    QVERIFY(!FForm->tmrFillListView->isActive());
    const QImage search = FForm->AsSearchImages()[1].toImage();
    QCOMPARE(FForm->lvSuggestions->item(0)->icon().pixmap(48, 48).toImage(), search);
}

void TestAsSearchForm::matchesLowerCasedByTheLocale_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("rows");
    const QStringList cities{QStringLiteral("ISPARTA"), QStringLiteral("Izmir"),
                             QStringLiteral("Kırıkkale")};
    QTest::newRow("English") << "en_GB" << QStringLiteral("i") << cities.mid(0, 2);
    // Turkish lower-cases I to dotless ı.
    QTest::newRow("Turkish") << "tr_TR" << QStringLiteral("ı") << cities;
    // In Turkish "Izmir" becomes "ızmir", whose second i is still dotted, while "ısparta" and
    // "kırıkkale" have none.
    QTest::newRow("Turkish, dotted i") << "tr_TR" << QStringLiteral("i") << cities.mid(1, 1);
    // The typed text is lower-cased as well: "STRASSE" is looked up as "strasse".
    QTest::newRow("German") << "de_DE" << QStringLiteral("STRASSE")
                            << QStringList{QStringLiteral("Hauptstrasse 5")};
}

void TestAsSearchForm::matchesLowerCasedByTheLocale() {
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(QStringList, rows);
    // init() has already built the form, so this works only if the form reads the locale later,
    // when it is shown or filled.
    QLocale::setDefault(QLocale(locale));
    ShowWith({QStringLiteral("ISPARTA"), QStringLiteral("Izmir"), QStringLiteral("Kırıkkale"),
              QStringLiteral("Hauptstrasse 5")});
    // Inserted as an input method would: QTest types ASCII keys only.
    FForm->txtSearch->insert(typed);
    // insert() starts the timer, which stops when the fill is due, so an inactive timer here means
    // the rows are ready.
    QTRY_VERIFY(!FForm->tmrFillListView->isActive());
    QCOMPARE(Rows(FForm->lvSuggestions), rows);
}

void TestAsSearchForm::clearingEmptiesTheListAtTheNextFill() {
    ShowWith({QStringLiteral("ABCD"), QStringLiteral("xabcx")});
    QTest::keyClicks(FForm->txtSearch, QStringLiteral("ab"));
    QTRY_COMPARE(FForm->lvSuggestions->count(), 2);
    // Takes the focus away first, so the check below shows that the clear button gives it back.
    FForm->txtSearch->clearFocus();
    Click(FForm->btnClearSearch);
    QCOMPARE(FForm->txtSearch->text(), QString());
    QVERIFY(FForm->btnClearSearch->isHidden());
    QTRY_COMPARE(QApplication::focusWidget(), FForm->txtSearch);
    // The rows stay until the fill, which finds nothing for an empty text.
    QCOMPARE(FForm->lvSuggestions->count(), 2);
    // An empty text is contained in any string, so a plain substring search would list both
    // suggestions here; the fill has to treat it as a case of its own.
    QTRY_COMPARE(FForm->lvSuggestions->count(), 0);
    // Blanks alone do not show the clear button.
    QTest::keyClicks(FForm->txtSearch, QStringLiteral("  "));
    QVERIFY(FForm->btnClearSearch->isHidden());
}

void TestAsSearchForm::pickingARowCallsOnCloseOnceAndStays() {
    ShowWith({QStringLiteral("Rose tea"), QStringLiteral("Black tea"), QStringLiteral("Coffee")});
    QTest::keyClicks(FForm->txtSearch, QStringLiteral("tea"));
    QTRY_COMPARE(FForm->lvSuggestions->count(), 2);
    QListWidget* list = FForm->lvSuggestions;
    // visualItemRect() is in the coordinates of the viewport, so the click goes there. Row 1 is
    // "Black tea", the second match; "Coffee" is not listed.
    const QRect second = list->visualItemRect(list->item(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    QCOMPARE(FClosed, (QList<QPair<bool, QString>>{{true, QStringLiteral("Black tea")}}));
    QCOMPARE(FForm->txtSearch->text(), QStringLiteral("Black tea"));
    QVERIFY(FForm->isVisible());
}

void TestAsSearchForm::backHidesWithoutOnClose() {
    ShowWith({QStringLiteral("ABCD")});
    QTest::keyClicks(FForm->txtSearch, QStringLiteral("ab"));
    Click(FForm->btnBack);
    QVERIFY(!FForm->isVisible());
    // Back reports nothing at all, not even a call with false.
    QVERIFY(FClosed.isEmpty());
    // Shown again with a new list: the old rows are not offered. (The offscreen platform
    // does not activate a window shown a second time, so the focus is not awaited.)
    FForm->Show({QStringLiteral("abacus")}, [this](bool accepted, const QString& text) {
        FClosed.append({accepted, text});
    });
    QVERIFY(FForm->isVisible());
    QCOMPARE(FForm->lvSuggestions->count(), 0);
    // Nothing is typed after the second Show(), so the row comes from "ab", which is still in the
    // search box, matched against the new list.
    QTRY_COMPARE(Rows(FForm->lvSuggestions), QStringList{QStringLiteral("abacus")});
}

void TestAsSearchForm::enterInTheSearchBoxIsSwallowed() {
    ShowWith({QStringLiteral("ABCD")});
    QTest::keyClicks(FForm->txtSearch, QStringLiteral("ab"));
    QSignalSpy returned(FForm->txtSearch, &QLineEdit::returnPressed);
    QTest::keyClick(FForm->txtSearch, Qt::Key_Return);
    // QLineEdit sends returnPressed from its own key handling, so no signal means the key was
    // caught before that.
    QCOMPARE(returned.size(), 0);
    QVERIFY(FClosed.isEmpty());
    QVERIFY(FForm->isVisible());
}

void TestAsSearchForm::lookFollowsTheSettings_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TestAsSearchForm::lookFollowsTheSettings() {
    QFETCH(bool, dark);
    QCOMPARE(FForm->rectTop->FillColor(), QRgb(0xFF4682B4));
    FForm->SetColor(0xFF8B0000);
    FForm->SetDarkTheme(dark);
    FForm->SetDarkThemeColor(0xFF202830);
    FForm->SetFontSize(17);
    ShowWith({QStringLiteral("Label roll")});
    QCOMPARE(FForm->rectTop->FillColor(), QRgb(0xFF8B0000));
    QCOMPARE(FForm->rectTitleBar->FillColor(), dark ? QRgb(0xFF202830) : QRgb(0xFFFFFFFF));
    QCOMPARE(FForm->txtSearch->palette().color(QPalette::Text),
             dark ? QColor(0xFFC0C0C0) : QColor(0xFF424242));
    QCOMPARE(FForm->txtSearch->font().pointSize(), 17);
    QCOMPARE(FForm->lvSuggestions->font().pointSize(), 17);
    // The buttons' faces are the title bar's.
    const QImage titleBar = FForm->rectTitleBar->grab().toImage();
    // Four pixels from the left edge and at half height, the point shows the button's face and not
    // its glyph.
    for (TAsButton* button : {FForm->btnBack, FForm->btnClearSearch})
        QCOMPARE(titleBar.pixel(button->geometry().left() + 4, button->geometry().center().y()),
                 dark ? QRgb(0xFF202830) : QRgb(0xFFFFFFFF));
    QCOMPARE(FForm->btnBack->InvertGlyph(), dark);
    QCOMPARE(FForm->btnClearSearch->InvertGlyph(), dark);
    QCOMPARE(FForm->AsSearchImages().size(), 4);
    for (const QPixmap& picture : FForm->AsSearchImages())
        QCOMPARE(picture.size(), QSize(48, 48));
    QTest::keyClicks(FForm->txtSearch, QStringLiteral("roll"));
    QTRY_COMPARE(FForm->lvSuggestions->count(), 1);
    // Picture 1 is the row icon of the light look and picture 2 that of the dark one.
    const QImage icon = FForm->AsSearchImages()[dark ? 2 : 1].toImage();
    QCOMPARE(FForm->lvSuggestions->item(0)->icon().pixmap(48, 48).toImage(), icon);
    // save() does not create folders, so the named one must exist. The resize comes last, when the
    // checks are done.
    const QString shots = qEnvironmentVariable("STIKORA_SCREENSHOTS");
    if (!shots.isEmpty()) {
        FForm->resize(400, 640);
        FForm->grab().save(shots + (dark ? QStringLiteral("/search-dark.png")
                                         : QStringLiteral("/search-light.png")));
    }
}

QTEST_MAIN(TestAsSearchForm)
#include "test_as_search_form.moc"
