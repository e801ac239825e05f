/*
 * Lists the printers on offer and carries labels, raw bytes and status queries to one of them,
 * over TCP, a serial port, Bluetooth or IPP. A printer is given by index, by TPrinterChoice or by
 * address. The printing, sending and status calls first look for an IPP address, which takes whole
 * jobs through TIppPrinter, and otherwise get a TPrinterSocket. These one-shot calls connect, work
 * and close under a TSocketGuard, while Open hands the connected socket to a TPrinterConnection
 * that keeps it until destroyed. The calls block, and link failures share one connection error
 * prefix.
 */
#include "printer_link.h"

#include "ipp_printer.h"
#include "printer_stream.h"

#include "base/exception.h"
#include "base/guarded_call.h"

#include <QSerialPort>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>

namespace {

constexpr int ConnectTimeoutMs = 10000;
constexpr int WriteTimeoutMs = 30000;

class TTcpPrinterSocket : public TPrinterSocket {
public:
    TTcpPrinterSocket(QString host, quint16 port) : FHost(std::move(host)), FPort(port) {}
    void Connect() override {
        FSocket.connectToHost(FHost, FPort);
        if (!FSocket.waitForConnected(ConnectTimeoutMs))
            throw TException(FSocket.errorString());
    }
    bool IsConnected() const override { return FSocket.state() == QAbstractSocket::ConnectedState; }
    void Send(const QByteArray& data) override {
        if (FSocket.write(data) != data.size())
            throw TException(FSocket.errorString());
        // write() only queues the bytes, so this waits until the queue is empty. The time-out
        // covers each wait and not the whole job, so a slow printer that keeps taking data is not
        // cut off.
        while (FSocket.bytesToWrite() > 0)
            if (!FSocket.waitForBytesWritten(WriteTimeoutMs))
                throw TException(FSocket.errorString());
    }
    QByteArray Receive(int timeoutMs) override {
        // Waits only when nothing is buffered and the connection is still up. An empty result can
        // therefore mean silence, a closed link or a failed wait.
        if (FSocket.bytesAvailable() == 0 && FSocket.state() == QAbstractSocket::ConnectedState)
            FSocket.waitForReadyRead(timeoutMs);
        return FSocket.readAll();
    }
    void Close() override {
        FSocket.disconnectFromHost();
        // disconnectFromHost() may finish at once, and then there is nothing to wait for;
        // otherwise queued bytes get up to a second to leave.
        if (FSocket.state() != QAbstractSocket::UnconnectedState)
            FSocket.waitForDisconnected(1000);
    }

private:
    QString FHost;
    quint16 FPort;
    QTcpSocket FSocket;
};

class TSerialPrinterSocket : public TPrinterSocket {
public:
    explicit TSerialPrinterSocket(const QString& path) { FPort.setPortName(path); }
    void Connect() override {
        if (!FPort.open(QIODevice::ReadWrite))
            throw TException(FPort.errorString());
    }
    // A serial line has no connection state of its own, so an open port counts as connected even
    // when no printer is attached.
    bool IsConnected() const override { return FPort.isOpen(); }
    void Send(const QByteArray& data) override {
        if (FPort.write(data) != data.size())
            throw TException(FPort.errorString());
        while (FPort.bytesToWrite() > 0)
            if (!FPort.waitForBytesWritten(WriteTimeoutMs))
                throw TException(FPort.errorString());
    }
    QByteArray Receive(int timeoutMs) override {
        if (FPort.bytesAvailable() == 0)
            FPort.waitForReadyRead(timeoutMs);
        return FPort.readAll();
    }
    void Close() override { FPort.close(); }

private:
    QSerialPort FPort;
};

// Closes the socket however the call ends.
class TSocketGuard {
public:
    explicit TSocketGuard(TPrinterSocket& socket) : FSocket(socket) {}
    // A destructor may run while another exception is on its way, so an error from Close must not
    // get out.
    ~TSocketGuard() {
        CallDroppingErrors([this] { FSocket.Close(); });
    }

private:
    TPrinterSocket& FSocket;
};

[[noreturn]] void ThrowConnectionError(const QString& cause) {
    throw TException(QStringLiteral("Connection Error: ") + cause);
}

// A failure while encoding, sending or draining, inside the connection error.
[[noreturn]] void ThrowSendingError(const QString& cause) {
    // The result reads "Connection Error: Error sending data to printer", with the cause on the
    // next line.
    ThrowConnectionError(QStringLiteral("Error sending data to printer\r\n") + cause);
}

} // namespace

