# What scvtool and the program load when they start, and the drawing
# commands that scvtool hands to scvtool-draw: the engine commands' program
# needs no Qt, neither program needs FluidSynth or SANE (they are loaded
# when first used), and a drawing command run through scvtool behaves as
# it always did, arguments, output and exit code.
# Arguments: -DTOOL=<scvtool> -DPROGRAM=<scorvane> -DSCORE=<score file> -DOUT=<folder>
file(MAKE_DIRECTORY "${OUT}")

include("${CMAKE_CURRENT_LIST_DIR}/run_scvtool.cmake")

function(needed binary forbidden)
  execute_process(COMMAND readelf -d "${binary}" RESULT_VARIABLE rc OUTPUT_VARIABLE dynamic)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "readelf -d ${binary} failed")
  endif()
  foreach(library ${forbidden})
    if(dynamic MATCHES "NEEDED[^\n]*${library}")
      message(FATAL_ERROR "${binary} needs ${library} at start-up:\n${dynamic}")
    endif()
  endforeach()
endfunction()

needed("${TOOL}" "libQt6;libfluidsynth;libsane")
needed("${PROGRAM}" "libfluidsynth;libsane")

file(REMOVE "${OUT}/page.png")
run(0 "page.png: page 1 of [0-9]+, [0-9]+ x [0-9]+ pixels" render "${SCORE}" 1 "${OUT}/page.png")
if(NOT EXISTS "${OUT}/page.png")
  message(FATAL_ERROR "scvtool render wrote no page.png")
endif()
run(0 "^pages [0-9]+ staves [0-9]+\npage 1\n" layout-dump "${SCORE}")
run(2 "usage: scvtool render FILE PAGE OUT.png" render "${SCORE}")
run(1 "missing.scv" render "${OUT}/missing.scv" 1 "${OUT}/missing.png")
run(2 "unknown command \"paint\"" paint)
run(0 "render FILE PAGE OUT.png \\[--print\\]" --help)
