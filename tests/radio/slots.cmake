target_sources(radio_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/StationSlotsTest.cpp)
