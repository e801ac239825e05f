#pragma once

#include "spool/print_journal.h"
#include "spool/printer_session.h"

#include <QList>
#include <QObject>
#include <QString>
#include <deque>
#include <map>
#include <memory>

class QThread;
class TPrinterWorker;

// A label on its way to a printer: what the journal records, and what the printer gets.
struct TQueuedJob {
    TJournalEntry Entry; // Printer, PrinterAddress, Copies... as the journal keeps them
    TSessionJob Job;
    TPrinterChoice Printer;
    std::shared_ptr<TPrinterLink> Link;
};

// What one printer's queue shows.
struct TPrinterQueueView {
    QString Printer; // the printer's name
    QString Address;
    int Waiting = 0;  // jobs not started yet
    QString Printing; // the caption of the job being sent; empty when none is
    int Copy = 0;     // the copy being sent, from 1
    int Copies = 0;
    // A job that failed (or may not have printed) waits for the user: retry, skip or cancel
    // the rest. Nothing else on this printer starts meanwhile.
    bool Held = false;
    QString HeldCaption;
    QString Error;
};

// "2 waiting, printing Rose, red, single stem 1/3"; a held job says why it waits. Empty for a
// printer with nothing to do.
QString PrinterQueueText(const TPrinterQueueView& view);

// The print queue: jobs of each printer go out one after another, in the order they were
// added, on a worker thread of that printer, while the caller goes on at once. Every job is
// in the journal from the moment it is added, and moves there as it goes. Lives on the UI
// thread; its signals come there.
class TPrintQueue : public QObject {
    Q_OBJECT
public:
    // Without a journal nothing is recorded.
    explicit TPrintQueue(TPrintJournal* journal, QObject* parent = nullptr);
    // Jobs not started stay "queued" in the journal, to be offered at the next start; the job
    // being sent stops after its current copy.
    ~TPrintQueue() override;
    TPrintQueue(const TPrintQueue&) = delete;
    TPrintQueue& operator=(const TPrintQueue&) = delete;

    // Adds the job behind the others of its printer and returns its journal id (0 without a
    // journal). A job whose Entry already has an id (one left over from an earlier run) is
    // printed under that id.
    qint64 Add(TQueuedJob job);

    QList<TPrinterQueueView> Views() const;
    // Nothing waiting, sending or held.
    bool Idle() const;

    // The held job of the printer at `address`: sent again (the copies not confirmed), left
    // as it is with the next one started, or left with every job after it cancelled.
    void Retry(const QString& address);
    void Skip(const QString& address);
    void CancelRest(const QString& address);
    // The job being sent stops after its current copy, and the copies left are not sent.
    void StopCurrent(const QString& address);

    // How long a connection to a confirming printer stays open after its last job.
    static constexpr int KeepOpenMs = 3000;

Q_SIGNALS:
    void Changed();
    // A job reached its end (any state but queued and sending).
    void JobEnded(qint64 id, int state, const QString& error);

private:
    struct TLine;
    TLine& LineFor(const TQueuedJob& job);
    TLine* LineAt(const QString& address) const;
    void StartNext(TLine& line);
    void Finished(const QString& address, int state, int copiesSent, int copiesConfirmed,
                  qint64 bytes, const QString& error);
    void Progress(const QString& address, int copiesSent, int copiesConfirmed, qint64 bytes);
    void Record(qint64 id, TPrintJobState state, int copiesConfirmed, qint64 bytes,
                const QString& error);

    TPrintJournal* FJournal;
    std::map<QString, std::unique_ptr<TLine>> FLines;
};
