include(CMakePackageConfigHelpers)

set(TAVI_INSTALL_TARGETS tavi)
if(TARGET tavinaif)
  list(APPEND TAVI_INSTALL_TARGETS tavinaif)
endif()
if(TARGET tavigui)
  list(APPEND TAVI_INSTALL_TARGETS tavigui)
endif()

# The installed libraries find one another in their own folder, wherever the
# installation was put: libtavi needs the toolkit layer beside it, and
# nothing else tells the loader where that is (a program's own run path does
# not reach the libraries it loads). Every library installed into lib/, the
# plug-in libraries among them, belongs in this list.
set_target_properties(${TAVI_INSTALL_TARGETS} PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS ${TAVI_INSTALL_TARGETS} EXPORT TaviTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tavi)

# Every public header goes into one flat folder.
install(FILES ${TAVI_PUBLIC_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tavi)
install(FILES ${TAVI_GUI_PUBLIC_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tavi)

install(EXPORT TaviTargets NAMESPACE Tavi:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Tavi)
configure_package_config_file(cmake/TaviConfig.cmake.in
  "${CMAKE_CURRENT_BINARY_DIR}/TaviConfig.cmake"
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Tavi)
write_basic_package_version_file("${CMAKE_CURRENT_BINARY_DIR}/TaviConfigVersion.cmake"
  COMPATIBILITY SameMajorVersion)
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/TaviConfig.cmake"
              "${CMAKE_CURRENT_BINARY_DIR}/TaviConfigVersion.cmake"
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Tavi)

# The same for programs built without CMake (tavi.pc): the include folder,
# both libraries and the run path of their folder, found from the file's own
# place so that the installation still works wherever it was put. The folders
# of the headers the public ones include that are not in the compiler's own
# path (TNT, JAMA, Qwt) and Qwt's library are named as this build found them,
# since Qwt's own pkg-config file asks for Qt5Svg.
set(TAVI_PC_DIR "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
file(RELATIVE_PATH TAVI_PC_PREFIX_FROM_PC_DIR "/prefix/${TAVI_PC_DIR}" "/prefix")
string(REGEX REPLACE "/$" "" TAVI_PC_PREFIX_FROM_PC_DIR "${TAVI_PC_PREFIX_FROM_PC_DIR}")
set(TAVI_PC_NAIF_LIBRARY "")
if(TARGET tavinaif)
  set(TAVI_PC_NAIF_LIBRARY "-ltavinaif")
endif()
set(TAVI_PC_INCLUDE_FLAGS "")
foreach(dir IN LISTS TAVI_GMM_INCLUDE_DIR TAVI_TNT_INCLUDE_DIR TAVI_JAMA_INCLUDE_DIR TAVI_QWT_INCLUDE_DIR)
  if(NOT dir STREQUAL "/usr/include")
    string(APPEND TAVI_PC_INCLUDE_FLAGS " -I${dir}")
  endif()
endforeach()
string(STRIP "${TAVI_PC_INCLUDE_FLAGS}" TAVI_PC_INCLUDE_FLAGS)
set(TAVI_PC_QWT_LIBRARY "${TAVI_QWT_LIBRARY}")
configure_file(cmake/tavi.pc.in "${CMAKE_CURRENT_BINARY_DIR}/tavi.pc" @ONLY)
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/tavi.pc" DESTINATION ${TAVI_PC_DIR})

# The system preference file sits at the installation root, the base data
# area under data/base, where the preferences' DataDirectory group finds it.
install(FILES data/TaviPreferences DESTINATION .)
install(DIRECTORY data/base DESTINATION data)
# The interactive programs' help pages, which their Help > About opens from
# doc/Application/presentation/PrinterFriendly/<program>/<program>.html.
install(DIRECTORY data/doc DESTINATION .)
# The data area of the test mission TESTSAT: its instruments' serial-number tables.
install(DIRECTORY data/testsat DESTINATION data)

# The version file at the installation root, from which programs take the
# version text of their history entries: version, date, product, release.
string(TIMESTAMP TAVI_BUILD_DATE "%Y-%m-%d" UTC)
file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/version"
  "${PROJECT_VERSION}\n${TAVI_BUILD_DATE}\nTavi\nstable\n")
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/version" DESTINATION .)
