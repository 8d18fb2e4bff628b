# Program descriptions are XML files read with the SAX2 parser of Xerces-C.
find_package(XercesC 3.2 REQUIRED)
target_link_libraries(tavi PRIVATE XercesC::XercesC)
