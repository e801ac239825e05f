/*
 * Builds the input form of the dialog host: one caption and one control per parameter, stacked on
 * a scrolling page. InputQuery stores the parameter list and callbacks, has BuildInputControls
 * create the page, then shows the host and starts the focus timer. BuildInputControls sizes the
 * box from the height PlaceInputControls returns and may run that pass twice, because a scroll bar
 * takes width from the page. PlaceInputControls walks the list with a running height H, which
 * CreateInputControl can lower for kinds that show their name themselves. Each control is written
 * back to its parameter and tagged with its index.
 */
#include "dialogs/as_dialog_form.h"

#include "data/field_value.h"
#include "dialogs/as_dialog.h"
#include "dialogs/as_input_controls.h"
#include "dialogs/as_rectangle.h"
#include "dialogs/controls/as_color_button.h"
#include "dialogs/controls/as_number_edit.h"
#include "dialogs/controls/as_picture_view.h"
#include "dialogs/controls/as_switch.h"
#include "dialogs/inner_glow_effect.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using enum TAsInputParamType;

namespace {

// A label parameter in this colour counts as having none of its own and takes the look's text
// colour instead.
constexpr QRgb kDefaultLabelColor = 0xFF000000;
constexpr QRgb kGlowColor = 0xFFFF0000;
constexpr int kEditHeight = 36;
// One line of text high; a text that is the form's sole input is stretched later by
// BuildInputControls.
constexpr int kTextFrameHeight = 35;
constexpr int kPanelHeight = 50;
constexpr int kToolBarHeight = 50;
// Also the height of a combo box, so that its search button fills it from top to bottom.
constexpr int kToolButtonSize = 48;
// Added to the box height when a text is the sole input and the host is not full screen.
constexpr int kSingleTextExtraHeight = 55;

// Lays out the two captions and fields of a compound input side by side, each half
// of the panel wide (the second field `narrower` less), now and whenever the panel
// changes width.
class TTwinLayout : public QObject {
public:
    // The panel becomes the parent and so deletes this object. The labels and fields must be
    // children of the same panel, because Place works in its coordinates.
    TTwinLayout(QWidget* panel, QLabel* first, QLabel* second, QWidget* field1, QWidget* field2,
                int narrower, int fieldHeight)
        : QObject(panel), FFirst(first), FSecond(second), FField1(field1), FField2(field2),
          FNarrower(narrower), FFieldHeight(fieldHeight) {
        // The filter sees later resizes only; the panel already has its first width, so the first
        // placing is done by hand.
        panel->installEventFilter(this);
        Place(panel->width());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Qt sends the resize event after the widget has taken its new size, so width() is already
        // the new one.
        if (event->type() == QEvent::Resize)
            Place(static_cast<QWidget*>(watched)->width());
        // False passes the event on, so the panel still handles its own resize.
        return false;
    }

private:
    // The captions go first because the fields take their widths from them. At width 300 each half
    // is 150: the second caption and field start at 152, and with FNarrower 15 the second field is
    // 135 wide. Caption heights are kept as they are; the fields start 2 pixels below them.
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

// Hands focus-in of the watched controls to a callback.
class TFocusWatcher : public QObject {
public:
    using TCallback = std::function<void(QWidget*)>;
    // Watches nothing by itself: each control to follow needs installEventFilter with this object.
    // It must therefore exist before the controls are created.
    TFocusWatcher(QObject* parent, TCallback callback)
        : QObject(parent), FCallback(std::move(callback)) {}

protected:
    // Filters run before the watched control handles the event, so the callback is called ahead of
    // the control's own focus handling. Returning false lets that handling go ahead.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn)
            if (auto* widget = qobject_cast<QWidget*>(watched))
                FCallback(widget);
        return false;
    }

private:
    TCallback FCallback;
};

// Reaches children at any depth, so a button inside a search box or a picture carries its
// parameter's index too. Children added after the call get no tag, so call it once the control is
// complete.
void SetTag(QWidget* control, int index) {
    control->setProperty("tag", index);
    for (QWidget* child : control->findChildren<QWidget*>())
        child->setProperty("tag", index);
}

// The limits come from the parameter, so the two boxes of a double number input share one Min and
// Max.
TAsNumberEdit* NewNumberEdit(QWidget* owner, const TAsInputParam& param, int decimals) {
    auto* box = new TAsNumberEdit(owner);
    box->SetRange(param.Min, param.Max);
    box->SetDecimals(decimals);
    return box;
}

// The value shown by a number box; a value that is not a number leaves it empty.
void SetInitialNumber(TAsNumberEdit* box, const QVariant& value, bool selectAll) {
    if (value.isNull())
        return;
    bool ok = false;
    // The conversion also takes numeric text: "12.5" gives 12.5, while "abc" clears ok and the box
    // keeps its initial state.
    const double number = value.toDouble(&ok);
    if (!ok)
        return;
    box->SetValue(number);
    // Moves the cursor behind the last digit without selecting; selectAll then replaces this where
    // the parameter asks for it.
    box->end(false);
    if (selectAll)
        box->selectAll();
}

// A QDateEdit cannot be empty, so a value that gives no valid date shows today's date. An input
// without a date thus looks the same as one set to today.
QDateEdit* NewDateEdit(QWidget* owner, const QVariant& value) {
    auto* box = new QDateEdit(owner);
    box->setCalendarPopup(true);
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    const QDate date = InputDateValue(value);
    box->setDate(date.isValid() ? date : QDate::currentDate());
    return box;
}

// Returns the button sized but not placed; the caller moves it. NoFocus keeps a click on it from
// taking the focus away from the field being edited.
QToolButton* NewToolButton(QWidget* owner, const QString& name, QStyle::StandardPixmap icon) {
    auto* button = new QToolButton(owner);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(owner->style()->standardIcon(icon));
    button->setIconSize(QSize(32, 32));
    button->resize(kToolButtonSize, kToolButtonSize);
    return button;
}

} // namespace

