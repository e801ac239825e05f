/*
 * Builds the control for each kind of form input, reads its content back into the parameter and
 * tells whether nothing was entered. A kind is a constexpr descriptor of function pointers and
 * flags, and a table indexed by the parameter type leads to it. Create makes and fills the
 * control; Read and IsMissing later receive that same control and mostly cast it unchecked, so a
 * control must only be handed to the kind that made it. Many signal handlers keep a pointer to the
 * parameter, which must therefore stay at its address while the control lives. Compound kinds
 * place two fields on a panel, where a helper object arranges them and lets them be found again.
 */
#include "dialogs/as_input_kinds.h"

#include "data/field_value.h"
#include "dialogs/as_dialog_form_metrics.h"
#include "dialogs/as_input_controls.h"
#include "dialogs/as_input_page.h"
#include "dialogs/controls/as_button.h"
#include "dialogs/controls/as_color_button.h"
#include "dialogs/controls/as_number_edit.h"
#include "dialogs/controls/as_picture_view.h"
#include "dialogs/controls/as_switch.h"
#include "dialogs/controls/as_wheel_guard.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

using enum TAsInputParamType;
using namespace AsDialogMetrics;

namespace {

// A label whose colour equals this one counts as having no colour of its own and takes the form's
// text colour.
constexpr QRgb kDefaultLabelColor = kBlack;
constexpr int kEditHeight = 36;
// Height of the frame around a single line of text; CreateText adds one line spacing for each
// further line.
constexpr int kTextFrameHeight = 35;
constexpr int kTextFrameMaxLines = 5;
// A compound input's panel, and a picture's tool bar.
constexpr int kPanelHeight = 50;
constexpr int kToolBarHeight = 50;
// The barcode picture among the host's detail icons.
constexpr int kBarcodeImage = 8;

// Lays out the two captions and fields of a compound input side by side, each half
// of the panel wide (the second field `narrower` less), now and whenever the panel
// changes width. It also names the two fields for whoever reads them.
class TTwinLayout : public QObject {
    Q_OBJECT
public:
    // The panel becomes the parent, so this object is deleted with it and needs no other owner.
    // Both captions must already have their final height, because the fields are placed below them
    // by that height.
    TTwinLayout(QWidget* panel, QLabel* first, QLabel* second, QWidget* field1, QWidget* field2,
                int narrower, int fieldHeight)
        : QObject(panel), FFirst(first), FSecond(second), FField1(field1), FField2(field2),
          FNarrower(narrower), FFieldHeight(fieldHeight) {
        panel->installEventFilter(this);
        // The panel was sized before the filter was installed, so the first placement cannot wait
        // for a resize event.
        Place(panel->width());
    }

    QWidget* Field1() const { return FField1; }
    QWidget* Field2() const { return FField2; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            Place(static_cast<QWidget*>(watched)->width());
        // The event is only observed; returning true would keep it from the panel.
        return false;
    }

private:
    // Each step reads geometry set by the one before, so the order matters. For a panel 400 wide
    // with FNarrower 15, half is 200: the first caption and field are 200 wide, the second column
    // starts at 202, and the second field is 200 - 15 = 185 wide.
    void Place(int width) {
        const int half = width / 2;
        FFirst->setGeometry(0, 0, half, FFirst->height());
        FSecond->setGeometry(FFirst->width() + 2, 0, half, FSecond->height());
        FField1->setGeometry(0, FFirst->height() + 2, FFirst->width(), FFieldHeight);
        FField2->setGeometry(FField1->width() + 2, FSecond->height() + 2,
                             FField1->width() - FNarrower, FFieldHeight);
    }

