# Tests of the dialog toolkit (colour picker and drawing board).
foreach(test test_color_picker test_draw_board)
  stikora_add_test(${test} SOURCES ${test}.cpp test_input_fixture.h LIBS stikora_dialogs
                   TIMEOUT 120)
  set_target_properties(${test} PROPERTIES AUTOMOC ON)
endforeach()
