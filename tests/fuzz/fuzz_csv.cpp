// Fuzz target: CSV files given to stikora-cli print --csv. A crash, a hang, a good row
// whose field count differs from the header's, or a row numbered out of order is a fault.

#include "csv_table.h"

#include "base/exception.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const TCsvTable table = TCsvTable::Parse(
            QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
        int line = 1;
        for (const TCsvTable::TRow& row : table.Rows) {
            if (row.Line <= line ||
                (row.Error.isEmpty() && row.Fields.size() != table.Header.size()))
                std::abort();
            line = row.Line;
        }
    } catch (const TException&) {
    }
    return 0;
}
