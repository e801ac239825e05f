# Printer link sources: target_sources(stikora_printing PRIVATE ...)
