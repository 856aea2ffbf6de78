# scvtool parts: every part of a score goes into the folder as a score file
# of its own named after the score and the part, the score file is not
# touched, an existing part file is replaced; a file that cannot be loaded,
# a folder that is not there and wrong arguments are refused.
# The parts of the shipped string quartet template load without an error.
# Arguments: -DTOOL=<scvtool> -DSCORE=<score file> -DOUT=<folder>
#            -DTEMPLATE=<the string quartet template>
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")

include("${CMAKE_CURRENT_LIST_DIR}/run_scvtool.cmake")

file(SHA256 "${SCORE}" before)
get_filename_component(stem "${SCORE}" NAME_WE)
file(WRITE "${OUT}/${stem} (Stave 1).SCV" "old")
run(0 "Preparing extraction\nExtracting \"Stave 1\" part\n  \\.\\.\\. completed\n" parts "${SCORE}" "${OUT}")
file(SHA256 "${SCORE}" after)
if(NOT before STREQUAL after)
  message(FATAL_ERROR "scvtool parts changed ${SCORE}")
endif()
file(GLOB parts RELATIVE "${OUT}" "${OUT}/*")
if(NOT parts STREQUAL "${stem} (Stave 1).SCV")
  message(FATAL_ERROR "scvtool parts wrote: ${parts}")
endif()
file(READ "${OUT}/${stem} (Stave 1).SCV" part LIMIT 40)
if(NOT part MATCHES "^SV#6")
  message(FATAL_ERROR "the part file is not a score file: ${part}")
endif()
# The part file is marked as a part.
run(0 "xtst 2;" decode "${OUT}/${stem} (Stave 1).SCV")

file(MAKE_DIRECTORY "${OUT}/quartet")
run(0 "Extracting \"Cello\" part" parts "${TEMPLATE}" "${OUT}/quartet")
file(GLOB quartet "${OUT}/quartet/*")
list(LENGTH quartet count)
if(NOT count EQUAL 4)
  message(FATAL_ERROR "scvtool parts wrote ${count} parts of the string quartet: ${quartet}")
endif()
foreach(part IN LISTS quartet)
  run(0 "staves: 1\n.*messages: 0" load "${part}")
endforeach()

run(1 "not loaded" parts "${OUT}/missing.scv" "${OUT}")
run(1 "not a folder" parts "${SCORE}" "${OUT}/missing")
run(2 "usage: scvtool parts FILE OUTDIR" parts "${SCORE}")
run(0 "parts FILE OUTDIR" --help)
