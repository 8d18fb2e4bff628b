# The projection tests load the projection plug-in library and a test-only
# one (a projection keeping every base default, its ring-plane twin, one
# whose constructor raises, a routine that makes nothing) from a temporary
# installation; the built paths reach them through compile definitions.
# The peer comparison and the installed library's test also link PROJ.
add_library(tavi_test_projections MODULE "${CMAKE_CURRENT_LIST_DIR}/plugins/TestProjections.cpp")
target_link_libraries(tavi_test_projections PRIVATE tavi)

add_library(tavi_projection_plugins INTERFACE)
add_dependencies(tavi_projection_plugins taviprojections tavi_test_projections)
target_compile_definitions(tavi_projection_plugins INTERFACE
  TAVI_PROJECTION_PLUGIN_DIR="${TAVI_PLUGIN_BUILD_DIR}"
  TAVI_TEST_PROJECTIONS_LIBRARY="$<TARGET_FILE:tavi_test_projections>")

find_package(PROJ REQUIRED CONFIG)

file(GLOB projection_tests RELATIVE "${CMAKE_CURRENT_LIST_DIR}"
  "${CMAKE_CURRENT_LIST_DIR}/*Test.cpp")
foreach(file IN LISTS projection_tests)
  get_filename_component(stem "${file}" NAME_WE)
  set(TAVI_TEST_EXTRA_LIBS_${stem} tavi_projection_plugins)
endforeach()
set(TAVI_TEST_EXTRA_LIBS_ProjPeerTest tavi_projection_plugins PROJ::proj)
# New cubes sized from a camera's image need the camera plug-ins too.
set(TAVI_TEST_EXTRA_LIBS_ProjectionForCameraTest tavi_camera_plugins)
