# scvtool mro on the hand-made recognition outputs: the full page gives a
# score of three staves that loads again, with the invented stave to be
# deleted; a damaged output and a missing file write nothing.
# Arguments: -DTOOL=<scvtool> -DDATA=<tests/data/recognition> -DOUT=<folder>
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")

include("${CMAKE_CURRENT_LIST_DIR}/run_scvtool.cmake")

run(0 "3 staves, 38 objects, stave size 0.213 in, portrait\nthen: DELSTAVE 3\nthen: FIXUPNOTEALIGNMENT" mro "${DATA}/full.mro" "${OUT}/full.scv")
run(0 "staves: 3" load "${OUT}/full.scv")
run(0 "1 staves, 6 objects" mro "${DATA}/minimal.mro" "${OUT}/minimal.scv")
run(0 "staves: 1" load "${OUT}/minimal.scv")

file(READ "${DATA}/minimal.mro" minimal)
string(REPLACE "size 64" "size 0" sizeless "${minimal}")
file(WRITE "${OUT}/sizeless.mro" "${sizeless}")
run(1 "Recognition output is damaged" mro "${OUT}/sizeless.mro" "${OUT}/sizeless.scv")
run(1 "interpretation output not found" mro "${OUT}/missing.mro" "${OUT}/missing.scv")
if(EXISTS "${OUT}/sizeless.scv" OR EXISTS "${OUT}/missing.scv")
  message(FATAL_ERROR "scvtool mro wrote a score from a damaged or missing output")
endif()
run(2 "usage" mro "${DATA}/full.mro")
