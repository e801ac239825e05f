# The template exchange and the version download against the reference back-office.
stikora_add_test(test_template_exchange
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/test_template_exchange.cpp
  LIBS stikora_app stikora_backoffice_core)
target_compile_definitions(test_template_exchange PRIVATE STIKORA_SOURCE="${PROJECT_SOURCE_DIR}")
set_target_properties(test_template_exchange PROPERTIES AUTOMOC ON)
