# One layering probe: the include of `header` compiles with the library's include paths, or (outcome
# "fails") is refused there with exactly "header not found" while it compiles with the paths of a
# library that does see it. So a misspelt probe or a header that does not compile cannot pass as a
# refusal. Variables come from the generated probe_<name>.cmake.
function(compile_probe paths result_var output_var)
  list(TRANSFORM paths PREPEND "-I")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C
                          ${compiler} -std=c++20 -fPIC -fsyntax-only ${paths} ${source}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${result_var} "${result}" PARENT_SCOPE)
  set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

if(outcome STREQUAL "compiles")
  compile_probe("${library_paths}" result output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${header} does not compile with the paths of ${library}:\n${output}")
  endif()
  return()
endif()

compile_probe("${seen_by_paths}" result output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${header} does not compile with the paths of ${seen_by}, which should see it:\n"
                      "${output}")
endif()
compile_probe("${library_paths}" result output)
get_filename_component(source_name ${source} NAME)
string(REGEX REPLACE "([][+.*?()^$|\\\\])" "\\\\\\1" header_pattern "${header}")
string(REGEX REPLACE "([][+.*?()^$|\\\\])" "\\\\\\1" source_pattern "${source_name}")
# GCC and Clang word it differently; either way the error is the probe's own include on line 1.
set(refused "${source_pattern}:1:[0-9]+: fatal error: (${header_pattern}: No such file or directory|'${header_pattern}' file not found)")
if(result EQUAL 0)
  message(FATAL_ERROR "${header} compiles with the paths of ${library}; the layering should refuse it")
elseif(NOT output MATCHES "${refused}")
  message(FATAL_ERROR "${header} with the paths of ${library} fails, but not as not found:\n${output}")
endif()
