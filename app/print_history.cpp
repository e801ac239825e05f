/*
 * Lets an operator look through journalled print jobs and print one again. The steps are a chain
 * of dialogs: a menu of states, the list of jobs, one job's details and the reprint form, which
 * puts a new job on the print queue. Each dialog's answer callback opens the next step or goes
 * back one, and holds a guarded pointer because the window may be gone by then. Only the job's id
 * passes between steps, and the journal is read afresh at each. The chosen state and search text
 * are kept in the object so that the way back finds the same list.
 */
#include "print_history.h"

#include "app/main_form.h"
#include "base/exception.h"
#include "dialogs/as_dialog.h"
#include "dialogs/as_dialog_form.h"
#include "settings/app_settings.h"
#include "spool/print_queue.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>

#include <algorithm>
#include <array>

namespace {

constexpr int kPictureHeight = 160;
// Limits the number in the reprint dialog and is applied again in Reprint, which can be called
// without the dialog.
constexpr int kMaxCopies = 999;
// The dialog's fields are added and later looked up by these names, so both sides must use the
// same constants.
const char* const kReasonParam = "Reason";
const char* const kCopiesParam = "Copies";

// The states in the order an operator looks for them: what printed, then what went wrong,
// then what is still under way.
constexpr std::array<TPrintJobState, 7> kStates{
    TPrintJobState::jsConfirmed, TPrintJobState::jsPrinted,   TPrintJobState::jsUncertain,
    TPrintJobState::jsFailed,    TPrintJobState::jsCancelled, TPrintJobState::jsQueued,
    TPrintJobState::jsSending};

// An invalid time gives an empty string, which the details show as "-".
QString LocalTime(const QDateTime& time) {
    return time.isValid() ? time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                          : QString();
}

// Limits the list rows to errors that explain a bad outcome. The details show the error whatever
// the state.
bool SaysItsError(const TJournalEntry& entry) {
    return !entry.Error.isEmpty() &&
           (entry.State == TPrintJobState::jsFailed || entry.State == TPrintJobState::jsUncertain);
}

QString Capitalised(const QString& text) {
    return text.isEmpty() ? text : text.at(0).toUpper() + text.mid(1);
}

// The list host a ShowListView call has just made: the newest over the dialogs' window.
TInternalAsDialogForm* NewestListHost() {
    QList<TInternalAsDialogForm*> hosts;
    if (QWidget* window = TAsDialog::ApplicationWindow)
        hosts = window->findChildren<TInternalAsDialogForm*>(QString(), Qt::FindDirectChildrenOnly);
    else
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* host = qobject_cast<TInternalAsDialogForm*>(top))
                hosts << host;
    // Walked from the end because Qt appends new children to a parent's list. Hosts of other
    // dialog types, such as a menu, are passed over.
    for (auto at = hosts.crbegin(); at != hosts.crend(); ++at)
        if ((*at)->DialogType() == TAsDialogType::dtListView)
            return *at;
    return nullptr;
}

} // namespace

// The key stands in for a missing caption, and the separator appears only between two present
// parts: "Milk · Shelf", "Milk" or "Shelf". With all three fields empty the result is empty, and
// the details and reprint dialogs then use the job's number.
QString PrintHistoryRowText(const TJournalEntry& entry) {
    QString text = entry.ItemCaption.isEmpty() ? entry.ItemKey : entry.ItemCaption;
    if (!entry.Template.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral(" · ")) + entry.Template;
    return text;
}

QString PrintHistoryRowDetail(const TJournalEntry& entry) {
    // The first arg call fills %1 and %2 together; each later one takes the lowest marker left, so
    // confirmed must come before asked. Two of three copies confirmed reads "2/3". The error and
    // printer are appended afterwards, so a percent sign in them is not taken for a marker.
    QString detail = QStringLiteral("%1 · %2 %3/%4")
                         .arg(LocalTime(entry.Queued), PrintJobStateName(entry.State))
                         .arg(entry.CopiesConfirmed)
                         .arg(entry.CopiesAsked);
    // The error before the printer: a narrow row cuts its end off.
    if (SaysItsError(entry))
        detail += QStringLiteral(": ") + entry.Error;
    if (!entry.Printer.isEmpty())
        detail += QStringLiteral(" · ") + entry.Printer;
    return detail;
}

