// Refused inputs: OK keeps the form open, marks what is refused and says what is allowed
// until it is given; AcceptAndClose closes as accepted without asking.
#include "dialogs/as_input_controls.h"
#include "test_input_fixture.h"

#include <QComboBox>
#include <QGraphicsEffect>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>

using enum TAsInputParamType;

// Each form test fills F.Params(), calls F.Open(), presses OK and reads three signs: whether the
// host is still visible, how often the accept calls arrived, and whether the input's graphics
// effect is enabled. Inputs are set up before F.Open(), and their controls are looked up after it.
// A function ending in _data feeds the test of the same name, which runs once per row.
class TestInputValidation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init and cleanup around each data row, not just around each test function, so
    // a row does not inherit the form of the row before it.
    void init() { F.SetUp(); }
    void cleanup() { F.TearDown(); }

    void MissingInputKeepsTheFormOpen_data();
    void MissingInputKeepsTheFormOpen();
    void KindsThatAlwaysHoldAValueNeverBlock_data();
    void KindsThatAlwaysHoldAValueNeverBlock();
    void FirstMissingInputIsScrolledIntoView();
    void MissingInputGlowsRedInsideItsEdge();
    void AcceptAndCloseSkipsValidation();
    void AcceptAndCloseWithoutAFormDoesNothing();
    void NumberOutsideItsRangeIsRefused_data();
    void NumberOutsideItsRangeIsRefused();
    void RefusalSaysWhatIsAllowed_data();
    void RefusalSaysWhatIsAllowed();
    void RefusedFormAsSeen_data();
    void RefusedFormAsSeen();

private:
    // One fixture object serves all the tests. They compare its Accepted and AcceptCalls with
    // absolute numbers such as 0 and 1, so both counts have to start from zero for each row.
    TInputFormFixture F;
};

// The control names end in 1 because the required input is the second one on the form, after the
// optional "Other" at index 0. The fix column names the way the test fills the input: typed keys,
// a combo box choice, a click on a row, or the tagString property. An empty fix ends the row after
// the refusal.
void TestInputValidation::MissingInputKeepsTheFormOpen_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("fix");
    QTest::newRow("text") << int(ipText) << "ctlQFrame1"
                          << "type";
    QTest::newRow("search box") << int(ipSearchBox) << "ctlQLineEdit1"
                                << "type";
    QTest::newRow("password") << int(ipPassword) << "ctlQLineEdit1"
                              << "type";
    QTest::newRow("integer") << int(ipInteger) << "ctlTAsNumberEdit1"
                             << "type";
    QTest::newRow("float") << int(ipFloat) << "ctlTAsNumberEdit1"
                           << "type";
    QTest::newRow("combo box") << int(ipComboBox) << "ctlQComboBox1"
                               << "select";
    QTest::newRow("list") << int(ipListView) << "ctlQListWidget1"
                          << "row";
    QTest::newRow("file") << int(ipFile) << "ctlTAsButton1"
                          << "tagString";
    QTest::newRow("push button") << int(ipButton) << "ctlQPushButton1"
                                 << "tagString";
    QTest::newRow("picture") << int(ipPicture) << "ctlTAsPictureView1"
                             << "";
}