// Entries are parted by ';' and split at their first '|': "Shop|cups:QUEUE; cups:DESK" gives the
// name Shop for cups:QUEUE, while cups:DESK serves as both name and address. Entries without an
// address are dropped; the addresses themselves are not checked here.
QList<TNetworkPrinter> ParseNetworkPrinters(const QString& setting) {
    QList<TNetworkPrinter> printers;
    for (const QString& entry : setting.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype bar = entry.indexOf(QLatin1Char('|'));
        const QString uri = (bar < 0 ? entry : entry.mid(bar + 1)).trimmed();
        if (uri.isEmpty())
            continue;
        printers.append({bar < 0 ? uri : entry.left(bar).trimmed(), uri});
    }
    return printers;
}

namespace {
bool IsTcpAddress(const QUrl& url) {
    return url.scheme() == QLatin1String("tcp") && !url.host().isEmpty();
}

bool IsSerialAddress(const QUrl& url) {
    return url.scheme() == QLatin1String("serial") && !url.path().isEmpty();
}
} // namespace

QString PrinterAddressForms() {
    return QStringLiteral("tcp://host:port, serial:///dev/ttyUSB0, ipp://host/path or cups:QUEUE");
}

void CheckNetworkPrinterAddress(const QString& uri) {
    if (IsIppAddress(uri)) {
        // The parsed address is dropped; the call is made for its checks alone.
        TIppAddress::Parse(uri);
        return;
    }
    const QUrl url(uri);
    if (!IsTcpAddress(url) && !IsSerialAddress(url))
        throw TException(
            QStringLiteral("Unknown printer address '%1' (%2)").arg(uri, PrinterAddressForms()));
}

QString PrinterCaption(const TPrinterChoice& printer) {
    if (!printer.Available)
        return printer.Name + QStringLiteral(" (Bluetooth is off)");
    return printer.Cups ? printer.Name + QStringLiteral(" (CUPS)") : printer.Name;
}

QString NetworkPrintersSetting(const QList<TNetworkPrinter>& printers) {
    QStringList entries;
    for (const TNetworkPrinter& printer : printers) {
        const QString name = printer.Name.trimmed();
        // ParseNetworkPrinters splits at these signs, so a name such as "A;B" would read back as
        // two entries.
        if (name.contains(QLatin1Char(';')) || name.contains(QLatin1Char('|')))
            throw TException(
                QStringLiteral("The printer name '%1' cannot hold ';' or '|'").arg(name));
        try {
            CheckNetworkPrinterAddress(printer.Uri.trimmed());
        } catch (const TException& error) {
            throw TException(error.Message() + QStringLiteral(" (printer \"%1\")").arg(name));
        }
        const QString uri = printer.Uri.trimmed();
        // An entry without a name reads back with its address as its name.
        entries << (name.isEmpty() || name == uri ? uri : name + QLatin1Char('|') + uri);
    }
    // Parsing trims the space after ';' off again.
    return entries.join(QStringLiteral("; "));
}

std::unique_ptr<TPrinterSocket> CreateNetworkSocket(const QString& uri) {
    CheckNetworkPrinterAddress(uri);
    // Reached when a caller wants a lasting connection to an IPP printer, since Open and OpenAt do
    // not sort those out beforehand.
    if (IsIppAddress(uri))
        throw TException(
            QStringLiteral("The printer %1 takes whole jobs, not a connection").arg(uri));
    const QUrl url(uri);
    // A TCP address without a port gets 9100.
    if (IsTcpAddress(url))
        return std::make_unique<TTcpPrinterSocket>(url.host(), quint16(url.port(9100)));
    return std::make_unique<TSerialPrinterSocket>(url.path());
}

TPrinterLink::TPrinterLink(TBluetoothManager& bluetooth, const QString& networkPrinters,
                           int receiveTimeoutMs, int drainPauseMs, int ippJobLimitMs)
    : FBluetooth(bluetooth), FNetworkPrinters(ParseNetworkPrinters(networkPrinters)),
      FReceiveTimeoutMs(receiveTimeoutMs), FDrainPauseMs(drainPauseMs),
      FIppJobLimitMs(ippJobLimitMs) {}

