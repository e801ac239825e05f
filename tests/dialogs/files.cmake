# Tests of the dialog toolkit (file browser and the input form's file button).
stikora_add_test(test_file_browser SOURCES test_file_browser.cpp test_list_fixture.h
  LIBS stikora_dialogs TIMEOUT 120)
set_target_properties(test_file_browser PROPERTIES AUTOMOC ON)
