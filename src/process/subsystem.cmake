# Function-object runs of the brick driver spread their bricks over Qt's
# global thread pool with QtConcurrent; the run templates live in the public
# headers, so programs that use them link the module too.
find_package(Qt5 5.15 REQUIRED COMPONENTS Concurrent)
target_link_libraries(tavi PUBLIC Qt5::Concurrent)