// Checks one required input of each listed kind through a whole round: armed but dark on opening,
// lit after a refused OK, then accepted and dark again once a value is given.
void TestInputValidation::MissingInputKeepsTheFormOpen() {
    QFETCH(int, kind);
    QFETCH(QString, control);
    QFETCH(QString, fix);
    // An optional search box left empty. It shows that only inputs with Validate set get an
    // effect, and that an empty optional input does not hold back the final OK.
    TAsInputParam& other = F.Params().Add();
    other.Name = QStringLiteral("Other");
    other.ParamType = ipSearchBox;
    TAsInputParam& param = F.Params().Add();
    param.Name = QStringLiteral("Required");
    // The kind travels through the data table as an int and is turned back into the enum here.
    param.ParamType = TAsInputParamType(kind);
    param.Validate = true;
    // Gives the combo box and the list something to choose from. The other kinds get the same two
    // items, which keeps the setup the same for all rows.
    param.Items = {QStringLiteral("a"), QStringLiteral("b")};
    F.Open();
    QWidget* widget = F.Control(control);
    QVERIFY(widget);
    // The text kind's control is a frame around the editor, and the glow sits on the editor inside
    // it. For the other kinds the control itself glows.
    QWidget* glowing = kind == int(ipText) ? widget->findChild<QPlainTextEdit*>() : widget;
    QVERIFY(glowing->graphicsEffect());
    // The effect is attached when the form opens and is merely switched on and off later, so the
    // tests ask isEnabled() and not whether an effect exists.
    QVERIFY(!glowing->graphicsEffect()->isEnabled());
    QVERIFY(!F.Control(QStringLiteral("ctlQLineEdit0"))->graphicsEffect());

    F.PressOk();
    QVERIFY(F.Host()->isVisible());
    QCOMPARE(F.AcceptCalls, 0);
    QVERIFY(glowing->graphicsEffect()->isEnabled());

    // Keys have to go to the editor itself; the frame around a multi-line text does not take them.
    QWidget* typeInto = kind == int(ipText) ? glowing : widget;
    // Number boxes skip the blanks step and go straight from empty to a digit. The kinds that are
    // not typed into have no blanks to try.
    if (fix == QLatin1String("type") && kind != int(ipInteger) && kind != int(ipFloat)) {
        // Blanks only are still missing.
        QTest::keyClicks(typeInto, QStringLiteral("   "));
        F.PressOk();
        QVERIFY(F.Host()->isVisible());
        QCOMPARE(F.AcceptCalls, 0);
    }
    if (fix.isEmpty())
        return; // the picture is filled only by its pickers
    // "7" serves text and number kinds alike, since no Min or Max is set here. The blanks typed
    // above are not cleared first, so a value needs only one character that is not blank. For the
    // file and push button kinds the value is the tagString property on param.Control.
    if (fix == QLatin1String("type"))
        QTest::keyClicks(typeInto, QStringLiteral("7"));
    else if (fix == QLatin1String("select"))
        qobject_cast<QComboBox*>(widget)->setCurrentIndex(0);
    else if (fix == QLatin1String("row")) {
        // An item view receives its mouse events through its viewport, and visualItemRect is in
        // viewport coordinates, so the click goes there and not to the list widget.
        auto* list = qobject_cast<QListWidget*>(widget);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(0)).center());
    } else
        param.Control->setProperty("tagString", QStringLiteral("/somewhere/label.txt"));
    F.PressOk();
    // The wait lets the event loop run until acceptance is recorded. The exact count of 1 on the
    // next line then shows that the earlier refused presses added no accept call.
    QTRY_COMPARE(F.Accepted, 1);
    QCOMPARE(F.AcceptCalls, 1);
    QVERIFY(!glowing->graphicsEffect()->isEnabled());
}

// These kinds are opened with Validate set and no Value given. The first OK has to succeed,
// because such a control has something to report without the user touching it.
void TestInputValidation::KindsThatAlwaysHoldAValueNeverBlock_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("check box") << int(ipCheckBox);
    QTest::newRow("date") << int(ipDateTime);
    QTest::newRow("radio button") << int(ipRadioButton);
    QTest::newRow("label") << int(ipLabel);
    QTest::newRow("double text") << int(ipDoubleText);
}

// A single press of OK is made with nothing filled in. If one of these kinds counted as missing,
// Accepted would stay 0 and the wait would time out.
void TestInputValidation::KindsThatAlwaysHoldAValueNeverBlock() {
    QFETCH(int, kind);
    TAsInputParam& param = F.Params().Add();
    param.Name = QStringLiteral("Required");
    param.ParamType = TAsInputParamType(kind);
    param.Validate = true;
    F.Open();
    F.PressOk();
    QTRY_COMPARE(F.Accepted, 1);
}

