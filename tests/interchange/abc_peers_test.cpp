// Our ABC import and export against abc2midi and abcm2ps, run from the
// machine's packages: the tunes of their example books imported and played
// note for note as abc2midi plays them.

#include "abc_peers.h"

#include "platform/paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using abc_peers::WhyLeftOut;

// Puts a fixed five-line header before the given music. K: stands last because in ABC that field
// closes the header and what follows is the tune body; L:1/8 makes a bare letter a quaver. An
// empty list gives a tune of header lines alone, which the "no music" case below relies on. Lines
// passed in may still be fields or directives, such as "V:1" or "%%MIDI ratio 2 1".
std::vector<std::string> Tune(std::initializer_list<const char*> music)
{
    std::vector<std::string> lines = {"X:1", "T:Test", "M:4/4", "L:1/8", "K:G"};
    lines.insert(lines.end(), music.begin(), music.end());
    return lines;
}

// Checks the filter by itself: WhyLeftOut gets the lines of a tune and answers with a reason, or
// with an empty string when the tune can be compared. Nothing is imported or played here, so the
// test needs neither abc2midi nor abcm2ps and has no skip.
TEST(AbcPeers, TunesAreLeftOutOfTheComparisonForWhatEitherProgramReadsItsOwnWay)
{
    struct Case {
        std::vector<std::string> tune;
        std::string reason;   // the start of the reason; empty: compared
    };
    // Many left-out tunes have a compared one of nearly the same spelling, which marks the border
    // between them: "+p+" is a decoration both read but "+GB+" is not, "_/" passes but "_3/2" does
    // not, "{g}" passes but "{^g}" does not. The T of "Trill here" and the T after % must not
    // count as ornaments, as they stand in a quoted text and a comment. Cases that need another
    // header, such as K:HP or P:AB, spell out all their lines instead of calling Tune.
    const std::vector<Case> cases = {
        {Tune({"|: GABc dedB | \"Em\"e2 (3efg !p!f2 d2 :|", "[1 G4 z4 |]"}), ""},
        {Tune({"GABc- \\", "cBAG |]"}), ""},
        {Tune({"GABc dedB |", "|: .G>A !fermata!B2 [GBd]4 |]"}), ""},
        {Tune({"GABc-|", "cBAG |]"}), ""},
        {Tune({"GABc dedB | G8-|]"}), ""},
        {Tune({"V:1", "GABc dedB |]"}), "voices (V:)"},
        {Tune({"GABc dedB |]", "w: la la la"}), "lyrics"},
        {{"X:1", "P:AB", "K:G", "P:A", "GABc |]"}, "parts (P:)"},
        {Tune({"%%MIDI program 1", "%%MIDI gchord fcc", "%%scale 0.8", "GABc |]"}), ""},
        {Tune({"%%MIDI drum dzd 65 50", "GABc |]"}), "the directive %%MIDI drum"},
        {Tune({"%%MIDI ratio 2 1", "GABc |]"}), "the directive %%MIDI ratio"},
        {Tune({"%%temperament +00 -06", "GABc |]"}), "the directive %%temperament"},
        {{"X:1", "K:HP", "GABc |]"}, "the highland-pipe key"},
        // The import reads transpose= as the stave's transposition.
        {{"X:1", "K:G transpose=-2", "GABc |]"}, ""},
        {{"X:1", "K:G octave=1", "GABc |]"}, "the key word octave="},
        {Tune({"TGABc |]"}), "the ornament T"},
        {Tune({"~GABc |]"}), "the ornament ~"},
        {Tune({"!trill!GABc |]"}), "the ornament !trill!"},
        {Tune({"!crescendo(!GABc |]"}), "the decoration !crescendo(!"},
        {Tune({"GABc dedB|! G8 |]"}), ""},
        {Tune({"GABc dedB|! G8 |! !fermata!c8 |]"}), "a line break (\"!\") before another \"!\""},
        {Tune({"+fermata+GABc +p+d |]"}), ""},
        {Tune({"+GB+ABc |]"}), "the decoration +GB+"},
        {Tune({"_/GABc ^/d |]"}), ""},
        {Tune({"_3/2GABc |]"}), "a microtone accidental"},
        {Tune({"{g}GABc {/g}d{gd}e |]"}), ""},
        {Tune({"{^g}GABc |]"}), "an accidental on a grace note"},
        {{"X:1", "R:Hornpipe", "K:G", "GABc |]"}, "the rhythm hornpipe"},
        {Tune({"GABc & dedB |]"}), "a voice overlay"},
        {Tune({"[Q:1/4=80]GABc |]"}), "the inline field [Q:]"},
        {Tune({"\"Trill here\" GABc |] % T in a comment"}), ""},
        {Tune({}), "no music"},
    };
    for (const Case& c : cases) {
        const std::string reason = WhyLeftOut(c.tune);
        // The two kinds of case need separate checks. A prefix check with an empty expected reason
        // would compare substr(0, 0), which is empty for whatever WhyLeftOut returned, and so
        // would pass every time. For the others only the start is compared, so the rest of a
        // reason can be reworded without touching this table.
        if (c.reason.empty())
            EXPECT_EQ(reason, "") << c.tune.back();
        else
            EXPECT_EQ(reason.substr(0, c.reason.size()), c.reason) << c.tune.back();
    }
}

