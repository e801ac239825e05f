/*
 * Keeps one line of jobs per printer address and gives each line a worker on a thread of its own.
 * Add records a job and puts it in its line, StartNext posts the front job to the worker, and the
 * worker's signals come back through Progress and Finished, which look the line up by address. A
 * job that ends failed or uncertain is held and blocks its line until Retry, Skip or CancelRest;
 * after any other end the next one starts.
 */
#include "print_queue.h"

#include "printer_worker.h"

#include "base/guarded_call.h"

#include <QThread>
#include <optional>

// A job is in one place at a time: Waiting, then Current while the worker has it, then Held if it
// failed or is uncertain. CopiesSent counts the present attempt only.
struct TPrintQueue::TLine {
    QString Address;
    QString Name;
    std::deque<TQueuedJob> Waiting;
    std::optional<TQueuedJob> Current;
    int CopiesSent = 0;
    std::optional<TQueuedJob> Held;
    QString Error;
    // The task posted to the worker holds this pointer too, so the flag lives as long as either
    // side uses it.
    std::shared_ptr<std::atomic<bool>> Stop = std::make_shared<std::atomic<bool>>(false);
    QThread* Thread = nullptr;
    TPrinterWorker* Worker = nullptr;
};

QString PrinterQueueText(const TPrinterQueueView& view) {
    if (view.Held)
        return QStringLiteral("Not printed: %1: %2").arg(view.HeldCaption, view.Error);
    QStringList parts;
    if (view.Waiting > 0)
        parts << QStringLiteral("%1 waiting").arg(view.Waiting);
    if (!view.Printing.isEmpty())
        parts << QStringLiteral("printing %1 %2/%3")
                     .arg(view.Printing)
                     .arg(view.Copy)
                     .arg(view.Copies);
    return parts.join(QStringLiteral(", "));
}

TPrintQueue::TPrintQueue(TPrintJournal* journal, QObject* parent)
    : QObject(parent), FJournal(journal) {}

// Every flag is raised before the first wait, so the printers wind down side by side and not one
// after another. Workers are disconnected so that no result reaches a queue being destroyed, and a
// QThread must not be destroyed while it runs, hence the wait.
TPrintQueue::~TPrintQueue() {
    for (auto& [address, line] : FLines)
        line->Stop->store(true);
    for (auto& [address, line] : FLines) {
        line->Worker->disconnect(this);
        line->Thread->quit();
        line->Thread->wait();
    }
}

// Finds the line for the job's address, or builds it. The first job's Printer sets the name and
// the worker's printer; later jobs to that address use the line as it stands.
TPrintQueue::TLine& TPrintQueue::LineFor(const TQueuedJob& job) {
    std::unique_ptr<TLine>& line = FLines[job.Printer.Address];
    if (line)
        return *line;
    line = std::make_unique<TLine>();
    line->Address = job.Printer.Address;
    line->Name = job.Printer.Name;
    line->Thread = new QThread(this);
    line->Thread->setObjectName(QStringLiteral("printer ") + job.Printer.Name);
    // Made without a parent, because Qt does not move an object that has one to another thread.
    line->Worker = new TPrinterWorker(job.Printer, KeepOpenMs);
    line->Worker->moveToThread(line->Thread);
    connect(line->Thread, &QThread::finished, line->Worker, &QObject::deleteLater);
    const QString address = line->Address;
    connect(line->Worker, &TPrinterWorker::Progress, this,
            [this, address](int sent, int confirmed, qint64 bytes) {
                Progress(address, sent, confirmed, bytes);
            });
    connect(
        line->Worker, &TPrinterWorker::Finished, this,
        [this, address](int state, int sent, int confirmed, qint64 bytes, const QString& error) {
            Finished(address, state, sent, confirmed, bytes, error);
        });
    line->Thread->start();
    return *line;
}

TPrintQueue::TLine* TPrintQueue::LineAt(const QString& address) const {
    const auto found = FLines.find(address);
    return found == FLines.end() ? nullptr : found->second.get();
}

void TPrintQueue::Record(qint64 id, TPrintJobState state, int copiesConfirmed, qint64 bytes,
                         const QString& error) {
    if (FJournal && id > 0)
        // A journal that cannot be written must not stop the labels.
        CallDroppingErrors([&] { FJournal->Update(id, state, copiesConfirmed, bytes, error); });
}

// A job that already has an id is set back to queued with its confirmed copies kept. Unlike
// Record, storing a new job may throw to the caller, and then nothing has been queued.
qint64 TPrintQueue::Add(TQueuedJob job) {
    job.Entry.State = TPrintJobState::jsQueued;
    job.Entry.CopiesAsked = job.Job.Copies;
    if (job.Job.Title.isEmpty())
        job.Job.Title = PrintJobTitle(job.Entry);
    if (FJournal) {
        if (job.Entry.Id > 0)
            Record(job.Entry.Id, TPrintJobState::jsQueued, job.Entry.CopiesConfirmed, 0, {});
        else
            job.Entry.Id = FJournal->Add(job.Entry);
    }
    const qint64 id = job.Entry.Id;
    TLine& line = LineFor(job);
    line.Waiting.push_back(std::move(job));
    StartNext(line);
    Q_EMIT Changed();
    return id;
}

