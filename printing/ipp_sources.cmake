# Printers behind an IPP server (CUPS queues, IPP printers) through libcups.
target_sources(stikora_printing PRIVATE ipp_printer.h ipp_printer.cpp)
target_link_libraries(stikora_printing PRIVATE Cups::Cups)
