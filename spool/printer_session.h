#pragma once

#include "spool/print_journal.h"

#include "printing/printer_link.h"
#include "printing/printer_stream.h"

#include <QByteArray>
#include <QImage>
#include <atomic>
#include <functional>
#include <memory>

// One job as the printer gets it.
struct TSessionJob {
    QImage Bitmap;
    int Copies = 1;
    TPrinterStreamOptions Options;
    // Sent once after the copies (an ESC/POS paper feed); may be empty.
    QByteArray After;
    // What a print server lists the job as; "Stikora label" when empty.
    QString Title;
};

// What became of a job on the printer.
struct TJobOutcome {
    TPrintJobState State = TPrintJobState::jsFailed;
    int CopiesSent = 0;
    int CopiesConfirmed = 0;
    qint64 Bytes = 0;
    QString Error;
};

// The jobs of one printer, one after another. A printer whose profile says it answers is
// asked its state once per connection, gets each copy followed by the language's completion
// question, and a job is confirmed copy by copy as the answers come (ReceiveTimeoutMs after
// the last answer at most: a copy such a printer leaves unanswered may not have printed, and
// the job is "uncertain" with the printer's state; the time-out is the link's); the connection
// stays open for the next job until Close. Any other printer keeps the designed link: a connection
// per job, drained after each copy, and a pause after the job.
//
// A printer behind an IPP server (ipp_printer.h) gets each job whole, after its state has
// been asked; the job is followed on the server to its end: completed is "printed", cancelled
// "cancelled", and aborted, held or still going after the link's IPP job limit "uncertain"
// (or "failed" when the server had not started on it).
//
// A job whose bytes have started to go out and whose link then breaks is "uncertain": it may
// have printed. One refused or failed before its first byte is "failed". Blocking: used from a
// worker thread, or from a command-line program.
class TPrinterSession {
public:
    using TProgress = std::function<void(int copiesSent, int copiesConfirmed, qint64 bytes)>;

    // After a designed job the printer finishes moving the paper before the next may come.
    static constexpr int DesignedPauseMs = 500;

    TPrinterSession(std::shared_ptr<TPrinterLink> link, TPrinterChoice printer);
    ~TPrinterSession();
    TPrinterSession(const TPrinterSession&) = delete;
    TPrinterSession& operator=(const TPrinterSession&) = delete;

    // Sends the job; `stop` set by another thread stops it between copies (the copies left
    // are not sent; the job is then "cancelled" unless nothing at all went out).
    TJobOutcome Print(const TSessionJob& job, const std::atomic<bool>* stop = nullptr,
                      const TProgress& progress = {});
    // Ends an open connection.
    void Close();
    bool Open() const { return FConnection != nullptr; }
    // Another link (settings changed): the open connection goes with the old one.
    void SetLink(std::shared_ptr<TPrinterLink> link);
    // A batch keeps one connection for all its jobs on a printer that does not answer as
    // well: the jobs go out back to back and the printer's replies are drained once, when
    // the session closes. A job sent whole is then "printed".
    void SetOneConnection(bool one) { FOneConnection = one; }

private:
    void Connect();
    // Why a job is not confirmed: how many copies were, and the printer's state.
    QString UnansweredError(const TJobOutcome& outcome, TPrinterLanguage language);
    TJobOutcome PrintConfirmed(const TSessionJob& job, const std::atomic<bool>* stop,
                               const TProgress& progress);
    TJobOutcome PrintDesigned(const TSessionJob& job, const std::atomic<bool>* stop,
                              const TProgress& progress);
    TJobOutcome PrintThroughIpp(const TSessionJob& job, const std::atomic<bool>* stop,
                                const TProgress& progress);
    TJobOutcome PrintOnOneConnection(const TSessionJob& job, const std::atomic<bool>* stop,
                                     const TProgress& progress);

    std::shared_ptr<TPrinterLink> FLink;
    TPrinterChoice FPrinter;
    std::unique_ptr<TPrinterConnection> FConnection;
    // The number of the next completion question on this printer.
    int FNextQuestion = 0;
    bool FOneConnection = false;
};
