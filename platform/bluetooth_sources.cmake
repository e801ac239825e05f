# The Bluetooth seam: BlueZ over the system D-Bus and QtBluetooth sockets.
target_sources(stikora_platform PRIVATE
  printer_socket.h bluetooth_manager.h
  bluez_bluetooth_manager.h bluez_bluetooth_manager.cpp)
target_link_libraries(stikora_platform PUBLIC Qt6::Bluetooth Qt6::DBus stikora_base)
