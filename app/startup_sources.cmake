# Start-up and the login window.
target_sources(stikora_app PRIVATE
)
