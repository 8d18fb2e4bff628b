# The matching tests register through a test-only plug-in library of two
# algorithms (a Pearson correlation and a mean absolute difference), loaded
# by the registration factory from a temporary installation; geometric
# chip loads need the camera and projection plug-ins, and clip polygons
# are GEOS geometries made by the tests themselves.
add_library(tavi_test_autoreg MODULE "${CMAKE_CURRENT_LIST_DIR}/plugins/TestAutoReg.cpp")
target_link_libraries(tavi_test_autoreg PRIVATE tavi)
target_compile_options(tavi_test_autoreg PRIVATE -Wall -Wextra)

add_library(tavi_matching_plugins INTERFACE)
add_dependencies(tavi_matching_plugins tavi_test_autoreg)
target_compile_definitions(tavi_matching_plugins INTERFACE
  TAVI_AUTOREG_PLUGIN_DIR="${TAVI_PLUGIN_BUILD_DIR}"
  TAVI_TEST_AUTOREG_LIBRARY="$<TARGET_FILE:tavi_test_autoreg>"
  TAVI_LIBRARY_FILE="$<TARGET_FILE:tavi>")
target_include_directories(tavi_matching_plugins INTERFACE
  "${CMAKE_CURRENT_LIST_DIR}" "${CMAKE_CURRENT_LIST_DIR}/plugins"
  "${CMAKE_CURRENT_LIST_DIR}/../camera")
target_link_libraries(tavi_matching_plugins INTERFACE tavi_camera_plugins tavi_test_geos)

file(GLOB matching_tests RELATIVE "${CMAKE_CURRENT_LIST_DIR}" "${CMAKE_CURRENT_LIST_DIR}/*Test.cpp")
foreach(file IN LISTS matching_tests)
  get_filename_component(stem "${file}" NAME_WE)
  set(TAVI_TEST_EXTRA_LIBS_${stem} tavi_matching_plugins)
endforeach()

# The interest tests choose references through a test-only plug-in library
# of two operators (a window's variance and its mean).
add_library(tavi_test_interest MODULE "${CMAKE_CURRENT_LIST_DIR}/plugins/TestInterestOperators.cpp")
target_link_libraries(tavi_test_interest PRIVATE tavi)
target_compile_options(tavi_test_interest PRIVATE -Wall -Wextra)
add_dependencies(tavi_matching_plugins tavi_test_interest)
target_compile_definitions(tavi_matching_plugins INTERFACE
  TAVI_TEST_INTEREST_LIBRARY="$<TARGET_FILE:tavi_test_interest>")
