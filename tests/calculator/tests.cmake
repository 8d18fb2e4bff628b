# The camera equations run on the framing camera of the test satellite,
# built into the test itself so that a test camera can count the image
# positions it is asked for.
add_library(tavi_calculator_framer STATIC "${CMAKE_SOURCE_DIR}/plugins/cameras/FramerCamera.cpp")
target_include_directories(tavi_calculator_framer PUBLIC
  "${CMAKE_SOURCE_DIR}/plugins/cameras" "${CMAKE_CURRENT_LIST_DIR}/../camera")
target_link_libraries(tavi_calculator_framer PUBLIC tavi tavi_test_support)
set(TAVI_TEST_EXTRA_LIBS_CameraCalculatorTest tavi_calculator_framer)
