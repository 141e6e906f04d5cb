target_sources(messages_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/MessageDensityTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SectionTravelTimesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TransmissionParamsTest.cpp)
