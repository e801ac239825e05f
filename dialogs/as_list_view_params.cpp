/*
 * Implements the option objects behind the list dialogs. A plain list owns its rows, and its four
 * searches share two templates that take the member to compare as a function. For a list over a
 * record set, the data options own one set of row options, which point back to them and are filled
 * by CopyFrom, either through AssignFromParent or when the long-tap action is set.
 */
#include "dialogs/as_list_view_params.h"

#include "base/exception.h"
#include "data/data_set.h"

#include <QLocale>

// The nested list exists from the start, so DetailItems() can return a reference; it begins
// without rows, which ends the nesting.
TAsListViewParam::TAsListViewParam() : FDetailItems(std::make_unique<TAsListViewParams>()) {}

TAsListViewParam::~TAsListViewParam() = default;

TAsListViewParams::~TAsListViewParams() = default;

TAsListViewParam& TAsListViewParams::Add() {
    // Rows are held by pointer, so a reference returned here stays valid when the vector grows.
    FItems.push_back(std::make_unique<TAsListViewParam>());
    return *FItems.back();
}

TAsListViewParam& TAsListViewParams::Items(int index) const {
    if (index < 0 || index >= Count())
        throw TException(
            QStringLiteral("Index %1 out of range (list of %2 items)").arg(index).arg(Count()));
    return *FItems[size_t(index)];
}

namespace {
// Scans from the front, so of two equal rows the lower index is returned.
template <typename Line>
int FindExactly(const std::vector<std::unique_ptr<TAsListViewParam>>& items, const QString& text,
                Line line) {
    for (size_t i = 0; i < items.size(); ++i)
        if (line(*items[i]) == text)
            return int(i);
    return -1;
}

template <typename Line>
bool ExistsIgnoringCase(const std::vector<std::unique_ptr<TAsListViewParam>>& items,
                        const QString& text, Line line) {
    const QLocale locale;
    const QString wanted = locale.toLower(text);
    for (const auto& item : items)
        if (locale.toLower(line(*item)) == wanted)
            return true;
    return false;
}

const QString& TextOf(const TAsListViewParam& row) {
    return row.Text;
}

const QString& DetailOf(const TAsListViewParam& row) {
    return row.Detail;
}
} // namespace

int TAsListViewParams::FindByText(const QString& aText) const {
    return FindExactly(FItems, aText, TextOf);
}

int TAsListViewParams::FindByDetail(const QString& aDetail) const {
    return FindExactly(FItems, aDetail, DetailOf);
}

bool TAsListViewParams::ExistsText(const QString& aText) const {
    return ExistsIgnoringCase(FItems, aText, TextOf);
}

bool TAsListViewParams::ExistsDetail(const QString& aDetail) const {
    return ExistsIgnoringCase(FItems, aDetail, DetailOf);
}

// Title, RecordNo, AllowEdit and Parent are left as they were.
void TAsListViewRowParam::CopyFrom(const TAsListViewDataParam& prm) {
    DataSet = prm.DataSet();
    Image = prm.Image();
    ImageField = prm.ImageField();
    TextColor = prm.TextColor();
    DetailColor = prm.DetailColor();
    TextSize = prm.TextSize();
    ItemHeight = prm.ItemHeight();
    ShowImage = prm.ShowImage();
    Icon = prm.Icon();
    ImageCircular = prm.ImageCircular();
    ShowSearch = true;
}

void TAsListViewRowParam::AssignFromParent() {
    if (Parent)
        CopyFrom(*Parent);
}

// The row options receive this object while it is still being built; their constructor just stores
// the pointer.
TAsListViewDataParam::TAsListViewDataParam()
    : FRowDetailParam(std::make_unique<TAsListViewRowParam>(this)),
      FMenu(std::make_unique<TAsMenuParams>()) {
    Q_UNUSED(FUseLookupDataSets);
    Q_UNUSED(FFullScreen);
}

TAsListViewDataParam::~TAsListViewDataParam() = default;

void TAsListViewDataParam::SetLongTapAction(TAsListViewRowAction value) {
    FRowLongTapAction = value;
    // For the other actions the row options keep whatever they held before.
    if (value != TAsListViewRowAction::lvaShowDetails)
        return;
    TAsListViewRowParam& row = RowParam();
    row.CopyFrom(*this);
    row.AllowEdit = false;
    if (FTextFields.isEmpty() || !FDataSet)
        return;
    // The title is taken once, from the record current at this call; an unknown field or a null
    // value leaves the old title.
    const TField* first = FDataSet->FindField(FTextFields.first());
    if (first && !first->IsNull())
        row.Title = first->AsString();
}
