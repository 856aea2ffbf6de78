# scvtool check: the bar-length check of a whole score prints one line per
# problem bar and their count, or the congratulation; the score file is
# not touched; a file that cannot be loaded and wrong arguments are refused.
# Arguments: -DTOOL=<scvtool> -DSCORE=<score file> -DOUT=<folder>
file(MAKE_DIRECTORY "${OUT}")

include("${CMAKE_CURRENT_LIST_DIR}/run_scvtool.cmake")

file(SHA256 "${SCORE}" before)
run(0 "(Stave [0-9]+ bar [0-9]+ \\(page [0-9]+\\): [^\n]*\n)*([0-9]+ errors?\\.|Congratulations! No bar length errors found\\.)" check "${SCORE}")
run(0 "errors?\\.|Congratulations" check "${SCORE}" --braced)
file(SHA256 "${SCORE}" after)
if(NOT before STREQUAL after)
  message(FATAL_ERROR "scvtool check changed ${SCORE}")
endif()
run(1 "not loaded" check "${OUT}/missing.scv")
run(2 "usage: scvtool check FILE" check)
run(0 "check FILE \\[--braced\\]" --help)
