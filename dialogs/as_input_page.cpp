#include "dialogs/as_input_page.h"

#include "dialogs/as_dialog.h"
#include "dialogs/as_dialog_form.h"
#include "dialogs/as_dialog_form_metrics.h"
#include "dialogs/as_input_controls.h"
#include "dialogs/as_input_kinds.h"
#include "dialogs/as_rectangle.h"
#include "dialogs/controls/as_number_edit.h"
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

using enum TAsInputParamType;

namespace {

constexpr QRgb kGlowColor = 0xFFFF0000;
constexpr int kSingleTextExtraHeight = 55;

// Hands focus-in of the watched controls to a callback.
class TFocusWatcher : public QObject {
public:
    using TCallback = std::function<void(QWidget*)>;
    TFocusWatcher(QObject* parent, TCallback callback)
        : QObject(parent), FCallback(std::move(callback)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn)
            if (auto* widget = qobject_cast<QWidget*>(watched))
                FCallback(widget);
        return false;
    }

private:
    TCallback FCallback;
};

// The parameter's index on the control and on every box inside it.
void SetTag(QWidget* control, int index) {
    control->setProperty("tag", index);
    for (QWidget* child : control->findChildren<QWidget*>())
        child->setProperty("tag", index);
}

// Number boxes follow their own rule (TAsNumberEdit::IsRefused), required or not.
bool HoldsRefusedNumber(const TAsInputParam& param, QWidget* control) {
    if (!InputKind(param.ParamType).Numbers)
        return false;
    QList<TAsNumberEdit*> boxes = control->findChildren<TAsNumberEdit*>();
    if (auto* box = qobject_cast<TAsNumberEdit*>(control))
        boxes << box;
    for (const TAsNumberEdit* box : boxes)
        if (box->IsRefused(param.Validate))
            return true;
    return false;
}

QString LineEditText(const QWidget* box) {
    const auto* edit = qobject_cast<const QLineEdit*>(box);
    return edit ? edit->text() : QString();
}

} // namespace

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
    connect(tmrSearchBox, &QTimer::timeout, this, &TAsInputPage::TextChangeNotificationElapsed);
    connect(tmrSetFocus, &QTimer::timeout, this, &TAsInputPage::InitialFocus);
    if (!onAccept)
        return;
    // A list the caller keeps may be freed by the caller from OnAccept on, so the page
    // lets go of it as soon as OnAccept has run, however it ends.
    const bool owned = params && params->AutoDispose;
    FOnAccept = [this, owned, onAccept = std::move(onAccept)](bool accepted) {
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
    page->resize(FPageWidth, H);
    if (FParams)
        FParams->FShownOn = this;
    TAsRectangle* box = FHost.rectMessageBox;
    box->resize(box->width(), FHost.rectTitle->height() + FHost.rectButtons->height() + H + 10);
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
        FHost.ArrangeBox();
        frame->resize(frame->width(), area->height() - frame->y());
        frame->findChild<QPlainTextEdit*>()->setLineWrapMode(QPlainTextEdit::WidgetWidth);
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

int TAsInputPage::PlaceControls() {
    QWidget* page = Content();
    const int width = FPageWidth - 5;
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
        H += captionHeight + 1;

        QWidget* control = kind.Create(build, param, i, caption, H);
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
        if (kind.SingleLine) {
            QList<QLineEdit*> boxes;
            if (auto* box = qobject_cast<QLineEdit*>(control))
                boxes << box;
            else
                boxes = control->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
            for (QLineEdit* box : boxes)
                connect(box, &QLineEdit::returnPressed, this,
                        [this] { FHost.btnFocus->setFocus(); });
        }
        if (!caption->isHidden()) {
            // A caption longer than the page is wide goes on over more lines, and its
            // control starts below the last one.
            caption->setWordWrap(true);
            const int wrapped = caption->heightForWidth(width);
            if (wrapped > captionHeight) {
                caption->resize(width, wrapped);
                H += wrapped - captionHeight;
            }
        }
        control->setGeometry(0, H, width, control->height());
        control->setEnabled(!param.ReadOnly);
        control->setObjectName(QStringLiteral("ctl%1%2")
                                   .arg(QLatin1String(control->metaObject()->className()))
                                   .arg(i));
        SetTag(control, i);
        param.Control = control;
        FControls.append(control);
        if (param.IsFocused)
            FFocusedParam = &param;
        if (!caption->isHidden())
            caption->setVisible(param.Visible);
        control->setVisible(param.Visible);
        // Number boxes glow also when not required: a number out of range is refused.
        if (param.Validate || kind.Numbers) {
            QWidget* glowing = InputGlowTarget(param, control);
            auto* glow = new TInnerGlowEffect(glowing);
            glow->setObjectName(QStringLiteral("glowRequired%1").arg(i));
            glow->SetGlowColor(kGlowColor);
            glow->setEnabled(false);
            glowing->setGraphicsEffect(glow);
        }
        if (param.Visible)
            H += control->height() + 2;
    }
    return H;
}

