# scvtool transpose on a score of four staves: by semitones and by an
# interval's name it reports what it did and writes a score that loads again
# with the same staves; a distance beyond two octaves, an unknown interval
# and no distance at all are refused.
# Arguments: -DTOOL=<scvtool> -DSCORE=<score file> -DOUT=<folder>
file(MAKE_DIRECTORY "${OUT}")

include("${CMAKE_CURRENT_LIST_DIR}/run_scvtool.cmake")

run(0 "4 staves transposed by 7 semitones up" transpose "${SCORE}" "${OUT}/up.scv" --interval "perfect 5th UP")
run(0 "staves: 4" load "${OUT}/up.scv")
run(0 "4 staves transposed by 1 semitone down" transpose "${OUT}/up.scv" "${OUT}/down.scv" --semitones -1)
run(0 "staves: 4" load "${OUT}/down.scv")
run(2 "not a distance" transpose "${SCORE}" "${OUT}/none.scv" --semitones 25)
run(2 "not a distance" transpose "${SCORE}" "${OUT}/none.scv" --interval "Fifth")
run(2 "no distance" transpose "${SCORE}" "${OUT}/none.scv" --semitones 0)
run(2 "usage" transpose "${SCORE}" "${OUT}/none.scv")
