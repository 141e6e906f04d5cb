target_sources(qelt_programs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/MessageFiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrderedWorker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RouteTreeFiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TravelTimeTable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/msgsim.cpp)
target_link_libraries(qelt_programs PUBLIC qelt_messages qelt_traffic)
