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

# The system preference file sits at the installation root, the base data
# area under data/base, where the preferences' DataDirectory group finds it.
install(FILES data/TaviPreferences DESTINATION .)
install(DIRECTORY data/base DESTINATION data)
# The data area of the test mission TESTSAT: its instruments' serial-number tables.
install(DIRECTORY data/testsat DESTINATION data)

# The version file at the installation root, from which programs take the
# version text of their history entries: version, date, product, release.
string(TIMESTAMP TAVI_BUILD_DATE "%Y-%m-%d" UTC)
file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/version"
  "${PROJECT_VERSION}\n${TAVI_BUILD_DATE}\nTavi\nstable\n")
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/version" DESTINATION .)
