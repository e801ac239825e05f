stikora_add_test(test_printer_profile SOURCES test_printer_profile.cpp LIBS stikora_printing)
# Full and compact streams through the virtual printer's decoder; the shipped templates.
stikora_add_test(test_compact_streams SOURCES test_compact_streams.cpp shipped_labels.h
  LIBS stikora_printing stikora_templates stikora_virtual_printer_core Qt6::Gui TIMEOUT 300)
add_dependencies(test_compact_streams stikora_template_db)

# Status queries against the real virtual printer over TCP.
stikora_add_test(test_printer_status SOURCES test_printer_status.cpp LIBS stikora_printing)
target_compile_definitions(test_printer_status PRIVATE
  STIKORA_VIRTUAL_PRINTER="$<TARGET_FILE:stikora-virtual-printer>")
add_dependencies(test_printer_status stikora-virtual-printer)
