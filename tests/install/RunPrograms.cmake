# The programs of program/: each prints its report.
run_installed(installed_program "Installed Tavi works")
run_installed(installed_gui_program "Installed Tavi widgets work")

# A program built without CMake, as the README builds it: its three lines,
# compiled and linked with what pkg-config gives for the installation's
# tavi.pc alone, and run with nothing in its environment but PATH and
# TAVIROOT (the run path in the flags finds both libraries).
file(GLOB_RECURSE pc_files "${prefix}/*/tavi.pc")
if(NOT pc_files)
  message(FATAL_ERROR "The installation holds no tavi.pc")
endif()
list(GET pc_files 0 pc_file)
get_filename_component(pc_dir "${pc_file}" DIRECTORY)
file(READ "${README}" readme)
string(FIND "${readme}" "a program of three lines" at)
if(at EQUAL -1)
  message(FATAL_ERROR "The README shows no program of three lines")
endif()
string(SUBSTRING "${readme}" ${at} -1 rest)
string(REGEX MATCH "\n\n(    [^\n]*\n)+" program "${rest}")
string(REGEX REPLACE "\n    " "\n" program "${program}")
file(WRITE "${WORK_DIR}/three_lines.cpp" "${program}")
run_step("Building a program with pkg-config --cflags --libs tavi"
  env "PKG_CONFIG_PATH=${pc_dir}" sh -c
    [["$0" -std=c++17 $1 three_lines.cpp -o three_lines $(pkg-config --cflags --libs tavi) $2]]
    "${CXX_COMPILER}" "${CXX_FLAGS}" "${LINK_FLAGS}")
run_step("Running the program built with pkg-config in an empty environment"
  env -i "PATH=$ENV{PATH}" "TAVIROOT=${prefix}" ${RUN_ENVIRONMENT} "${WORK_DIR}/three_lines")
if(NOT step_output STREQUAL "${prefix}/data/base/icons\n")
  message(FATAL_ERROR "The program built with pkg-config printed [${step_output}], "
                      "not the installation's icon folder")
endif()
