stikora_add_test(test_startup SOURCES test_startup.cpp LIBS stikora_app stikora_platform)
set_target_properties(test_startup PROPERTIES AUTOMOC ON)
