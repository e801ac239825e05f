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

# The map's markers, without the web engine.
target_sources(stikora_screens PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/as_map_markers.h ${CMAKE_CURRENT_LIST_DIR}/as_map_markers.cpp)

# The map and browser windows, on QtWebEngine: a library of their own, so that only the
# programs that show them link the web engine. The map page draws with Debian's Leaflet
# (libjs-leaflet), copied into the program's resources at build time.
find_path(LEAFLET_DIR leaflet.js PATHS /usr/share/javascript/leaflet NO_DEFAULT_PATH REQUIRED)
add_library(stikora_screens_web STATIC
  ${CMAKE_CURRENT_LIST_DIR}/web_window.h ${CMAKE_CURRENT_LIST_DIR}/web_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/as_browser_form.h ${CMAKE_CURRENT_LIST_DIR}/as_browser_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/as_map_view_form.h ${CMAKE_CURRENT_LIST_DIR}/as_map_view_form.cpp
)
target_include_directories(stikora_screens_web PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(stikora_screens_web
  PUBLIC stikora_screens stikora_dialogs stikora_settings Qt6::WebEngineWidgets
  PRIVATE stikora_options)
set_target_properties(stikora_screens_web PROPERTIES AUTOMOC ON)
set(STIKORA_LEAFLET_FILES leaflet.js leaflet.css images/layers.png images/layers-2x.png
  images/marker-icon.png images/marker-icon-2x.png images/marker-shadow.png)
set(STIKORA_MAP_RESOURCES ${CMAKE_CURRENT_LIST_DIR}/map/map.html
  ${CMAKE_CURRENT_LIST_DIR}/map/map.js)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/map/map.html PROPERTIES QT_RESOURCE_ALIAS map.html)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/map/map.js PROPERTIES QT_RESOURCE_ALIAS map.js)
foreach(file IN LISTS STIKORA_LEAFLET_FILES)
  set_source_files_properties(${LEAFLET_DIR}/${file} PROPERTIES QT_RESOURCE_ALIAS leaflet/${file})
  list(APPEND STIKORA_MAP_RESOURCES ${LEAFLET_DIR}/${file})
endforeach()
# An object library of resources: linked into every program that links the map window.
qt_add_resources(stikora_screens_web stikora_map PREFIX /map FILES ${STIKORA_MAP_RESOURCES})
