#pragma once

#include <QString>

// Device routines of the application's own workflows.
class TDeviceUtils {
public:
    // Asks `Message` with "OK" and "Cancel"; on OK downloads `Url` behind a progress window
    // into the downloads folder of AppSettings' folders, under the last part of the address's
    // path, replacing a file of that name. An address whose last part is no plain file name
    // (empty, "." or "..", holding a path separator once decoded, or with a query) is
    // refused with a message and nothing is asked or downloaded. Failures, also writing the
    // file, are told in the dialog toolkit's message dialog. Returns at once.
    static void DownloadVersion(const QString& Url, const QString& Message);

    // The file name `Url` is saved under, or empty when it names none (see above).
    static QString SaveFileName(const QString& Url);
};
