/*
 * Picks the first usable folder: the platform's pictures location if named and existing, otherwise
 * home.
 */
#include "dialogs/as_pictures_folder.h"

#include <QDir>
#include <QStandardPaths>

QString AsPicturesFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return !pictures.isEmpty() && QDir(pictures).exists() ? pictures : QDir::homePath();
}
