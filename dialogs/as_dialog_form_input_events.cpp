/*
 * Connects input controls to the callbacks of their parameters, tracks which parameter has the
 * focus and runs the clear, scan and delete actions. Edits in text boxes take a delayed path:
 * StartTextChangeNotification puts the parameter in FCurrentParam and starts tmrSearchBox, then
 * TextChangeNotificationElapsed reads the control and calls OnTextChange. Clicks and choices in
 * combo boxes and lists call back at once. The handlers keep raw parameter pointers, so the
 * parameter set has to outlive the controls.
 */
#include "dialogs/as_dialog_form.h"

#include "dialogs/as_dialog.h"
#include "dialogs/as_input_controls.h"
#include "dialogs/controls/as_picture_view.h"
#include "dialogs/controls/as_switch.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

using enum TAsInputParamType;

// Click, change and Enter handlers by kind; the parameter outlives the controls while
// the form is shown, and every handler is guarded because it runs caller code from
// the event loop.
void TInternalAsDialogForm::ConnectInputHandlers(TAsInputParam& param, QWidget* control) {
    TAsInputParam* p = &param;
    // FillControl must not be null here, whatever the kind. A non-empty ParamName connects the box
    // even without OnTextChange, which is tested again when the signal arrives, so a callback
    // assigned later still works.
    const bool notifies = !param.FillControl->ParamName.isEmpty() || bool(param.OnTextChange);
    switch (param.ParamType) {
    case ipSearchBox: {
        auto* box = static_cast<QLineEdit*>(control);
        if (notifies)
            connect(box, &QLineEdit::textChanged, this,
                    [this, p] { StartTextChangeNotification(p); });
        // Unlike OnTextChange, OnEnterKey is tested once, at connection time, and has to be set
        // before this runs.
        if (param.OnEnterKey)
            connect(box, &QLineEdit::returnPressed, this,
                    [p, box] { CallGuarded([&] { p->OnEnterKey(box->text()); }); });
        break;
    }
    case ipInteger:
    case ipFloat:
        connect(static_cast<QLineEdit*>(control), &QLineEdit::textChanged, this,
                [this, p] { StartTextChangeNotification(p); });
        break;
    case ipDoubleText:
        if (notifies)
            for (QLineEdit* edit : control->findChildren<QLineEdit*>())
                connect(edit, &QLineEdit::textChanged, this,
                        [this, p] { StartTextChangeNotification(p); });
        break;
    case ipCheckBox:
        static_cast<TAsSwitch*>(control)->SetOnClick([p](TAsSwitch* check) {
            if (p->OnClickWithSender)
                CallGuarded([&] { p->OnClickWithSender(check); });
        });
        break;
    case ipRadioButton:
    case ipButton: {
        auto* button = static_cast<QAbstractButton*>(control);
        connect(button, &QAbstractButton::clicked, this, [p, button] {
            if (p->OnClickWithSender)
                CallGuarded([&] { p->OnClickWithSender(button); });
        });
        break;
    }
    case ipComboBox:
        if (notifies) {
            auto* combo = static_cast<QComboBox*>(control);
            connect(combo, &QComboBox::currentIndexChanged, this, [p, combo](int index) {
                // The index is -1 when the combo loses its selection, for example when it is
                // cleared; that is not reported as a choice.
                if (index >= 0 && p->OnTextChange)
                    CallGuarded([&] { p->OnTextChange(combo->itemText(index)); });
            });
        }
        break;
    case ipListView: {
        auto* list = static_cast<QListWidget*>(control);
        connect(list, &QListWidget::itemClicked, this, [this, p](QListWidgetItem* row) {
            if (!p->OnTextChange)
                return;
            FCurrentParam = p;
            CallGuarded([&] { p->OnTextChange(row->text()); });
        });
        break;
    }
    default:
        break;
    }
    // Enter leaves a single-line box (which hides the keyboard); the host then moves on
    // to the next text-like input when the key is released.
    const bool singleLine = param.ParamType == ipSearchBox || param.ParamType == ipPassword ||
                            param.ParamType == ipInteger || param.ParamType == ipFloat ||
                            IsCompoundInput(param.ParamType);
    if (singleLine) {
        // A plain box is the control itself, while a compound input is a panel with its boxes as
        // direct children.
        QList<QLineEdit*> boxes;
        if (auto* box = qobject_cast<QLineEdit*>(control))
            boxes << box;
        else
            boxes = control->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
        // Qt runs slots in connection order, so a search box calls OnEnterKey before the focus
        // leaves it.
        for (QLineEdit* box : boxes)
            connect(box, &QLineEdit::returnPressed, this, [this] { btnFocus->setFocus(); });
    }
}

void TInternalAsDialogForm::InitialFocus() {
    tmrSetFocus->stop();
    if (!FFocusedParam || !FFocusedParam->Control)
        return;
    // For multi-line and compound inputs Control is a container, so the focus has to go to the
    // editor inside it.
    QWidget* control = FFocusedParam->Control;
    if (FFocusedParam->ParamType == ipText)
        control = control->findChild<QPlainTextEdit*>();
    else if (IsCompoundInput(FFocusedParam->ParamType))
        control = control->findChild<QLineEdit*>();
    if (control && control->isVisible())
        control->setFocus(Qt::OtherFocusReason);
}

