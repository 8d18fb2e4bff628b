# Navigation calls the toolkit's routines directly (kernel loads, pool
# queries, states and frames), so the library cannot be linked without the
# toolkit layer.
if(NOT TARGET tavinaif)
  message(FATAL_ERROR "The navigation subsystem needs the toolkit layer of platform/naif.")
endif()
