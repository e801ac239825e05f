#include "as_barcode_scanner.h"

#include "as_barcode_scanner_form.h"

#include "dialogs/as_dialog_form.h"
#include "platform/media_sound_player.h"
#include "platform/system_folders.h"

TAsBarcodeScannerForm* TAsBarcodeScanner::Scan(std::function<void(const QString&)> OnRead) {
    if (!SoundPlayer)
        SoundPlayer =
            std::make_shared<TMediaSoundPlayer>(QStringList{TSystemFolders().DocumentsPath()});
    auto* form = new TAsBarcodeScannerForm(nullptr, SoundPlayer);
    form->SetThemeColor(ThemeColor);
    if (!Style.isEmpty())
        form->setStyleSheet(Style);
    form->SetOnRead(std::move(OnRead));
    // Modal to the whole application (open() would make it modal to a parent it does not
    // have, leaving the dialog under it usable). Closing by any means starts the window's
    // self-destruction (see done()).
    form->setWindowModality(Qt::ApplicationModal);
    form->show();
    return form;
}

void TAsBarcodeScanner::InstallInDialogs() {
    TInternalAsDialogForm::BarcodeScanner = [](const TAsBarcodeScanLook& look,
                                               std::function<void(const QString&)> OnRead) {
        if (!look.Style.isEmpty())
            Style = look.Style;
        DarkTheme = look.DarkTheme;
        ThemeColor = look.Color;
        DarkThemeColor = look.DarkThemeColor;
        Scan(std::move(OnRead));
    };
}
