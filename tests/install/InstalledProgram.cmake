# Installs the build of BUILD_DIR into a fresh prefix under WORK_DIR, builds
# the programs of PROGRAM_SOURCE_DIR against that installation and runs them
# as RUN_SCRIPT says, in an empty environment; any step that fails fails the
# test with its output. Run by ctest as cmake -P; the variables come from
# tests.cmake.

# Lists keep their empty elements; where blank lines must not count, the run
# scripts set them aside.
cmake_policy(SET CMP0007 NEW)

# Runs a command in RUN_FOLDER; on failure stops with what it printed. Its
# output is left in step_output.
set(RUN_FOLDER "${WORK_DIR}")
function(run_step description)
  execute_process(COMMAND ${ARGN}
    WORKING_DIRECTORY "${RUN_FOLDER}"
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${description} failed (${status}):\n${output}")
  endif()
  set(step_output "${output}" PARENT_SCOPE)
endfunction()

set(prefix "${WORK_DIR}/prefix")
set(program_build "${WORK_DIR}/build")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

run_step("Installing into ${prefix}"
  "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}")

# An installed header that pulled in X11 would turn the names its macros
# take (None among them, a value of the control network messages) into
# numbers in every program that includes it.
file(GLOB installed_headers "${prefix}/include/tavi/*.h")
foreach(header IN LISTS installed_headers)
  file(STRINGS "${header}" x11_includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]X11/")
  if(x11_includes)
    message(FATAL_ERROR "The installed header ${header} includes X11: ${x11_includes}")
  endif()
endforeach()

run_step("Configuring the program against the installation"
  "${CMAKE_COMMAND}" -S "${PROGRAM_SOURCE_DIR}" -B "${program_build}" -G "${GENERATOR}"
    "-DCMAKE_PREFIX_PATH=${prefix}"
    "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}"
    "-DCMAKE_CXX_COMPILER_LAUNCHER=${COMPILER_LAUNCHER}"
    "-DCMAKE_BUILD_TYPE=${BUILD_TYPE}"
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}")

# Four compilations at a time: the program test's build compiles every
# installed header alone as well (program/CMakeLists.txt).
run_step("Building the programs"
  "${CMAKE_COMMAND}" --build "${program_build}" --parallel 4)

# Runs a program of the build with its arguments and only what the README
# asks of a program's environment (no library path); it must print its report.
function(run_installed program report)
  run_step("Running ${program} ${ARGN} in an empty environment"
    env -i "PATH=$ENV{PATH}" "TAVIROOT=${prefix}" ${RUN_ENVIRONMENT}
      "${program_build}/${program}" ${ARGN})
  if(NOT step_output MATCHES "${report}")
    message(FATAL_ERROR "${program} ended without its report:\n${step_output}")
  endif()
  set(step_output "${step_output}" PARENT_SCOPE)
endfunction()

# The text of file from the first place that holds marker on; a file without
# marker stops the test with the message missing.
function(text_from file marker missing result)
  file(READ "${file}" text)
  string(FIND "${text}" "${marker}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${missing}")
  endif()
  string(SUBSTRING "${text}" ${at} -1 rest)
  set(${result} "${rest}" PARENT_SCOPE)
endfunction()

# The README's indented block that follows the line holding marker, its
# lines with their indent, found as text_from finds it.
function(readme_block marker missing result)
  text_from("${README}" "${marker}" "${missing}" rest)
  string(REGEX MATCH "\n\n(    [^\n]*\n)+" block "${rest}")
  set(${result} "${block}" PARENT_SCOPE)
endfunction()

include("${RUN_SCRIPT}")

file(REMOVE_RECURSE "${WORK_DIR}")
