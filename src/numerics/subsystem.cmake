# Statistics and numerics stand on GSL (splines, minimisers, SVD), SuperLU
# (the sparse least-squares factor, through our own adapter), GMM++ (sparse
# matrices), TNT/JAMA (dense SVD, QR, LU and eigen decompositions) and Boost
# headers. TNT arrays and GMM++ matrices appear in public headers (Affine,
# Matrix, LeastSquares), so their include folders are public too.
find_package(GSL REQUIRED)
find_path(TAVI_SUPERLU_INCLUDE_DIR slu_ddefs.h PATH_SUFFIXES superlu REQUIRED)
find_library(TAVI_SUPERLU_LIBRARY superlu REQUIRED)
find_path(TAVI_GMM_INCLUDE_DIR gmm/gmm.h REQUIRED)
find_path(TAVI_TNT_INCLUDE_DIR tnt.h PATH_SUFFIXES tnt REQUIRED)
find_path(TAVI_JAMA_INCLUDE_DIR jama_svd.h PATH_SUFFIXES jama REQUIRED)
find_package(Boost 1.74 REQUIRED)

target_include_directories(tavi SYSTEM PRIVATE ${TAVI_SUPERLU_INCLUDE_DIR})
target_include_directories(tavi SYSTEM PUBLIC
  ${TAVI_GMM_INCLUDE_DIR} ${TAVI_TNT_INCLUDE_DIR} ${TAVI_JAMA_INCLUDE_DIR})
target_link_libraries(tavi PUBLIC GSL::gsl Boost::headers PRIVATE ${TAVI_SUPERLU_LIBRARY})

# The stretch's buffer form is written so that the compiler can map several
# values at once; that needs the full optimiser for its file.
if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  set_source_files_properties("${CMAKE_CURRENT_LIST_DIR}/Stretch.cpp"
    PROPERTIES COMPILE_OPTIONS "-O3")
endif()
