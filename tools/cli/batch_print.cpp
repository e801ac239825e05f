// stikora-cli print --csv / --all: many labels of one template, one per row of a CSV file
// or per item a search returns, on one printer connection.

#include "command.h"
#include "csv_table.h"

#include "base/exception.h"
#include "base/file_contents.h"
#include "data/data_set_json.h"
#include "data/mem_data_set.h"
#include "platform/bluez_bluetooth_manager.h"
#include "printing/label_renderer.h"
#include "printing/printer_link.h"
#include "printing/printer_stream.h"
#include "service/rest_module.h"
#include "settings/app_settings.h"
#include "templates/database_module.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <cstdio>
#include <unistd.h>

namespace {

const QString CopiesColumn = QStringLiteral("Copies");

// One label to print: where it comes from (for reports), what fills it, or why it cannot.
struct TBatchRow {
    QString Where; // "line 7", "item 3"
    QString Error;
    QJsonObject Record; // a CSV row
    int RecNo = 0;      // an item of the search
};

QList<TBatchRow> CsvRows(const QString& path) {
    const TCsvTable table = TCsvTable::Parse(FileContents(path));
    QList<TBatchRow> rows;
    for (const TCsvTable::TRow& row : table.Rows) {
        TBatchRow batchRow;
        batchRow.Where = QStringLiteral("line %1").arg(row.Line);
        batchRow.Error = row.Error;
        if (row.Error.isEmpty())
            for (qsizetype i = 0; i < table.Header.size(); ++i)
                batchRow.Record.insert(table.Header[i], row.Fields[i]);
        rows << batchRow;
    }
    return rows;
}

// Copies of a row: its Copies column when it has one, else `copies`.
int RowCopies(const QJsonObject& record, int copies) {
    const QString text = record.value(CopiesColumn).toString().trimmed();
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
    if (p.isSet(QStringLiteral("csv"))) {
        rows = CsvRows(p.value(QStringLiteral("csv")));
    } else {
        const TServiceSettings service = ServiceSettings(p);
        client = std::make_unique<TRestModule>(TRestModule::FixedSettings(service));
        found = &client->GetData(Required(p, QStringLiteral("search")));
        for (int k = 1; k <= found->RecordCount(); ++k)
            rows << TBatchRow{QStringLiteral("item %1").arg(k), QString(), {}, k};
    }
    const bool stopOnError = p.isSet(QStringLiteral("stop-on-error"));

    TBluezBluetoothManager bluetooth;
    TPrinterLink link(bluetooth, settings.NetworkPrinters());
    std::unique_ptr<TPrinterConnection> connection;
    TProgress progress(int(rows.size()));
    int done = 0, failed = 0, labels = 0;
    for (const TBatchRow& row : rows) {
        try {
            if (!row.Error.isEmpty())
                throw TException(row.Error);
            TMemDataSet record;
            TDataSet* data = &record;
            int recNo = 1;
            int copies = batch.Copies;
            if (found) {
                data = found;
                recNo = row.RecNo;
            } else {
                LoadDataSetFromJson(
                    record, QJsonDocument(QJsonArray{row.Record}).toJson(QJsonDocument::Compact));
                copies = RowCopies(row.Record, batch.Copies);
            }
            const std::unique_ptr<TPrintLabels> filled =
                store.GetTemplateAsPrintLabels(batch.TemplateId, *data, recNo);
            if (!filled)
                throw TException(QStringLiteral("No template with ID %1").arg(batch.TemplateId));
            FetchBarcodes(*filled, batch.BarcodeService);
            const QImage label = PrintLabelsToPrintBitmap(*filled, settings.PrintDoubleLabel());
            const TPrinterStreamOptions options =
                StreamOptions(p, settings.PrinterProfile(), batch.Language,
                              quint8(settings.PrintDirection()), settings.PrintDoubleLabel(),
                              batch.PrintWidth, settings.PrintWidthFor(label.width()));
            // A label that would print nothing fails here, before a printer is connected.
            CheckPrintable(label, options);
            try {
                if (!connection)
                    connection = batch.Printer.Open(link);
                connection->Print(label, copies, options);
                if (batch.Language == TPrinterLanguage::plEscPos && !batch.Feed.isEmpty())
                    connection->Send(batch.Feed);
            } catch (const TException&) {
                // A connection that failed is not trusted with the next label.
                connection.reset();
                throw;
            }
            labels += copies;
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
    connection.reset(); // drains and closes
    QTextStream(stdout) << QStringLiteral("%1 labels printed from %2 rows, %3 failed%4")
                               .arg(labels)
                               .arg(done - failed)
                               .arg(failed)
                               .arg(done < rows.size() ? QStringLiteral(" (stopped at the "
                                                                        "first failure)")
                                                       : QString())
                        << Qt::endl;
    return failed == 0 ? 0 : 1;
}