TPrintHistory::TPrintHistory(TMainForm& window) : QObject(&window), FWindow(window) {
    setObjectName(QStringLiteral("PrintHistory"));
}

// Finds the window's history by type among its direct children and makes it on the first call, so
// later calls share the same state and search.
TPrintHistory& TPrintHistory::Of(TMainForm& window) {
    if (auto* history = window.findChild<TPrintHistory*>(QString(), Qt::FindDirectChildrenOnly))
        return *history;
    // Owned by the window, as its other parts are.
    return *new TPrintHistory(window);
}

void TPrintHistory::Open() {
    if (!FWindow.PrintJournal()) {
        TAsDialog::ShowMessage(QStringLiteral("The print journal cannot be opened"));
        return;
    }
    auto* menu = new TAsMenuParams;
    menu->AutoDispose = true;
    QPointer<TPrintHistory> self(this);
    // The state is copied into each entry's action, since the loop variable is gone when the entry
    // is chosen. No state stands for all jobs.
    const auto add = [&](const QString& name, std::optional<TPrintJobState> state) {
        TAsMenuParam& entry = menu->Add();
        entry.Name = name;
        entry.OnClick = [self, state] {
            if (self)
                CallShowingErrors([&] { self->ShowList(state); });
        };
    };
    add(QStringLiteral("All jobs"), std::nullopt);
    for (TPrintJobState state : kStates)
        add(Capitalised(PrintJobStateName(state)), state);
    TAsDialog::ShowMenu(QStringLiteral("Print History"), menu, {});
}

void TPrintHistory::ShowList(std::optional<TPrintJobState> state, const QString& search) {
    TPrintJournal* journal = FWindow.PrintJournal();
    if (!journal) {
        TAsDialog::ShowMessage(QStringLiteral("The print journal cannot be opened"));
        return;
    }
    // Stored before the dialog opens, because its callbacks and the later steps return to the list
    // with these two values.
    FState = state;
    FSearch = search;
    TJournalFilter filter;
    if (state)
        filter.States = {*state};
    // One more than shown tells whether the list is cut.
    filter.Limit = MaxJobs + 1;
    QList<TJournalEntry> jobs = journal->Entries(filter);
    // If MaxJobs were 100, getting 101 entries means there are more, and the last is dropped;
    // exactly 100 is not a cut list. Trimming keeps the front, which the title calls the newest,
    // so this counts on the journal listing newest first.
    const bool cut = jobs.size() > MaxJobs;
    if (cut)
        jobs.resize(MaxJobs);

    auto* params = new TAsListViewParams;
    params->AutoDispose = true;
    params->ShowSearch = true;
    // The answer brings a row index, not a job, so this list must get one id per row, in the same
    // order as the rows.
    QList<qint64> ids;
    for (const TJournalEntry& job : std::as_const(jobs)) {
        TAsListViewParam& row = params->Add();
        row.Text = PrintHistoryRowText(job);
        row.Detail = PrintHistoryRowDetail(job);
        ids << job.Id;
    }
    QString title = QStringLiteral("Print History");
    if (state)
        title += QStringLiteral(": ") + PrintJobStateName(*state);
    if (cut)
        title += QStringLiteral(" (newest %1)").arg(MaxJobs);

    QPointer<TPrintHistory> self(this);
    TAsDialog::ShowListView(
        title, params,
        [self, ids](bool accepted, int index) {
            // Close ends the chain here. Accepting with no valid row shows the same list again
            // instead of failing.
            if (!self || !accepted)
                return;
            CallShowingErrors([&] {
                if (index >= 0 && index < ids.size())
                    self->ShowDetails(ids.at(index));
                else
                    self->ShowList(self->FState, self->FSearch);
            });
        },
        QStringLiteral("Details"), QStringLiteral("Close"));
    // Must directly follow ShowListView: it looks for the newest list host, which is the one just
    // opened.
    TapOpensDetails(search);
}

