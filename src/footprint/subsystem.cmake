# Footprints are GEOS geometries through its C++ interface. Its headers and
# library are named directly rather than through GEOS's CMake package, whose
# target would also put NDEBUG and GEOS's own include folder (with headers
# such as version.h) on every source of the library. The interface is one
# GEOS calls unstable; Tavi builds against the version it names.
find_path(TAVI_GEOS_INCLUDE_DIR geos/geom/Geometry.h REQUIRED)
find_library(TAVI_GEOS_LIBRARY geos REQUIRED)
target_include_directories(tavi SYSTEM PRIVATE ${TAVI_GEOS_INCLUDE_DIR})
target_compile_definitions(tavi PRIVATE USE_UNSTABLE_GEOS_CPP_API)
target_link_libraries(tavi PRIVATE ${TAVI_GEOS_LIBRARY})

# The GIS geometries use GEOS's function interface, whose library is apart
# (libgeos_c, which Debian's libgeos-dev brings beside the C++ one).
find_path(TAVI_GEOS_C_INCLUDE_DIR geos_c.h REQUIRED)
find_library(TAVI_GEOS_C_LIBRARY geos_c REQUIRED)
target_include_directories(tavi SYSTEM PRIVATE ${TAVI_GEOS_C_INCLUDE_DIR})
target_link_libraries(tavi PRIVATE ${TAVI_GEOS_C_LIBRARY})
