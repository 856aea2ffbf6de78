# scvtool abc-import on a small tune book: one tune to a named score file,
# opened and saved as the program does it, every tune into a folder (each named by its title,
# a title used twice made unique), refusals for a missing tune, a stave
# size of 0, a tune without music and a missing folder, and the book left as
# it was; the bar-length check of an imported score names its page; chord
# names kept over their notes; every tune of a book whose tunes share a number;
# a bare tempo played and written back in crotchets a minute.
# Arguments: -DTOOL=<scvtool> -DOUT=<folder>
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}/all")

include("${CMAKE_CURRENT_LIST_DIR}/run_scvtool.cmake")

# Line ends of two systems in one book.
set(BOOK "${OUT}/book.abc")
file(WRITE "${BOOK}" "X:1\r\nT:The Kesh\r\nC:Trad.\r\nM:6/8\r\nL:1/8\r\nK:G\r\n|:GAG GAB|ABA ABd|\r\nedd gdd|edB dBA:|\r\n\r\n"
                     "X:2\nT:The Kesh\nM:C|\nK:D\nDEFG ABcd|]\n\n"
                     "X:3\nT:Words\nK:C\nW:some words\nCDEF|\n\n"
                     "X:4\nT:Nothing\nK:C\n")
file(SHA256 "${BOOK}" before)

# The score as the program saves an imported tune it has opened: a text
# score file of that many staves, no longer the importer's file.
function(expect_score file staves)
  execute_process(COMMAND "${TOOL}" load "${file}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "\nkind: text" OR NOT out MATCHES "\nstaves: ${staves}\n"
     OR out MATCHES "importer's file")
    message(FATAL_ERROR "${file} is not an opened score of ${staves} staves:\n${out}${err}")
  endif()
endfunction()

run(0 "2 staves, title \"The Kesh\"" abc-import "${BOOK}" 1 "${OUT}/kesh.scv")
expect_score("${OUT}/kesh.scv" 2)
run(0 "" abc-import "${BOOK}" " 2 " "${OUT}/second.scv" --stave-size 0.3)
expect_score("${OUT}/second.scv" 1)
run(0 "not taken: W" abc-import "${BOOK}" 3 "${OUT}/words.scv")
file(WRITE "${OUT}/short.abc" "X:1\nT:Short\nM:3/4\nL:1/8\nK:C\nCDEF GA|C|CDEF GA|]\n")
run(0 "short.scv: 1 staves" abc-import "${OUT}/short.abc" 1 "${OUT}/short.scv")
run(0 "^Stave 1 bar 2 \\(page 1\\): Mismatch in bar length: 3 crotchets expected, ½ crotchets found\\.\n1 error\\.\n$"
    check "${OUT}/short.scv")

# Chord names stand over their notes once the imported tune is opened and
# neatened: written out again, each comes before the note it came before.
# Two names over one note both stay, the first above.
file(WRITE "${OUT}/lead.abc" "X:1\nT:Lead\nM:4/4\nL:1/8\nK:Bb\n"
                             "\"Bb6\"B2 dB \"Ebmaj7\"G2 BG|\"Cm7\"c2 ec \"F7\"A2 cA|\"Bb\"\"Gm\"B8|]\n")
run(0 "lead.scv: 1 staves" abc-import "${OUT}/lead.abc" 1 "${OUT}/lead.scv")
run(0 "" abc-export "${OUT}/lead.scv" "${OUT}/lead-again.abc")
file(READ "${OUT}/lead-again.abc" again)
if(NOT again MATCHES "\n\"Bb6\"B2 dB \"Ebmaj7\"G2 BG \\| \"Cm7\"c2 ec \"F7\"A2 cA \\| \"Bb\"\"Gm\"B8 \\|]\n")
  message(FATAL_ERROR "the chord names left their notes:\n${again}")
endif()

# A whole-bar rest before the notes of an overfull bar stays before them
# once the score is opened and neatened: they play after it, as written.
file(WRITE "${OUT}/overfull.abc" "X:1\nT:Overfull\nM:4/4\nL:1/8\nK:C\nCDEF GABc|z8 DE|FGAB c4|]\n")
run(0 "overfull.scv: 1 staves" abc-import "${OUT}/overfull.abc" 1 "${OUT}/overfull.scv")
run(0 "bn 1;\n  [0-9]+ note: [^\n]*rest=Y;[^\n]*\n(    [^\n]*\n)*  [0-9]+ note: [^\n]*; p -5;" dump "${OUT}/overfull.scv")

# A line of sixteen bars is imported at a stave size that can be read, in
# staves that fit the page, not as one stave at a size too small to print.
string(REPEAT "CDEF GABc|" 16 sixteen)
file(WRITE "${OUT}/long.abc" "X:1\nT:Long\nM:4/4\nL:1/8\nK:C\n${sixteen}]\n")
run(0 "long.scv: [2-9] staves" abc-import "${OUT}/long.abc" 1 "${OUT}/long.scv")

run(1 "has no tune 9" abc-import "${BOOK}" 9 "${OUT}/none.scv")
run(1 "nothing to import" abc-import "${BOOK}" 4 "${OUT}/none.scv")
run(1 "greater than 0" abc-import "${BOOK}" 1 "${OUT}/none.scv" --stave-size 0)
run(2 "usage: scvtool abc-import" abc-import "${BOOK}" 1)
if(EXISTS "${OUT}/none.scv")
  message(FATAL_ERROR "a refused import wrote a file")
