/*
 * Runs a PAPPL system in which each shared printer has a queue of its own. The constructor makes
 * one context per printer; Start creates the system, its listeners, the driver list and then the
 * queues; Run serves until Shutdown. FContexts, FDriverNames and FDescriptions run in parallel:
 * one index means the same printer in each, and MakeDriver relies on that to get from a driver
 * name back to its context. Start must have succeeded before Run or Shutdown, which hand FSystem
 * to PAPPL without a check.
 */
#include "printer_app.h"

#include "base/exception.h"

#include <QDir>
#include <QFile>

namespace {

constexpr const char* DeviceId = "MFG:Stikora;MDL:Label Printer;CMD:PWGRaster,URF;";

// PAPPL's loop sleeps until its next timer and looks at a stop request only then: a timer
// every second bounds how long a stop takes.
bool Tick(pappl_system_t*, void*) {
    // True keeps the timer repeating; false would end it after the first second.
    return true;
}

} // namespace

TPrinterApp::TPrinterApp(const QList<TSharedPrinter>& printers, TPrinterAppOptions options)
    : FOptions(std::move(options)) {
    for (const TSharedPrinter& printer : printers) {
        // Each context is allocated on its own, so its address stays the same while FContexts
        // grows. All of them point at the one journal lock of this object and must not outlive it.
        auto context = std::make_unique<TLabelPrinterContext>();
        context->Shared = printer;
        context->JournalPath = FOptions.JournalPath;
        context->JournalLock = &FJournalLock;
        FContexts.push_back(std::move(context));
    }
}

// FSystem is null when Start was not called or failed early. The system is deleted here, before
// the members go, so the contexts and driver strings still exist while PAPPL takes its printers
// down.
TPrinterApp::~TPrinterApp() {
    if (FSystem)
        papplSystemDelete(FSystem);
}

bool TPrinterApp::MakeDriver(pappl_system_t*, const char* driverName, const char*, const char*,
                             pappl_pr_driver_data_t* data, ipp_t**, void* self) {
    // `self` is the pointer Start registered with the drivers. The name "stikora-3" is found at
    // index 2, so FContexts[2] fills the data; an unknown name returns false and leaves `data`
    // untouched.
    auto* app = static_cast<TPrinterApp*>(self);
    const qsizetype index = app->FDriverNames.indexOf(QByteArray(driverName));
    if (index < 0)
        return false;
    FillLabelDriverData(*app->FContexts[std::size_t(index)], *data);
    return true;
}

void TPrinterApp::Start() {
    // mkpath also succeeds for a folder that already exists, so the permissions are set at each
    // start and leave the spooled jobs to their owner alone.
    if (!QDir().mkpath(FOptions.SpoolFolder) ||
        !QFile::setPermissions(FOptions.SpoolFolder, QFileDevice::ReadOwner |
                                                         QFileDevice::WriteOwner |
                                                         QFileDevice::ExeOwner))
        throw TException(
            QStringLiteral("Cannot create the spool folder %1").arg(FOptions.SpoolFolder));
    pappl_soptions_t options = PAPPL_SOPTIONS_MULTI_QUEUE;
    if (!FOptions.Network)
        options = pappl_soptions_t(options | PAPPL_SOPTIONS_NO_TLS);
    const QByteArray spool = QFile::encodeName(FOptions.SpoolFolder);
    const QByteArray log = QFile::encodeName(FOptions.LogFile);
    // On the network, operations that change the system ask for a login (PAM); on this
    // machine PAPPL lets the local user do them.
    FSystem = papplSystemCreate(options, "Stikora printers", FOptions.Port, "_print,_universal",
                                spool.constData(), log.constData(), PAPPL_LOGLEVEL_INFO,
                                FOptions.Network ? "login" : nullptr, false);
    if (!FSystem)
        throw TException(QStringLiteral("Cannot create the printer application"));
    if (!FOptions.Network)
        papplSystemSetDNSSDName(FSystem, nullptr);
    // A null name means every address. When this throws, FSystem is already set and the destructor
    // deletes it.
    if (!papplSystemAddListeners(FSystem, FOptions.Network ? nullptr : "127.0.0.1"))
        throw TException(
            FOptions.Port
                ? QStringLiteral("Cannot listen on port %1: it is in use").arg(FOptions.Port)
                : QStringLiteral("Cannot find a free port to listen on"));
    papplSystemAddTimerCallback(FSystem, 0, 1, Tick, nullptr);

    for (std::size_t i = 0; i < FContexts.size(); ++i) {
        FDriverNames << QByteArray("stikora-") + QByteArray::number(qulonglong(i + 1));
        FDescriptions << FContexts[i]->Shared.Printer.Name.toUtf8();
    }
    // The driver entries hold bare pointers into the two lists, so both are filled first and must
    // not change while FDrivers is in use.
    for (qsizetype i = 0; i < FDriverNames.size(); ++i)
        FDrivers.push_back(pappl_pr_driver_t{FDriverNames[i].constData(),
                                             FDescriptions[i].constData(), DeviceId, nullptr});
    // This has to come before the first papplPrinterCreate, which looks the driver up by name and
    // calls MakeDriver for its data.
    papplSystemSetPrinterDrivers(FSystem, int(FDrivers.size()), FDrivers.data(), nullptr, nullptr,
                                 MakeDriver, this);
    for (std::size_t i = 0; i < FContexts.size(); ++i) {
        const QByteArray name = FContexts[i]->Shared.Printer.Name.toUtf8();
        // The label driver sends through Stikora's own link; PAPPL's device is not written.
        pappl_printer_t* printer =
            papplPrinterCreate(FSystem, 0, name.constData(), FDriverNames[qsizetype(i)].constData(),
                               DeviceId, "file:///dev/null");
        if (!printer)
            throw TException(QStringLiteral("Cannot share the printer %1: %2")
                                 .arg(QString::fromUtf8(name), QString::fromUtf8(strerror(errno))));
        // The DNS-SD name is kept per printer as well as for the system, so it is cleared on both.
        if (!FOptions.Network)
            papplPrinterSetDNSSDName(printer, nullptr);
        FPrinters.push_back(printer);
    }
    if (!FPrinters.empty())
        papplSystemSetDefaultPrinterID(FSystem, papplPrinterGetID(FPrinters.front()));
}

QString TPrinterApp::Host() const {
    if (!FOptions.Network)
        return QStringLiteral("127.0.0.1");
    char host[256] = {};
    papplSystemGetHostName(FSystem, host, sizeof(host));
    return QString::fromUtf8(host);
}

// Read back from PAPPL because the port asked for may be 0, which leaves the choice to PAPPL.
int TPrinterApp::Port() const {
    return FSystem ? papplSystemGetHostPort(FSystem) : 0;
}

QStringList TPrinterApp::Addresses() const {
    QStringList addresses;
    const QByteArray host = Host().toUtf8();
    for (pappl_printer_t* printer : FPrinters) {
        // The web path of a printer is its IPP resource without "/ipp/print".
        char name[1024] = {};
        papplPrinterGetPath(printer, nullptr, name, sizeof(name));
        const QByteArray path = QByteArray("/ipp/print") + name;
        char uri[1024] = {};
        httpAssembleURI(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, host.constData(),
                        Port(), path.constData());
        addresses << QString::fromUtf8(uri);
    }
    return addresses;
}

void TPrinterApp::Run() {
    papplSystemRun(FSystem);
}

// Only leaves the request and returns at once; whoever needs the system to have stopped waits for
// Run to return.
void TPrinterApp::Shutdown() {
    papplSystemShutdown(FSystem);
}
