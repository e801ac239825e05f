# Tests of the dialog host and its facade.
stikora_add_test(test_dialog_host SOURCES test_dialog_host.cpp LIBS stikora_dialogs TIMEOUT 120)
set_target_properties(test_dialog_host PROPERTIES AUTOMOC ON)
