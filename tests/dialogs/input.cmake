# Tests of the dialog toolkit (input forms and record forms).
foreach(test test_input_query test_input_buttons test_input_focus test_input_validation
             test_input_params test_record_forms)
  stikora_add_test(${test} SOURCES ${test}.cpp test_input_fixture.h LIBS stikora_dialogs
                   TIMEOUT 120)
  set_target_properties(${test} PROPERTIES AUTOMOC ON)
endforeach()
# Pictures as PNG bytes come from the settings utilities.
target_link_libraries(test_input_buttons PRIVATE stikora_settings)
target_link_libraries(test_record_forms PRIVATE stikora_settings)
