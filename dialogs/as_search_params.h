#pragma once

#include <QString>

#include <memory>
#include <vector>

// One preset row of the advanced search.
class TAsSearchParam {
public:
    // NOLINTBEGIN(misc-non-private-member-variables-in-classes)
    // "AND" or "OR".
    QString aOperator;
    QString FieldName;
    // One of the comparisons the field offers ("=", "A%", ">" ...).
    QString aEquals;
    // Kept for callers; the search does not read it.
    QString FieldValue;
    // NOLINTEND(misc-non-private-member-variables-in-classes)
};

// The preset rows of an advanced search, in order; owns them.
class TAsSearchParams {
public:
    TAsSearchParams() = default;
    TAsSearchParams(const TAsSearchParams&) = delete;
    TAsSearchParams& operator=(const TAsSearchParams&) = delete;
    ~TAsSearchParams();

    // When set, the search that shows the list frees it when it is destroyed.
    bool Autodispose = false; // NOLINT(misc-non-private-member-variables-in-classes)

    TAsSearchParam& Add();
    int Count() const { return int(FItems.size()); }
    // Throws TException for an index outside the list.
    TAsSearchParam& Items(int index) const;
    TAsSearchParam& operator[](int index) const { return Items(index); }

private:
    std::vector<std::unique_ptr<TAsSearchParam>> FItems;
};
