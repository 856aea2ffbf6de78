# scvtool reflow on a score of four one-stave systems: the row nearest the
# density asked for is chosen, the result loads again with its staves, and
# a score whose systems differ in size is refused and nothing is written.
# The song book at a larger stave size: the row of its six systems is the
# one preselected, and the third song keeps the page after the break.
# Arguments: -DTOOL=<scvtool> -DSCORE=<score file> -DUNEVEN=<score file> -DSONGS=<score file> -DOUT=<folder>
file(MAKE_DIRECTORY "${OUT}")
file(REMOVE "${OUT}/refused.scv")

include("${CMAKE_CURRENT_LIST_DIR}/run_scvtool.cmake")

run(0 "Currently there are 4 systems; chosen: [0-9]+% \\(2 systems\\).*2 staves in 2 systems"
    reflow "${SCORE}" "${OUT}/reflowed.scv" --density 50)
run(0 "staves: 2" load "${OUT}/reflowed.scv")
run(2 "is not a percentage" reflow "${SCORE}" "${OUT}/none.scv" --density many)
run(1 "All the systems must contain the same number of staves" reflow "${UNEVEN}" "${OUT}/refused.scv")
if(EXISTS "${OUT}/refused.scv")
  message(FATAL_ERROR "a refused reflow wrote ${OUT}/refused.scv")
endif()
run(0 "Currently there are 6 systems; chosen: [0-9]+% \\(6 systems\\) \\[\\*\\].*6 staves in 6 systems on 2 pages"
    reflow "${SONGS}" "${OUT}/songs.scv" --stave-size 0.35)
run(0 "stavesize 350;" decode "${OUT}/songs.scv")
run(2 "is not a stave size in inches" reflow "${SONGS}" "${OUT}/none.scv" --stave-size big)
run(0 "reflow FILE OUT \\[--density N\\] \\[--stave-size INCHES\\]" --help)
