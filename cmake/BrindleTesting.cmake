# brindle_test(NAME name SOURCES ... [LIBS ...] [DEFINITIONS ...] [DEPENDS target ...]
#              [ENV VAR=VALUE ...] [TIMEOUT seconds] [RESOURCE_LOCK name] [WRAPPER command ...]
#              [LABEL folder])
# One GoogleTest binary, registered as one CTest test. It carries the label of the top folder
# its sources are in (download/tests/..., tools/testserver/tests/...: `ctest -L download`,
# `ctest -L tools`), so every folder's tests run by its name; LABEL, where given, must name
# that folder. DEFINITIONS are compile definitions of the test's sources (paths of programs
# and files it uses), DEPENDS targets built before it, RESOURCE_LOCK a resource no other test
# holding the same name uses at the same time. A WRAPPER command runs the binary (its path is
# appended), e.g. on an X display of its own.
function(brindle_test)
  if(NOT BRINDLE_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "NAME;LABEL;TIMEOUT;RESOURCE_LOCK" "SOURCES;LIBS;ENV;DEFINITIONS;DEPENDS;WRAPPER" ${ARGN})
  # The folder of its first source: the same wherever (and whenever) the call is made.
  list(GET T_SOURCES 0 first)
  get_filename_component(first "${first}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}" "${first}")
  string(REGEX REPLACE "/.*" "" folder "${folder}")
  if(T_LABEL AND NOT T_LABEL STREQUAL folder)
    message(FATAL_ERROR "brindle_test(${T_NAME}): LABEL ${T_LABEL} in ${folder}/; tests carry their folder's label")
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} brindle_testmain GTest::gtest GTest::gmock)
  if(T_DEFINITIONS)
    target_compile_definitions(${T_NAME} PRIVATE ${T_DEFINITIONS})
  endif()
  if(T_DEPENDS)
    add_dependencies(${T_NAME} ${T_DEPENDS})
  endif()
  add_test(NAME ${T_NAME} COMMAND ${T_WRAPPER} $<TARGET_FILE:${T_NAME}>)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES LABELS "${folder}" TIMEOUT ${T_TIMEOUT})
  if(T_ENV)
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${T_ENV}")
  endif()
  if(T_RESOURCE_LOCK)
    set_tests_properties(${T_NAME} PROPERTIES RESOURCE_LOCK "${T_RESOURCE_LOCK}")
  endif()
endfunction()
