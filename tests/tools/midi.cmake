# scvtool midi on a score of four systems: the whole score, a stave, a
# system and a page each give a format 1 file of 96 ticks a crotchet that
# starts with the conductor track's text; the same score gives the same
# bytes twice; ranges beyond the score or of no kind are refused; scvtool
# wav renders the whole score to sound.
# Arguments: -DTOOL=<scvtool> -DSCORE=<score file> -DOUT=<folder>
file(MAKE_DIRECTORY "${OUT}")

include("${CMAKE_CURRENT_LIST_DIR}/run_scvtool.cmake")

# "MThd", 6, format 1, any track count, division 96, then "MTrk", a length
# and the text "Produced by Scorvane 6" at time 0.
function(expect_midi file)
  file(READ "${file}" head LIMIT 48 HEX)
  if(NOT head MATCHES "^4d546864000000060001....00604d54726b........00ff011650726f6475636564206279")
    message(FATAL_ERROR "${file} is not the program's MIDI file: ${head}")
  endif()
endfunction()

run(0 "" midi "${SCORE}" "${OUT}/whole.mid")
expect_midi("${OUT}/whole.mid")
run(0 "" midi "${SCORE}" "${OUT}/again.mid" --range whole)
file(SHA256 "${OUT}/whole.mid" first)
file(SHA256 "${OUT}/again.mid" second)
if(NOT first STREQUAL second)
  message(FATAL_ERROR "the same score gave two different MIDI files")
endif()
foreach(range stave:1 system:2 page:1)
  string(REPLACE ":" "_" name "${range}")
  run(0 "" midi "${SCORE}" "${OUT}/${name}.mid" --range ${range} --play-mode)
  expect_midi("${OUT}/${name}.mid")
endforeach()
run(2 "the score has no system 5" midi "${SCORE}" "${OUT}/none.mid" --range system:5)
run(2 "bars:2 is not a range" midi "${SCORE}" "${OUT}/none.mid" --range bars:2)
run(2 "usage: scvtool midi" midi "${SCORE}")
if(EXISTS "${OUT}/none.mid")
  message(FATAL_ERROR "a refused range wrote a file")
endif()

# scvtool wav renders the whole score's file to a 16-bit stereo WAV file of
# some seconds, leaving no MIDI file behind.
run(0 "" wav "${SCORE}" "${OUT}/whole.wav")
file(READ "${OUT}/whole.wav" head LIMIT 44 HEX)
if(NOT head MATCHES "^52494646........57415645666d74201000000001000200")
  message(FATAL_ERROR "whole.wav is not a stereo PCM WAV file: ${head}")
endif()
file(SIZE "${OUT}/whole.wav" size)
if(size LESS 1764044)
  message(FATAL_ERROR "whole.wav holds less than ten seconds: ${size} bytes")
endif()
if(EXISTS "${OUT}/whole.wav.mid.part")
  message(FATAL_ERROR "scvtool wav left its MIDI file behind")
endif()
run(2 "usage: scvtool wav" wav "${SCORE}")
