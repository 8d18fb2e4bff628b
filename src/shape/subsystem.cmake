# Surface points hand their variance/covariance matrices out as Boost uBLAS
# symmetric matrices, so programs that use them need Boost's headers too.
find_package(Boost 1.74 REQUIRED)
target_link_libraries(tavi PUBLIC Boost::headers)
