# Connections and queries go through Qt's SQL module and its driver plug-ins;
# the connection and query classes derive from Qt's, so it is public.
find_package(Qt5 5.15 REQUIRED COMPONENTS Sql)
target_link_libraries(tavi PUBLIC Qt5::Sql)