    QLabel* FFirst;
    QLabel* FSecond;
    QWidget* FField1;
    QWidget* FField2;
    int FNarrower;
    int FFieldHeight;
};

// White space alone counts as blank, so a few spaces do not pass as an entry.
bool Blank(const QString& text) {
    return text.trimmed().isEmpty();
}

// Whether the parameter reports its changes (a fill target or a change handler).
bool Notifies(const TAsInputParam& param) {
    // FillControl is dereferenced without a test, so it must point to an object even for a
    // parameter without a fill target; an empty ParamName there means that there is none.
    return !param.FillControl->ParamName.isEmpty() || bool(param.OnTextChange);
}

// Range and decimals are set here, before the callers put in a value, so the box already has its
// limits when the number arrives.
TAsNumberEdit* NewNumberEdit(QWidget* owner, const TAsInputParam& param, int decimals) {
    auto* box = new TAsNumberEdit(owner);
    box->SetRange(param.Min, param.Max);
    box->SetDecimals(decimals);
    return box;
}

// The value shown by a number box; a value that is not a number leaves it empty.
void SetInitialNumber(TAsNumberEdit* box, const QVariant& value, bool selectAll) {
    // A null value is left out before the conversion, so that the box stays empty.
    if (value.isNull())
        return;
    // Text is accepted when it converts as a whole: "12.5" shows 12.5, while "abc" clears ok and
    // leaves the box empty instead of showing 0.
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        return;
    box->SetValue(number);
    // Puts the caret after the last digit without selecting; the selection, when wanted, follows
    // as a separate step.
    box->end(false);
    if (selectAll)
        box->selectAll();
}

// An empty box gives a null value rather than 0, so "nothing entered" stays distinct from an
// entered zero.
QVariant NumberValue(const TAsNumberEdit* box) {
    const std::optional<double> value = box->Value();
    return value ? QVariant(*value) : QVariant();
}

// A date edit has no empty state, so a null or unreadable value opens with today's date, and
// reading the box back yields that date even if the user never touched it.
QDateEdit* NewDateEdit(QWidget* owner, const QVariant& value) {
    auto* box = new QDateEdit(owner);
    KeepValueUnderPassingWheel(box);
    box->setCalendarPopup(true);
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    const QDate date = InputDateValue(value);
    box->setDate(date.isValid() ? date : QDate::currentDate());
    return box;
}

// The date is returned as a QDateTime at midnight, a form that InputDateValue accepts again when
// the value is shown the next time.
QVariant DateValue(const QDateEdit* box) {
    return QDateTime(box->date(), QTime(0, 0));
}

QToolButton* NewToolButton(QWidget* owner, const QString& name, QStyle::StandardPixmap icon) {
    auto* button = new QToolButton(owner);
    button->setObjectName(name);
    // Without a focus policy of its own the button leaves the focus in the field being edited when
    // it is clicked.
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(owner->style()->standardIcon(icon));
    button->setIconSize(QSize(32, 32));
    button->resize(kToolButtonSize, kToolButtonSize);
    return button;
}

// A click handler of the caller, given the clicked control.
void CallClickHandler(const TAsInputParam* param, QWidget* sender) {
    // The handler is looked up at the click, not when the control is built, so one assigned later
    // is still called; without one the click has no effect here.
    if (param->OnClickWithSender)
        CallGuarded([&] { param->OnClickWithSender(sender); });
}

// --- The kinds, in the order of TAsInputParamType.

QWidget* CreateLabel(const TAsInputBuild& build, TAsInputParam& param, int, QLabel*, int&) {
    auto* label = new QLabel(FieldValue::ToText(param.Value), build.Parent);
    label->setWordWrap(true);
    // The font has to be set before the label is measured below, because the line breaks and the
    // height depend on it.
    SetInputFont(label, build.Font,
                 param.Color != kDefaultLabelColor ? param.Color : build.TextColor);
    // A wrapped text needs more height the narrower it is, so the height is asked for at the final
    // width; the size hint is the lower limit.
    label->resize(build.Width,
                  qMax(label->heightForWidth(build.Width), label->sizeHint().height()));
    return label;
}

// The control handed back is the frame, not the text box inside it. The reading, checking and
// focus functions therefore go through TextBox to reach the box.
QWidget* CreateText(const TAsInputBuild& build, TAsInputParam& param, int index, QLabel*, int&) {
    auto* frame = new QFrame(build.Parent);
    frame->setObjectName(QStringLiteral("frmText%1").arg(index));
    // A plain outline in WindowText, not a style sheet: a style sheet would cut the
    // text box off from the form's palette (the dark look's entry face).
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame->setLineWidth(1);
    QPalette outline = frame->palette();
    outline.setColor(QPalette::WindowText, QColor::fromRgba(kSilver));
    frame->setPalette(outline);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* memo = new QPlainTextEdit(frame);
    memo->setObjectName(QStringLiteral("memText%1").arg(index));
    memo->setFrameShape(QFrame::NoFrame);
    // With wrapping off, a block of the document takes exactly one line on the screen, which lets
    // the block count below serve as the line count.
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab goes on to the next input, as in every other box of the form.
    memo->setTabChangesFocus(true);
    SetInputFont(memo, build.Font, build.TextColor);
    layout->addWidget(memo);
    // The text must be in the box before its blocks are counted; an empty box still counts as one
    // block.
    SetInitialText(memo, param.Value, param.AutoSelectText);
    // A value of several lines shows them, up to a few, then scrolls.
    const int lines = std::min(memo->blockCount(), kTextFrameMaxLines);
    // One line gives the bare frame height of 35. With a line spacing of 16, three lines give 35 +
    // 2 * 16 = 67, and five or more stop at 35 + 4 * 16 = 99.
    frame->resize(build.Width,
                  kTextFrameHeight + (lines - 1) * memo->fontMetrics().lineSpacing());
    return frame;
}

// Finds the box that CreateText placed in the frame. For a control without such a box the result
// is null, and the callers use it untested.
QPlainTextEdit* TextBox(QWidget* frame) {
    return frame->findChild<QPlainTextEdit*>();
}

void ReadText(TAsInputParam& param, QWidget* control) {
    param.Value = TextBox(control)->toPlainText();
}

bool TextMissing(QWidget* control) {
    return Blank(TextBox(control)->toPlainText());
}

// Focus and glow belong to the box that is typed into, not to the frame around it.
QWidget* TextInner(QWidget* control) {
    return TextBox(control);
}

// The given colour applies to the dark theme only. Otherwise 0 is passed, which tells SetInputFont
// to leave the text colour alone.
QLineEdit* NewLineEdit(const TAsInputBuild& build, QRgb darkTextColor) {
    auto* box = new QLineEdit(build.Parent);
    SetInputFont(box, build.Font, build.DarkTheme ? darkTextColor : 0);
    box->resize(build.Width, kEditHeight);
    return box;
}

// The buttons are children of the line edit and lie on its right end, so they move and vanish with
// it. They are placed from right to left.
QWidget* CreateSearchBox(const TAsInputBuild& build, TAsInputParam& param, int index, QLabel*,
                         int&) {
    QLineEdit* box = NewLineEdit(build, kWhite);
    SetInitialText(box, param.Value, param.AutoSelectText);
    // 36 - 6 = 30, which leaves three pixels above and below a button placed at y = 3.
    const int side = kEditHeight - 6;
    auto newButton = [&](const QString& name, int x) {
        auto* button = new TAsButton(box);
        button->setObjectName(name);
        button->setFocusPolicy(Qt::NoFocus);
        // The face colour first: it is taken when the style is applied.
        button->SetBackColor(build.DarkTheme ? build.DarkThemeColor : kWhite);
        button->SetThemeStyle(TAsButtonStyle::bsStroke);
        button->SetPressEffect(TAsPressEffect::peInnerGlow);
        button->SetColor(build.Color);
        button->setGeometry(x, 3, side, side);
        auto* opacity = new QGraphicsOpacityEffect(button);
        opacity->setOpacity(0.7);
        button->setGraphicsEffect(opacity);
        return button;
    };
    TAsInputPage* page = &build.Page;
    // The left edge of the leftmost button so far. For a width of 300 the clear button starts at
    // 300 - 30 - 3 = 267, and a barcode button at 267 - 32 = 235.
    int right = build.Width - side - 3;
    TAsButton* clear = newButton(QStringLiteral("btnClear%1").arg(index), right);
    clear->SetText(QStringLiteral("X"));
    clear->SetTextFont(build.Font);
    // The page is the context object of the connection, so the handler is dropped when either the
    // page or the button is destroyed.
    QObject::connect(clear, &TAsButton::Clicked, page, [page, box] { page->ClearSearchBox(box); });
    // The barcode button is an option of the search box, switched on by the parameter's tag.
    if (param.TagOn()) {
        right -= side + 2;
        TAsButton* scan = newButton(QStringLiteral("btnBarcode%1").arg(index), right);
        scan->SetImages(build.Images);
        scan->SetImageIndex(kBarcodeImage);
        scan->SetGlyphPosition(TAsGlyphPosition::gpTop);
        scan->SetInvertGlyph(build.DarkTheme);
        QObject::connect(scan, &TAsButton::Clicked, page, [page, box] { page->ScanBarcode(box); });
    }
    // Keeps the text from running under the buttons: in the example of width 300 the margin is 33
    // with the clear button alone and 65 with both.
    box->setTextMargins(0, 0, build.Width - right, 0);

    TAsInputParam* p = &param;
    // Connected after the initial text was set, so filling the box is not reported as a change.
    // The test is made once, here; a change handler assigned later would not be connected.
    if (Notifies(param))
        QObject::connect(box, &QLineEdit::textChanged, page,
                         [page, p, box] { page->TextChanged(p, box); });
    // As with the change handler, only a handler present at building time gets a connection.
    if (param.OnEnterKey)
        QObject::connect(box, &QLineEdit::returnPressed, page,
                         [page, p, box] { page->EnterPressed(p, box->text()); });
    return box;
}

// Unlike the search box it has no buttons and reports neither changes nor the Enter key; its text
// is read at the end through ReadLineEdit.
QWidget* CreatePassword(const TAsInputBuild& build, TAsInputParam& param, int, QLabel*, int&) {
    QLineEdit* box = NewLineEdit(build, kSilver);
    box->setEchoMode(QLineEdit::Password);
    SetInitialText(box, param.Value, param.AutoSelectText);
    return box;
}

void ReadLineEdit(TAsInputParam& param, QWidget* control) {
    // The text is stored as typed, blanks included; trimming is done for the missing check alone.
    param.Value = static_cast<QLineEdit*>(control)->text();
}

bool LineEditMissing(QWidget* control) {
    return Blank(static_cast<QLineEdit*>(control)->text());
}

// Shared by the whole-number and the decimal kind, which differ only in the number of decimals.
QWidget* CreateNumber(const TAsInputBuild& build, TAsInputParam& param, int decimals) {
    auto* box = NewNumberEdit(build.Parent, param, decimals);
    SetInputFont(box, build.Font, build.TextColor);
    box->resize(build.Width, kEditHeight);
    SetInitialNumber(box, param.Value, param.AutoSelectText);
    TAsInputPage* page = &build.Page;
    TAsInputParam* p = &param;
    // Connected without asking Notifies, so the page is told of each change whatever the parameter
    // wants. The initial number is already in the box and causes no call.
    QObject::connect(box, &QLineEdit::textChanged, page,
                     [page, p] { page->StartTextChangeNotification(p); });
    return box;
}

// No decimals are allowed in the box, yet ReadNumber still stores the result as a double, as for
// the decimal kind.
QWidget* CreateInteger(const TAsInputBuild& build, TAsInputParam& param, int, QLabel*, int&) {
    return CreateNumber(build, param, 0);
}

QWidget* CreateFloat(const TAsInputBuild& build, TAsInputParam& param, int, QLabel*, int&) {
    return CreateNumber(build, param, 2);
}

void ReadNumber(TAsInputParam& param, QWidget* control) {
    param.Value = NumberValue(static_cast<TAsNumberEdit*>(control));
}

QWidget* CreateDateTime(const TAsInputBuild& build, TAsInputParam& param, int, QLabel*, int&) {
    auto* box = NewDateEdit(build.Parent, param.Value);
    // Reached by Tab, not taken by a passing tap.
    box->setFocusPolicy(Qt::TabFocus);
    SetInputFont(box, build.Font, build.TextColor);
    box->resize(build.Width, kEditHeight);
    return box;
}

void ReadDateTime(TAsInputParam& param, QWidget* control) {
    param.Value = DateValue(static_cast<QDateEdit*>(control));
}

// The switch shows the parameter's name itself, so the separate caption is hidden and the row
// position y, shared with the caller, is moved up.
QWidget* CreateCheckBox(const TAsInputBuild& build, TAsInputParam& param, int, QLabel* caption,
                        int& y) {
    auto* check = new TAsSwitch(build.Parent);
    check->setText(param.Name);
    check->setFocusPolicy(Qt::TabFocus);
    SetInputFont(check, build.BoldFont, build.TextColor);
    check->resize(build.Width, qMax(check->height(), check->sizeHint().height()));
    // A null value leaves the switch in its initial state. This is done before the click handler
    // is set, so opening the form cannot call the handler.
    if (!param.Value.isNull())
        check->SetChecked(param.Value.toBool());
    caption->hide();
    // Uses the height just set by the resize, so it has to come after it.
    y -= check->height();
    TAsInputParam* p = &param;
    check->SetOnClick([p](TAsSwitch* sender) { CallClickHandler(p, sender); });
    return check;
}

void ReadCheckBox(TAsInputParam& param, QWidget* control) {
    // Writes a bool in either state, so a parameter that was null before is no longer null after
    // reading.
    param.Value = static_cast<TAsSwitch*>(control)->Checked();
}

QWidget* CreateComboBox(const TAsInputBuild& build, TAsInputParam& param, int index, QLabel*,
                        int&) {
    auto* combo = new QComboBox(build.Parent);
    // Reached by Tab (the arrow keys then choose), not taken by a tap that opens the list.
    combo->setFocusPolicy(Qt::TabFocus);
    KeepValueUnderPassingWheel(combo);
    SetInputFont(combo, build.Font, build.TextColor);
    combo->resize(build.Width, kToolButtonSize);
    // Comes before the choice of the current entry, which is searched for among these entries. An
    // unreadable list source raises its error from here, with the combo already owned by its
    // parent.
    FillComboEntries(combo, param);
    // Index -1 means that nothing is chosen. It results from a null value and also from findText
    // when no entry has the text, and ComboBoxMissing then reports the input as missing.
    combo->setCurrentIndex(param.Value.isNull() ? -1
                                                : combo->findText(FieldValue::ToText(param.Value)));
    if (param.ShowsListPicker()) {
        QToolButton* search = NewToolButton(combo, QStringLiteral("btnSearch%1").arg(index),
                                            QStyle::SP_FileDialogContentsView);
        // The combo is exactly as high as the button, so the button covers its right end in full.
        search->move(build.Width - kToolButtonSize, 0);
        TAsInputPage* page = &build.Page;
        TAsInputParam* p = &param;
        QObject::connect(search, &QToolButton::clicked, page,
                         [page, p, combo] { page->OnComboBoxSearchButtonClick(p, combo); });
    }
    // Filling the list and setting the current entry both change the index, so the connection is
    // made after them; otherwise building the form would be reported as a choice.
    if (Notifies(param)) {
        TAsInputParam* p = &param;
        TAsInputPage* page = &build.Page;
        QObject::connect(combo, &QComboBox::currentIndexChanged, page,
                         [page, p, combo] { page->ListChanged(p, combo); });
    }
    return combo;
}

void ReadComboBox(TAsInputParam& param, QWidget* control) {
    auto* combo = static_cast<QComboBox*>(control);
    // With nothing chosen the parameter keeps its former value. When the entries are keyed, the
    // key is stored instead of the visible text.
    if (combo->currentIndex() >= 0)
        param.Value = param.TagOn() ? combo->currentData().toString() : combo->currentText();
}

bool ComboBoxMissing(QWidget* control) {
    return static_cast<QComboBox*>(control)->currentIndex() < 0;
}

QWidget* CreateRadioButton(const TAsInputBuild& build, TAsInputParam& param, int, QLabel* caption,
                           int& y) {
    // Qt makes radio buttons with the same parent exclude one another, so those built on one
    // parent act as a single group.
    auto* radio = new QRadioButton(param.Name, build.Parent);
    radio->setFocusPolicy(Qt::TabFocus);
    SetInputFont(radio, build.Font, build.TextColor);
    radio->resize(build.Width, radio->sizeHint().height());
    if (!param.Value.isNull())
        radio->setChecked(param.Value.toBool());
    // The button carries the name as its own text, so the caption goes and y is moved up, as for
    // the switch.
    caption->hide();
    y -= radio->height();
    TAsInputParam* p = &param;
    // The clicked signal comes from a click, not from setChecked, so the initial state does not
    // call the handler.
    QObject::connect(radio, &QAbstractButton::clicked, &build.Page,
                     [p, radio] { CallClickHandler(p, radio); });
    return radio;
}

void ReadRadioButton(TAsInputParam& param, QWidget* control) {
    param.Value = static_cast<QRadioButton*>(control)->isChecked();
}

// The tool bar is a child of the view and lies over the top of the picture. It is built even when
// it stays hidden, as the connections below need its buttons.
QWidget* CreatePicture(const TAsInputBuild& build, TAsInputParam& param, int index, QLabel*, int&) {
    auto* picture = new TAsPictureView(build.Parent);
    picture->resize(build.Width, param.Height);
    if (!param.ValueBytes.isEmpty())
        picture->SetPicture(QImage::fromData(param.ValueBytes));
    auto* tools = new QWidget(picture);
    tools->setObjectName(QStringLiteral("pnlPictureTools%1").arg(index));
    // A child widget paints no background of its own by default; without this the white set in the
    // palette would not appear.
    tools->setAutoFillBackground(true);
    QPalette palette = tools->palette();
    palette.setColor(QPalette::Window, Qt::white);
    tools->setPalette(palette);
    auto* opacity = new QGraphicsOpacityEffect(tools);
    // The effect covers the bar together with its buttons, so the picture shows through both.
    opacity->setOpacity(0.6);
    tools->setGraphicsEffect(opacity);
    tools->setGeometry(0, 0, build.Width, kToolBarHeight);
    // The tag has three uses here: off hides the whole bar, on hides only the load button further
    // down, and otherwise all tools are shown.
    tools->setVisible(!param.TagOff());
    // The order of the entries is the order of the buttons from left to right.
    const struct {
        const char* role;
        QStyle::StandardPixmap icon;
    } roles[] = {{"Clear", QStyle::SP_LineEditClearButton},
                 {"Load", QStyle::SP_DirOpenIcon},
                 {"Camera", QStyle::SP_DesktopIcon},
                 {"Draw", QStyle::SP_FileDialogDetailedView}};
    // Starts the row so that its last button ends at the right edge: four entries begin four
    // button widths before it.
    int x = build.Width - int(std::size(roles)) * kToolButtonSize;
    for (const auto& role : roles) {
        QToolButton* button = NewToolButton(
            tools, QStringLiteral("btnPicture%1%2").arg(QLatin1String(role.role)).arg(index),
            role.icon);
        button->move(x, (kToolBarHeight - kToolButtonSize) / 2);
        x += kToolButtonSize;
    }
    // Finds a button by the name it was given in the loop above. The role must be spelled as in
    // the table, since a misspelt one yields null, which is then used untested.
    auto tool = [tools, index](const char* role) {
        return tools->findChild<QToolButton*>(
            QStringLiteral("btnPicture%1%2").arg(QLatin1String(role)).arg(index));
    };
    TAsInputPage* page = &build.Page;
    // The picture tools pass the input's index to the page, neither the parameter nor the view.
    QObject::connect(tool("Clear"), &QToolButton::clicked, page,
                     [page, index] { page->ClearPicture(index); });
    QObject::connect(tool("Load"), &QToolButton::clicked, page,
                     [page, index] { page->OnSelectImageFile(index); });
    QObject::connect(tool("Camera"), &QToolButton::clicked, page,
                     [page, index] { page->OnTakePhoto(index); });
    QObject::connect(tool("Draw"), &QToolButton::clicked, page,
                     [page, index] { page->OnSelectImageDraw(index); });
    // There is no layout on the bar, so the other buttons keep their places and a gap stays where
    // this one was.
    if (param.TagOn())
        tool("Load")->hide();
    // The tools stay at the picture's right end when the form is re-laid at another width.
    KeepChildrenRightAnchored(tools);
    return picture;
}

void ReadPicture(TAsInputParam& param, QWidget* control) {
    // The picture is encoded anew even when it was not changed, so the bytes may differ from those
    // it was loaded from. Without a picture they become empty.
    param.ValueBytes = JpegBytes(static_cast<TAsPictureView*>(control)->Picture());
}

// An image that holds nothing has width 0, so no separate flag is needed.
bool PictureMissing(QWidget* control) {
    return static_cast<TAsPictureView*>(control)->Picture().width() == 0;
}

QWidget* CreateFile(const TAsInputBuild& build, TAsInputParam&, int, QLabel*, int&) {
    auto* button = new TAsButton(build.Parent);
    button->SetText(QStringLiteral("..."));
    button->SetTextFont(build.Font);
    button->SetColor(kSilver);
    button->SetThemeStyle(TAsButtonStyle::bsStroke);
    button->setFocusPolicy(Qt::TabFocus);
    // Starts empty, so the input counts as missing until a path is put here; ReadFile later takes
    // the path from the same property.
    button->setProperty("tagString", QString());
    button->resize(build.Width, kButtonHeight);
    TAsInputPage* page = &build.Page;
    QObject::connect(button, &TAsButton::Clicked, page,
                     [page, button] { page->OnSelectFileButtonClick(button); });
    return button;
}

void ReadFile(TAsInputParam& param, QWidget* control) {
    const QString path = control->property("tagString").toString();
    QFile file(path);
    // ValueBytes is replaced only when the path names an existing file that can be opened. In the
    // other cases it keeps what it held, and no error is raised. The whole file is read into
    // memory.
    if (!path.isEmpty() && QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly))
        param.ValueBytes = file.readAll();
}