// Builds a form longer than its page, with two gaps among filled inputs. One OK has to mark both
// gaps but scroll only to the upper one.
void TestInputValidation::FirstMissingInputIsScrolledIntoView() {
    for (int i = 0; i < 30; ++i) {
        TAsInputParam& param = F.Params().Add();
        param.Name = QStringLiteral("Field%1").arg(i);
        param.ParamType = ipSearchBox;
        param.Value = QStringLiteral("given");
        // Inputs 0 to 14 are optional and 15 to 29 are required, so the first required input lies
        // well below the top of the page.
        param.Validate = i >= 15;
    }
    // Emptied before F.Open(), so the boxes are created without text. Input 15 is the one to
    // scroll to; input 28 shows that the check goes on after the first gap.
    F.Params()[15].Value = QVariant();
    F.Params()[28].Value = QVariant();
    F.Open();
    auto* page = F.Control<QScrollArea>(QStringLiteral("sbInputControls"));
    QCOMPARE(page->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // The page has to start at the top. Otherwise the position compared below could have been
    // there before OK was pressed.
    QCOMPARE(page->verticalScrollBar()->value(), 0);
    F.PressOk();
    QCOMPARE(F.AcceptCalls, 0);
    QWidget* first = F.Control(QStringLiteral("ctlQLineEdit15"));
    // A scroll bar clamps its value to its maximum. This makes sure the target lies below that
    // limit, so that the exact comparison on the next line tests the chosen position and not the
    // clamp.
    QVERIFY(first->y() - 20 < page->verticalScrollBar()->maximum());
    // The page stops 20 pixels above the box. With a box at y 900, for example, the scroll value
    // would be 880.
    QCOMPARE(page->verticalScrollBar()->value(), first->y() - 20);
    QVERIFY(first->graphicsEffect()->isEnabled());
    QVERIFY(F.Control(QStringLiteral("ctlQLineEdit28"))->graphicsEffect()->isEnabled());
    // Input 16 is required too but has a value, so it has an effect that stays switched off.
    QVERIFY(!F.Control(QStringLiteral("ctlQLineEdit16"))->graphicsEffect()->isEnabled());
}

// Reads drawn pixels, because an enabled effect alone does not prove that something red appears,
// nor where it appears.
void TestInputValidation::MissingInputGlowsRedInsideItsEdge() {
    TAsInputParam& param = F.Params().Add();
    param.Name = QStringLiteral("Required");
    param.ParamType = ipSearchBox;
    param.Validate = true;
    F.Open();
    QWidget* box = F.Control(QStringLiteral("ctlQLineEdit0"));
    // One pixel in from the left border at half height, which is on the rim. The second point, a
    // third of the way across, lies well inside the box.
    const QPoint edge = box->mapTo(F.Window(), QPoint(1, box->height() / 2));
    const QPoint middle = box->mapTo(F.Window(), QPoint(box->width() / 3, box->height() / 2));
    // Takes a fresh grab on each call, so the repeated check after OK sees the window as it is
    // then and not an old picture.
    auto pixel = [&](QPoint at) {
        return F.Window()->grab().toImage().pixelColor(at);
    };
    const QColor before = pixel(edge);
    // Redness is red minus green: white or grey gives 0, pure red gives 255. Staying under 60
    // before OK and passing 100 after it leaves a gap, so a slight tint cannot pass for the glow.
    QVERIFY(before.red() - before.green() < 60);
    F.PressOk();
    QTRY_VERIFY(pixel(edge).red() - pixel(edge).green() > 100);
    // Only the rim glows; the inside stays as it was.
    QVERIFY(pixel(middle).red() - pixel(middle).green() < 60);
}

// The required box is emptied and the form is closed from code. The empty text is still written
// back to the param, so a caller of AcceptAndClose can receive a value that OK would have refused.
void TestInputValidation::AcceptAndCloseSkipsValidation() {
    TAsInputParam& param = F.Params().Add();
    param.Name = QStringLiteral("Required");
    param.ParamType = ipSearchBox;
    param.Validate = true;
    param.Value = QStringLiteral("old");
    F.Open();
    // One Backspace empties the box only if its whole text is selected at this point. With the
    // cursor merely at the end, "old" would become "ol" and the comparison of the value below
    // would fail.
    QTest::keyClick(F.Control(QStringLiteral("ctlQLineEdit0")), Qt::Key_Backspace);
    F.Params().AcceptAndClose();
    // Compared without waiting: the acceptance has to be reported before AcceptAndClose returns.
    QCOMPARE(F.Accepted, 1);
    QCOMPARE(param.Value, QVariant(QString()));
    QVERIFY(!F.Host()->isVisible());
}

// Covers both ways of having no form: a set without inputs, and a set with an input that was not
// opened. Both sets are local and separate from F.Params(), and the call must not create a host
// either.
void TestInputValidation::AcceptAndCloseWithoutAFormDoesNothing() {
    TAsInputParams empty;
    empty.AcceptAndClose();
    TAsInputParams unshown;
    unshown.Add().Name = QStringLiteral("Never shown");
    unshown.AcceptAndClose();
    QVERIFY(!F.Host());
}

// The field column names the box typed into, which for paired kinds is one of two inside the
// control. The required column varies because a range is enforced with or without Validate, while
// an emptied box is tested only with it.
void TestInputValidation::NumberOutsideItsRangeIsRefused_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("required");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("fixed");
    // The expected types differ by kind: a single number comes back as a double, a paired one as
    // text. In a pair the untouched box reports its initial value, such as "50" beside a corrected
    // "8".
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("value2");
    // Whole numbers 6 to 100, decimals 0 to 10; initial values 50 (and 40) are in range.
    QTest::newRow("whole number above") << int(ipInteger) << false << "ctlTAsNumberEdit0"
                                        << "101"
                                        << "12" << QVariant(12.0) << QVariant();
    // 5 is one below the minimum and 6 is the minimum itself, so the row also shows that the limit
    // belongs to the range.
    QTest::newRow("whole number below, required") << int(ipInteger) << true << "ctlTAsNumberEdit0"
                                                  << "5"
                                                  << "6" << QVariant(6.0) << QVariant();
    QTest::newRow("emptied, required") << int(ipInteger) << true << "ctlTAsNumberEdit0"
                                       << ""
                                       << "7" << QVariant(7.0) << QVariant();
    QTest::newRow("decimal above") << int(ipFloat) << false << "ctlTAsNumberEdit0"
                                   << "10.5"
                                   << "9.75" << QVariant(9.75) << QVariant();
    QTest::newRow("first of two above") << int(ipDoubleInteger) << false << "txtSize"
                                        << "101"
                                        << "7" << QVariant("7") << QVariant("40");
    QTest::newRow("second of two emptied, required") << int(ipDoubleInteger) << true << "txtSize2"
                                                     << ""
                                                     << "8" << QVariant("50") << QVariant("8");
    QTest::newRow("number beside a date above") << int(ipFloatAndDate) << false << "dtfSize"
                                                << "11"
                                                << "3" << QVariant("3") << QVariant();
}

