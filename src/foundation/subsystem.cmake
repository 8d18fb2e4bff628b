# Exceptions name the source file that raised them (TAVI_FILEINFO). Inside
# this tree that file is shown relative to the source root, so messages do
# not carry the build machine's folders.
target_compile_options(tavi PUBLIC "$<BUILD_INTERFACE:-fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=>")

# Display colours are Qt colours, which live in Qt's GUI module.
find_package(Qt5 5.15 REQUIRED COMPONENTS Gui)
target_link_libraries(tavi PUBLIC Qt5::Gui)

# The stacked XML reader is built on Qt's SAX classes.
find_package(Qt5 5.15 REQUIRED COMPONENTS Xml)
target_link_libraries(tavi PUBLIC Qt5::Xml)
