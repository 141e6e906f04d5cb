target_sources(qelt_messages PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/MessageRecord.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MessageSort.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PrintInPlace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProbeVehicles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SpeedClassColour.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TripMessages.cpp)