QWidget* TAsInputPage::Control(int index) const {
    return index >= 0 && index < FControls.size() ? FControls.at(index).data() : nullptr;
}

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

void TAsInputPage::FocusEntered(QWidget* control) {
    if (!FParams)
        return;
    bool ok = false;
    const int index = control->property("tag").toInt(&ok);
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

bool TAsInputPage::ValidateInputs() {
    if (!FParams)
        return true;
    QWidget* firstMissing = nullptr;
    for (int i = 0; i < FParams->Count(); ++i) {
        const TAsInputParam& param = FParams->Items(i);
        const TAsInputKind& kind = InputKind(param.ParamType);
        if (!param.Validate && !kind.Numbers)
            continue;
        QWidget* control = Control(i);
        if (!control)
            continue;
        const bool missing = (param.Validate && kind.IsMissing && kind.IsMissing(control)) ||
                             HoldsRefusedNumber(param, control);
        if (QGraphicsEffect* glow = InputGlowTarget(param, control)->graphicsEffect())
            glow->setEnabled(missing);
        if (missing && !firstMissing)
            firstMissing = control;
    }
    if (!firstMissing)
        return true;
    QScrollArea* area = FHost.sbInputControls;
    QScrollBar* scroll = area->verticalScrollBar();
    if (firstMissing->y() - scroll->value() > area->viewport()->height())
        scroll->setValue(firstMissing->y() - 20);
    return false;
}

void TAsInputPage::WriteBackValues() {
    if (!FParams)
        return;
    for (int i = 0; i < FParams->Count() && i < FControls.size(); ++i) {
        TAsInputParam& param = FParams->Items(i);
        const TAsInputKind& kind = InputKind(param.ParamType);
        if (QWidget* control = Control(i); control && kind.Read)
            kind.Read(param, control);
    }
}

void TAsInputPage::Finish(bool accepted) {
    if (!FOnAccept)
        return;
    CallGuarded([&] {
        if (accepted) {
            FHost.aniLoadAnimation->show();
            WriteBackValues();
        }
        FOnAccept(accepted);
    });
}

void TAsInputPage::EnterReleased() {
    if (FParams)
        FParams->NextFocus();
}

void TAsInputPage::DeleteReleased() {
    if (!FParams)
        return;
    for (int i = 0; i < FParams->Count(); ++i) {
        const TAsInputParam& param = FParams->Items(i);
        if (param.ParamType != ipListView)
            continue;
        if (auto* list = qobject_cast<QListWidget*>(param.Control.data()))
            qDeleteAll(list->selectedItems());
    }
}

void TAsInputPage::StartTextChangeNotification(TAsInputParam* param) {
    if (!param->OnTextChange)
        return;
    FCurrentParam = param;
    // A burst of typing is reported once, a second after its first change.
    if (!tmrSearchBox->isActive())
        tmrSearchBox->start();
}

void TAsInputPage::ListRowClicked(TAsInputParam* param, const QString& text) {
    if (!param->OnTextChange)
        return;
    FCurrentParam = param;
    CallGuarded([&] { param->OnTextChange(text); });
}

void TAsInputPage::TextChangeNotificationElapsed() {
    tmrSearchBox->stop();
    TAsInputParam* param = FCurrentParam;
    if (!param || !FParams || !param->OnTextChange || !param->Control || !FHost.isVisible())
        return;
    QString text;
    if (const auto [first, second] = TwinFields(param->Control); first) {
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
    if (TInternalAsDialogForm::BarcodeScanner) {
        const TAsBarcodeScanLook look{host->styleSheet(), host->DarkTheme(), host->Color(),
                                      host->DarkThemeColor()};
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
    FLastClickedControlIndex = index;
    if (auto* picture = qobject_cast<TAsPictureView*>(Control(index)))
        picture->Clear();
    FLastClickedControlIndex = -1;
}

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
