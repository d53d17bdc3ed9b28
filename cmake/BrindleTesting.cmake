# brindle_test(NAME name LABEL subsystem SOURCES ... [LIBS ...] [ENV VAR=VALUE ...] [TIMEOUT seconds]
#              [WRAPPER command ...])
# One GoogleTest binary, registered as one CTest test carrying its subsystem label,
# so `ctest -L download` runs one area. A WRAPPER command runs the binary (its path is
# appended), e.g. on an X display of its own.
function(brindle_test)
  if(NOT BRINDLE_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS;ENV;WRAPPER" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} brindle_testmain GTest::gtest GTest::gmock)
  add_test(NAME ${T_NAME} COMMAND ${T_WRAPPER} $<TARGET_FILE:${T_NAME}>)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABEL}" TIMEOUT ${T_TIMEOUT})
  if(T_ENV)
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${T_ENV}")
  endif()
endfunction()
