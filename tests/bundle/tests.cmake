# The bundle adjustment's tests run over networks that the generator of
# tests/support/BundleNetwork.h makes from FRAMER images (the camera
# plug-in that the camera tests install) and SWATH images, whose push-broom
# camera lives in a test-only plug-in built here.
add_library(tavi_test_bundle_cameras MODULE "${CMAKE_CURRENT_LIST_DIR}/plugins/SwathCamera.cpp")
target_link_libraries(tavi_test_bundle_cameras PRIVATE tavi)
target_include_directories(tavi_test_bundle_cameras PRIVATE "${CMAKE_CURRENT_LIST_DIR}/../support")

add_library(tavi_bundle_network INTERFACE)
add_dependencies(tavi_bundle_network tavi_test_bundle_cameras)
target_compile_definitions(tavi_bundle_network INTERFACE
  TAVI_TEST_BUNDLE_CAMERAS_LIBRARY="$<TARGET_FILE:tavi_test_bundle_cameras>")
target_link_libraries(tavi_bundle_network INTERFACE tavi_camera_plugins)

file(GLOB bundle_tests RELATIVE "${CMAKE_CURRENT_LIST_DIR}" "${CMAKE_CURRENT_LIST_DIR}/*Test.cpp")
foreach(file IN LISTS bundle_tests)
  get_filename_component(stem "${file}" NAME_WE)
  set(TAVI_TEST_EXTRA_LIBS_${stem} tavi_bundle_network)
endforeach()
# The solve's tests call CHOLMOD's error handling directly, and the loop's solves
# for columns of the inverse with the factor.
list(APPEND TAVI_TEST_EXTRA_LIBS_BundleAdjustSolveTest ${TAVI_CHOLMOD_LIBRARY})
list(APPEND TAVI_TEST_EXTRA_LIBS_BundleSolveLoopTest ${TAVI_CHOLMOD_LIBRARY})
