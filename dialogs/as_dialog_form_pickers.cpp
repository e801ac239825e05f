/*
 * Opens the host on a colour picker or a drawing board. Both methods run the same sequence:
 * StartKind, captions, ApplyLook, a new page stored in FPage, Build, then ShowAfter, so the page
 * is complete before the host is due to appear.
 */
#include "dialogs/as_dialog_form.h"

#include "dialogs/as_color_picker_page.h"
#include "dialogs/as_draw_board_page.h"

// The colour picker and the drawing board: each shows its page, which reports the
// outcome when the dialog closes.

void TInternalAsDialogForm::ShowColorPicker(const QString& Title, QRgb SelColor,
                                            TAsAcceptColorProc OnAccept, TAsProc OnFinish,
                                            const QString& OkButton, const QString& CancelButton,
                                            int ShowAfterMilliseconds) {
    StartKind(TAsDialogType::dtColorPicker, Title, std::move(OnFinish));
    btnOK->SetText(OkButton);
    btnCancel->SetText(CancelButton);
    ApplyLook();
    // The starting colour and the accept callback go straight to the page; the host keeps neither.
    auto* page = new TAsColorPickerPage(*this, SelColor, std::move(OnAccept));
    FPage = page;
    page->Build();
    ShowAfter(ShowAfterMilliseconds);
}

void TInternalAsDialogForm::ShowDrawBoard(const QString& Title, TAsAcceptBitmapProc OnAccept,
                                          TAsProc OnFinish, const QString& OkButton,
                                          const QString& CancelButton, int ShowAfterMilliseconds) {
    StartKind(TAsDialogType::dtDrawBoard, Title, std::move(OnFinish));
    btnOK->SetText(OkButton);
    btnCancel->SetText(CancelButton);
    ApplyLook();
    // Unlike the colour picker, the board takes no starting value, just the callback that receives
    // a bitmap.
    auto* page = new TAsDrawBoardPage(*this, std::move(OnAccept));
    FPage = page;
    page->Build();
    ShowAfter(ShowAfterMilliseconds);
}
