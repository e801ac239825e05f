#pragma once

#include "folders.h"

// Folders given by the caller: tests point every folder into a temporary one, and a
// portable set-up can keep everything beside the program.
class TFixedFolders : public TFolders {
public:
    TFixedFolders(const QString& documents, const QString& downloads, const QString& executable,
                  const QString& appData);
    // Documents, Downloads, bin and data under `root`.
    explicit TFixedFolders(const QString& root);

    QString DocumentsPath() const override { return FDocuments; }
    QString DownloadsPath() const override { return FDownloads; }
    QString ExecutablePath() const override { return FExecutable; }
    QString AppDataPath() const override { return FAppData; }

private:
    QString FDocuments;
    QString FDownloads;
    QString FExecutable;
    QString FAppData;
};
