# Positions and rotations are asked of the navigation toolkit directly, so
# the library cannot be built without the toolkit layer; its header is part
# of the navigation classes' interface (the toolkit's types and error state).
if(NOT TARGET tavinaif)
  message(FATAL_ERROR "The navigation subsystem needs the toolkit layer tavinaif (platform/naif)")
endif()
target_link_libraries(tavi PUBLIC tavinaif)
