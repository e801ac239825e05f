#include "dialogs/as_dialog_form.h"

#include "dialogs/as_list_page.h"

#include <QLabel>

// The list kinds: each sets up the title and the captions, hands the list to its page
// and shows the host.

void TInternalAsDialogForm::ShowListView(const QString& Title, TAsListViewParams* aParams,
                                         TAsAcceptIndexProc OnAccept, TAsProc OnFinish,
                                         const QString& OkButton, const QString& CancelButton,
                                         int ShowAfterMilliseconds) {
    StartKind(TAsDialogType::dtListView, Title, std::move(OnFinish));
    btnOK->SetText(OkButton);
    btnCancel->SetText(CancelButton);
    ApplyLook();
    auto* page = new TAsPlainListPage(*this, aParams, std::move(OnAccept));
    FPage = page;
    page->Build();
    ShowAfter(ShowAfterMilliseconds);
}