// Fixes the tolerances of NoteDifferences with hand-made notes. A note is written as onset, key
// and length, with onset and length in crotchets, and an optional fourth value bends the key by a
// part of a semitone. The first member of MidiNotes is an error text and the second its notes.
TEST(AbcPeers, NotesDifferWhereOnsetKeyOrLengthDoNotAgreeUnderTheRules)
{
    // abc2midi's side, from a tick late: a crotchet C, a quaver E, a
    // staccato G (half its crotchet).
    const MidiNotes theirs{{}, {{0.002, 60, 0.996}, {1.002, 64, 0.496}, {1.502, 67, 0.5}}, {}};
    struct Case {
        const char* name;
        std::vector<MidiNote> ours;
        std::vector<std::string> differences;
    };
    // The accepted case shows how much slack there is: 0.948 against 0.996 is about 5% short, and
    // 0.625 against 0.5 is a quarter longer. Half the length (0.5 for 0.996) or two and a half
    // times it is reported. A note with the wrong key or onset gives two lines, one for each side,
    // while a wrong length gives a single line. The tick of lateness does not show in the text:
    // 1.002 is printed as 1.
    const std::vector<Case> cases = {
        {"played alike, ours 95% long, our staccato longer than abc2midi's",
         {{0, 60, 0.948}, {1, 64, 0.474}, {1.5, 67, 0.625}}, {}},
        {"a note too short",
         {{0, 60, 0.5}, {1, 64, 0.474}, {1.5, 67, 0.625}},
         {"lengths differ: ours key 60 at 0 for 0.5, abc2midi's key 60 at 0 for 0.996"}},
        {"a note too long",
         {{0, 60, 2.5}, {1, 64, 0.474}, {1.5, 67, 0.625}},
         {"lengths differ: ours key 60 at 0 for 2.5, abc2midi's key 60 at 0 for 0.996"}},
        {"a wrong key", {{0, 60, 0.948}, {1, 65, 0.474}, {1.5, 67, 0.625}},
         {"only abc2midi's: key 64 at 1 for 0.496", "only ours: key 65 at 1 for 0.474"}},
        {"a late note and a missing one", {{0, 60, 0.948}, {1.25, 64, 0.474}},
         {"only abc2midi's: key 64 at 1 for 0.496", "only ours: key 64 at 1.25 for 0.474",
          "only abc2midi's: key 67 at 1.5 for 0.5"}},
    };
    // Whole lists are compared, so the order of the lines counts too. In the expected lists they
    // run by onset and, at the same onset, from the lower key up: 64 at 1, then 65 at 1; 64 at
    // 1.25, then 67 at 1.5.
    for (const Case& c : cases)
        EXPECT_EQ(abc_peers::NoteDifferences({{}, c.ours, {}}, theirs), c.differences) << c.name;
    // abc2midi's quarter tones are keys bent by half a semitone: ours may
    // be the key on either side; a whole semitone away is another note.
    const MidiNotes bent{{}, {{0.002, 76, 0.996, -0.5}, {1.002, 72, 0.996, 0.5}}, {}};
    // Key 76 bent by -0.5 sounds at 75.5 and key 72 bent by 0.5 at 72.5, so our 75 and 73 are each
    // half a semitone off and both count as the same note.
    EXPECT_EQ(abc_peers::NoteDifferences({{}, {{0, 75, 0.948}, {1, 73, 0.948}}, {}}, bent), std::vector<std::string>{});
    // Here 74 lies one and a half semitones from 75.5 and is reported from both sides, whereas 72
    // is half a semitone from 72.5 and adds no line. The bend is part of the printed key, as in
    // "76-0.5".
    EXPECT_EQ(abc_peers::NoteDifferences({{}, {{0, 74, 0.948}, {1, 72, 0.948}}, {}}, bent),
              (std::vector<std::string>{"only ours: key 74 at 0 for 0.948", "only abc2midi's: key 76-0.5 at 0 for 0.996"}));
    // A file that could not be read gives its error as the one difference. The three notes of
    // abc2midi's side are not listed as missing, so a broken file does not look like an import
    // that lost notes.
    EXPECT_EQ(abc_peers::NoteDifferences({"no MIDI header", {}, {}}, theirs),
              (std::vector<std::string>{"our MIDI file: no MIDI header"}));
}

// ---------------------------------------------------------------------------
// The example books of abc2midi and abcm2ps

// Tunes imported and played beside abc2midi, in a folder of their own.
class AbcPeersFolder {
protected:
    // What keeps the tune from playing as abc2midi plays it, one line a
    // difference; empty when it plays alike.
    std::string Differences(const abc_peers::AbcTune& tune) const
    {
        // Each difference starts on a new indented line, so a failed EXPECT_EQ against "" prints
        // them as a list below the message.
        std::string text;
        // Both programs work from the same tune in the same folder. C++ leaves the order in which
        // the two arguments are evaluated open, so neither call may depend on a file that the
        // other has put there.
        for (const std::string& d : abc_peers::NoteDifferences(abc_peers::ImportedNotes(tune, folder_.path()),
                                                               abc_peers::Abc2midiNotes(tune, folder_.path())))
            text += "\n  " + d;
        return text;
    }

    // googletest builds a new fixture object for each test, so one folder serves all the tunes of
    // one test, and fixed names such as "ours.mid" are used again from tune to tune. Notes must
    // therefore be read into memory before the next tune is imported.
    abc_peers::ScratchFolder folder_{"abc_peers"};
};

// The parameter is the path of one book, so every book is a test with its own result. It is kept
// as a bare pointer, and the text it points to has to live until the tests have run, as an array
// of string literals does.
class AbcExampleBook : public testing::TestWithParam<const char*>, protected AbcPeersFolder {};

// Takes one book tune by tune: WhyNotCompared sorts out those the two programs read differently by
// design, and Differences plays the rest through both. EXPECT rather than ASSERT lets one
// differing tune leave the remaining tunes to be checked.
TEST_P(AbcExampleBook, ImportedTunesPlayTheNotesAbc2midiPlays)
{
    // The tools come from the machine's packages, so their absence says nothing about our import:
    // the test is skipped with the missing tools as its reason instead of failing.
    const std::string missing = abc_peers::MissingTools();
    if (!missing.empty())
        GTEST_SKIP() << missing;
    const fs::path book = GetParam();
    // A book is looked for separately from the programs, since the tools can be present where this
    // one path is not.
    if (!fs::exists(book))
        GTEST_SKIP() << book << " is not installed";
    const std::string name = book.filename().string();
    std::string compared, leftOut;
    for (const abc_peers::AbcTune& tune : abc_peers::ReadTunes(book)) {
        const std::string label = name + " X:" + std::to_string(tune.number);
        // Gets the book as well as the tune, unlike WhyLeftOut, which sees nothing but the lines.
        const std::string why = abc_peers::WhyNotCompared(book, tune);
        if (!why.empty()) {
            leftOut += "\n  " + label + ": " + why;
            continue;
        }
        compared += " " + label;
        EXPECT_EQ(Differences(tune), "") << label;
    }
    // A tune left out fails nothing, so the result alone does not tell how much was checked. The
    // two lists do: "compared: none" means the book passed without a single tune being played.
    std::cout << "compared:" << (compared.empty() ? " none" : compared) << "\nleft out:" << leftOut << std::endl;
}

