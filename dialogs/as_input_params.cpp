/*
 * Stores the inputs of a form and passes a caller's requests on to the page that shows them.
 * Callers add parameters and set their fields, the page builds controls from them and later writes
 * the values back, and the lookups read those stored values. NextFocus, AcceptAndClose and Apply
 * act on the shown form and do nothing without one.
 */
#include "dialogs/as_input_params.h"

#include "base/exception.h"
#include "data/field_value.h"
#include "dialogs/as_input_kinds.h"
#include "dialogs/as_input_page.h"

#include <algorithm>

TAsInputListSource::~TAsInputListSource() {
    // The source is not owned and may be gone already, which leaves this QPointer null.
    if (!Source)
        return;
    try {
        Source->SetFilter(QString());
        Source->SetFiltered(false);
    } catch (...) {
        // A destructor must not throw; a filter that cannot be dropped stays as it is.
    }
}

TAsInputParam::TAsInputParam()
    : ListSource(std::make_unique<TAsInputListSource>()),
      FillControl(std::make_unique<TAsControlFillParam>()) {}

TAsInputParam::~TAsInputParam() = default;

int TAsInputParam::TagValue() const {
    bool ok = false;
    // An unset tag or a text such as "x" does not convert and gives 0, so it counts as neither on
    // nor off; the text "1" gives 1 and counts as on.
    const int value = Tag.toInt(&ok);
    return ok ? value : 0;
}

TAsInputParams::~TAsInputParams() = default;

TAsInputParam& TAsInputParams::Add() {
    FItems.push_back(std::make_unique<TAsInputParam>());
    // The parameter lives on the heap, so this reference stays valid when later additions make the
    // vector grow.
    return *FItems.back();
}

TAsInputParam& TAsInputParams::Add(const QString& name, TAsInputParamType type,
                                   const QVariant& value) {
    TAsInputParam& param = Add();
    param.Name = name;
    param.ParamType = type;
    param.Value = value;
    return param;
}

TAsInputParam& TAsInputParams::Items(int index) const {
    if (index < 0 || index >= Count())
        throw TException(QStringLiteral("Input parameter index %1 is out of range (%2 parameters)")
                             .arg(index)
                             .arg(Count()));
    return *FItems[size_t(index)];
}

TAsInputParam* TAsInputParams::ItemByName(const QString& name) const {
    for (const auto& item : FItems)
        if (item->Name == name)
            return item.get();
    return nullptr;
}

TAsInputParam* TAsInputParams::SelectedRadioButton() const {
    for (const auto& item : FItems)
        if (item->ParamType == TAsInputParamType::ipRadioButton && item->Value.toBool())
            return item.get();
    return nullptr;
}

QList<TAsInputParam*> TAsInputParams::SelectedCheckBoxes() const {
    QList<TAsInputParam*> result;
    for (const auto& item : FItems)
        if (item->ParamType == TAsInputParamType::ipCheckBox && item->Value.toBool())
            result.append(item.get());
    return result;
}

void TAsInputParams::NextFocus() {
    std::vector<TAsInputParam*> candidates;
    for (const auto& item : FItems)
        if (InputKind(item->ParamType).EnterStop)
            candidates.push_back(item.get());
    // Kinds without EnterStop are not among the candidates, so nothing moves while one of them is
    // the focused parameter.
    auto focused = std::find_if(candidates.begin(), candidates.end(),
                                [](const TAsInputParam* p) { return p->IsFocused; });
    if (focused == candidates.end())
        return;
    auto next = std::next(focused);
    // Of candidates A, B and C, A leads to B, while C has no successor and stays the target, so on
    // a panel the focus can still go on to its second field.
    TAsInputParam& target = next == candidates.end() ? **focused : **next;
    if (!target.Control)
        return;
    // On a panel with two fields: the other field when the first one holds the focus.
    QWidget* toFocus = InputFocusTarget(target, target.Control);
    if (const auto [first, second] = TwinFields(target.Control);
        first && first == target.SubControl)
        toFocus = second;
    toFocus->setFocus(Qt::OtherFocusReason);
}

void TAsInputParams::AcceptAndClose() {
    if (FShownOn)
        FShownOn->AcceptAndClose();
}

void TAsInputParams::Apply() {
    if (FShownOn)
        FShownOn->Apply();
}

QString TAsInputParams::ToCommaSeperatedValues() const {
    QString result;
    for (const auto& item : FItems)
        result += FieldValue::ToText(item->Value);
    return result;
}
