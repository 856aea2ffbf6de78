// Sequences of user actions that the action fuzzer once found failing,
// each shrunk to the shortest that failed, with the fault it showed: each
// plays clean on its start score now, with every rule of the fuzzer held
// after every action (a hang ends the program through the watchdog).
#include "actions/fuzz_run.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

struct FoundSequence {
    const char* start;
    const char* fault;   // what it showed when it was found
    const char* actions;
};

const FoundSequence Found[] = {
    // Seed 12, sequence 44, after 123 actions.
    {"template:SATB choir", "hang: with a symbol in hand, the view followed the pointer to the bottom edge and the caret, put back after each drawing of the symbol, to the top, for ever",
     "key Ctrl+F12\n"
     "move 652,707\n"},
    // By hand, after the one above: the same fight on a later page of a score.
    {"tests/data/two_pages.scv", "hang: the same, on the second page with the symbol mode chosen from the menu",
     "key Ctrl+PgDown\n"
     "key Ctrl+PgDown\n"
     "key PgDown\n"
     "menu Mode > Symbol\n"
     "move 300,21\n"},
    // By hand: the SATB hymn's four staves bound as one system.
    {"tests/data/newcomer/satb_hymn_first_time_bar.scv", "bar-numbers: the Alto, unbound into a system of its own, took the Soprano's bar lines with their numbers 0, 1, 2 after the Soprano's 2",
     "menu Stave > Bind to next stave\n"},
    // Seed 102, sequence 29, after 2 actions.
    {"tests/data/regression/curves.scv", "bar-numbers: Ctrl+Z gave back the bar lines with the numbers they were saved with, 0 where the numbering gives 1",
     "key /\n"
     "key Ctrl+Z [answer Cancel]\n"},
    // Seed 102, sequence 40, after 2 actions.
    {"tests/data/two_pages.scv", "bar-numbers: the same after a click",
     "click 229,345\n"
     "key Ctrl+Z\n"},
    // A new score, by hand: the object in hand stayed in its stave through
    // another mode and went in unseen on the way back to music mode.
    {"new", "undo-step: the note in hand went into the score, with no undo step, on leaving the preview",
     "key C [answer Yes]\n"
     "menu File > Preview\n"
     "menu Block > Align selected objects vertically\n"},
    // Seed 3, sequence 3, after 19 actions.
    {"template:SATB choir", "undo-step: the accidental in hand went in on leaving block mode",
     "key V\n"
     "key F3\n"
     "drag 566,34 589,50\n"},
    // Seed 3, sequence 6, after 55 actions.
    {"template:Voice and piano", "undo-step: the accidental in hand went in on leaving the selection",
     "key S\n"
     "key Shift+F9 [answer No]\n"
     "menu Block > Align selected objects horizontally\n"},
    // Seed 3, sequence 21, after 36 actions.
    {"tests/data/newcomer/satb_hymn_first_time_bar.scv", "undo-step: the note in hand went in on leaving block mode with F7",
     "key B\n"
     "key F3\n"
     "key F7\n"},
    // Seed 3, sequence 23, after 80 actions.
    {"tests/data/notation.scv", "undo-step: the tempo mark in hand went in on leaving the selection",
     "key Shift+F9 [answer Yes]\n"
     "menu Add > Tempo\n"
     "key Esc [answer OK]\n"},
    // Seed 3, sequence 30, after 21 actions.
    {"tests/data/regression/ledger_lines.scv", "undo-step: the clef in hand went in on leaving hairpin mode",
     "key Ctrl+Q\n"
     "key Ctrl+F11\n"
     "key F7 [answer OK]\n"},
    // Seed 3, sequence 40, after 110 actions.
    {"tests/data/two_pages.scv", "undo-step: the accidental in hand went in when the symbol form was cancelled",
     "key #\n"
     "key Ctrl+F12 [answer Cancel]\n"},
    // Seed 3, sequence 1, after 9 actions.
    {"template:Lead sheet", "undo-step: a tool over the whole score ran with the note in hand standing in its stave",
     "key C [answer Cancel]\n"
     "menu Tools > Separate Hyphens in Lyrics\n"
     "key Ctrl+Z [answer Cancel]\n"},
    // Seed 3, sequence 28, after 27 actions.
    {"tests/data/regression/chord_seconds.scv", "undo-step: the edit made with the accidental in hand saved its slot, "
     "and Ctrl+Z gave the accidental back as a placed object",
     "key #\n"
     "menu System > Page Break After\n"
     "key Ctrl+Z [answer Cancel]\n"},
    // Seed 3, sequence 35, after 37 actions.
    {"tests/data/regression/ties.scv", "undo-step: the stave deleted with the accidental in hand came back with it placed",
     "key S\n"
     "key Backspace [answer Yes]\n"
     "menu Stave > Delete this stave [answer Cancel]\n"
     "click 351,20 [answer Cancel]\n"
     "key Shift+E\n"
     "key Ctrl+Z\n"},
    // Seed 101, sequence 4, after 103 actions.
    {"template:Scottish pipes (Great Highland bagpipe)",
     "undo: line mode came in with a note in hand, the line's undo record held the note's reserved slot, and Ctrl+Z "
     "gave the note back as a stored object",
     "key H\n"
     "key F11 [answer Yes]\n"
     "click 914,88\n"
     "click 513,688 [answer OK]\n"
     "right-click 599,582 item 42\n"
     "key Ctrl+Z [answer No]\n"},
    // By hand: the tempo mark that stayed after its Ctrl+Z.
    {"tests/data/notation.scv",
     "undo-step: line mode came in with a tempo mark in hand, and music mode again stored it with no undo step, so "
     "Ctrl+Z took back an older step and the tempo mark stayed",
     "key Ctrl+E [answer OK]\n"
     "key F11\n"
     "key F7\n"
     "key Ctrl+Z\n"},
    // By hand, from a run of seed 1.
    {"tests/data/engraving.scv",
     "undo: Neaten whole score with a clef in hand sorted the clef in among the stored objects and saved it in its undo "
     "record; after Ctrl+Z the clef stood as object 3",
     "key Ctrl+Q\n"
     "key Ctrl+F6\n"
     "menu Stave > Compress Left or right\n"
     "key F7 [answer OK]\n"
     "key Ctrl+Z\n"},
    // By hand: a note typed into a chord and beamed back, then the next
    // note. Drawing the note in hand gathered the chord's beam links onto
    // its end note outside any undo step, so Undo gave back a score with d
    // and b left unbeamed.
    {"new", "undo: after Ctrl+Z the chord's notes were no longer beamed to the quaver before them",
     "key 5\n"
     "key D\n"
     "key Space\n"
     "key B\n"
     "key Backspace\n"
     "key Return\n"
     "key G\n"
     "key Backspace\n"
     "key Space\n"
     "key Ctrl+Z\n"},
    // Shrunk from a fuzz run: a line drawn on a stave whose quaver is beamed
    // to the stave below.
    {"tests/data/regression/beams.scv",
     "undo: the line's undo record held its own stave only, and Ctrl+Z left the beam-back link of the note below "
     "pointing one object on",
     "key F11\n"
     "shift-click 612,126 [answer No]\n"
     "click 176,259\n"
     "key F7\n"
     "key Ctrl+Z\n"},
    // Shrunk from a fuzz run: a whole-score step taken back, then a lyric
    // typed under the lower note of the beam from stave 2 to stave 3.
    {"tests/data/regression/beams.scv",
     "links: Ctrl+Z packed stave 3 while stave 2 was still empty and cut its note's link back up, so the lyric "
     "stored before that note left stave 2's note beaming on to the lyric",
     "click 825,685\n"
     "key Ctrl+Z [answer OK]\n"
     "click 577,390\n"
     "key Ctrl+F9\n"
     "key C\n"
     "key Space\n"},
    // Seed 4242, sequence 886, shrunk: the half bar line dragged past the
    // final one.
    {"tests/data/regression/barline_styles.scv",
     "bar-numbers: the drop numbered the bars with the dragged bar line still at its old index; music mode, "
     "entered after it, packed the stave and left bar number 8 after 9",
     "drag 879,119 917,90\n"},
    // Seed 515, sequence 40, shrunk: the pagination of the load taken back,
    // then New System and its undo.
    {"tests/data/two_pages.scv",
     "undo: Ctrl+Z of New System cut the pages again that the first Ctrl+Z had left uncut, and stave 11 went "
     "from page 1 (sy 1240) to page 2 (sy 63)",
     "key Ctrl+Z\n"
     "menu System > New System\n"
     "key Ctrl+Z\n"},
    // The same pages, a stave deleted and put back.
    {"tests/data/two_pages.scv",
     "undo: Ctrl+Z of Delete this stave cut the pages again that the first Ctrl+Z had left uncut, and stave 11 "
     "went from page 1 (sy 1240) to page 2 (sy 63)",
     "key Ctrl+Z\n"
     "menu Stave > Delete this stave [answer OK]\n"
     "key Ctrl+Z\n"},
    // Shrunk from a fuzz run: the end of the score reached with the object
    // in hand.
    {"template:SATB choir", "undo: after Ctrl+Z stave 5 had lost its F clef",
     "key /\n"
     "key Space\n"
     "key E [answer No]\n"
     "menu Page > End [answer No]\n"
     "key Ctrl+Z [answer OK]\n"},
    // Shrunk from a fuzz run: the next page reached with the object in hand.
    {"tests/data/engraving.scv", "undo: Ctrl+Z after the next page was reached with the note in hand did not give back the score as it was",
     "key Ctrl+F9\n"
     "key F7\n"
     "key E\n"
     "key PgDown\n"
     "key Ctrl+Z [answer Cancel]\n"},
    // Found by the first runs of the x-order check, shrunk: the
    // note in hand went with the insertion point to the next system while
    // its reserved slot stayed behind at the end of stave 1.
    {"tests/data/newcomer/brass_band_march.scv",
     "x-order: the note placed with Space stood at the end of stave 1, after the bar line at x 933",
     "key A\n"
     "key Ctrl+PgDown\n"
     "key Space\n"},
    // Found the same way: a new stave above moved the clef in hand, reserved
    // slot and all, down with its stave into the stave command's undo record.
    {"tests/data/regression/ties.scv",
     "x-order: after Ctrl+Z the clef in hand stood on stave 2 as a stored object after the bar line at x 836",
     "key Ctrl+Q\n"
     "menu Stave > Add new stave above\n"
     "key H\n"
     "key Ctrl+Z\n"},
    // Seed 4242, sequence 79, after 40 actions: a tool's click on another
    // stave made it current with a tempo mark in hand, whose reserved slot
    // stayed behind; Page Bottom then placed it in the new stave's last
    // slot, over the bar line there.
    {"tests/data/texts.scv",
     "x-order: the tempo mark's slot stood on stave 3 after its bar line at x 836, and the mark took stave 1's last bar line",
     "key Shift+F9 [answer Cancel]\n"
     "shift-click 429,399\n"
     "menu Add > Tempo\n"
     "drag 399,38 346,12 [answer OK]\n"
     "menu Page > Page Bottom\n"},
    // Seed 4242, sequence 199, after 105 actions.
    {"tests/data/regression/ties.scv", "x-order: the same with a click of the tool on another stave",
     "drag 342,440 352,406\n"
     "key F11 [answer OK]\n"
     "menu Add > Tempo\n"
     "click 808,77 [answer OK]\n"
     "click 906,67\n"},
    // Seed 4242, sequence 237, after 117 actions: Reflow Music, abandoned,
    // gave back the score with the reserved slot of the object in hand it
    // had dropped.
    {"tests/data/regression/rests_in_voices.scv",
     "x-order: a blank object stood after the last bar line once the reflow was abandoned",
     "key H [answer No]\n"
     "key / [answer OK]\n"
     "menu Tools > Reflow Music [answer No]\n"},
    // Seed 9090, shrunk: edits that move objects in place and only repaint
    // their staves left them out of order.
    {"tests/data/song_book.scv",
     "x-order: Justify system moved a lyric past the next one (x 310 before 307) and left the stave unsorted",
     "menu Bar > Justify system\n"},
    {"tests/data/regression/ties.scv",
     "x-order: Tab moved the note in focus past the bar line after it (x 360 before 330) and left the stave unsorted",
     "move 356,109 [answer Yes]\n"
     "key Tab\n"},
    {"tests/data/song_book.scv",
     "x-order: Ctrl+Right moved the lyric picked from its menu past the next one (x 799 before 792) and left the "
     "stave unsorted",
     "right-click 858,247 item 0\n"
     "key Ctrl+Right [answer Cancel]\n"},
    // Seed 9091, sequence 66, after 71 actions, shrunk.
    {"tests/data/newcomer/school_song_endings_over_empty_bars.scv",
     "undo-step: T turned the lyric's transposable flag on but not its attribute, and the next pack of the stave "
     "turned the attribute on with no undo step",
     "move 742,231\n"
     "key Shift+T\n"
     "click 885,200\n"},
    // Seed 9091, sequence 248, after 80 actions, shrunk.
    {"tests/data/regression/lines_hairpins.scv",
     "undo-step: G on a curve in focus set the Global attribute on its points but not their own global flags, "
     "and the next pack of the stave turned them on with no undo step",
     "menu Mode > Curve\n"
     "click 147,270 [answer OK]\n"
     "key PgUp\n"
     "shift-click 874,594 [answer Cancel]\n"
     "right-click 409,267 item 8 [answer No]\n"
     "click 151,267\n"
     "key G\n"
     "click 531,193\n"},
    // Seed 9090, shrunk.
    {"tests/data/regression/ledger_lines.scv",
     "undo-step: entering music mode packed the current stave and put the chord's upper note before its lower "
     "one, with no undo step",
     "drag 538,640 482,672 [answer Cancel]\n"
     "click 741,88\n"
     "key G [answer Yes]\n"
     "key F9\n"
     "menu Mode > Music\n"},
    // Seed 105, by the agreement check at the end of a sequence.
    {"tests/data/notation.scv", "agreement: a chord name \"%\" was exported bare, a comment to ABC readers, and the "
     "tune read back lost the rest of its first line",
     "key Shift+F9\n"
     "key %\n"
     "key Space\n"},
    // Seed 105, sequence 6, after 150 actions.
    {"template:Voice and piano", "agreement: a note clicked in before the key signature stopped the transposition, "
     "which told the user so, and the check took the refusal for a fault",
     "key D\n"
     "click 115,266\n"},
    // Seed 105, sequence 15, after 150 actions.
    {"tests/data/newcomer/quartet_in_3_4_tidy_rests.scv", "agreement: the note in hand, unfinished in its stave, was "
     "saved for the check with the score, where the program's own Save waits until it is placed or dropped",
     "key F\n"},
    // Seed 4242, sequence 20, after 150 actions.
    {"tests/data/newcomer/satb_carol.scv", "agreement: the soprano, a system of its own, kept the first- and "
     "second-time bars, and the voices of the staves it left wrote them after the system's last bar line",
     "menu Stave > Separate from stave below\n"},
    // Seed 4242, sequence 35, after 150 actions.
    {"tests/data/regression/ties.scv", "agreement: an empty system put in under a tie over a system's end broke "
     "the tie in the score, and the export still tied the note to the one after the empty system",
     "click 249,545\n"
     "menu System > Insert system above\n"},
    // Seed 4242, sequence 59, after 150 actions.
    {"tests/data/newcomer/quartet_page_break.scv", "agreement: the Violin I's opening bar, a quaver short where the "
     "other staves fill it, played as a bar in the score and as an upbeat in its part, and the bar-length check, "
     "taking it for an upbeat too, did not list it",
     "key Ctrl+F6 [answer Yes]\n"
     "right-click 436,73 item 24\n"
     "key 5 [answer OK]\n"},
    // Seed 4242, sequence 153, shrunk.
    {"tests/data/regression/ledger_lines.scv",
     "undo-step: on the small stave, laying a chord out put its notes' heights at the normal gap and the refresh "
     "on going back to music mode at the stave's own, with no undo step",
     "menu Stave > Compress Left or right\n"
     "right-click 658,393 item 32 [answer No]\n"},
    // Seed 4242, sequence 121, shrunk.
    {"tests/data/title_system.scv",
     "undo-step: the Play panel, asking whether the score has tempo marks, gave the title its role and alignment",
     "menu Play > Play\n"},
    // Seed 4242, sequence 274, shrunk.
    {"tests/data/regression/chord_seconds.scv",
     "undo: Ctrl+Z packed the current stave after giving back its record, and the chord a letter had rearranged "
     "came back in another order",
     "key Ctrl+F12\n"
     "click 207,49\n"
     "key Ctrl+Z\n"
     "key C\n"
     "key 0 [answer Yes]\n"
     "key Ctrl+Z\n"},
    // Found by the agreement check at a sequence's end, shrunk.
    {"tests/data/abc_export/lead_sheet.scv", "agreement: an acciaccatura after a bar's last note was exported as a "
     "plain grace group and read back as a cue, a small note that takes its time in the bar",
     "key Shift+A\n"
     "key %\n"
     "drag 595,51 574,57 [answer OK]\n"
     "key Ctrl+Return\n"},
    // Seed 515, sequence 6, after 84 actions: Goto System Number asks again
    // until its text is a whole number, and the fuzzer kept its empty text.
    {"template:Voice and piano", "set-up: a box asking for a number, answered OK with its empty text, came back "
     "until the recorder stopped the run (\"input query repeated without a scripted answer\")",
     "menu Bar > Bar Number\n"},
    // Seed 9090, sequence 237, after 29 actions, shrunk.
    {"tests/data/regression/beams.scv",
     "links: the note in hand, tied back, went with Ctrl+PgDown to the next stave, and the note it was tied to "
     "kept its tie on to the slot it left",
     "click 358,46\n"
     "key G [answer OK]\n"
     "key Shift+T [answer Yes]\n"
     "key Ctrl+PgDown\n"
     "key PgDown\n"},
    // Seed 1, by the links rule, shrunk.
    {"tests/data/engraving.scv",
     "links: laying out the beamed chord a typed note joined gave the chord's beam links to the note's slot but not "
     "to the note in hand, which wrote its slot over without them; Esc then left the next note beamed back to the slot",
     "key Tab [answer No]\n"
     "key G\n"
     "key Esc\n"},
    // Seed 1, sequence 10, after 11 actions, shrunk.
    {"tests/data/engraving.scv",
     "links: the note in hand, holding the beamed chord's links as its end note, became its natural with N and took "
     "them with it: the next note stayed beamed back to the slot the natural then held",
     "key Tab [answer No]\n"
     "key G\n"
     "key N\n"
     "key Esc\n"},
    // Seed 1, sequence 10 again, after the one above was mended.
    {"tests/data/engraving.scv",
     "links: the same note in hand, taken out of the chord by a click, kept the chord's beam links; Esc then dropped "
     "them with it",
     "key Tab [answer No]\n"
     "key G\n"
     "click 274,33\n"
     "key Esc\n"},
    // Seed 1, sequence 30, after 127 actions, shrunk.
    {"tests/data/regression/chord_seconds.scv",
     "undo-step: E put the focus note on its chord's other note and left the stave unpacked; the click that went "
     "back to music mode packed it, deleting the note and moving the others, with no undo step",
     "click 306,133\n"
     "key E\n"
     "shift-click 232,111\n"
     "drag 787,209 824,203 [answer OK]\n"},
    // By hand, after the one above.
    {"tests/data/regression/chord_seconds.scv",
     "undo-step: C took the focus note below its chord's other note; the next click's pack put the two in order, "
     "with no undo step",
     "click 308,131\n"
     "key C [answer Cancel]\n"
     "click 652,129\n"},
    // Found by the action fuzzer; no shorter sequence fails.
    {"tests/data/engraving.scv",
     "undo-step: pipe formatting turned a quaver and a crotchet onto one stem, and laying the chord out gave the "
     "quaver's beam to the crotchet; the refresh of leaving line mode cut it, with no undo step",
     "menu View > With Rulers\n"
     "right-click 553,417 item 1\n"
     "key Shift+Backtab [answer OK]\n"
     "key F11 [answer Cancel]\n"
     "click 81,442 [answer Cancel]\n"
     "key PgDown\n"
     "menu Tools > Format for bagpipe music\n"
     "key PgUp\n"
     "right-click 791,404 item 4 [answer No]\n"},
    // Seed 1, by the agreement check, shrunk: the export wrote the notes and
    // rests that playback sounds as one column one after the other.
    {"tests/data/newcomer/brass_band_march.scv",
     "agreement: a rest put a unit left of a cornet note sounds with it, and the export wrote it before the note, "
     "a crotchet too many in the bar for every voice after",
     "drag 504,55 501,31\n"
     "key Z\n"
     "key Space\n"},
    {"tests/data/newcomer/brass_band_march.scv",
     "agreement: a quaver rest put a unit left of a cornet crotchet, held after it, made playback start the next note "
     "a quaver on, where the export (the rest sounding nothing) played it a crotchet on",
     "key Z\n"
     "drag 504,55 501,31\n"
     "key Z\n"
     "key Space\n"},
    {"tests/data/notation.scv",
     "agreement: a note of a chord made small was exported with its whole chord as one grace group, and the chord's "
     "crotchet lost from the bar",
     "click 360,137\n"
     "key 0\n"},
    {"tests/data/newcomer/quartet_clicked.scv",
     "agreement: the same with a minim rest beside the Violin I's first note: the export wrote the rest after the "
     "note and lost a crotchet against the other voices",
     "key Alt+Right\n"
     "key Shift+Z\n"
     "menu Page > End\n"},
    {"tests/data/newcomer/quartet_in_3_4_tidy_rests.scv",
     "agreement: a note put in a full 3/4 bar of the Violin I made it four crotchets long; the Viola's whole-bar rest "
     "was exported as Z and a crotchet of invisible rest, read back as a semibreve rest and a crotchet",
     "key B [answer No]\n"
     "key Space\n"},
    {"template:SATB choir",
     "agreement: bagpipe music whose tenor stave's octave clef was written [K:clef=treble-8] was read back out of the "
     "pipes' key: a key field of a clef alone ended the pipes' style",
     "menu Tools > Format for bagpipe music\n"
     "key C [answer Yes]\n"
     "key PgUp\n"},
    {"tests/data/newcomer/piano_waltz_inner_voice_triplet_grace_6_8_change.scv",
     "agreement: a chord name \"%\" was exported \"\\%\"; abc2midi took it for a comment all the same and dropped the "
     "rest of the line, the first bars of the melody",
     "key Ctrl+F9\n"
     "key %\n"
     "key Shift+F9\n"
     "key Return\n"},
    {"tests/data/texts.scv",
     "agreement: a bar line put in the flute's third bar made the bar two crotchets long over the cello's dotted "
     "minim; the export filled the flute's bar to the minim's three and every voice after came in a crotchet late",
     "click 822,47 [answer Yes]\n"
     "key /\n"
     "key C\n"
     "menu Bar > Neaten Bars\n"},
    {"tests/data/regression/slurs.scv",
     "agreement: a grace-size rest after a grace note, which takes no time as the score plays, was exported as a "
     "crotchet rest and every note after it came in a crotchet late",
     "key 0\n"
     "key B\n"
     "click 182,110\n"
     "key Z\n"
     "key Tab\n"},
    {"tests/data/systems.scv",
     "agreement: bagpipe music whose top voice changes key was read back out of the pipes' style: the voice's key "
     "field ended it for every voice, and the other voice lost the pipes' sharps",
     "menu Stave > Delete this stave\n"
     "menu Tools > Format for bagpipe music\n"},
    // Seed 1, sequence 32, at the end of its 150 actions.
    {"tests/data/regression/curves.scv",
     "agreement: bagpipe music with an empty system below was read back out of the pipes' style: the empty "
     "stave's key field of no sharps, the tune's last, ended it, and the melody lost the pipes' C sharp",
     "menu System > Insert system below\n"
     "menu Tools > Format for bagpipe music [answer Yes]\n"},
    // Seed 1, sequence 51, at the end of its 150 actions, which shrink to the
    // bagpipe format alone on tests/data/abc_export/anthem.scv; there the
    // stems it turns down also make chords of notes of unequal lengths, which
    // abc2midi plays its own way. The same fault on a hymn of four voices:
    {"tests/data/newcomer/satb_hymn_first_time_bar.scv",
     "agreement: bagpipe music in G was read back with the pipes' C sharp from each voice's second line on: the "
     "voice's key held for its first stave only, and the stave of its next line started without a key signature, "
     "in the pipes' key",
     "menu Tools > Format for bagpipe music\n"},
    // Own seed 921702, sequence 1284, after 140 actions, shrunk.
    {"tests/data/abc_export/lead_sheet.scv",
     "bar-numbers: Bar Maintenance refreshed the numbers with the bar line in hand counted, after the first crotchet "
     "(an upbeat) and again as a bar of its own at the end of the stave; dropped, it left the second stave starting "
     "with bar 4 where the numbering gives 3",
     "key /\n"
     "click 237,238 [answer OK]\n"
     "menu Bar > Bar Maintenance [answer Yes]\n"
     "key PgUp\n"},
    // By hand, after the one above: the same through Renumber barlines and Esc.
    {"tests/data/abc_export/lead_sheet.scv", "bar-numbers: the same, renumbered from the menu and dropped with Esc",
     "key /\n"
     "click 237,238\n"
     "menu Bar > Renumber barlines [answer Yes]\n"
     "key Esc\n"},
    // Seed 921702, sequence 286, after 150 actions.
    {"tests/data/newcomer/satb_hymn_first_time_bar.scv",
     "agreement: a soprano note made small became a grace note of the next, its crotchet kept by the alto's note "
     "under it; the export wrote the grace group before the invisible rest, read back as a cue taking a crotchet "
     "of its own, and the soprano came in a crotchet late",
     "click 448,680\n"
     "move 769,49 [answer OK]\n"
     "key 0\n"},
    // Seed 921702, sequence 100, after 150 actions.
    {"tests/data/newcomer/piano_waltz_inner_voice_triplet_grace_6_8_change.scv",
     "agreement: a bar line put in at the x of the first notes of the right hand stood between them in the stave; "
     "the export wrote the inner voice's note after it and the whole tune came in two crotchets late, where "
     "playback sounds every note at that x before the bar line",
     "key Space\n"
     "key Backspace [answer No]\n"
     "key /\n"
     "key Tab\n"},
    // Seed 921702, sequence 66, after 150 actions.
    {"tests/data/newcomer/satb_hymn_first_time_bar.scv",
     "agreement: the hymn formatted as bagpipe music kept its key of G; read back, each voice's second line showed "
     "no key signature and played in the pipes' two sharps, its Cs a semitone high",
     "menu Tools > Format for bagpipe music [answer Yes]\n"},
    // Seed 921702, sequence 1009, after 54 actions.
    {"tests/data/texts.scv",
     "undo-step: R gave a quaver a tremolo of the one stroke its own beam takes; packing took it away on leaving "
     "block mode, outside any edit",
     "click 682,253\n"
     "key 5 [answer Cancel]\n"
     "key R\n"
     "menu Mode > Block\n"
     "key Esc\n"},
    // Seed 921702, sequence 1023, after 134 actions; this by hand, shorter.
    {"tests/data/newcomer/brass_band_march.scv",
     "undo-step: a stave added above the second system's first stave bound to it and left the system's bar lines "
     "on the stave below it; packing dropped them there on leaving block mode, outside any edit",
     "key Ctrl+PgDown\n"
     "menu Stave > Add new stave above\n"
     "key Down\n"
     "menu Mode > Block\n"
     "key Esc\n"},
    // Shrunk from a fuzz run.
    {"tests/data/regression/beams.scv",
     "undo-step: the note in hand, going in before a note beamed down to the stave below, was timed on a copy of "
     "its stave whose pack renumbered the partner below in the user's stave; the note above lost its beam on, and "
     "F7 packed the note below's link back away outside any edit",
     "menu System > Delete System\n"
     "key A\n"
     "key ~\n"
     "menu Stave > Separate from stave below\n"
     "key Ctrl+Z [answer Cancel]\n"
     "key PgDown\n"
     "key F11\n"
     "key F7\n"},
    // Own seed 5182931, sequence 457, after 150 actions, shrunk.
    {"tests/data/abc_export/anthem.scv",
     "agreement: a key change to G at the end of a system, the next system back in F: the export opened each "
     "voice's next line with [K:F], which the import set after the stave's opening signature in G; neatened, the "
     "bass chord under it took its x, sorted before it and sounded F sharp",
     "key A\n"
     "key / [answer Cancel]\n"
     "key Shift+E [answer OK]\n"
     "key Ctrl+Q\n"
     "key D\n"
     "key 5\n"
     "key Ctrl+Z\n"
     "key Shift+K\n"
     "key G\n"
     "key Space\n"},
    // Own seed 5182931, sequence 797, after 150 actions, shrunk.
    {"tests/data/regression/chord_seconds.scv",
     "agreement: a stem-down chord put in under a stem-up breve made the lone stave hold two voices; the export "
     "wrote the lower as a voice of its own, which the import plays after the upper, and the check held it against "
     "the score played as one voice",
     "move 656,115\n"
     "key 1 [answer Cancel]\n"
     "click 177,126 [answer No]\n"
     "key Ctrl+Right\n"
     "click 698,302\n"
     "key C [answer Yes]\n"
     "key Z\n"
     "key Esc\n"},
    // Own seed 5182931, sequence 480, after 150 actions, shrunk.
    {"tests/data/regression/beams.scv",
     "agreement: a dotted hemidemisemiquaver, written A3/16, was read back as a dotted demisemiquaver, and the "
     "notes after it came in late",
     "key Shift+C [answer OK]\n"
     "key Z [answer Yes]\n"
     "drag 581,689 549,666\n"
     "menu View > With Rulers\n"
     "menu Tools > Strong Repaginate\n"
     "move 398,61\n"
     "key 8\n"},
    // Seed 5182931, sequence 39, shrunk.
    {"tests/data/regression/ties.scv",
     "agreement: a note dragged off its chord to after the other, at a system's end: playback held the note tied "
     "over the break on through the dragged note, the export tied it to the dragged one and struck it again",
     "drag 806,129 866,105\n"},
    // Seed 5182931, sequence 417, shrunk.
    {"tests/data/newcomer/organ_prelude_6_8_pedal_stave_endings_key_change_rall.scv",
     "agreement: a tie over a bar of notes whose stems point down, on a stave of one voice: playback took them for "
     "another voice and held the tied note on under them, the export tied it to the next note",
     "move 474,489\n"
     "key T [answer Cancel]\n"
     "move 622,72 [answer Yes]\n"
     "key . [answer OK]\n"},
    // Seed 5182931, sequence 57, shrunk.
    {"tests/data/newcomer/organ_prelude_6_8_pedal_stave_endings_key_change_rall.scv",
     "agreement: the same, a note put in between a tied pair",
     "click 680,50\n"
     "key G [answer Yes]\n"
     "key Shift+K\n"
     "menu Bar > Neaten Bars\n"},
    // Seed 5182931, sequence 669, shrunk.
    {"tests/data/regression/ties.scv",
     "agreement: a chord tied over the system's end with a rest after it in its bar: playback held it on over the rest "
     "into the next system, the readers struck it again there",
     "key ~\n"
     "click 812,125\n"
     "key Shift+Z\n"
     "key H\n"
     "menu Tools > Format for bagpipe music\n"},
    // Seed 5182931, sequence 259, by the agreement check, shrunk.
    {"tests/data/regression/ledger_lines.scv",
     "agreement: an arpeggio put before a single note was exported as !arpeggio!, which abc2midi carries on to the "
     "next chord and strikes note after note, where the score strikes it at once",
     "key ~\n"
     "key Ctrl+Return\n"},
    // Seed 5182931, sequence 643, by the agreement check, shrunk.
    {"tests/data/newcomer/piano_waltz_inner_voice_triplet_grace_6_8_change.scv",
     "agreement: formatted for bagpipe music, the waltz's dotted minim and crotchet in one column were exported as "
     "the chord [A6c2], whose crotchet abc2midi plays for the minim's length",
     "menu Tools > Format for bagpipe music [answer OK]\n"},
    // Seed 5182931, sequence 219, by the agreement check, shrunk.
    {"tests/data/regression/ties.scv",
     "agreement: a key of one flat put in between a B and the B tied on from it: the export spelt the second B "
     "under the new key, and abc2midi played it B flat where the score holds the B natural",
     "drag 387,27 421,44\n"
     "key F9\n"
     "key 7 [answer OK]\n"
     "key Return\n"
     "key K\n"
     "key Shift+G\n"
     "key Esc\n"},
    // Seed 5182931, sequence 328, by the agreement check, shrunk.
    {"tests/data/newcomer/piano_waltz_inner_voice_triplet_grace_6_8_change.scv",
     "agreement: the waltz's staves separated, its tune of several voices holds a repeat end after a repeat end; "
     "abc2midi passes over it there, where with one voice it repeats from the repeat end before, as the check "
     "heard it",
     "menu Stave > Separate from stave below\n"},
    // Seed 5182931, sequence 938, by the agreement check, shrunk.
    {"tests/data/regression/slurs.scv",
     "agreement: a hemidemisemiquaver and a crotchet left in one column were exported as the chord [f/8g2], whose "
     "crotchet sounds on under the next bar's notes; abc2midi played it for the short note's length",
     "key D\n"
     "key ~\n"
     "menu Bar > Neaten whole score\n"
     "move 330,101\n"
     "key 8\n"
     "key Shift+Backtab\n"},
    // Seed 5182931, sequence 825, after 150 actions.
    {"tests/data/newcomer/quartet_clicked.scv",
     "agreement: Violin I's first note deleted, the score held Violin I back a crotchet while the others played; "
     "its part began with its second note and played every note a crotchet early",
     "right-click 134,84 item 19 [answer No]\n"},
    // Seed 5182931, sequence 1002, after 150 actions.
    {"tests/data/newcomer/organ_prelude_6_8_pedal_stave_endings_key_change_rall.scv",
     "agreement: the same for the left hand and the pedal, after a note put in with C",
     "key C\n"
     "click 179,493\n"
     "key PgUp [answer Yes]\n"},
    // Seed 5182931, sequence 92, after 150 actions.
    {"template:Piano",
     "agreement: the score's only note, a cross head, is silent: Save MIDI wrote no file and said nothing",
     "key D\n"
     "key Ctrl+X [answer Cancel]\n"
     "key Space\n"},
    // Seed 5182931, sequence 20, after 150 actions.
    {"tests/data/newcomer/quartet_page_break.scv",
     "agreement: the cello's only note, made small, is silent while grace notes are not played: its part's MIDI "
     "file was not written",
     "click 234,543 [answer OK]\n"
     "key H\n"
     "key % [answer Yes]\n"
     "menu Page > Top [answer No]\n"},
    // Seed 5182931, sequence 208, after 150 actions.
    {"tests/data/regression/accidental_stacks.scv",
     "agreement: a chord note dragged left of its chord kept the flat that stood before the note column "
     "before it; the export left the flat off, as abc2midi had the letter flat from the E an octave up, and "
     "the import, which holds an accidental for its octave only, played the note natural",
     "drag 342,107 328,90 [answer No]\n"},
    // Seed 5182931, sequence 386, after 150 actions.
    {"tests/data/newcomer/voice_and_b_flat_clarinet_song_two_verses_chords_dc_al_fine.scv",
     "agreement: a minim rest put before the voice's opening bar of rest made the system's first bar six "
     "crotchets after the clarinet's second note; the export ended the bar at the clarinet's last note, two "
     "crotchets early, and the tune came in early from there on",
     "key F11\n"
     "key Ctrl+F6 [answer No]\n"
     "right-click 523,31 item 51\n"
     "key Shift+Z\n"
     "key Space [answer Cancel]\n"},
    // Seed 5182931, sequence 281, after 150 actions.
    {"tests/data/newcomer/brass_band_march.scv",
     "agreement: a cue note was written straight after the note before it on its stave, where the system's "
     "columns start it after another stave's note; the bar read back short",
     "key Ctrl+F12\n"
     "shift-click 243,282\n"
     "menu Tools > Format for bagpipe music [answer OK]\n"
     "menu Add > Time signature\n"
     "key B\n"
     "key J [answer Cancel]\n"
     "key Z [answer No]\n"
     "key E\n"
     "key Space\n"},
    // Seed 5182931, sequence 54, after 150 actions.
    {"tests/data/abc_export/orchestra.scv",
     "agreement: a cue semibreve after the clarinet's last note keeps its own time, but the check's copy of the "
     "system for each voice ended in notes of normal size after it, which made the cue a grace note: the "
     "copy's line came out a bar short",
     "click 455,626\n"
     "key 0\n"
     "key E\n"
     "key Shift+K [answer No]\n"
     "key F\n"
     "key Ctrl+Z [answer Cancel]\n"
     "drag 268,375 261,410\n"
     "menu System > Delete System\n"},
    // Seed 5182931, sequence 232, after 150 actions.
    {"tests/data/abc_export/anthem.scv",
     "agreement: the tenor's second crotchet moved onto the first beat left the stave's upper voice a crotchet "
     "short of its bar; the voice passages, summing lengths only, let the voices meet after the next bar's "
     "minim, and the export wrote the bass's next stem-down note in the upper voice, a crotchet late",
     "move 246,245 [answer Yes]\n"
     "key Shift+Backtab [answer Cancel]\n"},
    // Seed 5182931, sequence 44, after 150 actions.
    {"tests/data/two_pages.scv",
     "agreement: a note left at the x of the bar line after it kept playback from filling the next bar, which "
     "holds nothing; the export wrote the note before the bar line and filled the bar with a bar of invisible "
     "rest, and the tune read back a bar late",
     "click 343,20\n"
     "key Backspace [answer OK]\n"
     "key /\n"
     "key Z\n"
     "key E [answer Yes]\n"
     "key K\n"
     "key Ctrl+Z\n"
     "key Ctrl+Z\n"},
    // Seed 5182931, sequence 719, on the merged code, shrunk.
    {"tests/data/two_pages.scv",
     "agreement: a bar line put in before the system's first notes: the lower stave's part took the empty bar the "
     "timing gives there for a wait and came in two crotchets late",
     "key /\n"
     "key Space\n"},
    // Seed 5182931, sequence 1013, on the merged code, shrunk.
    {"tests/data/newcomer/satb_hymn_first_time_bar.scv",
     "agreement: a rest put in before the Alto's first note: the Alto's part, told to wait only from the system's "
     "first note, played its notes a quaver early",
     "key Z [answer OK]\n"
     "key Space\n"},
    // Seed 7300001, sequence 413, by the agreement check, shrunk.
    {"tests/data/two_pages.scv",
     "agreement: an empty stave put into the opening system, with no time signature of its own, was timed in "
     "bars of 4/4 under the system's 2/4 bars: the check took the system for eight crotchets where it plays six",
     "menu Stave > Add new stave below\n"},
    // Seed 7300001, sequence 31, by the agreement check, shrunk.
    {"tests/data/regression/beams.scv",
     "agreement: a two-note tremolo of minims, its stave a system of its own, plays a minim, but the bar timing "
     "counted the closing note too: the system showed four and a half crotchets and played two and a half",
     "menu Stave > Delete this stave\n"
     "menu Stave > Separate from stave below\n"},
    // Seed 7300001, sequence 24, by the agreement check, shrunk.
    {"tests/data/newcomer/satb_hymn_first_time_bar.scv",
     "agreement: the soprano's dotted minim in the second-time bar made a grace note left the bar empty on its "
     "stave; the check took a whole bar of 4/4 for it where the other voices' dotted minims close the piece",
     "move 444,461 [answer OK]\n"
     "key Alt+Left\n"
     "key %\n"},
    // Seed 7300001, sequence 254, by the agreement check, shrunk.
    {"tests/data/newcomer/satb_hymn_first_time_bar.scv",
     "agreement: a note put in at the x of the opening system's last bar line starts where the bar line stands; "
     "the check measured the bar before up to the next system and took it for five crotchets",
     "key A\n"
     "key End [answer OK]\n"
     "key Space\n"},
    // Seed 7300001, sequence 571, by the agreement check, shrunk.
    {"tests/data/newcomer/quartet_in_f_tidy_rests.scv",
     "agreement: a small note put before the Violin I's first note made the viola's and the cello's whole-bar "
     "rests start at it; the grace note takes no time, and the violins came in a bar late after the rests",
     "key 0\n"
     "key G\n"
     "key Space [answer Yes]\n"},
    // Seed 7300001, sequence 30, by the agreement check, shrunk.
    {"tests/data/regression/barline_styles.scv",
     "agreement: a first-time bar made at a repeat start: the import, justifying the tune's line, moved the wide "
     "bar line by its right edge past the bracket 2 units right of it, and the ending read back opened before the "
     "repeat start",
     "click 453,30 [answer Yes]\n"
     "menu Bar > Make 1st time bar\n"},
    // Seed 7300001, sequence 154, by the agreement check, shrunk.
    {"tests/data/newcomer/quartet_clicked.scv",
     "agreement: a minim put in 3 units before the Violin I's first crotchet sounds with it, and the next note "
     "after the crotchet; the export wrote the chord for the minim's length and the next note a crotchet late",
     "key Ctrl+Home\n"
     "key Shift+G\n"
     "key Space\n"},
    // Seed 7300001, sequences 526 and 379, by the agreement check, shrunk.
    {"tests/data/newcomer/quartet_in_g_minor_clicked.scv",
     "agreement: an empty system put in below the first: the tune is written as before, but the check's reading "
     "of each voice's repeats took the empty system's copy, with no bar line, for the line before the repeat end, "
     "and repeated from the beginning",
     "menu System > Insert system below\n"},
    {"tests/data/newcomer/brass_band_march.scv", "agreement: the same in the march",
     "menu System > Insert system below [answer OK]\n"},
    // Seed 7300001, sequence 243, by the agreement check, shrunk.
    {"tests/data/newcomer/organ_prelude_6_8_pedal_stave_endings_key_change_rall.scv",
     "agreement: a stem-down G put in 3 units before the right hand's A tied over the bar line: playback, the "
     "columns lined up, took the G for the other voice and held the A on; the export, reading the stave as it "
     "stood, took the G for a note between the two and wrote the tie as a slur, and the A was struck again",
     "key G\n"
     "click 688,66\n"
     "key Space\n"},
    // Seed 7300001, sequence 292, by the agreement check, shrunk.
    {"tests/data/newcomer/quartet_clicked.scv",
     "agreement: the quartet reflowed, its staves' notes some units apart in bars that every stave fills: the "
     "check's copy of the system for each voice ended in a column of rests inside the last bar, which kept it "
     "from being timed by values, and the check placed the Violin I's last bar between the Violin II's notes",
     "menu Tools > Reflow Music\n"},
    // Seed 7300001, sequence 525, by the agreement check, shrunk: the same
    // column of rests in a quartet reflowed and edited.
    {"tests/data/newcomer/quartet_in_f_tidy_rests.scv",
     "agreement: the same, the check's copy placing the Violin I's notes of its last bar a crotchet late",
     "menu Tools > Reflow Music\n"
     "key D\n"
     "drag 748,50 782,69\n"
     "key Shift+K\n"
     "key Ctrl+Z\n"
     "key 3 [answer Cancel]\n"
     "key ~ [answer Yes]\n"
     "key A [answer Yes]\n"
     "key Shift+K\n"
     "key F\n"
     "key Ctrl+Z\n"},
    // Seed 7300001, sequence 10, by the agreement check, shrunk.
    {"tests/data/engraving.scv",
     "agreement: the two staves unbound, each a system of its own, the tune holds a repeat start straight after "
     "an end and start; the import reads it as ending the section the end and start began, as abc2midi does in "
     "one voice, but the check let the second start hold",
     "menu Stave > Bind to next stave\n"},
    // Seed 7300001, sequence 76, by the agreement check, shrunk.
    {"tests/data/regression/barline_styles.scv",
     "agreement: a grace minim made a triplet before the first note: the export wrote the tuplet mark before the "
     "grace group, and the note after it was read back as a triplet, a third short",
     "key Shift+G [answer Yes]\n"
     "key 0\n"
     "menu Notes > Make Triplet\n"
     "key Return\n"},
    // Seed 7300001, sequence 156, shrunk.
    {"tests/data/newcomer/quartet_in_3_4_tidy_rests.scv",
     "agreement: a bar line put in the Violin I's first bar after two crotchets made the system's bar two "
     "crotchets long; the Viola's whole-bar rest there was exported as a bar of the meter, and every voice "
     "above waited a crotchet for it",
     "drag 446,9 411,48\n"
     "key Ctrl+F6\n"
     "key /\n"
     "key Space\n"},
    // Seed 7300001, sequence 575, shrunk.
    {"tests/data/newcomer/satb_carol.scv",
     "agreement: a soprano note put in just left of the repeat end, after it in the stave, sounds in the "
     "first-time bar, and the bracket after the repeat end is then no second-time bar but a bar played as "
     "any; the export wrote the note after the repeat end and the bracket as the second-time bar, which "
     "abc2midi skipped",
     "drag 880,37 838,20 [answer No]\n"
     "key F\n"
     "key PgUp\n"},
    // Seed 7300001, sequence 12, shrunk.
    {"tests/data/newcomer/folk_song_3_4_e_minor_voice_violin_cello_two_verses_chords_tie.scv",
     "agreement: a bar line put in at the x of the voice's third note, the voice a system of its own, left an "
     "empty bar that playback passes in no time, the note at its bar line keeping it from being filled; the "
     "export wrote it as a bar of the meter and every voice came in a bar late",
     "key Shift+F9 [answer OK]\n"
     "shift-click 13,133\n"
     "move 689,87 [answer No]\n"
     "menu Tools > Tidy Tools [answer Yes]\n"
     "move 979,21\n"
     "key Ctrl+Z\n"
     "key Return\n"
     "menu Stave > Bind to next stave\n"
     "key F3\n"
     "key F3 [answer Cancel]\n"
     "click 291,28\n"
     "key Shift+Backtab [answer No]\n"
     "move 275,699\n"
     "key /\n"
     "key Shift+A\n"
     "key Ctrl+Q\n"
     "key Ctrl+Z\n"
     "shift-click 637,423 [answer Cancel]\n"},
    // Seed 7300001, sequence 169, shrunk.
    {"tests/data/regression/beams.scv",
     "agreement: a system of two staves opened with a bar line before its first notes; the "
     "export timed the system with that stretch as a bar of rest, as page layout times it, where playback "
     "starts at once, and held the first bar four crotchets too long",
     "menu File > Save\n"
     "key Ctrl+F10 [answer OK]\n"
     "shift-click 23,681\n"
     "menu Stave > Delete this stave [answer OK]\n"
     "key /\n"
     "key N [answer Cancel]\n"
     "key Alt+Right\n"
     "drag 814,17 816,-1 [answer OK]\n"
     "key S\n"
     "key Backspace\n"
     "menu Play > Play System\n"
     "key Tab [answer OK]\n"
     "click 720,26 [answer OK]\n"
     "menu Play > Play this page\n"},
    // Seed 7300001, sequence 175, shrunk.
    {"tests/data/regression/rests_in_voices.scv",
     "agreement: a note put in under a rest of the upper voice of a stave that is a system of its own; playback "
     "started the upper voice's next rest after the note's column, and the export, which timed only systems of "
     "several staves by their columns, wrote it straight after the rest",
     "key Ctrl+F6 [answer No]\n"
     "key Shift+C\n"
     "click 492,83\n"
     "key PgDown\n"},
    // Seed 7300001, sequence 117, after 150 actions.
    {"tests/data/newcomer/school_song_endings_over_empty_bars.scv",
     "agreement: a grace note put in before the Soprano's first note started the first bar: the Glockenspiel's "
     "whole-bar rest went to it and the system played three crotchets of silence before its first beat",
     "key 0\n"
     "key G\n"
     "key Space [answer Yes]\n"},
    // Seed 7300001, sequence 387, after 150 actions.
    {"tests/data/newcomer/quartet_in_f_tidy_rests.scv",
     "agreement: the same after a grace note before Violin I's first note, the bars neatened: the score played "
     "silence before its first beat, and the parts came in two crotchets before it",
     "key 0\n"
     "key E\n"
     "key Space\n"
     "menu Bar > Neaten Bars\n"},
    // Seed 7300001, sequence 434, after 150 actions.
    {"tests/data/newcomer/quartet_in_g_minor_clicked.scv",
     "agreement: a quaver of Violin I's part sounded a tick shorter than in the score: the file rounded the end of "
     "a note of 45.5 ticks as a time, so its length hung on whether it started on an even tick or an odd one",
     "key F [answer Yes]\n"
     "menu Notes > Make Triplet [answer Yes]\n"
     "key Z\n"
     "key Shift+K\n"
     "key Ctrl+Z [answer Cancel]\n"},
    // Seed 7300001, sequence 436, after 150 actions.
    {"tests/data/newcomer/quartet_tidy_rests.scv",
     "agreement: Violin II's third crotchet dragged close after its second sounded on the third beat in the score, "
     "whose staves add up, but with the second in the part, timed alone by where its notes stand, and in the "
     "export, which wrote the two as a chord",
     "menu View > With Rulers [answer Cancel]\n"
     "click 463,633\n"
     "drag 173,140 150,115\n"},
    // Seed 7300001, sequence 129, after 150 actions.
    {"tests/data/regression/rests_in_voices.scv",
     "agreement: a semiquaver A put in with the semiquaver rest at its x, transposed a semitone up, came to the "
     "rest's place; packing took it for a duplicate of the rest and deleted it, and it was missing transposed back",
     "key 6\n"
     "key Shift+E\n"
     "click 342,118\n"
     "key Esc\n"
     "key Backspace\n"
     "key A\n"
     "key Space\n"},
    // Seed 7300001, sequence 92, after 150 actions.
    {"new",
     "agreement: a new score whose only note is an acciaccatura has nothing to play while grace notes are not "
     "played, and Save MIDI rightly wrote no file; the check counted the grace note and awaited one",
     "key Shift+E\n"
     "key %\n"
     "key Return\n"},
    // Seed 7300001, sequence 619, by the agreement check, shrunk.
    {"tests/data/newcomer/quartet_page_break.scv",
     "agreement: the last bar moved down left three crotchets in the violins' first bar over the viola's and "
     "cello's whole-bar rests, which the system plays for those three; the export wrote the rests as bars of the "
     "meter, \"Z\", and filled the violins' bar to four",
     "click 564,178\n"
     "menu Bar > Move last bar down [answer OK]\n"
     "key / [answer Cancel]\n"
     "key B [answer OK]\n"
     "key /\n"
     "key Ctrl+Z\n"},
    // Seed 7300001, sequence 149, shrunk.
    {"tests/data/newcomer/brass_band_march.scv",
     "agreement: the bass's minim dragged from the first-time bar to the end of the bar before it sounds on "
     "into the first-time bar; the export wrote its tied time after the bar line before the first-time mark, "
     "which readers then played on the way to the second time too, a crotchet late from there on",
     "drag 566,379 530,354 [answer OK]\n"},
    // Seed 7300001, sequence 335, shrunk.
    {"tests/data/newcomer/organ_prelude_6_8_pedal_stave_endings_key_change_rall.scv",
     "agreement: a crotchet put in the opening bar of the top stave made the bar four crotchets long; the "
     "pedal's dotted minim, tied on into the next bar, was exported tied and then an invisible rest to the "
     "bar's end, which ended it for readers, and the note it was tied to was struck again",
     "key C\n"
     "drag 274,688 234,715\n"
     "key Return [answer Yes]\n"},
    // Seed 7300002, sequence 445, after 87 actions, shrunk.
    {"tests/data/regression/beams.scv",
     "undo: % made the bass stave's first quaver a grace note, which cut its beam from the treble stave's note "
     "above; the undo record held the bass stave only, and Ctrl+Z left the treble note's half of the beam cut",
     "move 240,372 [answer Yes]\n"
     "key % [answer Yes]\n"
     "key Ctrl+Z [answer OK]\n"},
    // Seed 1, sequence 14, shrunk.
    {"tests/data/newcomer/piano_waltz_inner_voice_triplet_grace_6_8_change.scv",
     "agreement: a second-time bracket made on the left hand's stave, which playback does not read (a system's "
     "repeats are its top stave's), was exported as a first-time bar of the left hand's voice, which readers "
     "skipped the second time through",
     "drag 402,211 375,175\n"
     "menu System > Delete System\n"
     "menu Bar > Make 2nd time bar\n"},
    // Seed 7400001, sequence 30, shrunk.
    {"tests/data/regression/barline_styles.scv",
     "agreement: the top stave's crotchet before a repeat start made a demisemiquaver, the bass's crotchet "
     "under it sounding on; playback went back to where the demisemiquaver ends, not to the bar line where both "
     "staves reach it, and played every repeat with a rest the export does not write",
     "click 346,125\n"
     "key 7\n"},
    // Seed 7400001, sequence 428, shrunk.
    {"tests/data/newcomer/piano_waltz_inner_voice_triplet_grace_6_8_change.scv",
     "agreement: a bar line put after the repeat end that closes the first system left an empty bar, which "
     "playback plays as a bar of rest and the export writes as one; the check, hearing each voice's line after "
     "the one before, made that bar line the repeat start of the next line and so lost the bar",
     "key End\n"
     "key /\n"
     "key #\n"},
    // Seed 7400001, sequence 437, shrunk.
    {"tests/data/newcomer/satb_carol.scv",
     "agreement: formatted for bagpipe music, the piano's last chord, a dotted minim with two minims, had all "
     "its stems down, one voice; the export took the system to end where the chord's minims end and wrote the "
     "chord whole, which read back ended the piano's line a crotchet early, and the bass line after it with it",
     "menu Tools > Format for bagpipe music\n"},
    // Seed 7400001, sequence 698, shrunk.
    {"tests/data/abc_export/lead_sheet.scv",
     "agreement: a bar line put into the last bar left the piece's closing bar empty; closed by the final bar "
     "line, playback gave it no time, where an empty bar lasts a bar: the system showed twelve crotchets and "
     "played eight",
     "click 503,140\n"
     "key PgDown [answer Yes]\n"
     "key / [answer OK]\n"
     "key Shift+A\n"
     "key U\n"
     "key Ctrl+Z [answer Yes]\n"},
    // Seed 7400001, sequence 157, shrunk.
    {"tests/data/newcomer/quartet_in_f_tidy_rests.scv",
     "agreement: the quartet's two systems bound into one, without a time signature; the second violin waits "
     "over the empty bar between the two close bar lines, and its part took two minims for the wait, one "
     "each side of the bar line, which made it play the next bar two crotchets early",
     "click 191,388\n"
     "menu Stave > Bind to next stave\n"},
    // Seed 7400001, sequence 669, shrunk.
    {"tests/data/newcomer/school_song_endings_over_empty_bars.scv",
     "agreement: a second-time bracket put on the first bar, another bracket next: playback refuses the "
     "repeats and the check played the score with none, where the export writes that bracket as a plain bar "
     "and abc2midi plays the first-time and second-time bars after it",
     "menu Bar > Make 2nd time bar [answer Cancel]\n"},
    // Seed 7400001, sequences 668, 530 and 575, shrunk.
    {"tests/data/newcomer/satb_hymn_first_time_bar.scv",
     "agreement: the alto's last crotchet of the first system made a triplet: playback ends the system when that "
     "note ends, a third of a crotchet before the other voices' notes; the export fills the alto's bar to theirs, "
     "and abc2midi started the next line a third of a crotchet later",
     "move 850,190\n"
     "menu Notes > Make Triplet\n"},
    // Seed 7400001, sequence 487, shrunk.
    {"tests/data/newcomer/voice_and_b_flat_clarinet_song_two_verses_chords_dc_al_fine.scv",
     "agreement: a minim rest put in at the voice's closing semibreve of the first system: playback ends the "
     "system when the rest ends, and abc2midi, the voices' bars as long as the semibreve, two crotchets later",
     "click 783,26 [answer No]\n"
     "key Tab\n"
     "key Shift+Z [answer Cancel]\n"
     "key Tab\n"},
    // Seed 7400001, sequence 573, shrunk.
    {"tests/data/newcomer/quartet_page_break.scv",
     "agreement: the violins' last crotchets of the first system end a sixty-fourth before the viola's whole "
     "rest: playback ends the system when they end, and abc2midi, the voices' bars as long as the viola's, when "
     "the rest ends",
     "key 1 [answer OK]\n"
     "menu Bar > Move last bar down\n"
     "drag 532,285 529,316\n"
     "key Shift+C\n"
     "key PgUp\n"},
    // Seed 7400001, sequence 661, shrunk.
    {"tests/data/newcomer/quartet_cues.scv",
     "agreement: a minim flat put in a chord with the violin's crotchet before the next bar's tempo mark: the "
     "export held the minim on into the next bar over no tempo mark, wrote the chord of mixed lengths, and "
     "abc2midi and the import moved on after the minim, a crotchet late",
     "click 699,32\n"
     "key F\n"
     "key Tab [answer OK]\n"
     "key V\n"
     "key 3\n"
     "key Ctrl+Right\n"
     "key Space [answer OK]\n"
     "key Shift+K [answer OK]\n"
     "key Ctrl+Q\n"
     "key Ctrl+Z\n"},
    // Seed 7400001, sequence 24, shrunk.
    {"tests/data/newcomer/satb_hymn_first_time_bar.scv",
     "agreement: a second-time bracket made on the alto stave, which playback does not read below a system's "
     "top, was exported as a first-time bar of the alto's voice, which readers skipped on the second time",
     "key Down\n"
     "menu Bar > Make 2nd time bar\n"},
    // Seed 7400001, sequence 381, shrunk.
    {"tests/data/newcomer/organ_prelude_6_8_pedal_stave_endings_key_change_rall.scv",
     "agreement: a crotchet put in before the first note of the top stave's second bar made the other staves wait "
     "a crotchet at the bar's start; the pedal's dotted minim, tied on into that bar, was exported tied and then "
     "an invisible rest, which ended it for readers, and the note it was tied to was struck again",
     "key D [answer No]\n"
     "click 322,401\n"
     "key Space\n"},
    // Seed 1, sequence 19, shrunk.
    {"tests/data/newcomer/quartet_in_f_tidy_rests.scv",
     "agreement: the viola's whole-bar rest made a breve in a 4/4 bar, after the bar's second column; playback "
     "moves on where the bar's last column ends, but the export held every voice until the breve rest ended, "
     "and the check heard the system end there too",
     "click 664,71\n"
     "key Z\n"
     "key Ctrl+Q\n"
     "key ~\n"
     "key Ctrl+Z\n"
     "click 318,284\n"
     "key 1 [answer Cancel]\n"},
};

TEST(FoundSequences, EachPlaysClean)
{
    for (const FoundSequence& found : Found) {
        SCOPED_TRACE(std::string(found.start) + ": " + found.fault);
        std::string bad;
        const std::vector<UserAction> actions = ParseSequence(found.actions, &bad);
        ASSERT_EQ(bad, "");
        const PlayOutcome outcome =
            PlaySequence(found.start, actions, 60, std::string_view(found.fault).starts_with("agreement"));
        EXPECT_EQ(outcome.fault, "") << outcome.message;
        EXPECT_EQ(outcome.played, int(actions.size()));
    }
}

} // namespace
