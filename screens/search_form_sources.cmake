# The suggestion search window, on the dialog toolkit.
target_sources(stikora_screens PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/as_search_form.h ${CMAKE_CURRENT_LIST_DIR}/as_search_form.cpp)
target_link_libraries(stikora_screens PUBLIC stikora_dialogs Qt6::Widgets)