// The position in this list is the index the other calls take: paired devices first, then the
// printers of the setting, then the local CUPS queues. SocketFor and IppAddressAt rely on that
// order.
QList<TPrinterChoice> TPrinterLink::Printers() {
    QList<TPrinterChoice> printers;
    // With the adapter off, paired devices are not dropped here but marked unavailable, which
    // keeps the indexes after them in place.
    const bool adapterOn = FBluetooth.AdapterConnected();
    for (const TPairedDevice& device : FBluetooth.PairedDevices())
        printers.append({device.Name, device.Address, true, adapterOn});
    QStringList addresses;
    for (const TNetworkPrinter& printer : FNetworkPrinters) {
        printers.append({printer.Name, printer.Uri, false, true});
        addresses << printer.Uri;
    }
    for (const QString& queue : LocalCupsQueues()) {
        const QString address = QStringLiteral("cups:") + queue;
        // A queue that the setting already lists under the same address is not offered twice.
        if (addresses.contains(address))
            continue;
        TPrinterChoice choice{queue, address, false, true};
        choice.Cups = true;
        printers.append(choice);
    }
    return printers;
}

QStringList TPrinterLink::PrinterNames() {
    QStringList names;
    for (const TPrinterChoice& printer : Printers())
        names << printer.Name;
    return names;
}

// Covers the paired devices and the printers of the setting; an index past those, such as that of
// a CUPS queue, throws.
std::unique_ptr<TPrinterSocket> TPrinterLink::SocketFor(int printerIndex) {
    if (printerIndex < 0)
        throw TException(QStringLiteral("No printer selected"));
    FBluetooth.EnableAccess();
    const QList<TPairedDevice> paired = FBluetooth.PairedDevices();
    if (printerIndex < paired.size()) {
        if (!FBluetooth.AdapterConnected())
            throw TException(QStringLiteral("Bluetooth is off"));
        return FBluetooth.CreateRfcommSocket(paired[printerIndex], SerialPortProfileUuid);
    }
    // With 2 paired devices, index 3 means entry 1 of the setting.
    const qsizetype network = printerIndex - paired.size();
    if (network >= FNetworkPrinters.size())
        throw TException(QStringLiteral("Argument out of range"));
    return CreateNetworkSocket(FNetworkPrinters[network].Uri);
}

std::unique_ptr<TPrinterSocket> TPrinterLink::SocketFor(const TPrinterChoice& printer) {
    if (printer.Address.isEmpty())
        throw TException(QStringLiteral("No printer selected"));
    // A direct choice is used by its address, without being looked up.
    if (printer.Direct && !printer.Bluetooth)
        return CreateNetworkSocket(printer.Address);
    if (!printer.Bluetooth) {
        // Any other choice may be out of date, so it must still be in the setting or among the
        // paired devices; if it is not, the search falls through to the throw at the end.
        for (const TNetworkPrinter& listed : FNetworkPrinters)
            if (listed.Uri == printer.Address)
                return CreateNetworkSocket(listed.Uri);
    } else {
        FBluetooth.EnableAccess();
        for (const TPairedDevice& device : FBluetooth.PairedDevices())
            if (device.Address == printer.Address) {
                // Checked only once the device is found, so an unpaired printer is reported as
                // gone and not as Bluetooth being off.
                if (!FBluetooth.AdapterConnected())
                    throw TException(QStringLiteral("Bluetooth is off"));
                return FBluetooth.CreateRfcommSocket(device, SerialPortProfileUuid);
            }
    }
    throw TException(QStringLiteral("The printer %1 is no longer available").arg(printer.Name));
}

namespace {
// Sets the four plain arguments; the other options, the profile among them, keep their defaults.
TPrinterStreamOptions DesignedOptions(TPrinterLanguage language, quint8 direction, bool doubleLabel,
                                      qint32 printWidth) {
    TPrinterStreamOptions options;
    options.Language = language;
    options.Direction = direction;
    options.DoubleLabel = doubleLabel;
    options.PrintWidth = printWidth;
    return options;
}
} // namespace

void TPrinterLink::PrintBitmap(int printerIndex, const QImage& bitmap, int copies,
                               TPrinterLanguage language, quint8 direction, bool doubleLabel,
                               qint32 printWidth) {
    PrintBitmap(printerIndex, bitmap, copies,
                DesignedOptions(language, direction, doubleLabel, printWidth));
}

void TPrinterLink::PrintBitmap(int printerIndex, const QImage& bitmap, int copies,
                               const TPrinterStreamOptions& options) {
    // A negative or unknown index gives an empty address here and is refused by SocketFor below.
    if (const QString ipp = IppAddressAt(printerIndex); !ipp.isEmpty())
        return PrintIpp(ipp, bitmap, copies, options);
    const auto socket = SocketFor(printerIndex);
    Print(*socket, bitmap, copies, options);
}

