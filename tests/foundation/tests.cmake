# The plug-in loader's tests load two small model libraries of their own,
# whose built paths reach the test through compile definitions.
foreach(copy IN ITEMS current installed)
  add_library(tavi_test_sample_${copy} MODULE "${CMAKE_CURRENT_LIST_DIR}/plugins/SampleModel.cpp")
  target_link_libraries(tavi_test_sample_${copy} PRIVATE Qt5::Core)
endforeach()
target_compile_definitions(tavi_test_sample_current PRIVATE TAVI_SAMPLE_MODEL_COPY=1)
target_compile_definitions(tavi_test_sample_installed PRIVATE TAVI_SAMPLE_MODEL_COPY=2)

add_library(tavi_test_sample_models INTERFACE)
add_dependencies(tavi_test_sample_models tavi_test_sample_current tavi_test_sample_installed)
target_compile_definitions(tavi_test_sample_models INTERFACE
  TAVI_SAMPLE_CURRENT_LIBRARY="$<TARGET_FILE:tavi_test_sample_current>"
  TAVI_SAMPLE_INSTALLED_LIBRARY="$<TARGET_FILE:tavi_test_sample_installed>")
set(TAVI_TEST_EXTRA_LIBS_PluginTest tavi_test_sample_models)
