# The pixel conversion loops are written so that the compiler can vectorise
# them; that needs the full optimiser for their file. (How they round is
# fixed for the whole library, in src/CMakeLists.txt.)
if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  set_source_files_properties("${CMAKE_CURRENT_LIST_DIR}/DnConversion.cpp"
    PROPERTIES COMPILE_OPTIONS "-O3")
endif()
