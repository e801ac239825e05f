/*
 * Turns a list of input parameters into captioned controls on the host form's scroll area, checks
 * what is entered there and hands it back. Build() has PlaceControls() make the controls through
 * each parameter's TAsInputKind, filling FControls, FCaptions and FRefusals in step, so one index
 * finds a parameter's control, caption and refusal line. OK goes through AcceptsOk(), which
 * validates, and Finish() writes the values into the parameters before it runs the accept
 * callback. Two timers put off the first focus and the text change reports. FParams may become
 * null while the page lives on, so code that uses it has to test it first.
 */
#include "dialogs/as_input_page.h"

#include "dialogs/as_dialog.h"
#include "dialogs/as_dialog_form.h"
#include "dialogs/as_dialog_form_metrics.h"
#include "dialogs/as_input_controls.h"
#include "dialogs/as_input_kinds.h"
#include "dialogs/as_input_refusal.h"
#include "dialogs/as_rectangle.h"
#include "dialogs/controls/as_picture_view.h"
#include "dialogs/inner_glow_effect.h"

#include <QComboBox>
#include <QEvent>
#include <QGraphicsEffect>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

using enum TAsInputParamType;

namespace {

constexpr QRgb kGlowColor = 0xFFFF0000;
// The words beside a refused input: a deep red on the white box, a light one on the dark.
constexpr QRgb kRefusalText = 0xFFC62828;
constexpr QRgb kRefusalTextDark = 0xFFFF8A80;
// Room kept between a caption and the refusal line beside it.
constexpr int kRefusalGap = 8;
// Pixels a box outside full-screen mode gains when its one input is a text.
constexpr int kSingleTextExtraHeight = 55;

// Hands focus-in of the watched controls to a callback.
class TFocusWatcher : public QObject {
public:
    using TCallback = std::function<void(QWidget*)>;
    TFocusWatcher(QObject* parent, TCallback callback)
        : QObject(parent), FCallback(std::move(callback)) {}

protected:
    // Tells the callback which box took the focus. FocusEntered() then finds the parameter through
    // the box's "tag" property.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn)
            if (auto* widget = qobject_cast<QWidget*>(watched))
                FCallback(widget);
        // False lets the event go on to the box. True would swallow the focus-in, and the box
        // would not react to getting the focus.
        return false;
    }

private:
    TCallback FCallback;
};

// The parameter's index on the control and on every box inside it.
void SetTag(QWidget* control, int index) {
    // FocusEntered() reads the tag from the box that took the focus, which may lie deep inside the
    // control, so the children need the index too. A child added after this call has no tag and is
    // ignored there.
    control->setProperty("tag", index);
    for (QWidget* child : control->findChildren<QWidget*>())
        child->setProperty("tag", index);
}

// Gives an empty string for null or for a widget that is not a line edit.
QString LineEditText(const QWidget* box) {
    const auto* edit = qobject_cast<const QLineEdit*>(box);
    return edit ? edit->text() : QString();
}

} // namespace

// Without an accept callback FOnAccept stays empty, and Finish() then does nothing at all, so no
// values are written back by it either.
TAsInputPage::TAsInputPage(TInternalAsDialogForm& host, TAsInputParams* params,
                           TAsAcceptProc onAccept)
    : TAsDialogPage(&host), FHost(host), FParams(params) {
    setObjectName(QStringLiteral("InputPage"));
    tmrSearchBox = new QTimer(this);
    tmrSearchBox->setObjectName(QStringLiteral("tmrSearchBox"));
    tmrSearchBox->setInterval(1000);
    tmrSetFocus = new QTimer(this);
    tmrSetFocus->setObjectName(QStringLiteral("tmrSetFocus"));
    tmrSetFocus->setInterval(200);
    // Both timers repeat by default, so each handler stops its own timer first and thus runs once
    // per start.
    connect(tmrSearchBox, &QTimer::timeout, this, &TAsInputPage::TextChangeNotificationElapsed);
    connect(tmrSetFocus, &QTimer::timeout, this, &TAsInputPage::InitialFocus);
    if (!onAccept)
        return;
    // A list the caller keeps may be freed by the caller from OnAccept on, so the page
    // lets go of it as soon as OnAccept has run, however it ends.
    const bool owned = params && params->AutoDispose;
    // Whether the page owns the list is read beforehand and captured, since the callback may
    // already have freed a list the caller keeps.
    FOnAccept = [this, owned, onAccept = std::move(onAccept)](bool accepted) {
        // A destructor does the release, so it also happens when onAccept throws.
        struct TRelease {
            TAsInputPage* Page;
            bool Owned;
            ~TRelease() {
                if (!Owned)
                    Page->ForgetParams();
            }
        } release{this, owned};
        onAccept(accepted);
    };
}