// Small tunes, one construct of the music lines each, imported and played
// as abc2midi plays them. A case with a cause is one that still plays
// differently; it is listed, not compared, until the cause is mended.
class AbcConstructs : public testing::Test, protected AbcPeersFolder {};

// Each case becomes a whole tune built from its header and music, then goes through the same
// Differences as the tunes of the books. Since a case holds little more than one construct, a
// failure points at the construct by name.
TEST_F(AbcConstructs, ImportedConstructsPlayTheNotesAbc2midiPlays)
{
    const std::string missing = abc_peers::MissingTools();
    if (!missing.empty())
        GTEST_SKIP() << missing;
    struct Case {
        const char* name;
        // Replaces the common header entirely, so it has to bring its own meter and unit length
        // and end with the K: field, after which the music begins.
        std::vector<std::string> header;   // after X: and T:
        std::vector<std::string> music;
        // The default is an empty string and not a null pointer, because the loop below reads its
        // first character to tell a compared case from a listed one.
        const char* cause = "";
    };
    const std::vector<std::string> common = {"M:4/4", "L:1/8", "K:C"};
    // A line of more notes than the staves hold at the smallest stave size,
    // every bar tied into the next.
    std::string tiedBars;
    // Each bar begins and ends with B, so the tie at its end joins two notes of the same pitch;
    // the case closes the last tie by adding "B8". That makes 321 written notes and 40 ties, so
    // 281 notes should sound. A tie lost where the line is broken over staves would show as an
    // extra B.
    for (int k = 0; k < 40; ++k)
        tiedBars += "BABc dedB-|";
    // A bar of more notes than a stave holds, its first accidental held to
    // its end.
    std::string longBar = "^F";
    // The case adds "F4|]" with no accidental of its own. The bar then holds 1 + 160 + 4
    // semiquavers in one 4/4 bar, and the last F must still sound sharp although it lands many
    // staves' breaks after the "^F".
    for (int k = 0; k < 40; ++k)
        longBar += "GABc";
    // The endings show how to read the denser cases: "|:C D|[1,2 E F:|[3 G A||c2|" plays C D E F
    // twice, then C D G A, then c2, while "[1,3" and "[2,4" take turns over four passes. A new
    // case should keep to one construct, and its text has to pass WhyLeftOut even when it carries
    // a cause.
    const std::vector<Case> cases = {
        {"octaves", common, {"C,D,E,F, G,A,B,C | DEFG ABcd | e'f'g'a' b4 | c'8 |]"}},
        {"lengths, fractions and dots", common, {"C3/2D/ E/F/G/A/ B2 c3 | d/4e/4f/2 g6 z | c16 |]"}},
        {"broken rhythms", common, {"C>D E>>F G<A B<<c | d>>>e f4 z2 |]"}},
        {"tuplets", common, {"(3CDE (3FGA B4 | (2cd (4cdef c4 | (3:2:4CDEF G4 |]"}},
        {"chords, their length after the bracket", common, {"[CEG]2 [DFA]2 [EGc]4 | [CE][DF] [E2G2] [CEGc]4 |]"}},
        {"ties", common, {"C2-C2 D4- | D2 E2-E4 |]"}},
        {"accidentals last to the bar line", common, {"^C D C E _B B =B B | C D ^^C __D C4 |]"}},
        {"an accidental and the same letter in another octave", common, {"^C D c4 C2 |]"},
         "ABC carries an accidental to the letter in every octave; the score's accidental holds for its own stave "
         "position, as in printed music"},
        {"a key signature", {"M:4/4", "L:1/8", "K:D"}, {"FCfc d4 | =F F ^c c4 |]"}},
        {"modes", {"M:4/4", "L:1/8", "K:F#m"}, {"FGAB cdef | [K:Dmix] FGAB cdef | [K:Am] FGAB cdef |]"}},
        {"key words that are not accidentals", {"M:4/4", "L:1/8", "K:G clef=bass"}, {"FGAB cdef |]"}},
        {"inline key, meter and unit length", common,
         {"CDEF GABc | [K:G] FGAB cdef | [M:3/4] GAB cde | [L:1/4] cde |]"}},
        {"fields between the music lines", common, {"CDEF GABc |", "K:Bb", "M:3/4", "L:1/4", "BEA |]"}},
        {"repeats and endings", common, {"|: CDEF GABc :| |: cBAG FEDC |1 C8 :|2 E8 |]"}},
        {"an end repeat opening the second ending", common, {"|: CDEF GABc |[1 c8 :|[2 C8 |]"}},
        {"endings of several passes", {"M:2/4", "L:1/4", "K:C"},
         {"|:C D|[1,2 E F:|[3 G A||c2|", "|:d e|1-3 f g:|4 a b||", "|:e f|[1,3 g a:|[2,4 b c':|c'2|",
          "|:D E|[1 F G:|[2 A B:|[3 c d||e2|]"}},
        {"endings of several passes over line ends", {"M:2/4", "L:1/4", "K:C"},
         {"|:C D|[1,2 E F:|", "[3 G A||c2|", "|:(3def g|1-3 (f2", "g) a:|4 a b|]"}},
        {"inline fields before endings", {"M:3/4", "L:1/4", "K:C"},
         {"C D E|[M:2/4]F G|[M:3/4] [1 A B c:| [2 B c d||", "|:C D E|[K:D][1 F G A:|[K:C][2 F G A|]"}},
        {"whole bars of rest and invisible rests", common, {"CDEF GABc | Z2 | x4 c4 | z8 | c8 |]"}},
        {"a tempo before the meter", {"Q:100", "M:3/4", "L:1/8", "K:C"}, {"CDEF GA | B6 |]"}},
        {"staccato and decorations", common, {".C.D !accent!E !p!F Hc4 |]"}},
        {"decorations between plus signs", {"M:4/4", "L:1/4", "K:C"}, {"C2 +open+D2 E2|F2 +fermata+G2 +f+A2|]"}},
        {"lengths outside the table", common, {"C5 D3 | E7 F | G9 A7 |]"}},
        {"a continued line", common, {"CDEF \\", "GABc | c8 |]"}},
        {"accidentals held over a line break inside a bar", {"M:4/4", "L:1/4", "K:C"},
         {"A ^G", "G A|G _B", "B2|B ^c ! c =G|G2 G2|]"}},
        {"an accidental held over the breaks of a bar wider than a stave", {"M:4/4", "L:1/16", "K:C"},
         {longBar + "F4|]"}},
        {"grace notes", common, {"{g}GABc {gd}e f2 d2 |]"}},
        {"a broken rhythm before a grace group", common, {"c<{GdG}e c>d e4 |]"},
         "the broken rhythm lengthens and shortens the first grace note instead of the note after the group"},
        {"an acciaccatura", common, {"c2 {/B}c2 d4 |]"},
         "the slash of the acciaccatura halves the note before the grace group"},
        {"a second repeat end without a repeat start", common, {"GABc dedB | c4 d4 :| cBAG FGAB | e8 :| c8 |]"}},
        {"a repeat end and start after a repeat end", common, {"CDEF GABc :| cBAG FEDC :: E8 :| C8 |]"}},
        {"a repeat end after a first ending's repeat end", common,
         {"|: CDEF GABc |1 cBAG FEDC :|2 E8 | G8 :| C8 |]"},
         "abc2midi goes back to the repeat start and then passes over both endings; the score repeats the bars "
         "after the second ending"},
        {"end repeats written with a double bar", common, {"CDEF GABc:||", "cBAG FEDC:||"}},
        {"an end repeat with a double bar opening the second ending", common,
         {"|: CDEF GABc |1 cBAG FEDC :|| [2 E8 |]"}},
        {"a lone ! is a line break", common, {"CDEF GABc|! cBAG FEDC|", "G8 !fermata!c8 |]"}},
        {"a tie over a lone !", common, {"GABc dedB-|! B2AG E4|", "E4 [GB]4-|! [GB]8 |]"}},
        {"a tie at the end of a line", common, {"GABc dedB-|", "B2AG E4-|", "E4 [GB]4-|", "[GB]8 |]"}},
        {"a line longer than staves hold, tied over its breaks", common, {tiedBars + "B8 |]"}},
        {"chords that last as their first note", common, {"[EA,2]F2 G4 A | [d2D4]cB A4 | [C2E2]G2 c4 |]"}},
        {"a chord note shorter than the first", common, {"[C4E2]G2 c2 |]"},
         "each note of a chord keeps its own length; abc2midi ends them all with the first"},
        {"a repeat start straight after another", common, {"|: CDEF GABc |: cBAG FEDC :| C8 |]"}},
        {"comments after fields and music", {"M:4/4 % common", "L:1/4 % crotchets", "K:D % two sharps"},
         {"FGAB | cdef | g4 |] % the end"}},
        {"a clef after the key", {"M:4/4", "L:1/8", "K:C bass"}, {"C,,D,,E,,F,, G,,A,,B,,C, | C,D,E,F, G,A,B,C | c8 |]"}},
        {"clefs named in the key field and inline", {"M:4/4", "L:1/8", "K:Bb clef=alto"},
         {"B,CDE FGAB | [K:bass] B,,C,D,E, F,G,A,B, | [K:tenor] cBAG FEDC | [K:treble] B8 |]"}},
        {"octave clefs", {"M:4/4", "L:1/8", "K:G treble-8"},
         {"GABc dedB | [K:bass-8] G,A,B,C DEFG | [K:treble-8] GABc |]"}},
        {"a clef with a line", {"M:4/4", "L:1/8", "K:G"}, {"GABc dedB | [K:bass3] G,A,B,C DEFG |]"}},
        {"a clef without an 8 after an octave clef", {"M:4/4", "L:1/8", "K:G treble-8"},
         {"GABc dedB | [K:bass3] G,A,B,C DEFG |]"},
         "abc2midi keeps the octave of the clef before; the score sounds the notes after the new clef as it shows "
         "them, without an 8"},
        {"quarter-tone accidentals", {"M:4/4", "L:1/4", "K:C"}, {"d _/e g f | ^/c c2 _/B |]"}},
        {"a chord with an accidental on a later note", common, {"[C^F]4 [^C^G]4 |]"},
         "the accidental moves the later notes of the chord right of the first: they sound one after another"},
    };
    std::string listed;
    for (const Case& c : cases) {
        abc_peers::AbcTune tune{1, {"X:1", std::string("T:") + c.name}};
        tune.lines.insert(tune.lines.end(), c.header.begin(), c.header.end());
        tune.lines.insert(tune.lines.end(), c.music.begin(), c.music.end());
        // Stands before the look at the cause, so listed cases are checked as well. A construct
        // that the filter would leave out of the books has no place in this table, and the test
        // stops there instead of reporting differences that mean nothing.
        ASSERT_EQ(WhyLeftOut(tune.lines), "") << c.name;
        // True when the cause has at least one character. Such a case is neither imported nor
        // played; after its import changes, clear its cause to have it compared again.
        if (*c.cause) {
            listed += std::string("\n  ") + c.name + ": " + c.cause;
            continue;
        }
        EXPECT_EQ(Differences(tune), "") << c.name;
    }
    if (!listed.empty())
        std::cout << "still playing differently:" << listed << std::endl;
}

