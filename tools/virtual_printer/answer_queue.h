#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <deque>

// Answers that wait for their time: each is written to its connection once it is due
// and every answer before it has gone, so they leave in the order asked. An answer
// whose connection has ended is dropped.
class TAnswerQueue : public QObject {
    Q_OBJECT
public:
    explicit TAnswerQueue(QObject* parent = nullptr);

    void Add(QTcpSocket* socket, const QByteArray& answer, QDeadlineTimer due);
    // An answer for this connection is still to be written.
    bool Waiting(const QTcpSocket* socket) const;

private:
    void WriteDue();

    struct TAnswer {
        QPointer<QTcpSocket> Socket;
        QByteArray Bytes;
        QDeadlineTimer Due;
    };
    std::deque<TAnswer> FAnswers;
    QTimer FTimer;
};
