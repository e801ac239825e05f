#pragma once

#include "platform/bluetooth_manager.h"
#include "printing/printer_status.h"
#include "printing/printer_stream.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

// A printer reached over the network or a serial line, from the setting
// "Network printers": "name|uri" entries separated by ";".
struct TNetworkPrinter {
    QString Name;
    // tcp://host[:port] (9100 when left out), serial:///dev/ttyUSB0, or a printer behind an
    // IPP server: ipp://host[:port]/path, ipps://..., cups:QUEUE (see ipp_printer.h)
    QString Uri;
};

QList<TNetworkPrinter> ParseNetworkPrinters(const QString& setting);
// The setting for a list of printers; throws for a name that would split it (";" or "|")
// and for an address CreateNetworkSocket would refuse, naming the printer.
QString NetworkPrintersSetting(const QList<TNetworkPrinter>& printers);
// Throws for an address that is none of the forms PrinterAddressForms names.
void CheckNetworkPrinterAddress(const QString& uri);
// "tcp://host:port, serial:///dev/ttyUSB0, ipp://host/path or cups:QUEUE", for messages.
QString PrinterAddressForms();

// One printer a printer index addresses: a paired Bluetooth device (Address its device
// address) or a network printer (Address its uri).
struct TPrinterChoice {
    QString Name;
    QString Address;
    bool Bluetooth = false;
    // False for a paired device while Bluetooth is off: printing on it fails.
    bool Available = true;
    // A network address given as such (on the command line): used without being looked up
    // among the listed printers.
    bool Direct = false;
    // A queue of this machine's CUPS, listed without being in the settings.
    bool Cups = false;
};

// What a printer list shows for a printer: its name, marked "(CUPS)" for a queue of this
// machine's CUPS and "(Bluetooth is off)" for a paired device that cannot be reached now.
QString PrinterCaption(const TPrinterChoice& printer);
// A socket for a tcp:// or serial:// address; throws for any other (an IPP printer is not
// reached through a socket of ours).
std::unique_ptr<TPrinterSocket> CreateNetworkSocket(const QString& uri);

class TPrinterLink;

// Follows a print copy by copy. GoOn is asked before every copy after the first: false stops
// there, and the copies left are not sent. Sent is told after each copy has gone out whole.
// Started turns true just before the first byte goes to the printer, so that a failure can
// tell a job that may have printed from one that cannot have.
struct TCopyWatch {
    std::function<bool()> GoOn;
    std::function<void(int copy, qint64 bytes)> Sent;
    bool Started = false;
    qint64 Bytes = 0;
    int CopiesSent = 0;
};

// One open connection for many labels (a batch): each label is sent as soon as it is
// encoded, without waiting for the printer to fall quiet in between; the printer's
// replies are drained once, when the connection closes. A profile whose printer answers
// is asked its status before the first label. Closed when destroyed.
class TPrinterConnection {
public:
    ~TPrinterConnection();
    TPrinterConnection(const TPrinterConnection&) = delete;
    TPrinterConnection& operator=(const TPrinterConnection&) = delete;

    // Throws as TPrinterLink::PrintBitmap does; the connection may then be unusable. What
    // CheckPrintable refuses is refused before anything is sent and leaves it usable.
    void Print(const QImage& bitmap, int copies, const TPrinterStreamOptions& options);
    void Send(const QByteArray& data);
    // Asks a printer that answers for its state, once per connection; one that is not ready
    // fails with "The printer is not ready: " and its state. Nothing is printed by it.
    void CheckReady(TPrinterLanguage language);
    // Asks the printer how it is now (ESC/POS or TSPL); offline when it does not answer.
    TPrinterState State(TPrinterLanguage language);
    // What the printer has sent, waiting up to `timeoutMs` for the first byte; empty when it
    // said nothing. Throws the connection error when the link is gone.
    QByteArray Receive(int timeoutMs);
    bool IsConnected() const;
    // A connection whose printer confirms each job has nothing left to read when it ends:
    // closed at once instead of drained.
    void SetDrainOnClose(bool drain) { FDrainOnClose = drain; }

private:
    friend class TPrinterLink;
    TPrinterConnection(TPrinterLink& link, std::unique_ptr<TPrinterSocket> socket);

    TPrinterLink& FLink;
    std::unique_ptr<TPrinterSocket> FSocket;
    bool FStatusAsked = false;
    bool FDrainOnClose = true;
};

// Printing on a thermal printer: a label bitmap once per copy in one of the three printer
// languages, or raw bytes (the paper feed after an ESC/POS job). Each call opens its own
// connection and closes it on every path. Calls block for the whole connection: they are
// made from a worker thread.
//
// Printers are addressed by index into the paired Bluetooth devices followed by the
// network printers. A negative index fails with "No printer selected" and a Bluetooth
// printer while Bluetooth is off with "Bluetooth is off": nothing may look printed when
// nothing was sent.
class TPrinterLink {
public:
    static constexpr int ReceiveTimeoutMs = 5000;
    static constexpr int DrainPauseMs = 500;
    // How long a job on an IPP printer is followed before it is left to its server.
    static constexpr int IppJobLimitMs = 60000;

