# The file tool's cases write their cubes with the viewer tests' helpers.
add_library(tavi_tools_viewer_helpers INTERFACE)
target_include_directories(tavi_tools_viewer_helpers INTERFACE "${CMAKE_CURRENT_LIST_DIR}/../viewer")
set(TAVI_TEST_EXTRA_LIBS_FileToolTest tavi_tools_viewer_helpers)
# The measure tool's cases measure on camera, map and ring-plane cubes.
set(TAVI_TEST_EXTRA_LIBS_MeasureToolTest tavi_viewer_geometry)
# The find tool finds points through the camera and projection plug-ins.
set(TAVI_TEST_EXTRA_LIBS_FindToolTest tavi_viewer_geometry)
