#pragma once

#include "dialogs/controls/as_button.h"

#include <QImage>
#include <QString>

#include <exception>
#include <functional>

// Kinds of dialog a host shows; the order is relied upon (range checks on kinds).
enum class TAsDialogType {
    dtMessage,
    dtDialog,
    dtInputQuery,
    dtInputQueryField,
    dtMenu,
    dtInfoBox,
    dtListView,
    dtListViewData,
    dtListViewObject,
    dtListViewRowDetail,
    dtFileBrowser,
    dtColorPicker,
    dtAdvancedSearch,
    dtDrawBoard,
};

// The kinds that show the list page (lvData): a tap on the title scrolls it to the top,
// and the box keeps the window's height less a margin.
bool IsListKind(TAsDialogType kind);

enum class TAsDialogStyle { dsStroke, dsSolid, dsMix };

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;

using TAsProc = std::function<void()>;
using TAsCloseDialogProc = std::function<void(TModalResult)>;
using TAsAcceptProc = std::function<void(bool)>;
using TAsAcceptIndexProc = std::function<void(bool, int)>;
using TAsAcceptTextProc = std::function<void(bool, const QString&)>;
using TAsAcceptColorProc = std::function<void(bool, QRgb)>;
// The receiver owns the picture; a null image when the board was not accepted.
using TAsAcceptBitmapProc = std::function<void(bool, const QImage&)>;
using TAsSenderProc = std::function<void(QWidget*)>;
using TAsTextProc = std::function<void(const QString&)>;

// White (0xFFFFFFFF) on colours whose red + green + blue is 384 or less, else black.
QRgb ContrastingColor(QRgb color);

// The text a user is shown for a failure.
QString ErrorMessage(const std::exception& error);