// A number outside its box's range is refused as it was typed (never quietly moved
// into the range), and an emptied box is missing when its input is required.
void TestInputValidation::NumberOutsideItsRangeIsRefused() {
    QFETCH(int, kind);
    QFETCH(bool, required);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    TAsInputParam& param = F.Params().Add();
    param.Name = QStringLiteral("Size");
    // The boxes of the paired kinds are found by these names: "Size" gives txtSize or dtfSize, and
    // "Size2" gives txtSize2.
    param.Name2 = QStringLiteral("Size2");
    param.ParamType = TAsInputParamType(kind);
    param.Validate = required;
    // Decimal kinds get the range 0 to 10 and start at 5; the others get 6 to 100 and start at 50.
    // Since the start value is allowed, a refusal can come only from what the test types.
    const bool decimal = kind == int(ipFloat) || kind == int(ipFloatAndDate);
    param.Min = decimal ? 0 : 6;
    param.Max = decimal ? 10 : 100;
    param.Value = decimal ? 5 : 50;
    // The second value has to suit the kind: a date beside the decimal number, otherwise 40, which
    // is inside 6 to 100.
    param.Value2 = kind == int(ipFloatAndDate) ? QVariant(QDate(2026, 1, 2)) : QVariant(40);
    F.Open();
    auto* box = F.Control<QLineEdit>(field);
    QVERIFY(box);
    // The glow belongs to the whole control. For paired kinds that is not the box typed into, so
    // the effect is read from param.Control.
    QWidget* control = param.Control;
    // Rows with required set to false pass here too: a limited range is enough for an input to get
    // an effect.
    QVERIFY(control->graphicsEffect());
    // Selects everything first, so that one Backspace clears the old number. The clearing has to
    // be a separate step because an empty text sends no keys and would leave the old value
    // standing.
    auto type = [&](const QString& text) {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
    };
    type(typed);
    QCOMPARE(box->text(), typed);
    // Leaving the box keeps what was typed.
    F.Control(QStringLiteral("btnFocus"))->setFocus();
    // The focus change has to be complete before the text is read again, as losing the focus is
    // the moment when a box could rewrite its text.
    QTRY_VERIFY(!box->hasFocus());
    QCOMPARE(box->text(), typed);
    F.PressOk();
    QVERIFY(F.Host()->isVisible());
    QCOMPARE(F.AcceptCalls, 0);
    QVERIFY(control->graphicsEffect()->isEnabled());

    QFETCH(QString, fixed);
    type(fixed);
    F.PressOk();
    QTRY_COMPARE(F.Accepted, 1);
    QVERIFY(!control->graphicsEffect()->isEnabled());
    // Compares with the current row's column of that name. The second value is compared for the
    // pair of whole numbers only; the other rows hold an empty variant there.
    QTEST(param.Value, "value");
    if (kind == int(ipDoubleInteger))
        QTEST(param.Value2, "value2");
}

