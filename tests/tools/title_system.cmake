# A lead sheet whose first system is an invisible title system of texts, its
# music opening in the next system with a tempo mark (crotchet = 132, the
# score's own tempo left at a fixed 120 as a new score has it) and a
# one-crotchet upbeat in 4/4: the bar check takes the upbeat as one, the
# bar after it is bar 1, the MIDI file starts at 132 with the upbeat three
# crotchets in, and transposing gives the title system no key signature.
# Arguments: -DTOOL=<scvtool> -DSCORE=<score file> -DOUT=<folder>
file(MAKE_DIRECTORY "${OUT}")

include("${CMAKE_CURRENT_LIST_DIR}/run_scvtool.cmake")

run(0 "^Congratulations! No bar length errors found\\.\n?$" check "${SCORE}")
run(0 "\n  6 barl x 174 y 250 style 0 bar 1\n(  [0-9]+ note [^\n]*\n)+  11 barl x 400 y 250 style 0 bar 2\n"
    layout-dump "${SCORE}")

# The conductor track: its text, then the tempo of 132 crotchets a minute
# (454,545 microseconds a crotchet) at time 0.
run(0 "" midi "${SCORE}" "${OUT}/lead.mid")
file(READ "${OUT}/lead.mid" bytes HEX)
if(NOT bytes MATCHES "^4d546864000000060001....00604d54726b........00ff011650726f6475636564206279[0-9a-f]*00ff510306ef91")
  message(FATAL_ERROR "lead.mid does not start at 132 crotchets a minute: ${bytes}")
endif()
# The melody's track: its program at 0, then the upbeat's E flat (key 63)
# after 288 ticks.
if(NOT bytes MATCHES "4d54726b........00c[0-9a-f]0082209[0-9a-f]3f")
  message(FATAL_ERROR "lead.mid does not start its upbeat three crotchets in: ${bytes}")
endif()

run(0 "2 staves transposed by 2 semitones up" transpose "${SCORE}" "${OUT}/up.scv" --semitones 2)
run(0 "stave 1: [^\n]*sname \"Title\"[^\n]* nobj 1;\n  1 ltext:" dump "${OUT}/up.scv")
