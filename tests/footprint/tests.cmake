# The footprint tests make and compare GEOS geometries themselves, through
# the same headers and library as the footprint classes.
add_library(tavi_test_geos INTERFACE)
target_include_directories(tavi_test_geos SYSTEM INTERFACE ${TAVI_GEOS_INCLUDE_DIR})
target_compile_definitions(tavi_test_geos INTERFACE USE_UNSTABLE_GEOS_CPP_API)
target_link_libraries(tavi_test_geos INTERFACE ${TAVI_GEOS_LIBRARY})
target_include_directories(tavi_test_geos INTERFACE "${CMAKE_CURRENT_LIST_DIR}")

file(GLOB footprint_tests RELATIVE "${CMAKE_CURRENT_LIST_DIR}" "${CMAKE_CURRENT_LIST_DIR}/*Test.cpp")
foreach(file IN LISTS footprint_tests)
  get_filename_component(stem "${file}" NAME_WE)
  set(TAVI_TEST_EXTRA_LIBS_${stem} tavi_test_geos)
endforeach()

# The GML documents are read back with Xerces-C, an independent XML parser.
find_package(XercesC 3.2 REQUIRED)
set(TAVI_TEST_EXTRA_LIBS_PolygonGmlTest tavi_test_geos XercesC::XercesC)
# Transforms through a camera's image and a map need the camera and
# projection plug-ins.
set(TAVI_TEST_EXTRA_LIBS_PolygonTransformTest tavi_test_geos tavi_camera_plugins)
# The GIS geometries' tests look at GEOS handles through its function interface.
target_include_directories(tavi_test_geos SYSTEM INTERFACE ${TAVI_GEOS_C_INCLUDE_DIR})
target_link_libraries(tavi_test_geos INTERFACE ${TAVI_GEOS_C_LIBRARY})

# The test seeders are built into the build tree's plug-in folder with
# their registry, as an installation's lib/ holds seeders; the seeder tests
# place them in the test's installation.
add_library(tavi_test_seeders MODULE "${CMAKE_CURRENT_LIST_DIR}/plugins/TestSeeders.cpp")
target_link_libraries(tavi_test_seeders PRIVATE tavi tavi_test_geos)
set_target_properties(tavi_test_seeders PROPERTIES LIBRARY_OUTPUT_DIRECTORY "${TAVI_PLUGIN_BUILD_DIR}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/plugins/PolygonSeeder.plugin"
               "${TAVI_PLUGIN_BUILD_DIR}/PolygonSeeder.plugin" COPYONLY)
add_library(tavi_seeder_plugins INTERFACE)
add_dependencies(tavi_seeder_plugins tavi_test_seeders)
target_compile_definitions(tavi_seeder_plugins INTERFACE
  TAVI_SEEDER_PLUGIN_DIR="${TAVI_PLUGIN_BUILD_DIR}")
set(TAVI_TEST_EXTRA_LIBS_PolygonSeederTest tavi_test_geos tavi_seeder_plugins)
# Footprints of projected maps and of framing images need the camera and projection plug-ins.
set(TAVI_TEST_EXTRA_LIBS_ImageFootprintTest tavi_test_geos tavi_camera_plugins)
