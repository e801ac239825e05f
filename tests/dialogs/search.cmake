# Tests of the dialog toolkit (advanced search and fill controls).
stikora_add_test(test_advanced_search_filter SOURCES test_advanced_search_filter.cpp
  LIBS stikora_dialogs TIMEOUT 60)
set_target_properties(test_advanced_search_filter PROPERTIES AUTOMOC ON)
stikora_add_test(test_advanced_search SOURCES test_advanced_search.cpp test_input_fixture.h
  LIBS stikora_dialogs TIMEOUT 120)
set_target_properties(test_advanced_search PROPERTIES AUTOMOC ON)
stikora_add_test(test_fill_controls SOURCES test_fill_controls.cpp test_input_fixture.h
  LIBS stikora_dialogs TIMEOUT 120)
set_target_properties(test_fill_controls PROPERTIES AUTOMOC ON)
