# Start-up and the login window.
target_sources(stikora_app PRIVATE
  startup.h startup.cpp
  login_form.h login_form.cpp
)
