# The nomenclature cases talk HTTP to a loopback stand-in of the service.
find_package(Qt5 5.15 REQUIRED COMPONENTS Network)
set(TAVI_TEST_EXTRA_LIBS_FeatureNomenclatureTest Qt5::Network)
# The tool's cases view camera and map cubes through the plug-ins.
set(TAVI_TEST_EXTRA_LIBS_FeatureNomenclatureToolTest Qt5::Network tavi_viewer_geometry)
set(TAVI_TEST_EXTRA_LIBS_FeatureDisplayTest Qt5::Network tavi_viewer_geometry)
# The tracking and sun shadow cases view camera, map and ring cubes.
set(TAVI_TEST_EXTRA_LIBS_AdvancedTrackToolTest tavi_viewer_geometry)
set(TAVI_TEST_EXTRA_LIBS_SunShadowToolTest tavi_viewer_geometry)
