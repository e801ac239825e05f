/*
 * Holds answers back until they are due and writes them in the order added: Add and the single
 * timer both lead to WriteDue, which sends what is ready at the front and arms the timer for the
 * next.
 */
#include "answer_queue.h"

#include <algorithm>

TAnswerQueue::TAnswerQueue(QObject* parent) : QObject(parent) {
    FTimer.setSingleShot(true);
    FTimer.setTimerType(Qt::PreciseTimer);
    connect(&FTimer, &QTimer::timeout, this, &TAnswerQueue::WriteDue);
}

void TAnswerQueue::Add(QTcpSocket* socket, const QByteArray& answer, QDeadlineTimer due) {
    FAnswers.push_back({socket, answer, due});
    WriteDue();
}

bool TAnswerQueue::Waiting(const QTcpSocket* socket) const {
    return std::any_of(FAnswers.begin(), FAnswers.end(),
                       [socket](const TAnswer& answer) { return answer.Socket == socket; });
}

void TAnswerQueue::WriteDue() {
    // Only the front is checked: if the first answer is due in 50 ms and the second in 10 ms, both
    // leave at 50 ms.
    while (!FAnswers.empty() && FAnswers.front().Due.hasExpired()) {
        const TAnswer& answer = FAnswers.front();
        if (answer.Socket && answer.Socket->state() == QAbstractSocket::ConnectedState)
            answer.Socket->write(answer.Bytes);
        FAnswers.pop_front();
    }
    // The timer's milliseconds are rounded: it is armed again until the answer is due.
    if (!FAnswers.empty())
        FTimer.start(int(std::max<qint64>(1, FAnswers.front().Due.remainingTime())));
}
