# Printer profiles, the streams built for them, and the printer status queries.
target_sources(stikora_printing PRIVATE
  printer_profile.h printer_profile.cpp
  printer_stream.h printer_stream.cpp
  printer_status.h printer_status.cpp)
