# The image tree and file list tests make their images with the project
# tests' fixtures (tests/gui/project/ProjectFixtures.h).
file(GLOB mosaic_tests RELATIVE "${CMAKE_CURRENT_LIST_DIR}" "${CMAKE_CURRENT_LIST_DIR}/*Test.cpp")
foreach(file IN LISTS mosaic_tests)
  get_filename_component(stem "${file}" NAME_WE)
  set(TAVI_TEST_EXTRA_LIBS_${stem} tavi_project_fixtures)
endforeach()
# The installed footprint mosaic program on a real X display, from an
# installation the test makes of this build; the test sizes and closes the
# program's window through Xlib, as a window manager would.
find_package(X11 REQUIRED)
add_library(tavi_footmap_program INTERFACE)
add_dependencies(tavi_footmap_program footmap)
target_compile_definitions(tavi_footmap_program INTERFACE
  TAVI_CMAKE_COMMAND="${CMAKE_COMMAND}" TAVI_BUILD_DIR="${CMAKE_BINARY_DIR}")
target_link_libraries(tavi_footmap_program INTERFACE tavi_project_fixtures X11::X11)
set(TAVI_TEST_EXTRA_LIBS_FootmapXvfbTest tavi_footmap_program)
set(TAVI_TEST_LABELS_FootmapXvfbTest xvfb)