void TPrinterLink::SendToPrinter(int printerIndex, const QByteArray& data) {
    if (const QString ipp = IppAddressAt(printerIndex); !ipp.isEmpty())
        return SendIpp(ipp, data);
    const auto socket = SocketFor(printerIndex);
    Send(*socket, data);
}

namespace {
// A failure on a chosen printer names it: an operator may have several.
template <typename F> void NamingPrinter(const TPrinterChoice& printer, F&& call) {
    // Only a TException gains the name; other exceptions pass through unchanged.
    try {
        std::forward<F>(call)();
    } catch (const TException& e) {
        throw TException(e.Message() + QStringLiteral(" (printer \"%1\")").arg(printer.Name));
    }
}
} // namespace

void TPrinterLink::PrintBitmap(const TPrinterChoice& printer, const QImage& bitmap, int copies,
                               const TPrinterStreamOptions& options, TCopyWatch* watch) {
    if (const QString ipp = IppAddressOf(printer); !ipp.isEmpty())
        return NamingPrinter(printer, [&] { PrintIpp(ipp, bitmap, copies, options, watch); });
    // The socket is picked outside NamingPrinter, so a refusal from SocketFor goes on without the
    // suffix.
    const auto socket = SocketFor(printer);
    NamingPrinter(printer, [&] { Print(*socket, bitmap, copies, options, watch); });
}

std::unique_ptr<TPrinterConnection> TPrinterLink::Open(const TPrinterChoice& printer) {
    std::unique_ptr<TPrinterConnection> connection;
    auto socket = SocketFor(printer);
    // Connecting happens inside, so a printer that does not answer is named in the error. The
    // socket moves into the connection, or is closed and freed if this fails.
    NamingPrinter(printer, [&] { connection = OpenSocket(std::move(socket)); });
    return connection;
}

void TPrinterLink::SendToPrinter(const TPrinterChoice& printer, const QByteArray& data) {
    if (const QString ipp = IppAddressOf(printer); !ipp.isEmpty())
        return NamingPrinter(printer, [&] { SendIpp(ipp, data); });
    const auto socket = SocketFor(printer);
    NamingPrinter(printer, [&] { Send(*socket, data); });
}

void TPrinterLink::PrintBitmapTo(const QString& uri, const QImage& bitmap, int copies,
                                 TPrinterLanguage language, quint8 direction, bool doubleLabel,
                                 qint32 printWidth) {
    PrintBitmapTo(uri, bitmap, copies,
                  DesignedOptions(language, direction, doubleLabel, printWidth));
}

void TPrinterLink::PrintBitmapTo(const QString& uri, const QImage& bitmap, int copies,
                                 const TPrinterStreamOptions& options) {
    if (IsIppAddress(uri))
        return PrintIpp(uri, bitmap, copies, options);
    const auto socket = CreateNetworkSocket(uri);
    Print(*socket, bitmap, copies, options);
}

void TPrinterLink::SendTo(const QString& uri, const QByteArray& data) {
    if (IsIppAddress(uri))
        return SendIpp(uri, data);
    const auto socket = CreateNetworkSocket(uri);
    Send(*socket, data);
}

TPrinterState TPrinterLink::PrinterStatus(int printerIndex, TPrinterLanguage language) {
    // An IPP server tells the state of its printer whatever its language.
    if (const QString ipp = IppAddressAt(printerIndex); !ipp.isEmpty())
        return TIppPrinter(ipp).State();
    const auto socket = SocketFor(printerIndex);
    return Status(*socket, language);
}

TPrinterState TPrinterLink::PrinterStatusAt(const QString& uri, TPrinterLanguage language) {
    if (IsIppAddress(uri))
        return TIppPrinter(uri).State();
    const auto socket = CreateNetworkSocket(uri);
    return Status(*socket, language);
}

QString TPrinterLink::IppAddressAt(int printerIndex) {
    if (printerIndex < 0)
        return QString();
    const QList<TPrinterChoice> printers = Printers();
    if (printerIndex < printers.size() && !printers[printerIndex].Bluetooth &&
        IsIppAddress(printers[printerIndex].Address))
        return printers[printerIndex].Address;
    return QString();
}

QString TPrinterLink::IppAddressOf(const TPrinterChoice& printer) {
    if (printer.Bluetooth || !IsIppAddress(printer.Address))
        return QString();
    if (printer.Direct)
        return printer.Address;
    // A choice that is not direct must still be on offer, so a queue removed since it was picked
    // fails here, before a job is built.
    for (const TPrinterChoice& listed : Printers())
        if (!listed.Bluetooth && listed.Address == printer.Address)
            return listed.Address;
    throw TException(QStringLiteral("The printer %1 is no longer available").arg(printer.Name));
}