namespace {
// How far apart two colours are, summed over red, green and blue.
int Apart(QRgb a, QRgb b) {
    // Alpha is ignored. Black against white gives 3 x 255 = 765, and equal colours give 0.
    return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
}

// Whether the window, as drawn, shows something clearly red inside `area`.
bool ShowsRed(QWidget* window, QRect area) {
    const QImage image = window->grab().toImage();
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence <= in
    // both loops.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Red has to lead the stronger of the other two channels. (200, 100, 90) leads by 100
            // and counts; orange (255, 180, 0) leads by 75 and does not, and neither does white
            // with 0.
            if (qRed(pixel) - qMax(qGreen(pixel), qBlue(pixel)) > 80)
                return true;
        }
    return false;
}

// Replaces the text of the box `box` as typed by a person.
void TypeInto(QWidget* box, const QString& text) {
    // The box has to be a QLineEdit or a QPlainTextEdit, because the second cast is used without a
    // check.
    box->setFocus();
    if (auto* line = qobject_cast<QLineEdit*>(box))
        line->selectAll();
    else
        qobject_cast<QPlainTextEdit*>(box)->selectAll();
    // Removes the selected text even when `text` is empty; typing nothing would otherwise leave
    // the old value in place.
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
}

// The line that says what a refused input allows, in the window's coordinates.
QRect AreaOf(QWidget* widget, QWidget* window) {
    // `window` has to be an ancestor of `widget`, as mapTo requires.
    return {widget->mapTo(window, QPoint(0, 0)), widget->size()};
}
} // namespace

// The notes fall into two groups: an empty or blank required input asks for a value, and a number
// outside its limits names the limits. Each fixed value is allowed by its own row's limits.
void TestInputValidation::RefusalSaysWhatIsAllowed_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("required");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("allowed");
    QTest::addColumn<QString>("fixed");
    QTest::addColumn<bool>("dark");
    // A streamed value has to have exactly its column's type, so the two limits are held as int.
    const int noMin = kInputNoMinimum;
    const int noMax = kInputNoMaximum;
    QTest::newRow("empty required text") << int(ipText) << true << noMin << noMax << ""
                                         << "A value is required"
                                         << "Shelf label" << false;
    QTest::newRow("blank required search box") << int(ipSearchBox) << true << noMin << noMax << "  "
                                               << "A value is required"
                                               << "Shoe" << false;
    QTest::newRow("number above its maximum") << int(ipInteger) << false << 6 << 100 << "500"
                                              << "Allowed: 6-100"
                                              << "12" << false;
    QTest::newRow("number below its minimum, required") << int(ipInteger) << true << 6 << 100 << "5"
                                                        << "Allowed: 6-100"
                                                        << "6" << false;
    // An emptied required number reports the missing value and not its range, although 6 to 100 is
    // set as well.
    QTest::newRow("required number emptied") << int(ipInteger) << true << 6 << 100 << ""
                                             << "A value is required"
                                             << "60" << false;
    // With only one limit set, the note names that limit alone.
    QTest::newRow("count under its only minimum") << int(ipInteger) << false << 1 << noMax << "0"
                                                  << "Allowed: 1 or more"
                                                  << "2" << false;
    QTest::newRow("decimal above its maximum") << int(ipFloat) << false << 0 << 10 << "10.5"
                                               << "Allowed: 0-10"
                                               << "9.5" << false;
    // -2 is above the maximum of -5. With negative limits the note joins them with "to", since a
    // hyphen next to a minus sign would be hard to read.
    QTest::newRow("negative range") << int(ipInteger) << false << -20 << -5 << "-2"
                                    << "Allowed: -20 to -5"
                                    << "-7" << false;
    QTest::newRow("dark, number above its maximum") << int(ipInteger) << false << 6 << 100 << "500"
                                                    << "Allowed: 6-100"
                                                    << "12" << true;
    QTest::newRow("dark, empty required text") << int(ipText) << true << noMin << noMax << ""
                                               << "A value is required"
                                               << "Shelf label" << true;
}

