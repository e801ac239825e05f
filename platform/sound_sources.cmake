# Sounds: an interface, and QtMultimedia behind it.
target_sources(stikora_platform PRIVATE
  sound_player.h media_sound_player.h media_sound_player.cpp)
target_link_libraries(stikora_platform PUBLIC Qt6::Multimedia)
