# The a priori positions and residuals of control points are computed
# through FRAMER and radar cameras, made by the camera plug-ins that the
# camera tests install.
set(TAVI_TEST_EXTRA_LIBS_ControlPointComputationTest tavi_camera_plugins)
# The network's cameras are FRAMER cameras made by the plug-in.
set(TAVI_TEST_EXTRA_LIBS_ControlNetCamerasTest tavi_camera_plugins)
# The analysis tests place points and measure images through FRAMER cameras.
set(TAVI_TEST_EXTRA_LIBS_ControlNetStatisticsTest tavi_camera_plugins)
set(TAVI_TEST_EXTRA_LIBS_ControlNetFilterTest tavi_camera_plugins)