// A refused input glows and says, on its caption's line, what it allows; the line goes
// as soon as the value is allowed, before OK is pressed again.
void TestInputValidation::RefusalSaysWhatIsAllowed() {
    QFETCH(int, kind);
    QFETCH(QString, typed);
    QFETCH(QString, allowed);
    QFETCH(QString, fixed);
    QFETCH(bool, dark);
    // The look is held in static members of TAsDialog, so it is set before the form is opened.
    TAsDialog::DarkTheme = dark;
    TAsDialog::DarkThemeColor = 0xFF2B3840;
    // A filled optional input takes index 0, so the input under test is number 1, as in
    // lblRefusal1 and lblCaption1.
    F.Params().Add(QStringLiteral("Other"), ipSearchBox, QStringLiteral("given"));
    // The start value of 60 is itself outside some rows' ranges, such as 0 to 10. That does not
    // matter, because the row's own text replaces it before OK is pressed.
    TAsInputParam& param = F.Params().Add(
        kind == int(ipText) ? QStringLiteral("TemplateName") : QStringLiteral("FontSize"),
        TAsInputParamType(kind), kind == int(ipText) ? QVariant() : QVariant(60));
    QFETCH(bool, required);
    param.Validate = required;
    QFETCH(int, min);
    QFETCH(int, max);
    param.Min = min;
    param.Max = max;
    F.Open();
    QWidget* control = param.Control;
    QVERIFY(control);
    // For the text kind the editor inside the frame takes the keys, the glow and the focus; for
    // the others the control does all three.
    QWidget* box = kind == int(ipText) ? control->findChild<QPlainTextEdit*>() : control;
    QWidget* glowing = box;
    TypeInto(box, typed);
    F.PressOk();
    QVERIFY(F.Host()->isVisible());
    QCOMPARE(F.AcceptCalls, 0);
    QVERIFY(glowing->graphicsEffect() && glowing->graphicsEffect()->isEnabled());
    auto* note = F.Control<QLabel>(QStringLiteral("lblRefusal1"));
    QVERIFY(note);
    QTRY_VERIFY(note->isVisible());
    QCOMPARE(note->text(), allowed);
    // On the caption's line, right of the caption's words, inside the page.
    auto* caption = F.Control<QLabel>(QStringLiteral("lblCaption1"));
    QCOMPARE(note->y(), caption->y());
    // Measures the caption's words and not its label, because the label may be wider than its
    // text.
    QVERIFY(caption->fontMetrics().horizontalAdvance(caption->text()) < note->x());
    QVERIFY(note->geometry().right() <= control->geometry().right());
    // The note has to be wide enough for its whole text, or the end of the range would be cut off.
    QVERIFY(note->width() >= note->fontMetrics().horizontalAdvance(allowed));
    // Drawn in red, in either look.
    QVERIFY(ShowsRed(F.Window(), AreaOf(note, F.Window())));
    // The refused box has the focus, so that the value can be put right at once.
    QTRY_COMPARE(QApplication::focusWidget(), box);

    // OK is not pressed between this typing and the two checks below, so the note and the glow
    // have to react to the edit itself.
    TypeInto(box, fixed);
    QTRY_VERIFY(!note->isVisible());
    QVERIFY(!glowing->graphicsEffect()->isEnabled());
    // Showing and hiding the note must leave the caption as it was made from the input's name.
    QCOMPARE(caption->text(), InputCaptionText(param.Name));
    F.PressOk();
    QTRY_COMPARE(F.Accepted, 1);
}

