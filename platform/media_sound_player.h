#pragma once

#include "sound_player.h"

#include <QObject>
#include <QStringList>

class QAudioOutput;
class QMediaPlayer;

// Sounds through QtMultimedia. A bare file name is looked for in each of `searchFolders` in
// turn (the user's documents folder first, so an operator can replace a sound), then among
// the sounds built into the program (":/sounds/"). The player and its audio output are made
// on the first sound, not at start-up.
class TMediaSoundPlayer : public QObject, public TSoundPlayer {
    Q_OBJECT
public:
    explicit TMediaSoundPlayer(QStringList searchFolders = {}, QObject* parent = nullptr);
    ~TMediaSoundPlayer() override;

    void Play(const QString& fileName) override;

    // Where `fileName` is played from: a path or a "qrc:" address; empty when it is nowhere.
    QString Resolve(const QString& fileName) const;

private:
    QStringList FSearchFolders;
    QMediaPlayer* FPlayer = nullptr;
    QAudioOutput* FOutput = nullptr;
};
