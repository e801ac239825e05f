#pragma once

#include "shared_printer.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <mutex>

#include <pappl/pappl.h>

// What the driver of one shared printer needs while the printer application runs. Lives as
// long as the PAPPL system: PAPPL keeps pointers into it (the media names).
struct TLabelPrinterContext {
    TSharedPrinter Shared;
    QString JournalPath;
    // The journal is one SQLite file written from every printer's job thread.
    std::mutex* JournalLock = nullptr;
    QList<QByteArray> MediaNames;
    QByteArray MakeAndModel;
    // How long to wait between two looks at a printer that is not ready.
    int RetryMs = 1000;
};

// Fills PAPPL's driver data for a shared printer: its resolution, paper sizes and the raster
// callbacks that print each page as a label through Stikora's encoders and printer link.
void FillLabelDriverData(TLabelPrinterContext& context, pappl_pr_driver_data_t& data);