void TPrintHistory::TapOpensDetails(const QString& search) {
    TInternalAsDialogForm* host = NewestListHost();
    if (!host)
        return;
    QPointer<QLineEdit> box = host->findChild<QLineEdit*>(QStringLiteral("edtListViewSearch"));
    if (box) {
        // Set before the connection below, so restoring the text does not call the handler that
        // stores it.
        box->setText(search);
        // Kept as it is typed, for the way back from a job's details.
        connect(box, &QLineEdit::textChanged, this,
                [this](const QString& text) { FSearch = text; });
    }
    // A tap on a row is the operator's way in; Details stays for the keyboard.
    QPointer<TInternalAsDialogForm> guarded(host);
    // A click takes the same path as the Details button and ends in ShowList's callback. The
    // visibility check keeps a further click from pressing OK on a list that is already hidden.
    // With the host as context, the connection goes when the host does.
    connect(host->lvData, &QListWidget::itemClicked, host, [guarded] {
        if (guarded && guarded->isVisible())
            guarded->PressOk();
    });
}

// Reads the job again by id, so the state and copy counts are those of this moment rather than of
// when the list was filled. Errors are thrown, since the callbacks that lead here run inside
// CallShowingErrors.
void TPrintHistory::ShowDetails(qint64 id) {
    TPrintJournal* journal = FWindow.PrintJournal();
    if (!journal)
        throw TException(QStringLiteral("The print journal cannot be opened"));
    const std::optional<TJournalEntry> job = journal->Entry(id);
    if (!job)
        throw TException(QStringLiteral("The print journal has no job %1").arg(id));

    auto* params = new TAsInputParams;
    params->AutoDispose = true;
    TAsInputParam& picture = params->Add(QStringLiteral("Label"), TAsInputParamType::ipPicture);
    picture.ValueBytes = job->Picture;
    // Shown, not edited: no picture tools.
    picture.Tag = kInputTagOff;
    picture.ReadOnly = true;
    picture.Height = kPictureHeight;
    // A dash marks an empty value, so each line stays in place and is seen to be empty.
    const auto line = [&](const QString& name, const QString& value) {
        params->Add(name, TAsInputParamType::ipLabel,
                    value.isEmpty() ? QStringLiteral("-") : value);
    };
    line(QStringLiteral("State"), PrintJobStateName(job->State));
    line(QStringLiteral("Error"), job->Error);
    line(QStringLiteral("Item"), job->ItemCaption);
    line(QStringLiteral("Item key"), job->ItemKey);
    line(QStringLiteral("Template"), job->Template);
    line(QStringLiteral("Copies confirmed / asked"),
         QStringLiteral("%1 / %2").arg(job->CopiesConfirmed).arg(job->CopiesAsked));
    line(QStringLiteral("Printer"), job->Printer);
    line(QStringLiteral("Printer address"), job->PrinterAddress);
    line(QStringLiteral("Queued"), LocalTime(job->Queued));
    line(QStringLiteral("Updated"), LocalTime(job->Updated));
    line(QStringLiteral("Language"), job->Language);
    line(QStringLiteral("Profile"), job->Profile);
    line(QStringLiteral("Bytes sent"), QString::number(job->Bytes));
    line(QStringLiteral("Source"), job->Source);
    line(QStringLiteral("Job"), QString::number(job->Id));
    // Ids of 0 or less mean the job is not a reprint, and the line shows a dash.
    line(QStringLiteral("Reprint of"),
         job->ReprintOf > 0 ? QStringLiteral("Job %1").arg(job->ReprintOf) : QString());
    line(QStringLiteral("Reason"), job->Reason);

    QPointer<TPrintHistory> self(this);
    TAsDialog::InputQuery(
        PrintHistoryRowText(*job).isEmpty() ? QStringLiteral("Job %1").arg(id)
                                            : PrintHistoryRowText(*job),
        params,
        [self, id](bool accepted) {
            if (!self)
                return;
            // Reprint goes on to the reason and copies; Back returns to the list with the state
            // and search it had.
            CallShowingErrors([&] {
                if (accepted)
                    self->AskReprint(id);
                else
                    self->ShowList(self->FState, self->FSearch);
            });
        },
        QStringLiteral("Reprint"), QStringLiteral("Back"));
}

