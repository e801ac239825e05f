# Tests of the dialog toolkit (list pages).
stikora_add_test(test_list_view_params SOURCES test_list_view_params.cpp
  LIBS stikora_dialogs TIMEOUT 60)
set_target_properties(test_list_view_params PROPERTIES AUTOMOC ON)
stikora_add_test(test_list_view SOURCES test_list_view.cpp test_list_fixture.h
  LIBS stikora_dialogs TIMEOUT 120)
set_target_properties(test_list_view PROPERTIES AUTOMOC ON)
stikora_add_test(test_list_view_data SOURCES test_list_view_data.cpp test_list_fixture.h
  LIBS stikora_dialogs TIMEOUT 120)
set_target_properties(test_list_view_data PROPERTIES AUTOMOC ON)
stikora_add_test(test_list_view_details SOURCES test_list_view_details.cpp test_list_fixture.h
  LIBS stikora_dialogs TIMEOUT 120)
set_target_properties(test_list_view_details PROPERTIES AUTOMOC ON)
