# The barcode scanner: frame handling and decoder, the window, the robustness run; the
# photo window that shares its camera.
stikora_add_test(test_scanner_frames SOURCES test_scanner_frames.cpp scanner_frames.h
  LIBS stikora_scanner_core ${ZINT_LIBRARY} TIMEOUT 300)
target_include_directories(test_scanner_frames PRIVATE ${ZINT_INCLUDE_DIR})
set_target_properties(test_scanner_frames PROPERTIES AUTOMOC ON)

stikora_add_test(test_as_barcode_scanner SOURCES test_as_barcode_scanner.cpp scanner_frames.h
  LIBS stikora_screens ${ZINT_LIBRARY} TIMEOUT 180)
target_include_directories(test_as_barcode_scanner PRIVATE ${ZINT_INCLUDE_DIR})
set_target_properties(test_as_barcode_scanner PROPERTIES AUTOMOC ON)
set_property(TEST test_as_barcode_scanner APPEND PROPERTY ENVIRONMENT
  "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/sound_leaks.supp")

# The photo window of the picture parameters' camera tool.
stikora_add_test(test_as_photo_form SOURCES test_as_photo_form.cpp scanner_frames.h
  LIBS stikora_screens ${ZINT_LIBRARY} TIMEOUT 180)
target_include_directories(test_as_photo_form PRIVATE ${ZINT_INCLUDE_DIR})
set_target_properties(test_as_photo_form PROPERTIES AUTOMOC ON)
set_property(TEST test_as_photo_form APPEND PROPERTY ENVIRONMENT
  "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/sound_leaks.supp")

# Random and malformed frames through the window; STIKORA_ROBUSTNESS_FRAMES sets how many.
stikora_add_test(test_scanner_robustness SOURCES test_scanner_robustness.cpp scanner_frames.h
  LIBS stikora_screens ${ZINT_LIBRARY} TIMEOUT 600)
target_include_directories(test_scanner_robustness PRIVATE ${ZINT_INCLUDE_DIR})
set_target_properties(test_scanner_robustness PROPERTIES AUTOMOC ON)
set_property(TEST test_scanner_robustness APPEND PROPERTY ENVIRONMENT
  "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/sound_leaks.supp")
