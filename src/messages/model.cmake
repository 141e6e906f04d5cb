target_sources(qelt_messages PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/MessageDensity.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MessageDensityMap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SectionTravelTimes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TransmissionParams.cpp)
