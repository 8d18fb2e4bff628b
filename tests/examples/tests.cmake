# The example program of make run, run from its command line as a user runs
# it, with the camera and projection plug-ins placed in the test's
# installation.
add_library(tavi_example_run INTERFACE)
add_dependencies(tavi_example_run tavi_example)
target_compile_definitions(tavi_example_run INTERFACE
  TAVI_EXAMPLE_PROGRAM="$<TARGET_FILE:tavi_example>")
target_link_libraries(tavi_example_run INTERFACE tavi_camera_plugins)
target_include_directories(tavi_example_run INTERFACE "${CMAKE_CURRENT_LIST_DIR}/../camera")
set(TAVI_TEST_EXTRA_LIBS_ExampleRunTest tavi_example_run)
set(TAVI_TEST_EXTRA_LIBS_ExampleSignalledTest tavi_example_run)
