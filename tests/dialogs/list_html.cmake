# Tests of the data list's HTML export and share path.
stikora_add_test(test_list_view_html SOURCES test_list_view_html.cpp test_input_fixture.h
  LIBS stikora_dialogs TIMEOUT 120)
set_target_properties(test_list_view_html PROPERTIES AUTOMOC ON)
# The exported page in QtWebEngine.
stikora_add_test(test_list_view_html_browser SOURCES test_list_view_html_browser.cpp
  test_input_fixture.h LIBS stikora_dialogs Qt6::WebEngineWidgets TIMEOUT 120)
set_target_properties(test_list_view_html_browser PROPERTIES AUTOMOC ON)
# QtWebEngine's own code (not instrumented, not ours) frees some objects with a sized
# delete of another size and keeps process-lifetime allocations: the sanitizers must not
# count those against us. Our code in this test is still checked for everything else.
set_tests_properties(test_list_view_html_browser PROPERTIES ENVIRONMENT
  "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1;ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
