#include "system_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

TSystemFolders::TSystemFolders(QString applicationName)
    : FApplicationName(std::move(applicationName)) {}

QString TSystemFolders::DocumentsPath() const {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString TSystemFolders::DownloadsPath() const {
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

QString TSystemFolders::ExecutablePath() const {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Before the application object exists Qt cannot tell; the kernel can.
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    return self.exists() ? QFileInfo(self.symLinkTarget()).absolutePath() : QDir::currentPath();
}

QString TSystemFolders::AppDataPath() const {
#ifdef Q_OS_ANDROID
    // The application's sandbox; the generic data folder there is shared storage.
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
#else
    // Not AppLocalDataLocation: that follows the executable's name when none was set.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(FApplicationName);
#endif
}
