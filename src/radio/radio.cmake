target_sources(qelt_radio PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/RadioParams.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BaseStations.cpp)
