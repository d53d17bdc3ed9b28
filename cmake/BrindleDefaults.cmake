# brindle_setting(VAR default "doc" [TARGET target])
# The compiled default of one setting, as a cache variable so a build can change it
# (-DVAR=...). With TARGET, the target's code gets it as the string literal VAR (an interface
# library hands it to whatever links it): the value is the literal's text, so a backslash or
# a quote is written escaped as in C (\\ and \"); a ';' may be written as it is. This is the one
# way a default reaches the code: call it after the target is made. The settings file
# overrides the default at run time. Defaults point at reserved example hosts, never at a
# real third party.
function(brindle_setting var default doc)
  cmake_parse_arguments(S "" "TARGET" "" ${ARGN})
  set(${var} "${default}" CACHE STRING "${doc}")
  if(NOT S_TARGET)
    return()
  endif()
  # A ';' would split the definition as a CMake list: it travels as its octal escape.
  string(REPLACE ";" "\\073" text "${${var}}")
  get_target_property(type ${S_TARGET} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  else()
    set(scope PRIVATE)
  endif()
  target_compile_definitions(${S_TARGET} ${scope} "${var}=\"${text}\"")
endfunction()
