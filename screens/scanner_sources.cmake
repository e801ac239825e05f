# The barcode scanner. Its frame handling and decoder make a library without widgets, so
# stikora-cli decodes pictures with the same code as the camera window.
add_library(stikora_scanner_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/barcode_decoder.h ${CMAKE_CURRENT_LIST_DIR}/barcode_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/video_frame_image.h ${CMAKE_CURRENT_LIST_DIR}/video_frame_image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_source.h
  ${CMAKE_CURRENT_LIST_DIR}/picture_frame_source.h
  ${CMAKE_CURRENT_LIST_DIR}/picture_frame_source.cpp
  ${CMAKE_CURRENT_LIST_DIR}/camera_frame_source.h
  ${CMAKE_CURRENT_LIST_DIR}/camera_frame_source.cpp
)
target_include_directories(stikora_scanner_core PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(stikora_scanner_core
  PUBLIC Qt6::Gui Qt6::Multimedia
  PRIVATE ZXing::ZXing stikora_options)
target_compile_definitions(stikora_scanner_core PRIVATE ZX_USE_UTF8)
set_target_properties(stikora_scanner_core PROPERTIES AUTOMOC ON)

# The scanner window and the photo window, on the dialog toolkit.
target_sources(stikora_screens PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/scanner_picture.h ${CMAKE_CURRENT_LIST_DIR}/scanner_picture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/as_camera_form.h ${CMAKE_CURRENT_LIST_DIR}/as_camera_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/as_barcode_scanner_form.h
  ${CMAKE_CURRENT_LIST_DIR}/as_barcode_scanner_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/as_barcode_scanner.h ${CMAKE_CURRENT_LIST_DIR}/as_barcode_scanner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/as_photo_form.h ${CMAKE_CURRENT_LIST_DIR}/as_photo_form.cpp
)
target_link_libraries(stikora_screens PUBLIC stikora_scanner_core stikora_dialogs Qt6::Widgets)
set_target_properties(stikora_screens PROPERTIES AUTOMOC ON)
