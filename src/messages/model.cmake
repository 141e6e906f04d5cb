target_sources(qelt_messages PRIVATE ${CMAKE_CURRENT_LIST_DIR}/TransmissionParams.cpp)
