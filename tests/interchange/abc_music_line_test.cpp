#include "interchange/abc_music_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

AbcMusicLine Read(const std::string& line, AbcReaderOptions options = {})
{
    AbcHeaderState state;
    return ParseAbcMusicLine(state, line, options);
}

// The lengths of the events as "n:d".
std::vector<std::string> Lengths(const AbcMusicLine& line)
{
    std::vector<std::string> lengths;
    for (int k = 1; k <= line.Count(); ++k) {
        const AbcNoteEvent& e = line.events[std::size_t(k)];
        lengths.push_back(std::to_string(e.lengthNumerator) + ":" + std::to_string(e.lengthDenominator));
    }
    return lengths;
}

using Strings = std::vector<std::string>;

TEST(AbcMusicLine, LengthsBrokenRhythmsAndChordLengths)
{
    struct Case {
        const char* line;
        Strings lengths;
    } cases[] = {
        {"A", {"1:1"}},
        {"A3", {"3:1"}},
        {"A/", {"1:2"}},
        {"A//", {"1:4"}},
        {"A/4", {"1:4"}},
        {"A3/2", {"3:2"}},
        {"A16", {"16:1"}},
        {"A10", {"10:1"}},
        {"A'2 B,/", {"2:1", "1:2"}},
        {"A>B", {"3:2", "1:2"}},
        {"A>>B", {"7:4", "1:4"}},
        {"A>>>B", {"15:8", "1:8"}},
        {"A<B", {"1:2", "3:2"}},
        {"A<<B", {"1:4", "7:4"}},
        {"A>", {"1:1"}},                      // the last note's is not applied
        {"[CEG]2", {"2:1", "2:1", "2:1"}},    // a length after the chord is the chord's
        {"[C2E2]", {"2:1", "2:1"}},
        {"[CE]/", {"1:2", "1:2"}},
        {"[CE]3/2 A", {"3:2", "3:2", "1:1"}},
        {"z2A", {"2:1", "1:1"}},
        {"| 2 A", {"1:1"}},                   // a digit after no note means nothing
        {"c<{GdG}e", {"1:2", "1:1", "1:1", "1:1", "3:2"}},   // over the grace notes
        {"[CE]>[DF]", {"3:2", "3:2", "1:2", "1:2"}},         // whole chords
        {"c2 {/B}c2", {"2:1", "1:1", "2:1"}},                // "{/" is no length
        // A chord lasts as its first note; each note keeps its own length
        // but the lowest, which the score takes the chord's time from.
        {"[EA,2]F2", {"1:1", "1:1", "2:1"}},
        {"[A,2E]F", {"2:1", "1:1", "1:1"}},
        {"[E2A,]F", {"2:1", "2:1", "1:1"}},
        {"[EGc4]", {"1:1", "1:1", "4:1"}},
        {"[d2D4A,3]", {"2:1", "4:1", "2:1"}},
        {"[EA,2A,]2", {"2:1", "2:1", "2:1"}},
        {"[EA,2]>F", {"3:2", "3:2", "1:2"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lengths(Read(c.line)), c.lengths) << c.line;
    AbcReaderOptions plus;
    plus.chordChar = '+';
    EXPECT_EQ(Lengths(Read("+CEG+2", plus)), (Strings{"2:1", "2:1", "2:1"}));
}

TEST(AbcMusicLine, LettersOctavesAndAccidentals)
{
    const AbcMusicLine line = Read("^^C =C _c __c C c' C, ^C'' z");
    using Acc = std::optional<int>;
    const struct {
        char letter;
        int octave;
        Acc accidental;
    } expected[] = {
        {'C', 4, 2}, {'C', 4, 0}, {'C', 5, -1}, {'C', 5, -2}, {'C', 4, Acc{}},
        {'C', 6, Acc{}}, {'C', 3, Acc{}}, {'C', 6, 1}, {'Z', 5, Acc{}},
    };
    ASSERT_EQ(line.Count(), 9);
    for (int k = 1; k <= 9; ++k) {
        const AbcNoteEvent& e = line.events[std::size_t(k)];
        EXPECT_EQ(e.letter, expected[k - 1].letter) << k;
        EXPECT_EQ(e.octave, expected[k - 1].octave) << k;
        EXPECT_EQ(e.accidental, expected[k - 1].accidental) << k;
    }
    // The key's own accidentals go to the notes that have none.
    AbcHeaderState state;
    int key = 0;
    ParseAbcKey(state, "K:D ^c _b", key);
    const AbcMusicLine keyed = ParseAbcMusicLine(state, "c B =c d", {});
    EXPECT_EQ(keyed.events[1].accidental, 1);
    EXPECT_EQ(keyed.events[2].accidental, -1);
    EXPECT_EQ(keyed.events[3].accidental, 0);
    EXPECT_EQ(keyed.events[4].accidental, std::nullopt);
}


// Octave marks belong to the note they follow straight after its letter.
// Elsewhere (the slur-direction marks some books write after "(", a mark
// after a tie or a length) they move no note: an earlier note keeps its
// pitch.
TEST(AbcMusicLine, AnOctaveMarkAwayFromItsNoteMovesNoNote)
{
    const struct {
        const char* line;
        std::vector<int> octaves;
    } cases[] = {
        {"(FG) (,FG)", {4, 4, 4, 4}},
        {"('FG) c", {4, 4, 5}},
        {"c/B/ {(,G}[CA)]3", {5, 4, 4, 4, 4}},
        {"[C-,G-,c]3", {4, 4, 5}},
        {"C2, D", {4, 4}},
        {"C,, D'' e,'", {2, 6, 5}},
    };
    for (const auto& c : cases) {
        const AbcMusicLine line = Read(c.line);
        ASSERT_EQ(line.Count(), int(c.octaves.size())) << c.line;
        for (int k = 1; k <= line.Count(); ++k)
            EXPECT_EQ(line.events[std::size_t(k)].octave, c.octaves[std::size_t(k) - 1]) << c.line << " " << k;
    }
}
TEST(AbcMusicLine, TupletsTakeTheirNotesAndNoMore)
{
    struct Case {
        const char* line;
        int shownMeter;
        Strings ratios;   // p:q/group per event
    } cases[] = {
        {"(3ABCD", 4, {"3:2/1", "3:2/1", "3:2/1", "1:1/0"}},
        {"(2AB", 4, {"2:3/1", "2:3/1"}},
        {"(5ABCDE", 4, {"5:2/1", "5:2/1", "5:2/1", "5:2/1", "5:2/1"}},
        {"(5ABCDE", 6, {"5:3/1", "5:3/1", "5:3/1", "5:3/1", "5:3/1"}},
        {"(3:2:4ABCDE", 4, {"3:2/1", "3:2/1", "3:2/1", "3:2/1", "1:1/0"}},
        {"(3::2ABC", 4, {"3:2/1", "3:2/1", "1:1/0"}},
        {"(3AB(3CDE", 4, {"3:2/1", "3:2/1", "3:2/2", "3:2/2", "3:2/2"}},
        {"(3[CE]DE", 4, {"3:2/0", "3:2/0", "3:2/1", "3:2/1"}},
        // A chord in the last place takes the ratio in all its notes; the
        // chord after the tuplet in none.
        {"(3CD[EG][FA]", 4, {"3:2/1", "3:2/1", "3:2/0", "3:2/0", "1:1/0", "1:1/0"}},
        {"(3{g}ABC", 4, {"1:1/0", "3:2/1", "3:2/1", "3:2/1"}},
    };
    for (const Case& c : cases) {
        AbcReaderOptions options;
        options.shownMeterNumerator = c.shownMeter;
        const AbcMusicLine line = Read(c.line, options);
        Strings ratios;
        for (int k = 1; k <= line.Count(); ++k) {
            const AbcNoteEvent& e = line.events[std::size_t(k)];
            ratios.push_back(std::to_string(e.tupletP) + ":" + std::to_string(e.tupletQ) + "/"
                             + std::to_string(e.tupletGroup));
        }
        EXPECT_EQ(ratios, c.ratios) << c.line;
    }
}

TEST(AbcMusicLine, ChordsGracesBeamsTiesAndSlurs)
{
    const AbcMusicLine chord = Read("[CEG] A");
    ASSERT_EQ(chord.Count(), 4);
    EXPECT_EQ(chord.events[1].chordState, 1);
    EXPECT_EQ(chord.events[2].chordState, 2);
    EXPECT_EQ(chord.events[3].chordState, 2);
    EXPECT_EQ(chord.events[4].chordState, 0);

    const AbcMusicLine line = Read("AzB C {de}f (AB) (c) G-G");
    std::vector<bool> beams, graces;
    for (int k = 1; k <= line.Count(); ++k) {
        beams.push_back(line.events[std::size_t(k)].beamOn);
        graces.push_back(line.events[std::size_t(k)].grace);
    }
    //                           A      z      B     C      d      e     f      A      B     c      G      G
    EXPECT_EQ(beams, (std::vector<bool>{false, false, true, false, false, true, false, false, true, false, false, true}));
    EXPECT_EQ(graces, (std::vector<bool>{false, false, false, false, true, true, false, false, false, false, false, false}));
    EXPECT_EQ(line.events[9].slurStart, 8);    // (AB): B closes the slur A opened
    EXPECT_EQ(line.events[10].slurStart, 0);   // a slur round one note is left out
    EXPECT_TRUE(line.events[11].tie);
    EXPECT_FALSE(line.events[12].tie);
}

TEST(AbcMusicLine, BarLinesAndEndings)
{
    struct Case {
        const char* line;
        Strings bars;   // type/ending of events 0..count
    } cases[] = {
        {"|1AB:|2C", {"0/1", "8/0", "3/2", "8/0"}},
        {"A:|[2B", {"8/0", "3/2", "8/0"}},
        {"A:| [2B", {"8/0", "3/2", "8/0"}},
        {"|[1A", {"1/1", "8/0"}},
        {"| [1A", {"1/1", "8/0"}},
        {"[2A", {"0/2", "8/0"}},
        {"A|B||C|:D:|E::F|]", {"8/0", "0/0", "1/0", "2/0", "3/0", "4/0", "5/0"}},
        {"A:||:B", {"8/0", "4/0", "8/0"}},
        {"A:| |:B", {"8/0", "4/0", "8/0"}},
        {"A:|]B", {"8/0", "3/0", "8/0"}},
        {"A:||B:||", {"8/0", "3/0", "3/0"}},
        {"A:|| [2B", {"8/0", "3/2", "8/0"}},
        {"A[|B", {"8/0", "1/0", "8/0"}},
        {"A|", {"8/0", "0/0"}},
        // A bar line straight after a repeat end keeps the repeat.
        {"A:| |2B", {"8/0", "3/2", "8/0"}},
        {"A:| ||B", {"8/0", "3/0", "8/0"}},
        // An ending opened straight before a bar line stays open at it.
        {"A [1 |]", {"8/0", "5/1"}},
        {"A|1 |B", {"8/0", "0/1", "8/0"}},
        // Endings named in quotes.
        {"A:|[\"2.\"B", {"8/0", "3/2", "8/0"}},
        {"|1A:|[\"Final\"B", {"0/1", "3/2", "8/0"}},
        {"|1A:|2B:|[\"last time\"C", {"0/1", "3/2", "3/3", "8/0"}},
        {"A [\"C\"CE]", {"8/0", "8/0", "8/0", "8/0"}},
        // An ending opened after an inline field opens at the bar line
        // before the field: no bar line of its own after the change.
        {"A|[M:2/4] [1B", {"8/0", "0/1", "8/0", "8/0"}},
        {"A|[K:D][1B", {"8/0", "0/1", "8/0", "8/0"}},
        {"A:|[K:D] [M:3/4] [2B", {"8/0", "3/2", "8/0", "8/0", "8/0"}},
        {"[K:D] [1B", {"0/1", "8/0", "8/0"}},
    };
    for (const Case& c : cases) {
        const AbcMusicLine line = Read(c.line);
        Strings bars;
        for (const AbcNoteEvent& e : line.events)
            bars.push_back(std::to_string(e.barType) + "/" + std::to_string(e.ending));
        EXPECT_EQ(bars, c.bars) << c.line;
    }
    // An ending of several passes: a list, a range or both, however it is
    // opened; none of its figures is a note's length.
    struct Passes {
        const char* line;
        std::size_t event;
        int ending;
        std::vector<int> passes;
    } lists[] = {
        {"A|[1,2B", 1, 1, {1, 2}},   {"A|1,2B", 1, 1, {1, 2}},      {"A:|2,3B", 1, 2, {2, 3}},
        {"A:|[2,4 B", 1, 2, {2, 4}}, {"|1-3A", 0, 1, {1, 2, 3}},   {"[1,3-5A", 0, 1, {1, 3, 4, 5}},
        {"A|[3B", 1, 3, {3}},        {"A:| [2,3B", 1, 2, {2, 3}},
    };
    for (const Passes& c : lists) {
        const AbcMusicLine line = Read(c.line);
        const AbcNoteEvent& e = line.events[c.event];
        std::vector<int> passes;
        for (int p = 1; p <= 9; ++p)
            if (e.endingPasses >> p & 1)
                passes.push_back(p);
        EXPECT_EQ(e.ending, c.ending) << c.line;
        EXPECT_EQ(passes, c.passes) << c.line;
        EXPECT_EQ(Lengths(line).back(), "1:1") << c.line;
    }
    // The words of an ending stand over its first note, a number does not.
    EXPECT_EQ(Read("|1A:|[\"Final\"B").events[2].annotations, Strings{"^Final"});
    EXPECT_EQ(Read("|1A:|[\"2.\"B").events[2].annotations, Strings{});
}

TEST(AbcMusicLine, DecorationsStaccatoRollsAndAnnotations)
{
    struct Case {
        const char* line;
        std::uint8_t decoration;
        int count;
    } cases[] = {
        {"!trill!A", 166, 1}, {"!Fermata!A", 65, 1}, {"!nosuch!A", 254, 1}, {"TA", 166, 1},
        {"HA", 65, 1},        {"~A", 136, 1},        {"PAB", 129, 2},        {"uA", 126, 1},
        {"A", 254, 1},
        // The older spelling between plus signs: no letter of the name is
        // a note, whether the name is known or not.
        {"+open+A", 133, 1},  {"+fermata+A", 65, 1}, {"+f+A", 142, 1},       {"+nosuch+A", 254, 1},
        {"+GB+A", 254, 1},
    };
    for (const Case& c : cases) {
        const AbcMusicLine line = Read(c.line);
        ASSERT_EQ(line.Count(), c.count) << c.line;
        EXPECT_EQ(line.events[1].decoration, c.decoration) << c.line;
        if (c.count > 1) {
            EXPECT_EQ(line.events[2].decoration, AbcNoSymbol) << c.line;
        }
    }
    AbcReaderOptions rolls;
    rolls.tildeIsRoll = true;
    const AbcMusicLine rolled = Read("~A .B C", rolls);
    EXPECT_TRUE(rolled.events[1].roll);
    EXPECT_EQ(rolled.events[1].decoration, AbcNoSymbol);
    EXPECT_TRUE(rolled.events[2].staccato);
    EXPECT_FALSE(rolled.events[3].staccato);
    // A user's letter stands for its decoration.
    AbcHeaderState state;
    ParseAbcUserSymbol(state, "U:W=!coda!");
    EXPECT_EQ(ParseAbcMusicLine(state, "WA", {}).events[1].decoration, 115);

    // The names no decoration has are kept as written, each once, for the
    // import to tell.
    EXPECT_EQ(Read("!nosuch!A +GB+B +trill+c !fermata!d +GB+e").unknownDecorations, (Strings{"!nosuch!", "+GB+"}));
    // Where "+" opens chords, a name between plus signs is a chord's notes.
    AbcReaderOptions plusChords;
    plusChords.chordChar = '+';
    const AbcMusicLine chord = Read("+GB+A", plusChords);
    ASSERT_EQ(chord.Count(), 3);
    EXPECT_EQ(chord.events[1].chordState, 1);
    EXPECT_EQ(chord.events[2].chordState, 2);
    EXPECT_TRUE(chord.unknownDecorations.empty());

    // Each quoted text goes with the next note or rest, several in the
    // order written.
    const AbcMusicLine named = Read("\"Gm7\"A B \"a long annotation\"c \"G\"\"Em\"d \"C\" \"^rit.\"z");
    EXPECT_EQ(named.events[1].annotations, Strings{"Gm7"});
    EXPECT_EQ(named.events[2].annotations, Strings{});
    EXPECT_EQ(named.events[3].annotations, Strings{"a long ann"});
    EXPECT_EQ(named.events[4].annotations, (Strings{"G", "Em"}));
    EXPECT_EQ(named.events[5].annotations, (Strings{"C", "^rit."}));
}

// A "!" that opens no decoration (nothing closes it on the line, or a blank
// or bar line comes first) breaks the line where it is printed: the notes
// after it are read on, and no beam crosses it.
TEST(AbcMusicLine, ALoneExclamationMarkIsALineBreak)
{
    struct Case {
        const char* line;
        const char* letters;
        std::vector<std::uint8_t> decorations;
        std::vector<bool> beams;
    } cases[] = {
        {"GABc d4|! c2A2 G4|", "GABCDCAG", {254, 254, 254, 254, 254, 254, 254, 254},
         {false, true, true, true, false, false, true, false}},
        {"GA!Bc", "GABC", {254, 254, 254, 254}, {false, true, false, true}},
        {"GABc|! d2c2 A4|! G8|]", "GABCDCAG", {254, 254, 254, 254, 254, 254, 254, 254},
         {false, true, true, true, false, true, false, false}},
        {"G!trill!A !fermata!B!", "GAB", {254, 166, 65}, {false, true, false}},
        {"|! d2 !accent!c2|", "DC", {254, 76}, {false, false}},
        {"G!! A", "GA", {254, 254}, {false, false}},
    };
    for (const Case& c : cases) {
        const AbcMusicLine line = Read(c.line);
        std::string letters;
        std::vector<std::uint8_t> decorations;
        std::vector<bool> beams;
        for (int k = 1; k <= line.Count(); ++k) {
            letters += line.events[std::size_t(k)].letter;
            decorations.push_back(line.events[std::size_t(k)].decoration);
            beams.push_back(line.events[std::size_t(k)].beamOn);
        }
        EXPECT_EQ(letters, c.letters) << c.line;
        EXPECT_EQ(decorations, c.decorations) << c.line;
        EXPECT_EQ(beams, c.beams) << c.line;
    }
}

// A book printed a line where a lone "!" stands: the line is parted there.
// A "!" around a decoration's name, or within quotes, parts nothing, and a
// part without notes stays with the notes beside it.
TEST(AbcMusicLine, ALoneExclamationMarkPartsTheLineAsTheBookPrintedIt)
{
    struct Case {
        const char* line;
        std::vector<std::string> parts;
    } cases[] = {
        {"GABc d4|! c2A2 G4|", {"GABc d4|", " c2A2 G4|"}},
        {"|:GABc|!|:d2c2 A4:|!G8|]", {"|:GABc|", "|:d2c2 A4:|", "G8|]"}},
        {"GA!Bc", {"GA", "Bc"}},
        {"G!trill!A !fermata!B", {"G!trill!A !fermata!B"}},
        {"\"Hey!\"G A \"!\"B", {"\"Hey!\"G A \"!\"B"}},
        {"GABc|! d2 !accent!c2|", {"GABc|", " d2 !accent!c2|"}},
        {"GABc|!", {"GABc|"}},
        {"G!! A", {"G", " A"}},
        // What holds no note stays with the notes beside it.
        {"GABc|!|]", {"GABc| |]"}},
        {"|!|:GABc|!:|", {"| |:GABc| :|"}},
        {"[K:D]!GABc", {"[K:D] GABc"}},
        {"", {""}},
        // A field between lone "!"s, or ending in one, is a field line of
        // its own, blanks and all; what holds no note after it goes with the
        // music. A text field keeps its "!"s.
        {"CDEF|!K:D!FGAB|]", {"CDEF|", "K:D", "FGAB|]"}},
        {"CDEF|! K: D major !FGAB|]", {"CDEF|", "K: D major", "FGAB|]"}},
        {"CDEF|!M:6/8!|]", {"CDEF| |]", "M:6/8"}},
        {"M:6/8!", {"M:6/8"}},
        {"T:Hey! Ho!", {"T:Hey! Ho!"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AbcPrintedLines(c.line), c.parts) << c.line;
}

TEST(AbcMusicLine, InlineFieldsChangeTheKeyLengthAndMeterFromThereOn)
{
    AbcHeaderState state;
    state.key = 1;
    const AbcMusicLine line = ParseAbcMusicLine(state, "A[K:Bb]B [L:1/16]c [M:3/4]d [M:x] [V:2]e [r:remark]f", {});
    ASSERT_EQ(line.Count(), 8);
    EXPECT_TRUE(line.events[2].keyChange);
    EXPECT_EQ(line.events[2].keyValue, -2);
    EXPECT_EQ(line.events[3].unitCode, 4);
    EXPECT_EQ(line.events[4].unitCode, 5);
    EXPECT_EQ(line.events[5].meterValue, (AbcMeter{3, 4, amFigures}.Packed()));
    EXPECT_EQ(line.events[7].letter, 'E');
    EXPECT_EQ(line.events[8].letter, 'F');
    // The key and meter shown at the next stave's start stay the header's.
    EXPECT_EQ(state.key, 1);
    EXPECT_EQ(state.meter, AbcMeter{});
    EXPECT_EQ(state.meterNumerator, 3);
}

TEST(AbcMusicLine, RestsCommentsFieldLinesAndWhatIsLeftUnread)
{
    const AbcMusicLine rests = Read("z x2 Z4");
    ASSERT_EQ(rests.Count(), 3);
    EXPECT_FALSE(rests.events[1].invisible);
    EXPECT_TRUE(rests.events[2].invisible);
    EXPECT_EQ(rests.events[2].lengthNumerator, 2);
    EXPECT_TRUE(rests.events[3].wholeBars);
    EXPECT_EQ(rests.events[3].lengthNumerator, 4);

    struct Case {
        const char* line;
        int count;
        const char* flags;
    } cases[] = {
        {"AB % C D", 2, ""}, {"AB\r\n", 2, ""}, {"AB V:1 CD", 2, ""}, {"W:words here", 0, "W"},
        {"v:1", 0, "V"},     {"P:A", 0, "P"}, {"| | :|", 0, ""},       {"", 0, ""},
    };
    for (const Case& c : cases) {
        const AbcMusicLine line = Read(c.line);
        EXPECT_EQ(line.Count(), c.count) << c.line;
        EXPECT_EQ(line.flags, c.flags) << c.line;
    }
    EXPECT_EQ(Read("A").spacingUnit, 15);
    AbcReaderOptions low;
    low.highDensity = false;
    EXPECT_EQ(Read("A", low).spacingUnit, 22);
}

// A line holds as many events as it is written with, however many staves
// they take; tuplets and slurs far along it keep their numbers.
TEST(AbcMusicLine, ALineLongerThanAStaveTakesIsReadWhole)
{
    std::string line;
    for (int k = 0; k < 260; ++k)
        line += "(3ABc ";
    line += "(DE)|]";
    const AbcMusicLine read = Read(line);
    ASSERT_EQ(read.Count(), 3 * 260 + 2);
    EXPECT_EQ(read.events[3 * 260].tupletGroup, 260);
    EXPECT_EQ(read.events[3 * 260].letter, 'C');
    EXPECT_EQ(read.events[3 * 260 + 2].letter, 'E');
    EXPECT_EQ(read.events[3 * 260 + 2].slurStart, 3 * 260 + 1);
    EXPECT_EQ(read.events[3 * 260 + 2].barType, abFinal);
}

} // namespace