// Repeats as tune books write them, played in the order a player reads them
// (crotchets, L:1/4). A repeat end without a repeat start of its own goes
// back to where the last section ended: after the last repeat end, or
// after the second ending that opens there.
class AbcRepeats : public testing::Test, protected AbcPeersFolder {
protected:
    // The notes of the tune of those music lines (crotchets, L:1/4, in the
    // key), imported as the import command does and played as Save MIDI
    // plays it. Voices are warned of; the score plays them one after
    // another.
    MidiNotes Played(const char* name, const char* key, const std::vector<std::string>& music)
    {
        abc_peers::AbcTune tune{1, {"X:1", std::string("T:") + name, "M:4/4", "L:1/4", std::string("K:") + key}};
        tune.lines.insert(tune.lines.end(), music.begin(), music.end());
        // Looks for V: at the start of a music line and nowhere else. Voices chosen inline, as in
        // "[V:1] [K:G] F B c d|", do not count, and for those the import is expected to give no
        // message.
        const bool voices =
            std::any_of(music.begin(), music.end(), [](const std::string& line) { return line.starts_with("V:"); });
        fs::path score;
        // The import returns its messages and puts the path of the score file in the last
        // argument, so it has to run before the score is played. The exact match means any other
        // warning fails the case, even if its notes come out right.
        EXPECT_EQ(abc_peers::ImportTune(tune, folder_.path(), score), voices ? "warning 1081" : "") << name;
        // The MIDI file has the same name for every case and is written over by the next; the
        // notes returned are what the caller keeps.
        const MidiNotes notes = abc_peers::ScoreFileNotes(score, folder_.path() / "ours.mid");
        EXPECT_EQ(notes.error, "") << name;
        return notes;
    }
};

