# Test files compiled a few to a unit (tests/CMakeLists.txt): the headers
# they share, GoogleTest's and Qt's above all, are then read once a unit
# instead of once a file.
#
# Test files give their helpers short names in anonymous namespaces, and two
# files may well pick the same one. So each file goes in a namespace of its
# own, named after it (canvas_test.cpp in `unity_canvas_test`), where a
# namespace it opens (`namespace scorefile_test {`) still sees the one of
# that name its headers declare. Every unit of a program first includes,
# outside every namespace, each header any test file of the program
# includes, where the files' own #include lines then find them already read:
# a file sees the same headers whatever unit it falls in, so that a helper
# whose name a header of another file takes fails the build at once, and
# not only once a new file has moved the files between units. A macro a
# file defines is undefined after it.
#
# Two kinds of file stay outside the namespaces:
#   - one that defines a printer or an operator at the start of a line
#     (`void PrintTo(`, `... operator==(`): GoogleTest finds those by the
#     namespace of their type, which the file's own namespace would hide;
#   - one whose #include lies inside an #if, which cannot be read first.
#
# The units are written when the build is configured, and a change to a test
# file configures the build again (a second or so), so that a new #include
# is read first too.

# Reads what the unit needs of the test file SOURCE into <PREFIX>_WRAP (ON
# when it goes in a namespace of its own), <PREFIX>_INCLUDES (as written in
# the unit: a header beside the file by its path from BASE), <PREFIX>_MACROS
# and <PREFIX>_NAMESPACES (those it opens).
function(scorvane_unity_scan source base prefix)
  get_filename_component(folder "${source}" DIRECTORY)
  file(STRINGS "${source}" directives REGEX "^[ \t]*#")
  file(STRINGS "${source}" global REGEX "^(void PrintTo\\(|[A-Za-z_][A-Za-z_:<>&* ]*operator[^ (]*\\()")
  file(STRINGS "${source}" opened REGEX "^namespace [A-Za-z_][A-Za-z0-9_]* {")
  set(wrap ON)
  if(global)
    set(wrap OFF)
  endif()
  set(depth 0)
  set(includes)
  set(macros)
  foreach(line IN LISTS directives)
    if(line MATCHES "^[ \t]*#[ \t]*if")
      math(EXPR depth "${depth} + 1")
    elseif(line MATCHES "^[ \t]*#[ \t]*endif")
      math(EXPR depth "${depth} - 1")
    elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
      if(depth GREATER 0)
        set(wrap OFF)
      endif()
      set(name "${CMAKE_MATCH_2}")
      if(CMAKE_MATCH_1 STREQUAL "<")
        list(APPEND includes "<${name}>")
      elseif(EXISTS "${folder}/${name}")
        file(RELATIVE_PATH name "${base}" "${folder}/${name}")
        list(APPEND includes "\"${name}\"")
      else()
        list(APPEND includes "\"${name}\"")
      endif()
    elseif(line MATCHES "^[ \t]*#[ \t]*define[ \t]+([A-Za-z_][A-Za-z0-9_]*)")
      list(APPEND macros ${CMAKE_MATCH_1})
    endif()
  endforeach()
  set(namespaces)
  foreach(line IN LISTS opened)
    string(REGEX REPLACE "^namespace ([A-Za-z0-9_]*) {.*" "\\1" space "${line}")
    list(APPEND namespaces ${space})
  endforeach()
  list(REMOVE_DUPLICATES macros)
  list(REMOVE_DUPLICATES namespaces)
  set(${prefix}_WRAP ${wrap} PARENT_SCOPE)
  set(${prefix}_INCLUDES "${includes}" PARENT_SCOPE)
  set(${prefix}_MACROS "${macros}" PARENT_SCOPE)
  set(${prefix}_NAMESPACES "${namespaces}" PARENT_SCOPE)
endfunction()

# Writes the units of the test files SOURCES, BATCH files to a unit, as
# <STEM>_0.cpp, <STEM>_1.cpp... (each only when its text changes), and sets
# RESULT to their names. The units name every file by its path from BASE, a
# folder the compiler searches, so that they read the same in every checkout
# (and the compiler cache knows them again).
function(scorvane_unity_sources stem base sources batch result)
  set(includes)   # of every file, first come first
  set(index 0)
  foreach(source IN LISTS sources)
    scorvane_unity_scan("${source}" "${base}" file_${index})
    if(file_${index}_WRAP)
      foreach(include IN LISTS file_${index}_INCLUDES)
        if(NOT include IN_LIST includes)
          list(APPEND includes "${include}")
        endif()
      endforeach()
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
  set(head "// Made by tests/unity.cmake: test files of one program, each in a\n// namespace of its own.\n\n")
  foreach(include IN LISTS includes)
    string(APPEND head "#include ${include}\n")
  endforeach()

  set(units)
  set(text "")
  set(index 0)
  list(LENGTH sources count)
  foreach(source IN LISTS sources)
    get_filename_component(name "${source}" NAME_WE)
    string(MAKE_C_IDENTIFIER "unity_${name}" own)
    file(RELATIVE_PATH path "${base}" "${source}")
    if(file_${index}_WRAP)
      string(APPEND text "\n")
      foreach(space IN LISTS file_${index}_NAMESPACES)
        string(APPEND text "namespace ${space} {}\n")
      endforeach()
      string(APPEND text "namespace ${own} {\n")
      foreach(space IN LISTS file_${index}_NAMESPACES)
        string(APPEND text "namespace ${space} { using namespace ::${space}; }\n")
      endforeach()
      string(APPEND text "#include \"${path}\"\n} // namespace ${own}\n")
    else()
      string(APPEND text "\n#include \"${path}\"\n")
    endif()
    foreach(macro IN LISTS file_${index}_MACROS)
      string(APPEND text "#undef ${macro}\n")
    endforeach()
    math(EXPR index "${index} + 1")
    math(EXPR full "${index} % ${batch}")
    if(full EQUAL 0 OR index EQUAL count)
      list(LENGTH units unit)
      set(output "${stem}_${unit}.cpp")
      file(CONFIGURE OUTPUT "${output}" CONTENT "${head}${text}" @ONLY)
      list(APPEND units "${output}")
      set(text "")
    endif()
  endforeach()
  set(${result} "${units}" PARENT_SCOPE)
endfunction()
