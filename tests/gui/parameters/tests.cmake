# The program-run tests of the parameter window start "guidriver", a program
# on the widget library, as a child: in GUI mode it plays a scenario on its
# own window. Its description lies beside it.
set(TAVI_GUI_DRIVER_DIR "${CMAKE_CURRENT_BINARY_DIR}/gui/parameters/programs")
add_executable(tavi_test_guidriver "${CMAKE_CURRENT_LIST_DIR}/programs/guidriver.cpp")
target_link_libraries(tavi_test_guidriver PRIVATE tavi_gui_test_support)
target_compile_options(tavi_test_guidriver PRIVATE -Wall -Wextra)
set_target_properties(tavi_test_guidriver PROPERTIES
  OUTPUT_NAME guidriver
  RUNTIME_OUTPUT_DIRECTORY "${TAVI_GUI_DRIVER_DIR}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/programs/guidriver.xml"
  "${TAVI_GUI_DRIVER_DIR}/guidriver.xml" COPYONLY)
add_library(tavi_test_guidriver_dir INTERFACE)
add_dependencies(tavi_test_guidriver_dir tavi_test_guidriver)
target_compile_definitions(tavi_test_guidriver_dir INTERFACE
  TAVI_GUI_DRIVER="${TAVI_GUI_DRIVER_DIR}/guidriver")
set(TAVI_TEST_EXTRA_LIBS_GuiProgramTest tavi_test_guidriver_dir)
set(TAVI_TEST_EXTRA_LIBS_GuiXvfbTest tavi_test_guidriver_dir)
# These run the driver on an X display: under scripts/with-xvfb, or skipped.
set(TAVI_TEST_LABELS_GuiXvfbTest xvfb)
