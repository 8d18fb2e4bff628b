# A chip's copies and counts are loops over rows whose lengths only the chip
# knows, which GCC's cost model at -O2 leaves scalar, and whose copies it
# would turn into calls of memmove, slow for rows of a few pixels;
# registration runs them for every search position. They hold no
# floating-point sum, so vector code gives the same values. Clang
# vectorizes them at -O2 by itself.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set_source_files_properties("${CMAKE_CURRENT_LIST_DIR}/Chip.cpp"
    PROPERTIES COMPILE_OPTIONS "-fvect-cost-model=dynamic;-fno-tree-loop-distribute-patterns")
endif()
