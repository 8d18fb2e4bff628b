# Program descriptions are XML files read with the SAX2 parser of Xerces-C.
find_package(XercesC 3.2 REQUIRED)
target_link_libraries(tavi PRIVATE XercesC::XercesC)

# The link to a parent program is a local socket; a program may ask for a
# widget application object in command-line mode.
find_package(Qt5 5.15 REQUIRED COMPONENTS Network Widgets)
target_link_libraries(tavi PRIVATE Qt5::Network Qt5::Widgets)
