#include "virtual_printer_server.h"

#include <QTextStream>

namespace {

// "Ready": the sending side only needs to see that something came back.
constexpr char StatusReady = '\0';

} // namespace

TVirtualPrinterServer::TVirtualPrinterServer(TJobLog& log, QTextStream& out, QTextStream& err,
                                             TOptions options, QObject* parent)
    : QObject(parent), FLog(log), FOut(out), FErr(err), FOptions(options) {
    FDecoder.SetDotsPerMm(options.DotsPerMm);
    FPauseTimer.setSingleShot(true);
    FIdleTimer.setSingleShot(true);
    connect(&FServer, &QTcpServer::newConnection, this, &TVirtualPrinterServer::TakeNextConnection);
    connect(&FPauseTimer, &QTimer::timeout, this, &TVirtualPrinterServer::OnPause);
    connect(&FIdleTimer, &QTimer::timeout, this, &TVirtualPrinterServer::OnIdle);
}

bool TVirtualPrinterServer::Listen(const QHostAddress& host, quint16 port, QString* error) {
    if (FServer.listen(host, port))
        return true;
    if (error)
        *error = FServer.errorString();
    return false;
}

void TVirtualPrinterServer::TakeNextConnection() {
    if (FSocket || !FServer.hasPendingConnections())
        return;
    FSocket = FServer.nextPendingConnection();
    // Later clients stay in the backlog until this one is done.
    FServer.pauseAccepting();
    connect(FSocket, &QTcpSocket::readyRead, this, &TVirtualPrinterServer::OnReadyRead);
    connect(FSocket, &QTcpSocket::disconnected, this, &TVirtualPrinterServer::EndConnection);
    connect(FSocket, &QTcpSocket::errorOccurred, this, &TVirtualPrinterServer::EndConnection);
    if (FOptions.IdleMs > 0)
        FIdleTimer.start(FOptions.IdleMs);
    // Bytes may have arrived with the connection.
    OnReadyRead();
}

void TVirtualPrinterServer::OnReadyRead() {
    if (!FSocket)
        return;
    const QByteArray bytes = FSocket->readAll();
    if (bytes.isEmpty())
        return;
    if (FOptions.IdleMs > 0)
        FIdleTimer.start(FOptions.IdleMs);
    Feed(bytes);
    LogJobs(true);
    if (FOptions.PauseMs > 0)
        FPauseTimer.start(FOptions.PauseMs);
}

void TVirtualPrinterServer::Feed(QByteArray bytes) {
    bytes.prepend(FPending);
    FPending.clear();
    qsizetype at = 0;
    while (at < bytes.size() && FDecoder.Idle()) {
        const TStatusReply reply =
            TStatusReply::Match(QByteArrayView(bytes).sliced(at), FOptions.State);
        if (reply.NeedMore) {
            FPending = bytes.mid(at);
            return;
        }
        if (reply.Used == 0)
            break;
        if (FSocket && FSocket->state() == QAbstractSocket::ConnectedState)
            FSocket->write(reply.Answer);
        at += reply.Used;
    }
    // Status queries between jobs are answered, not printed; anything else starts a job,
    // and queries inside a job are the job's bytes.
    if (at < bytes.size())
        FDecoder.Feed(QByteArrayView(bytes).sliced(at));
}

void TVirtualPrinterServer::OnPause() {
    if (FSocket && FDecoder.EndJobOnPause())
        LogJobs(true);
}

void TVirtualPrinterServer::OnIdle() {
    QTcpSocket* socket = FSocket;
    if (!socket)
        return;
    FErr << "closing a connection that sent nothing for " << FOptions.IdleMs << " ms" << Qt::endl;
    // The job it left open ends as at any other end of a connection; the next sender may be
    // taken on by then, so the quiet one is cut through its own pointer.
    EndConnection();
    socket->abort();
}

void TVirtualPrinterServer::EndConnection() {
    if (!FSocket)
        return;
    FPauseTimer.stop();
    FIdleTimer.stop();
    QTcpSocket* socket = FSocket;
    FSocket = nullptr;
    FDecoder.Feed(FPending + socket->readAll());
    FPending.clear();
    FDecoder.Finish();
    LogJobs(false);
    socket->disconnect(this);
    socket->deleteLater();
    FServer.resumeAccepting();
    TakeNextConnection();
}

void TVirtualPrinterServer::LogJobs(bool answer) {
    for (const TPrinterJob& job : FDecoder.TakeJobs()) {
        try {
            const int number = FLog.Write(job);
            FOut << TJobLog::Summary(job, number,
                                     job.HasPicture() ? TJobLog::PictureFileName(number)
                                                      : QString())
                 << Qt::endl;
        } catch (const TException& e) {
            FErr << e.Message() << Qt::endl;
        }
        if (answer && FOptions.StatusByte && FSocket &&
            FSocket->state() == QAbstractSocket::ConnectedState)
            FSocket->write(&StatusReady, 1);
    }
}