void TPrintHistory::AskReprint(qint64 id) {
    TPrintJournal* journal = FWindow.PrintJournal();
    if (!journal)
        throw TException(QStringLiteral("The print journal cannot be opened"));
    const std::optional<TJournalEntry> job = journal->Entry(id);
    if (!job)
        throw TException(QStringLiteral("The print journal has no job %1").arg(id));

    auto* params = new TAsInputParams;
    params->AutoDispose = true;
    params->Add(QStringLiteral("Item"), TAsInputParamType::ipLabel,
                PrintHistoryRowText(*job).isEmpty() ? QStringLiteral("Job %1").arg(id)
                                                    : PrintHistoryRowText(*job));
    TAsInputParam& reason =
        params->Add(QLatin1String(kReasonParam), TAsInputParamType::ipText, QString());
    // Nothing is printed again without a word on why.
    reason.Validate = true;
    // Offers the number asked for last time, but at least 1: a job with 0 asked starts at 1, one
    // with 5 at 5.
    TAsInputParam& copies = params->Add(QLatin1String(kCopiesParam), TAsInputParamType::ipInteger,
                                        std::max(1, job->CopiesAsked));
    copies.Min = 1;
    copies.Max = kMaxCopies;

    QPointer<TPrintHistory> self(this);
    TAsDialog::InputQuery(
        QStringLiteral("Reprint"), params,
        [self, id, params](bool accepted) {
            if (!self)
                return;
            CallShowingErrors([&] {
                if (!accepted) {
                    // Cancel goes back one step, to the job's details, not to the list.
                    self->ShowDetails(id);
                    return;
                }
                // If this throws, the list below is not opened and only the error is shown.
                self->Reprint(id, params->ItemByName(QLatin1String(kReasonParam))->Value.toString(),
                              params->ItemByName(QLatin1String(kCopiesParam))->Value.toInt());
                // The list again, with the new job on top.
                self->ShowList(self->FState, self->FSearch);
            });
        },
        QStringLiteral("Reprint"), QStringLiteral("Cancel"));
}

// Prints the stored picture again as a new job and returns what the queue's Add gives. All checks
// come before the job is built, so a failed reprint leaves the queue as it was. The old entry is
// only read.
qint64 TPrintHistory::Reprint(qint64 id, const QString& reason, int copies) {
    // Trimming makes a reason of spaces count as empty, and the trimmed text is what the new job
    // records.
    const QString why = reason.trimmed();
    if (why.isEmpty())
        throw TException(QStringLiteral("A reprint needs a reason"));
    TPrintJournal* journal = FWindow.PrintJournal();
    if (!journal)
        throw TException(QStringLiteral("The print journal cannot be opened"));
    const std::optional<TJournalEntry> old = journal->Entry(id);
    if (!old)
        throw TException(QStringLiteral("The print journal has no job %1").arg(id));
    // Where the operator prints now; the job's own printer only when none is chosen.
    TPrinterChoice printer = FWindow.ChosenPrinter();
    // The old printer is used only if it is still listed under the same address. Otherwise the
    // choice stays empty and the next check throws.
    if (printer.Address.isEmpty())
        for (const TPrinterChoice& listed : FWindow.CreatePrinterLink()->Printers())
            if (listed.Address == old->PrinterAddress)
                printer = listed;
    if (printer.Address.isEmpty())
        throw TException(QStringLiteral("There is no printer to print on"));
    // Copies are forced into range: 0 becomes 1 and 5000 becomes 999. The feed lines come from
    // today's settings, not from the old job.
    TQueuedJob job = FWindow.LabelJob(old->Picture, std::clamp(copies, 1, kMaxCopies),
                                      AppSettings().FeedLines(), printer);
    job.Entry.Template = old->Template;
    job.Entry.ItemKey = old->ItemKey;
    job.Entry.ItemCaption = old->ItemCaption;
    // Points to the job reprinted, not to the first of a chain: if job 5 was a reprint of 3,
    // reprinting 5 records 5.
    job.Entry.ReprintOf = old->Id;
    job.Entry.Reason = why;
    return FWindow.PrintQueue().Add(std::move(job));
}
