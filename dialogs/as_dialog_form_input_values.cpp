/*
 * Checks the controls on the input page and copies their contents back into the parameters. A
 * control belongs to a parameter when its object name starts with "ctl" and its tag is the
 * parameter's index in FInputParams. ValidateInputs switches the glow marks and scrolls, while
 * WriteBackInputValues fills the parameters without checking them, so a caller that needs checked
 * values has to validate first. Both cast by ParamType, which must therefore match the widget that
 * was created.
 */
#include "dialogs/as_dialog_form.h"

#include "dialogs/as_input_controls.h"
#include "dialogs/controls/as_color_button.h"
#include "dialogs/controls/as_number_edit.h"
#include "dialogs/controls/as_picture_view.h"
#include "dialogs/controls/as_switch.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsEffect>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>

using enum TAsInputParamType;

namespace {

bool IsInputControl(const QWidget* widget) {
    return widget->objectName().startsWith(QLatin1String("ctl"));
}

// Returns -1 for a missing or non-numeric tag, since a plain conversion would give 0, a valid
// index.
int TagOf(const QWidget* widget) {
    bool ok = false;
    const int tag = widget->property("tag").toInt(&ok);
    return ok ? tag : -1;
}

// Text made up of spaces or line breaks alone counts as empty.
bool Blank(const QString& text) {
    return text.trimmed().isEmpty();
}

// Whether a required input is still empty; kinds that always hold a value never are.
bool IsMissing(const TAsInputParam& param, QWidget* control) {
    switch (param.ParamType) {
    case ipText:
        return Blank(control->findChild<QPlainTextEdit*>()->toPlainText());
    case ipSearchBox:
    case ipPassword:
        return Blank(static_cast<QLineEdit*>(control)->text());
    case ipComboBox:
        return static_cast<QComboBox*>(control)->currentIndex() < 0;
    case ipListView:
        return static_cast<QListWidget*>(control)->selectedItems().isEmpty();
    case ipPicture:
        return static_cast<TAsPictureView*>(control)->Picture().width() == 0;
    // These kinds keep their value in the tagString property, not in the widget's visible text.
    case ipFile:
    case ipButton:
        return Blank(control->property("tagString").toString());
    default:
        return false;
    }
}

// Number boxes follow their own rule (TAsNumberEdit::IsRefused), required or not.
bool HoldsRefusedNumber(const TAsInputParam& param, QWidget* control) {
    if (!HasNumberInput(param.ParamType))
        return false;
    // findChildren leaves out the control itself, so a number box that is not inside a panel is
    // added separately.
    QList<TAsNumberEdit*> boxes = control->findChildren<TAsNumberEdit*>();
    if (auto* box = qobject_cast<TAsNumberEdit*>(control))
        boxes << box;
    for (const TAsNumberEdit* box : boxes)
        if (box->IsRefused(param.Validate))
            return true;
    return false;
}

// Returns the widget that carries the glow effect, which for multi-line text is the editor inside
// the container.
QWidget* GlowingPart(const TAsInputParam& param, QWidget* control) {
    if (param.ParamType == ipText)
        return control->findChild<QPlainTextEdit*>();
    return control;
}

QString FieldText(QWidget* panel, const QString& name) {
    auto* field = panel->findChild<QLineEdit*>(name);
    return field ? field->text() : QString();
}

// An empty box gives an invalid QVariant, which keeps "nothing entered" distinct from 0.
QVariant NumberValue(const TAsNumberEdit* box) {
    const std::optional<double> value = box->Value();
    return value ? QVariant(*value) : QVariant();
}

} // namespace

// Looks at direct children of the page, so parts nested inside a compound input are never taken
// for the input itself. Returns null when no control has this index.
QWidget* TInternalAsDialogForm::FindInputControl(int index) const {
    const QList<QWidget*> controls =
        InputPage()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* control : controls)
        if (IsInputControl(control) && TagOf(control) == index)
            return control;
    return nullptr;
}

