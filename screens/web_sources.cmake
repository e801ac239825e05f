# Web picture and text search: reading the engine's result pages and fetching pictures,
# without widgets.
add_library(stikora_web_search STATIC
  ${CMAKE_CURRENT_LIST_DIR}/web_search.h ${CMAKE_CURRENT_LIST_DIR}/web_search.cpp
)
target_include_directories(stikora_web_search PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(stikora_web_search
  PUBLIC Qt6::Gui Qt6::Network stikora_data
  PRIVATE stikora_options)
