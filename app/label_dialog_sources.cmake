# The label dialog: search, preview and print of a template; the printer test.
target_sources(stikora_app PRIVATE
  label_dialog.h label_dialog.cpp main_form_labels.cpp
  print_queue_bar.h print_queue_bar.cpp
)
