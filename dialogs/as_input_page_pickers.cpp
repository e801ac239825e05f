#include "dialogs/as_input_page.h"

#include "dialogs/as_dialog.h"
#include "dialogs/as_dialog_form.h"
#include "dialogs/as_pictures_folder.h"
#include "dialogs/controls/as_color_button.h"
#include "dialogs/controls/as_picture_view.h"

#include <QFileDialog>
#include <QImageReader>
#include <QPointer>

// The buttons of an input form that open another dialog: the colour button and the
// picture tools (drawing board, picture file, camera). The form is hidden while a picker
// shows and shown again by its callback, unchanged (the file dialog and the photo window
// are modal over it instead); the picked value goes into the control, which the form reads
// back when it is accepted.

namespace {
// Every picture format this build reads.
QString PictureFilter() {
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    return QStringLiteral("Pictures (%1)").arg(patterns.join(QLatin1Char(' ')));
}
} // namespace

void TAsInputPage::OnColorButtonClick(TAsColorButton* button) {
    QPointer<TAsInputPage> self(this);
    QPointer<TAsColorButton> target(button);
    FHost.hide();
    TAsDialog::ShowColorPicker(button->property("tagString").toString(), button->Color().rgba(),
                               [self, target](bool accepted, QRgb color) {
                                   if (accepted && target)
                                       target->SetColor(QColor::fromRgba(color));
                                   if (self)
                                       self->FHost.ShowHost();
                               });
}

void TAsInputPage::OnSelectImageDraw(int index) {
    FLastClickedControlIndex = index;
    const QString title =
        FParams && index >= 0 && index < FParams->Count() ? FParams->Items(index).Name : QString();
    QPointer<TAsInputPage> self(this);
    FHost.hide();
    TAsDialog::ShowDrawBoard(title, [self](bool accepted, const QImage& drawing) {
        if (!self)
            return;
        if (accepted)
            self->PictureChosen(drawing);
        self->FHost.ShowHost();
    });
}

// Not modal to the event loop: the form keeps running while the dialog is open, and a
// form that goes first takes the dialog with it.
void TAsInputPage::OnSelectImageFile(int index) {
    FLastClickedControlIndex = index;
    auto* dialog = new QFileDialog(
        &FHost, QStringLiteral("Open picture"), AsPicturesFolder(), PictureFilter());
    dialog->setObjectName(QStringLiteral("dlgOpenPicture"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    connect(dialog, &QFileDialog::fileSelected, this,
            [this](const QString& path) { PictureChosen(QImage(path)); });
    dialog->open();
}

void TAsInputPage::OnTakePhoto(int index) {
    FLastClickedControlIndex = index;
    if (TInternalAsDialogForm::PhotoTaker) {
        const TAsBarcodeScanLook look{FHost.styleSheet(), FHost.DarkTheme(), FHost.Color(),
                                      FHost.DarkThemeColor()};
        QPointer<TAsInputPage> self(this);
        if (TInternalAsDialogForm::PhotoTaker(look, [self](const QImage& photo) {
                if (self)
                    self->PictureChosen(photo);
            }))
            return;
    }
    OnSelectImageFile(index);
}

void TAsInputPage::PictureChosen(const QImage& picture) {
    if (picture.isNull())
        return;
    if (auto* view = qobject_cast<TAsPictureView*>(Control(FLastClickedControlIndex)))
        view->SetPicture(picture);
}