// The controls go before the list, so none of them outlives its parameter. A list the caller keeps
// is left alone, and after ForgetParams() there is nothing here to delete.
TAsInputPage::~TAsInputPage() {
    DeleteControls(Content());
    if (FParams && FParams->AutoDispose)
        delete FParams;
}

QWidget* TAsInputPage::Content() const {
    return FHost.sbInputControls->widget();
}

QScrollArea* TAsInputPage::KeyboardPage() const {
    return FHost.sbInputControls;
}

// Lays the controls out once, and again whenever the space turns out different: after the last
// picture has grown, and after the page has become narrower. Each new pass deletes the old
// controls first, as PlaceControls() makes new ones and does not reuse any. Without a list the
// page is built empty.
void TAsInputPage::Build() {
    FHost.PreparePage(FHost.sbInputControls, true);
    if (FParams && FParams->Icon) {
        FHost.imgIcon->setPixmap(*FParams->Icon);
        FHost.imgIcon->show();
    }
    QWidget* page = Content();
    QScrollArea* area = FHost.sbInputControls;
    FFocusWatcher = new TFocusWatcher(page, [this](QWidget* control) { FocusEntered(control); });
    FPageWidth = area->viewport()->width();
    int H = PlaceControls();
    TAsRectangle* box = FHost.rectMessageBox;
    const int bars = FHost.rectTitle->height() + FHost.rectButtons->height() + 10;
    if (const int grow = GrowthOfLastPicture(bars + H); grow > 0) {
        DeleteControls(page);
        // PlaceControls() sets this pointer for a parameter with IsFocused but does not clear it,
        // so a choice from the deleted layout has to be dropped here.
        FFocusedParam = nullptr;
        // The growth is stored in the parameter itself, and the controls are then made afresh with
        // the new height.
        FParams->Items(FParams->Count() - 1).Height += grow;
        H = PlaceControls();
    }
    page->resize(FPageWidth, H);
    if (FParams)
        FParams->FShownOn = this;
    box->resize(box->width(), bars + H);
    FHost.CenterBox();

    // A box capped to the window shows a scroll bar, which narrows the page: the
    // controls are laid out again beside it, so that nothing hides under it.
    const int shownWidth = area->maximumViewportSize().width();
    if (shownWidth < FPageWidth) {
        DeleteControls(page);
        FFocusedParam = nullptr;
        FPageWidth = shownWidth;
        H = PlaceControls();
        page->resize(FPageWidth, H);
    }

    const int count = FParams ? FParams->Count() : 0;
    if (count == 1 && FParams->Items(0).ParamType == ipText) {
        // A lone text gets the whole box, down to the page's bottom edge: the frame
        // starts below its caption and the page's own margin, so the bare
        // box-minus-bars height would run under the button bar.
        QWidget* frame = Control(0);
        if (!FHost.FullScreen())
            box->resize(box->width(), box->height() + kSingleTextExtraHeight);
        // The frame's height below is taken from the scroll area, so the host arranges the
        // enlarged box first.
        FHost.ArrangeBox();
        // With an area 400 high and the frame starting at 24 below its caption, the frame becomes
        // 376 high and ends at the area's bottom edge.
        frame->resize(frame->width(), area->height() - frame->y());
        frame->findChild<QPlainTextEdit*>()->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        // QRect::bottom() is the last row inside the rectangle, hence the 1: a frame at 24 that is
        // 376 high has its bottom at 399, and the page becomes 400 high, just as high as the area.
        page->resize(FPageWidth, frame->geometry().bottom() + 1);
        FHost.SetNaturalHeight(box->height());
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
    for (QLineEdit* edit : page->findChildren<QLineEdit*>())
        ShowSelectionWhileFocused(edit);
    for (QPlainTextEdit* edit : page->findChildren<QPlainTextEdit*>())
        ShowSelectionWhileFocused(edit);
}

// Makes a caption and a control for each parameter from top to bottom and returns the height used.
// H is the running y position. Controls of an earlier pass must be deleted by the caller
// beforehand, because this only empties the lists that refer to them.
int TAsInputPage::PlaceControls() {
    QWidget* page = Content();
    const int width = ControlWidth();
    const int count = FParams ? FParams->Count() : 0;
    const TAsInputBuild build{.Page = *this,
                              .Parent = page,
                              .Width = width,
                              .Font = FHost.FormFont(),
                              .BoldFont = FHost.FormFont(true),
                              .TextColor = FHost.DarkTheme() ? AsDialogMetrics::kSilver : 0,
                              .DarkTheme = FHost.DarkTheme(),
                              .Color = FHost.Color(),
                              .DarkThemeColor = FHost.DarkThemeColor(),
                              .Images = &FHost.DetailImages};
    FControls.clear();
    FCaptions.clear();
    FRefusals.clear();
    int H = 0;
    for (int i = 0; i < count; ++i) {
        TAsInputParam& param = FParams->Items(i);
        const TAsInputKind& kind = InputKind(param.ParamType);
        auto* caption = new QLabel(InputCaptionText(param.Name), page);
        caption->setObjectName(QStringLiteral("lblCaption%1").arg(i));
        SetInputFont(caption, build.BoldFont, build.TextColor);
        caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        const int captionHeight = caption->sizeHint().height();
        caption->setGeometry(0, H + 2, width, captionHeight);
        // With H at 0 and a caption 16 high, the caption is placed at 2 and H becomes 17, where
        // the control goes unless its kind moves it.
        H += captionHeight + 1;

        // H is passed by reference: a kind that shows its own caption hides this one and moves H
        // up, so both the caption's state and H have to be read again after the call.
        QWidget* control = kind.Create(build, param, i, caption, H);
        // Both fields of a compound input are watched, so that FocusEntered() can record which of
        // the two has the focus. Other controls are watched at the box that takes the focus.
        if (kind.TracksFocus) {
            const auto [first, second] = TwinFields(control);
            if (first) {
                first->installEventFilter(FFocusWatcher);
                second->installEventFilter(FFocusWatcher);
            } else {
                InputFocusTarget(param, control)->installEventFilter(FFocusWatcher);
            }
        }
        // Enter leaves a single-line box (which hides the keyboard); the host then moves
        // on to the next text-like input when the key is released.
        if (kind.SingleLine && !param.ReportAfterPause) {
            // The control is either a line edit itself or a panel with line edits directly on it.
            // Inputs that report after a pause are left out, so Enter does not take the focus away
            // from them here.
            QList<QLineEdit*> boxes;
            if (auto* box = qobject_cast<QLineEdit*>(control))
                boxes << box;
            else
                boxes = control->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
            for (QLineEdit* box : boxes)
                connect(box, &QLineEdit::returnPressed, this,
                        [this] { FHost.btnFocus->setFocus(); });
        }
        // isHidden() asks about the caption itself, whereas isVisible() would be false for any
        // caption while the window is not on screen. The caption is hidden here when the kind
        // shows its own.
        if (!caption->isHidden()) {
            // A caption longer than the page is wide goes on over more lines, and its
            // control starts below the last one.
            caption->setWordWrap(true);
            const int wrapped = caption->heightForWidth(width);
            // H already holds one line's height, so just the difference is added: a caption of 16
            // that wraps to 32 moves its control down by 16.
            if (wrapped > captionHeight) {
                caption->resize(width, wrapped);
                H += wrapped - captionHeight;
            }
        }
        // The width is the same for all controls, while the height stays as the kind has set it.
        control->setGeometry(0, H, width, control->height());
        control->setEnabled(!param.ReadOnly);
        // The name joins the class name and the index, so a QLineEdit at index 2 is called
        // ctlQLineEdit2.
        control->setObjectName(QStringLiteral("ctl%1%2")
                                   .arg(QLatin1String(control->metaObject()->className()))
                                   .arg(i));
        SetTag(control, i);
        param.Control = control;
        FControls.append(control);
        FCaptions.append(caption);
        // If several parameters ask for the focus, the last one gets it.
        if (param.IsFocused)
            FFocusedParam = &param;
        // The test keeps a caption hidden by its kind from being shown again next to the control's
        // own caption.
        if (!caption->isHidden())
            caption->setVisible(param.Visible);
        control->setVisible(param.Visible);
        // Number boxes glow also when not required: a number out of range is refused.
        if (InputIsChecked(param)) {
            QWidget* glowing = InputGlowTarget(param, control);
            // The glow is attached switched off, and ShowRefusal() turns it on and off.
            // setGraphicsEffect() hands it to the widget, which deletes it, and a widget holds one
            // effect at a time, so setting another would destroy the glow.
            auto* glow = new TInnerGlowEffect(glowing);
            glow->setObjectName(QStringLiteral("glowRequired%1").arg(i));
            glow->SetGlowColor(kGlowColor);
            glow->setEnabled(false);
            glowing->setGraphicsEffect(glow);
            FRefusals.append(NewRefusalLine(build, i, control));
        } else {
            // The empty entry keeps FRefusals in step with FControls. Without it the refusal lines
            // of later inputs would be found under the wrong index.
            FRefusals.append(nullptr);
        }
        if (param.Visible)
            H += control->height() + 2;
    }
    return H;
}

// Gives null for an index out of range, so callers can test the result instead of the bounds.
QWidget* TAsInputPage::Control(int index) const {
    return index >= 0 && index < FControls.size() ? FControls.at(index).data() : nullptr;
}

// Climbs from the widget through its parents to the first one listed as a control, so a field on a
// compound panel gives the panel's index. Null, the content widget itself and widgets outside it
// give -1.
int TAsInputPage::ParamIndexOf(const QWidget* widget) const {
    for (; widget && widget != Content(); widget = widget->parentWidget())
        if (const qsizetype index = FControls.indexOf(widget); index >= 0)
            return int(index);
    return -1;
}

// Searches from the end for an input the user can type in, passing over invisible and read-only
// ones and kinds that don't track the focus. For a compound input it gives the second field, which
// comes after the first. EnterReleased() uses it to tell where Enter means OK.
QWidget* TAsInputPage::LastBox() const {
    if (!FParams)
        return nullptr;
    for (int i = FParams->Count() - 1; i >= 0; --i) {
        const TAsInputParam& param = FParams->Items(i);
        QWidget* control = Control(i);
        if (!control || !param.Visible || param.ReadOnly || !InputKind(param.ParamType).TracksFocus)
            continue;
        const auto [first, second] = TwinFields(control);
        return second ? second : InputFocusTarget(param, control);
    }
    return nullptr;
}

QLabel* TAsInputPage::NewRefusalLine(const TAsInputBuild& build, int index, QWidget* control) {
    auto* line = new QLabel(build.Parent);
    line->setObjectName(QStringLiteral("lblRefusal%1").arg(index));
    line->setTextFormat(Qt::PlainText);
    line->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // The line may lie over a control or its caption, and clicks have to reach what is beneath it.
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
    SetInputFont(line, build.Font, build.DarkTheme ? kRefusalTextDark : kRefusalText);
    line->hide();
    QList<QWidget*> parts = control->findChildren<QWidget*>();
    // findChildren() does not include the control itself, which may be the very box that changes.
    parts.prepend(control);
    // Runs on each change, but RecheckInput() does nothing while the line is hidden, so an input
    // is not marked as refused before ValidateInputs() has refused it.
    const auto recheck = [this, index] {
        RecheckInput(index);
    };
    for (QWidget* part : parts) {
        if (auto* box = qobject_cast<QLineEdit*>(part))
            connect(box, &QLineEdit::textChanged, this, recheck);
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(part))
            connect(memo, &QPlainTextEdit::textChanged, this, recheck);
        else if (auto* combo = qobject_cast<QComboBox*>(part))
            connect(combo, &QComboBox::currentIndexChanged, this, recheck);
        else if (auto* list = qobject_cast<QListWidget*>(part))
            connect(list, &QListWidget::itemSelectionChanged, this, recheck);
    }
    return line;
}

