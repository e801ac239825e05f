# The print queue, one worker per printer, and the printer session that confirms jobs.
target_sources(stikora_spool PRIVATE
  printer_session.h printer_session.cpp
  printer_worker.h printer_worker.cpp
  print_queue.h print_queue.cpp)
set_target_properties(stikora_spool PROPERTIES AUTOMOC ON)
