# Pictures turned into black dots: threshold, error diffusion and ordered dithering.
target_sources(stikora_printing PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/dithering.h ${CMAKE_CURRENT_LIST_DIR}/dithering.cpp
)
