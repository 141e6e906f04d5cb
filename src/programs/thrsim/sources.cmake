target_sources(qelt_programs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/thrsim.cpp)
target_link_libraries(qelt_programs PUBLIC qelt_radio qelt_traffic)
