# The main window and template editing.
target_sources(stikora_app PRIVATE
  main_form.h main_form.cpp
)
