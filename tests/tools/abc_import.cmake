# scvtool abc-import on a small tune book: one tune to a named score file
# of the older format, every tune into a folder (each named by its title,
# a title used twice made unique), refusals for a missing tune, a stave
# size of 0, a tune without music and a missing folder, and the book left as
# it was; the bar-length check of an imported score names its page.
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

# "HDR" + 22-byte records: the header's format word and letter.
function(expect_score file staves)
  file(READ "${file}" head LIMIT 5 HEX)
  string(SUBSTRING "${head}" 0 2 count)
  if(NOT head MATCHES "^..76530.42$" OR NOT count STREQUAL "${staves}")
    message(FATAL_ERROR "${file} is not an imported score of ${staves} staves: ${head}")
  endif()
  file(SIZE "${file}" size)
  math(EXPR rest "${size} % 22")
  if(NOT rest EQUAL 0)
    message(FATAL_ERROR "${file} is not made of 22-byte records: ${size} bytes")
  endif()
endfunction()

run(0 "2 staves, title \"The Kesh\"" abc-import "${BOOK}" 1 "${OUT}/kesh.scv")
expect_score("${OUT}/kesh.scv" 02)
run(0 "" abc-import "${BOOK}" " 2 " "${OUT}/second.scv" --stave-size 0.3)
expect_score("${OUT}/second.scv" 01)
run(0 "not taken: W" abc-import "${BOOK}" 3 "${OUT}/words.scv")
run(0 "importer's file: yes" load "${OUT}/kesh.scv")
file(WRITE "${OUT}/short.abc" "X:1\nT:Short\nM:3/4\nL:1/8\nK:C\nCDEF GA|C|CDEF GA|]\n")
run(0 "short.scv: 1 staves" abc-import "${OUT}/short.abc" 1 "${OUT}/short.scv")
run(0 "^Stave 1 bar 2 \\(page 1\\): Mismatch in bar length: 3 crotchets expected, ½ crotchets found\\.\n1 error\\.\n$"
    check "${OUT}/short.scv")

run(1 "has no tune 9" abc-import "${BOOK}" 9 "${OUT}/none.scv")
run(1 "nothing to import" abc-import "${BOOK}" 4 "${OUT}/none.scv")
run(1 "greater than 0" abc-import "${BOOK}" 1 "${OUT}/none.scv" --stave-size 0)
run(2 "usage: scvtool abc-import" abc-import "${BOOK}" 1)
if(EXISTS "${OUT}/none.scv")
  message(FATAL_ERROR "a refused import wrote a file")
endif()

# Every tune: the second "The Kesh" gets a name of its own; the tune
# without music is reported and the exit code says so.
run(1 "tune 4 not imported" abc-import "${BOOK}" --all "${OUT}/all")
# A folder that is not there is refused before any tune.
run(1 "^scvtool abc-import: ${OUT}/missing is not a folder\n$" abc-import "${BOOK}" --all "${OUT}/missing")
foreach(name "The Kesh.SCV" "The Kesh (2).SCV" "Words.SCV")
  if(NOT EXISTS "${OUT}/all/${name}")
    message(FATAL_ERROR "--all did not write ${name}")
  endif()
endforeach()
expect_score("${OUT}/all/The Kesh (2).SCV" 01)

file(SHA256 "${BOOK}" after)
if(NOT before STREQUAL after)
  message(FATAL_ERROR "the tune book was changed by the import")
endif()
