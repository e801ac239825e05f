/*
 * Keeps finished jobs in one folder: pictures go to PNG files and one JSON line per job is
 * appended to the log. The constructor finds the highest number already used there, and Write
 * counts on from it, saves the pictures and only then appends the line that names them. ToJson
 * builds that line without touching the disk, and Summary words the same job for a person.
 */
#include "job_log.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace {

const QString LogName = QStringLiteral("jobs.jsonl");

// The highest job number found in the folder's log lines and picture names.
int LastNumberIn(const QDir& folder) {
    // Both sources count, because Write saves the picture before the log line: a failed append
    // leaves a picture whose number the log does not have.
    int last = 0;
    static const QRegularExpression picture(QStringLiteral(R"(^label-(\d+)\.png$)"));
    // The wildcard also lets through names such as label-old.png; the expression keeps those made
    // of digits only. A number too large for int converts to 0 and so changes nothing.
    for (const QString& name : folder.entryList({QStringLiteral("label-*.png")}, QDir::Files)) {
        const QRegularExpressionMatch match = picture.match(name);
        if (match.hasMatch())
            last = qMax(last, match.captured(1).toInt());
    }
    QFile log(folder.filePath(LogName));
    // In a new folder there is no log to open, and the number found in the picture names stands,
    // or 0.
    if (log.open(QIODevice::ReadOnly)) {
        while (!log.atEnd()) {
            // A line that is not valid JSON gives an empty object, whose "job" reads as 0, so a
            // damaged line is passed over and the scan goes on.
            const QJsonDocument line = QJsonDocument::fromJson(log.readLine());
            last = qMax(last, line.object().value(QStringLiteral("job")).toInt());
        }
    }
    return last;
}

} // namespace

// The path is made absolute once, so a later change of the working directory does not move the
// output.
TJobLog::TJobLog(const QString& folder) : FFolder(QDir(folder).absolutePath()) {
    // mkpath also succeeds when the folder already exists, so only a real failure throws.
    if (!QDir().mkpath(FFolder))
        throw TJobLogException(QStringLiteral("Cannot create the folder %1").arg(FFolder));
    FLastNumber = LastNumberIn(QDir(FFolder));
}

QString TJobLog::LogPath() const {
    return QDir(FFolder).filePath(LogName);
}

QString TJobLog::CanvasFileName(int number) {
    return QStringLiteral("canvas-%1.png").arg(number, 4, 10, QLatin1Char('0'));
}

// Four digits are a minimum width, not a limit: 7 gives label-0007.png and 12345 gives
// label-12345.png. LastNumberIn parses this pattern, so the two must change together.
QString TJobLog::PictureFileName(int number) {
    return QStringLiteral("label-%1.png").arg(number, 4, 10, QLatin1Char('0'));
}

int TJobLog::Write(const TPrinterJob& job) {
    // The number is used up before anything is written. If a step below throws, the next job gets
    // a higher one and the sequence has a gap, but files already written are not overwritten by
    // it.
    const int number = ++FLastNumber;
    QString pictureFile;
    if (job.HasPicture()) {
        pictureFile = PictureFileName(number);
        const QString path = QDir(FFolder).filePath(pictureFile);
        if (!job.Raster.save(path, "PNG"))
            throw TJobLogException(QStringLiteral("Cannot write %1").arg(path));
    }
    // The canvas does not depend on the raster picture: a job may have either, both or neither.
    if (!job.Label.isNull()) {
        const QString path = QDir(FFolder).filePath(CanvasFileName(number));
        if (!job.Label.save(path, "PNG"))
            throw TJobLogException(QStringLiteral("Cannot write %1").arg(path));
    }
    QFile log(LogPath());
    // Compact JSON has no line breaks of its own, which keeps one job on one line as LastNumberIn
    // expects.
    const QByteArray line =
        QJsonDocument(ToJson(job, number, pictureFile)).toJson(QJsonDocument::Compact) + '\n';
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append) || log.write(line) != line.size())
        throw TJobLogException(
            QStringLiteral("Cannot write %1: %2").arg(LogPath(), log.errorString()));
    return number;
}

QJsonObject TJobLog::ToJson(const TPrinterJob& job, int number, const QString& pictureFile) {
    QJsonObject line{
        {QStringLiteral("job"), number},
        {QStringLiteral("language"), job.Language},
        {QStringLiteral("width"), job.Width},
        {QStringLiteral("height"), job.Height},
        {QStringLiteral("offset"), job.Offset},
        {QStringLiteral("bytes"), job.Bytes},
        {QStringLiteral("commands"), QJsonArray::fromStringList(job.Commands)},
        {QStringLiteral("problems"), QJsonArray::fromStringList(job.Problems)},
    };
    // The optional keys are left out, not written as null, so a reader must test for their
    // presence. "png" and "origin" come and go together.
    if (!pictureFile.isEmpty()) {
        line.insert(QStringLiteral("png"), pictureFile);
        line.insert(QStringLiteral("origin"), QJsonObject{{QStringLiteral("x"), job.Origin.x()},
                                                          {QStringLiteral("y"), job.Origin.y()}});
    }
    // The file name is derived from the number again, so it matches the file Write saved only when
    // both get the same number.
    if (!job.Label.isNull())
        line.insert(QStringLiteral("canvas"),
                    QJsonObject{{QStringLiteral("png"), CanvasFileName(number)},
                                {QStringLiteral("width"), job.Label.width()},
                                {QStringLiteral("height"), job.Label.height()}});
    if (!job.Media.isEmpty())
        line.insert(QStringLiteral("media"), job.Media);
    if (job.Size)
        line.insert(QStringLiteral("size"),
                    QJsonObject{{QStringLiteral("width"), job.Size->Width},
                                {QStringLiteral("height"), job.Size->Height},
                                {QStringLiteral("unit"), job.Size->Unit}});
    if (job.Direction)
        line.insert(QStringLiteral("direction"),
                    QJsonObject{{QStringLiteral("direction"), job.Direction->Direction},
                                {QStringLiteral("mirror"), job.Direction->Mirror}});
    return line;
}

// Only the first problem is quoted, after the total count. Job 7 with 1200 bytes and a 384 x 240
// picture ends in "1200 bytes, 384 x 240 dots -> label-0007.png"; without a picture the commands
// stand in its place, if there were any.
QString TJobLog::Summary(const TPrinterJob& job, int number, const QString& pictureFile) {
    QString text =
        QStringLiteral("job %1: %2, %3 bytes, ").arg(number).arg(job.Language).arg(job.Bytes);
    if (pictureFile.isEmpty() && job.Commands.isEmpty())
        text += QStringLiteral("no picture");
    else if (pictureFile.isEmpty())
        text += QStringLiteral("no picture (%1)").arg(job.Commands.join(QStringLiteral(", ")));
    else
        text +=
            QStringLiteral("%1 x %2 dots -> %3").arg(job.Width).arg(job.Height).arg(pictureFile);
    if (!job.Problems.isEmpty())
        text += QStringLiteral(", %1 problem(s): %2")
                    .arg(job.Problems.size())
                    .arg(job.Problems.first());
    return text;
}
