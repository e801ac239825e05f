/*
 * Opens the toolkit's dialogs from static calls. A call makes a new host with CreateHost, hands it
 * the content, the caller's callbacks and a finishing step built by SelfDestruction, and keeps no
 * pointer to it. That step is what ends the host: run once the dialog has finished, it starts a
 * short timer after which the host deletes itself. Field and record forms go through ShowFieldForm
 * and ShowRecordForm, which get the same kind of host and step. The look settings are read while
 * the host is created, so a later change reaches the next dialog and not one already open.
 */
#include "dialogs/as_dialog.h"

#include "dialogs/as_dialog_form.h"
#include "dialogs/as_record_forms.h"

#include "base/exception.h"
#include "base/guarded_call.h"

#include <QApplication>
#include <QTimer>

namespace {
// The host's OnFinish: schedule its own end, then the caller's step, if any.
TAsProc SelfDestruction(TInternalAsDialogForm* host, int milliseconds, TAsProc then = {}) {
    // The host is held through a QPointer, which turns null when the host is destroyed, for
    // example together with its window, so a late run of this step finds nothing to touch. With
    // 300 the host deletes itself about 300 ms after the step has run.
    return [host = QPointer<TInternalAsDialogForm>(host), milliseconds, then = std::move(then)] {
        if (host)
            host->StartSelfDestruction(milliseconds);
        // The timer is already running at this point, so an error in the caller's step can't keep
        // the host alive. An empty step, the default, is skipped.
        if (then)
            CallDroppingErrors(then);
    };
}
} // namespace

TInternalAsDialogForm* TAsDialog::CreateHost() {
    // The window becomes the host's parent and destroys it if the window goes first. Without a
    // window the host has no parent, and its self-destruction is what frees it.
    auto* host = new TInternalAsDialogForm(ApplicationWindow);
    host->SetColor(Color);
    host->SetDialogStyle(DialogStyle);
    host->SetFullScreen(FullScreen);
    host->SetPressEffect(PressEffect);
    // With no style sheet set, the host keeps following the styles of its window and the
    // application.
    if (!StyleBook.isEmpty())
        host->SetStyleBook(StyleBook);
    host->SetFontSize(FontSize);
    host->SetShadows(Shadows);
    // A null image becomes a null pixmap, which ApplyLook takes as no picture, leaving the plain
    // fill.
    host->SetBackground(Background.isNull() ? QPixmap() : QPixmap::fromImage(Background));
    host->SetDarkTheme(DarkTheme);
    // SetDarkThemeColor runs ApplyLook over the whole look, so coming after the other settings it
    // puts colours, button styles, fonts and background onto the widgets together.
    host->SetDarkThemeColor(DarkThemeColor);
    // True takes the host out of its window and makes it a popup sized from the screen; false
    // leaves it as built.
    host->SetTransparent(Transparent);
    return host;
}

void TAsDialog::ShowMessage(const QString& Msg, const QString& OkButton,
                            int ShowAfterMilliseconds) {
    TInternalAsDialogForm* host = CreateHost();
    host->ShowMessage(Msg, SelfDestruction(host, SelfDestructMilliseconds), OkButton,
                      ShowAfterMilliseconds);
}

void TAsDialog::ShowDialog(const QString& Msg, TAsCloseDialogProc ACloseDialogProc,
                           const QString& OkButton, const QString& CancelButton,
                           int ShowAfterMilliseconds) {
    TInternalAsDialogForm* host = CreateHost();
    host->ShowDialog(Msg, std::move(ACloseDialogProc),
                     SelfDestruction(host, SelfDestructMilliseconds), OkButton, CancelButton,
                     ShowAfterMilliseconds);
}

void TAsDialog::ShowError(const std::exception* AException, const QString& MethodName,
                          const QString& OkButton, int ShowAfterMilliseconds) {
    TInternalAsDialogForm* host = CreateHost();
    host->ShowError(MethodName, AException, SelfDestruction(host, SelfDestructMilliseconds),
                    OkButton, ShowAfterMilliseconds);
}

void TAsDialog::ShowMenu(const QString& Title, TAsMenuParams* MenuParams, TAsProc OnFinish,
                         int ShowAfterMilliseconds) {
    TInternalAsDialogForm* host = CreateHost();
    // OnFinish travels inside the finishing step, so it runs after the host's timer has started
    // and while the host still exists.
    host->ShowMenu(Title, MenuParams,
                   SelfDestruction(host, SelfDestructMilliseconds, std::move(OnFinish)),
                   ShowAfterMilliseconds);
}

void TAsDialog::InputQuery(const QString& Title, TAsInputParams* aParams, TAsAcceptProc OnAccept,
                           const QString& OkButton, const QString& CancelButton,
                           int ShowAfterMilliseconds) {
    TInternalAsDialogForm* host = CreateHost();
    // An input host goes after 50 ms instead of the 300 ms the other dialogs use.
    host->InputQuery(Title, aParams, std::move(OnAccept),
                     SelfDestruction(host, InputQuerySelfDestructMilliseconds), OkButton,
                     CancelButton, ShowAfterMilliseconds);
}

void TAsDialog::InputQueryField(TField* aField, TAsAcceptProc OnAccept, const QString& OkButton,
                                const QString& CancelButton, int ShowAfterMilliseconds) {
    TInternalAsDialogForm* host = CreateHost();
    // The form is built on the host passed by reference; the host is still freed by its finishing
    // step, not by the form's caller.
    ShowFieldForm(*host, aField, std::move(OnAccept),
                  SelfDestruction(host, SelfDestructMilliseconds), OkButton, CancelButton,
                  ShowAfterMilliseconds);
}

