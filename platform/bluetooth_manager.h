#pragma once

#include "printer_socket.h"

#include <QList>
#include <QString>
#include <memory>

// A paired (bonded) Bluetooth device.
struct TPairedDevice {
    QString Name;
    QString Address; // "AA:BB:CC:DD:EE:FF"
};

// The Serial Port Profile, the service thermal printers offer.
inline const QString SerialPortProfileUuid = QStringLiteral("00001101-0000-1000-8000-00805F9B34FB");

// The platform's Bluetooth: adapter state, the paired devices in the platform's order, and
// RFCOMM client sockets by service UUID.
class TBluetoothManager {
public:
    virtual ~TBluetoothManager() = default;
    virtual void EnableAccess() {}
    // False without an adapter or with Bluetooth switched off.
    virtual bool AdapterConnected() const = 0;
    virtual QList<TPairedDevice> PairedDevices() const = 0;
    // A socket to `device` for `serviceUuid`, without authentication or encryption.
    virtual std::unique_ptr<TPrinterSocket> CreateRfcommSocket(const TPairedDevice& device,
                                                               const QString& serviceUuid) = 0;
};
