# brindle_setting(VAR default "doc"): the compiled default of one setting, as a cache
# variable so a build can change it (-DVAR=...). The subsystem that owns the setting passes
# it to its code as a compile definition; the settings file overrides it at run time.
# Defaults point at reserved example hosts, never at a real third party.
function(brindle_setting var default doc)
  set(${var} "${default}" CACHE STRING "${doc}")
endfunction()
