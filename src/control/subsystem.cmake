# Control networks travel as Protocol Buffers messages (proto2) whose classes
# protoc generates at build time from the two schemas of this folder. They
# land in a folder of the build that is on the include path, as the flat
# include folder is once installed, and are installed there beside the
# library's own headers: the control headers only forward-declare the
# messages, but programs that hand messages to them include the generated
# headers, and those need Protocol Buffers' headers and library.
find_package(Protobuf 3.21 REQUIRED)
set(TAVI_CONTROL_MESSAGE_DIR "${CMAKE_CURRENT_BINARY_DIR}/control-messages")
file(MAKE_DIRECTORY "${TAVI_CONTROL_MESSAGE_DIR}")
protobuf_generate(LANGUAGE cpp APPEND_PATH
  OUT_VAR TAVI_CONTROL_MESSAGE_FILES
  PROTOC_OUT_DIR "${TAVI_CONTROL_MESSAGE_DIR}"
  PROTOS "${CMAKE_CURRENT_LIST_DIR}/ControlNetFileV0001.proto"
         "${CMAKE_CURRENT_LIST_DIR}/ControlNetFileV0002.proto")
target_sources(tavi PRIVATE ${TAVI_CONTROL_MESSAGE_FILES})
target_include_directories(tavi PUBLIC "$<BUILD_INTERFACE:${TAVI_CONTROL_MESSAGE_DIR}>")
target_link_libraries(tavi PUBLIC protobuf::libprotobuf)

set(TAVI_CONTROL_MESSAGE_HEADERS ${TAVI_CONTROL_MESSAGE_FILES})
list(FILTER TAVI_CONTROL_MESSAGE_HEADERS INCLUDE REGEX "\\.pb\\.h$")
install(FILES ${TAVI_CONTROL_MESSAGE_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tavi)
