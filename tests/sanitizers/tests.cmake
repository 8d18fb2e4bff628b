# The thread sanitizer run proves its suppressions narrow enough: a race in a
# slot that Qt calls through a queued connection on another thread is still
# reported (each way of queuing a call), and a queued call whose data is handed
# over as Tavi does it (ThreadHandOff.h) is not.
if(TAVI_SANITIZE STREQUAL "thread")
  add_executable(tavi_queued_slot_race_probe "${CMAKE_CURRENT_LIST_DIR}/QueuedSlotRaceProbe.cpp")
  target_include_directories(tavi_queued_slot_race_probe PRIVATE "${CMAKE_SOURCE_DIR}/src/foundation")
  target_link_libraries(tavi_queued_slot_race_probe PRIVATE Qt5::Core)
  target_compile_options(tavi_queued_slot_race_probe PRIVATE -Wall -Wextra)

  foreach(queuing IN ITEMS named signal functor direct)
    add_test(NAME sanitizers.QueuedSlotRaceIsReported.${queuing}
             COMMAND tavi_queued_slot_race_probe ${queuing})
    # The sanitizer names the variable only in a report it prints on it.
    set_tests_properties(sanitizers.QueuedSlotRaceIsReported.${queuing} PROPERTIES
      TIMEOUT 60 ${TAVI_SANITIZER_TEST_PROPERTIES}
      PASS_REGULAR_EXPRESSION "Location is global '[^']*unorderedValue'")
  endforeach()

  add_test(NAME sanitizers.HandedOverQueuedCallIsClean COMMAND tavi_queued_slot_race_probe handed-over)
  set_tests_properties(sanitizers.HandedOverQueuedCallIsClean PROPERTIES
    TIMEOUT 60 ${TAVI_SANITIZER_TEST_PROPERTIES} FAIL_REGULAR_EXPRESSION "WARNING: ThreadSanitizer")
endif()
