# TAVI_SANITIZE=address builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer; TAVI_SANITIZE=thread with ThreadSanitizer.
set(TAVI_SANITIZE "" CACHE STRING "Sanitizer build: empty, address or thread")
if(TAVI_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(TAVI_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT TAVI_SANITIZE STREQUAL "")
  message(FATAL_ERROR "TAVI_SANITIZE must be empty, address or thread, not ${TAVI_SANITIZE}")
endif()
