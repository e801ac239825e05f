/*
 * Adds preset search rows and hands out references to them; each row is its own heap object, so
 * adding more leaves earlier references valid.
 */
#include "dialogs/as_search_params.h"

#include "base/exception.h"

TAsSearchParams::~TAsSearchParams() = default;

TAsSearchParam& TAsSearchParams::Add() {
    FItems.push_back(std::make_unique<TAsSearchParam>());
    return *FItems.back();
}

TAsSearchParam& TAsSearchParams::Items(int index) const {
    if (index < 0 || index >= Count())
        throw TException(
            QStringLiteral("Index %1 out of range (list of %2 items)").arg(index).arg(Count()));
    return *FItems[size_t(index)];
}
