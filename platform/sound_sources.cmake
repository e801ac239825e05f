# Sounds: an interface, and QtMultimedia behind it.
target_sources(stikora_platform PRIVATE
  sound_player.h media_sound_player.h media_sound_player.cpp)
target_link_libraries(stikora_platform PUBLIC Qt6::Multimedia)
# The built-in sounds, ":/sounds/<name>" (made by scripts/make-sounds). Resources of a static
# library travel as an object library to every program that links it.
qt_add_resources(stikora_platform stikora_sounds PREFIX /sounds BASE sounds
  FILES sounds/notification.mp3)
