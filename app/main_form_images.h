#pragma once

#include <QList>
#include <QPixmap>

// The main window's image list, drawn once per process (48 x 48, in this order):
// "Ok", "cancel", "NewTemplate", "Stikora", "ChangeSize", "LabelItem", "Barcode".
const QList<QPixmap>& MainFormOtherImages();

// Positions in MainFormOtherImages.
enum TMainFormImage {
    miOk = 0,
    miCancel = 1,
    miNewTemplate = 2,
    miStikora = 3,
    miChangeSize = 4,
    miLabelItem = 5,
    miBarcode = 6
};

// The title bars' and the drawer's pictures (the login window's too), white on transparent so that
// the theme can invert them on a light colour.
enum class TTitleImage { tiMenu, tiSync, tiClose, tiProfile, tiSettings };
QPixmap TitleBarImage(TTitleImage image);
// The drawer's banner: a band of the theme-neutral blue with a few label outlines.
QPixmap DrawerBanner(const QSize& size);
