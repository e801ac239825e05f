/*
 * Sends the copies of one job to a printer and tells how far they got. Print picks one of four
 * routes: IPP, a printer that confirms its copies, one connection for all copies, or the link's
 * own way of printing. Each route turns a TException into an outcome: failed when nothing
 * printable had gone out, uncertain when something had. The confirming and one-connection routes
 * leave FConnection open after a good job, so the next one can use it; an error, a new link or the
 * designed route closes it.
 */
#include "printer_session.h"

#include "base/exception.h"
#include "base/guarded_call.h"
#include "printing/ipp_printer.h"
#include "printing/printer_status.h"

#include <QThread>

namespace {
// A connection that could not be made: nothing was sent.
class TOpenFailed : public TException {
public:
    using TException::TException;
};

// Without a flag a job cannot be stopped.
bool Stopped(const std::atomic<bool>* stop) {
    return stop && stop->load();
}
} // namespace

TPrinterSession::TPrinterSession(std::shared_ptr<TPrinterLink> link, TPrinterChoice printer)
    : FLink(std::move(link)), FPrinter(std::move(printer)) {}

TPrinterSession::~TPrinterSession() {
    Close();
}

void TPrinterSession::Close() {
    // Closing a socket does not throw, and what it would say is of no use to anyone now.
    CallDroppingErrors([this] { FConnection.reset(); });
}

// An open connection belongs to the link that made it, so it is closed when the link changes;
// setting the same link again keeps it.
void TPrinterSession::SetLink(std::shared_ptr<TPrinterLink> link) {
    if (link == FLink)
        return;
    Close();
    FLink = std::move(link);
}

// A failure to open gets a type of its own, so that callers can leave out the printer's name they
// add to other errors. They must catch it before TException, its base.
void TPrinterSession::Connect() {
    try {
        FConnection = FLink->Open(FPrinter);
    } catch (const TException& e) {
        // It names the printer already.
        throw TOpenFailed(e.Message());
    }
    // PrintConfirmed reads the answers itself while it prints; PrintOnOneConnection switches this
    // back on for the connections it opens.
    FConnection->SetDrainOnClose(false);
}

TJobOutcome TPrinterSession::Print(const TSessionJob& job, const std::atomic<bool>* stop,
                                   const TProgress& progress) {
    if (Stopped(stop)) {
        TJobOutcome outcome;
        outcome.State = TPrintJobState::jsCancelled;
        return outcome;
    }
    // The address decides before the profile: an IPP printer takes this route even when its
    // profile says it answers status queries.
    if (!FPrinter.Bluetooth && IsIppAddress(FPrinter.Address))
        return PrintThroughIpp(job, stop, progress);
    if (job.Options.Profile.AnswersStatus)
        return PrintConfirmed(job, stop, progress);
    return FOneConnection ? PrintOnOneConnection(job, stop, progress)
                          : PrintDesigned(job, stop, progress);
}

// All copies go out as one document, so progress is reported once, with the full count and none
// confirmed. A completed job counts as printed, not confirmed, and is the one end that leaves
// without an error text.
TJobOutcome TPrinterSession::PrintThroughIpp(const TSessionJob& job, const std::atomic<bool>* stop,
                                             const TProgress& progress) {
    TJobOutcome outcome;
    bool submitted = false;
    try {
        CheckPrintable(job.Bitmap, job.Options);
        TIppPrinter printer(FPrinter.Address);
        printer.CheckReady();
        const TIppDocument document =
            printer.LabelDocument(job.Bitmap, job.Copies, job.Options, job.After);
        const int id = printer.Submit(
            document, job.Title.isEmpty() ? QStringLiteral("Stikora label") : job.Title);
        // From here on an exception no longer proves that nothing printed, so the handler below
        // reports uncertain instead of failed.
        submitted = true;
        outcome.CopiesSent = job.Copies;
        outcome.Bytes = document.Bytes;
        if (progress)
            progress(outcome.CopiesSent, 0, outcome.Bytes);
        const TIppJob end = printer.Follow(id, stop, FLink->IppJobLimit());
        switch (end.End) {
        case TIppJobEnd::jeCompleted:
            outcome.State = TPrintJobState::jsPrinted;
            return outcome;
        case TIppJobEnd::jeCanceled:
            outcome.State = TPrintJobState::jsCancelled;
            break;
        case TIppJobEnd::jeAborted:
            outcome.State = end.Processed ? TPrintJobState::jsUncertain : TPrintJobState::jsFailed;
            break;
        case TIppJobEnd::jeHeld:
        case TIppJobEnd::jeUnfollowed:
            outcome.State = TPrintJobState::jsUncertain;
            break;
        }
        outcome.Error = IppJobText(end);
    } catch (const TException& e) {
        outcome.State = submitted ? TPrintJobState::jsUncertain : TPrintJobState::jsFailed;
        outcome.Error = e.Message();
    }
    outcome.Error += QStringLiteral(" (printer \"%1\")").arg(FPrinter.Name);
    return outcome;
}

