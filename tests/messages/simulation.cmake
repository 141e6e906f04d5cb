target_sources(messages_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/MessageRecordTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MessageSortTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PrintInPlaceTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProbeVehiclesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SpeedClassColourTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TripMessagesTest.cpp)
