target_sources(qelt_programs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ParameterDialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flowasg.cpp)
target_link_libraries(qelt_programs PUBLIC qelt_traffic)
