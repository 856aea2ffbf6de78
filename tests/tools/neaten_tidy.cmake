# scvtool neaten and scvtool tidy on a score of four systems: each reports
# what it did, writes a score that loads again with the same staves, and a
# system number beyond the score is refused.
# Arguments: -DTOOL=<scvtool> -DSCORE=<score file> -DOUT=<folder>
file(MAKE_DIRECTORY "${OUT}")

include("${CMAKE_CURRENT_LIST_DIR}/run_scvtool.cmake")

run(0 "4 of 4 systems neatened" neaten "${SCORE}" "${OUT}/neatened.scv")
run(0 "staves: 4" load "${OUT}/neatened.scv")
run(0 "1 of 1 systems neatened" neaten "${SCORE}" "${OUT}/second.scv" --system 2)
run(2 "the score has systems 1 to 4" neaten "${SCORE}" "${OUT}/none.scv" --system 5)
run(0 "empty bars filled.*system starts aligned" tidy "${SCORE}" "${OUT}/tidied.scv")
run(0 "staves: 4" load "${OUT}/tidied.scv")
