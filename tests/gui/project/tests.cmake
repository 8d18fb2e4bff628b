# The project tests write cubes with footprints and read them back as GEOS
# geometries, and compute footprints through the camera plug-ins.
add_library(tavi_project_fixtures INTERFACE)
target_link_libraries(tavi_project_fixtures INTERFACE tavi_test_geos tavi_camera_plugins)
# The network editor's fixtures hold the pool for the tests of a view's close.
target_include_directories(tavi_project_fixtures INTERFACE "${CMAKE_CURRENT_LIST_DIR}"
                                                         "${CMAKE_CURRENT_LIST_DIR}/../../camera"
                                                         "${CMAKE_CURRENT_LIST_DIR}/../pointgrid")
file(GLOB project_tests RELATIVE "${CMAKE_CURRENT_LIST_DIR}" "${CMAKE_CURRENT_LIST_DIR}/*Test.cpp")
foreach(file IN LISTS project_tests)
  get_filename_component(stem "${file}" NAME_WE)
  set(TAVI_TEST_EXTRA_LIBS_${stem} tavi_project_fixtures)
endforeach()
# A cube DN view is a self-contained workspace: its match tool's editor makes
# a registrar from the installation's registry.
set(TAVI_TEST_EXTRA_LIBS_DirectoryTest tavi_project_fixtures tavi_matching_plugins)
# The installed programs on a real X display, from an installation the test
# makes of this build: their windows on their data, and what each of the
# five does at its door (help, no display, no installation).
add_library(tavi_installed_programs INTERFACE)
add_dependencies(tavi_installed_programs cubescope footmap ptedit pointgrid workbench)
target_compile_definitions(tavi_installed_programs INTERFACE
  TAVI_CMAKE_COMMAND="${CMAKE_COMMAND}" TAVI_BUILD_DIR="${CMAKE_BINARY_DIR}")
set(TAVI_TEST_EXTRA_LIBS_InstalledProgramsXvfbTest tavi_project_fixtures tavi_installed_programs)
set(TAVI_TEST_LABELS_InstalledProgramsXvfbTest xvfb)
# The workbench test imports the cube the example of make run leaves.
add_library(tavi_example_program INTERFACE)
add_dependencies(tavi_example_program tavi_example)
target_compile_definitions(tavi_example_program INTERFACE
  TAVI_EXAMPLE_PROGRAM="$<TARGET_FILE:tavi_example>")
set(TAVI_TEST_EXTRA_LIBS_WorkbenchProgramTest tavi_project_fixtures tavi_example_program)
