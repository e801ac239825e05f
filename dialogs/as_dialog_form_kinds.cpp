/*
 * Opens the host as a message, question, error, menu or input form. The three text kinds set their
 * button captions and go through ShowText, which fills the label, sizes the box around it and
 * schedules the show. The menu and the form go through StartKind and then build a page object kept
 * in FPage. All of them write the same host state (kind, finish callback, labels), which the
 * layout code reads later, so it has to be set before any layout call.
 */
#include "dialogs/as_dialog_form.h"

#include "base/trimmed_text.h"
#include "dialogs/as_input_page.h"
#include "dialogs/as_menu_page.h"
#include "dialogs/as_rectangle.h"

#include <QLabel>
#include <QPalette>
#include <QScrollArea>

namespace {
constexpr QRgb kErrorText = 0xFFB22222;
} // namespace

// What each kind shows: a message or a question on the host's own message page, a
// menu or a form on a page of its own.

void TInternalAsDialogForm::ShowText(TAsDialogType kind, const QString& text, const QString& title,
                                     bool twoButtons, TAsProc OnFinish, int ShowAfterMilliseconds,
                                     QRgb textColor) {
    // LayoutBox, reached through PreparePage, re-flows the label only for dtMessage and dtDialog,
    // so the kind and the text must both be in place before that call.
    FDialogType = kind;
    lblMessage->setText(text);
    FOnFinish = std::move(OnFinish);
    ApplyLook();
    lblTitle->setText(title);
    // Zero stands for no special colour: the label then keeps the palette it has after ApplyLook.
    if (textColor != 0) {
        QPalette palette = lblMessage->palette();
        palette.setColor(QPalette::WindowText, QColor::fromRgba(textColor));
        lblMessage->setPalette(palette);
    }
    // PreparePage derives the box height from the text and CenterBox reads that height, so the
    // order matters. Outside full screen, a message 60 high gives 36 + 48 + 60 + 10 = 154, and in
    // a window 600 high the top lands at 300 - 77 - 10 = 213.
    PreparePage(sbMessage, twoButtons);
    CenterBox();
    ShowAfter(ShowAfterMilliseconds);
}

void TInternalAsDialogForm::ShowMessage(const QString& Msg, TAsProc OnFinish,
                                        const QString& OkButton, int ShowAfterMilliseconds) {
    btnOK->SetText(OkButton);
    ShowText(TAsDialogType::dtMessage, TrimmedOfBlanksAndControls(Msg), QStringLiteral("Info"),
             false, std::move(OnFinish), ShowAfterMilliseconds);
}

void TInternalAsDialogForm::ShowDialog(const QString& Msg, TAsCloseDialogProc ACloseDialogProc,
                                       TAsProc OnFinish, const QString& OkButton,
                                       const QString& CancelButton, int ShowAfterMilliseconds) {
    btnOK->SetText(OkButton);
    btnCancel->SetText(CancelButton);
    FCloseDialogProc = std::move(ACloseDialogProc);
    ShowText(TAsDialogType::dtDialog, TrimmedOfBlanksAndControls(Msg), QStringLiteral("?"), true,
             std::move(OnFinish), ShowAfterMilliseconds);
}

void TInternalAsDialogForm::ShowError(const QString& MethodName, const std::exception* AException,
                                      TAsProc OnFinish, const QString& OkButton,
                                      int ShowAfterMilliseconds) {
    btnOK->SetText(OkButton);
    // The exception is read during this call; a null pointer gives the fixed sentence instead.
    // MethodName is trimmed for the emptiness test but shown as passed.
    ShowText(TAsDialogType::dtMessage,
             AException ? TrimmedOfBlanksAndControls(ErrorMessage(*AException))
                        : QStringLiteral("An exception thrown but exceptionObject is nil"),
             TrimmedOfBlanksAndControls(MethodName).isEmpty() ? QStringLiteral("Error")
                                                              : MethodName,
             false, std::move(OnFinish), ShowAfterMilliseconds, kErrorText);
}

void TInternalAsDialogForm::StartKind(TAsDialogType kind, const QString& Title, TAsProc OnFinish) {
    FDialogType = kind;
    // Leaves no message text behind, since these kinds show their content on a page.
    lblMessage->clear();
    lblTitle->setText(Title);
    FOnFinish = std::move(OnFinish);
}

void TInternalAsDialogForm::ShowMenu(const QString& Title, TAsMenuParams* MenuParams,
                                     TAsProc OnFinish, int ShowAfterMilliseconds) {
    StartKind(TAsDialogType::dtMenu, Title, std::move(OnFinish));
    ApplyLook();
    auto* page = new TAsMenuPage(*this, MenuParams);
    // resizeEvent and Reposition reach the page through FPage, and both skip it while it is null.
    FPage = page;
    page->Build();
    ShowAfter(ShowAfterMilliseconds);
}

void TInternalAsDialogForm::InputQuery(const QString& Title, TAsInputParams* aParams,
                                       TAsAcceptProc OnAccept, TAsProc OnFinish,
                                       const QString& OkButton, const QString& CancelButton,
                                       int ShowAfterMilliseconds) {
    StartKind(TAsDialogType::dtInputQuery, Title, std::move(OnFinish));
    btnOK->SetText(OkButton);
    btnCancel->SetText(CancelButton);
    ApplyLook();
    auto* page = new TAsInputPage(*this, aParams, std::move(OnAccept));
    FPage = page;
    try {
        page->Build();
    } catch (...) {
        // A failed Build ends the dialog before it is shown. Both callbacks are dropped so that
        // neither reports an outcome, deleteLater keeps the host alive until the event loop runs
        // again, and the caller gets the exception.
        page->DropAccept();
        FOnFinish = nullptr;
        deleteLater();
        throw;
    }
    ShowAfter(ShowAfterMilliseconds);
    // Gets the same delay as ShowAfter, because a control can take the keyboard focus only once
    // its window is visible.
    page->FocusWhenShown(ShowAfterMilliseconds);
}
