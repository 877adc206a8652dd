# Refuses an include in src/ or sim/ that climbs out of its folder ("../link/port.h") or starts at
# the root: such a path reaches any folder, round the include paths that keep the layers apart.
# cmake -DROOT=<source tree> -P check_includes.cmake
if(NOT ROOT)
  message(FATAL_ERROR "check_includes.cmake: ROOT not given")
endif()

# A climbing step is ".." as a whole path component; "a..b.h" is an ordinary name.
set(climbing_path "[<\"](/|\\.\\./|\\.\\.[>\"]|[^>\"]*/\\.\\./|[^>\"]*/\\.\\.[>\"])")
set(climbing_include
    "(^[ \t]*#[ \t]*(include|include_next|import)[ \t]*${climbing_path})|(__has_include(_next)?[ \t]*\\([ \t]*${climbing_path})")

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${ROOT}
     ${ROOT}/src/*.h ${ROOT}/src/*.hpp ${ROOT}/src/*.cpp ${ROOT}/src/*.cc
     ${ROOT}/sim/*.h ${ROOT}/sim/*.hpp ${ROOT}/sim/*.cpp ${ROOT}/sim/*.cc)
list(SORT files)
set(refused "")
foreach(file IN LISTS files)
  # A quick look first; only a file with a hit is read line by line for the line numbers.
  file(STRINGS ${ROOT}/${file} hits REGEX "${climbing_include}")
  if(NOT hits)
    continue()
  endif()
  file(READ ${ROOT}/${file} text)
  # Characters a CMake list treats specially stand in for themselves before splitting at lines.
  string(REPLACE "\\" "<bs>" text "${text}")
  string(REPLACE ";" "<semi>" text "${text}")
  string(REPLACE "[" "<lsb>" text "${text}")
  string(REPLACE "]" "<rsb>" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "${climbing_include}")
      string(STRIP "${line}" shown)
      string(REPLACE "<bs>" "\\" shown "${shown}")
      string(REPLACE "<semi>" ";" shown "${shown}")
      string(REPLACE "<lsb>" "[" shown "${shown}")
      string(REPLACE "<rsb>" "]" shown "${shown}")
      string(APPEND refused "  ${file}:${number}: ${shown}\n")
    endif()
  endforeach()
endforeach()

if(refused)
  message(FATAL_ERROR
          "An include climbs out of its folder or starts at the root, round the layering:\n"
          "${refused}"
          "Include by the layer's own path (\"link/port.h\"), where the layering allows it.")
endif()
