# The stack calculators make many small calls of their own for every value
# they evaluate. Nothing replaces the library's functions at load time, so
# calls within each calculator file may be bound there and inlined, instead
# of going through the table that would let another library replace them.
file(GLOB TAVI_CALCULATOR_SOURCES "${CMAKE_CURRENT_LIST_DIR}/*.cpp")
set_property(SOURCE ${TAVI_CALCULATOR_SOURCES} APPEND PROPERTY COMPILE_OPTIONS
  -fno-semantic-interposition)

# The stack operations' element loops are written so that the compiler can
# vectorise them, which needs the full optimiser for their file.
if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  set_property(SOURCE "${CMAKE_CURRENT_LIST_DIR}/Calculator.cpp" APPEND PROPERTY COMPILE_OPTIONS
    -O3)
endif()
