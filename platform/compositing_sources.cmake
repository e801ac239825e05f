# The compositing seam: whether see-through windows show what lies below them. On X11 the
# answer comes from the X server itself (libxcb, which Qt's X11 platform already uses).
target_sources(stikora_platform PRIVATE
  compositing.h compositing.cpp desktop_compositing.h desktop_compositing.cpp)
target_link_libraries(stikora_platform PUBLIC Qt6::Gui)
find_path(STIKORA_XCB_INCLUDE_DIR xcb/xcb.h)
find_library(STIKORA_XCB_LIBRARY xcb)
if(STIKORA_XCB_INCLUDE_DIR AND STIKORA_XCB_LIBRARY)
  target_include_directories(stikora_platform PRIVATE ${STIKORA_XCB_INCLUDE_DIR})
  target_link_libraries(stikora_platform PRIVATE ${STIKORA_XCB_LIBRARY})
  target_compile_definitions(stikora_platform PRIVATE STIKORA_HAVE_XCB)
endif()
