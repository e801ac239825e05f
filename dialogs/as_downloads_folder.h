#pragma once

#include <QString>

// The platform's shared downloads folder, where the toolkit leaves files for other programs
// (the data list's share path, the file browser). Created when missing. UI thread only.
QString AsDownloadsFolder();
// Puts `path` in the platform folder's place, so tests write into a folder of their own; an
// empty path gives the platform's folder back.
void SetAsDownloadsFolder(const QString& path);
