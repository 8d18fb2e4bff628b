# The elevation-model shapes and the factory's choice among them read
# map-projected cubes, so these tests install the projection plug-ins as the
# projection tests do.
foreach(stem DemShapeTest EquatorialCylindricalShapeTest ShapeModelFactoryTest)
  set(TAVI_TEST_EXTRA_LIBS_${stem} tavi_projection_plugins)
endforeach()
