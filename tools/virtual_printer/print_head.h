#pragma once

#include <QDeadlineTimer>

// The print head of a printer with a speed: a label takes its length divided by the
// speed to leave the head, and labels leave one after another.
class TPrintHead {
public:
    // mmPerSecond 0: labels leave at once.
    TPrintHead(int mmPerSecond, int dotsPerMm);

    // A label `dots` long goes to the head once the one before it has left.
    void Print(int dots);
    // When the last label given has left the head (now or earlier when it is idle).
    QDeadlineTimer FreeAt() const { return FFreeAt; }

private:
    int FMmPerSecond = 0;
    int FDotsPerMm = 8;
    QDeadlineTimer FFreeAt;
};
