# The format tests that export map-projected cubes load the projection
# plug-ins from the test installation, as the projection tests do.
foreach(stem ImageExporterTest GeoTiffTest ProcessExportPdsTest NewFileBytesTest)
  set(TAVI_TEST_EXTRA_LIBS_${stem} tavi_projection_plugins)
endforeach()
