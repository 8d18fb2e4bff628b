# The ephemeris tests compare the layer's interpolation of loaded segments
# with its polynomial routines called directly, which are not part of its
# public header.
add_library(tavi_naif_internals INTERFACE)
target_include_directories(tavi_naif_internals INTERFACE "${CMAKE_SOURCE_DIR}/platform/naif/src")
set(TAVI_TEST_EXTRA_LIBS_EphemerisTest tavi_naif_internals)
