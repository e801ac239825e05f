#include "dialogs/as_downloads_folder.h"

#include <QDir>
#include <QStandardPaths>

namespace {

QString& Redirected() {
    static QString path;
    return path;
}

} // namespace

QString AsDownloadsFolder() {
    QString path = Redirected().isEmpty()
                       ? QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)
                       : Redirected();
    // A folder that cannot be made is left to the writer, whose error names the file.
    QDir().mkpath(path);
    return path;
}

void SetAsDownloadsFolder(const QString& path) {
    Redirected() = path;
}
