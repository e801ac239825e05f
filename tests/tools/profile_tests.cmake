# stikora-cli with printer profiles, compact streams, status and batches.
stikora_add_test(test_cli_profiles SOURCES test_cli_profiles.cpp cli_process.h
  LIBS stikora_printing stikora_spool Qt6::Network TIMEOUT 600)
target_compile_definitions(test_cli_profiles PRIVATE STIKORA_CLI="$<TARGET_FILE:stikora-cli>"
  STIKORA_BACKOFFICE="$<TARGET_FILE:stikora-backoffice>"
  STIKORA_VIRTUAL_PRINTER="$<TARGET_FILE:stikora-virtual-printer>")
add_dependencies(test_cli_profiles stikora-cli stikora-backoffice stikora-virtual-printer)

# The virtual printer's label canvas from hand-written streams.
stikora_add_test(test_label_canvas SOURCES test_label_canvas.cpp LIBS stikora_virtual_printer_core)

# The CSV reader of print --csv.
stikora_add_test(test_csv_table SOURCES test_csv_table.cpp
  ${PROJECT_SOURCE_DIR}/tools/cli/csv_table.cpp LIBS stikora_data)
target_include_directories(test_csv_table PRIVATE ${PROJECT_SOURCE_DIR}/tools/cli)