// A file or button input holds its chosen value in its "tagString".
bool TagStringMissing(QWidget* control) {
    return Blank(control->property("tagString").toString());
}

QWidget* CreateColor(const TAsInputBuild& build, TAsInputParam& param, int, QLabel*, int&) {
    auto* button = new TAsColorButton(build.Parent);
    // For a colour input this property carries the parameter's name, not a chosen value as with a
    // file or button input.
    button->setProperty("tagString", param.Name);
    bool ok = false;
    // Read as 64 bits because an opaque colour does not fit a signed 32-bit number: 0xFFC0C0C0 is
    // 4290822336. The cast to quint32 also accepts the same bits stored as the negative number
    // -4144960.
    const qint64 color = param.Value.toLongLong(&ok);
    if (ok)
        button->SetColor(QColor::fromRgba(QRgb(quint32(color))));
    button->resize(build.Width, kButtonHeight);
    TAsInputPage* page = &build.Page;
    QObject::connect(button, &QPushButton::clicked, page,
                     [page, button] { page->OnColorButtonClick(button); });
    return button;
}

void ReadColor(TAsInputParam& param, QWidget* control) {
    // Stored as an unsigned number with the alpha part included, which CreateColor turns back into
    // the same colour.
    param.Value = quint32(static_cast<TAsColorButton*>(control)->Color().rgba());
}