void TInternalAsDialogForm::FocusEntered(QWidget* control) {
    if (!FInputParams)
        return;
    // A missing tag converts to 0, which is also the index of the first parameter; ok tells the
    // two apart.
    bool ok = false;
    const int index = control->property("tag").toInt(&ok);
    if (!ok || index < 0 || index >= FInputParams->Count())
        return;
    TAsInputParam& param = FInputParams->Items(index);
    if (!TracksInputFocus(param.ParamType))
        return;
    // Clearing the whole set first leaves at most one parameter marked as focused. Kinds that are
    // not tracked returned above, so they leave the previous mark in place.
    for (int i = 0; i < FInputParams->Count(); ++i)
        FInputParams->Items(i).IsFocused = false;
    param.IsFocused = true;
    param.SubControl = control;
}

// The running timer is not restarted. With changes at 0, 0.4 and 0.9 seconds there is one call at
// 1 second, with the text as it stands then; a change at 1.1 seconds starts a new wait.
void TInternalAsDialogForm::StartTextChangeNotification(TAsInputParam* param) {
    if (!param->OnTextChange)
        return;
    FCurrentParam = param;
    // A burst of typing is reported once, a second after its first change.
    if (!tmrSearchBox->isActive())
        tmrSearchBox->start();
}

void TInternalAsDialogForm::TextChangeNotificationElapsed() {
    // Stopped before the callback runs, because a new wait starts only while the timer is
    // inactive; an edit made by the callback can then be reported too.
    tmrSearchBox->stop();
    TAsInputParam* param = FCurrentParam;
    // Tested again because the form may have been hidden, or its parameters forgotten, during the
    // wait.
    if (!param || !FInputParams || !param->OnTextChange || !param->Control || !isVisible())
        return;
    QString text;
    // Both halves travel in one string: "10" and "20" give "10|20", and an empty or absent second
    // box gives "10|", so the separator is always there.
    if (param->ParamType == ipDoubleText) {
        auto* first = param->Control->findChild<QLineEdit*>(QStringLiteral("edt") + param->Name);
        auto* second = param->Control->findChild<QLineEdit*>(QStringLiteral("edt") + param->Name2);
        text = (first ? first->text() : QString()) + QLatin1Char('|') +
               (second ? second->text() : QString());
    } else if (auto* box = qobject_cast<QLineEdit*>(param->Control)) {
        text = box->text();
    } else if (auto* list = qobject_cast<QListWidget*>(param->Control)) {
        text = list->currentItem() ? list->currentItem()->text() : QString();
    }
    CallGuarded([&] { param->OnTextChange(text); });
}

void TInternalAsDialogForm::ClearSearchBox(QLineEdit* box) {
    FLastSearchBox = box;
    // Clearing a box that held text emits textChanged, so a connected search is notified just as
    // if the user had deleted the text.
    box->clear();
    box->setFocus(Qt::OtherFocusReason);
}

// The text read lands in the pressed search box, which then searches as if it was typed.
void TInternalAsDialogForm::ScanBarcode(QLineEdit* box) {
    // Remembered because the text arrives later, through a callback that looks the box up again.
    FLastSearchBox = box;
    if (BarcodeScanner) {
        const TAsBarcodeScanLook look{styleSheet(), FDarkTheme, FColor, FDarkThemeColor};
        // The scan may finish after the form is gone; the guarded pointer detects this, and the
        // text is then shown in a message instead.
        QPointer<TInternalAsDialogForm> self(this);
        BarcodeScanner(look, [self](const QString& text) {
            if (self && self->FLastSearchBox)
                self->FLastSearchBox->setText(text);
            else
                TAsDialog::ShowMessage(text, QStringLiteral("OK"), 0);
        });
        return;
    }
    // With no scanner installed, the code is typed into a second dialog with a single search box.
    auto* params = new TAsInputParams;
    params->AutoDispose = true;
    TAsInputParam& code = params->Add();
    code.Name = QStringLiteral("Code");
    code.ParamType = ipSearchBox;
    code.IsFocused = true;
    QPointer<TInternalAsDialogForm> self(this);
    hide();
    // The callback reads params, so the set has to stay alive until it returns.
    TAsDialog::InputQuery(QStringLiteral("Barcode"), params, [self, params](bool accepted) {
        if (!self)
            return;
        // The form was hidden for the second dialog, so it comes back before the answer is looked
        // at, on cancel as well.
        self->ShowHost();
        if (!accepted)
            return;
        const QString text = params->Items(0).Value.toString();
        if (self->FLastSearchBox)
            self->FLastSearchBox->setText(text);
        else
            TAsDialog::ShowMessage(text, QStringLiteral("OK"), 0);
    });
}

void TInternalAsDialogForm::ClearPicture(int index) {
    // Recorded even when the control at this index turns out not to be a picture.
    FLastClickedControlIndex = index;
    if (auto* picture = qobject_cast<TAsPictureView*>(FindInputControl(index)))
        picture->Clear();
}

void TInternalAsDialogForm::DeleteSelectedListRows() {
    if (!FInputParams)
        return;
    for (int i = 0; i < FInputParams->Count(); ++i) {
        const TAsInputParam& param = FInputParams->Items(i);
        if (param.ParamType != ipListView)
            continue;
        // Deleting an item also takes it out of its list widget. selectedItems returns a separate
        // list, so the deletions do not disturb the loop.
        if (auto* list = qobject_cast<QListWidget*>(param.Control.data()))
            qDeleteAll(list->selectedItems());
    }
}

// Both timers stop before the pointers are dropped, so no pending tick works on a forgotten set.
// The parameters are not deleted here; methods that find FInputParams null return early.
void TInternalAsDialogForm::ForgetInputParams() {
    tmrSearchBox->stop();
    tmrSetFocus->stop();
    FCurrentParam = nullptr;
    FFocusedParam = nullptr;
    FInputParams = nullptr;
}