void TAsDialog::InputQueryData(TDataSet* aDataSet, int RecordNo, TAsAcceptProc OnAccept,
                               const QString& OkButton, const QString& CancelButton,
                               int ShowAfterMilliseconds) {
    TInternalAsDialogForm* host = CreateHost();
    // RecordNo goes on unchanged; the host is freed in the same way as for a single field.
    ShowRecordForm(*host, aDataSet, RecordNo, std::move(OnAccept),
                   SelfDestruction(host, SelfDestructMilliseconds), OkButton, CancelButton,
                   ShowAfterMilliseconds);
}

void TAsDialog::ShowAdvancedSearch(const QString& Title, TDataSet* DataSet, TAsSearchParams* Preset,
                                   TAsAcceptTextProc OnAccept, const QString& OkButton,
                                   const QString& CancelButton, int ShowAfterMilliseconds) {
    TInternalAsDialogForm* host = CreateHost();
    host->ShowAdvancedSearch(Title, DataSet, Preset, std::move(OnAccept),
                             SelfDestruction(host, SelfDestructMilliseconds), OkButton,
                             CancelButton, ShowAfterMilliseconds);
}

void TAsDialog::ShowListView(const QString& Title, TAsListViewParams* aParams,
                             TAsAcceptIndexProc OnAccept, const QString& OkButton,
                             const QString& CancelButton, int ShowAfterMilliseconds) {
    TInternalAsDialogForm* host = CreateHost();
    host->ShowListView(Title, aParams, std::move(OnAccept),
                       SelfDestruction(host, SelfDestructMilliseconds), OkButton, CancelButton,
                       ShowAfterMilliseconds);
}

void TAsDialog::ShowListView(const QString& Title, TAsListViewObjectParam* aObjectParam,
                             TAsAcceptIndexProc OnAccept, const QString& OkButton,
                             const QString& CancelButton, int ShowAfterMilliseconds) {
    TInternalAsDialogForm* host = CreateHost();
    host->ShowListView(Title, aObjectParam, std::move(OnAccept),
                       SelfDestruction(host, SelfDestructMilliseconds), OkButton, CancelButton,
                       ShowAfterMilliseconds);
}

void TAsDialog::ShowListViewRowDetail(const QString& Title, TAsListViewRowParam* aParam,
                                      TAsAcceptIndexProc OnAccept, const QString& OkButton,
                                      const QString& CancelButton, int ShowAfterMilliseconds) {
    TInternalAsDialogForm* host = CreateHost();
    host->ShowListViewRowDetail(Title, aParam, std::move(OnAccept),
                                SelfDestruction(host, SelfDestructMilliseconds), OkButton,
                                CancelButton, ShowAfterMilliseconds);
}

void TAsDialog::ShowColorPicker(const QString& Title, QRgb SelColor, TAsAcceptColorProc OnAccept,
                                const QString& OkButton, const QString& CancelButton,
                                int ShowAfterMilliseconds) {
    TInternalAsDialogForm* host = CreateHost();
    host->ShowColorPicker(Title, SelColor, std::move(OnAccept),
                          SelfDestruction(host, SelfDestructMilliseconds), OkButton, CancelButton,
                          ShowAfterMilliseconds);
}

void TAsDialog::ShowDrawBoard(const QString& Title, TAsAcceptBitmapProc OnAccept,
                              const QString& OkButton, const QString& CancelButton,
                              int ShowAfterMilliseconds) {
    TInternalAsDialogForm* host = CreateHost();
    host->ShowDrawBoard(Title, std::move(OnAccept),
                        SelfDestruction(host, SelfDestructMilliseconds), OkButton, CancelButton,
                        ShowAfterMilliseconds);
}

void TAsDialog::ShowFileBrowser(const QString& Title, TAsAcceptTextProc OnAccept,
                                const QString& RootPath, const QString& SearchFilter,
                                const QString& OkButton, const QString& CancelButton,
                                int ShowAfterMilliseconds) {
    TInternalAsDialogForm* host = CreateHost();
    host->ShowFileBrowser(Title, std::move(OnAccept),
                          SelfDestruction(host, SelfDestructMilliseconds), RootPath, SearchFilter,
                          OkButton, CancelButton, ShowAfterMilliseconds);
}

void TAsDialog::ShowErrorLater(const std::exception_ptr& error) {
    // A copy: the original dies with the handler that caught it. Anything that is not
    // a std::exception is shown as the missing-exception text.
    std::shared_ptr<TException> copy;
    // Rethrowing is how the object behind an exception_ptr is reached. The pointer must hold an
    // exception, as std::rethrow_exception does not accept a null one; CallShowingErrors meets
    // this by calling from inside its catch block.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        // Just the text survives: a std::runtime_error, say, is shown through a TException
        // carrying what ErrorMessage returned for it.
        copy = std::make_shared<TException>(ErrorMessage(failure));
    } catch (...) {
        // No copy: shown as the missing-exception text.
    }
    // A delay of 0 runs the lambda once control is back in the event loop, outside the handler
    // that failed. The lambda shares ownership of the copy, which keeps the raw pointer given to
    // ShowError valid during the call; after the second catch that pointer is null. With qApp as
    // context, nothing is shown once the application object is gone.
    QTimer::singleShot(0, qApp, [copy] { ShowError(copy.get(), QString()); });
}
