/*
 * Opens the host on a search page built from a data set and an optional-looking preset, both
 * handed on unchecked. The page is built before the host is shown, so a failure while building can
 * still cancel the whole dialog.
 */
#include "dialogs/as_dialog_form.h"

#include "dialogs/as_advanced_search_page.h"

// The advanced search kind: its page builds the top bar and the rows, the host shows it.

void TInternalAsDialogForm::ShowAdvancedSearch(const QString& Title, TDataSet* DataSet,
                                               TAsSearchParams* Preset, TAsAcceptTextProc OnAccept,
                                               TAsProc OnFinish, const QString& OkButton,
                                               const QString& CancelButton,
                                               int ShowAfterMilliseconds) {
    StartKind(TAsDialogType::dtAdvancedSearch, Title, std::move(OnFinish));
    btnOK->SetText(OkButton);
    btnCancel->SetText(CancelButton);
    ApplyLook();
    auto* page = new TAsAdvancedSearchPage(*this, DataSet, Preset, std::move(OnAccept));
    FPage = page;
    try {
        page->Build();
    } catch (...) {
        // Neither callback may report an outcome for a dialog that failed to build. Deletion waits
        // for the event loop, so the host still exists while the exception leaves this method.
        page->DropAccept();
        FOnFinish = nullptr;
        deleteLater();
        throw;
    }
    ShowAfter(ShowAfterMilliseconds);
}