void TestInputValidation::RefusedFormAsSeen_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// The template editor's case as a person sees it: an empty name and a font size of 500
// refused, then Tab to OK. The name's box and the size box glow red along their edges,
// each says what it allows, and OK wears the focus mark. With STIKORA_SCREENSHOTS set the
// form is saved there as a picture.
void TestInputValidation::RefusedFormAsSeen() {
    QFETCH(bool, dark);
    TAsDialog::DarkTheme = dark;
    TAsDialog::DarkThemeColor = 0xFF2B3840;
    // No value is passed, so the name starts out empty and is refused on the first OK.
    TAsInputParam& name = F.Params().Add(QStringLiteral("Template Name"), ipText);
    name.Validate = true;
    TAsInputParam& size = F.Params().Add(QStringLiteral("FontSize"), ipInteger, 60);
    size.Validate = true;
    size.Min = 6;
    size.Max = 100;
    // The list is not required and so adds no refusal of its own, although none of its rows is
    // selected.
    F.Params().Add(QStringLiteral("Lines"), ipListView).Items = {
        QStringLiteral("Barcode,20,CENTER,NORMAL,Code128"),
        QStringLiteral("Barcode,16,CENTER,NORMAL,NONE")};
    F.Params()[2].Height = 90;
    F.Open(QStringLiteral("Shelf label"));
    auto* sizeBox = F.Control<QLineEdit>(QStringLiteral("ctlTAsNumberEdit1"));
    TypeInto(sizeBox, QStringLiteral("500"));
    F.PressOk();
    QCOMPARE(F.AcceptCalls, 0);
    // Within this loop `name` is a label's object name and hides the input of the same name above.
    for (const QString& name : {QStringLiteral("lblRefusal0"), QStringLiteral("lblRefusal1")}) {
        QWidget* note = F.Control(name);
        QVERIFY2(note && note->isVisible(), qPrintable(name));
    }
    QWidget* window = F.Window();
    // The Tab keys go to the native window, so Qt passes them to whichever widget has the focus
    // and moves the focus as it would for a person.
    QWindow* handle = window->windowHandle();
    TAsButton* ok = F.Control<TAsButton>(QStringLiteral("btnOK"));
    // At most six Tabs are sent. If OK cannot be reached, the loop ends and the comparison below
    // fails, where an open loop would hang.
    for (int i = 0; i < 6 && QApplication::focusWidget() != ok; ++i)
        QTest::keyClick(handle, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), ok);
    // One grab serves the saved picture and all the pixel checks below, so a failure can be looked
    // up in the very image that was tested.
    const QImage seen = window->grab().toImage();
    const QString shots = qEnvironmentVariable("STIKORA_SCREENSHOTS");
    if (!shots.isEmpty())
        seen.save(shots + QStringLiteral("/refused-form-%1.png")
                              .arg(dark ? QStringLiteral("dark") : QStringLiteral("light")));
    // The edges of both refused boxes, half-way down.
    auto* nameBox = F.Control(QStringLiteral("ctlQFrame0"))->findChild<QPlainTextEdit*>();
    // The casts give both pointers one type, which the braced list needs for its element type to
    // be deduced.
    for (QWidget* box : {static_cast<QWidget*>(nameBox), static_cast<QWidget*>(sizeBox)}) {
        const QPoint edge = box->mapTo(window, QPoint(1, box->height() / 2));
        const QRgb pixel = seen.pixel(edge);
        QVERIFY2(qRed(pixel) - qMax(qGreen(pixel), qBlue(pixel)) > 80,
                 qPrintable(box->objectName() + QStringLiteral(": %1").arg(pixel, 8, 16)));
    }
    // Left of OK's face, half-way down: the focus mark, clear of the button bar's colour.
    const QPoint mark = ok->mapTo(window, QPoint(1, ok->height() / 2));
    // Three pixels to the left of the button, where the bar shows. The mark is compared with this
    // sampled colour and not with a fixed one, so the same check works in both looks.
    const QRgb bar = seen.pixel(ok->mapTo(window, QPoint(-3, ok->height() / 2)));
    QVERIFY2(Apart(seen.pixel(mark), bar) > 150,
             qPrintable(QStringLiteral("%1 on %2").arg(seen.pixel(mark), 8, 16).arg(bar, 8, 16)));
}

// Supplies a main() that creates the QApplication the widgets need. The moc include after it is
// required because a Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestInputValidation)
#include "test_input_validation.moc"
