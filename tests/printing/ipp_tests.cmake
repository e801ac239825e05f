# Printers behind IPP: a private cupsd started by the test, the virtual printer behind it.
stikora_add_test(test_ipp_printer SOURCES test_ipp_printer.cpp
  LIBS stikora_printing stikora_spool Cups::Cups Qt6::Network TIMEOUT 300)
target_compile_definitions(test_ipp_printer PRIVATE
  STIKORA_VIRTUAL_PRINTER="$<TARGET_FILE:stikora-virtual-printer>"
  STIKORA_CLI="$<TARGET_FILE:stikora-cli>")
set_target_properties(test_ipp_printer PROPERTIES AUTOMOC ON)
add_dependencies(test_ipp_printer stikora-virtual-printer stikora-cli)
