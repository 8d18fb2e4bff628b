# The program-run tests start small programs on the framework as child
# processes; each program's description lies beside its executable.
set(TAVI_TEST_PROGRAM_DIR "${CMAKE_CURRENT_BINARY_DIR}/application/programs")
add_executable(tavi_test_probe "${CMAKE_CURRENT_LIST_DIR}/programs/probe.cpp")
target_link_libraries(tavi_test_probe PRIVATE tavi)
target_compile_options(tavi_test_probe PRIVATE -Wall -Wextra)
set_target_properties(tavi_test_probe PROPERTIES
  OUTPUT_NAME probe
  RUNTIME_OUTPUT_DIRECTORY "${TAVI_TEST_PROGRAM_DIR}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/programs/probe.xml" "${TAVI_TEST_PROGRAM_DIR}/probe.xml"
  COPYONLY)

add_library(tavi_test_programs INTERFACE)
add_dependencies(tavi_test_programs tavi_test_probe)
target_compile_definitions(tavi_test_programs INTERFACE
  TAVI_TEST_PROGRAM_DIR="${TAVI_TEST_PROGRAM_DIR}")
find_package(Qt5 5.15 REQUIRED COMPONENTS Network)
target_link_libraries(tavi_test_programs INTERFACE Qt5::Network)
set(TAVI_TEST_EXTRA_LIBS_ProgramRunTest tavi_test_programs)
set(TAVI_TEST_EXTRA_LIBS_ParentLinkTest tavi_test_programs)

# The launcher and pipeline tests run "stage" as a linked child from the
# installation's program folder; "relay" runs it as its own child.
add_executable(tavi_test_stage "${CMAKE_CURRENT_LIST_DIR}/programs/stage.cpp")
target_link_libraries(tavi_test_stage PRIVATE tavi)
target_compile_options(tavi_test_stage PRIVATE -Wall -Wextra)
set_target_properties(tavi_test_stage PROPERTIES
  OUTPUT_NAME stage
  RUNTIME_OUTPUT_DIRECTORY "${TAVI_TEST_PROGRAM_DIR}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/programs/stage.xml" "${TAVI_TEST_PROGRAM_DIR}/stage.xml"
  COPYONLY)
add_executable(tavi_test_relay "${CMAKE_CURRENT_LIST_DIR}/programs/relay.cpp")
target_link_libraries(tavi_test_relay PRIVATE tavi)
target_compile_options(tavi_test_relay PRIVATE -Wall -Wextra)
set_target_properties(tavi_test_relay PROPERTIES
  OUTPUT_NAME relay
  RUNTIME_OUTPUT_DIRECTORY "${TAVI_TEST_PROGRAM_DIR}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/programs/relay.xml" "${TAVI_TEST_PROGRAM_DIR}/relay.xml"
  COPYONLY)
# "linger" closes its connection to the launcher before it ends.
add_executable(tavi_test_linger "${CMAKE_CURRENT_LIST_DIR}/programs/linger.cpp")
target_link_libraries(tavi_test_linger PRIVATE tavi Qt5::Network)
target_compile_options(tavi_test_linger PRIVATE -Wall -Wextra)
set_target_properties(tavi_test_linger PROPERTIES
  OUTPUT_NAME linger
  RUNTIME_OUTPUT_DIRECTORY "${TAVI_TEST_PROGRAM_DIR}")
add_dependencies(tavi_test_programs tavi_test_stage tavi_test_relay tavi_test_linger)
set(TAVI_TEST_EXTRA_LIBS_ProgramLauncherTest tavi_test_programs)
set(TAVI_TEST_EXTRA_LIBS_LinkedChildTest tavi_test_programs)
set(TAVI_TEST_EXTRA_LIBS_PipelineRunTest tavi_test_programs)
