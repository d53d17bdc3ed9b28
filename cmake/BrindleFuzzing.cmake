# brindle_fuzzer(NAME name SOURCES ... LIBS ...)
# A libFuzzer binary, built only in a clang build directory configured with BRINDLE_FUZZ
# (which instruments every library for coverage and the sanitizers):
#   CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DBRINDLE_FUZZ=ON
function(brindle_fuzzer)
  if(NOT BRINDLE_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${F_NAME} ${F_SOURCES})
  target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
endfunction()
