#pragma once

#include <QObject>
#include <QString>
#include <optional>

#include "spool/print_journal.h"

class TMainForm;

// One job as a row of the history: the caption and template on the main line (what the
// list's search box looks in), the rest below it.
QString PrintHistoryRowText(const TJournalEntry& entry);
// Local time ("yyyy-MM-dd HH:mm:ss"), state with copies confirmed / asked, a failed or
// uncertain job's error, and the printer.
QString PrintHistoryRowDetail(const TJournalEntry& entry);

// "Print History" of the main window's drawer: the print journal as a list, newest first,
// filtered by state and by text, each job's details, and Reprint with a reason. Lives as a
// child of the window; one per window.
class TPrintHistory : public QObject {
    Q_OBJECT
public:
    // At most this many of the newest jobs are listed.
    static constexpr int MaxJobs = 500;

    // The window's history, made on first use.
    static TPrintHistory& Of(TMainForm& window);

    // Asks which jobs to show (every state, or one), then lists them; without a journal it
    // says that it cannot be opened.
    void Open();
    // The list of the jobs in `state` (none: every state); its search box starts with
    // `search`.
    void ShowList(std::optional<TPrintJobState> state, const QString& search = QString());
    // Every journal field of job `id` and its label, with Reprint.
    void ShowDetails(qint64 id);
    // Asks why job `id` is printed again; nothing is printed without a reason.
    void AskReprint(qint64 id);
    // Puts job `id`'s label into the print queue again as a new job that names `id` and
    // `reason`, for the job's printer while it is listed, else the window's chosen one.
    // Returns the new job's id. Throws TException for an empty reason, a job the journal
    // does not hold, or no printer to print on.
    qint64 Reprint(qint64 id, const QString& reason, int copies);

private:
    explicit TPrintHistory(TMainForm& window);
    // Hooks the list just shown: a tap on a row opens its details.
    void TapOpensDetails(const QString& search);

    TMainForm& FWindow;
    std::optional<TPrintJobState> FState;
    // What the list's search box held when a job was opened, for the way back.
    QString FSearch;
};
