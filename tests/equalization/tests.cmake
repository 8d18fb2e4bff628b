# The mosaic fixtures are equirectangular cubes, whose projections come from
# the projection plug-ins installed as the projection tests install them.
foreach(stem IN ITEMS OverlapStatisticsTest EqualizationTest EqualizationStatisticsFileTest
                     HiEqualizationTest)
  set(TAVI_TEST_EXTRA_LIBS_${stem} tavi_projection_plugins)
endforeach()
