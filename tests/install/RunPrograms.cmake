# The programs of program/: each prints its report.
run_installed(installed_program "Installed Tavi works")
run_installed(installed_gui_program "Installed Tavi widgets work")

# A program built without CMake, as the README builds it: its short program,
# compiled and linked with what pkg-config gives for the installation's
# tavi.pc alone, and run with nothing in its environment but PATH and
# TAVIROOT (the run path in the flags finds both libraries); without TAVIROOT
# it must print the library's error and end with its own status, where it
# once ended in an abort.
file(GLOB_RECURSE pc_files "${prefix}/*/tavi.pc")
if(NOT pc_files)
  message(FATAL_ERROR "The installation holds no tavi.pc")
endif()
list(GET pc_files 0 pc_file)
get_filename_component(pc_dir "${pc_file}" DIRECTORY)
readme_block("a short program, which prints where the installation's icons are"
  "The README shows no short program" program)
string(REGEX REPLACE "\n    " "\n" program "${program}")
file(WRITE "${WORK_DIR}/icons.cpp" "${program}")
run_step("Building a program with pkg-config --cflags --libs tavi"
  env "PKG_CONFIG_PATH=${pc_dir}" sh -c
    [["$0" -std=c++17 $1 icons.cpp -o icons $(pkg-config --cflags --libs tavi) $2]]
    "${CXX_COMPILER}" "${CXX_FLAGS}" "${LINK_FLAGS}")
run_step("Running the program built with pkg-config in an empty environment"
  env -i "PATH=$ENV{PATH}" "TAVIROOT=${prefix}" ${RUN_ENVIRONMENT} "${WORK_DIR}/icons")
if(NOT step_output STREQUAL "${prefix}/data/base/icons\n")
  message(FATAL_ERROR "The program built with pkg-config printed [${step_output}], "
                      "not the installation's icon folder")
endif()
execute_process(COMMAND env -i "PATH=$ENV{PATH}" ${RUN_ENVIRONMENT} "${WORK_DIR}/icons"
  WORKING_DIRECTORY "${WORK_DIR}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE error)
if(NOT status EQUAL 1 OR NOT output STREQUAL "" OR NOT error MATCHES "TAVIROOT")
  message(FATAL_ERROR "The program built with pkg-config, run without TAVIROOT, ended with "
                      "[${status}] and printed [${output}] and [${error}], not the library's "
                      "error and status 1")
endif()
