#include "dialogs/as_dialog_form.h"

#include "dialogs/as_file_browser_page.h"

// The file browser: shows its page, which lists the root folder and reports the chosen
// file when the dialog closes.

void TInternalAsDialogForm::ShowFileBrowser(const QString& Title, TAsAcceptTextProc OnAccept,
                                            TAsProc OnFinish, const QString& RootPath,
                                            const QString& SearchFilter, const QString& OkButton,
                                            const QString& CancelButton,
                                            int ShowAfterMilliseconds) {
    StartKind(TAsDialogType::dtFileBrowser, Title, std::move(OnFinish));
    btnOK->SetText(OkButton);
    btnCancel->SetText(CancelButton);
    ApplyLook();
    auto* page = new TAsFileBrowserPage(*this, SearchFilter, std::move(OnAccept));
    FPage = page;
    // Shown first: the folder lists under the loading indicator, and a listing error's
    // message comes over the browser, not under it.
    ShowAfter(ShowAfterMilliseconds);
    page->Build(RootPath);
}
