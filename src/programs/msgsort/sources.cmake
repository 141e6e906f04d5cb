target_sources(qelt_programs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/msgsort.cpp)
target_link_libraries(qelt_programs PUBLIC qelt_messages)
