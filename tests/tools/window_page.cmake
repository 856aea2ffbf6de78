# The commands that lay a score out do it on the page image the score window
# gives the score's page and stave size: the staves of a score 840 pixels
# wide keep that width, where a page image of a window's default size
# narrowed them.
# Arguments: -DTOOL=<scvtool> -DSCORE=<score file, staves 840 wide> -DOUT=<folder>
file(MAKE_DIRECTORY "${OUT}")

include("${CMAKE_CURRENT_LIST_DIR}/run_scvtool.cmake")

set(commands "reflow --density 50" "transpose --semitones 2" "neaten" "tidy" "halve" "double")
foreach(command IN LISTS commands)
  separate_arguments(words UNIX_COMMAND "${command}")
  list(POP_FRONT words name)
  run(0 "" ${name} "${SCORE}" "${OUT}/${name}.scv" ${words})
  execute_process(COMMAND "${TOOL}" decode "${OUT}/${name}.scv" OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  string(REGEX MATCHALL "maxx [1-9][0-9]*" widths "${text}")
  list(REMOVE_DUPLICATES widths)
  if(NOT rc EQUAL 0 OR NOT widths STREQUAL "maxx 840")
    message(FATAL_ERROR "scvtool ${command}: the staves are ${widths} wide, not 840")
  endif()
endforeach()