// Marks an input as refused with the given words, or clears the mark when the text is empty. The
// glow, the line beside the caption and the caption's own text change together.
void TAsInputPage::ShowRefusal(int index, const QString& text) {
    QWidget* control = Control(index);
    if (!FParams || !control)
        return;
    const TAsInputParam& param = FParams->Items(index);
    if (QGraphicsEffect* glow = InputGlowTarget(param, control)->graphicsEffect())
        glow->setEnabled(!text.isEmpty());
    QLabel* line = FRefusals.value(index);
    QLabel* caption = FCaptions.value(index);
    const bool onCaption = caption && !caption->isHidden();
    // The full caption is put back first, since an earlier refusal may have shortened it. Clearing
    // a refusal relies on this, and so does measuring the caption anew for other words.
    if (onCaption)
        caption->setText(InputCaptionText(param.Name));
    if (!line)
        return;
    if (text.isEmpty() || control->isHidden()) {
        line->hide();
        return;
    }
    line->setText(text);
    // On the caption's line at the control's right end; a control without a caption
    // (two fields on a panel) has its captions on its own top line.
    const int width = line->fontMetrics().horizontalAdvance(text) + 2;
    // For a control at x 0 that is 300 wide and words that need 120, the line starts at 180. The
    // caption below then has 180 - 8 - 0 = 172 pixels before it is cut with an ellipsis.
    const int right = control->x() + control->width();
    const int top = onCaption ? caption->y() : control->y();
    line->setGeometry(right - width, top, width, line->sizeHint().height());
    if (onCaption) {
        // The caption gives way where it would run under the words.
        const int room = line->x() - kRefusalGap - caption->x();
        // Words wider than the control make the room negative, so it is held at 0.
        caption->setText(
            caption->fontMetrics().elidedText(caption->text(), Qt::ElideRight, std::max(room, 0)));
    }
    line->show();
    // Controls made after this line lie above it until it is raised.
    line->raise();
}

