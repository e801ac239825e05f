#pragma once

#include "answer_queue.h"
#include "job_log.h"
#include "print_head.h"
#include "printer_stream_decoder.h"
#include "read_pacer.h"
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
//
// Questions between jobs are answered in the order asked: status queries at once,
// completion questions once every job before them has left the head. It can also be
// made to behave as a slower or failing printer: a serial link's baud rate, a print
// speed, a link that breaks once, paper that runs out, a printer that never answers.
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
        // Turns TSPL's SIZE into dots for the label canvas, and label lengths into mm.
        int DotsPerMm = 8;
        // The answer to status queries.
        TVirtualState State = TVirtualState::vsReady;
        // Bits per second read from a connection (10 a byte); 0: as fast as they come.
        qint64 Baud = 0;
        // Labels leave the head at this many mm per second; 0: at once.
        int SpeedMmPerSecond = 0;
        // After this many bytes received in all, the connection is cut, once; 0: never.
        qint64 DropAfterBytes = 0;
        // Out of paper after this many labels; -1: never.
        qint64 PaperOutAfter = -1;
        // Nothing is ever written back: no answers, no status byte.
        bool AnswerNone = false;
    };

    TVirtualPrinterServer(TJobLog& log, QTextStream& out, QTextStream& err, TOptions options,
                          QObject* parent = nullptr);

    // False with the reason in Error when the address cannot be listened on.
    bool Listen(const QHostAddress& host, quint16 port, QString* error);
    quint16 Port() const { return FServer.serverPort(); }

private:
    void TakeNextConnection();
    void OnReadyRead();
    // Reads what the link lets through now and decodes it.
    void ReadAllowed();
    void OnPause();
    void OnIdle();
    void EndConnection();
    // The link breaks: the job being received is lost, nothing more is read.
    void DropConnection();
    void CloseConnection();
    // Prints the finished jobs and answers the questions, in the order they came.
    void HandleDecoded(bool connected);
    void Print(const TPrinterJob& job, bool connected);
    void Answer(const TPrinterQuestion& question);
    bool PaperOut() const;
    bool Connected() const;
    // Bytes that may still be received before the link breaks; any number when it never
    // does (or already did).
    qint64 BytesBeforeDrop() const;

    TJobLog& FLog;
    QTextStream& FOut;
    QTextStream& FErr;
    TOptions FOptions;
    QTcpServer FServer;
    QPointer<QTcpSocket> FSocket;
    TPrinterStreamDecoder FDecoder;
    qint64 FJobsHandled = 0; // jobs taken from the decoder since the start
    QTimer FPauseTimer;
    QTimer FIdleTimer;
    QTimer FPaceTimer;
    TReadPacer FPacer;
    TPrintHead FHead;
    TAnswerQueue FAnswers;
    qint64 FBytesReceived = 0;
    bool FDropped = false;
    qint64 FLabelsPrinted = 0;
    // A job of this connection was not printed: the questions after it stay unanswered.
    bool FJobRefused = false;
};
