# The camera tests load the camera plug-in library and a test-only one (a
# routine that raises, one that makes nothing) from a temporary
# installation, beside the projection libraries for projected cubes; the
# built paths reach them through compile definitions.
add_library(tavi_test_cameras MODULE "${CMAKE_CURRENT_LIST_DIR}/plugins/TestCameras.cpp")
target_link_libraries(tavi_test_cameras PRIVATE tavi)

add_library(tavi_camera_plugins INTERFACE)
add_dependencies(tavi_camera_plugins tavicameras tavi_test_cameras)
target_compile_definitions(tavi_camera_plugins INTERFACE
  TAVI_CAMERA_PLUGIN_DIR="${TAVI_PLUGIN_BUILD_DIR}"
  TAVI_TEST_CAMERAS_LIBRARY="$<TARGET_FILE:tavi_test_cameras>")
target_include_directories(tavi_camera_plugins INTERFACE "${CMAKE_CURRENT_LIST_DIR}/../projection")
target_link_libraries(tavi_camera_plugins INTERFACE tavi_projection_plugins)

file(GLOB camera_tests RELATIVE "${CMAKE_CURRENT_LIST_DIR}" "${CMAKE_CURRENT_LIST_DIR}/*Test.cpp")
foreach(file IN LISTS camera_tests)
  get_filename_component(stem "${file}" NAME_WE)
  set(TAVI_TEST_EXTRA_LIBS_${stem} tavi_camera_plugins)
endforeach()

# Footprints stored by another writer, for the ground ranges of the universal ground map.
target_include_directories(tavi_camera_plugins INTERFACE "${CMAKE_CURRENT_LIST_DIR}/../footprint")
