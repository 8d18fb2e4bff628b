# The nomenclature cases talk HTTP to a loopback stand-in of the service.
find_package(Qt5 5.15 REQUIRED COMPONENTS Network)
set(TAVI_TEST_EXTRA_LIBS_FeatureNomenclatureTest Qt5::Network)
# The tool's cases view camera and map cubes through the plug-ins.
set(TAVI_TEST_EXTRA_LIBS_FeatureNomenclatureToolTest Qt5::Network tavi_viewer_geometry)
set(TAVI_TEST_EXTRA_LIBS_FeatureDisplayTest Qt5::Network tavi_viewer_geometry)
# The tracking and sun shadow cases view camera, map and ring cubes.
set(TAVI_TEST_EXTRA_LIBS_AdvancedTrackToolTest tavi_viewer_geometry)
set(TAVI_TEST_EXTRA_LIBS_SunShadowToolTest tavi_viewer_geometry)
# The stereo cases view FRAMER pairs and an elevation model through the camera
# and projection plug-ins, register along profiles with the test algorithms,
# and take the measuring widgets' cubes and the tool windows' harness.
add_library(tavi_stereo_test_helpers INTERFACE)
target_include_directories(tavi_stereo_test_helpers INTERFACE
  "${CMAKE_CURRENT_LIST_DIR}/../controlpoint" "${CMAKE_CURRENT_LIST_DIR}/../tools")
foreach(stem IN ITEMS StereoToolTest StereoProfileTest)
  set(TAVI_TEST_EXTRA_LIBS_${stem} tavi_matching_plugins tavi_tools_viewer_helpers
      tavi_stereo_test_helpers)
endforeach()
