// stikora-cli print --csv / --all: many labels of one template, one per row of a CSV file
// or per item a search returns, through one printer session, each row a job of the print
// journal.

#include "command.h"
#include "csv_table.h"

#include "base/exception.h"
#include "base/file_contents.h"
#include "data/mem_data_set.h"
#include "printing/label_renderer.h"
#include "printing/printer_stream.h"
#include "service/rest_module.h"
#include "settings/app_settings.h"
#include "spool/print_journal.h"
#include "spool/printer_session.h"
#include "templates/database_module.h"

#include <QHash>
#include <QTextStream>
#include <cstdio>
#include <optional>
#include <unistd.h>

namespace {

const QString CopiesColumn = QStringLiteral("Copies");

// One label to print: where it comes from (for reports), what fills it, or why it cannot.
struct TBatchRow {
    QString Where; // "line 7", "item 3"
    QString Error;
    QStringList Fields; // a CSV row, in the header's order
    int RecNo = 0;      // an item of the search
};

QList<TBatchRow> CsvRows(const TCsvTable& table) {
    QList<TBatchRow> rows;
    rows.reserve(table.Rows.size());
    for (const TCsvTable::TRow& row : table.Rows)
        rows << TBatchRow{QStringLiteral("line %1").arg(row.Line), row.Error, row.Fields, 0};
    return rows;
}

// The item fields a template's lines read; none when there is no such template. A line
// that cannot be read ends the list: filling the template reports it in its turn.
QStringList TemplateFields(TDatabaseModule& store, qint64 templateId) {
    TSqlTableDataSet& table = store.TemplatesTable();
    QStringList names;
    for (table.First(); !table.Eof(); table.Next())
        if (table.FieldByName(QStringLiteral("ID")).AsLargeInt() == templateId) {
            try {
                ForEachFieldLine(table.FieldByName(QStringLiteral("DataFields")).AsString(),
                                 [&](const TFieldLine& line) { names << line.Field; });
            } catch (const TException&) {
                // Reported by each row, where the label is made.
            }
            break;
        }
    return names;
}

// The record a CSV row gives the template: only the columns the template reads (field
// names ignore case; of two columns with one name the later counts), so that a row costs
// what the label needs however wide the file is.
class TCsvRecord {
public:
    TCsvRecord(const QStringList& header, const QStringList& templateFields,
               const QString& displayFields) {
        QHash<QString, qsizetype> columnOf;
        columnOf.reserve(header.size());
        for (qsizetype i = 0; i < header.size(); ++i)
            columnOf.insert(header[i].toCaseFolded(), i);
        const QStringList shown = displayFields.split(QLatin1Char(','));
        FKey = columnOf.value(shown.first().trimmed().toCaseFolded(), 0);
        for (const QString& name : shown) {
            const auto column = columnOf.constFind(name.trimmed().toCaseFolded());
            if (column != columnOf.cend())
                FCaption << *column;
        }
        for (const QString& name : templateFields) {
            const auto column = columnOf.constFind(name.toCaseFolded());
            if (column != columnOf.cend() && !FColumns.contains(*column)) {
                FNames << header[*column];
                FColumns << *column;
            }
        }
        FCopies = header.lastIndexOf(CopiesColumn);
    }
    void Fill(TMemDataSet& record, const QStringList& fields) const {
        TRecord values;
        values.reserve(std::size_t(FColumns.size()));
        for (qsizetype i = 0; i < FColumns.size(); ++i) {
            record.AddField(FNames[i], TFieldType::ftWideString);
            values.emplace_back(fields[FColumns[i]]);
        }
        std::vector<TRecord> records;
        records.push_back(std::move(values));
        record.LoadRecords(std::move(records));
    }
    // What the journal says of a row: the key field's value (the first column's when the
    // file has no such column) and the display fields' values.
    void Describe(const QStringList& fields, TJournalEntry& entry) const {
        entry.ItemKey = fields.value(FKey);
        QStringList caption;
        for (qsizetype column : FCaption)
            caption << fields.value(column);
        entry.ItemCaption = caption.join(QLatin1Char(' ')).simplified();
    }
    // The row's Copies column, empty when the file has none.
    QString Copies(const QStringList& fields) const {
        return FCopies < 0 ? QString() : fields[FCopies];
    }

private:
    QStringList FNames;
    QList<qsizetype> FColumns;
    qsizetype FCopies = -1;
    qsizetype FKey = 0;
    QList<qsizetype> FCaption;
};

// Copies of a row: its Copies column when it has one, else `copies`.
int RowCopies(const QString& column, int copies) {
    const QString text = column.trimmed();
    if (text.isEmpty())
        return copies;
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 0)
        throw TException(
            QStringLiteral("Copies must be a whole number from 0, not '%1'").arg(text));
    return value;
}

// A bar on standard error, redrawn in place; only on a terminal.
class TProgress {
public:
    explicit TProgress(int total) : FTotal(total), FShown(isatty(fileno(stderr)) != 0) {}
    void Show(int done) {
        if (!FShown || FTotal == 0)
            return;
        constexpr int Width = 30;
        const int filled = done * Width / FTotal;
        std::fprintf(stderr, "\r[%s%s] %d/%d", QByteArray(filled, '#').constData(),
                     QByteArray(Width - filled, ' ').constData(), done, FTotal);
        if (done == FTotal)
            std::fputc('\n', stderr);
        std::fflush(stderr);
    }
    // A line of its own, the bar drawn again under it.
    void Report(const QString& text, int done) {
        if (FShown)
            std::fputs("\r\033[K", stderr);
        QTextStream(stderr) << text << Qt::endl;
        Show(done);
    }

private:
    int FTotal;
    bool FShown;
};

} // namespace

