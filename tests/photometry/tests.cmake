# The photometry tests load the photometric plug-in library and a test-only
# one (routines that make nothing) from a temporary installation; the built
# paths reach them through compile definitions. The special functions are
# compared with GSL's.
add_library(tavi_test_photometry MODULE "${CMAKE_CURRENT_LIST_DIR}/plugins/TestPhotometricModels.cpp")

add_library(tavi_photometry_plugins INTERFACE)
add_dependencies(tavi_photometry_plugins taviphotometry tavi_test_photometry)
target_compile_definitions(tavi_photometry_plugins INTERFACE
  TAVI_PHOTOMETRY_PLUGIN_DIR="${TAVI_PLUGIN_BUILD_DIR}"
  TAVI_TEST_PHOTOMETRY_LIBRARY="$<TARGET_FILE:tavi_test_photometry>")

file(GLOB photometry_tests RELATIVE "${CMAKE_CURRENT_LIST_DIR}" "${CMAKE_CURRENT_LIST_DIR}/*Test.cpp")
foreach(file IN LISTS photometry_tests)
  get_filename_component(stem "${file}" NAME_WE)
  set(TAVI_TEST_EXTRA_LIBS_${stem} tavi_photometry_plugins)
endforeach()