// Checks the order of the bars alone, without abc2midi, so it runs on machines that lack the
// tools. Lengths are not looked at: G4 counts as a plain G. The expected letters are what a player
// would sound, repeats written out.
TEST_F(AbcRepeats, RepeatsAsTunesAreTypedPlayTheirBarsInTheOrderWritten)
{
    struct Case {
        const char* name;
        std::vector<std::string> music;
        const char* played;   // the letters, upper case an octave below lower case
    };
    // In the first case the opening repeat gives CDEF G and CDEF A. The ":|" after c d e f has no
    // start of its own, so it goes back to the bar after the second ending, giving cdef cdef and
    // not the whole tune again. Where "[2" is left out, as in "[1 G4:|A4|]", the bar after the
    // repeat end is what the second pass plays in place of the first ending.
    const std::vector<Case> cases = {
        {"endings written [1 [2, then a part with a plain repeat",
         {"|:C D E F|[1 G4:|[2 A4||", "c d e f:|"}, "CDEFG CDEFA cdef cdef"},
        {"endings written |1 :|2, then a part with a plain repeat",
         {"|:C D E F|1 G4:|2 A4||", "c d e f:|"}, "CDEFG CDEFA cdef cdef"},
        {"a second part with endings of its own",
         {"|:C D E F|[1 G4:|[2 A4||", "c d e f|[1 g4:|[2 a4|]"}, "CDEFG CDEFA cdefg cdefa"},
        {"a second ending that the line ends", {"|:C D E F|[1 G4:|[2 A4", "c d e f:|"},
         "CDEFG CDEFA cdef cdef"},
        {"a second ending opened at the next line's start", {"|:C D E F|[1 G4:|", "[2 A4||c d e f:|"},
         "CDEFG CDEFA cdef cdef"},
        {"a second ending closed by a repeat end", {"|:C D E F|[1 G4:|[2 A4:|", "c d e f:|"},
         "CDEFG CDEFA cdef cdef"},
        {"a second ending that the line ends, closed by a repeat end on the next",
         {"|:C D E F|[1 G4:|[2 A4", ":|c d e f:|"}, "CDEFG CDEFA cdef cdef"},
        {"parts ended with :||", {"C D E F:||", "G A B c:||"}, "CDEF CDEF GABc GABc"},
        {"parts joined by ::", {"|:C D E F::G A B c:|"}, "CDEF CDEF GABc GABc"},
        {"a repeat end after a plain repeat end", {"C D E F:|G A B c:|"}, "CDEF CDEF GABc GABc"},
        {"a first ending and no second-ending mark", {"|:C D E F|[1 G4:|A4|]"}, "CDEFG CDEFA"},
        {"a first ending and no second-ending mark, then a part",
         {"|:C D E F|[1 G4:|A4|]", "|:c d e f|g4:|"}, "CDEFG CDEFA cdefg cdefg"},
        {"a first ending and no second-ending mark, then a part with endings",
         {"|:C D E F|[1 G4:|A4|]", "|:c d e f|[1 g4:|[2 a4|]"}, "CDEFG CDEFA cdefg cdefa"},
        {"a repeat end, then a bar line opening the ending", {"|:C D E F|1 G4:| |2 A4|]"}, "CDEFG CDEFA"},
        {"a repeat end, a line break, then a bar line opening the ending", {"|:C D E F|1 G4:|! |2 A4|]"},
         "CDEFG CDEFA"},
        {"a second ending of two bars, then a part without a repeat start",
         {"|:C D E F|[1 G A B c:|[2 c B A G|A G F E||", "c d e f|[1 g a b c':|[2 c' b a g||"},
         "CDEF GABc CDEF cBAG AGFE cdef gabc cdef cbag"},
        {"a second ending of a bar, then a part closed by a repeat end",
         {"|:C D E F|[1 G4:|[2 A4|c d e f:|"}, "CDEFG CDEFA cdef cdef"},
        {"a last ending named in words", {"|:C D E F|[1 G4:|[\"Final\" A4|]"}, "CDEFG CDEFA"},
        {"a last ending named in words of two", {"|:C D E F|[1 G4:|[\"last time\" A4|]"}, "CDEFG CDEFA"},
        {"a second ending written with its number in quotes", {"|:C D E F|[\"1.\" G4:|[\"2.\" A4|]"},
         "CDEFG CDEFA"},
        // Voices play one after another, each with the repeats of its own
        // lines: a repeat goes back no further than its voice's first note.
        {"voices, the first with a repeat start it never closes", {"V:1", "C D E F|:G A B c|", "V:2", "|:c d e f:|"},
         "CDEF GABc cdef cdef"},
        {"voices, the second with a repeat end and no repeat start",
         {"V:1", "|:C D E F:|G A B c", "V:2", "c d e f:|"}, "CDEF CDEF GABc cdef cdef"},
        {"voices, each closed by a repeat end", {"V:1", "C D E F:|", "V:2", "c d e f:|"}, "CDEF CDEF cdef cdef"},
        {"voices, the second opening with a bar line", {"V:1", "|:C D E F:|G A B c|", "V:2", "|c d e f:|"},
         "CDEF CDEF GABc cdef cdef"},
    };
    for (const Case& c : cases) {
        std::string played;
        // The key's place in the octave picks the letter, and adding 32 makes it lower case from
        // key 72 up: 62 gives D, 74 gives d. Keys between the letters pick "?", which no expected
        // text contains, so a stray sharp or flat fails the case. Higher octaves are not told
        // apart: c' (84) reads as c, as the case with "g a b c'" expects.
        for (const MidiNote& n : Played(c.name, "C", c.music).notes)
            played += "C?D?EF?G?A?B"[n.key % 12] + (n.key >= 72 ? 'a' - 'A' : 0);
        // The blanks in the expected text group the bars for the reader and are taken out, since
        // the played text has none.
        std::string expected = c.played;
        std::erase(expected, ' ');
        EXPECT_EQ(played, expected) << c.name;
    }
}

