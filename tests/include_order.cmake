# The folders are layers: a file may include headers of its own folder and of
# the layers below it, never of a layer above it nor of another folder on its
# own layer. Run as
#   cmake -DSOURCE_DIR=<checkout> -P tests/include_order.cmake
# it lists every include that breaks the order and fails when there is one.
# The order is in cmake/layers.cmake; the README's folder table shows it too.

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  get_filename_component(SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()
include(${SOURCE_DIR}/cmake/layers.cmake)

set(folders)
set(rank 0)
foreach(layer ${SCORVANE_LAYERS})
  string(REPLACE " " ";" members "${layer}")
  foreach(folder ${members})
    list(APPEND folders ${folder})
    set(rank_${folder} ${rank})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()
# Longest names first, so that render/gui/x.h belongs to render/gui, not render.
list(SORT folders COMPARE STRING ORDER DESCENDING)

# The layer folder a path lies in ("" when none).
function(folder_of path result)
  foreach(folder ${folders})
    string(LENGTH "${folder}/" length)
    string(SUBSTRING "${path}" 0 ${length} head)
    if(head STREQUAL "${folder}/")
      set(${result} ${folder} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${result} "" PARENT_SCOPE)
endfunction()

set(faults 0)
set(checked 0)
foreach(folder ${folders})
  file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
    ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  foreach(source ${sources})
    folder_of(${source} home)
    if(NOT home STREQUAL folder)
      continue() # a file of a subfolder that is a layer of its own
    endif()
    file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" target "${line}")
      math(EXPR checked "${checked} + 1")
      if(NOT target MATCHES "/")
        continue() # beside the including file
      endif()
      folder_of(${target} there)
      if(there STREQUAL "")
        message("${source}: includes ${target}, which lies in no layer")
        math(EXPR faults "${faults} + 1")
      elseif(NOT there STREQUAL home AND NOT rank_${there} LESS rank_${home})
        message("${source}: includes ${target}, but ${there}/ is not below ${home}/")
        math(EXPR faults "${faults} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} of ${checked} includes break the layer order")
endif()
message("${checked} includes follow the layer order")
