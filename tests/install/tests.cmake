# An installation must serve a program of a Tavi user from wherever it was
# put. The test installs this build into a fresh prefix, builds the program
# of program/ against it with find_package(Tavi) and the build's own
# compiler, and runs it with nothing in its environment but PATH and
# TAVIROOT (and, in a sanitizer build, the sanitizer's options).
list(JOIN TAVI_SANITIZER_COMPILE_OPTIONS " " TAVI_INSTALL_TEST_CXX_FLAGS)
list(JOIN TAVI_SANITIZER_LINK_OPTIONS " " TAVI_INSTALL_TEST_LINK_FLAGS)

# A test that installs this build, builds the programs of source_dir
# against the installation and runs them as run_script says (the build's
# compiler and sanitizer flags; extra -D arguments follow).
function(tavi_add_installed_programs_test name work_dir source_dir run_script)
  add_test(NAME ${name}
    COMMAND "${CMAKE_COMMAND}"
      "-DBUILD_DIR=${CMAKE_BINARY_DIR}"
      "-DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/${work_dir}"
      "-DPROGRAM_SOURCE_DIR=${source_dir}"
      "-DRUN_SCRIPT=${CMAKE_CURRENT_LIST_DIR}/${run_script}"
      "-DGENERATOR=${CMAKE_GENERATOR}"
      "-DCXX_COMPILER=${CMAKE_CXX_COMPILER}"
      "-DCOMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}"
      "-DBUILD_TYPE=${CMAKE_BUILD_TYPE}"
      "-DCXX_FLAGS=${TAVI_INSTALL_TEST_CXX_FLAGS}"
      "-DLINK_FLAGS=${TAVI_INSTALL_TEST_LINK_FLAGS}"
      "-DRUN_ENVIRONMENT=${TAVI_SANITIZER_TEST_ENVIRONMENT}"
      ${ARGN}
      -P "${CMAKE_CURRENT_LIST_DIR}/InstalledProgram.cmake")
endfunction()

tavi_add_installed_programs_test(install.ProgramBuiltAgainstTheInstallationRuns
  installed-program "${CMAKE_CURRENT_LIST_DIR}/program" RunPrograms.cmake
  "-DREADME=${CMAKE_SOURCE_DIR}/README.md")
# Its build compiles every installed header alone too (program/CMakeLists.txt).
set_tests_properties(install.ProgramBuiltAgainstTheInstallationRuns PROPERTIES TIMEOUT 900)

# The example program on a file system too small for its PDS product must
# fail with the I/O error and leave no part of the product (needs a mount
# namespace; skipped without one).
add_test(NAME install.ExampleLeavesNoPartialProductOnAFullDisk
  COMMAND sh "${CMAKE_CURRENT_LIST_DIR}/ExampleOnFullDisk.sh" "${CMAKE_BINARY_DIR}"
    "${CMAKE_CURRENT_BINARY_DIR}/example-full-disk" "$<TARGET_FILE:tavi_example>")
set_tests_properties(install.ExampleLeavesNoPartialProductOnAFullDisk PROPERTIES
  TIMEOUT 120 SKIP_RETURN_CODE 77)

# The example programs of examples/, built against the installation as a
# user builds them and run as the README runs them, in one folder: the
# example, then the walk-throughs on what it made (footmap's among them).
# What the README shows of their output they must print.
# The footmap walk-through and the README's look at the products are driven
# from inside the installed programs by Qt generic plug-ins of the test's own
# (footmap-driver/ for footmap, viewer-driver/ for the cube viewer), which Qt
# loads from the folder's generic/ when QT_QPA_GENERIC_PLUGINS names one.
set(TAVI_INSTALL_DRIVER_DIR "${CMAKE_CURRENT_BINARY_DIR}/install/drivers")
function(tavi_add_install_driver target source)
  add_library(${target} MODULE "${CMAKE_CURRENT_LIST_DIR}/${source}")
  target_link_libraries(${target} PRIVATE Qt5::Widgets)
  set_target_properties(${target} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY "${TAVI_INSTALL_DRIVER_DIR}/generic")
endfunction()
tavi_add_install_driver(tavi_footmap_driver footmap-driver/FootmapDriver.cpp)
tavi_add_install_driver(tavi_viewer_driver viewer-driver/ViewerDriver.cpp)
tavi_add_installed_programs_test(install.ExamplesBuiltAgainstTheInstallationRunAsTheReadmeSays
  installed-examples "${CMAKE_SOURCE_DIR}/examples" RunExamples.cmake
  "-DREADME=${CMAKE_SOURCE_DIR}/README.md"
  "-DWALKTHROUGHS=${CMAKE_SOURCE_DIR}/docs/walkthroughs.md"
  "-DDRIVER_DIR=${TAVI_INSTALL_DRIVER_DIR}")
set_tests_properties(install.ExamplesBuiltAgainstTheInstallationRunAsTheReadmeSays PROPERTIES
  TIMEOUT 240)

# The README's command for some cases of one test executable must run cases.
add_test(NAME install.ReadmeCommandForSomeCasesRunsThem
  COMMAND "${CMAKE_COMMAND}" "-DREADME=${CMAKE_SOURCE_DIR}/README.md"
    "-DSOURCE_DIR=${CMAKE_SOURCE_DIR}" "-DBUILD_DIR=${CMAKE_BINARY_DIR}"
    -P "${CMAKE_CURRENT_LIST_DIR}/ReadmeTestCommand.cmake")
set_tests_properties(install.ReadmeCommandForSomeCasesRunsThem PROPERTIES TIMEOUT 120
  ${TAVI_SANITIZER_TEST_PROPERTIES})
