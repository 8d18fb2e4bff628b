# TAVI_SANITIZE=address builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer; TAVI_SANITIZE=thread with ThreadSanitizer;
# TAVI_SANITIZE=fuzzer (clang only) instruments everything for libFuzzer,
# with AddressSanitizer and UndefinedBehaviorSanitizer, and builds the fuzz
# targets of tests/fuzz/. The options stay in TAVI_SANITIZER_COMPILE_OPTIONS
# and TAVI_SANITIZER_LINK_OPTIONS for programs built outside this tree
# against an instrumented installation.
set(TAVI_SANITIZE "" CACHE STRING "Sanitizer build: empty, address, thread or fuzzer")
set(TAVI_SANITIZER_COMPILE_OPTIONS "")
set(TAVI_SANITIZER_LINK_OPTIONS "")
if(TAVI_SANITIZE STREQUAL "address")
  set(TAVI_SANITIZER_COMPILE_OPTIONS -fsanitize=address,undefined -fno-omit-frame-pointer
                                     -fno-sanitize-recover=undefined)
  set(TAVI_SANITIZER_LINK_OPTIONS -fsanitize=address,undefined)
elseif(TAVI_SANITIZE STREQUAL "thread")
  set(TAVI_SANITIZER_COMPILE_OPTIONS -fsanitize=thread -fno-omit-frame-pointer)
  set(TAVI_SANITIZER_LINK_OPTIONS -fsanitize=thread)
elseif(TAVI_SANITIZE STREQUAL "fuzzer")
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TAVI_SANITIZE=fuzzer needs clang (CXX=clang++), not ${CMAKE_CXX_COMPILER_ID}")
  endif()
  set(TAVI_SANITIZER_COMPILE_OPTIONS -fsanitize=fuzzer-no-link,address,undefined
                                     -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  set(TAVI_SANITIZER_LINK_OPTIONS -fsanitize=address,undefined)
elseif(NOT TAVI_SANITIZE STREQUAL "")
  message(FATAL_ERROR "TAVI_SANITIZE must be empty, address, thread or fuzzer, not ${TAVI_SANITIZE}")
endif()
add_compile_options(${TAVI_SANITIZER_COMPILE_OPTIONS})
add_link_options(${TAVI_SANITIZER_LINK_OPTIONS})
