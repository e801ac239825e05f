# Web picture and text search, against result pages served on 127.0.0.1.
stikora_add_test(test_web_search SOURCES test_web_search.cpp search_http_server.h
  LIBS stikora_web_search TIMEOUT 120)
set_target_properties(test_web_search PROPERTIES AUTOMOC ON)

# The two picture-search windows, on real widgets.
stikora_add_test(test_as_picture_search SOURCES test_as_picture_search.cpp search_http_server.h
  LIBS stikora_screens TIMEOUT 120)
set_target_properties(test_as_picture_search PROPERTIES AUTOMOC ON)
