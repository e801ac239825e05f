#include "dialogs/as_dialog_types.h"

#include "data/exception.h"
#include "dialogs/controls/as_button.h"

QRgb ContrastingColor(QRgb color) {
    return TAsButton::IsLight(color) ? 0xFF000000 : 0xFFFFFFFF;
}

QString ErrorMessage(const std::exception& error) {
    if (const auto* own = dynamic_cast<const TException*>(&error))
        return own->Message();
    return QString::fromUtf8(error.what());
}

bool IsListKind(TAsDialogType kind) {
    return kind == TAsDialogType::dtListView || kind == TAsDialogType::dtListViewData ||
           kind == TAsDialogType::dtListViewObject || kind == TAsDialogType::dtListViewRowDetail;
}