void AddBatchOptions(QCommandLineParser& p) {
    p.addOption({QStringLiteral("csv"),
                 QStringLiteral("Print one label per row of a CSV file (UTF-8, a header row of "
                                "item field names; an optional Copies column) instead of looking "
                                "an item up."),
                 QStringLiteral("file")});
    p.addOption({QStringLiteral("all"),
                 QStringLiteral("Print one label for every item the search returns.")});
    p.addOption({QStringLiteral("stop-on-error"),
                 QStringLiteral("With --csv or --all: stop at the first row that fails instead "
                                "of reporting it and going on.")});
}

bool IsBatch(QCommandLineParser& p) {
    return p.isSet(QStringLiteral("csv")) || p.isSet(QStringLiteral("all"));
}

int PrintBatch(QCommandLineParser& p, TAppSettings& settings, const TBatchPrint& batch) {
    if (p.isSet(QStringLiteral("csv")) && p.isSet(QStringLiteral("all")))
        throw TException(QStringLiteral("--csv and --all cannot be used together"));
    TDatabaseModule store(Required(p, QStringLiteral("db")),
                          [](const QString& message) { QTextStream(stderr) << message << "\n"; });
    QList<TBatchRow> rows;
    std::unique_ptr<TRestModule> client;
    TMemDataSet* found = nullptr; // the items of --all, owned by the client
    std::optional<TCsvRecord> csvRecord;
    if (p.isSet(QStringLiteral("csv"))) {
        const TCsvTable table = TCsvTable::Parse(FileContents(p.value(QStringLiteral("csv"))));
        rows = CsvRows(table);
        csvRecord.emplace(table.Header, TemplateFields(store, batch.TemplateId),
                          settings.SearchItemDisplayField());
    } else {
        const TServiceSettings service = ServiceSettings(p);
        client = std::make_unique<TRestModule>(TRestModule::FixedSettings(service));
        found = &client->GetData(Required(p, QStringLiteral("search")));
        for (int k = 1; k <= found->RecordCount(); ++k)
            rows << TBatchRow{QStringLiteral("item %1").arg(k), QString(), {}, k};
    }
    const bool stopOnError = p.isSet(QStringLiteral("stop-on-error"));
    const QString templateName = TemplateName(store, batch.TemplateId);
    // Labels go out back to back on one connection, as a batch always has.
    batch.Printer.KeepOneConnection();

    TProgress progress(int(rows.size()));
    int done = 0, failed = 0, labels = 0;
    QString firstUncertain; // the first row that may have printed without being counted
    for (const TBatchRow& row : rows) {
        try {
            if (!row.Error.isEmpty())
                throw TException(row.Error);
            TMemDataSet record;
            TDataSet* data = &record;
            int recNo = 1;
            TSessionJob job;
            job.Copies = batch.Copies;
            TJournalEntry entry;
            entry.Template = templateName;
            if (found) {
                data = found;
                recNo = row.RecNo;
            } else {
                csvRecord->Fill(record, row.Fields);
                csvRecord->Describe(row.Fields, entry);
                job.Copies = RowCopies(csvRecord->Copies(row.Fields), batch.Copies);
            }
            const std::unique_ptr<TPrintLabels> filled =
                store.GetTemplateAsPrintLabels(batch.TemplateId, *data, recNo);
            if (!filled)
                throw TException(QStringLiteral("No template with ID %1").arg(batch.TemplateId));
            if (found)
                DescribeItem(*found, settings.SearchItemDisplayField(), entry);
            FetchBarcodes(*filled, batch.BarcodeService);
            std::vector<TCutText> cut;
            job.Bitmap = PrintLabelsToPrintBitmap(*filled, settings.PrintDoubleLabel(), &cut);
            for (const TCutText& text : cut)
                progress.Report(QStringLiteral("%1: %2").arg(row.Where, CutTextNote(text)), done);
            job.Options =
                StreamOptions(p, settings.PrinterProfile(), batch.Language,
                              quint8(settings.PrintDirection()), settings.PrintDoubleLabel(),
                              batch.PrintWidth, settings.PrintWidthFor(job.Bitmap.width()));
            // A label that would print nothing fails here, before a printer is connected.
            CheckPrintable(job.Bitmap, job.Options);
            // A row of no copies asks for nothing: no job, no printer.
            if (job.Copies == 0) {
                progress.Show(++done);
                continue;
            }
            if (batch.Language == TPrinterLanguage::plEscPos)
                job.After = batch.Feed;
            // A broken link closes the session: the next row connects again.
            const TJobOutcome outcome = batch.Printer.Print(entry, job);
            labels += LabelsTaken(outcome);
            if (!JobTaken(outcome)) {
                if (outcome.State == TPrintJobState::jsUncertain && firstUncertain.isEmpty())
                    firstUncertain = row.Where;
                throw TException(JobError(outcome));
            }
        } catch (const TException& e) {
            ++failed;
            progress.Report(QStringLiteral("%1: %2").arg(row.Where, e.Message()), done);
            if (stopOnError) {
                ++done;
                break;
            }
        }
        progress.Show(++done);
    }
    const QString uncertain =
        firstUncertain.isEmpty()
            ? QString()
            : QStringLiteral(" (first that may not have printed: %1)").arg(firstUncertain);
    const QString stopped =
        done < rows.size() ? QStringLiteral(" (stopped at the first failure)") : QString();
    QTextStream(stdout) << QStringLiteral("%1 labels printed from %2 rows, %3 failed%4%5")
                               .arg(QString::number(labels), QString::number(done - failed),
                                    QString::number(failed), uncertain, stopped)
                        << Qt::endl;
    return failed == 0 ? 0 : 1;
}
