# The main window and template editing.
target_sources(stikora_app PRIVATE
  main_form.h main_form.cpp main_form_templates.cpp main_form_printers.cpp
  main_form_template_dialogs.cpp main_form_exchange.cpp
  main_form_images.h main_form_images.cpp
  main_form_print_queue.cpp
  print_history.h print_history.cpp
  share_printers.h share_printers.cpp
)
