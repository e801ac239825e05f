# The main window against a real template file and a faked Bluetooth seam.
stikora_add_test(test_main_form SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/test_main_form.cpp
  LIBS stikora_app)
target_compile_definitions(test_main_form PRIVATE STIKORA_SOURCE="${PROJECT_SOURCE_DIR}")
set_target_properties(test_main_form PROPERTIES AUTOMOC ON)
# The template dialogs against a real template file and the reference back-office.
stikora_add_test(test_template_dialogs
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/test_template_dialogs.cpp
  LIBS stikora_app stikora_backoffice_core)
target_compile_definitions(test_template_dialogs PRIVATE STIKORA_SOURCE="${PROJECT_SOURCE_DIR}")
set_target_properties(test_template_dialogs PROPERTIES AUTOMOC ON)