// Follows the user's corrections after a refusal: the words change with the value or go away once
// it is accepted. From then on the hidden line ends the rechecks until the next validation refuses
// the input again.
void TAsInputPage::RecheckInput(int index) {
    const QLabel* line = FRefusals.value(index);
    if (!FParams || !line || line->isHidden())
        return;
    ShowRefusal(index, InputRefusal(FParams->Items(index), Control(index)));
}

// Tells how much taller a picture at the end of the list may become, given the height the box has
// now. Gives 0 in full-screen mode, for other kinds, and for a picture that is invisible or not
// set to fill the height.
int TAsInputPage::GrowthOfLastPicture(int boxHeight) const {
    if (!FParams || FParams->Count() == 0 || FHost.FullScreen())
        return 0;
    const TAsInputParam& last = FParams->Items(FParams->Count() - 1);
    if (last.ParamType != ipPicture || !last.FillHeight || !last.Visible)
        return 0;
    // What the window leaves above the height a box is capped to.
    const int spare = FHost.height() - AsDialogMetrics::kCappedBoxMargin - boxHeight;
    // The picture grows until the spare height is used up or it is as high as it is wide. With 300
    // to spare, a width of 400 and a height of 250 it gains min(300, 150) = 150. A negative
    // result, from a full window or a picture already higher than wide, becomes 0.
    return std::max(0, std::min(spare, ControlWidth() - last.Height));
}

