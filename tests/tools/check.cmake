# scvtool check: the bar-length check of a whole score prints one line per
# problem bar and their count, or the congratulation; the score file is
# not touched; a file that cannot be loaded and wrong arguments are refused.
# Arguments: -DTOOL=<scvtool> -DSCORE=<score file> -DOUT=<folder>
file(MAKE_DIRECTORY "${OUT}")

include("${CMAKE_CURRENT_LIST_DIR}/run_scvtool.cmake")

# The test score's three faulty bars, in stave order, and nothing else.
set(expected
  "^Stave 2 bar 4 \\(page 1\\): Mismatch in bar length: 3 crotchets expected, 4 crotchets found\\.\n"
  "Stave 3 bar 4 \\(page 1\\): Mismatch in bar length: 4 crotchets expected, 3\\.938 crotchets found\\.\n"
  "Stave 4 bar 2 \\(page 1\\): Mismatch in bar length: 3 crotchets expected, 4 crotchets found\\.\n"
  "3 errors\\.\n?$")
string(CONCAT expected ${expected})

file(SHA256 "${SCORE}" before)
run(0 "${expected}" check "${SCORE}")
# Checking braced staves together finds the same bars in this score.
run(0 "${expected}" check "${SCORE}" --braced)
file(SHA256 "${SCORE}" after)
if(NOT before STREQUAL after)
  message(FATAL_ERROR "scvtool check changed ${SCORE}")
endif()
run(1 "not loaded" check "${OUT}/missing.scv")
run(2 "usage: scvtool check FILE" check)
run(0 "check FILE \\[--braced\\]" --help)
