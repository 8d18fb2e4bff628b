# The clipboard case runs "curvecopier", a second program on the same X
# display that holds a copied curve; it runs under scripts/with-xvfb, or skips.
add_executable(tavi_test_curvecopier "${CMAKE_CURRENT_LIST_DIR}/programs/curvecopier.cpp")
target_link_libraries(tavi_test_curvecopier PRIVATE tavigui)
target_compile_options(tavi_test_curvecopier PRIVATE -Wall -Wextra)
add_library(tavi_test_curvecopier_path INTERFACE)
add_dependencies(tavi_test_curvecopier_path tavi_test_curvecopier)
target_compile_definitions(tavi_test_curvecopier_path INTERFACE
  TAVI_CURVE_COPIER="$<TARGET_FILE:tavi_test_curvecopier>")
set(TAVI_TEST_EXTRA_LIBS_PlotCurveXvfbTest tavi_test_curvecopier_path)
set(TAVI_TEST_LABELS_PlotCurveXvfbTest xvfb)
# The scatter plot's pointer case needs a real X display: under scripts/with-xvfb, or skipped.
set(TAVI_TEST_LABELS_ScatterPlotXvfbTest xvfb)
# The histogram tool's figures are GEOS geometries, built by hand in the test.
set(TAVI_TEST_EXTRA_LIBS_HistogramToolTest tavi_viewer_geos)
# Profiles in ground units read cubes through the camera and projection
# plug-ins; polygon pixels are checked against GEOS's own "within".
set(TAVI_TEST_EXTRA_LIBS_SpatialProfileTest tavi_viewer_geometry)
set(TAVI_TEST_EXTRA_LIBS_SpectralStatisticsTest tavi_viewer_geos)
# The tools read geometry through the camera and projection plug-ins.
set(TAVI_TEST_EXTRA_LIBS_SpatialPlotToolTest tavi_viewer_geometry)
