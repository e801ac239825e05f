// Fuzz target: the field lines of a template, as an editor, a download or a hand-made
// store may hold them, read and turned into label lines. Anything but a TException, or
// a crash, is a fault.

#include "base/exception.h"
#include "templates/database_module.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        TPrintLabels labels;
        for (const TFieldLine& field : ReadFieldLines(text)) {
            TPrintLabel& line = labels.Add();
            line.Text = field.Field;
            line.FontSize = field.FontSize;
            line.Align = field.Align;
            line.Style = field.Style;
            line.Barcode = field.Barcode;
            (void)BarcodeTypeCodeName(line.Barcode);
        }
    } catch (const TException&) {
    }
    return 0;
}