QWidget* CreateListView(const TAsInputBuild& build, TAsInputParam& param, int, QLabel*, int&) {
    auto* list = new QListWidget(build.Parent);
    SetInputFont(list, build.Font, build.TextColor);
    // At most one row can be selected, so reading the first selected row is enough.
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->resize(build.Width, param.Height);
    FillListRows(list, param);
    TAsInputPage* page = &build.Page;
    TAsInputParam* p = &param;
    // The page receives the row's visible text, even in a keyed list; the key is only used when
    // the value is read.
    QObject::connect(list, &QListWidget::itemClicked, page,
                     [page, p](QListWidgetItem* row) { page->ListRowClicked(p, row->text()); });
    return list;
}

void ReadListView(TAsInputParam& param, QWidget* control) {
    const QList<QListWidgetItem*> rows = static_cast<QListWidget*>(control)->selectedItems();
    // Without a selected row the parameter keeps its former value. In a keyed list the row's key
    // is stored, otherwise its text.
    if (!rows.isEmpty())
        param.Value =
            param.TagOn() ? rows.first()->data(kInputKeyRole).toString() : rows.first()->text();
}

bool ListViewMissing(QWidget* control) {
    return static_cast<QListWidget*>(control)->selectedItems().isEmpty();
}

QWidget* CreateSeperatorLine(const TAsInputBuild& build, TAsInputParam&, int index, QLabel*, int&) {
    auto* line = new QFrame(build.Parent);
    line->setObjectName(QStringLiteral("frmLine%1").arg(index));
    // The leading dot limits the rule to QFrame itself and leaves out classes derived from it.
    line->setStyleSheet(QStringLiteral(".QFrame { border: none; border-top: 1px solid "
                                       "#C0C0C0; background: transparent; }"));
    // Only the top border is drawn, so the rest of the 13 pixels is empty space below the line.
    line->resize(build.Width, 13);
    return line;
}

