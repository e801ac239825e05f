# Print History of the drawer: the real window over a real print journal, and the real
# virtual printer program over TCP for a reprint.
stikora_add_test(test_print_history TIMEOUT 300
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/test_print_history.cpp
  LIBS stikora_app)
target_compile_definitions(test_print_history PRIVATE STIKORA_SOURCE="${PROJECT_SOURCE_DIR}"
  STIKORA_VIRTUAL_PRINTER="$<TARGET_FILE:stikora-virtual-printer>")
set_target_properties(test_print_history PROPERTIES AUTOMOC ON)
add_dependencies(test_print_history stikora-virtual-printer)
