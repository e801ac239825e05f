# Tests of the dialog toolkit (menu).
stikora_add_test(test_menu_params SOURCES test_menu_params.cpp LIBS stikora_dialogs TIMEOUT 60)
set_target_properties(test_menu_params PROPERTIES AUTOMOC ON)
stikora_add_test(test_menu_dialog SOURCES test_menu_dialog.cpp
  LIBS stikora_dialogs Qt6::Charts TIMEOUT 120)
set_target_properties(test_menu_dialog PROPERTIES AUTOMOC ON)
# The only menu test that loads QtWebEngine.
stikora_add_test(test_menu_browser SOURCES test_menu_browser.cpp
  LIBS stikora_dialogs_web Qt6::WebEngineWidgets Qt6::HttpServer TIMEOUT 120)
set_target_properties(test_menu_browser PROPERTIES AUTOMOC ON)
