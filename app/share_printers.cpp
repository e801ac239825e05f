/*
 * Runs a helper program as a child process, learns from its standard output where it listens and
 * which addresses it serves, and shows them in a dialog. Start launches it, ReadOutput gathers the
 * lines and restarts a short timer, and the timer's expiry shows the summary and emits Shared.
 * Finished handles both a normal end and a failed start, and emits Ended. A non-null FProcess is
 * what counts as running.
 */
#include "share_printers.h"

#include "dialogs/as_dialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWidget>

namespace {

const QString ProgramName = QStringLiteral("stikora-printer-app");
constexpr int SettleMs = 300;
constexpr int StopWaitMs = 5000;

} // namespace

TSharePrinters::TSharePrinters(QWidget& window)
    : QObject(&window), FWindow(&window), FProgram(DefaultProgram()) {
    setObjectName(QStringLiteral("SharePrinters"));
    FSettled.setSingleShot(true);
    FSettled.setInterval(SettleMs);
    connect(&FSettled, &QTimer::timeout, this, [this] {
        TAsDialog::ShowMessage(Summary());
        Q_EMIT Shared();
    });
}

TSharePrinters::~TSharePrinters() {
    if (FProcess) {
        // Asked to stop, the program ends the job it prints and lets its connections go.
        FProcess->disconnect(this);
        // The signals are cut first, so Finished cannot run on an object that is being destroyed.
        // The wait blocks for up to five seconds before the kill.
        FProcess->terminate();
        if (!FProcess->waitForFinished(StopWaitMs))
            FProcess->kill();
        FProcess->waitForFinished();
    }
}

TSharePrinters& TSharePrinters::Of(QWidget& window) {
    if (auto* share = window.findChild<TSharePrinters*>(QString(), Qt::FindDirectChildrenOnly))
        return *share;
    return *new TSharePrinters(window);
}

QString TSharePrinters::DefaultProgram() {
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(ProgramName);
    if (QFileInfo(beside).isExecutable())
        return beside;
    const QString found = QStandardPaths::findExecutable(ProgramName);
    // The bare name is kept when nothing is found, so that the failed start can name the program
    // in its message.
    return found.isEmpty() ? ProgramName : found;
}

void TSharePrinters::SetProgram(const QString& program, const QStringList& arguments) {
    FProgram = program;
    FArguments = arguments;
}

bool TSharePrinters::Running() const {
    return FProcess != nullptr;
}

QString TSharePrinters::Summary() const {
    if (FListening.isEmpty())
        return QStringLiteral("Starting to share the printers...");
    QStringList lines{
        QStringLiteral("The printers are shared on this computer at %1.").arg(FListening)};
    if (FAddresses.isEmpty())
        lines << QStringLiteral("There are no printers in the settings to share.");
    else
        lines << QStringLiteral("Programs print to them at:") << FAddresses;
    return lines.join(QLatin1Char('\n'));
}

void TSharePrinters::Open() {
    if (!Running()) {
        Start();
        return;
    }
    // The answer may come after the window, and this object with it, has gone.
    QPointer<TSharePrinters> self(this);
    TAsDialog::ShowDialog(
        Summary(),
        [self](TModalResult result) {
            if (self && result == mrOk)
                self->Stop();
        },
        QStringLiteral("Stop sharing"), QStringLiteral("Keep sharing"));
}

void TSharePrinters::Start() {
    if (Running())
        return;
    FListening.clear();
    FAddresses.clear();
    FPending.clear();
    FStopping = false;
    FProcess = new QProcess(this);
    FProcess->setObjectName(QStringLiteral("SharePrintersProcess"));
    connect(FProcess, &QProcess::readyReadStandardOutput, this, &TSharePrinters::ReadOutput);
    connect(FProcess, &QProcess::finished, this, &TSharePrinters::Finished);
    // QProcess emits no finished signal when the start fails, so that case is routed here. Other
    // errors are left out: a crash is followed by finished anyway.
    connect(FProcess, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            Finished();
    });
    // A failed start can be reported from within this call, and Finished then clears FProcess, so
    // nothing after it may use the pointer.
    FProcess->start(FProgram,
                    QStringList{QStringLiteral("--port"), QStringLiteral("0")} + FArguments);
}

void TSharePrinters::Stop() {
    if (!FProcess)
        return;
    // Tells Finished that the end was asked for and needs no message. Running() stays true until
    // the process has really ended.
    FStopping = true;
    FProcess->terminate();
}

void TSharePrinters::ReadOutput() {
    if (!FProcess)
        return;
    // Output arrives in pieces cut anywhere. "listening on 127." waits here until the rest and its
    // newline come, and only whole lines are decoded.
    FPending += FProcess->readAllStandardOutput();
    qsizetype end = 0;
    while ((end = FPending.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(FPending.left(end)).trimmed();
        FPending.remove(0, end + 1);
        // 13 is the length of "listening on ". Lines with neither prefix are dropped.
        if (line.startsWith(QLatin1String("listening on ")))
            FListening = line.mid(13);
        else if (line.startsWith(QLatin1String("ipp://")))
            FAddresses << line;
    }
    // Each batch restarts the 300 ms: output at 0, 100 and 250 ms gives one dialog at 550 ms.
    if (!FListening.isEmpty())
        FSettled.start();
}

void TSharePrinters::Finished() {
    if (!FProcess)
        return;
    QProcess* process = FProcess;
    // Cleared before the message and Ended, so Running() is already false for their handlers and a
    // second call returns at the guard.
    FProcess = nullptr;
    // A summary still due would show addresses that are no longer served.
    FSettled.stop();
    const QString why = QString::fromUtf8(process->readAllStandardError()).trimmed();
    const bool started = process->error() != QProcess::FailedToStart;
    // This runs inside a signal of the process, so deleting it at once would destroy the sender in
    // mid-call.
    process->deleteLater();
    if (!FStopping) {
        TAsDialog::ShowMessage(
            started ? QStringLiteral("Sharing the printers ended: %1")
                          .arg(why.isEmpty() ? QStringLiteral("the program stopped") : why)
                    : QStringLiteral("%1 cannot be started").arg(FProgram));
    }
    FListening.clear();
    FAddresses.clear();
    Q_EMIT Ended();
}
