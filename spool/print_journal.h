#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class TFolders;

// Where a print job stands. The names are stored and printed ("queued", "sending", ...).
enum class TPrintJobState {
    jsQueued,    // waiting in a queue; nothing sent yet
    jsSending,   // written before the first byte goes out
    jsPrinted,   // every byte sent and the connection closed cleanly; the printer said nothing
    jsConfirmed, // the printer answered that it has printed it
    jsFailed,    // refused or failed before anything that could print was sent
    jsUncertain, // the link broke while it was sent: it may or may not have printed
    jsCancelled  // taken out of the queue, or stopped between copies
};

// "queued", "sending", "printed", "confirmed", "failed", "uncertain", "cancelled".
QString PrintJobStateName(TPrintJobState state);
// The state a name gives; none for any other text.
std::optional<TPrintJobState> PrintJobStateNamed(const QString& name);
// Queued and sending: a job that has not reached its end.
bool PrintJobUnfinished(TPrintJobState state);

// One job as the journal holds it.
struct TJournalEntry {
    qint64 Id = 0;    // given by Add
    QDateTime Queued; // UTC
    QDateTime Updated;
    QString Template;    // the template's name
    QString ItemKey;     // what identifies the item (its key field)
    QString ItemCaption; // what the operator saw
    int CopiesAsked = 1;
    int CopiesConfirmed = 0;
    QString Printer; // the printer's name as listed
    QString
        PrinterAddress; // its address (Bluetooth device address, tcp://, serial://, ipp://, cups:)
    QString Language;   // "escpos", "tspl", "cpcl"
    QString Profile;    // the printer profile's key
    qint64 Bytes = 0;   // bytes sent so far
    TPrintJobState State = TPrintJobState::jsQueued;
    QString Error;
    QString Source;       // "app" or "cli"
    QByteArray Picture;   // the label as printed (PNG), for a reprint
    qint64 ReprintOf = 0; // the job this one prints again; 0 for none
    QString Reason;       // why it was printed again
};

// What a print server lists the job as: the template's name and the item's key ("Code 128
// label 100001").
QString PrintJobTitle(const TJournalEntry& entry);

// What Entries lists.
struct TJournalFilter {
    std::optional<QDateTime> Since; // queued at or after
    QList<TPrintJobState> States;   // empty: every state
    QString Text;                   // in the template, item key, caption, printer or error
    int Limit = 0;                  // 0: no limit
    bool WithPictures = false;      // pictures are large: left out unless asked for
};

// The print journal: every job, in an SQLite file of its own beside the template store,
// written before a job's first byte is sent and updated as it moves, so that a crash leaves
// a true record. Used from the thread that made it.
class TPrintJournal {
public:
    // "PrintJournal.db" in the application data folder.
    static QString DefaultPath(const TFolders& folders);

    // Opens the file, creating it and its folder when missing. Throws TException for a file
    // that is not a journal or that a newer version wrote.
    explicit TPrintJournal(const QString& path);
    ~TPrintJournal();
    TPrintJournal(const TPrintJournal&) = delete;
    TPrintJournal& operator=(const TPrintJournal&) = delete;

    QString Path() const { return FPath; }

    // Stores a new job (Id, Queued and Updated are given here) and returns its id.
    qint64 Add(const TJournalEntry& entry);
    // A job moves on: its state, confirmed copies, bytes sent and error text.
    void Update(qint64 id, TPrintJobState state, int copiesConfirmed, qint64 bytes,
                const QString& error);
    // The job with `id`, picture included; none when there is no such job.
    std::optional<TJournalEntry> Entry(qint64 id) const;
    // Newest first.
    QList<TJournalEntry> Entries(const TJournalFilter& filter = {}) const;
    // Jobs left queued or sending (by a program that ended before them), oldest first.
    QList<TJournalEntry> Unfinished() const;

private:
    QString FPath;
    QString FConnectionName;
};
