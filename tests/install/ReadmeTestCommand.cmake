# The README's command that runs some cases of one test executable, run as it
# is written, from the top of the tree, with its build/ being this build: it
# must run cases, and they must pass. Its filter once matched none, so the
# executable ran no case and reported success. Run by ctest as cmake -P with
# README, SOURCE_DIR and BUILD_DIR.
file(READ "${README}" readme)
string(REGEX MATCH "\n    (build/tests/[^\n]*[^ ]) +# one executable, some cases" found "${readme}")
if(NOT found)
  message(FATAL_ERROR "The README shows no command for some cases of one executable")
endif()
set(written "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^build/" "${BUILD_DIR}/" command "${written}")
execute_process(COMMAND sh -c "${command}"
  WORKING_DIRECTORY "${SOURCE_DIR}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(NOT status EQUAL 0 OR NOT output MATCHES "\\[  PASSED  \\] [1-9][0-9]* tests?[.]")
  message(FATAL_ERROR "The README's [${written}] ran no case, or failed (${status}):\n"
                      "${output}")
endif()
