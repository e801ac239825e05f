#pragma once

#include "dialogs/as_dialog_types.h"
#include "dialogs/as_input_params.h"
#include "dialogs/as_list_view_params.h"
#include "dialogs/as_menu_params.h"
#include "dialogs/as_search_params.h"

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <exception>
#include <utility>

class QWidget;
class TDataSet;
class TField;
class TInternalAsDialogForm;

// The dialog toolkit's entry points. Each creates a fresh host, copies the look
// settings below into it, shows the dialog and returns at once; the outcome reaches
// the caller through its callbacks. UI thread only.
class TAsDialog {
public:
    // Look settings copied into every new host.
    static inline QRgb Color = 0xFFFFFFFF;
    static inline bool DarkTheme = false;
    static inline QRgb DarkThemeColor = 0x00000000;
    static inline TAsDialogStyle DialogStyle = TAsDialogStyle::dsStroke;
    static inline QString StyleBook;
    static inline bool FullScreen = false;
    static inline TAsPressEffect PressEffect = TAsPressEffect::peShadow;
    static inline int FontSize = 0;
    static inline bool Shadows = false;
    // A QImage, not a pixmap: statics exist before the application does.
    static inline QImage Background;
    static inline bool Transparent = false;
    // The window the dialogs cover; none: each dialog is a window of its own.
    static inline QPointer<QWidget> ApplicationWindow;

    static void ShowMessage(const QString& Msg, const QString& OkButton = QStringLiteral("OK"),
                            int ShowAfterMilliseconds = 0);
    static void ShowDialog(const QString& Msg, TAsCloseDialogProc ACloseDialogProc,
                           const QString& OkButton = QStringLiteral("OK"),
                           const QString& CancelButton = QStringLiteral("Cancel"),
                           int ShowAfterMilliseconds = 0);
    static void ShowError(const std::exception* AException, const QString& MethodName,
                          const QString& OkButton = QStringLiteral("OK"),
                          int ShowAfterMilliseconds = 0);
    // The menu is the caller's unless its AutoDispose is set. OnFinish runs after the
    // menu has closed, whichever way; an error it raises is dropped.
    static void ShowMenu(const QString& Title, TAsMenuParams* MenuParams, TAsProc OnFinish,
                         int ShowAfterMilliseconds = 0);
    // The list is the caller's unless its AutoDispose is set.
    static void InputQuery(const QString& Title, TAsInputParams* aParams, TAsAcceptProc OnAccept,
                           const QString& OkButton = QStringLiteral("OK"),
                           const QString& CancelButton = QStringLiteral("Cancel"),
                           int ShowAfterMilliseconds = 0);
    static void InputQueryField(TField* aField, TAsAcceptProc OnAccept,
                                const QString& OkButton = QStringLiteral("OK"),
                                const QString& CancelButton = QStringLiteral("Cancel"),
                                int ShowAfterMilliseconds = 0);
    static void InputQueryData(TDataSet* aDataSet, int RecordNo, TAsAcceptProc OnAccept,
                               const QString& OkButton = QStringLiteral("OK"),
                               const QString& CancelButton = QStringLiteral("Cancel"),
                               int ShowAfterMilliseconds = 0);
    // Search rows over DataSet's fields; OnAccept gets them as one filter text, also when
    // cancelled, and an error it raises is dropped. The preset is the caller's unless its
    // Autodispose is set.
    static void ShowAdvancedSearch(const QString& Title, TDataSet* DataSet, TAsSearchParams* Preset,
                                   TAsAcceptTextProc OnAccept,
                                   const QString& OkButton = QStringLiteral("OK"),
                                   const QString& CancelButton = QStringLiteral("Cancel"),
                                   int ShowAfterMilliseconds = 0);

    // The lists; the options are the caller's unless their AutoDispose is set. OnAccept
    // gets the selected row's tag, -1 when no row is selected.
    static void ShowListView(const QString& Title, TAsListViewParams* aParams,
                             TAsAcceptIndexProc OnAccept,
                             const QString& OkButton = QStringLiteral("OK"),
                             const QString& CancelButton = QStringLiteral("Cancel"),
                             int ShowAfterMilliseconds = 0);
    static void ShowListView(const QString& Title, TAsListViewObjectParam* aObjectParam,
                             TAsAcceptIndexProc OnAccept,
                             const QString& OkButton = QStringLiteral("OK"),
                             const QString& CancelButton = QStringLiteral("Cancel"),
                             int ShowAfterMilliseconds = 0);
    static void ShowListViewRowDetail(const QString& Title, TAsListViewRowParam* aParam,
                                      TAsAcceptIndexProc OnAccept,
                                      const QString& OkButton = QStringLiteral("OK"),
                                      const QString& CancelButton = QStringLiteral("Cancel"),
                                      int ShowAfterMilliseconds = 0);

    // A colour, starting at SelColor; OnAccept gets the colour picked. An error it raises
    // is dropped.
    static void ShowColorPicker(const QString& Title, QRgb SelColor, TAsAcceptColorProc OnAccept,
                                const QString& OkButton = QStringLiteral("OK"),
                                const QString& CancelButton = QStringLiteral("Cancel"),
                                int ShowAfterMilliseconds = 0);
    // A drawing made with a finger or the mouse; OnAccept gets it as a new picture of the
    // drawing area when accepted, else a null one. An error it raises is dropped.
    static void ShowDrawBoard(const QString& Title, TAsAcceptBitmapProc OnAccept,
                              const QString& OkButton = QStringLiteral("OK"),
                              const QString& CancelButton = QStringLiteral("Cancel"),
                              int ShowAfterMilliseconds = 0);
    // A file chosen from RootPath's folders (blank: the downloads folder) among those that
    // match SearchFilter ("*.png;*.jpg"; none: every file); OnAccept gets its full path,
    // empty when no row is selected. An error it raises is dropped.
    static void ShowFileBrowser(const QString& Title, TAsAcceptTextProc OnAccept,
                                const QString& RootPath = QString(),
                                const QString& SearchFilter = QString(),
                                const QString& OkButton = QStringLiteral("OK"),
                                const QString& CancelButton = QStringLiteral("Cancel"),
                                int ShowAfterMilliseconds = 0);

    // Shows a failure that reached a tap or a key, once the current event is over, as
    // the application's default error report (an error dialog titled "Error").
    static void ShowErrorLater(const std::exception_ptr& error);

    // Self-destruction delays after a dialog has finished.
    static constexpr int SelfDestructMilliseconds = 300;
    static constexpr int InputQuerySelfDestructMilliseconds = 50;

private:
    static TInternalAsDialogForm* CreateHost();
};

// Runs a handler the event loop called: whatever it throws is shown with ShowErrorLater
// instead of reaching the event loop.
template <typename F> void CallShowingErrors(F&& call) {
    try {
        std::forward<F>(call)();
    } catch (...) {
        TAsDialog::ShowErrorLater(std::current_exception());
    }
}
