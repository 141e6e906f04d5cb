target_sources(qelt_radio PRIVATE ${CMAKE_CURRENT_LIST_DIR}/RadioParams.cpp)
