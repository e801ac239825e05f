# The session and the queue against the real virtual printer over TCP.
stikora_add_test(test_print_queue SOURCES test_print_queue.cpp LIBS stikora_spool TIMEOUT 300)
target_compile_definitions(test_print_queue PRIVATE
  STIKORA_VIRTUAL_PRINTER="$<TARGET_FILE:stikora-virtual-printer>")
add_dependencies(test_print_queue stikora-virtual-printer)
