# The map mosaic tests make their projections through the projection
# plug-ins, installed as the projection tests install them.
set(TAVI_TEST_EXTRA_LIBS_ProcessMapMosaicTest tavi_projection_plugins)
