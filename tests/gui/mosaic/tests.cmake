# The image tree and file list tests make their images with the project
# tests' fixtures (tests/gui/project/ProjectFixtures.h).
file(GLOB mosaic_tests RELATIVE "${CMAKE_CURRENT_LIST_DIR}" "${CMAKE_CURRENT_LIST_DIR}/*Test.cpp")
foreach(file IN LISTS mosaic_tests)
  get_filename_component(stem "${file}" NAME_WE)
  set(TAVI_TEST_EXTRA_LIBS_${stem} tavi_project_fixtures)
endforeach()
