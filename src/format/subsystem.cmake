# JPEG 2000 files are coded and decoded by OpenJPEG, which only the codec
# wrappers' sources include.
find_package(PkgConfig REQUIRED)
pkg_check_modules(TAVI_OPENJPEG REQUIRED IMPORTED_TARGET libopenjp2)
target_link_libraries(tavi PRIVATE PkgConfig::TAVI_OPENJPEG)
