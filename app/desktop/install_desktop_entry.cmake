# Run by `cmake --install`: writes the desktop entry with the program's
# installed path in its Exec line. The path is only known now (the prefix
# may be given to the install), and it is quoted as desktop entries want
# it: in double quotes when it holds a blank or another reserved character,
# with ", `, $ and \ escaped; the score to open is passed as %f, a single
# argument however its name is spelled.
#
# Expects SCORVANE_SOURCE_DIR and SCORVANE_BIN_DIR (relative to the prefix)
# and the usual CMAKE_INSTALL_PREFIX and DESTDIR.

set(program "${CMAKE_INSTALL_PREFIX}/${SCORVANE_BIN_DIR}/scorvane")

string(REGEX MATCH "[] \t\n\"'\\\\><~|&;$*?#()`[]" reserved "${program}")
if(reserved)
  string(REPLACE "\\" "\\\\" quoted "${program}")
  string(REPLACE "\"" "\\\"" quoted "${quoted}")
  string(REPLACE "`" "\\`" quoted "${quoted}")
  string(REPLACE "$" "\\$" quoted "${quoted}")
  set(quoted "\"${quoted}\"")
else()
  set(quoted "${program}")
endif()
# The Exec value is itself a string of the desktop entry: its backslashes
# are escaped once more, and a literal % is written %%.
string(REPLACE "\\" "\\\\" SCORVANE_EXEC "${quoted}")
string(REPLACE "%" "%%" SCORVANE_EXEC "${SCORVANE_EXEC}")
string(REPLACE "\\" "\\\\" SCORVANE_TRY_EXEC "${program}")

set(entry "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications/scorvane.desktop")
configure_file("${SCORVANE_SOURCE_DIR}/app/desktop/scorvane.desktop.in" "${entry}" @ONLY)
message(STATUS "Installing: ${entry}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")

# A desktop installed into directly learns of the new type and entry at
# once; packagers (DESTDIR) leave that to the package's own triggers.
if("$ENV{DESTDIR}" STREQUAL "")
  find_program(update_mime update-mime-database)
  if(update_mime)
    execute_process(COMMAND "${update_mime}" "${CMAKE_INSTALL_PREFIX}/share/mime" OUTPUT_QUIET ERROR_QUIET)
  endif()
  find_program(update_desktop update-desktop-database)
  if(update_desktop)
    execute_process(COMMAND "${update_desktop}" "${CMAKE_INSTALL_PREFIX}/share/applications"
                    OUTPUT_QUIET ERROR_QUIET)
  endif()
endif()
