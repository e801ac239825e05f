#pragma once

#include "base/exception.h"
#include "printer_job.h"

#include <QJsonObject>
#include <QString>

// Raised when the job log or a picture cannot be written.
class TJobLogException : public TException {
public:
    using TException::TException;
};

// Where the virtual printer puts what it printed: each picture as label-NNNN.png, the job
// on its label's canvas as canvas-NNNN.png, and one line of JSON per job in jobs.jsonl,
// all in one folder. Numbering goes on after the
// jobs already logged there, so a restarted printer does not overwrite earlier labels.
class TJobLog {
public:
    // Creates the folder when missing; throws TJobLogException when that fails.
    explicit TJobLog(const QString& folder);

    // Writes the job's picture (if any) and its log line; returns the job's number.
    int Write(const TPrinterJob& job);
    // The log line of a job: number, language, size, bytes, commands, problems and, when
    // the job has a picture, the file it was written to.
    static QJsonObject ToJson(const TPrinterJob& job, int number, const QString& pictureFile);
    static QString PictureFileName(int number);
    static QString CanvasFileName(int number);
    // One line for a person watching the printer.
    static QString Summary(const TPrinterJob& job, int number, const QString& pictureFile);

    QString Folder() const { return FFolder; }
    QString LogPath() const;

private:
    QString FFolder;
    int FLastNumber = 0;
};
