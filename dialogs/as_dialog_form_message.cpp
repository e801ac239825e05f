/*
 * Shows plain text on the host's message page as a notice, a question or an error. Each method
 * stores the kind, text, captions and callbacks, applies the look, then calls PreparePage,
 * CenterBox and ShowAfter in that order: the first measures the text, the second places the box by
 * the resulting height.
 */
#include "dialogs/as_dialog_form.h"

#include "dialogs/as_rectangle.h"

#include <QLabel>
#include <QPalette>
#include <QScrollArea>

namespace {
constexpr QRgb kErrorText = 0xFFB22222;

// Drops leading and trailing blanks and control characters.
QString Trimmed(const QString& text) {
    // Narrows a half-open range from both ends; codes up to 32 are dropped, so a no-break space
    // (160) stays. For "\n Hi \t" first stops at 2 and last at 4, which leaves "Hi". Text made up
    // of blanks alone ends with first equal to last and gives an empty string.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= 32)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 32)
        --last;
    return text.mid(first, last - first);
}
} // namespace

void TInternalAsDialogForm::ShowMessage(const QString& Msg, TAsProc OnFinish,
                                        const QString& OkButton, int ShowAfterMilliseconds) {
    FDialogType = TAsDialogType::dtMessage;
    lblMessage->setText(Trimmed(Msg));
    btnOK->SetText(OkButton);
    FOnFinish = std::move(OnFinish);
    ApplyLook();
    lblTitle->setText(QStringLiteral("Info"));
    PreparePage(sbMessage, false);
    CenterBox();
    ShowAfter(ShowAfterMilliseconds);
}

void TInternalAsDialogForm::ShowDialog(const QString& Msg, TAsCloseDialogProc ACloseDialogProc,
                                       TAsProc OnFinish, const QString& OkButton,
                                       const QString& CancelButton, int ShowAfterMilliseconds) {
    // resizeEvent gives dtDialog two buttons, which matches the true passed to PreparePage below.
    FDialogType = TAsDialogType::dtDialog;
    lblMessage->setText(Trimmed(Msg));
    btnOK->SetText(OkButton);
    btnCancel->SetText(CancelButton);
    FCloseDialogProc = std::move(ACloseDialogProc);
    FOnFinish = std::move(OnFinish);
    ApplyLook();
    lblTitle->setText(QStringLiteral("?"));
    PreparePage(sbMessage, true);
    CenterBox();
    ShowAfter(ShowAfterMilliseconds);
}

void TInternalAsDialogForm::ShowError(const QString& MethodName, const std::exception* AException,
                                      TAsProc OnFinish, const QString& OkButton,
                                      int ShowAfterMilliseconds) {
    FDialogType = TAsDialogType::dtMessage;
    lblMessage->setText(AException
                            ? Trimmed(ErrorMessage(*AException))
                            : QStringLiteral("An exception thrown but exceptionObject is nil"));
    // Trimming only decides whether a name is there; the title shows MethodName untouched.
    lblTitle->setText(Trimmed(MethodName).isEmpty() ? QStringLiteral("Error") : MethodName);
    btnOK->SetText(OkButton);
    FOnFinish = std::move(OnFinish);
    ApplyLook();
    // Starts from the label's current palette, after ApplyLook, so only the text colour changes.
    QPalette palette = lblMessage->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(kErrorText));
    lblMessage->setPalette(palette);
    PreparePage(sbMessage, false);
    CenterBox();
    ShowAfter(ShowAfterMilliseconds);
}