// The two fields of a compound input, made by the kind on the panel.
using TFieldsMaker = std::pair<QWidget*, QWidget*> (*)(QWidget* panel, const TAsInputParam&);

// Builds what the compound kinds share: the panel, two captions and the object that arranges them.
// The fields come from makeFields, a plain function pointer, so the lambdas passed in cannot
// capture anything and get panel and parameter as arguments.
QWidget* CreateTwin(const TAsInputBuild& build, TAsInputParam& param, QLabel* caption, int& y,
                    TFieldsMaker makeFields, int narrower) {
    auto* panel = new QWidget(build.Parent);
    // Sized before the layout object is made, which takes the width for its first placement from
    // the panel.
    panel->resize(build.Width, kPanelHeight);
    caption->hide();
    // The two captions on the panel stand in for the hidden one, so the row moves up by the height
    // it would have taken.
    y -= caption->height();
    const int half = build.Width / 2;
    auto newLabel = [&](const QString& text, int x) {
        auto* label = new QLabel(text, panel);
        // Font and colours are copied from the hidden caption, so that both captions look like
        // those of the other inputs.
        label->setFont(caption->font());
        label->setPalette(caption->palette());
        label->setGeometry(x, 0, half, caption->height());
        return label;
    };
    QLabel* first = newLabel(param.Name, 0);
    QLabel* second = newLabel(param.Name2, first->width() + 2);
    // The fields get what the captions leave of the panel: with a caption 18 high, 50 - (18 + 2) =
    // 30.
    const int fieldHeight = kPanelHeight - (first->height() + 2);
    const auto [field1, field2] = makeFields(panel, param);
    for (QWidget* field : {field1, field2})
        SetInputFont(field, build.Font, build.TextColor);
    // Not kept in a variable: the panel owns it, and TwinFields finds it among the panel's
    // children.
    new TTwinLayout(panel, first, second, field1, field2, narrower, fieldHeight);
    return panel;
}

