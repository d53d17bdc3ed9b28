# brindle_fuzzer(NAME name SOURCES ... LIBS ... [INSTRUMENT lib...])
# A libFuzzer binary, built only with -DBRINDLE_FUZZ=ON in a clang build directory:
#   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DBRINDLE_FUZZ=ON -DBRINDLE_SANITIZE=ON -DBRINDLE_TESTS=OFF
# INSTRUMENT names our libraries whose code should give the fuzzer coverage feedback.
function(brindle_fuzzer)
  if(NOT BRINDLE_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS;INSTRUMENT" ${ARGN})
  foreach(lib ${F_INSTRUMENT})
    target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link)
  endforeach()
  add_executable(${F_NAME} ${F_SOURCES})
  target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
endfunction()
