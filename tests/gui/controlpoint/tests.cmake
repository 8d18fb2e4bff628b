# The measuring widgets register through the library's adaptive matcher and
# the matching tests' algorithms (a scripted one among them), load chips of
# FRAMER images and maps through the camera and projection plug-ins, and
# take stretches from the viewer tests' viewport.
file(GLOB controlpoint_tests RELATIVE "${CMAKE_CURRENT_LIST_DIR}" "${CMAKE_CURRENT_LIST_DIR}/*Test.cpp")
foreach(file IN LISTS controlpoint_tests)
  get_filename_component(stem "${file}" NAME_WE)
  set(TAVI_TEST_EXTRA_LIBS_${stem} tavi_matching_plugins tavi_tools_viewer_helpers)
endforeach()
# The page keys and the window's placement need a real X display.
set(TAVI_TEST_LABELS_MatchToolXvfbTest xvfb)
