// Fuzz target: service answers loaded into a record set, with and without defined
// fields, or checked as templates, then read back. Anything but a TException, or a
// crash, is a fault.

#include "base/exception.h"
#include "data/data_set_json.h"
#include "data/mem_data_set.h"
#include "data/templates_json.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const QByteArray json(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    TMemDataSet ds;
    if (data[0] & 1) {
        ds.AddField(QStringLiteral("Name"), TFieldType::ftWideString, 1000);
        ds.AddField(QStringLiteral("Price"), TFieldType::ftFloat);
        ds.AddField(QStringLiteral("Qty"), TFieldType::ftInteger);
        ds.AddField(QStringLiteral("Added"), TFieldType::ftDate);
        ds.AddField(QStringLiteral("Active"), TFieldType::ftBoolean);
    }
    try {
        if (data[0] & 2)
            LoadTemplatesFromJson(ds, json);
        else
            LoadDataSetFromJson(ds, json);
        for (ds.First(); !ds.Eof(); ds.Next())
            for (int i = 0; i < ds.FieldCount(); ++i)
                (void)ds.Fields(i).AsString();
    } catch (const TException&) {
    }
    return 0;
}