void TPrinterLink::PrintIpp(const QString& address, const QImage& bitmap, int copies,
                            const TPrinterStreamOptions& options, TCopyWatch* watch) {
    // Refused before the server is asked anything, as on every link.
    CheckPrintable(bitmap, options);
    TIppPrinter printer(address);
    printer.CheckReady();
    const TIppDocument document = printer.LabelDocument(bitmap, copies, options);
    // Set after the readiness check and the encoding, so a failure in either leaves the watch
    // untouched, but before Print, which may fail when part of the job is already out.
    if (watch)
        watch->Started = true;
    printer.Print(document, QStringLiteral("Stikora label"), FIppJobLimitMs);
    if (watch) {
        watch->Bytes += document.Bytes;
        // The copies travel as one job, so they are counted together and Sent runs once; GoOn is
        // not asked.
        watch->CopiesSent = copies;
        if (watch->Sent)
            watch->Sent(copies, watch->Bytes);
    }
}

void TPrinterLink::SendIpp(const QString& address, const QByteArray& data) {
    TIppPrinter(address).Print(TIppPrinter::RawDocument(data), QStringLiteral("Stikora"),
                               FIppJobLimitMs);
}

TPrinterState TPrinterLink::Status(TPrinterSocket& socket, TPrinterLanguage language) {
    if (PrinterStatusQuery(language).isEmpty())
        throw TException(QStringLiteral("This printer language has no status query"));
    // Placed before Connect so that a failed connection is closed too.
    TSocketGuard guard(socket);
    Connect(socket);
    return AskStatus(socket, language);
}

// Sends the query and reads its answer on a connected socket.
TPrinterState TPrinterLink::AskStatus(TPrinterSocket& socket, TPrinterLanguage language) {
    QByteArray answer;
    try {
        socket.Send(PrinterStatusQuery(language));
        const int length = PrinterStatusAnswerLength(language);
        // An answer may come in pieces: with 4 bytes expected, reads of 1 and 3 are joined. Each
        // read may wait for the full time-out, and an empty one ends the loop, leaving a short
        // answer for ParsePrinterStatus to judge.
        while (answer.size() < length) {
            const QByteArray more = socket.Receive(FReceiveTimeoutMs);
            if (more.isEmpty())
                break;
            answer += more;
        }
    } catch (const TException& e) {
        ThrowConnectionError(e.Message());
    }
    // Outside the try, so an error from parsing is not labelled a connection error.
    return ParsePrinterStatus(language, answer);
}

// A printer that stays silent costs one receive time-out per call; a closed TCP connection reads
// as empty and ends the loop as well.
void TPrinterLink::Drain(TPrinterSocket& socket) {
    // The printer may answer (status bytes); read until it has been quiet for one time-out.
    while (!socket.Receive(FReceiveTimeoutMs).isEmpty())
        QThread::msleep(ulong(FDrainPauseMs));
}

// Connects, or fails with the connection error; the caller closes on every path.
void TPrinterLink::Connect(TPrinterSocket& socket) {
    try {
        socket.Connect();
    } catch (const TException& e) {
        ThrowConnectionError(e.Message());
    }
    // Connect returning without an error is not enough; the socket must also report itself
    // connected.
    if (!socket.IsConnected())
        ThrowConnectionError(QStringLiteral("Printer is not connected"));
}

void TPrinterLink::Print(TPrinterSocket& socket, const QImage& bitmap, int copies,
                         const TPrinterStreamOptions& options, TCopyWatch* watch) {
    // Refused before connecting: a blank label or an empty job must not look printed.
    CheckPrintable(bitmap, options);
    TSocketGuard guard(socket);
    Connect(socket);
    // Asked before anything is sent: a print into an empty printer must not look printed.
    if (options.Profile.AnswersStatus)
        CheckReady(socket, options.Language);
    // The readiness check stays outside, so its message is not turned into a sending error.
    try {
        for (int copy = 1; copy <= copies; ++copy) {
            // GoOn is asked between copies and not before the first, so it cannot hold back copy
            // 1. A stop here is no error and shows only in CopiesSent.
            if (watch && copy > 1 && watch->GoOn && !watch->GoOn())
                break;
            const QByteArray stream = EncodePrinterStream(bitmap, options);
            // Set before Send, since a failed send may still have put part of the label on paper;
            // CopiesSent changes only after a send that succeeded.
            if (watch)
                watch->Started = true;
            if (!stream.isEmpty())
                socket.Send(stream);
            if (watch) {
                watch->Bytes += stream.size();
                watch->CopiesSent = copy;
                if (watch->Sent)
                    watch->Sent(copy, watch->Bytes);
            }
            Drain(socket);
        }
    } catch (const TException& e) {
        ThrowSendingError(e.Message());
    }
}