// The notes a score file plays, as ABC writes them: the letter (lower case
// from the c above middle C), "#" for a sharp, the length in crotchets when
// not one ("2", "/" for a quaver, "3/2"), and a silence before a note as a
// rest of its length ("z4"). Our performance plays each note for 95% of its
// value.
std::string PlayedAsAbc(const MidiNotes& played)
{
    // Black keys are spelled as sharps whatever the key of the tune, so the B flat of F major
    // reads "A#" in the expected texts.
    static const char* const names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    // Works in whole quavers: 2 gives an empty text, 4 gives "2", 1 gives "/" and 3 gives "3/2".
    // Nothing finer than a quaver can be written this way, so the tunes of the table below must
    // not use shorter notes.
    const auto length = [](int quavers) {
        if (quavers == 2)
            return std::string();
        if (quavers % 2 == 0)
            return std::to_string(quavers / 2);
        return quavers == 1 ? std::string("/") : std::to_string(quavers) + "/2";
    };
    std::string text;
    double end = 0;
    for (const MidiNote& n : played.notes) {
        // Measures from the end of the note before to this onset, rounded to quavers. Within a
        // chord the value is negative and no rest is written: for a chord F2 A2 at 3, the F ends
        // at 5 and the A starts at 3, which gives -4.
        const int gap = int(std::lround((n.onset - end) * 2));
        if (!text.empty())
            text += ' ';
        // A rest keeps its number even at one crotchet, where length() gives an empty text: it is
        // written "z1", while a quaver's silence is "z/".
        if (gap > 0)
            text += "z" + (gap == 2 ? std::string("1") : length(gap)) + ' ';
        std::string name = names[n.key % 12];
        // Changes the first character only, so the "#" stays: key 73 becomes "c#".
        if (n.key >= 72)
            name[0] = char(name[0] - 'A' + 'a');
        // Dividing by 0.95 brings the sounding length back to the written one before rounding:
        // 0.95 gives 2 quavers, and two tied crotchets sounding 1.9 give 4, written "2". A tie
        // that was not joined would show as two notes, "F F", instead of "F2".
        const int quavers = int(std::lround(n.length / 0.95 * 2));
        text += name + length(quavers);
        // Uses the written length and not the sounding one. A note of six crotchets sounds for
        // 5.7, and the 0.3 left over would round to a quaver's rest that nobody wrote.
        end = n.onset + quavers / 2.0;
    }
    return text;
}

