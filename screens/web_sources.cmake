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

# The map and browser windows, and the web view they show: its engine, QtWebEngine, is a
# plugin of its own (stikora_web_view) loaded when the first view is made, so that only a
# program that shows a web page loads it, and only then.
include(GNUInstallDirs)
file(RELATIVE_PATH STIKORA_PLUGIN_DIR ${CMAKE_INSTALL_FULL_BINDIR}
  ${CMAKE_INSTALL_FULL_LIBDIR}/stikora)
target_sources(stikora_screens PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/as_map_markers.h ${CMAKE_CURRENT_LIST_DIR}/as_map_markers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/web_view.h ${CMAKE_CURRENT_LIST_DIR}/web_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/web_window.h ${CMAKE_CURRENT_LIST_DIR}/web_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/as_browser_form.h ${CMAKE_CURRENT_LIST_DIR}/as_browser_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/as_map_view_form.h ${CMAKE_CURRENT_LIST_DIR}/as_map_view_form.cpp
)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/web_view.cpp PROPERTIES
  COMPILE_DEFINITIONS STIKORA_PLUGIN_DIR="${STIKORA_PLUGIN_DIR}")

# The plugin, beside the programs in the build tree. It carries the map page and Debian's
# Leaflet (libjs-leaflet), copied into its resources at build time.
find_path(LEAFLET_DIR leaflet.js PATHS /usr/share/javascript/leaflet NO_DEFAULT_PATH REQUIRED)
add_library(stikora_web_view MODULE ${CMAKE_CURRENT_LIST_DIR}/web_view_plugin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/web_view.h)
target_include_directories(stikora_web_view PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(stikora_web_view PRIVATE Qt6::WebEngineWidgets stikora_options)
set_target_properties(stikora_web_view PROPERTIES AUTOMOC ON
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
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
qt_add_resources(stikora_web_view stikora_map PREFIX /map FILES ${STIKORA_MAP_RESOURCES})
install(TARGETS stikora_web_view LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/stikora)
# Whatever links the windows gets the plugin built too.
add_dependencies(stikora_screens stikora_web_view)
