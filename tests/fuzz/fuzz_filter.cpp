// Fuzz target: filter texts, parsed, bound to a record set of every field kind and
// applied. Anything but a TException, or a crash, is a fault.

#include "base/exception.h"
#include "data/filter_parser.h"
#include "data/mem_data_set.h"

#include <QDate>
#include <cstddef>
#include <cstdint>

namespace {

// Built on the first call and kept for the whole run, so inputs share one record set. The rows
// hold edge values for filters to meet: the largest unsigned 64-bit number, negative and very
// large numbers, an apostrophe, the characters % and _, an empty string and a record with every
// field null.
TMemDataSet& Items() {
    static TMemDataSet* ds = [] {
        auto* set = new TMemDataSet;
        set->AddField(QStringLiteral("ID"), TFieldType::ftAutoInc);
        set->AddField(QStringLiteral("Name"), TFieldType::ftWideString);
        set->AddField(QStringLiteral("Price"), TFieldType::ftFloat);
        set->AddField(QStringLiteral("Qty"), TFieldType::ftSmallint);
        set->AddField(QStringLiteral("Big"), TFieldType::ftLargeUint);
        set->AddField(QStringLiteral("Added"), TFieldType::ftDate);
        set->AddField(QStringLiteral("At"), TFieldType::ftDateTime);
        set->AddField(QStringLiteral("Time"), TFieldType::ftTime);
        set->AddField(QStringLiteral("Active"), TFieldType::ftBoolean);
        set->AddField(QStringLiteral("Picture"), TFieldType::ftBlob);
        set->AddField(QStringLiteral("Item Code"), TFieldType::ftString);
        set->Open();
        set->AppendRecord({QVariant(), "Rose", 2.5, 10, "18446744073709551615", "2024-05-01",
                           "2024-05-01 10:00:00", "10:00:00", true, QByteArray("\x89PNG"), "R-1"});
        set->AppendRecord({QVariant(), "Tulip O'Neil", -1.25, -3, 0, "2023-01-31",
                           "2023-01-31T23:59:59", "23:59:59", false, QByteArray(), "T_%"});
        set->AppendRecord({QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                           QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
        set->AppendRecord({QVariant(), "", 1e300, 0, 7, "1999-12-31", "1999-12-31 00:00:00",
                           "00:00:00", true, QByteArray("abc"), "%%__"});
        return set;
    }();
    return *ds;
}

} // namespace

// The lowest bit of byte 0 chooses case-insensitive matching, and the remaining bytes are the
// filter text. A single byte therefore tests the empty filter.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    TMemDataSet& ds = Items();
    const bool ignoreCase = data[0] & 1;
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    // Parses the text alone first, in its own try block, so that a rejected text still goes on to
    // the record set.
    try {
        ParseFilter(text);
    } catch (const TException&) {
    }
    try {
        ds.SetFilterOptions(ignoreCase ? TFilterOptions(TFilterOption::foCaseInsensitive)
                                       : TFilterOptions());
        ds.SetFiltered(true);
        ds.SetFilter(text);
        // Walks the records that pass the filter and reads Name from each.
        for (ds.First(); !ds.Eof(); ds.Next())
            (void)ds.Fields(1).AsString();
    } catch (const TException&) {
    }
    // The record set outlives this call, so the filter is cleared even after an exception;
    // otherwise one input would affect the next.
    ds.SetFiltered(false);
    ds.SetFilter(QString());
    return 0;
}
