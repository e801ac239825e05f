#pragma once

#include "job_log.h"
#include "printer_stream_decoder.h"
#include "status_reply.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

class QTextStream;

// The printer on TCP: one connection at a time (others wait in the listen backlog until
// it ends), bytes decoded as they arrive, each finished job logged. A job still open
// when the connection closes ends there. A sender that goes quiet for IdleMs loses its
// connection, so a stuck one cannot keep the printer from the others.
class TVirtualPrinterServer : public QObject {
    Q_OBJECT
public:
    struct TOptions {
        bool StatusByte = false; // answer one byte after each finished job
        // Quiet time after which an open ESC/POS job (it has no closing command) ends; 0
        // waits for the next ESC @ or the end of the connection.
        int PauseMs = 300;
        // Quiet time after which the connection is closed; 0 keeps it open.
        int IdleMs = 30000;
        // Turns TSPL's SIZE into dots for the label canvas.
        int DotsPerMm = 8;
        // The answer to status queries.
        TVirtualState State = TVirtualState::vsReady;
    };

    TVirtualPrinterServer(TJobLog& log, QTextStream& out, QTextStream& err, TOptions options,
                          QObject* parent = nullptr);

    // False with the reason in Error when the address cannot be listened on.
    bool Listen(const QHostAddress& host, quint16 port, QString* error);
    quint16 Port() const { return FServer.serverPort(); }

private:
    void TakeNextConnection();
    void OnReadyRead();
    void OnPause();
    void OnIdle();
    void EndConnection();
    void LogJobs(bool answer);
    // Answers the status queries at the front of FPending while no job is open; the
    // rest goes to the decoder.
    void Feed(QByteArray bytes);

    TJobLog& FLog;
    QTextStream& FOut;
    QTextStream& FErr;
    TOptions FOptions;
    QTcpServer FServer;
    QPointer<QTcpSocket> FSocket;
    TPrinterStreamDecoder FDecoder;
    QByteArray FPending; // the start of what may be a status query
    QTimer FPauseTimer;
    QTimer FIdleTimer;
};
