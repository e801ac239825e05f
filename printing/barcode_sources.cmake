# Barcode pictures: the service requests and the in-process generator.
target_sources(stikora_printing PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/barcode_generator.h ${CMAKE_CURRENT_LIST_DIR}/barcode_generator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/memory_download.h ${CMAKE_CURRENT_LIST_DIR}/memory_download.cpp
  ${CMAKE_CURRENT_LIST_DIR}/barcode_images.h ${CMAKE_CURRENT_LIST_DIR}/barcode_images.cpp
)
target_include_directories(stikora_printing PRIVATE ${ZINT_INCLUDE_DIR})
target_link_libraries(stikora_printing PUBLIC Qt6::Network PRIVATE ${ZINT_LIBRARY})