// Sets the host up, builds the form and shows it, in that order, because BuildInputControls reads
// FInputParams and can throw. Unless AutoDispose is set, the list stays the caller's and has to
// live at least until OnAccept runs, since the controls are built from it and FFocusedParam can
// point into it.
void TInternalAsDialogForm::InputQuery(const QString& Title, TAsInputParams* aParams,
                                       TAsAcceptProc OnAccept, TAsProc OnFinish,
                                       const QString& OkButton, const QString& CancelButton,
                                       int ShowAfterMilliseconds) {
    FDialogType = TAsDialogType::dtInputQuery;
    lblMessage->clear();
    lblTitle->setText(Title);
    btnOK->SetText(OkButton);
    btnCancel->SetText(CancelButton);
    FOnFinish = std::move(OnFinish);
    ApplyLook();
    FInputParams = aParams;
    if (OnAccept) {
        // A list the caller keeps may be freed by the caller from OnAccept on, so the
        // host lets go of it as soon as OnAccept has run, however it ends.
        const bool owned = aParams && aParams->AutoDispose;
        // Whether the list is owned is read now and captured, because OnAccept may free the list
        // and AutoDispose could not be read afterwards. The release object's destructor runs on a
        // normal return and on an exception alike. The host itself must still exist when OnAccept
        // returns.
        FOnAcceptInputQuery = [this, owned, OnAccept = std::move(OnAccept)](bool accepted) {
            struct TRelease {
                TInternalAsDialogForm* Host;
                bool Owned;
                ~TRelease() {
                    if (!Owned)
                        Host->ForgetInputParams();
                }
            } release{this, owned};
            OnAccept(accepted);
        };
    }
    try {
        BuildInputControls();
    } catch (...) {
        // A list source that cannot be read: the caller gets the error and this host,
        // never shown, goes away.
        FOnAcceptInputQuery = nullptr;
        // With both callbacks cleared, neither can run for a form whose error the caller already
        // gets as an exception.
        FOnFinish = nullptr;
        // Deletion waits for the event loop, because this member function is still running on the
        // host.
        deleteLater();
        throw;
    }
    ShowAfter(ShowAfterMilliseconds);
    // A form shown at once starts the focus timer now. A delayed one starts it from tmrShow's
    // timeout, so that the focus is not set while the form is still waiting to appear. The empty
    // qOverload picks the start() that takes no interval.
    if (ShowAfterMilliseconds <= 0)
        tmrSetFocus->start();
    else
        connect(tmrShow, &QTimer::timeout, tmrSetFocus, qOverload<>(&QTimer::start));
}