std::pair<QWidget*, QWidget*> TwinNumbers(QWidget* panel, const TAsInputParam& param,
                                          int decimals) {
    auto* number1 = NewNumberEdit(panel, param, decimals);
    auto* number2 = NewNumberEdit(panel, param, decimals);
    number1->setObjectName(QStringLiteral("txt") + param.Name);
    number2->setObjectName(QStringLiteral("txt") + param.Name2);
    // The first value decides for both fields: when it is null, the second stays empty too, even
    // if Value2 holds a number.
    if (!param.Value.isNull()) {
        SetInitialNumber(number1, param.Value, param.AutoSelectText);
        SetInitialNumber(number2, param.Value2, param.AutoSelectText);
    }
    return {number1, number2};
}

QWidget* CreateDoubleFloat(const TAsInputBuild& build, TAsInputParam& param, int, QLabel* caption,
                           int& y) {
    return CreateTwin(
        build, param, caption, y,
        [](QWidget* panel, const TAsInputParam& p) { return TwinNumbers(panel, p, 2); }, 0);
}

QWidget* CreateDoubleInteger(const TAsInputBuild& build, TAsInputParam& param, int, QLabel* caption,
                             int& y) {
    return CreateTwin(
        build, param, caption, y,
        [](QWidget* panel, const TAsInputParam& p) { return TwinNumbers(panel, p, 0); }, 0);
}

