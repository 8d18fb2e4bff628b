# The point editor's cases work on FRAMER images through the camera and
# projection plug-ins, register through the measuring widgets' algorithms,
# and write their cubes with the viewer tests' helpers.
file(GLOB ptedit_tests RELATIVE "${CMAKE_CURRENT_LIST_DIR}" "${CMAKE_CURRENT_LIST_DIR}/*Test.cpp")
foreach(file IN LISTS ptedit_tests)
  get_filename_component(stem "${file}" NAME_WE)
  set(TAVI_TEST_EXTRA_LIBS_${stem} tavi_ptedit_helpers)
endforeach()
add_library(tavi_ptedit_helpers INTERFACE)
target_include_directories(tavi_ptedit_helpers INTERFACE "${CMAKE_CURRENT_LIST_DIR}/../controlpoint")
target_link_libraries(tavi_ptedit_helpers INTERFACE tavi_matching_plugins tavi_tools_viewer_helpers)
