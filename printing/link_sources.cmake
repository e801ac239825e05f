# The printer link: Bluetooth through the platform seam, TCP and serial printers.
target_sources(stikora_printing PRIVATE printer_link.h printer_link.cpp)
target_link_libraries(stikora_printing PUBLIC stikora_platform Qt6::Network Qt6::SerialPort)
