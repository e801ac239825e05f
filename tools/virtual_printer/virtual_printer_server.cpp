#include "virtual_printer_server.h"

#include "job_recorder.h"

#include <QTextStream>
#include <limits>

namespace {

// "Ready": the sending side only needs to see that something came back.
constexpr char StatusReady = '\0';
// How often a paced link is read.
constexpr int PaceStepMs = 10;

// The length of the label in dots, along the paper: its canvas, or its raster.
int LabelDots(const TPrinterJob& job) {
    return job.Label.isNull() ? job.Height : job.Label.height();
}

QByteArray ReadAtMost(QTcpSocket& socket, qint64 count) {
    return socket.read(qMin(count, socket.bytesAvailable()));
}

} // namespace

TVirtualPrinterServer::TVirtualPrinterServer(TJobLog& log, QTextStream& out, QTextStream& err,
                                             TOptions options, QObject* parent)
    : QObject(parent), FLog(log), FOut(out), FErr(err), FOptions(options), FPacer(options.Baud),
      FHead(options.SpeedMmPerSecond, options.DotsPerMm) {
    FDecoder.SetDotsPerMm(options.DotsPerMm);
    FPauseTimer.setSingleShot(true);
    FIdleTimer.setSingleShot(true);
    FPaceTimer.setInterval(PaceStepMs);
    FPaceTimer.setTimerType(Qt::PreciseTimer);
    connect(&FServer, &QTcpServer::newConnection, this, &TVirtualPrinterServer::TakeNextConnection);
    connect(&FPauseTimer, &QTimer::timeout, this, &TVirtualPrinterServer::OnPause);
    connect(&FIdleTimer, &QTimer::timeout, this, &TVirtualPrinterServer::OnIdle);
    connect(&FPaceTimer, &QTimer::timeout, this, &TVirtualPrinterServer::ReadAllowed);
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
    FJobRefused = false;
    // Later clients stay in the backlog until this one is done.
    FServer.pauseAccepting();
    connect(FSocket, &QTcpSocket::readyRead, this, &TVirtualPrinterServer::OnReadyRead);
    connect(FSocket, &QTcpSocket::disconnected, this, &TVirtualPrinterServer::EndConnection);
    connect(FSocket, &QTcpSocket::errorOccurred, this, &TVirtualPrinterServer::EndConnection);
    if (FOptions.IdleMs > 0)
        FIdleTimer.start(FOptions.IdleMs);
    if (FPacer.Limited()) {
        // Qt would otherwise read ahead without bound; with its buffer full the kernel's
        // fill up too and the sender's writes wait, as on a slow link.
        const qint64 buffer = FPacer.ReadBufferSize();
        FSocket->setReadBufferSize(buffer);
        FSocket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, int(buffer));
        FPacer.Restart();
        FPaceTimer.start();
        return;
    }
    // Bytes may have arrived with the connection.
    OnReadyRead();
}

void TVirtualPrinterServer::OnReadyRead() {
    // A paced link is read by its timer only.
    if (!FPacer.Limited())
        ReadAllowed();
}

void TVirtualPrinterServer::ReadAllowed() {
    if (!FSocket)
        return;
    const qint64 allowed = qMin(FPacer.Allowed(), BytesBeforeDrop());
    const QByteArray bytes = ReadAtMost(*FSocket, allowed);
    if (bytes.isEmpty())
        return;
    FPacer.Took(bytes.size());
    FBytesReceived += bytes.size();
    if (FOptions.IdleMs > 0)
        FIdleTimer.start(FOptions.IdleMs);
    FDecoder.Feed(bytes);
    HandleDecoded(true);
    if (BytesBeforeDrop() == 0) {
        DropConnection();
        return;
    }
    if (FOptions.PauseMs > 0)
        FPauseTimer.start(FOptions.PauseMs);
}

void TVirtualPrinterServer::OnPause() {
    if (FSocket && FDecoder.EndJobOnPause())
        HandleDecoded(true);
}

void TVirtualPrinterServer::OnIdle() {
    QTcpSocket* socket = FSocket;
    if (!socket)
        return;
    // A sender waiting for the answer to its question is not stuck.
    if (FAnswers.Waiting(socket)) {
        FIdleTimer.start(FOptions.IdleMs);
        return;
    }
    FErr << "closing a connection that sent nothing for " << FOptions.IdleMs << " ms" << Qt::endl;
    // The job it left open ends as at any other end of a connection; the next sender may be
    // taken on by then, so the quiet one is cut through its own pointer.
    EndConnection();
    socket->abort();
}

