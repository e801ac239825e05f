/*
 * Keeps dependent inputs in step: what is typed or picked in one input decides what another one
 * offers. TextChanged and ListChanged each run a fill routine whose bool result decides whether
 * the change is reported, typing through the delayed notification and a list choice at once. The
 * target is found by name on each change, and a filter set here stays on the record set
 * afterwards.
 */
#include "dialogs/as_input_page.h"

#include "data/data_set.h"
#include "data/field_value.h"
#include "dialogs/as_dialog.h"
#include "dialogs/as_fill_control.h"
#include "dialogs/as_input_controls.h"
#include "dialogs/as_input_params.h"
#include "dialogs/as_list_picker.h"
#include "dialogs/controls/as_number_edit.h"

#include <QComboBox>
#include <QLineEdit>

// Fill controls: a changed text box or list of the form filters its fill control's
// record set and refills the list of the parameter the fill control names. And the list
// picker of a list's search button.

int TAsInputPage::FillTargetIndex(const TAsInputParam& param) const {
    // The TAsInputParam constructor creates FillControl, so a parameter that fills nothing has a
    // blank ParamName, not a null pointer. The match below is exact and untrimmed, and of
    // duplicate names the first wins.
    const QString& name = param.FillControl->ParamName;
    if (!FParams || name.trimmed().isEmpty())
        return -1;
    for (int i = 0; i < FParams->Count(); ++i)
        if (FParams->Items(i).Name == name)
            return i;
    return -1;
}

void TAsInputPage::TextChanged(TAsInputParam* param, QLineEdit* box) {
    // Stays true when the fill throws, so the change is still reported after the error is shown.
    bool notify = true;
    // A filter the source refuses is shown, not thrown into the event loop.
    CallShowingErrors([&] { notify = FillFromText(*param, box); });
    if (notify)
        StartTextChangeNotification(param);
}

bool TAsInputPage::FillFromText(TAsInputParam& param, QLineEdit* box) {
    const int targetIndex = FillTargetIndex(param);
    TAsControlFillParam& fill = *param.FillControl;
    // Number boxes only report their changes.
    if (targetIndex < 0 || !fill.Source || qobject_cast<TAsNumberEdit*>(box))
        return true;
    TDataSet& source = *fill.Source;
    if (!source.Active())
        source.Open();
    source.SetFilterOptions(source.FilterOptions() | TFilterOption::foCaseInsensitive);
    const QString text = box->text();
    if (!fill.FilterField.isEmpty()) {
        // Set before the blank check below, so emptied text also replaces the filter of the
        // previous search.
        source.SetFilter(FillSearchFilter(fill, text));
        source.SetFiltered(true);
    }
    source.Last();
    source.First();
    auto* target = qobject_cast<QComboBox*>(Control(targetIndex));
    if (!target)
        return true;
    target->clear();
    // Nothing typed: the list stays empty and nobody is told.
    if (text.trimmed().isEmpty())
        return false;
    AddFillEntries(target, source, fill, kFillTextEntryLimit);
    if (target->count() > 0)
        target->setCurrentIndex(0);
    // The first entry is only a default: a stored Value of the target that is not null is then
    // looked up by key.
    const QVariant& value = FParams->Items(targetIndex).Value;
    if (!value.isNull())
        SelectEntryByKey(target, FieldValue::ToText(value));
    return true;
}

void TAsInputPage::ListChanged(TAsInputParam* param, QComboBox* list) {
    bool notify = true;
    CallShowingErrors([&] { notify = FillFromList(*param, list); });
    if (notify && param->OnTextChange && list->currentIndex() >= 0) {
        const QString text = list->currentText();
        CallGuarded([&] { param->OnTextChange(text); });
    }
}

bool TAsInputPage::FillFromList(TAsInputParam& param, QComboBox* list) {
    const int targetIndex = FillTargetIndex(param);
    TAsControlFillParam& fill = *param.FillControl;
    const bool chosen = list->currentIndex() >= 0;
    QWidget* target = targetIndex >= 0 ? Control(targetIndex) : nullptr;
    auto* targetList = qobject_cast<QComboBox*>(target);
    // A FillMethod takes the place of this refill and runs further down. Unlike in FillFromText,
    // the source is closed and reopened even when active.
    if (targetIndex >= 0 && !fill.FillMethod && fill.Source) {
        TDataSet& source = *fill.Source;
        source.Close();
        source.Open();
        source.Last();
        source.First();
        if (!fill.FilterField.isEmpty()) {
            source.SetFilter(
                FillSearchFilter(fill, chosen ? list->currentData().toString() : QString()));
            source.SetFiltered(true);
        }
        source.Last();
        source.First();
        if (targetList) {
            targetList->clear();
            AddFillEntries(targetList, source, fill);
        }
    }
    if (!chosen) {
        if (targetList)
            targetList->clear();
        return false;
    }
    const TAsInputListSource& listSource = *param.ListSource;
    // Comes after the refill, since the entry to select must already be in the list. The chosen
    // key locates a row in this list's own source, and that row's AutoSelectFieldName value is the
    // key to select in the target.
    if (targetList && !fill.AutoSelectFieldName.trimmed().isEmpty() && listSource.Source) {
        TDataSet& own = *listSource.Source;
        if (own.Locate(listSource.KeyField.toString(), list->currentData().toString(),
                       TLocateOption::loCaseInsensitive)) {
            const TField& pick = own.FieldByName(fill.AutoSelectFieldName);
            if (!pick.IsNull())
                SelectEntryByKey(targetList, pick.AsString());
        }
    }
    if (fill.FillMethod && target)
        fill.FillMethod(target, list->currentText());
    // Counted last, so that it covers entries added by the refill as well as by FillMethod.
    if (targetList && targetList->count() == 1)
        targetList->setCurrentIndex(0);
    return true;
}

void TAsInputPage::OnComboBoxSearchButtonClick(TAsInputParam* param, QComboBox* list) {
    OpenListPicker(FHost, list, param->Name);
}
