# An installation must serve a program of a Tavi user from wherever it was
# put. The test installs this build into a fresh prefix, builds the program
# of program/ against it with find_package(Tavi) and the build's own
# compiler, and runs it with nothing in its environment but PATH and
# TAVIROOT (and, in a sanitizer build, the sanitizer's options). The same
# build compiles every installed header in a source file of its own.
list(JOIN TAVI_SANITIZER_COMPILE_OPTIONS " " TAVI_INSTALL_TEST_CXX_FLAGS)
list(JOIN TAVI_SANITIZER_LINK_OPTIONS " " TAVI_INSTALL_TEST_LINK_FLAGS)
add_test(NAME install.ProgramBuiltAgainstTheInstallationRuns
  COMMAND "${CMAKE_COMMAND}"
    "-DBUILD_DIR=${CMAKE_BINARY_DIR}"
    "-DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/installed-program"
    "-DPROGRAM_SOURCE_DIR=${CMAKE_CURRENT_LIST_DIR}/program"
    "-DGENERATOR=${CMAKE_GENERATOR}"
    "-DCXX_COMPILER=${CMAKE_CXX_COMPILER}"
    "-DCOMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}"
    "-DBUILD_TYPE=${CMAKE_BUILD_TYPE}"
    "-DCXX_FLAGS=${TAVI_INSTALL_TEST_CXX_FLAGS}"
    "-DLINK_FLAGS=${TAVI_INSTALL_TEST_LINK_FLAGS}"
    "-DRUN_ENVIRONMENT=${TAVI_SANITIZER_TEST_ENVIRONMENT}"
    -P "${CMAKE_CURRENT_LIST_DIR}/InstalledProgram.cmake")
set_tests_properties(install.ProgramBuiltAgainstTheInstallationRuns PROPERTIES TIMEOUT 900)

# The example program on a file system too small for its PDS product must
# fail with the I/O error and leave no part of the product (needs a mount
# namespace; skipped without one).
add_test(NAME install.ExampleLeavesNoPartialProductOnAFullDisk
  COMMAND sh "${CMAKE_CURRENT_LIST_DIR}/ExampleOnFullDisk.sh" "${CMAKE_BINARY_DIR}"
    "${CMAKE_CURRENT_BINARY_DIR}/example-full-disk" "$<TARGET_FILE:tavi_example>")
set_tests_properties(install.ExampleLeavesNoPartialProductOnAFullDisk PROPERTIES
  TIMEOUT 120 SKIP_RETURN_CODE 77)
