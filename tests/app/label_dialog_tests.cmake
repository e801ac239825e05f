# The label dialog end to end: the reference back-office in-process and the real virtual
# printer program over TCP.
stikora_add_test(test_label_dialog TIMEOUT 300
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/test_label_dialog.cpp
  LIBS stikora_app stikora_backoffice_core ZXing::ZXing)
target_compile_definitions(test_label_dialog PRIVATE STIKORA_SOURCE="${PROJECT_SOURCE_DIR}"
  STIKORA_VIRTUAL_PRINTER="$<TARGET_FILE:stikora-virtual-printer>" ZX_USE_UTF8)
set_target_properties(test_label_dialog PROPERTIES AUTOMOC ON)
add_dependencies(test_label_dialog stikora-virtual-printer)
