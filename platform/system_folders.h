#pragma once

#include "folders.h"

// The platform's own folders (QStandardPaths and the program's location).
class TSystemFolders : public TFolders {
public:
    // `applicationName` names the private data folder, so every program of the suite
    // (the application and its command-line tools) shares one, whatever it is called.
    explicit TSystemFolders(QString applicationName = QStringLiteral("Stikora"));

    QString DocumentsPath() const override;
    QString DownloadsPath() const override;
    QString ExecutablePath() const override;
    QString AppDataPath() const override;

private:
    QString FApplicationName;
};