bool TInternalAsDialogForm::ValidateInputs() {
    if (!FInputParams)
        return true;
    QWidget* firstMissing = nullptr;
    for (int i = 0; i < FInputParams->Count(); ++i) {
        const TAsInputParam& param = FInputParams->Items(i);
        // Number inputs are checked even when they are not required, because what was typed may
        // still be refused.
        if (!param.Validate && !HasNumberInput(param.ParamType))
            continue;
        QWidget* control = FindInputControl(i);
        if (!control)
            continue;
        const bool missing =
            (param.Validate && IsMissing(param, control)) || HoldsRefusedNumber(param, control);
        // Set on each pass in both directions, so an input that has been corrected loses its glow.
        // The loop goes on after the first failure to bring the other marks up to date.
        if (QGraphicsEffect* glow = GlowingPart(param, control)->graphicsEffect())
            glow->setEnabled(missing);
        if (missing && !firstMissing)
            firstMissing = control;
    }
    if (!firstMissing)
        return true;
    QScrollBar* scroll = sbInputControls->verticalScrollBar();
    // Both positions are in page coordinates. With y 900, scroll 200 and a viewport 600 high, 700
    // exceeds 600, so the page scrolls to 880 and leaves 20 pixels above the input.
    if (firstMissing->y() - scroll->value() > sbInputControls->viewport()->height())
        scroll->setValue(firstMissing->y() - 20);
    return false;
}

void TInternalAsDialogForm::WriteBackInputValues() {
    if (!FInputParams)
        return;
    // Walks the controls rather than the parameters, so a parameter without a control keeps its
    // value.
    const QList<QWidget*> controls =
        InputPage()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* control : controls) {
        const int index = TagOf(control);
        if (!IsInputControl(control) || index < 0 || index >= FInputParams->Count())
            continue;
        TAsInputParam& param = FInputParams->Items(index);
        switch (param.ParamType) {
        case ipSearchBox:
        case ipPassword:
            param.Value = static_cast<QLineEdit*>(control)->text();
            break;
        case ipText:
            param.Value = control->findChild<QPlainTextEdit*>()->toPlainText();
            break;
        case ipInteger:
        case ipFloat:
            param.Value = NumberValue(static_cast<TAsNumberEdit*>(control));
            break;
        case ipDoubleFloat:
        case ipDoubleInteger:
            // The inner fields are found by prefix plus parameter name, so the prefixes must match
            // those used when the panel is built. These pairs are stored as text, unlike single
            // number boxes, and an absent field gives an empty string.
            param.Value = FieldText(control, QStringLiteral("txt") + param.Name);
            param.Value2 = FieldText(control, QStringLiteral("txt") + param.Name2);
            break;
        case ipDoubleText:
            param.Value = FieldText(control, QStringLiteral("edt") + param.Name);
            param.Value2 = FieldText(control, QStringLiteral("edt") + param.Name2);
            break;
        case ipFloatAndDate: {
            param.Value = FieldText(control, QStringLiteral("dtf") + param.Name);
            auto* date = control->findChild<QDateEdit*>(QStringLiteral("dt") + param.Name2);
            // Without a date field Value2 keeps its earlier value; otherwise the date is stored as
            // midnight.
            if (date)
                param.Value2 = QDateTime(date->date(), QTime(0, 0));
            break;
        }
        case ipDateTime:
            param.Value = QDateTime(static_cast<QDateEdit*>(control)->date(), QTime(0, 0));
            break;
        case ipCheckBox:
            param.Value = static_cast<TAsSwitch*>(control)->Checked();
            break;
        case ipComboBox: {
            auto* combo = static_cast<QComboBox*>(control);
            // With nothing chosen the earlier Value stays. A tag value of 1 stores the data
            // attached to the item instead of its text.
            if (combo->currentIndex() >= 0)
                param.Value =
                    param.TagValue() == 1 ? combo->currentData().toString() : combo->currentText();
            break;
        }
        case ipListView: {
            const QList<QListWidgetItem*> rows =
                static_cast<QListWidget*>(control)->selectedItems();
            // The first selected row supplies the value, and an empty selection leaves the earlier
            // one in place.
            if (!rows.isEmpty())
                param.Value = param.TagValue() == 1 ? rows.first()->data(kInputKeyRole).toString()
                                                    : rows.first()->text();
            break;
        }
        case ipRadioButton:
            param.Value = static_cast<QRadioButton*>(control)->isChecked();
            break;
        case ipPicture:
            param.ValueBytes = JpegBytes(static_cast<TAsPictureView*>(control)->Picture());
            break;
        case ipFile: {
            const QString path = control->property("tagString").toString();
            QFile file(path);
            // An empty path, a folder or a file that cannot be opened leaves ValueBytes as it was.
            // Otherwise the whole file is read into memory.
            if (!path.isEmpty() && QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly))
                param.ValueBytes = file.readAll();
            break;
        }
        case ipColor:
            // The value is packed as alpha, red, green, blue; opaque red is 0xFFFF0000, which does
            // not fit a signed 32-bit integer.
            param.Value = quint32(static_cast<TAsColorButton*>(control)->Color().rgba());
            break;
        // These kinds have nothing to write back, although a required button is still checked by
        // IsMissing.
        case ipLabel:
        case ipSeperatorLine:
        case ipButton:
            break;
        }
    }
}
