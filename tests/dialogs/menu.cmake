# Tests of the dialog toolkit (menu).
stikora_add_test(test_menu_params SOURCES test_menu_params.cpp LIBS stikora_dialogs TIMEOUT 60)
set_target_properties(test_menu_params PROPERTIES AUTOMOC ON)
stikora_add_test(test_menu_dialog SOURCES test_menu_dialog.cpp
  LIBS stikora_dialogs Qt6::Charts TIMEOUT 120)
set_target_properties(test_menu_dialog PROPERTIES AUTOMOC ON)
# The only menu test that loads QtWebEngine.
stikora_add_test(test_menu_browser SOURCES test_menu_browser.cpp
  LIBS stikora_dialogs_web Qt6::WebEngineWidgets Qt6::HttpServer TIMEOUT 120)
set_target_properties(test_menu_browser PROPERTIES AUTOMOC ON)
# QtWebEngine's own code (not instrumented, not ours) frees some objects with a sized
# delete of another size and keeps process-lifetime allocations: the sanitizers must not
# count those against us. Our code in this test is still checked for everything else.
set_tests_properties(test_menu_browser PROPERTIES ENVIRONMENT
  "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1;ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
