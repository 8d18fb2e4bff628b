# The bundle adjustment factors its reduced normal equations with CHOLMOD of
# SuiteSparse. Its header is reached as <suitesparse/cholmod.h>, which finds
# its own companions beside it, so programs that include BundleAdjust.h need
# no include folder of their own; the library alone links CHOLMOD.
find_path(TAVI_CHOLMOD_INCLUDE_DIR suitesparse/cholmod.h REQUIRED)
find_library(TAVI_CHOLMOD_LIBRARY cholmod REQUIRED)
target_link_libraries(tavi PRIVATE ${TAVI_CHOLMOD_LIBRARY})