endif()

# Every tune: the second "The Kesh" gets a name of its own; the tune
# without music is reported by its number, title and line, and the exit
# code says so. The list and the messages, on one stream, come whole and in
# the order the tunes are imported.
execute_process(COMMAND "${TOOL}" abc-import "${BOOK}" --all "${OUT}/all" RESULT_VARIABLE rc OUTPUT_VARIABLE all
                ERROR_VARIABLE all)
if(NOT rc EQUAL 1 OR NOT all MATCHES "^1\t[^\n]*/The Kesh\\.SCV\n2\t[^\n]*/The Kesh \\(2\\)\\.SCV\nwarning: [^\n]*Lyric[^\n]*\n3\t[^\n]*/Words\\.SCV\nerror: [^\n]*no music lines[^\n]*\nscvtool abc-import: tune 4 \"Nothing\" \\(line 22\\) not imported\n$")
  message(FATAL_ERROR "--all: exit ${rc}, output not whole or out of order:\n${all}")
endif()
# A folder that is not there is refused once, before any tune, and so is a
# file in its place.
run(1 "^scvtool abc-import: there is no folder ${OUT}/missing\n$" abc-import "${BOOK}" --all "${OUT}/missing")
run(1 "^scvtool abc-import: ${BOOK} is not a folder\n$" abc-import "${BOOK}" --all "${BOOK}")
foreach(name "The Kesh.SCV" "The Kesh (2).SCV" "Words.SCV")
  if(NOT EXISTS "${OUT}/all/${name}")
    message(FATAL_ERROR "--all did not write ${name}")
  endif()
endforeach()
expect_score("${OUT}/all/The Kesh (2).SCV" 1)

# A book whose tunes all carry the number 1, as tune sites export them:
# each is a tune of its own.
set(SAME "${OUT}/same.abc")
# A title's apostrophes, commas, brackets, full stops and quotes stay in its
# file name. A tune of several
# titles is named by its first; the others are its subtitles.
file(WRITE "${SAME}" "X:1\nT:First\nK:G\nGABc|\n\nX:1\nT:Second\nK:D\nDEFG|\n\nX:1\nT:Third\nK:A\nABcd|\n\n"
                     "X:1\nT:O'Carolan's Farewell, Slow Air\nK:Em\nEFGA|\n\n"
                     "X:1\nT:The Set\nT:Jig\nK:D\nDEF|\nT:Reel\nDEFG|\n\n"
                     "X:1\nT:St. Anne's Reel (\"Sets\" 1-2)\nK:D\nDEFG|\n")
file(MAKE_DIRECTORY "${OUT}/same")
run(0 "" abc-import "${SAME}" --all "${OUT}/same")
foreach(name "First.SCV" "Second.SCV" "Third.SCV" "O'Carolan's Farewell, Slow Air.SCV")
  expect_score("${OUT}/same/${name}" 1)
endforeach()
expect_score("${OUT}/same/The Set.SCV" 2)
expect_score("${OUT}/same/St. Anne's Reel (\"Sets\" 1-2).SCV" 1)
# The saved score of several titles keeps its subtitle: its export writes
# both titles, in order.
run(0 "" abc-export "${OUT}/same/The Set.SCV" "${OUT}/set-again.abc")
file(READ "${OUT}/set-again.abc" again)
if(NOT again MATCHES "^X:1\nT:The Set\nT:Jig\nM:")
  message(FATAL_ERROR "the titles of The Set did not come back:\n${again}")
endif()

# An air with a bare tempo plays at that many crotchets a minute in any
# meter, as abc2midi plays it, and its export writes it back so: its MIDI
# file sets 375000 microseconds a crotchet (160 a minute) and no other tempo.
foreach(meter "3/4" "2/2" "6/8")
  string(REPLACE "/" "-" name "air${meter}")
  file(WRITE "${OUT}/${name}.abc" "X:1\nT:Air\nM:${meter}\nL:1/8\nQ:160\nK:G\nGABc dedB|dcBA G4|]\n")
  run(0 "" abc-import "${OUT}/${name}.abc" 1 "${OUT}/${name}.scv")
  run(0 "" midi "${OUT}/${name}.scv" "${OUT}/${name}.mid")
  file(READ "${OUT}/${name}.mid" midi HEX)
  string(REGEX MATCHALL "ff5103......" tempi "${midi}")
  if(NOT tempi STREQUAL "ff510305b8d8")
    message(FATAL_ERROR "the air in ${meter} does not play at 160 crotchets a minute: ${tempi}")
  endif()
  run(0 "" abc-export "${OUT}/${name}.scv" "${OUT}/${name}-again.abc")
  file(READ "${OUT}/${name}-again.abc" again)
  if(NOT again MATCHES "\nQ:1/4=160\n")
    message(FATAL_ERROR "the air in ${meter} is written back at another tempo:\n${again}")
  endif()
endforeach()

file(SHA256 "${BOOK}" after)
if(NOT before STREQUAL after)
  message(FATAL_ERROR "the tune book was changed by the import")
endif()
