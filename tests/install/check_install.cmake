# Installs the built program under a prefix holding a blank and checks what
# a desktop needs: the program, its resource folder with the help pages and sounds, a
# desktop entry whose Exec line quotes the program and passes the score as
# %f, and the MIME type of score files in both letter cases.
#
#   cmake -DBUILD_DIR=... -DPREFIX=... -P check_install.cmake

function(fail message)
  message(FATAL_ERROR "install check: ${message}")
endfunction()

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  fail("cmake --install failed:\n${output}")
endif()

if(NOT EXISTS "${PREFIX}/bin/scorvane" OR IS_DIRECTORY "${PREFIX}/bin/scorvane")
  fail("no program in ${PREFIX}/bin")
endif()
file(GLOB beside_program "${PREFIX}/bin/*")
if(NOT beside_program STREQUAL "${PREFIX}/bin/scorvane")
  fail("the program's folder holds more than the program: ${beside_program}")
endif()
if(NOT IS_DIRECTORY "${PREFIX}/share/scorvane")
  fail("no resource folder share/scorvane")
endif()
if(NOT EXISTS "${PREFIX}/share/scorvane/help/scorvane6/index.html")
  fail("no help pages in share/scorvane/help/scorvane6")
endif()
if(NOT EXISTS "${PREFIX}/share/scorvane/sounds/click.wav")
  fail("no click sound in share/scorvane/sounds")
endif()

set(entry "${PREFIX}/share/applications/scorvane.desktop")
if(NOT EXISTS "${entry}")
  fail("no desktop entry")
endif()
file(STRINGS "${entry}" exec REGEX "^Exec=")
set(wanted "Exec=\"${PREFIX}/bin/scorvane\" %f")
if(NOT exec STREQUAL wanted)
  fail("desktop entry has '${exec}', not '${wanted}'")
endif()
file(READ "${entry}" entry_text)
if(NOT entry_text MATCHES "\nMimeType=application/x-scorvane-score;\n")
  fail("desktop entry does not take score files")
endif()
find_program(validate desktop-file-validate)
if(validate)
  execute_process(COMMAND "${validate}" "${entry}" RESULT_VARIABLE result OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  if(NOT result EQUAL 0 OR output MATCHES "error")
    fail("desktop-file-validate: ${output}")
  endif()
endif()

set(mime "${PREFIX}/share/mime/packages/scorvane.xml")
if(NOT EXISTS "${mime}")
  fail("no MIME type")
endif()
file(READ "${mime}" text)
foreach(part "type=\"application/x-scorvane-score\"" "pattern=\"\\*\\.scv\"" "pattern=\"\\*\\.SCV\"")
  if(NOT text MATCHES "${part}")
    fail("MIME type lacks ${part}")
  endif()
endforeach()

file(REMOVE_RECURSE "${PREFIX}")
message(STATUS "install check: 1 passed, 0 failed")
