stikora_add_test(test_startup SOURCES test_startup.cpp LIBS stikora_app stikora_platform)
set_target_properties(test_startup PROPERTIES AUTOMOC ON)
target_compile_definitions(test_startup PRIVATE STIKORA_SOURCE="${PROJECT_SOURCE_DIR}")
