target_sources(radio_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/RadioParamsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BaseStationsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AlohaThroughputTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PollingThroughputTest.cpp)
