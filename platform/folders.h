#pragma once

#include <QString>

// The folders the application reads and writes. Everything that needs one takes it
// from here, so a test (or a portable set-up) can put them all under one folder.
// Paths are absolute; a folder need not exist yet: whoever writes creates it.
class TFolders {
public:
    virtual ~TFolders() = default;

    // The user's documents folder: the settings file lives here.
    virtual QString DocumentsPath() const = 0;
    // The shared downloads folder: new application versions land here.
    virtual QString DownloadsPath() const = 0;
    // The folder of the running program: files shipped with it (the template file).
    virtual QString ExecutablePath() const = 0;
    // The application's private data folder: the device key.
    virtual QString AppDataPath() const = 0;
};
