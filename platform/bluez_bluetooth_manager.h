#pragma once

#include "bluetooth_manager.h"

// Bluetooth on Linux: paired devices as BlueZ lists them on the system D-Bus (objects with
// org.bluez.Device1 and Paired set, in object-path order), sockets through QtBluetooth.
class TBluezBluetoothManager : public TBluetoothManager {
public:
    bool AdapterConnected() const override;
    QList<TPairedDevice> PairedDevices() const override;
    std::unique_ptr<TPrinterSocket> CreateRfcommSocket(const TPairedDevice& device,
                                                       const QString& serviceUuid) override;
};
