# Connections and queries go through Qt's SQL module and its driver plug-ins;
# the connection and query classes derive from Qt's, so it is public.
find_package(Qt5 5.15 REQUIRED COMPONENTS Sql)
target_link_libraries(tavi PUBLIC Qt5::Sql)

# Prepared statements on PostgreSQL run through the client library itself, so
# that bound values reach the server as parameters (Qt's driver pastes them
# into the SQL text as literals).
find_package(PkgConfig REQUIRED)
pkg_check_modules(TAVI_LIBPQ REQUIRED IMPORTED_TARGET libpq)
target_link_libraries(tavi PRIVATE PkgConfig::TAVI_LIBPQ)
