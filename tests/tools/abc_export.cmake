# scvtool abc-export: a score written as one ABC tune (tune 1, its header,
# music lines and the creator comment) that abcm2ps, where it is installed,
# reads without errors; the score file is not touched; a file that cannot
# be loaded and wrong arguments are refused.
# Arguments: -DTOOL=<scvtool> -DSCORE=<score file> -DOUT=<folder>
file(MAKE_DIRECTORY "${OUT}")

include("${CMAKE_CURRENT_LIST_DIR}/run_scvtool.cmake")

set(tune "${OUT}/tune.abc")
file(REMOVE "${tune}")
file(SHA256 "${SCORE}" before)
run(0 "[0-9]+ staves written as one ABC tune to " abc-export "${SCORE}" "${tune}")
file(SHA256 "${SCORE}" after)
if(NOT before STREQUAL after)
  message(FATAL_ERROR "scvtool abc-export changed ${SCORE}")
endif()
file(READ "${tune}" text)
if(NOT text MATCHES "^X:1\n(.*\n)?M:[^\n]+\n(.*\n)?K:[^\n]+\n.*[A-Ga-gz][^\n]*\n \n%%abc-creator Scorvane 6 [^\n]+\n$")
  message(FATAL_ERROR "scvtool abc-export wrote no ABC tune:\n${text}")
endif()
if(EXISTS /usr/bin/abcm2ps)
  execute_process(COMMAND /usr/bin/abcm2ps -O - "${tune}" RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR err MATCHES "error")
    message(FATAL_ERROR "abcm2ps does not read the exported tune (exit ${rc}):\n${err}\n${text}")
  endif()
endif()
run(1 "not loaded" abc-export "${OUT}/missing.scv" "${OUT}/missing.abc")
if(EXISTS "${OUT}/missing.abc")
  message(FATAL_ERROR "scvtool abc-export wrote a tune of a score it could not load")
endif()
run(2 "usage: scvtool abc-export FILE OUT.abc" abc-export "${SCORE}")
run(0 "abc-export FILE OUT.abc" --help)
