# The permission seam: the set type, the name tables and this build's service.
target_sources(stikora_platform PRIVATE
  as_permission.h as_permission.cpp
  permission_service.h permission_names.cpp
  desktop_permission_service.h desktop_permission_service.cpp)
target_link_libraries(stikora_platform PUBLIC stikora_base)
