# The map mosaic tests make their projections through the projection
# plug-ins, installed as the projection tests install them.
set(TAVI_TEST_EXTRA_LIBS_ProcessMapMosaicTest tavi_projection_plugins)
# The map mosaic of camera images projects FRAMER images through the camera
# plug-in with the example's projection code.
set(TAVI_TEST_EXTRA_LIBS_CameraMapMosaicTest tavi_camera_plugins tavi_example_mapping)
# The ground polygons are mapped through the camera and projection plug-ins.
set(TAVI_TEST_EXTRA_LIBS_ProcessPolygonsTest tavi_camera_plugins)
