# The pointer cases need a real X display: under scripts/with-xvfb, or skipped.
set(TAVI_TEST_LABELS_CubeViewportXvfbTest xvfb)
# The ground map of a viewed cube comes from the camera and projection
# plug-ins, installed as the camera tests install them.
add_library(tavi_viewer_geometry INTERFACE)
target_link_libraries(tavi_viewer_geometry INTERFACE tavi_camera_plugins)
target_include_directories(tavi_viewer_geometry INTERFACE "${CMAKE_CURRENT_LIST_DIR}/../../camera")
set(TAVI_TEST_EXTRA_LIBS_CubeViewportGeometryTest tavi_viewer_geometry)
set(TAVI_TEST_EXTRA_LIBS_TrackToolTest tavi_viewer_geometry)
set(TAVI_TEST_EXTRA_LIBS_IndependentCubeViewportTest tavi_viewer_geometry)
# The web view case runs where the widget library was built with QtWebKit.
find_package(Qt5WebKitWidgets QUIET)
if(TAVI_WITH_WEBKIT AND Qt5WebKitWidgets_FOUND)
  add_library(tavi_viewer_webkit INTERFACE)
  target_compile_definitions(tavi_viewer_webkit INTERFACE TAVI_TEST_WEBKIT)
  set(TAVI_TEST_EXTRA_LIBS_ApplicationObjectTest tavi_viewer_webkit)
  list(APPEND TAVI_TEST_EXTRA_LIBS_CubescopeLinkTest tavi_viewer_webkit)
endif()
set(TAVI_TEST_LABELS_ViewerWindowXvfbTest xvfb)
# A build without the web view hands links to the browser of the
# preferences. This program makes that build's application object of its
# own sources, compiled without the web view, and links the core library
# only, so that the path is built and run in every build at the cost of
# three sources.
add_executable(gui_viewer_LinkWithoutWebViewTest
  "${CMAKE_CURRENT_LIST_DIR}/withoutwebview/LinkWithoutWebViewTest.cpp"
  "${CMAKE_SOURCE_DIR}/src/gui/viewer/QTaviApplication.cpp"
  "${CMAKE_SOURCE_DIR}/src/gui/parameters/HelpBrowser.cpp"
  "${CMAKE_SOURCE_DIR}/src/gui/parameters/GuiServices.cpp")
target_include_directories(gui_viewer_LinkWithoutWebViewTest PRIVATE
  "${CMAKE_SOURCE_DIR}/src/gui/viewer" "${CMAKE_SOURCE_DIR}/src/gui/parameters")
find_package(Qt5 5.15 REQUIRED COMPONENTS PrintSupport)
target_link_libraries(gui_viewer_LinkWithoutWebViewTest PRIVATE tavi_widget_test_harness
                      Qt5::PrintSupport)
target_compile_options(gui_viewer_LinkWithoutWebViewTest PRIVATE -Wall -Wextra)
gtest_discover_tests(gui_viewer_LinkWithoutWebViewTest
  TEST_PREFIX "gui_viewer."
  DISCOVERY_MODE PRE_TEST
  DISCOVERY_TIMEOUT 30
  PROPERTIES TIMEOUT 120 ${TAVI_SANITIZER_TEST_PROPERTIES})
# The rubber band's figures are GEOS geometries, read back as text.
add_library(tavi_viewer_geos INTERFACE)
target_include_directories(tavi_viewer_geos SYSTEM INTERFACE ${TAVI_GEOS_INCLUDE_DIR})
target_compile_definitions(tavi_viewer_geos INTERFACE USE_UNSTABLE_GEOS_CPP_API)
target_link_libraries(tavi_viewer_geos INTERFACE ${TAVI_GEOS_LIBRARY})
set(TAVI_TEST_EXTRA_LIBS_RubberBandToolTest tavi_viewer_geos)
# The self-contained workspace and the cube viewer hold the match tool, whose
# editor makes its registrar from the installation's registry; the viewer
# opens FRAMER images through the camera plug-ins.
set(TAVI_TEST_EXTRA_LIBS_SelfContainedWorkspaceTest tavi_matching_plugins)
set(TAVI_TEST_EXTRA_LIBS_CubeViewerProgramTest tavi_matching_plugins)
# The installed viewer program on a real X display, from an installation the
# test makes of this build.
add_library(tavi_viewer_program INTERFACE)
add_dependencies(tavi_viewer_program cubescope)
target_compile_definitions(tavi_viewer_program INTERFACE
  TAVI_CMAKE_COMMAND="${CMAKE_COMMAND}" TAVI_BUILD_DIR="${CMAKE_BINARY_DIR}")
set(TAVI_TEST_EXTRA_LIBS_CubescopeXvfbTest tavi_viewer_program)
set(TAVI_TEST_LABELS_CubescopeXvfbTest xvfb)
# The installed viewer follows a link, driven from inside by a Qt generic
# plug-in of the test's own (programs/linkdriver/), which Qt loads from the
# folder's generic/ when QT_QPA_GENERIC_PLUGINS names it.
set(TAVI_LINK_DRIVER_DIR "${CMAKE_CURRENT_BINARY_DIR}/link-driver")
add_library(tavi_link_driver MODULE "${CMAKE_CURRENT_LIST_DIR}/programs/linkdriver/LinkDriver.cpp")
target_link_libraries(tavi_link_driver PRIVATE Qt5::Widgets)
set_target_properties(tavi_link_driver PROPERTIES
  LIBRARY_OUTPUT_DIRECTORY "${TAVI_LINK_DRIVER_DIR}/generic")
add_library(tavi_viewer_link_driver INTERFACE)
add_dependencies(tavi_viewer_link_driver tavi_link_driver)
target_compile_definitions(tavi_viewer_link_driver INTERFACE
  TAVI_LINK_DRIVER_DIR="${TAVI_LINK_DRIVER_DIR}")
# The page it opens comes from a server in the test.
find_package(Qt5 5.15 REQUIRED COMPONENTS Network)
list(APPEND TAVI_TEST_EXTRA_LIBS_CubescopeLinkTest tavi_viewer_program tavi_viewer_link_driver
     Qt5::Network)
set(TAVI_TEST_TIMEOUT_CubescopeLinkTest 300)
# The application object's case starts "tablesaver", a program on the
# widget library that saves a table under a file size limit.
add_executable(tavi_test_tablesaver "${CMAKE_CURRENT_LIST_DIR}/programs/tablesaver.cpp")
target_link_libraries(tavi_test_tablesaver PRIVATE tavi_gui_test_support)
target_compile_options(tavi_test_tablesaver PRIVATE -Wall -Wextra)
add_library(tavi_test_tablesaver_path INTERFACE)
add_dependencies(tavi_test_tablesaver_path tavi_test_tablesaver)
target_compile_definitions(tavi_test_tablesaver_path INTERFACE
  TAVI_TABLE_SAVER="$<TARGET_FILE:tavi_test_tablesaver>")
list(APPEND TAVI_TEST_EXTRA_LIBS_ApplicationObjectTest tavi_test_tablesaver_path)
# A window's frame needs a real X display and a window manager (openbox); the
# ptedit and cubescope windows hold the match tool, whose editor makes its
# registrar from the installation's registry.
set(TAVI_TEST_LABELS_WindowPlacementXvfbTest xvfb)
set(TAVI_TEST_EXTRA_LIBS_WindowPlacementXvfbTest tavi_matching_plugins)
