#pragma once

#include "label_driver.h"
#include "shared_printer.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>
#include <vector>

#include <pappl/pappl.h>

struct TPrinterAppOptions {
    quint16 Port = 0; // 0: the first free one from PAPPL's own start
    // Listen on every address, with TLS and PAPPL's access control; else on 127.0.0.1 only.
    bool Network = false;
    QString SpoolFolder;
    QString LogFile; // "-": standard error
    QString JournalPath;
};

// The printer application: a PAPPL system with one IPP Everywhere printer per shared
// printer. Without --network nothing is advertised over DNS-SD (the printers are only on
// this machine); with it, a missing avahi is logged and the printers serve all the same.
class TPrinterApp {
public:
    TPrinterApp(const QList<TSharedPrinter>& printers, TPrinterAppOptions options);
    ~TPrinterApp();
    TPrinterApp(const TPrinterApp&) = delete;
    TPrinterApp& operator=(const TPrinterApp&) = delete;

    // Creates the system, its listeners and the printers. Throws TException naming what
    // failed (a port in use, a spool folder that cannot be made).
    void Start();
    QString Host() const;
    int Port() const;
    // The ipp:// address of each printer, in the order of the printers.
    QStringList Addresses() const;
    // Serves until Shutdown (or PAPPL's own Shutdown-System).
    void Run();
    // Asks Run to end: jobs waiting for a printer stop waiting. Safe from another thread.
    void Shutdown();

private:
    static bool MakeDriver(pappl_system_t* system, const char* driverName, const char* deviceUri,
                           const char* deviceId, pappl_pr_driver_data_t* data, ipp_t** attrs,
                           void* self);

    TPrinterAppOptions FOptions;
    std::mutex FJournalLock;
    std::vector<std::unique_ptr<TLabelPrinterContext>> FContexts;
    QList<QByteArray> FDriverNames;
    QList<QByteArray> FDescriptions;
    std::vector<pappl_pr_driver_t> FDrivers;
    std::vector<pappl_printer_t*> FPrinters;
    pappl_system_t* FSystem = nullptr;
};