QWidget* CreateDoubleText(const TAsInputBuild& build, TAsInputParam& param, int, QLabel* caption,
                          int& y) {
    QWidget* panel = CreateTwin(
        build, param, caption, y,
        [](QWidget* panel, const TAsInputParam& p) -> std::pair<QWidget*, QWidget*> {
            auto* edit1 = new QLineEdit(panel);
            auto* edit2 = new QLineEdit(panel);
            edit1->setObjectName(QStringLiteral("edt") + p.Name);
            edit2->setObjectName(QStringLiteral("edt") + p.Name2);
            // A hint for on-screen keyboards only; the fields still accept any text.
            for (QLineEdit* edit : {edit1, edit2})
                edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            if (!p.Value.isNull()) {
                SetInitialText(edit1, p.Value, p.AutoSelectText);
                SetInitialText(edit2, p.Value2, p.AutoSelectText);
            }
            return {edit1, edit2};
        },
        0);
    // The initial texts were set while the panel was made, so they are not reported. Both fields
    // pass the same parameter, and the edit handed along tells the page which one changed.
    if (Notifies(param)) {
        TAsInputPage* page = &build.Page;
        TAsInputParam* p = &param;
        for (QLineEdit* edit : panel->findChildren<QLineEdit*>())
            QObject::connect(edit, &QLineEdit::textChanged, page,
                             [page, p, edit] { page->TextChanged(p, edit); });
    }
    return panel;
}

QWidget* CreateFloatAndDate(const TAsInputBuild& build, TAsInputParam& param, int, QLabel* caption,
                            int& y) {
    // The date field is a little narrower than the number beside it.
    return CreateTwin(
        build, param, caption, y,
        [](QWidget* panel, const TAsInputParam& p) -> std::pair<QWidget*, QWidget*> {
            auto* number = NewNumberEdit(panel, p, 2);
            number->setObjectName(QStringLiteral("dtf") + p.Name);
            // Without a number the second value is ignored and the date opens with today.
            auto* date = NewDateEdit(panel, p.Value.isNull() ? QVariant() : p.Value2);
            date->setObjectName(QStringLiteral("dt") + p.Name2);
            SetInitialNumber(number, p.Value, p.AutoSelectText);
            return {number, date};
        },
        15);
}

// The first field's text, and the second's text or date.
void ReadTwin(TAsInputParam& param, QWidget* control) {
    // Depends on the panel having been made by CreateTwin; for another control both fields would
    // be null.
    const auto [first, second] = TwinFields(control);
    // Number boxes are line edits too, so this cast serves all compound kinds. Their numbers are
    // thus stored as text, unlike the double that ReadNumber stores for a single number.
    param.Value = static_cast<QLineEdit*>(first)->text();
    if (auto* date = qobject_cast<QDateEdit*>(second))
        param.Value2 = DateValue(date);
    else
        param.Value2 = static_cast<QLineEdit*>(second)->text();
}

// The parameter's value is the button's text, so the kind has no Read that would overwrite it.
QWidget* CreateButton(const TAsInputBuild& build, TAsInputParam& param, int, QLabel*, int&) {
    auto* button = new QPushButton(FieldValue::ToText(param.Value), build.Parent);
    // Enter on the focused button presses it, as Space does.
    button->setAutoDefault(true);
    SetInputFont(button, build.Font, build.TextColor);
    // A button input counts as missing while this is blank. The click handler receives the button
    // and can set the property through it.
    button->setProperty("tagString", QString());
    button->resize(build.Width, kButtonHeight);
    TAsInputParam* p = &param;
    QObject::connect(button, &QAbstractButton::clicked, &build.Page,
                     [p, button] { CallClickHandler(p, button); });
    return button;
}

// Members not named keep the defaults of TAsInputKind, and those named have to follow its
// declaration order. A label has nothing to read or to check.
constexpr TAsInputKind kLabel{.Type = ipLabel, .Create = CreateLabel};
constexpr TAsInputKind kText{.Type = ipText,
                             .Create = CreateText,
                             .Read = ReadText,
                             .IsMissing = TextMissing,
                             .Inner = TextInner,
                             .TracksFocus = true,
                             .EnterStop = true};
// Search box and password are both plain line edits to the reader, so they share ReadLineEdit and
// LineEditMissing.
constexpr TAsInputKind kSearchBox{.Type = ipSearchBox,
                                  .Create = CreateSearchBox,
                                  .Read = ReadLineEdit,
                                  .IsMissing = LineEditMissing,
                                  .TracksFocus = true,
                                  .EnterStop = true,
                                  .SingleLine = true};
constexpr TAsInputKind kPassword{.Type = ipPassword,
                                 .Create = CreatePassword,
                                 .Read = ReadLineEdit,
                                 .IsMissing = LineEditMissing,
                                 .TracksFocus = true,
                                 .SingleLine = true};
constexpr TAsInputKind kInteger{.Type = ipInteger,
                                .Create = CreateInteger,
                                .Read = ReadNumber,
                                .Numbers = true,
                                .TracksFocus = true,
                                .SingleLine = true};
constexpr TAsInputKind kFloat{.Type = ipFloat,
                              .Create = CreateFloat,
                              .Read = ReadNumber,
                              .Numbers = true,
                              .TracksFocus = true,
                              .EnterStop = true,
                              .SingleLine = true};
// Has no IsMissing, because the date edit holds a date at all times.
constexpr TAsInputKind kDateTime{
    .Type = ipDateTime, .Create = CreateDateTime, .Read = ReadDateTime};
