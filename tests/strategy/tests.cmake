# The geometry tests store footprints in cubes through the footprint tests' blob fixture.
set(TAVI_TEST_EXTRA_LIBS_StrategyGeometryTest tavi_test_geos)
