/*
 * Stateless helpers that pick a readable text colour, pass on an error's text and tell list kinds
 * by naming each.
 */
#include "dialogs/as_dialog_types.h"

#include "base/exception.h"
#include "base/light_color.h"

QRgb ContrastingColor(QRgb color) {
    return IsLightColor(color) ? 0xFF000000 : 0xFFFFFFFF;
}

QString ErrorMessage(const std::exception& error) {
    return ExceptionMessage(error);
}

// A new list kind must be added here by name.
bool IsListKind(TAsDialogType kind) {
    return kind == TAsDialogType::dtListView || kind == TAsDialogType::dtListViewData ||
           kind == TAsDialogType::dtListViewObject || kind == TAsDialogType::dtListViewRowDetail ||
           kind == TAsDialogType::dtFileBrowser;
}