// Tunes typed as people type them, played as their writers meant them: a tie
// at the end of a line holds the note into the next line (but never into
// another voice), a field between lone "!" breaks is a field, endings with no
// repeat end between them still repeat, a key named in lower case is
// that key, and a key field within a voice's music holds for that voice
// alone, as abc2midi and abcm2ps read it.
TEST_F(AbcRepeats, TunesPlayAsTheirWritersTypedThem)
{
    struct Case {
        const char* name;
        // Goes straight after "K:" in the header, so its spelling is part of what is tested: "bm"
        // must give the F# and C# of B minor.
        const char* key;
        std::vector<std::string> music;
        const char* played;
    };
    // Lengths count here, unlike in the table above. "[2,3 d e f g:|c4|]" plays its ending on two
    // passes before c4 follows. In the voice cases V:1 is in G and V:2 keeps the header's F, so
    // the same "F B c d" reads "F# B c d" in one and "F A# c d" in the other, and the third line,
    // back in V:1, has its F# again.
    const std::vector<Case> cases = {
        {"a tie at the end of a line", "C", {"C D E F-|", "F G A B|]"}, "C D E F2 G A B"},
        {"a tie at the end of a line, a field line between", "C", {"C D E F-|", "L:1/8", "F2 G2 A2 B2|]"},
         "C D E F2 G A B"},
        {"a chord tied at the end of a line", "C", {"C D E [FA]-|", "[FA] G A B|]"}, "C D E F2 A2 G A B"},
        {"a tie at the end of a voice's line", "C", {"V:1", "C D E F-|", "V:2", "F G A B|]"},
         "C D E F F G A B"},
        {"a key field between lone \"!\"", "C", {"C D E F|!K:D!F G A B|]"}, "C D E F F# G A B"},
        {"a key field with blanks between lone \"!\"", "C", {"C D E F|!K: D major!F G A B|]"},
         "C D E F F# G A B"},
        {"a unit length field line ending in a lone \"!\"", "C", {"C D E F|!", "L:1/8!", "C D E F G A B c|]"},
         "C D E F C/ D/ E/ F/ G/ A/ B/ c/"},
        {"endings with no repeat end between them", "C", {"|:C D E F|1 G A B c|2 d e f g|]"},
         "C D E F G A B c C D E F d e f g"},
        {"bracketed endings with no repeat end between them", "C", {"|:C D E F|[1 G A B c|[2 d e f g|]"},
         "C D E F G A B c C D E F d e f g"},
        {"an ending of the second and third passes", "C", {"|:C D E F|[1 G A B c:|[2,3 d e f g:|c4|]"},
         "C D E F G A B c C D E F d e f g C D E F d e f g c4"},
        {"endings of several passes with no repeat end between them", "C", {"|:C D E F|[1,2 G A B c|[3 d e f g|]"},
         "C D E F G A B c C D E F G A B c C D E F d e f g"},
        {"endings parted by a double bar", "C", {"|:C D E F|1 G A B c||2 d e f g|]"},
         "C D E F G A B c C D E F d e f g"},
        {"endings with no repeat end, twice", "C", {"|:C D E F|1 G4|2 A4||", "|:c d e f|1 g4|2 a4|]"},
         "C D E F G4 C D E F A4 c d e f g4 c d e f a4"},
        {"endings with no repeat end, on lines of their own", "C", {"|:C D E F|1 G A B c|", "[2 d e f g|]"},
         "C D E F G A B c C D E F d e f g"},
        {"a key in lower case", "bm", {"F C G B|]"}, "F# C# G B"},
        {"an inline key in lower case", "C", {"F C G B|[K:f#m]F C G B|]"}, "F C G B F# C# G# B"},
        {"a key field line in one voice", "F", {"V:1", "K:G", "F B c d|", "V:2", "F B c d|", "V:1", "F B c d|]"},
         "F# B c d F A# c d F# B c d"},
        {"an inline key in one voice's line", "F", {"V:1", "[K:G] F B c d|", "V:2", "F B c d|", "V:1", "F B c d|]"},
         "F# B c d F A# c d F# B c d"},
        {"a key change in a voice's line", "F", {"V:1", "F B c d|[K:G] F B c d|", "V:2", "F B c d|]"},
         "F A# c d F# B c d F A# c d"},
        {"voices chosen inline", "F", {"[V:1] [K:G] F B c d|", "[V:2] F B c d|", "[V:1] F B c d|]"},
         "F# B c d F A# c d F# B c d"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlayedAsAbc(Played(c.name, c.key, c.music)), c.played) << c.name;
}

// A small book of tunes typed as the online session collections hold them
// (tests/data/session_tunes.abc): each plays the notes abc2midi plays of it,
// or, where abc2midi reads it its own way, of its twin numbered 100 more,
// the same music written so that both read it alike.
TEST_F(AbcConstructs, SessionTunesPlayAsAbc2midiPlaysThemOrTheirTwins)
{
    const std::string missing = abc_peers::MissingTools();
    if (!missing.empty())
        GTEST_SKIP() << missing;
    // The book is found from the resource folder's parent, so the tests folder has to lie beside
    // the resources. The path from ResourceFolder() must not end in a separator: parent_path() of
    // "a/b/" is "a/b", not "a".
    const fs::path book = fs::path(platform::ResourceFolder()).parent_path() / "tests" / "data" / "session_tunes.abc";
    const std::vector<abc_peers::AbcTune> tunes = abc_peers::ReadTunes(book);
    // An empty list would let the loop below pass without checking a single tune.
    ASSERT_FALSE(tunes.empty()) << book;
    for (const abc_peers::AbcTune& tune : tunes) {
        // Numbers from 100 up are reserved for twins, which serve abc2midi's side and are not
        // tested as tunes of their own. A plain tune added to the book needs a number below 100.
        if (tune.number >= 100)
            continue;
        // A tune without a twin is its own, so it is compared with abc2midi's reading of the same
        // lines; X:3 would be set beside X:103 if the book had one. The pointer stays good because
        // the list does not change during the loop.
        const abc_peers::AbcTune* twin = &tune;
        for (const abc_peers::AbcTune& other : tunes)
            if (other.number == tune.number + 100)
                twin = &other;
        // The words under the notes are warned of and left aside.
        fs::path score;
        const std::string messages = abc_peers::ImportTune(tune, folder_.path(), score);
        // Messages alone do not fail a tune, but a missing score does, and it ends the test with
        // those messages shown. The path is declared anew for each tune, so a score from the tune
        // before cannot pass for this one.
        ASSERT_FALSE(score.empty()) << "X:" << tune.number << ": " << messages;
        std::string differences;
        // Differences() cannot be used here: it plays one tune on both sides and wants no say in
        // the messages, while this needs our notes of the tune and abc2midi's notes of its twin.
        for (const std::string& d : abc_peers::NoteDifferences(
                 abc_peers::ScoreFileNotes(score, folder_.path() / "ours.mid"),
                 abc_peers::Abc2midiNotes(*twin, folder_.path())))
            differences += "\n  " + d;
        EXPECT_EQ(differences, "") << "X:" << tune.number << " beside X:" << twin->number;
    }
}

INSTANTIATE_TEST_SUITE_P(Debian, AbcExampleBook, testing::ValuesIn(abc_peers::kExampleBooks),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // Names each test after the book's file without folder and extension,
                             // so a book "sample2.abc" runs as "sample2". googletest wants these
                             // names unique and made of letters, digits and underscores, which a
                             // new book's file name has to meet.
                             return fs::path(info.param).stem().string();
                         });

} // namespace


