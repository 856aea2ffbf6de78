# scvtool and the program started without a home folder (HOME unset), their
# own folders named by XDG_CONFIG_HOME and XDG_DATA_HOME: with TMPDIR naming
# a folder that does not exist they neither abort nor fail, and with TMPDIR
# naming a folder shared with everyone they leave nothing in it.
# Arguments: -DTOOL=<scvtool> -DPROGRAM=<scorvane> -DOUT=<folder>
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}/config" "${OUT}/data" "${OUT}/shared" "${OUT}/runtime")
execute_process(COMMAND chmod 1777 "${OUT}/shared")
execute_process(COMMAND chmod 0700 "${OUT}/runtime")
file(WRITE "${OUT}/tune.abc" "X:1\nT:Homeless\nM:4/4\nK:C\nCDEF|GABc|\n")

foreach(temporary "${OUT}/missing" "${OUT}/shared")
  set(environment --unset=HOME --unset=SCORVANE_CONFIG_DIR --unset=SCORVANE_DATA_DIR "TMPDIR=${temporary}"
      "XDG_CONFIG_HOME=${OUT}/config" "XDG_DATA_HOME=${OUT}/data" "XDG_CACHE_HOME=${OUT}/cache"
      "XDG_RUNTIME_DIR=${OUT}/runtime")
  file(REMOVE "${OUT}/tune.scv")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment} "${TOOL}" abc-import "${OUT}/tune.abc" 1 "${OUT}/tune.scv"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT EXISTS "${OUT}/tune.scv")
    message(FATAL_ERROR "scvtool abc-import with TMPDIR=${temporary} and no HOME: exit ${rc}\n${out}${err}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment} SCORVANE_QUIT_AFTER_START=1 QT_QPA_PLATFORM=offscreen
                          "${PROGRAM}" "${OUT}/tune.scv"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the program with TMPDIR=${temporary} and no HOME: exit ${rc}\n${out}${err}")
  endif()
  if(EXISTS "${OUT}/missing")
    message(FATAL_ERROR "the missing temporary folder was made")
  endif()
  file(GLOB left "${OUT}/shared/*" "${OUT}/shared/.*")
  if(left)
    message(FATAL_ERROR "files were left in the shared temporary folder: ${left}")
  endif()
endforeach()
