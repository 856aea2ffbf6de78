# The folders are layers: a file may include headers of its own folder and of
# the layers below it, never of a layer above it nor of another folder on its
# own layer. Run as
#   cmake -DSOURCE_DIR=<checkout> -P tests/include_order.cmake
# it lists every include that breaks the order and fails when there is one.
# The README's folder table shows the same order.

cmake_minimum_required(VERSION 3.25)

# Lowest first; folders on one line share a layer and do not include each
# other.
set(LAYERS
  "platform"
  "model"
  "layout"
  "files playback interchange render"
  "window"
  "render/gui"
  "widgets files/gui"
  "dialogs"
  "window/gui"
  "app")

# Upward includes still waiting for their seam; each must go, none may join.
# The horizontal measures lay a chord out before measuring it, and the chord
# layout sits above them; an undo step repaginates; the upbeat test asks
# playback when the first bar line is reached.
set(WAITING
  "model/horizontal_measures.cpp > layout/chord_layout.h"
  "model/undo_ring.cpp > layout/pagination.h"
  "layout/bar_numbers.cpp > playback/performance.h"
  "layout/bar_numbers.cpp > playback/timed_events.h")

if(NOT SOURCE_DIR)
  get_filename_component(SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()

set(folders)
set(rank 0)
foreach(layer ${LAYERS})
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
set(waiting_seen)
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
        if("${source} > ${target}" IN_LIST WAITING)
          list(APPEND waiting_seen "${source} > ${target}")
          continue()
        endif()
        message("${source}: includes ${target}, but ${there}/ is not below ${home}/")
        math(EXPR faults "${faults} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

foreach(entry ${WAITING})
  if(NOT entry IN_LIST waiting_seen)
    message("${entry}: no longer there; take it off the waiting list")
    math(EXPR faults "${faults} + 1")
  endif()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} of ${checked} includes break the layer order")
endif()
message("${checked} includes follow the layer order")
