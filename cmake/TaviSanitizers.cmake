# TAVI_SANITIZE=address builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer; TAVI_SANITIZE=thread with ThreadSanitizer;
# TAVI_SANITIZE=fuzzer (clang only) instruments everything for libFuzzer,
# with AddressSanitizer and UndefinedBehaviorSanitizer, and builds the fuzz
# targets of tests/fuzz/.
set(TAVI_SANITIZE "" CACHE STRING "Sanitizer build: empty, address, thread or fuzzer")
if(TAVI_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(TAVI_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(TAVI_SANITIZE STREQUAL "fuzzer")
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TAVI_SANITIZE=fuzzer needs clang (CXX=clang++), not ${CMAKE_CXX_COMPILER_ID}")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(NOT TAVI_SANITIZE STREQUAL "")
  message(FATAL_ERROR "TAVI_SANITIZE must be empty, address, thread or fuzzer, not ${TAVI_SANITIZE}")
endif()
