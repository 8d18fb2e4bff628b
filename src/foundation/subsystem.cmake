# The stacked XML reader is built on Qt's SAX classes; the plug-in loader
# resolves routines with dlopen through QLibrary (part of Qt Core).
find_package(Qt5 5.15 REQUIRED COMPONENTS Xml)
target_link_libraries(tavi PUBLIC Qt5::Xml)