// Starts the focus timer at once, or with a delayed dialog when the host's tmrShow fires, so that
// InitialFocus() does not run before then and find the control still invisible.
void TAsInputPage::FocusWhenShown(int showAfterMilliseconds) {
    if (showAfterMilliseconds <= 0)
        tmrSetFocus->start();
    else
        connect(FHost.tmrShow, &QTimer::timeout, tmrSetFocus, qOverload<>(&QTimer::start));
}

void TAsInputPage::InitialFocus() {
    tmrSetFocus->stop();
    if (!FFocusedParam || !FFocusedParam->Control)
        return;
    QWidget* control = InputFocusTarget(*FFocusedParam, FFocusedParam->Control);
    if (control && control->isVisible())
        control->setFocus(Qt::OtherFocusReason);
}

// Records the entered input in the parameters: one parameter at a time has IsFocused, and
// SubControl is the very box entered, such as the second field of a compound input.
void TAsInputPage::FocusEntered(QWidget* control) {
    if (!FParams)
        return;
    bool ok = false;
    const int index = control->property("tag").toInt(&ok);
    // A widget without a tag gives an invalid value, for which ok is false. The range test covers
    // an index the list no longer has.
    if (!ok || index < 0 || index >= FParams->Count())
        return;
    TAsInputParam& param = FParams->Items(index);
    if (!InputKind(param.ParamType).TracksFocus)
        return;
    for (int i = 0; i < FParams->Count(); ++i)
        FParams->Items(i).IsFocused = false;
    param.IsFocused = true;
    param.SubControl = control;
}

