#include "settings/device_utils.h"

#include "background/download_progress_thread.h"
#include "dialogs/as_dialog.h"
#include "platform/folders.h"
#include "settings/app_settings.h"

#include <QDir>
#include <QSaveFile>
#include <QUrl>

namespace {
void Save(const QString& savePath, const QByteArray& content) {
    if (!QDir().mkpath(QFileInfo(savePath).absolutePath()))
        throw TException(QStringLiteral("Cannot create the folder of %1").arg(savePath));
    // Written beside and renamed over the old file, which stays whole if writing fails.
    QSaveFile file(savePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        throw TException(QStringLiteral("Cannot save %1: %2").arg(savePath, file.errorString()));
}
} // namespace

QString TDeviceUtils::SaveFileName(const QString& Url) {
    const QUrl url(Url);
    if (!url.isValid() || url.hasQuery())
        return {};
    // The encoded path, so an encoded "/" stays inside the last part and is seen below.
    const QString encoded = url.path(QUrl::FullyEncoded);
    QString name =
        QUrl::fromPercentEncoding(encoded.mid(encoded.lastIndexOf(QLatin1Char('/')) + 1).toUtf8());
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return {};
    return name;
}

void TDeviceUtils::DownloadVersion(const QString& Url, const QString& Message) {
    const QString name = SaveFileName(Url);
    if (name.isEmpty()) {
        TAsDialog::ShowMessage(
            QStringLiteral("Cannot download %1: the address does not end in a file name").arg(Url));
        return;
    }
    const QString savePath = QDir(AppSettings().Folders().DownloadsPath()).filePath(name);
    TAsDialog::ShowDialog(
        Message,
        [FullUrl = Url, savePath](TModalResult result) {
            if (result != mrOk)
                return;
            // No pause after saving: nothing here waits for the file, and the
            // user-interface thread never sleeps.
            TDownloadProgressThread::Run(FullUrl, [savePath](std::unique_ptr<QBuffer> content) {
                Save(savePath, content->data());
            });
        },
        QStringLiteral("OK"), QStringLiteral("Cancel"), 0);
}