void TPrintQueue::StartNext(TLine& line) {
    if (line.Current || line.Held || line.Waiting.empty())
        return;
    line.Current = std::move(line.Waiting.front());
    line.Waiting.pop_front();
    line.CopiesSent = 0;
    // A stop meant for the job before must not cancel this one.
    line.Stop->store(false);
    const TQueuedJob& job = *line.Current;
    // On record before the first byte goes out.
    Record(job.Entry.Id, TPrintJobState::jsSending, job.Entry.CopiesConfirmed, 0, {});
    TPrinterWorker* worker = line.Worker;
    // Queued, so that Run executes on the worker's thread. The lambda holds its own copies of what
    // it needs and does not depend on Current staying in place.
    QMetaObject::invokeMethod(
        worker,
        [worker, session = job.Job, link = job.Link, stop = line.Stop] {
            worker->Run(session, link, stop);
        },
        Qt::QueuedConnection);
}

void TPrintQueue::Progress(const QString& address, int copiesSent, int copiesConfirmed,
                           qint64 bytes) {
    TLine* line = LineAt(address);
    if (!line || !line->Current)
        return;
    line->CopiesSent = copiesSent;
    // The worker's count covers this attempt, so earlier confirmed copies are added: 2 from a
    // first attempt and 1 now are recorded as 3.
    Record(line->Current->Entry.Id, TPrintJobState::jsSending,
           line->Current->Entry.CopiesConfirmed + copiesConfirmed, bytes, {});
    Q_EMIT Changed();
}

// Current is emptied, and Held filled where needed, before JobEnded goes out, so a slot that calls
// Retry or Skip at once finds the line in its new state.
void TPrintQueue::Finished(const QString& address, int state, int copiesSent, int copiesConfirmed,
                           qint64 bytes, const QString& error) {
    TLine* line = LineAt(address);
    if (!line || !line->Current)
        return;
    TQueuedJob job = std::move(*line->Current);
    line->Current.reset();
    const qint64 id = job.Entry.Id;
    const auto reached = TPrintJobState(state);
    job.Entry.CopiesConfirmed += copiesConfirmed;
    job.Entry.State = reached;
    job.Entry.Error = error;
    Record(job.Entry.Id, reached, job.Entry.CopiesConfirmed, bytes, error);
    // With 5 copies to send and 2 confirmed, a retry sends 3, while the entry keeps the 2 so that
    // the total can still reach 5.
    if (reached == TPrintJobState::jsFailed || reached == TPrintJobState::jsUncertain) {
        // Copies the printer confirmed are not sent again on a retry.
        job.Job.Copies = std::max(1, job.Job.Copies - copiesConfirmed);
        line->Error = error;
        line->Held = std::move(job);
    }
    Q_UNUSED(copiesSent);
    Q_EMIT JobEnded(id, state, error);
    StartNext(*line);
    Q_EMIT Changed();
}

void TPrintQueue::Retry(const QString& address) {
    TLine* line = LineAt(address);
    if (!line || !line->Held)
        return;
    line->Waiting.push_front(std::move(*line->Held));
    line->Held.reset();
    line->Error.clear();
    StartNext(*line);
    Q_EMIT Changed();
}

void TPrintQueue::Skip(const QString& address) {
    TLine* line = LineAt(address);
    if (!line || !line->Held)
        return;
    // It keeps the state it reached in the journal.
    line->Held.reset();
    line->Error.clear();
    StartNext(*line);
    Q_EMIT Changed();
}

// The job being sent goes on, and the held one is dropped with the state the journal already has
// for it; only waiting jobs are recorded as cancelled.
void TPrintQueue::CancelRest(const QString& address) {
    TLine* line = LineAt(address);
    if (!line)
        return;
    for (const TQueuedJob& job : line->Waiting) {
        Record(job.Entry.Id, TPrintJobState::jsCancelled, job.Entry.CopiesConfirmed, 0, {});
        Q_EMIT JobEnded(job.Entry.Id, int(TPrintJobState::jsCancelled), QString());
    }
    line->Waiting.clear();
    line->Held.reset();
    line->Error.clear();
    Q_EMIT Changed();
}

// Only raises the flag: the job stays Current until the worker reports its end through Finished.
void TPrintQueue::StopCurrent(const QString& address) {
    if (TLine* line = LineAt(address); line && line->Current)
        line->Stop->store(true);
}

QList<TPrinterQueueView> TPrintQueue::Views() const {
    QList<TPrinterQueueView> views;
    for (const auto& [address, line] : FLines) {
        TPrinterQueueView view;
        view.Printer = line->Name;
        view.Address = line->Address;
        view.Waiting = int(line->Waiting.size());
        if (line->Current) {
            view.Printing = line->Current->Entry.ItemCaption;
            view.Copies = line->Current->Job.Copies;
            // Capped for the time between the last copy and the job's end: of 3 copies, 0 sent
            // shows 1, and 3 sent shows 3, not 4.
            view.Copy = std::min(line->CopiesSent + 1, view.Copies);
        }
        if (line->Held) {
            view.Held = true;
            view.HeldCaption = line->Held->Entry.ItemCaption;
            view.Error = line->Error;
        }
        views << view;
    }
    return views;
}

bool TPrintQueue::Idle() const {
    for (const auto& [address, line] : FLines)
        if (line->Current || line->Held || !line->Waiting.empty())
            return false;
    return true;
}
