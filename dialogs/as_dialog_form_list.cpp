/*
 * Opens the host on one of four list pages: plain rows, objects, data set rows or the detail of
 * one row. StartKind records the kind and the finish callback, ApplyLook follows the captions, and
 * the new page receives the host, its parameters and the accept callback before it goes into
 * FPage. Three kinds fill the page before ShowAfter; the data list reverses that order and
 * therefore has to undo the show when filling fails.
 */
#include "dialogs/as_dialog_form.h"

#include "dialogs/as_data_list_page.h"
#include "dialogs/as_list_page.h"
#include "dialogs/as_list_view_params.h"
#include "dialogs/as_object_list_page.h"
#include "dialogs/as_row_detail_page.h"

#include <QTimer>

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
    // The accept callback is moved into the page, while the finish callback stays with the host in
    // FOnFinish.
    auto* page = new TAsPlainListPage(*this, aParams, std::move(OnAccept));
    FPage = page;
    page->Build();
    ShowAfter(ShowAfterMilliseconds);
}

// Picked over the plain list by the type of the parameter pointer alone, so a bare nullptr as
// second argument would be ambiguous between the two overloads.
void TInternalAsDialogForm::ShowListView(const QString& Title, TAsListViewObjectParam* aObjectParam,
                                         TAsAcceptIndexProc OnAccept, TAsProc OnFinish,
                                         const QString& OkButton, const QString& CancelButton,
                                         int ShowAfterMilliseconds) {
    StartKind(TAsDialogType::dtListViewObject, Title, std::move(OnFinish));
    btnOK->SetText(OkButton);
    btnCancel->SetText(CancelButton);
    ApplyLook();
    auto* page = new TAsObjectListPage(*this, aObjectParam, std::move(OnAccept));
    FPage = page;
    page->Build();
    ShowAfter(ShowAfterMilliseconds);
}

void TInternalAsDialogForm::ShowListViewData(const QString& Title, TAsListViewDataParam* aParam,
                                             TAsAcceptIndexProc OnAccept, TAsProc OnFinish,
                                             const QString& OkButton, const QString& CancelButton,
                                             int ShowAfterMilliseconds) {
    // The kind must be set before the host is shown, because resizeEvent chooses the button layout
    // by it; this one gets two buttons.
    StartKind(TAsDialogType::dtListViewData, Title, std::move(OnFinish));
    btnOK->SetText(OkButton);
    btnCancel->SetText(CancelButton);
    ApplyLook();
    auto* page = new TAsDataListPage(*this, aParam, std::move(OnAccept));
    FPage = page;
    // Shown first: the rows load under the loading indicator.
    ShowAfter(ShowAfterMilliseconds);
    try {
        page->PrepareListViewData(false);
    } catch (...) {
        // Options that name a field the record set lacks: the list never shows.
        hide();
        // With a delay the show may still be pending on the timer, so hiding is not enough: the
        // timer must stop too, or it could bring up a host that is about to be deleted. FOnFinish
        // is cleared so that the failure reaches the caller through the exception alone.
        tmrShow->stop();
        FOnFinish = nullptr;
        deleteLater();
        throw;
    }
}

void TInternalAsDialogForm::ShowListViewRowDetail(const QString& Title, TAsListViewRowParam* aParam,
                                                  TAsAcceptIndexProc OnAccept, TAsProc OnFinish,
                                                  const QString& OkButton,
                                                  const QString& CancelButton,
                                                  int ShowAfterMilliseconds) {
    // A blank title falls back to the one in the parameters: "  " with a Title of "Order" there
    // shows "Order". With a null aParam the title stays as passed.
    const QString title = Title.trimmed().isEmpty() && aParam ? aParam->Title : Title;
    // For this kind resizeEvent lays out a single button, unlike the other three lists.
    StartKind(TAsDialogType::dtListViewRowDetail, title, std::move(OnFinish));
    btnOK->SetText(OkButton);
    btnCancel->SetText(CancelButton);
    ApplyLook();
    auto* page = new TAsRowDetailPage(*this, aParam, std::move(OnAccept));
    FPage = page;
    page->PrepareListViewRowDetail(false);
    ShowAfter(ShowAfterMilliseconds);
}