// Checks the whole list instead of stopping at the first refusal, so each bad input is marked at
// once and marks that no longer apply are cleared. The focus goes to the first refused one.
bool TAsInputPage::ValidateInputs() {
    if (!FParams)
        return true;
    int firstRefused = -1;
    for (int i = 0; i < FParams->Count(); ++i) {
        const TAsInputParam& param = FParams->Items(i);
        QWidget* control = Control(i);
        if (!control || !InputIsChecked(param))
            continue;
        const QString refusal = InputRefusal(param, control);
        ShowRefusal(i, refusal);
        if (!refusal.isEmpty() && firstRefused < 0)
            firstRefused = i;
    }
    if (firstRefused < 0)
        return true;
    QWidget* control = Control(firstRefused);
    QScrollArea* area = FHost.sbInputControls;
    QScrollBar* scroll = area->verticalScrollBar();
    // Scrolls when the control starts below the visible part. With a viewport 300 high, no
    // scrolling so far and a control at 450, the page scrolls to 430, which leaves 20 pixels above
    // the control.
    if (control->y() - scroll->value() > area->viewport()->height())
        scroll->setValue(control->y() - 20);
    // The value can be put right at once, also by one who came to OK with the keyboard.
    QWidget* box = InputFocusTarget(FParams->Items(firstRefused), control);
    if (box && box->isVisible() && box->isEnabled() && box->focusPolicy() != Qt::NoFocus)
        box->setFocus(Qt::OtherFocusReason);
    return false;
}

void TAsInputPage::WriteBackValues() {
    if (!FParams)
        return;
    // The list may have changed since the controls were placed, so both counts limit the loop.
    for (int i = 0; i < FParams->Count() && i < FControls.size(); ++i) {
        TAsInputParam& param = FParams->Items(i);
        const TAsInputKind& kind = InputKind(param.ParamType);
        // Kinds without a Read function hold no value, and their parameters are left as they are.
        if (QWidget* control = Control(i); control && kind.Read)
            kind.Read(param, control);
    }
}