    TPrinterLink(TBluetoothManager& bluetooth, const QString& networkPrinters,
                 int receiveTimeoutMs = ReceiveTimeoutMs, int drainPauseMs = DrainPauseMs,
                 int ippJobLimitMs = IppJobLimitMs);

    int ReceiveTimeout() const { return FReceiveTimeoutMs; }
    int IppJobLimit() const { return FIppJobLimitMs; }

    // The printers the indexes address, in index order: the paired Bluetooth printers, the
    // network printers of the settings, then the queues of this machine's CUPS that the
    // settings do not list.
    QList<TPrinterChoice> Printers();
    // Their names.
    QStringList PrinterNames();

    // Every print is first checked by CheckPrintable: a language outside the three, an
    // empty bitmap or a print width that leaves nothing to print throws before the printer
    // is connected.
    void PrintBitmap(int printerIndex, const QImage& bitmap, int copies, TPrinterLanguage language,
                     quint8 direction, bool doubleLabel, qint32 printWidth);
    // The same with a printer profile and its compact switch. When the profile says the
    // printer answers status queries, it is asked first and a printer that is not ready
    // fails with "The printer is not ready: " and its state ("paper out", ...).
    void PrintBitmap(int printerIndex, const QImage& bitmap, int copies,
                     const TPrinterStreamOptions& options);
    void SendToPrinter(int printerIndex, const QByteArray& data);

    // The same on a printer as it was listed (Printers()): found by its address, so that a
    // device paired since the list was made cannot take its place. None chosen fails with
    // "No printer selected", one no longer listed with its name; the other failures end
    // with the printer's name.
    void PrintBitmap(const TPrinterChoice& printer, const QImage& bitmap, int copies,
                     const TPrinterStreamOptions& options, TCopyWatch* watch = nullptr);
    void SendToPrinter(const TPrinterChoice& printer, const QByteArray& data);
    // A connection for a batch on a listed printer, found as PrintBitmap finds it.
    std::unique_ptr<TPrinterConnection> Open(const TPrinterChoice& printer);

    // The same on a printer given by its address instead of an index.
    void PrintBitmapTo(const QString& uri, const QImage& bitmap, int copies,
                       TPrinterLanguage language, quint8 direction, bool doubleLabel,
                       qint32 printWidth);
    void PrintBitmapTo(const QString& uri, const QImage& bitmap, int copies,
                       const TPrinterStreamOptions& options);
    void SendTo(const QString& uri, const QByteArray& data);

    // A connection for a batch, connected (or failed with the connection error).
    std::unique_ptr<TPrinterConnection> Open(int printerIndex);
    std::unique_ptr<TPrinterConnection> OpenAt(const QString& uri);

    // Asks the printer how it is (ESC/POS or TSPL); a printer that
    // does not answer within the receive time-out is "offline". Throws for a language
    // without a status query, and the connection errors.
    TPrinterState PrinterStatus(int printerIndex, TPrinterLanguage language);
    TPrinterState PrinterStatusAt(const QString& uri, TPrinterLanguage language);

private:
    friend class TPrinterConnection;
    // The address of the printer at an index when it is behind an IPP server; empty for one
    // reached over a socket.
    QString IppAddressAt(int printerIndex);
    // The same for a listed printer; throws when it is no longer listed.
    QString IppAddressOf(const TPrinterChoice& printer);
    void PrintIpp(const QString& address, const QImage& bitmap, int copies,
                  const TPrinterStreamOptions& options, TCopyWatch* watch = nullptr);
    void SendIpp(const QString& address, const QByteArray& data);
    std::unique_ptr<TPrinterSocket> SocketFor(int printerIndex);
    std::unique_ptr<TPrinterSocket> SocketFor(const TPrinterChoice& printer);
    std::unique_ptr<TPrinterConnection> OpenSocket(std::unique_ptr<TPrinterSocket> socket);
    void CheckReady(TPrinterSocket& socket, TPrinterLanguage language);
    void Connect(TPrinterSocket& socket);
    void Print(TPrinterSocket& socket, const QImage& bitmap, int copies,
               const TPrinterStreamOptions& options, TCopyWatch* watch = nullptr);
    void Send(TPrinterSocket& socket, const QByteArray& data);
    void Drain(TPrinterSocket& socket);
    TPrinterState Status(TPrinterSocket& socket, TPrinterLanguage language);
    TPrinterState AskStatus(TPrinterSocket& socket, TPrinterLanguage language);

    TBluetoothManager& FBluetooth;
    QList<TNetworkPrinter> FNetworkPrinters;
    int FReceiveTimeoutMs;
    int FDrainPauseMs;
    int FIppJobLimitMs;
};
