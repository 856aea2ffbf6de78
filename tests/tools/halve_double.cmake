# scvtool halve and scvtool double on a score of six staves in 3/4: halving
# writes 3/8 and a score that loads again with the same staves; doubling
# that gives back the score's dump line for line; a missing argument is
# refused.
# Arguments: -DTOOL=<scvtool> -DSCORE=<score file> -DOUT=<folder>
file(MAKE_DIRECTORY "${OUT}")

include("${CMAKE_CURRENT_LIST_DIR}/run_scvtool.cmake")

function(dump file variable)
  execute_process(COMMAND "${TOOL}" dump "${file}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "scvtool dump ${file}: exit ${rc}")
  endif()
  set(${variable} "${out}" PARENT_SCOPE)
endfunction()

run(0 "6 of 6 staves halved" halve "${SCORE}" "${OUT}/halved.scv")
dump("${OUT}/halved.scv" halved)
if(NOT halved MATCHES "top 3; bot 8;" OR halved MATCHES "top 3; bot 4;")
  message(FATAL_ERROR "3/4 did not become 3/8:\n${halved}")
endif()
run(0 "6 of 6 staves doubled" double "${OUT}/halved.scv" "${OUT}/back.scv")
dump("${SCORE}" original)
dump("${OUT}/back.scv" back)
if(NOT original STREQUAL back)
  message(FATAL_ERROR "halving then doubling changed the score")
endif()
run(2 "usage: scvtool halve FILE OUT" halve "${SCORE}")
