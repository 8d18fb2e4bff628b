# The pixel conversion loops of the cube I/O engine are written so that the
# compiler can vectorise them; that needs the full optimiser for this file.
# Its vector and scalar loops must round alike, so no product and sum may be
# fused into one rounding, whatever the target processor offers.
if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  set_source_files_properties("${CMAKE_CURRENT_LIST_DIR}/CubeIoHandler.cpp"
    PROPERTIES COMPILE_OPTIONS "-O3;-ffp-contract=off")
else()
  set_source_files_properties("${CMAKE_CURRENT_LIST_DIR}/CubeIoHandler.cpp"
    PROPERTIES COMPILE_OPTIONS "-ffp-contract=off")
endif()