void TPrinterLink::CheckReady(TPrinterSocket& socket, TPrinterLanguage language) {
    // A language without a status query is let through here, where Status would throw.
    if (PrinterStatusQuery(language).isEmpty())
        return;
    const TPrinterState state = AskStatus(socket, language);
    if (state != TPrinterState::psReady)
        throw TException(QStringLiteral("The printer is not ready: ") + PrinterStateText(state));
}

std::unique_ptr<TPrinterConnection> TPrinterLink::Open(int printerIndex) {
    return OpenSocket(SocketFor(printerIndex));
}

std::unique_ptr<TPrinterConnection> TPrinterLink::OpenAt(const QString& uri) {
    return OpenSocket(CreateNetworkSocket(uri));
}

std::unique_ptr<TPrinterConnection>
TPrinterLink::OpenSocket(std::unique_ptr<TPrinterSocket> socket) {
    try {
        Connect(*socket);
    } catch (...) {
        // Whatever the failure, the socket is closed before the error goes on.
        TSocketGuard guard(*socket);
        // The guard goes out of scope as the error leaves, closing the socket while it still
        // exists.
        throw;
    }
    return std::unique_ptr<TPrinterConnection>(new TPrinterConnection(*this, std::move(socket)));
}

TPrinterConnection::TPrinterConnection(TPrinterLink& link, std::unique_ptr<TPrinterSocket> socket)
    : FLink(link), FSocket(std::move(socket)) {}

TPrinterConnection::~TPrinterConnection() {
    // Declared first, so it closes the socket last, after the drain below.
    TSocketGuard guard(*FSocket);
    if (FDrainOnClose)
        CallDroppingErrors([this] { FLink.Drain(*FSocket); });
}

void TPrinterConnection::CheckReady(TPrinterLanguage language) {
    if (FStatusAsked)
        return;
    FLink.CheckReady(*FSocket, language);
    // Reached only when the check did not throw, so a refused print asks again next time, while
    // later prints skip the query.
    FStatusAsked = true;
}

TPrinterState TPrinterConnection::State(TPrinterLanguage language) {
    if (PrinterStatusQuery(language).isEmpty())
        throw TException(QStringLiteral("This printer language has no status query"));
    return FLink.AskStatus(*FSocket, language);
}

QByteArray TPrinterConnection::Receive(int timeoutMs) {
    QByteArray bytes;
    try {
        bytes = FSocket->Receive(timeoutMs);
    } catch (const TException& e) {
        ThrowConnectionError(e.Message());
    }
    // Bytes that arrived before the close are handed over first, and a later call with nothing
    // left reports it. An empty result on a live connection is just silence.
    if (bytes.isEmpty() && !FSocket->IsConnected())
        ThrowConnectionError(QStringLiteral("The printer closed the connection"));
    return bytes;
}

bool TPrinterConnection::IsConnected() const {
    return FSocket->IsConnected();
}

// Nothing is drained between copies here, unlike in the one-shot Print, and a failure leaves the
// socket open until this object is destroyed.
void TPrinterConnection::Print(const QImage& bitmap, int copies,
                               const TPrinterStreamOptions& options) {
    CheckPrintable(bitmap, options);
    if (options.Profile.AnswersStatus)
        CheckReady(options.Language);
    try {
        for (int copy = 1; copy <= copies; ++copy) {
            const QByteArray stream = EncodePrinterStream(bitmap, options);
            if (!stream.isEmpty())
                FSocket->Send(stream);
        }
    } catch (const TException& e) {
        ThrowSendingError(e.Message());
    }
}

void TPrinterConnection::Send(const QByteArray& data) {
    try {
        FSocket->Send(data);
    } catch (const TException& e) {
        ThrowSendingError(e.Message());
    }
}

void TPrinterLink::Send(TPrinterSocket& socket, const QByteArray& data) {
    TSocketGuard guard(socket);
    Connect(socket);
    try {
        socket.Send(data);
    } catch (const TException& e) {
        ThrowSendingError(e.Message());
    }
}
