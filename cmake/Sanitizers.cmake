# Sanitizer builds. QELT_SANITIZE instruments everything with AddressSanitizer and
# UndefinedBehaviorSanitizer; every report ends the run (no recovery), so a test fails on it. The
# build is made at -O1 with line tables, the level the sanitizers are made for: reports keep
# their lines and the instrumented tests build in half the time of -O2 -g. QELT_FUZZ needs the
# same instrumentation and clang for libFuzzer; fuzz/CMakeLists.txt adds the coverage it steers by.
if(QELT_FUZZ)
  set(QELT_SANITIZE ON)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QELT_FUZZ needs clang (libFuzzer): configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
endif()
if(QELT_SANITIZE)
  set(QELT_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
      -fno-omit-frame-pointer)
  add_compile_options(${QELT_SANITIZER_FLAGS} -O1 -g1)
  add_link_options(${QELT_SANITIZER_FLAGS})
endif()