void TAsInputPage::Finish(bool accepted) {
    if (!FOnAccept)
        return;
    CallGuarded([&] {
        // The values must be in the parameters before the callback reads them. When the dialog is
        // cancelled, nothing is written here.
        if (accepted) {
            FHost.aniLoadAnimation->show();
            WriteBackValues();
        }
        // Caller-owned parameters are forgotten when this returns, so FParams may be null
        // afterwards.
        FOnAccept(accepted);
    });
}

// In the last box that can be typed in, Enter counts as OK if the box is single-line and has no
// OnEnterKey handler of its own. Elsewhere it moves to the next input. In a compound input this
// holds for the second field, while Enter in the first still moves on.
void TAsInputPage::EnterReleased(QWidget* pressedOn) {
    const int index = ParamIndexOf(pressedOn);
    if (!FParams || index < 0)
        return;
    const TAsInputParam& param = FParams->Items(index);
    const TAsInputKind& kind = InputKind(param.ParamType);
    if (!kind.TracksFocus)
        return;
    QWidget* last = LastBox();
    // The key may have been pressed on a child of the last box, so being inside it counts as well.
    if (kind.SingleLine && !param.OnEnterKey && last &&
        (pressedOn == last || last->isAncestorOf(pressedOn))) {
        FHost.PressOk();
        return;
    }
    FParams->NextFocus();
}

void TAsInputPage::DeleteReleased(QWidget* pressedOn) {
    const int index = ParamIndexOf(pressedOn);
    if (!FParams || index < 0 || FParams->Items(index).ParamType != ipListView)
        return;
    // Deleting a QListWidgetItem also takes it out of its list widget. selectedItems() returns a
    // list of its own, which the deletions don't alter.
    if (auto* list = qobject_cast<QListWidget*>(Control(index)))
        qDeleteAll(list->selectedItems());
}

// For changes at 0, 0.3 and 0.8 seconds the report comes at 1.0, or at 1.8 with ReportAfterPause,
// where each change starts the wait again. The timer is shared by all inputs, and the report is
// for the parameter changed last.
void TAsInputPage::StartTextChangeNotification(TAsInputParam* param) {
    if (!param->OnTextChange)
        return;
    FCurrentParam = param;
    // A burst of typing is reported once, a second after its first change, or after its
    // last one where the input waits for a pause.
    if (!tmrSearchBox->isActive() || param->ReportAfterPause)
        tmrSearchBox->start();
}

// OnEnterKey is called without a test, so this is meant for parameters that have one.
void TAsInputPage::EnterPressed(TAsInputParam* param, const QString& text) {
    // Enter already delivers the text, so the pending report of the same input is dropped. One
    // that waits for another parameter stays.
    if (param->ReportAfterPause && FCurrentParam == param)
        tmrSearchBox->stop();
    CallGuarded([&] { param->OnEnterKey(text); });
}

// A click is a finished choice and is reported at once, without the timer.
void TAsInputPage::ListRowClicked(TAsInputParam* param, const QString& text) {
    if (!param->OnTextChange)
        return;
    FCurrentParam = param;
    CallGuarded([&] { param->OnTextChange(text); });
}

// A second has passed since the change, so the parameter, its control and the host's visibility
// are checked again before anything is read. The text is taken now and includes what was typed
// during the wait.
void TAsInputPage::TextChangeNotificationElapsed() {
    tmrSearchBox->stop();
    TAsInputParam* param = FCurrentParam;
    if (!param || !FParams || !param->OnTextChange || !param->Control || !FHost.isVisible())
        return;
    QString text;
    if (const auto [first, second] = TwinFields(param->Control); first) {
        // Both fields travel in one string: 10 and 20 are reported as "10|20", and an empty field
        // leaves its side of the bar empty.
        text = LineEditText(first) + QLatin1Char('|') + LineEditText(second);
    } else if (auto* box = qobject_cast<QLineEdit*>(param->Control)) {
        text = box->text();
    } else if (auto* list = qobject_cast<QListWidget*>(param->Control)) {
        text = list->currentItem() ? list->currentItem()->text() : QString();
    }
    CallGuarded([&] { param->OnTextChange(text); });
}

