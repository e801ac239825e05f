# Pictures turned into black dots, against the encoders' threshold and golden pictures.
stikora_add_test(test_dithering SOURCES test_dithering.cpp LIBS stikora_printing)
