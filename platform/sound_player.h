#pragma once

#include <QString>

// Plays short notices (the "nothing found" sound, the scanner's beep). A sound that cannot
// be found or played is skipped: a notice never stops the work it accompanies. Tests
// install a player that records what was asked.
class TSoundPlayer {
public:
    virtual ~TSoundPlayer() = default;

    // Starts `fileName` and returns at once; a new sound cuts off the one still playing.
    // A bare file name is looked up by the player (see TMediaSoundPlayer).
    virtual void Play(const QString& fileName) = 0;
};