// Lays the page out, sizes the box around it and, if the box then leaves less width, lays it out
// again. The right-anchoring at the end comes after the last pass, since it has to apply to the
// controls that stay.
void TInternalAsDialogForm::BuildInputControls() {
    PreparePage(sbInputControls, true);
    if (FInputParams && FInputParams->Icon) {
        imgIcon->setPixmap(*FInputParams->Icon);
        imgIcon->show();
    }
    QWidget* page = InputPage();
    // Created before the first pass, because CreateInputControl installs it on the controls it
    // makes.
    FFocusWatcher = new TFocusWatcher(page, [this](QWidget* control) { FocusEntered(control); });
    FInputPageWidth = sbInputControls->viewport()->width();
    int H = PlaceInputControls();
    page->resize(FInputPageWidth, H);
    // The box holds the two bars, the page and 10 pixels of air: with bars of 40 and 50 and a page
    // of 300 it becomes 400 high. CenterBox then caps this to the window.
    rectMessageBox->resize(rectMessageBox->width(),
                           rectTitle->height() + rectButtons->height() + H + 10);
    CenterBox();

    // A box capped to the window shows a scroll bar, which narrows the page: the
    // controls are laid out again beside it, so that nothing hides under it.
    const int shownWidth = sbInputControls->maximumViewportSize().width();
    if (shownWidth < FInputPageWidth) {
        // The first pass's controls are deleted rather than resized, because a narrower page can
        // wrap captions and move what follows. The focus watcher is a QObject and no widget, so
        // this search skips it and the second pass can use it again. Until that pass has run, each
        // parameter's Control points to a deleted widget, so nothing may read it in between.
        qDeleteAll(page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
        FFocusedParam = nullptr;
        // With a page of 360 and 345 left beside the scroll bar, the controls shrink from 355 to
        // 340.
        FInputPageWidth = shownWidth;
        H = PlaceInputControls();
        page->resize(FInputPageWidth, H);
    }

    const int count = FInputParams ? FInputParams->Count() : 0;
    if (count == 1 && FInputParams->Items(0).ParamType == ipText) {
        // A lone text gets the whole box.
        QWidget* frame = FInputParams->Items(0).Control;
        QWidget* caption = page->findChild<QLabel*>(QStringLiteral("lblCaption0"));
        if (!FFullScreen)
            rectMessageBox->resize(rectMessageBox->width(),
                                   rectMessageBox->height() + kSingleTextExtraHeight);
        // Has to follow the change of the box height and precede the next lines, which read the
        // scroll area's new height.
        ArrangeBox();
        // Down to the page's bottom edge: the frame starts below its caption and the
        // page's own margin, so the bare box-minus-bars height would run under the
        // button bar and hide the frame's lower edge.
        Q_UNUSED(caption);
        // In a scroll area 200 high with the frame at y 20, the frame becomes 180 high and ends
        // exactly at the area's lower edge.
        frame->resize(frame->width(), sbInputControls->height() - frame->y());
        // The text box was created without wrapping, to suit its one-line height; in the tall
        // frame long lines wrap instead.
        frame->findChild<QPlainTextEdit*>()->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        // QRect's bottom() is y + height - 1, so the 1 makes the page end right at the frame: 20 +
        // 180 gives 200.
        page->resize(FInputPageWidth, frame->geometry().bottom() + 1);
        // Recorded again because the box may have grown since CenterBox; the keyboard closing
        // would otherwise restore the shorter box.
        FNaturalHeight = rectMessageBox->height();
    }
    // Built at one width; a resized window re-lays the page at another.
    KeepChildrenRightAnchored(page);
    // Buttons inside a control (a search box's clear and scan buttons, a picture's
    // tools, a combo box's list picker) stay at its right end.
    for (QWidget* control : page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (qobject_cast<QLineEdit*>(control) || qobject_cast<TAsPictureView*>(control) ||
            qobject_cast<QComboBox*>(control))
            KeepChildrenRightAnchored(control);
    }
    // The tool bars lie inside the pictures, a level below the page's direct children, so they are
    // found by name prefix: the pattern matches pnlPictureTools0 and pnlPictureTools3 alike.
    for (QWidget* tools :
         page->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^pnlPictureTools"))))
        KeepChildrenRightAnchored(tools);
    // This search goes through all levels, so it also reaches the fields inside the compound
    // panels.
    for (QLineEdit* box : page->findChildren<QLineEdit*>())
        ShowSelectionWhileFocused(box);
    for (QPlainTextEdit* box : page->findChildren<QPlainTextEdit*>())
        ShowSelectionWhileFocused(box);
}

// Returns the height the page needs. With a caption 18 high at the top, the caption sits at y 2
// and its control at 19; a control of 36 then leaves H at 57 for the next parameter. No list gives
// an empty page of height 0. It can run twice on one list, overwriting each parameter's Control.
int TInternalAsDialogForm::PlaceInputControls() {
    QWidget* page = InputPage();
    const int width = FInputPageWidth - 5;
    const int count = FInputParams ? FInputParams->Count() : 0;
    int H = 0;
    for (int i = 0; i < count; ++i) {
        TAsInputParam& param = FInputParams->Items(i);
        auto* caption = new QLabel(InputCaptionText(param.Name), page);
        caption->setObjectName(QStringLiteral("lblCaption%1").arg(i));
        SetInputFont(caption, FormFont(true), FDarkTheme ? kInputSilver : 0);
        caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        const int captionHeight = caption->sizeHint().height();
        caption->setGeometry(0, H + 2, width, captionHeight);
        H += captionHeight + 1;

        // H goes by reference: kinds that hide the caption take height back from it, so the
        // control's place is known only after this call.
        QWidget* control = CreateInputControl(param, i, caption, H);
        // The host is not shown yet, so isVisible would be false for each caption; isHidden is
        // true just for those that CreateInputControl hid.
        if (!caption->isHidden()) {
            // A caption longer than the page is wide goes on over more lines, and its
            // control starts below the last one.
            caption->setWordWrap(true);
            // Wrapping has to be on first for the height to count the broken lines. A caption of
            // 18 that needs two lines measures 36 and moves its control down by 18.
            const int wrapped = caption->heightForWidth(width);
            if (wrapped > captionHeight) {
                caption->resize(width, wrapped);
                H += wrapped - captionHeight;
            }
        }
        // The height chosen by CreateInputControl is kept; position and width are set here.
        control->setGeometry(0, H, width, control->height());
        control->setEnabled(!param.ReadOnly);
        // Class name and index make up the name: a QLineEdit for parameter 2 is ctlQLineEdit2.
        // Children inside the control keep the names they were given.
        control->setObjectName(QStringLiteral("ctl%1%2")
                                   .arg(QLatin1String(control->metaObject()->className()))
                                   .arg(i));
        SetTag(control, i);
        param.Control = control;
        // Keeps the address of the list's own item, so items must not move while the form uses it.
        // If several parameters are marked, the last one wins.
        if (param.IsFocused)
            FFocusedParam = &param;
        if (!caption->isHidden())
            caption->setVisible(param.Visible);
        control->setVisible(param.Visible);
        // Number boxes glow also when not required: a number out of range is refused.
        if (param.Validate || HasNumberInput(param.ParamType)) {
            // A text's outer control is just the frame, so the glow goes on the text box inside
            // it.
            QWidget* glowing = control;
            if (param.ParamType == ipText)
                glowing = control->findChild<QPlainTextEdit*>();
            auto* glow = new TInnerGlowEffect(glowing);
            glow->setObjectName(QStringLiteral("glowRequired%1").arg(i));
            glow->SetGlowColor(kGlowColor);
            // Starts switched off; the effect is attached in advance so that marking a refused
            // input needs no more than enabling it.
            glow->setEnabled(false);
            // A widget holds one graphics effect and deletes it when another is set, so no other
            // effect may be put on this control later.
            glowing->setGraphicsEffect(glow);
        }
        if (param.Visible)
            H += control->height() + 2;
    }
    return H;
}

// Makes the control as a child of the page and gives it its height and initial value;
// PlaceInputControls places and names it. A kind that hides the caption has to correct H as well.
// A new parameter kind needs a case here, since the code after the switch uses the control without
// a null check.
QWidget* TInternalAsDialogForm::CreateInputControl(TAsInputParam& param, int index, QLabel* caption,
                                                   int& H) {
    QWidget* page = InputPage();
    const int width = FInputPageWidth - 5;
    const QFont font = FormFont();
    const QRgb textColor = FDarkTheme ? kInputSilver : 0;
    const bool selectAll = param.AutoSelectText;
    QWidget* control = nullptr;

    switch (param.ParamType) {
    case ipLabel: {
        auto* label = new QLabel(FieldValue::ToText(param.Value), page);
        label->setWordWrap(true);
        // Opaque black means no colour chosen, so in the dark look such a label turns silver; any
        // other colour is used as given.
        SetInputFont(label, font, param.Color != kDefaultLabelColor ? param.Color : textColor);
        label->resize(width, qMax(label->heightForWidth(width), label->sizeHint().height()));
        control = label;
        break;
    }
    case ipText: {
        auto* frame = new QFrame(page);
        frame->setObjectName(QStringLiteral("frmText%1").arg(index));
        // A plain outline in WindowText, not a style sheet: a style sheet would cut the
        // text box off from the form's palette (the dark look's entry face).
        frame->setFrameStyle(QFrame::Box | QFrame::Plain);
        frame->setLineWidth(1);
        QPalette outline = frame->palette();
        outline.setColor(QPalette::WindowText, QColor::fromRgba(kInputSilver));
        frame->setPalette(outline);
        auto* layout = new QVBoxLayout(frame);
        layout->setContentsMargins(2, 2, 2, 2);
        auto* memo = new QPlainTextEdit(frame);
        memo->setObjectName(QStringLiteral("memText%1").arg(index));
        memo->setFrameShape(QFrame::NoFrame);
        memo->setLineWrapMode(QPlainTextEdit::NoWrap);
        // Tab goes on to the next input, as in every other box of the form.
        memo->setTabChangesFocus(true);
        SetInputFont(memo, font, textColor);
        layout->addWidget(memo);
        SetInitialText(memo, param.Value, selectAll);
        frame->resize(width, kTextFrameHeight);
        // The focus lands on the text box and never on the frame around it, so the text box is
        // watched; the common step after the switch leaves ipText out for that reason.
        memo->installEventFilter(FFocusWatcher);
        control = frame;
        break;
    }
    case ipSearchBox:
    case ipPassword: {
        auto* box = new QLineEdit(page);
        SetInputFont(box, font,
                     FDarkTheme ? (param.ParamType == ipSearchBox ? 0xFFFFFFFF : kInputSilver) : 0);
        box->resize(width, kEditHeight);
        if (param.ParamType == ipPassword)
            box->setEchoMode(QLineEdit::Password);
        SetInitialText(box, param.Value, selectAll);
        control = box;
        if (param.ParamType == ipSearchBox) {
            const int side = kEditHeight - 6;
            // Makes a square button inside the box, 3 pixels from its top. A box 36 high gives
            // buttons of 30.
            auto newButton = [&](const QString& name, int x) {
                auto* button = new TAsButton(box);
                button->setObjectName(name);
                button->setFocusPolicy(Qt::NoFocus);
                // The face colour first: it is taken when the style is applied.
                button->SetBackColor(FDarkTheme ? FDarkThemeColor : 0xFFFFFFFF);
                button->SetThemeStyle(TAsButtonStyle::bsStroke);
                button->SetPressEffect(TAsPressEffect::peInnerGlow);
                button->SetColor(FColor);
                button->setGeometry(x, 3, side, side);
                auto* opacity = new QGraphicsOpacityEffect(button);
                opacity->setOpacity(0.7);
                button->setGraphicsEffect(opacity);
                return button;
            };
            int right = width - side - 3;
            TAsButton* clear = newButton(QStringLiteral("btnClear%1").arg(index), right);
            clear->SetText(QStringLiteral("X"));
            clear->SetTextFont(font);
            // The button is a child of the box, so the captured pointer cannot outlive the box it
            // clears.
            connect(clear, &TAsButton::Clicked, this, [this, box] { ClearSearchBox(box); });
            // A tag value of 1 asks for the barcode button, to the left of the clear button.
            if (param.TagValue() == 1) {
                right -= side + 2;
                TAsButton* scan = newButton(QStringLiteral("btnBarcode%1").arg(index), right);
                scan->SetImages(&DetailImages);
                // Counted from 0, so this is the ninth of DetailImages, "Barcode".
                scan->SetImageIndex(8);
                scan->SetGlyphPosition(TAsGlyphPosition::gpTop);
                scan->SetInvertGlyph(FDarkTheme);
                connect(scan, &TAsButton::Clicked, this, [this, box] { ScanBarcode(box); });
            }
            // Keeps typed text from running under the buttons. At width 355 the clear button sits
            // at 322, which gives a right margin of 33; with the barcode button at 290 it is 65.
            box->setTextMargins(0, 0, width - right, 0);
        }
        break;
    }
    case ipInteger:
    case ipFloat: {
        auto* box = NewNumberEdit(page, param, param.ParamType == ipFloat ? 2 : 0);
        SetInputFont(box, font, textColor);
        box->resize(width, kEditHeight);
        SetInitialNumber(box, param.Value, selectAll);
        control = box;
        break;
    }
    case ipDateTime: {
        auto* box = NewDateEdit(page, param.Value);
        box->setFocusPolicy(Qt::NoFocus);
        SetInputFont(box, font, textColor);
        box->resize(width, kEditHeight);
        control = box;
        break;
    }
    case ipCheckBox: {
        auto* check = new TAsSwitch(page);
        check->setText(param.Name);
        check->setFocusPolicy(Qt::NoFocus);
        SetInputFont(check, FormFont(true), textColor);
        check->resize(width, qMax(check->height(), check->sizeHint().height()));
        if (!param.Value.isNull())
            check->SetChecked(param.Value.toBool());
        // The switch shows the name as its own text. PlaceInputControls sees the hidden caption
        // and neither wraps it nor shows it again.
        caption->hide();
        H -= check->height();
        control = check;
        break;
    }
    case ipComboBox: {
        auto* combo = new QComboBox(page);
        combo->setFocusPolicy(Qt::NoFocus);
        SetInputFont(combo, font, textColor);
        combo->resize(width, kToolButtonSize);
        FillComboEntries(combo, param);
        // Needs the entries filled in first. Index -1 selects nothing; findText also gives it for
        // a value that is not in the list.
        combo->setCurrentIndex(
            param.Value.isNull() ? -1 : combo->findText(FieldValue::ToText(param.Value)));
        // A combo box has no number range, so Min serves here as a flag: exactly this value adds
        // the search button.
        if (param.Min == -999999999) {
            // The list picker opens from here once it exists.
            QToolButton* search = NewToolButton(combo, QStringLiteral("btnSearch%1").arg(index),
                                                QStyle::SP_FileDialogContentsView);
            search->move(width - kToolButtonSize, 0);
        }
        control = combo;
        break;
    }
    case ipRadioButton: {
        auto* radio = new QRadioButton(param.Name, page);
        radio->setFocusPolicy(Qt::NoFocus);
        SetInputFont(radio, font, textColor);
        radio->resize(width, radio->sizeHint().height());
        if (!param.Value.isNull())
            radio->setChecked(param.Value.toBool());
        caption->hide();
        H -= radio->height();
        control = radio;
        break;
    }
    case ipPicture: {
        auto* picture = new TAsPictureView(page);
        picture->resize(width, param.Height);
        if (!param.ValueBytes.isEmpty())
            picture->SetPicture(QImage::fromData(param.ValueBytes));
        auto* tools = new QWidget(picture);
        tools->setObjectName(QStringLiteral("pnlPictureTools%1").arg(index));
        // Without this the white palette colour would not be painted and the picture would show
        // through with no tint.
        tools->setAutoFillBackground(true);
        QPalette palette = tools->palette();
        palette.setColor(QPalette::Window, Qt::white);
        tools->setPalette(palette);
        auto* opacity = new QGraphicsOpacityEffect(tools);
        opacity->setOpacity(0.6);
        tools->setGraphicsEffect(opacity);
        tools->setGeometry(0, 0, width, kToolBarHeight);
        // Tag -1 hides the whole tool bar; tag 1, further down, takes away just the Load button.
        tools->setVisible(param.TagValue() != -1);
        const struct {
            const char* role;
            QStyle::StandardPixmap icon;
        } roles[] = {{"Clear", QStyle::SP_LineEditClearButton},
                     {"Load", QStyle::SP_DirOpenIcon},
                     {"Camera", QStyle::SP_DesktopIcon},
                     {"Draw", QStyle::SP_FileDialogDetailedView}};
        // The four buttons are packed against the right edge: at width 355 they start at 163, 211,
        // 259 and 307.
        int x = width - int(std::size(roles)) * kToolButtonSize;
        for (const auto& role : roles) {
            QToolButton* button = NewToolButton(
                tools, QStringLiteral("btnPicture%1%2").arg(QLatin1String(role.role)).arg(index),
                role.icon);
            button->move(x, (kToolBarHeight - kToolButtonSize) / 2);
            x += kToolButtonSize;
        }
        auto* clear =
            tools->findChild<QToolButton*>(QStringLiteral("btnPictureClear%1").arg(index));
        connect(clear, &QToolButton::clicked, this, [this, index] { ClearPicture(index); });
        // The other buttons were already placed, so hiding this one leaves its place empty.
        if (param.TagValue() == 1)
            tools->findChild<QToolButton*>(QStringLiteral("btnPictureLoad%1").arg(index))->hide();
        control = picture;
        break;
    }
    case ipFile: {
        auto* button = new TAsButton(page);
        button->SetText(QStringLiteral("..."));
        button->SetTextFont(font);
        button->SetColor(0xFFC0C0C0);
        button->SetThemeStyle(TAsButtonStyle::bsStroke);
        button->setFocusPolicy(Qt::NoFocus);
        button->setProperty("tagString", QString());
        button->resize(width, 40);
        control = button;
        break;
    }
    case ipColor: {
        auto* button = new TAsColorButton(page);
        button->setProperty("tagString", param.Name);
        bool ok = false;
        // Read as 64 bits and cut to the low 32, so a colour stored as a negative signed number
        // works as well: -65536 becomes 0xFFFF0000, opaque red. A value that is no number leaves
        // the button's own colour.
        const qint64 color = param.Value.toLongLong(&ok);
        if (ok)
            button->SetColor(QColor::fromRgba(QRgb(quint32(color))));
        button->resize(width, 40);
        control = button;
        break;
    }
    case ipListView: {
        auto* list = new QListWidget(page);
        SetInputFont(list, font, textColor);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->resize(width, param.Height);
        FillListRows(list, param);
        control = list;
        break;
    }
    case ipSeperatorLine: {
        auto* line = new QFrame(page);
        line->setObjectName(QStringLiteral("frmLine%1").arg(index));
        // The leading dot limits the rule to QFrame itself, not to classes derived from it.
        line->setStyleSheet(QStringLiteral(".QFrame { border: none; border-top: 1px solid "
                                           "#C0C0C0; background: transparent; }"));
        line->resize(width, 13);
        control = line;
        break;
    }
    case ipDoubleFloat:
    case ipDoubleInteger:
    case ipDoubleText:
    case ipFloatAndDate: {
        auto* panel = new QWidget(page);
        panel->resize(width, kPanelHeight);
        // The panel has two captions of its own, so the page's is hidden and its height given
        // back: 18 high at the top, H goes from 19 to 1. It still serves as the pattern for their
        // font, palette and height.
        caption->hide();
        H -= caption->height();
        const int half = width / 2;
        auto newLabel = [&](const QString& text, int x) {
            auto* label = new QLabel(text, panel);
            label->setFont(caption->font());
            label->setPalette(caption->palette());
            label->setGeometry(x, 0, half, caption->height());
            return label;
        };
        QLabel* first = newLabel(param.Name, 0);
        QLabel* second = newLabel(param.Name2, first->width() + 2);
        // What the caption and a gap of 2 leave of the panel: 50 - (18 + 2) = 30.
        const int fieldHeight = kPanelHeight - (first->height() + 2);
        QWidget* field1 = nullptr;
        QWidget* field2 = nullptr;
        if (param.ParamType == ipDoubleText) {
            auto* edit1 = new QLineEdit(panel);
            auto* edit2 = new QLineEdit(panel);
            edit1->setObjectName(QStringLiteral("edt") + param.Name);
            edit2->setObjectName(QStringLiteral("edt") + param.Name2);
            // A hint for virtual keyboards; it does not stop other text from being entered.
            for (QLineEdit* edit : {edit1, edit2})
                edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            // The first value decides for both: when it is null, Value2 is ignored and both fields
            // stay empty.
            if (!param.Value.isNull()) {
                SetInitialText(edit1, param.Value, selectAll);
                SetInitialText(edit2, param.Value2, selectAll);
            }
            field1 = edit1;
            field2 = edit2;
        } else if (param.ParamType == ipFloatAndDate) {
            auto* number = NewNumberEdit(panel, param, 2);
            number->setObjectName(QStringLiteral("dtf") + param.Name);
            // A null Value makes the date box ignore Value2 as well.
            auto* date = NewDateEdit(panel, param.Value.isNull() ? QVariant() : param.Value2);
            date->setObjectName(QStringLiteral("dt") + param.Name2);
            SetInitialNumber(number, param.Value, selectAll);
            field1 = number;
            field2 = date;
        } else {
            const int decimals = param.ParamType == ipDoubleFloat ? 2 : 0;
            auto* number1 = NewNumberEdit(panel, param, decimals);
            auto* number2 = NewNumberEdit(panel, param, decimals);
            number1->setObjectName(QStringLiteral("txt") + param.Name);
            number2->setObjectName(QStringLiteral("txt") + param.Name2);
            if (!param.Value.isNull()) {
                SetInitialNumber(number1, param.Value, selectAll);
                SetInitialNumber(number2, param.Value2, selectAll);
            }
            field1 = number1;
            field2 = number2;
        }
        // The panel itself does not take the focus, so the filter goes on each field; the step
        // after the switch skips compound inputs.
        for (QWidget* field : {field1, field2}) {
            SetInputFont(field, font, textColor);
            field->installEventFilter(FFocusWatcher);
        }
        // The panel owns the new object, so no pointer to it is kept. The date field beside a
        // number is made 15 narrower.
        new TTwinLayout(panel, first, second, field1, field2,
                        param.ParamType == ipFloatAndDate ? 15 : 0, fieldHeight);
        control = panel;
        break;
    }
    case ipButton: {
        auto* button = new QPushButton(FieldValue::ToText(param.Value), page);
        SetInputFont(button, font, textColor);
        button->setProperty("tagString", QString());
        button->resize(width, 40);
        control = button;
        break;
    }
    }
    // Compound inputs and texts are left out because their inner fields are watched already; a
    // second filter would sit on a container that does not get the focus.
    if (TracksInputFocus(param.ParamType) && !IsCompoundInput(param.ParamType) &&
        param.ParamType != ipText)
        control->installEventFilter(FFocusWatcher);
    // The parameter's Control is assigned only after this function returns, so the control is
    // passed along; reading param.Control at this point would give an outdated pointer.
    ConnectInputHandlers(param, control);
    return control;
}
