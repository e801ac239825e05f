/*
 * Finds a sound by name and plays it through one player that is kept for later sounds. Play
 * resolves the name anew each time, so a file added to a search folder counts from the next sound
 * on.
 */
#include "media_sound_player.h"

#include <QAudioOutput>
#include <QDir>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>

TMediaSoundPlayer::TMediaSoundPlayer(QStringList searchFolders, QObject* parent)
    : QObject(parent), FSearchFolders(std::move(searchFolders)) {}

TMediaSoundPlayer::~TMediaSoundPlayer() = default;

QString TMediaSoundPlayer::Resolve(const QString& fileName) const {
    if (fileName.isEmpty())
        return {};
    // An absolute path has no fallback: if it is missing, neither the folders nor the built-in
    // sounds are tried.
    if (QFileInfo(fileName).isAbsolute())
        return QFileInfo::exists(fileName) ? fileName : QString();
    for (const QString& folder : FSearchFolders) {
        QString path = QDir(folder).filePath(fileName);
        if (QFileInfo(path).isFile())
            return path;
    }
    QString builtIn = QStringLiteral(":/sounds/") + fileName;
    if (QFileInfo::exists(builtIn))
        return builtIn;
    return {};
}

void TMediaSoundPlayer::Play(const QString& fileName) {
    const QString where = Resolve(fileName);
    if (where.isEmpty())
        return;
    if (!FPlayer) {
        FPlayer = new QMediaPlayer(this);
        FOutput = new QAudioOutput(this);
        FPlayer->setAudioOutput(FOutput);
    }
    FPlayer->stop();
    // A QUrl reaches resources by the qrc scheme, so ":/sounds/a.wav" becomes "qrc:/sounds/a.wav".
    FPlayer->setSource(where.startsWith(QLatin1String(":/")) ? QUrl(QStringLiteral("qrc") + where)
                                                             : QUrl::fromLocalFile(where));
    FPlayer->play();
}
