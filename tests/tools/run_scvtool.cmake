# run(EXPECTED_RC EXPECTED_OUTPUT ARGS...): runs scvtool (${TOOL}) with the
# arguments and stops the test when its exit code differs or its output
# (standard output and errors together) does not match the pattern.
function(run expected_rc expected_output)
  execute_process(COMMAND "${TOOL}" ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL expected_rc)
    message(FATAL_ERROR "scvtool ${ARGN}: exit ${rc}, expected ${expected_rc}\n${out}${err}")
  endif()
  if(NOT "${out}${err}" MATCHES "${expected_output}")
    message(FATAL_ERROR "scvtool ${ARGN}: output does not match \"${expected_output}\":\n${out}${err}")
  endif()
endfunction()
