# JPEG 2000 files are coded and decoded by OpenJPEG, which only the codec
# wrappers' sources include.
find_package(PkgConfig REQUIRED)
pkg_check_modules(TAVI_OPENJPEG REQUIRED IMPORTED_TARGET libopenjp2)
target_link_libraries(tavi PRIVATE PkgConfig::TAVI_OPENJPEG)

# TIFF files are read and written by libtiff; GeoTIFF keys are read by
# libgeotiff, which ships neither a pkg-config file nor a CMake package here.
pkg_check_modules(TAVI_LIBTIFF REQUIRED IMPORTED_TARGET libtiff-4)
find_path(TAVI_GEOTIFF_INCLUDE_DIR geotiff/xtiffio.h REQUIRED)
find_library(TAVI_GEOTIFF_LIBRARY geotiff REQUIRED)
target_include_directories(tavi PRIVATE ${TAVI_GEOTIFF_INCLUDE_DIR})
target_link_libraries(tavi PRIVATE PkgConfig::TAVI_LIBTIFF ${TAVI_GEOTIFF_LIBRARY})
