target_sources(qelt_radio PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/RadioParams.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BaseStations.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AlohaThroughput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PollingThroughput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ThroughputRun.cpp)
# The wide and the plain sums must round alike: no fused multiply-add. Eight-float lanes are
# passed only inside this file, so the note on their calling convention does not apply.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/AlohaThroughput.cpp
  PROPERTIES COMPILE_OPTIONS "-ffp-contract=off;-Wno-psabi")