// The stop flag is looked at between copies only. With 3 copies and a stop during the second, the
// loop ends before the third, 2 of 3 are sent and the job is cancelled; a stop during the last
// copy changes nothing.
TJobOutcome TPrinterSession::PrintOnOneConnection(const TSessionJob& job,
                                                  const std::atomic<bool>* stop,
                                                  const TProgress& progress) {
    TJobOutcome outcome;
    bool started = false;
    try {
        CheckPrintable(job.Bitmap, job.Options);
        if (FConnection && !FConnection->IsConnected())
            Close();
        if (!FConnection) {
            Connect();
            // Whatever the printer says comes back is read once, at the end.
            FConnection->SetDrainOnClose(true);
        }
        for (int copy = 1; copy <= job.Copies; ++copy) {
            if (copy > 1 && Stopped(stop))
                break;
            QByteArray bytes = EncodePrinterStream(job.Bitmap, job.Options);
            // Goes with the last copy only, so a job stopped earlier does not send it.
            if (copy == job.Copies)
                bytes += job.After;
            // Set before Send, because a Send that throws may already have put out part of the
            // label.
            started = true;
            FConnection->Send(bytes);
            outcome.CopiesSent = copy;
            outcome.Bytes += bytes.size();
            if (progress)
                progress(outcome.CopiesSent, 0, outcome.Bytes);
        }
        outcome.State = outcome.CopiesSent < job.Copies ? TPrintJobState::jsCancelled
                                                        : TPrintJobState::jsPrinted;
    } catch (const TOpenFailed& e) {
        outcome.State = TPrintJobState::jsFailed;
        outcome.Error = e.Message();
    } catch (const TException& e) {
        Close();
        outcome.Error = e.Message() + QStringLiteral(" (printer \"%1\")").arg(FPrinter.Name);
        outcome.State = started ? TPrintJobState::jsUncertain : TPrintJobState::jsFailed;
    }
    return outcome;
}

// The link does the sending and reports through the watch: GoOn lets it ask whether to continue,
// Sent passes progress on, and Started and CopiesSent decide the state afterwards, also when it
// throws.
TJobOutcome TPrinterSession::PrintDesigned(const TSessionJob& job, const std::atomic<bool>* stop,
                                           const TProgress& progress) {
    // A connection kept from a confirmed job is not the designed link's.
    Close();
    TJobOutcome outcome;
    TCopyWatch watch;
    watch.GoOn = [stop] {
        return !Stopped(stop);
    };
    watch.Sent = [&](int copy, qint64 bytes) {
        if (progress)
            progress(copy, 0, bytes);
    };
    try {
        FLink->PrintBitmap(FPrinter, job.Bitmap, job.Copies, job.Options, &watch);
        // Skipped when the job was stopped between copies.
        if (!job.After.isEmpty() && watch.CopiesSent == job.Copies) {
            FLink->SendToPrinter(FPrinter, job.After);
            watch.Bytes += job.After.size();
        }
        outcome.State =
            watch.CopiesSent < job.Copies ? TPrintJobState::jsCancelled : TPrintJobState::jsPrinted;
        QThread::msleep(DesignedPauseMs);
    } catch (const TException& e) {
        outcome.State = watch.Started ? TPrintJobState::jsUncertain : TPrintJobState::jsFailed;
        outcome.Error = e.Message();
    }
    outcome.CopiesSent = watch.CopiesSent;
    outcome.Bytes = watch.Bytes;
    return outcome;
}

// Needs FConnection still open, so it is called before Close. If asking for the state fails, the
// count alone is reported, such as "The printer confirmed 1 of 3 copies" with the printer's name.
QString TPrinterSession::UnansweredError(const TJobOutcome& outcome, TPrinterLanguage language) {
    QString error = QStringLiteral("The printer confirmed %1 of %2 copies")
                        .arg(outcome.CopiesConfirmed)
                        .arg(outcome.CopiesSent);
    if (!PrinterStatusQuery(language).isEmpty())
        CallDroppingErrors([&] {
            error += QStringLiteral(": ") + PrinterStateText(FConnection->State(language));
        });
    return error + QStringLiteral(" (printer \"%1\")").arg(FPrinter.Name);
}

