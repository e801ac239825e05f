/*
 * Keeps a menu's entries and its chart values in lists that own their items through pointers.
 * References returned by Add, Insert and Items therefore stay valid while a list grows. An index
 * out of range throws before the list is touched.
 */
#include "as_menu_params.h"

#include "base/exception.h"

namespace {
[[noreturn]] void ThrowBadIndex(int index, int count) {
    throw TException(
        QStringLiteral("Index %1 out of range (list of %2 items)").arg(index).arg(count));
}
} // namespace

TAsChartValue& TAsChartValues::Add() {
    FItems.push_back(std::make_unique<TAsChartValue>());
    return *FItems.back();
}

TAsChartValue& TAsChartValues::Items(int index) const {
    if (index < 0 || index >= Count())
        ThrowBadIndex(index, Count());
    return *FItems[size_t(index)];
}

TAsMenuParams::TAsMenuParams() : FChartValues(std::make_unique<TAsChartValues>()) {}

TAsMenuParams::~TAsMenuParams() = default;

// Replaces the whole list, which ends references taken earlier from the old one.
void TAsMenuParams::SetChartValues(std::unique_ptr<TAsChartValues> values) {
    // Never leave the menu without a list: ChartValues() hands out a reference.
    FChartValues = values ? std::move(values) : std::make_unique<TAsChartValues>();
}

TAsMenuParam& TAsMenuParams::Add() {
    FItems.push_back(std::make_unique<TAsMenuParam>());
    return *FItems.back();
}

TAsMenuParam& TAsMenuParams::Insert(int index) {
    // An index equal to Count() is accepted and appends: with 3 entries, 0 to 3 are valid here,
    // but only 0 to 2 in Items.
    if (index < 0 || index > Count())
        ThrowBadIndex(index, Count());
    auto position = FItems.insert(FItems.begin() + index, std::make_unique<TAsMenuParam>());
    return **position;
}

TAsMenuParam& TAsMenuParams::Items(int index) const {
    if (index < 0 || index >= Count())
        ThrowBadIndex(index, Count());
    return *FItems[size_t(index)];
}
