#include "dialogs/as_dialog_types.h"

#include "data/exception.h"

QRgb ContrastingColor(QRgb color) {
    return qRed(color) + qGreen(color) + qBlue(color) <= 384 ? 0xFFFFFFFF : 0xFF000000;
}

QString ErrorMessage(const std::exception& error) {
    if (const auto* own = dynamic_cast<const TException*>(&error))
        return own->Message();
    return QString::fromUtf8(error.what());
}
