#pragma once

#include "platform/bluetooth_manager.h"

#include <memory>

// A platform without a Bluetooth adapter: the printers are reached over the network only.
class TNoBluetooth : public TBluetoothManager {
public:
    bool AdapterConnected() const override { return false; }
    QList<TPairedDevice> PairedDevices() const override { return {}; }
    std::unique_ptr<TPrinterSocket> CreateRfcommSocket(const TPairedDevice&,
                                                       const QString&) override {
        return nullptr;
    }
};
