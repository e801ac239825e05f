/*
 * Lists paired devices by asking BlueZ over the system D-Bus, and wraps Qt's asynchronous
 * Bluetooth socket in blocking calls. Connect, Send and Receive start or check an operation and
 * then run a local event loop until a signal, an error or the time limit ends it. Socket errors in
 * Connect and Send surface as TException.
 */
#include "bluez_bluetooth_manager.h"

#include "base/exception.h"

#include <QBluetoothAddress>
#include <QBluetoothLocalDevice>
#include <QBluetoothSocket>
#include <QBluetoothUuid>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QEventLoop>
#include <QTimer>

using TInterfaces = QMap<QString, QVariantMap>;
using TManagedObjects = QMap<QDBusObjectPath, TInterfaces>;
// The aliases mirror the nested maps of the GetManagedObjects reply; QtDBus needs them as
// metatypes to unpack it.
Q_DECLARE_METATYPE(TInterfaces)
Q_DECLARE_METATYPE(TManagedObjects)

namespace {

// Send also uses this limit, for each wait rather than for the whole transfer.
constexpr int ConnectTimeoutMs = 20000;

// Waits on the calling thread until `done` or the time is up; true when done.
template <typename TSignal> bool WaitFor(QBluetoothSocket& socket, TSignal signal, int timeoutMs) {
    // The local loop keeps handling the thread's other events, so unrelated slots and timers can
    // run during a wait.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&socket, signal, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QBluetoothSocket::errorOccurred, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    loop.exec();
    // An error also quits the loop with the timer still running and so gives true; callers must
    // check error() themselves.
    return timer.isActive();
}

class TRfcommSocket : public TPrinterSocket {
public:
    TRfcommSocket(const TPairedDevice& device, const QString& serviceUuid)
        : FDevice(device), FService(serviceUuid), FSocket(QBluetoothServiceInfo::RfcommProtocol) {
        FSocket.setPreferredSecurityFlags(QBluetooth::Security::NoSecurity);
    }
    void Connect() override {
        FSocket.connectToService(QBluetoothAddress(FDevice.Address), QBluetoothUuid(FService));
        // The state is checked first because a signal sent before the wait begins would not end
        // it.
        if (FSocket.state() != QBluetoothSocket::SocketState::ConnectedState)
            WaitFor(FSocket, &QBluetoothSocket::connected, ConnectTimeoutMs);
        if (FSocket.error() != QBluetoothSocket::SocketError::NoSocketError)
            throw TException(FSocket.errorString());
    }
    bool IsConnected() const override {
        return FSocket.state() == QBluetoothSocket::SocketState::ConnectedState;
    }
    void Send(const QByteArray& data) override {
        // write() only queues the data; a count other than the full size means it was not all
        // accepted.
        if (FSocket.write(data) != data.size())
            throw TException(FSocket.errorString());
        // One bytesWritten signal may cover just part of the data, so the wait repeats until the
        // queue is empty.
        while (FSocket.bytesToWrite() > 0) {
            if (!WaitFor(FSocket, &QBluetoothSocket::bytesWritten, ConnectTimeoutMs) ||
                FSocket.error() != QBluetoothSocket::SocketError::NoSocketError)
                throw TException(FSocket.errorString());
        }
    }
    QByteArray Receive(int timeoutMs) override {
        // Data already buffered is returned without waiting. Otherwise the result is whatever has
        // arrived when the wait ends, empty after a timeout with no data.
        if (FSocket.bytesAvailable() == 0)
            WaitFor(FSocket, &QBluetoothSocket::readyRead, timeoutMs);
        return FSocket.readAll();
    }
    void Close() override { FSocket.close(); }

private:
    TPairedDevice FDevice;
    QString FService;
    QBluetoothSocket FSocket;
};

} // namespace

bool TBluezBluetoothManager::AdapterConnected() const {
    const QBluetoothLocalDevice adapter;
    return adapter.isValid() && adapter.hostMode() != QBluetoothLocalDevice::HostPoweredOff;
}

QList<TPairedDevice> TBluezBluetoothManager::PairedDevices() const {
    // Registration must come before the call, or the reply cannot be converted to TManagedObjects.
    qDBusRegisterMetaType<TInterfaces>();
    qDBusRegisterMetaType<TManagedObjects>();
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.bluez"), QStringLiteral("/"),
        QStringLiteral("org.freedesktop.DBus.ObjectManager"), QStringLiteral("GetManagedObjects"));
    const QDBusReply<TManagedObjects> reply = QDBusConnection::systemBus().call(call);
    QList<TPairedDevice> devices;
    if (!reply.isValid())
        return devices;                            // no BlueZ: nothing paired
    const TManagedObjects objects = reply.value(); // ordered by object path
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        // Objects without this interface, such as adapters, give an empty map, whose missing
        // "Paired" reads as false and skips them.
        const QVariantMap device = it.value().value(QStringLiteral("org.bluez.Device1"));
        if (!device.value(QStringLiteral("Paired")).toBool())
            continue;
        const QString alias = device.value(QStringLiteral("Alias")).toString();
        // The alias is preferred as the name to show, with the device's own name used when it is
        // empty.
        devices.append({alias.isEmpty() ? device.value(QStringLiteral("Name")).toString() : alias,
                        device.value(QStringLiteral("Address")).toString()});
    }
    return devices;
}

std::unique_ptr<TPrinterSocket>
TBluezBluetoothManager::CreateRfcommSocket(const TPairedDevice& device,
                                           const QString& serviceUuid) {
    // The socket is returned unconnected; the caller owns it and must call Connect() before
    // sending.
    return std::make_unique<TRfcommSocket>(device, serviceUuid);
}
