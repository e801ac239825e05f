# Barcode picture sources: target_sources(stikora_printing PRIVATE ...)
