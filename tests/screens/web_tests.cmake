# Web picture and text search, against result pages served on 127.0.0.1.
stikora_add_test(test_web_search SOURCES test_web_search.cpp search_http_server.h
  LIBS stikora_web_search TIMEOUT 120)
set_target_properties(test_web_search PROPERTIES AUTOMOC ON)

# The two picture-search windows, on real widgets.
stikora_add_test(test_as_picture_search SOURCES test_as_picture_search.cpp search_http_server.h
  LIBS stikora_screens TIMEOUT 120)
set_target_properties(test_as_picture_search PROPERTIES AUTOMOC ON)

# The map's markers.
stikora_add_test(test_as_map_markers SOURCES test_as_map_markers.cpp LIBS stikora_screens)
set_target_properties(test_as_map_markers PROPERTIES AUTOMOC ON)

# The browser and map windows on the real web engine, the map on tiles served on 127.0.0.1.
stikora_add_test(test_web_windows SOURCES test_web_windows.cpp search_http_server.h
  LIBS stikora_screens TIMEOUT 240)
set_target_properties(test_web_windows PROPERTIES AUTOMOC ON)
add_dependencies(test_web_windows stikora_web_view)
# QtWebEngine's own code (not instrumented, not ours) frees some objects with a sized
# delete of another size and keeps process-lifetime allocations: the sanitizers must not
# count those against us.
set_tests_properties(test_web_windows PROPERTIES ENVIRONMENT
  "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1;ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")

# The web windows as start-up makes them, on the settings in a temporary folder.
stikora_add_test(test_startup_web_windows SOURCES test_startup_web_windows.cpp
  search_http_server.h LIBS stikora_app stikora_platform TIMEOUT 240)
set_target_properties(test_startup_web_windows PROPERTIES AUTOMOC ON)
set_tests_properties(test_startup_web_windows PROPERTIES ENVIRONMENT
  "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1;ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