// A switch is on or off, and both are answers, so there is no missing check here or for the radio
// button.
constexpr TAsInputKind kCheckBox{
    .Type = ipCheckBox, .Create = CreateCheckBox, .Read = ReadCheckBox};
constexpr TAsInputKind kComboBox{.Type = ipComboBox,
                                 .Create = CreateComboBox,
                                 .Read = ReadComboBox,
                                 .IsMissing = ComboBoxMissing,
                                 .MissingText = "A choice is required"};
constexpr TAsInputKind kRadioButton{
    .Type = ipRadioButton, .Create = CreateRadioButton, .Read = ReadRadioButton};
constexpr TAsInputKind kPicture{.Type = ipPicture,
                                .Create = CreatePicture,
                                .Read = ReadPicture,
                                .IsMissing = PictureMissing,
                                .MissingText = "A picture is required"};
constexpr TAsInputKind kFile{.Type = ipFile,
                             .Create = CreateFile,
                             .Read = ReadFile,
                             .IsMissing = TagStringMissing,
                             .MissingText = "A file is required"};
constexpr TAsInputKind kColor{.Type = ipColor, .Create = CreateColor, .Read = ReadColor};
constexpr TAsInputKind kListView{.Type = ipListView,
                                 .Create = CreateListView,
                                 .Read = ReadListView,
                                 .IsMissing = ListViewMissing,
                                 .MissingText = "A choice is required"};
constexpr TAsInputKind kSeperatorLine{.Type = ipSeperatorLine, .Create = CreateSeperatorLine};
// Compound promises a panel made by CreateTwin: InputFocusTarget relies on it when it asks
// TwinFields for the first field.
constexpr TAsInputKind kDoubleFloat{.Type = ipDoubleFloat,
                                    .Create = CreateDoubleFloat,
                                    .Read = ReadTwin,
                                    .Compound = true,
                                    .Numbers = true,
                                    .TracksFocus = true,
                                    .EnterStop = true,
                                    .SingleLine = true};
constexpr TAsInputKind kDoubleInteger{.Type = ipDoubleInteger,
                                      .Create = CreateDoubleInteger,
                                      .Read = ReadTwin,
                                      .Compound = true,
                                      .Numbers = true,
                                      .TracksFocus = true,
                                      .SingleLine = true};
constexpr TAsInputKind kDoubleText{.Type = ipDoubleText,
                                   .Create = CreateDoubleText,
                                   .Read = ReadTwin,
                                   .Compound = true,
                                   .TracksFocus = true,
                                   .EnterStop = true,
                                   .SingleLine = true};
// The only kind with a missing check but no Read: the check looks at the "tagString", while the
// value stays the button's text.
constexpr TAsInputKind kButton{
    .Type = ipButton, .Create = CreateButton, .IsMissing = TagStringMissing};
constexpr TAsInputKind kFloatAndDate{.Type = ipFloatAndDate,
                                     .Create = CreateFloatAndDate,
                                     .Read = ReadTwin,
                                     .Compound = true,
                                     .Numbers = true,
                                     .TracksFocus = true,
                                     .SingleLine = true};

// Indexed by TAsInputParamType.
constexpr std::array<const TAsInputKind*, size_t(ipFloatAndDate) + 1> kKinds{
    &kLabel,       &kText,          &kSearchBox,  &kPassword, &kInteger,
    &kFloat,       &kDateTime,      &kCheckBox,   &kComboBox, &kRadioButton,
    &kPicture,     &kFile,          &kColor,      &kListView, &kSeperatorLine,
    &kDoubleFloat, &kDoubleInteger, &kDoubleText, &kButton,   &kFloatAndDate};
// Evaluated by the compiler, so two swapped entries stop the build. So does a missing entry: the
// table would end in a null pointer, which a constant expression cannot follow. The table's size
// comes from ipFloatAndDate, so a kind added after it needs a new size as well.
constexpr bool InKindOrder() {
    for (size_t i = 0; i < kKinds.size(); ++i)
        if (kKinds[i]->Type != TAsInputParamType(i))
            return false;
    return true;
}
static_assert(InKindOrder(), "one descriptor per input kind, in the order of the kinds");

} // namespace

// A type outside the table makes at() throw std::out_of_range; a negative one becomes a huge index
// and ends the same way.
const TAsInputKind& InputKind(TAsInputParamType type) {
    return *kKinds.at(size_t(type));
}

// Picks the widget that should take the focus: the first field of a compound input, the box inside
// a text frame, otherwise the control itself. For a compound input without its layout object the
// result is null.
QWidget* InputFocusTarget(const TAsInputParam& param, QWidget* control) {
    const TAsInputKind& kind = InputKind(param.ParamType);
    if (kind.Compound)
        return TwinFields(control).first;
    return kind.Inner ? kind.Inner(control) : control;
}

// Differs from InputFocusTarget for compound inputs: they have no Inner, so the whole panel is
// returned, not its first field.
QWidget* InputGlowTarget(const TAsInputParam& param, QWidget* control) {
    const TAsInputKind& kind = InputKind(param.ParamType);
    return kind.Inner ? kind.Inner(control) : control;
}

// Only direct children are searched, since the layout object hangs on the panel itself. The empty
// name matches an object of any name. A null control, or one that is not a compound panel, gives
// two null pointers, which callers must be ready for.
std::pair<QWidget*, QWidget*> TwinFields(const QWidget* control) {
    const auto* layout =
        control ? control->findChild<TTwinLayout*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!layout)
        return {nullptr, nullptr};
    return {layout->Field1(), layout->Field2()};
}

#include "as_input_kinds.moc"
