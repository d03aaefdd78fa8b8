# Fuzz target for reading game-day files: clang only, never part of the normal build.
# bench/fuzz-gamedayfile.sh configures a build with it and runs it.
option(KEGLORIA_FUZZ "Build the libFuzzer target for game-day files (needs clang)" OFF)
if(KEGLORIA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KEGLORIA_FUZZ needs clang (CXX=clang++)")
  endif()
  # Coverage for the reader and the model it fills.
  target_compile_options(kegloria_core PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
  add_executable(fuzz_gamedayfile ${CMAKE_CURRENT_LIST_DIR}/fuzz_gamedayfile.cpp)
  target_compile_options(fuzz_gamedayfile PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(fuzz_gamedayfile PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(fuzz_gamedayfile PRIVATE kegloria_core)
endif()
