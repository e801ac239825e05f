# Web picture and text search: reading the engine's result pages and fetching pictures,
# without widgets.
add_library(stikora_web_search STATIC
  ${CMAKE_CURRENT_LIST_DIR}/web_search.h ${CMAKE_CURRENT_LIST_DIR}/web_search.cpp
)
target_include_directories(stikora_web_search PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(stikora_web_search
  PUBLIC Qt6::Gui Qt6::Network stikora_data
  PRIVATE stikora_options)

# The two picture-search windows, on the dialog toolkit.
target_sources(stikora_screens PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/picture_search_window.h
  ${CMAKE_CURRENT_LIST_DIR}/picture_search_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/as_picture_search_form.h
  ${CMAKE_CURRENT_LIST_DIR}/as_picture_search_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/as_web_search_form.h ${CMAKE_CURRENT_LIST_DIR}/as_web_search_form.cpp
)
target_link_libraries(stikora_screens
  PUBLIC stikora_web_search stikora_dialogs stikora_background stikora_settings Qt6::Widgets)
