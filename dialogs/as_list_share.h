#pragma once

#include <QString>

#include <functional>

class TDataSet;

// The data list's share path, run when its share picture (imgShare) is tapped: an input form
// titled "Select fields" (captions "OK" and "Cancel") asks which fields to export, one check
// box per field of `dataSet` in field order, the first 8 ticked. Accepted, and with the record
// set open, each field's visibility follows its box, the visible fields of every record are
// exported with BuildListViewHtml titled `caption` (the list dialog's current title), written
// as "tmp.html" (UTF-8) in AsDownloadsFolder(), replacing an earlier one, and handed to
// OpenSharedFile as "text/html". The record set stays the caller's: gone before the form
// closes, nothing is exported. A file that cannot be written or opened is shown as an error;
// a form that cannot be built raises its error here.
void ShareListViewData(TDataSet* dataSet, const QString& caption);

// Hands a file to the platform: on the desktop, the default program for its kind opens it.
// Raises TException when none does.
void OpenSharedFile(const QString& fileName, const QString& mimeType);
using TAsSharedFileOpener = std::function<void(const QString& fileName, const QString& mimeType)>;
// Puts `opener` in the desktop's place (tests keep the file instead of starting a browser);
// an empty opener gives the desktop's back.
void SetSharedFileOpener(TAsSharedFileOpener opener);