namespace {

// Every tune of every book the abcmidi and abcm2ps packages install: each
// imports, and plays the notes abc2midi plays unless it is listed here with
// the reason it cannot. A listed tune that plays alike is taken off the list.
using abc_peers::ListedTune;

// Shared by all the entries whose voices are the cause. abc2midi sounds the voices together, so
// onsets differ from the second voice on even when every key and length is right.
constexpr const char* kVoices =
    "voices (V:): the import makes one stave of each voice's line and plays the staves one after another";

// An entry names the book by its file name, without a folder, and the tune by its X: number, not
// by its place in the book. The reason is printed and not checked, so it has to be kept true by
// hand. Entries are looked up from the tunes found, so one for a book that is not installed has no
// effect.
const ListedTune kPlayingDifferently[] = {
    {"araber.abc", 47, "the directive %%MIDI ratio, which changes abc2midi's broken rhythm"},
    {"baym_rebin.abc", 63, kVoices},
    {"boys.abc", 3, kVoices},
    {"coleraine.abc", 8, "the directive %%MIDI ratio, which changes abc2midi's broken rhythm"},
    {"demo.abc", 2, "the rhythm hornpipe (R:), which abc2midi plays swung"},
    {"demo.abc", 4, kVoices},
    {"demo.abc", 5, "parts (P:): abc2midi plays the parts in the order the header gives"},
    {"demo.abc", 6, "the rhythm hornpipe (R:), which abc2midi plays swung"},
    {"demo.abc", 7, "the highland-pipe key: abc2midi adds drones, the imported score plays in the pipes' style"},
    {"demo.abc", 11, "the directive %%MIDI temperamentlinear, which bends abc2midi's notes"},
    {"demo.abc", 12, "the rhythm hornpipe (R:), which abc2midi plays swung"},
    {"dergasn.abc", 145, "the directive %%MIDI ratio, which changes abc2midi's broken rhythm"},
    {"detune.abc", 1, "the directive %%temperament, which bends abc2midi's notes"},
    {"detune.abc", 2, "the directive %%MIDI makechordchannels with a temperament, which bends abc2midi's notes"},
    {"drums.abc", 1, "a drum voice (%%MIDI drum), which abc2midi adds to the tune"},
    {"temperament.abc", 1, kVoices},
    {"temperament.abc", 2, kVoices},
    {"accordion.abc", 3,
     "a second ending closed by a repeat end, in parts without a repeat start: abc2midi goes back to the tune's "
     "start and then passes over both endings; the score closes the ending there and plays each part twice"},
    {"deco.abc", 1,
     "K: clef=treble after K:C treble-8, which abc2midi still plays an octave down; the stave after it sounds as "
     "its treble clef shows"},
    {"deco.abc", 2, kVoices},
    {"newfeatures.abc", 4, "the ornament T, which abc2midi plays as several notes"},
    {"newfeatures.abc", 5, "parts (P:): abc2midi plays the parts in the order the header gives"},
    {"sample.abc", 4, "an accidental on a grace note, which abc2midi drops with the grace notes"},
    {"sample.abc", 6, "the ornament ~, which abc2midi plays as several notes"},
    {"sample.abc", 12, "an accidental on a grace note, which abc2midi drops with the grace notes"},
    {"sample2.abc", 5, "the ornament ~, which abc2midi plays as several notes"},
    {"sample2.abc", 7, "abcm2ps's own decorations (!turnx!) and a rolled chord, which abc2midi spreads out"},
    {"sample2.abc", 8, kVoices},
    {"sample2.abc", 10, kVoices},
    {"sample3.abc", 1,
     "abcm2ps's own endings (\"1.2\" and \"last time\"), which the import reads as a first and a second ending, "
     "and a meter of two meters"},
    {"sample3.abc", 3, kVoices},
    {"sample3.abc", 4, "a voice overlay (&), which the import reads as one voice"},
    {"sample3.abc", 7, kVoices},
    {"sample4.abc", 2, "abcm2ps's own forms: directed and dotted slurs and ties, [I:tuplets], nested tuplets"},
    {"sample4.abc", 3, kVoices},
    {"sample4.abc", 4, kVoices},
    {"sample4.abc", 5, kVoices},
    {"sample5.abc", 2, kVoices},
    {"sample5.abc", 3, kVoices},
    {"voices.abc", 1, kVoices},
    {"voices.abc", 2, kVoices},
    {"voices.abc", 3, kVoices},
    {"voices.abc", 4, kVoices},
    {"voices.abc", 5, kVoices},
    {"voices.abc", 6, kVoices},
    {"voices.abc", 7, kVoices},
};


// Plays every tune, listed ones included, without asking WhyNotCompared. That is what keeps the
// list exact in both directions: an unlisted tune that differs fails, and so does a listed one
// that plays alike.
TEST(AbcInstalledBooks, EveryTuneImportsAndPlaysAsAbc2midiPlaysItUnlessListed)
{
    const std::string missing = abc_peers::MissingTools();
    if (!missing.empty())
        GTEST_SKIP() << missing;
    const std::vector<fs::path> books = abc_peers::InstalledExampleBooks();
    // Fails where a missing tool would skip: with the programs found, an empty list means the
    // search for the books went wrong, and the loop would otherwise pass with nothing played.
    ASSERT_FALSE(books.empty()) << "dpkg lists no .abc file of abcmidi and abcm2ps";
    // A plain TEST has no fixture to hold the folder, so it is a local here and shared by the
    // tunes of all the books.
    abc_peers::ScratchFolder folder("abc_installed_books");
    int tunes = 0, alike = 0;
    std::string listed;
    for (const fs::path& book : books) {
        for (const abc_peers::AbcTune& tune : abc_peers::ReadTunes(book)) {
            const std::string label = book.filename().string() + " X:" + std::to_string(tune.number);
            ++tunes;
            // Warnings of fields the score does not take may come; a score
            // file must.
            fs::path score;
            const std::string messages = abc_peers::ImportTune(tune, folder.path(), score);
            // Applies to listed tunes as well: an entry excuses different notes, not an import
            // that leaves no score. The ASSERT ends the whole test, so later tunes and the summary
            // do not appear.
            ASSERT_FALSE(score.empty()) << label << ": " << messages;
            std::string differences;
            for (const std::string& d : abc_peers::NoteDifferences(
                     abc_peers::ScoreFileNotes(score, folder.path() / "ours.mid"),
                     abc_peers::Abc2midiNotes(tune, folder.path())))
                differences += "\n  " + d;
            // Adds 1 when there is no difference and 0 otherwise.
            alike += differences.empty();
            // The pointer is null for a tune that is not listed, which sends it to the strict
            // check in the else branch.
            if (const ListedTune* why = abc_peers::FindListedTune(kPlayingDifferently, book, tune.number)) {
                EXPECT_NE(differences, "") << label << " plays as abc2midi plays it: take it off the list";
                listed += "\n  " + label + ": " + why->why;
            } else {
                EXPECT_EQ(differences, "") << label;
            }
        }
    }
    // When the test passes, the tunes not counted as alike are exactly the listed ones, so the two
    // numbers and the list below can be checked against each other.
    std::cout << alike << " of " << tunes << " tunes in " << books.size()
              << " books play as abc2midi plays them; listed:" << listed << std::endl;
}

} // namespace