void TVirtualPrinterServer::EndConnection() {
    if (!FSocket)
        return;
    // What Qt still holds was received before the end; a paced link lets it through now.
    const QByteArray rest = ReadAtMost(*FSocket, BytesBeforeDrop());
    FBytesReceived += rest.size();
    FDecoder.Feed(rest);
    if (BytesBeforeDrop() == 0) {
        HandleDecoded(false);
        DropConnection();
        return;
    }
    FDecoder.Finish();
    HandleDecoded(false);
    CloseConnection();
}

void TVirtualPrinterServer::DropConnection() {
    QTcpSocket* socket = FSocket;
    FDropped = true;
    FErr << "dropping the connection after " << FBytesReceived << " bytes received";
    if (FDecoder.Abandon())
        FErr << ": the job it was sending is cut short and not printed";
    FErr << Qt::endl;
    CloseConnection();
    socket->abort();
}

void TVirtualPrinterServer::CloseConnection() {
    FPauseTimer.stop();
    FIdleTimer.stop();
    FPaceTimer.stop();
    QTcpSocket* socket = FSocket;
    FSocket = nullptr;
    socket->disconnect(this);
    socket->deleteLater();
    FServer.resumeAccepting();
    TakeNextConnection();
}

qint64 TVirtualPrinterServer::BytesBeforeDrop() const {
    if (FOptions.DropAfterBytes <= 0 || FDropped)
        return std::numeric_limits<qint64>::max();
    return qMax<qint64>(0, FOptions.DropAfterBytes - FBytesReceived);
}

bool TVirtualPrinterServer::Connected() const {
    return FSocket && FSocket->state() == QAbstractSocket::ConnectedState;
}

void TVirtualPrinterServer::HandleDecoded(bool connected) {
    const std::vector<TPrinterJob> jobs = FDecoder.TakeJobs();
    size_t next = 0;
    auto printUpTo = [&](qint64 jobsBefore) {
        for (; next < jobs.size() && FJobsHandled < jobsBefore; ++next, ++FJobsHandled)
            Print(jobs[next], connected);
    };
    for (const TPrinterQuestion& question : FDecoder.TakeQuestions()) {
        printUpTo(question.JobsBefore);
        if (connected)
            Answer(question);
    }
    printUpTo(std::numeric_limits<qint64>::max());
}

bool TVirtualPrinterServer::PaperOut() const {
    return FOptions.PaperOutAfter >= 0 && FLabelsPrinted >= FOptions.PaperOutAfter;
}

void TVirtualPrinterServer::Print(const TPrinterJob& job, bool connected) {
    // Bytes that start no job print nothing: they are logged whatever the paper.
    const bool label = job.Language != QLatin1String("unknown");
    if (label && PaperOut()) {
        FJobRefused = true;
        FErr << "out of paper: the " << job.Language << " job of " << job.Bytes
             << " bytes is not printed" << Qt::endl;
        return;
    }
    try {
        const int number = FLog.Write(job);
        FOut << TJobLog::Summary(job, number,
                                 job.HasPicture() ? TJobLog::PictureFileName(number) : QString())
             << Qt::endl;
    } catch (const TException& e) {
        FErr << e.Message() << Qt::endl;
    }
    if (label) {
        ++FLabelsPrinted;
        FHead.Print(LabelDots(job));
    }
    if (connected && FOptions.StatusByte && !FOptions.AnswerNone && Connected())
        FSocket->write(&StatusReady, 1);
}

void TVirtualPrinterServer::Answer(const TPrinterQuestion& question) {
    if (FOptions.AnswerNone || !Connected())
        return;
    if (question.IsStatus()) {
        FSocket->write(
            question.StatusAnswer(PaperOut() ? TVirtualState::vsPaperOut : FOptions.State));
        return;
    }
    if (FJobRefused) {
        FErr << "not answering " << QuoteBytes(question.Bytes)
             << ": a job before it was not printed" << Qt::endl;
        return;
    }
    FAnswers.Add(FSocket, question.CompletionAnswer(FLabelsPrinted), FHead.FreeAt());
}
