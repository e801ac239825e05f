# The suggestion search window.
stikora_add_test(test_as_search_form SOURCES test_as_search_form.cpp LIBS stikora_screens
  TIMEOUT 120)
set_target_properties(test_as_search_form PROPERTIES AUTOMOC ON)