void TAsInputPage::ClearSearchBox(QLineEdit* box) {
    FLastSearchBox = box;
    box->clear();
    box->setFocus(Qt::OtherFocusReason);
}

// The text read lands in the pressed search box, which then searches as if it was typed.
void TAsInputPage::ScanBarcode(QLineEdit* box) {
    FLastSearchBox = box;
    TInternalAsDialogForm* host = &FHost;
    // A scanner set on the host form does the reading if there is one. Otherwise a second dialog
    // asks for the code to be typed.
    if (TInternalAsDialogForm::BarcodeScanner) {
        const TAsBarcodeScanLook look{host->styleSheet(), host->DarkTheme(), host->Color(),
                                      host->DarkThemeColor()};
        // The result may arrive after the page is gone. The guarded pointer is null then, and the
        // text is shown in a message instead of being lost.
        QPointer<TAsInputPage> self(this);
        TInternalAsDialogForm::BarcodeScanner(look, [self](const QString& text) {
            if (self && self->FLastSearchBox)
                self->FLastSearchBox->setText(text);
            else
                TAsDialog::ShowMessage(text, QStringLiteral("OK"), 0);
        });
        return;
    }
    auto* params = new TAsInputParams;
    // The query's own page deletes this list in its destructor, so the callback below can still
    // read the value from it.
    params->AutoDispose = true;
    TAsInputParam& code = params->Add();
    code.Name = QStringLiteral("Code");
    code.ParamType = ipSearchBox;
    code.IsFocused = true;
    QPointer<TAsInputPage> self(this);
    host->hide();
    TAsDialog::InputQuery(QStringLiteral("Barcode"), params, [self, params](bool accepted) {
        if (!self)
            return;
        // The host was hidden for the query and has to come back after a cancel too, hence before
        // the test of accepted.
        self->FHost.ShowHost();
        if (!accepted)
            return;
        const QString text = params->Items(0).Value.toString();
        if (self->FLastSearchBox)
            self->FLastSearchBox->setText(text);
        else
            TAsDialog::ShowMessage(text, QStringLiteral("OK"), 0);
    });
}

void TAsInputPage::ClearPicture(int index) {
    // Holds the index just while Clear() runs, so code called from there can tell which picture it
    // is. Outside of it the value is -1.
    FLastClickedControlIndex = index;
    if (auto* picture = qobject_cast<TAsPictureView*>(Control(index)))
        picture->Clear();
    FLastClickedControlIndex = -1;
}

// Cuts the page off from a list that may be freed. The timers stop first, as their handlers reach
// into parameters. With FParams null the other methods return early and the destructor deletes no
// list.
void TAsInputPage::ForgetParams() {
    tmrSearchBox->stop();
    tmrSetFocus->stop();
    FCurrentParam = nullptr;
    FFocusedParam = nullptr;
    FParams = nullptr;
}

void TAsInputPage::AcceptAndClose() {
    FHost.CloseDialog(mrOk);
}

// With an OnApply handler, OK writes the values back and runs it, and the answer is false even
// after a valid input. Without one, a valid form gives true.
bool TAsInputPage::AcceptsOk() {
    if (!ValidateInputs())
        return false;
    if (!FParams || !FParams->OnApply)
        return true;
    Apply();
    return false;
}

// Does not validate by itself; AcceptsOk() does so before it calls this. The values are written
// back first, so the handler finds them in the parameters.
void TAsInputPage::Apply() {
    if (!FParams || !FParams->OnApply)
        return;
    WriteBackValues();
    // A copy: what it runs may replace the list's handler.
    const std::function<void()> apply = FParams->OnApply;
    CallShowingErrors(apply);
}
