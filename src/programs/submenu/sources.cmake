target_sources(qelt_programs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/SubMenu.cpp)