// Each copy is followed by a completion question, and the answers tell how many copies are out.
// The job is confirmed only when all its copies are; a printer that falls silent leaves it
// uncertain, and a stop leaves it cancelled if the copies sent were all confirmed.
TJobOutcome TPrinterSession::PrintConfirmed(const TSessionJob& job, const std::atomic<bool>* stop,
                                            const TProgress& progress) {
    TJobOutcome outcome;
    const TPrinterLanguage language = job.Options.Language;
    bool started = false;
    // The questions of this job, in order: copy 1 is answered by the first.
    const int first = FNextQuestion;
    try {
        CheckPrintable(job.Bitmap, job.Options);
        if (FConnection && !FConnection->IsConnected())
            Close();
        if (!FConnection)
            Connect();
        // Comes before started is set, so an exception here makes the job failed, not uncertain.
        FConnection->CheckReady(language);
        TCompletionAnswers answers(language);
        // A negative number stands for one more copy. Others are counted from the job's first
        // question, across the wrap at 10000: with first 9998, answer 1 gives (1 - 9998 + 10000) %
        // 10000 + 1 = 4 copies. A late answer 9997 gives 10000, more than were sent, and is
        // ignored.
        const auto count = [&](const QList<int>& numbers) {
            for (int number : numbers) {
                if (number < 0) {
                    ++outcome.CopiesConfirmed;
                    continue;
                }
                // The latest answered question confirms every copy up to it.
                const int copies = (number - first + 10000) % 10000 + 1;
                if (copies <= outcome.CopiesSent)
                    outcome.CopiesConfirmed = std::max(outcome.CopiesConfirmed, copies);
            }
            outcome.CopiesConfirmed = std::min(outcome.CopiesConfirmed, outcome.CopiesSent);
        };
        // The answers to the rest, each within the time-out of the one before; false when
        // the printer fell silent first.
        const auto awaitConfirmed = [&](int copies) {
            while (outcome.CopiesConfirmed < copies) {
                const QByteArray more = FConnection->Receive(FLink->ReceiveTimeout());
                if (more.isEmpty())
                    return false;
                count(answers.Take(more));
                if (progress)
                    progress(outcome.CopiesSent, outcome.CopiesConfirmed, outcome.Bytes);
            }
            return true;
        };
        bool answering = true;
        // Copies 1 and 2 go out without waiting, copy 3 waits until 1 is confirmed, copy 4 until 2
        // is.
        for (int copy = 1; copy <= job.Copies; ++copy) {
            // At most one copy ahead of the printer: a stop then stops what has not printed,
            // and the copies counted as sent are the printer's, not the link's buffers'.
            if (copy > 2 && !(answering = awaitConfirmed(copy - 2)))
                break;
            if (copy > 1 && Stopped(stop))
                break;
            QByteArray bytes = EncodePrinterStream(job.Bitmap, job.Options);
            if (copy == job.Copies)
                bytes += job.After;
            // The question comes last, behind any closing bytes. Its number is used up even if
            // Send throws, so the next question has a different one.
            bytes += PrinterCompletionQuery(language, FNextQuestion);
            FNextQuestion = (FNextQuestion + 1) % 10000;
            started = true;
            FConnection->Send(bytes);
            outcome.CopiesSent = copy;
            outcome.Bytes += bytes.size();
            // Answers already there are counted without waiting.
            count(answers.Take(FConnection->Receive(0)));
            if (progress)
                progress(outcome.CopiesSent, outcome.CopiesConfirmed, outcome.Bytes);
        }
        // After a silence there is no second wait for the time-out.
        if (answering)
            awaitConfirmed(outcome.CopiesSent);
        if (outcome.CopiesConfirmed < outcome.CopiesSent) {
            // A printer that answers and falls silent has a reason: it is asked for it, and
            // the job may or may not have printed.
            outcome.State = TPrintJobState::jsUncertain;
            outcome.Error = UnansweredError(outcome, language);
            // The next job then opens a new connection and cannot read late answers from this one.
            Close();
        } else {
            outcome.State = outcome.CopiesSent < job.Copies ? TPrintJobState::jsCancelled
                                                            : TPrintJobState::jsConfirmed;
        }
    } catch (const TOpenFailed& e) {
        outcome.State = TPrintJobState::jsFailed;
        outcome.Error = e.Message();
    } catch (const TException& e) {
        Close();
        outcome.Error = e.Message() + QStringLiteral(" (printer \"%1\")").arg(FPrinter.Name);
        // A link that breaks after the last confirmation does not undo it: the job stays
        // confirmed, though the error text is kept. With 2 of 3 confirmed it is uncertain.
        if (!started)
            outcome.State = TPrintJobState::jsFailed;
        else if (outcome.CopiesConfirmed == job.Copies)
            outcome.State = TPrintJobState::jsConfirmed;
        else
            outcome.State = TPrintJobState::jsUncertain;
    }
    return outcome;
}
