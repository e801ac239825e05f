/*
 * Fixes four folders as clean absolute paths at construction, so a later change of working
 * directory does not move them. The one-root constructor delegates to the other.
 */
#include "fixed_folders.h"

#include <QDir>

namespace {
QString Absolute(const QString& path) {
    // With /home/u as the current directory, "a/../b" becomes /home/u/b; nothing is created on
    // disk.
    return QDir::cleanPath(QDir(path).absolutePath());
}
} // namespace

TFixedFolders::TFixedFolders(const QString& documents, const QString& downloads,
                             const QString& executable, const QString& appData)
    : FDocuments(Absolute(documents)), FDownloads(Absolute(downloads)),
      FExecutable(Absolute(executable)), FAppData(Absolute(appData)) {}

TFixedFolders::TFixedFolders(const QString& root)
    : TFixedFolders(QDir(root).filePath(QStringLiteral("Documents")),
                    QDir(root).filePath(QStringLiteral("Downloads")),
                    QDir(root).filePath(QStringLiteral("bin")),
                    QDir(root).filePath(QStringLiteral("data"))) {}
