#include "interchange/abc_stave.h"
#include "model/frame.h"
#include "model/utilities.h"
#include "support/field_value.h"


#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// One or more music lines of a tune built into staves as the import
// builds them.
struct Built {
    FrameSettings settings;
    AbcHeaderState header;
    AbcStaveBuilder builder;
    std::vector<std::unique_ptr<TStave>> staves;

    explicit Built(const std::vector<std::string>& lines, const std::string& key = "K:C")
    {
        builder.settings = &settings;
        int value = 0;
        ParseAbcKey(header, key, value);
        header.key = value;
        AbcMeter meter;
        ParseAbcMeter(header, "M:4/4", true, meter);
        builder.meterGiven = true;
        builder.key = value;
        bool first = true;
        for (const std::string& line : lines) {
            AbcReaderOptions options;
            const AbcMusicLine music = ParseAbcMusicLine(header, line, options);
            auto stave = std::make_unique<TStave>();
            BuildAbcStave(builder, *stave, int(staves.size()) + 1, music, header, first);
            staves.push_back(std::move(stave));
            first = false;
        }
    }
    // The builder points at the settings it holds.
    Built(const Built&) = delete;
    Built& operator=(const Built&) = delete;

    TStave& operator[](int n) { return *staves[std::size_t(n - 1)]; }
};

// The objects of the stave after its start (clef, key, time signature) as
// short words: "N-6/3" a note at position -6 of code 3, "R3" a rest, "B0"
// a bar line of type 0, "A1@-6" a sharp at -6, "S166" a symbol, "T" a
// text, "L" a line, "K2" a key, "M3/4" a time signature.
std::vector<std::string> Music(const TStave& stave, int from = 4)
{
    std::vector<std::string> words;
    for (int i = from; i <= stave.nobj; ++i) {
        const TScoreObject& o = stave.objects[i];
        switch (o.typ) {
        case otNote:
            words.push_back(o.note.rest ? "R" + std::to_string(o.note.d)
                                        : "N" + std::to_string(o.note.p) + "/" + std::to_string(o.note.d)
                                              + std::string(o.note.dots, '.'));
            break;
        case otBarline: words.push_back("B" + std::to_string(o.barline.btyp)); break;
        case otAccidental:
            words.push_back("A" + std::to_string(o.accidental.atyp) + "@" + std::to_string(o.accidental.ap));
            break;
        case otSymbolRow: words.push_back("S" + std::to_string(o.sy)); break;
        case otPageText: words.push_back("T"); break;
        case otLine: words.push_back("L"); break;
        case otKeysig: words.push_back("K" + std::to_string(o.keysig.ks)); break;
        case otTimesig: words.push_back("M" + std::to_string(o.timesig.top) + "/" + std::to_string(o.timesig.bot)); break;
        default: words.push_back("?"); break;
        }
    }
    return words;
}

using Words = std::vector<std::string>;

// The first object of a type from index `from`.
int Find(const TStave& stave, TObjectType type, int from = 1)
{
    for (int i = from; i <= stave.nobj; ++i)
        if (stave.objects[i].typ == type)
            return i;
    return 0;
}

TEST(AbcStave, PositionsOfLettersAndOctaves)
{
    struct Case {
        char letter;
        int octave;
        int position;
    } cases[] = {{'C', 4, -6}, {'B', 4, 0}, {'C', 5, 1}, {'G', 5, 5}, {'C', 3, -13}, {'A', 6, 13}, {'Z', 4, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(AbcStavePosition(c.letter, c.octave), c.position) << c.letter << c.octave;
}

TEST(AbcStave, NoteLengthsAreOneValueOrTiedPieces)
{
    using P = AbcNotePiece;
    struct Case {
        int unit, n, d;
        std::vector<P> pieces;
    } cases[] = {
        {4, 1, 1, {{4, 0}}},
        {4, 2, 1, {{3, 0}}},
        {4, 3, 1, {{3, 1}}},
        {4, 4, 1, {{2, 0}}},
        {4, 6, 1, {{2, 1}}},
        {4, 7, 1, {{2, 2}}},
        {4, 8, 1, {{1, 0}}},
        {4, 12, 1, {{1, 1}}},
        {4, 15, 1, {{1, 3}}},
        {4, 1, 2, {{5, 0}}},
        {4, 3, 2, {{4, 1}}},
        {4, 6, 4, {{4, 1}}},          // reduced first
        {5, 1, 4, {{7, 0}}},
        // Lengths no single note holds are tied pieces, never the unit.
        {4, 5, 1, {{2, 0}, {4, 0}}},
        {4, 9, 1, {{1, 0}, {4, 0}}},
        {4, 11, 1, {{1, 0}, {3, 1}}},
        {4, 16, 1, {{0, 0}}},
        {4, 17, 1, {{0, 0}, {4, 0}}},
        {4, 40, 1, {{0, 3}, {1, 0}, {3, 0}}},
        {3, 5, 1, {{1, 0}, {3, 0}}},
        {7, 1, 4, {{7, 0}}},          // shorter than the shortest: the shortest
        // The shortest note takes its dots.
        {4, 3, 16, {{7, 1}}},
        {7, 3, 2, {{7, 1}}},
        {4, 7, 32, {{7, 2}}},
        {4, 15, 64, {{7, 3}}},
        {4, 19, 16, {{4, 0}, {7, 1}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AbcNotePieces(c.unit, c.n, c.d), c.pieces) << c.unit << " " << c.n << "/" << c.d;
}

TEST(AbcStave, StaveStartAndTitleTexts)
{
    Built t({}, "K:D");
    t.header.textFields[0] = "A twenty-four char title";
    t.header.textFields[1] = "Trad.";
    AbcReaderOptions options;
    const AbcMusicLine music = ParseAbcMusicLine(t.header, "CDEF|", options);
    TStave stave;
    BuildAbcStave(t.builder, stave, 1, music, t.header, true);

    EXPECT_EQ(Val(stave.sy), 158);
    EXPECT_EQ(Val(stave.minx), 25);
    const TScoreObject& clef = stave.objects[1];
    EXPECT_EQ(clef.typ, otClef);
    EXPECT_EQ(Val(clef.x), 45);
    EXPECT_EQ(clef.sy, AbcTrebleClefSymbol);
    EXPECT_EQ(stave.objects[2].typ, otKeysig);
    EXPECT_EQ(stave.objects[2].keysig.ks, 2);
    EXPECT_EQ(stave.objects[3].typ, otTimesig);
    // The title in three chained pieces, then the composer, then the music.
    Words expected = {"T", "T", "T", "T", "N-6/4", "N-5/4", "N-4/4", "N-3/4", "B0"};
    EXPECT_EQ(Music(stave), expected);
    const TScoreObject& head = stave.objects[4];
    EXPECT_EQ(head.piece.text.str(), "A twenty-f");
    EXPECT_EQ(head.piece.link, 5);
    EXPECT_EQ(head.y, 10);
    EXPECT_EQ(head.piece.font, 1);
    EXPECT_EQ(stave.objects[6].piece.text.str(), "itle");
    for (int i : {5, 6}) {
        EXPECT_EQ(Val(stave.objects[i].x), 0);
        EXPECT_EQ(Val(stave.objects[i].y), 0);
        EXPECT_TRUE(stave.objects[i].piece.tatt & (1 << tfContinuation));
    }
    EXPECT_EQ(stave.objects[7].piece.font, 2);
    EXPECT_EQ(t.builder.titleHead, 4);
    EXPECT_EQ(t.builder.composerHead, 7);
    EXPECT_TRUE(t.builder.titleUsed && t.builder.composerUsed && t.builder.annotationUsed);

    // The staves below lie 112 lower and show no time signature again.
    Built two({"CD|", "EF|", "[M:3/4]GA|", "Bc|"});
    EXPECT_EQ(Val(two[2].sy), 270);
    EXPECT_EQ(two[2].objects[3].typ, otNote);
    // After an inline meter change the next stave starts in that meter.
    EXPECT_EQ(Music(two[3], 3)[0], "M3/4");
    EXPECT_EQ(two[4].objects[3].typ, otNote);
}

TEST(AbcStave, EachConstructGivesItsObjects)
{
    struct Case {
        const char* line;
        Words music;
    } cases[] = {
        {"C D E", {"N-6/4", "N-5/4", "N-4/4"}},
        {"z2 x Z", {"R3", "R4", "R1"}},
        {"Z3|", {"R1", "B0", "R1", "B0", "R1", "B0"}},   // whole bars of rest
        {"^C _D =E ^^F __G", {"A1@-6", "N-6/4", "A-1@-5", "N-5/4", "A0@-4", "N-4/4", "A2@-3", "N-3/4", "A-2@-2", "N-2/4"}},
        {"[CEG]2", {"N-6/3", "N-4/3", "N-2/3"}},
        {"[C^F]4", {"N-6/2", "A1@-3", "N-3/2"}},
        {"C5", {"N-6/2", "N-6/4"}},                      // tied pieces
        {"C | D || E |] F |: G :| A ::", {"N-6/4", "B0", "N-5/4", "B1", "N-4/4", "B5", "N-3/4", "B2", "N-2/4", "B3", "N-1/4", "B4"}},
        {"!trill!C TD", {"N-6/4", "S166", "N-5/4", "S166"}},
        {"\"Am\"C", {"N-6/4", "T"}},
        {"C[K:G]D", {"N-6/4", "K1", "N-5/4"}},
        {"C[M:3/4]D", {"N-6/4", "M3/4", "N-5/4"}},
        // A semibreve rest stands for a whole bar in the score: where a bar
        // is not a semibreve long, a rest of that length is two minims, and
        // only Z is the bar's rest.
        {"z8 | [M:2/2] z8", {"R1", "B0", "M2/2", "R1"}},
        {"[M:3/4] z8 | Z | z6 | z16", {"M3/4", "R2", "R2", "B0", "R1", "B0", "R2", "B0", "R0"}},
        {"[M:6/8] z8 C", {"M6/8", "R2", "R2", "N-6/4"}},
    };
    for (const Case& c : cases) {
        Built b({c.line});
        EXPECT_EQ(Music(b[1]), c.music) << c.line;
    }
}

TEST(AbcStave, AChordKeepsOneXWhateverItsAccidentals)
{
    Built b({"[C^F]4 [^C^G]4"});
    const TStave& s = b[1];
    std::vector<int> xs;
    for (int i = 4; i <= s.nobj; ++i)
        if (s.objects[i].typ == otNote || s.objects[i].typ == otAccidental)
            xs.push_back(s.objects[i].x);
    ASSERT_EQ(xs.size(), 7u);
    for (int k : {1, 2})
        EXPECT_EQ(xs[std::size_t(k)], xs[0]);
    for (int k : {4, 5, 6})
        EXPECT_EQ(xs[std::size_t(k)], xs[3]);
    EXPECT_GT(xs[3], xs[0]);
}

TEST(AbcStave, RestsShownHiddenAndWholeBars)
{
    Built b({"x2 z Z2"});
    const TStave& s = b[1];
    const int hidden = Find(s, otNote, 4);
    EXPECT_TRUE(s.objects[hidden].note.rest);
    EXPECT_TRUE(s.objects[hidden].has(oaInvisible));
    EXPECT_FALSE(s.objects[Find(s, otNote, hidden + 1)].has(oaInvisible));
}

TEST(AbcStave, SpacingDotsAndInlineKey)
{
    // 15 units a note; a dotted note leaves 10 more, a double-dotted 13.
    struct Case {
        const char* line;
        int gap;
    } cases[] = {{"C D", 15}, {"C3 D", 25}, {"C7 D", 28}};
    for (const Case& c : cases) {
        Built b({c.line});
        const TStave& s = b[1];
        const int first = Find(s, otNote, 4);
        const int second = Find(s, otNote, first + 1);
        EXPECT_EQ(s.objects[second].x - s.objects[first].x, c.gap) << c.line;
    }
    Built k({"C [K:D] D"});
    const TStave& s = k[1];
    const int note = Find(s, otNote, 4);
    const int key = Find(s, otKeysig, 4);
    ASSERT_GT(key, 0);
    EXPECT_EQ(Val(s.objects[key].x), s.objects[note].x + 15 + 20);
    const int after = Find(s, otNote, key);
    EXPECT_GT(s.objects[after].x - s.objects[note].x, 30);
    // The key holds for the staves that follow.
    Built two({"C [K:D] D", "E"});
    EXPECT_EQ(two[2].objects[2].keysig.ks, 2);
    // Before a line's first note it is the key its stave opens in: no
    // change stands where the stave's first note goes.
    Built opening({"C [K:D] D", "[K:F] E"});
    EXPECT_EQ(opening[2].objects[2].keysig.ks, -1);
    EXPECT_EQ(Find(opening[2], otKeysig, 3), 0);
}

// A grace group opened "{/" is of acciaccaturas, with their slash: one
// after a bar's last note is no cue (a small note that takes its time in
// the bar), as a plain grace note there would be.
TEST(AbcStave, AGraceGroupOpenedWithASlashIsOfAcciaccaturas)
{
    Built b({"A {/ga}B {g}c d {/e} |"});
    const TStave& s = b[1];
    std::vector<int> sizes;
    for (int i = 1; i <= s.nobj; ++i)
        if (s.objects[i].typ == otNote)
            sizes.push_back(s.objects[i].note.nsize);
    //                                A  g  a  B  g  c  d  e
    EXPECT_EQ(sizes, (std::vector<int>{0, 5, 5, 0, 1, 0, 0, 5}));
}

TEST(AbcStave, BeamsTiesAndSlurs)
{
    Built b({"CD E2 {g}A B (cd) e-e f-g"});
    const TStave& s = b[1];
    std::vector<int> notes;
    for (int i = 1; i <= s.nobj; ++i)
        if (s.objects[i].typ == otNote)
            notes.push_back(i);
    ASSERT_EQ(notes.size(), 12u);
    const auto& n = [&](int k) -> const TNoteData& { return s.objects[notes[std::size_t(k)]].note; };
    // Two quavers written together are beamed; a quaver and a crotchet not.
    EXPECT_EQ(n(0).b_rt, notes[1]);
    EXPECT_EQ(n(1).b_lf, notes[0]);
    EXPECT_EQ(n(1).b_rt, 0);
    // A grace note is small and not beamed to the normal note after it.
    EXPECT_EQ(n(3).nsize, 1);
    EXPECT_EQ(n(4).b_lf, 0);
    // A slur is a long tie between its first and last notes.
    EXPECT_EQ(n(6).t_rt, notes[7]);
    // A tie joins equal pitches; a tie to another pitch is no tie.
    EXPECT_EQ(n(8).t_rt, notes[9]);
    EXPECT_EQ(n(9).t_lf, notes[8]);
    EXPECT_EQ(n(10).t_rt, 0);
    EXPECT_EQ(n(11).t_lf, 0);
    // A tied chord ties each note to its own pitch.
    Built chord({"[CE]-[CE]"});
    const TStave& c = chord[1];
    const int c1 = Find(c, otNote, 4);
    EXPECT_EQ(c.objects[c1].note.t_rt, c1 + 2);
    EXPECT_EQ(c.objects[c1 + 1].note.t_rt, c1 + 3);
    // A "-" after one note of a chord ties that note only (as abc2midi
    // reads it), also with a length after the chord's bracket.
    struct TiedNotes {
        const char* line;
        bool c;
        bool e;
    } tiedNotes[] = {{"[CE-][CE]", false, true}, {"[C-E][CE]", true, false}, {"[CE]2-[CE]", true, true}};
    for (const TiedNotes& tied : tiedNotes) {
        Built one({tied.line});
        const TStave& o = one[1];
        const int o1 = Find(o, otNote, 4);
        EXPECT_EQ(Val(o.objects[o1].note.t_rt), tied.c ? o1 + 2 : 0) << tied.line;
        EXPECT_EQ(Val(o.objects[o1 + 1].note.t_rt), tied.e ? o1 + 3 : 0) << tied.line;
    }

    // A slur whose ends have one pitch would sound as one held note.
    Built same({"(CDC)"});
    const int first = Find(same[1], otNote, 4);
    EXPECT_EQ(same[1].objects[first].note.t_rt, 0);
}

TEST(AbcStave, StemDirections)
{
    struct Case {
        const char* line;
        std::uint8_t stem;
    } cases[] = {
        {"B", stemDown},          // on the middle line
        {"A", stemUp},            // one step below
        {"[Cc]", stemUp},         // -6 and 1: the lower note is further
        {"[Ge]", stemDown},
        {"cAB", stemDown},        // beamed: more above than below? one each, then the extremes
        {"CDc", stemUp},
        {"cde", stemDown},
    };
    for (const Case& c : cases) {
        Built b({c.line});
        const TStave& s = b[1];
        for (int i = 4; i <= s.nobj; ++i)
            if (s.objects[i].typ == otNote) {
                EXPECT_EQ(s.objects[i].note.s, c.stem) << c.line << " object " << i;
            }
    }
}

TEST(AbcStave, DecorationsAnnotationsAndTuplets)
{
    Built b({"\"_below\"C \"^above\"D \"G7\"E (3F G A"});
    const TStave& s = b[1];
    const int below = Find(s, otPageText, 4);
    const int above = Find(s, otPageText, below + 1);
    const int chord = Find(s, otPageText, above + 1);
    // "_" places the text 30 under the lower of the stave and its note.
    const std::int32_t staveY = s.sy;   // a copy: the record is packed
    EXPECT_EQ(Val(s.objects[below].y), std::max<std::int32_t>(staveY, staveY + 24) + 30);
    EXPECT_EQ(s.objects[below].piece.text.str(), "below");
    EXPECT_EQ(s.objects[below].piece.tatt, 0);
    EXPECT_EQ(s.objects[above].piece.tatt, 0);
    // Without a placement mark it is a chord symbol that transposes.
    EXPECT_EQ(s.objects[chord].piece.tatt, 1 << tfTransposable);
    EXPECT_EQ(s.objects[chord].piece.font, 3);
    // The triplet gets its mark, its notes their ratio.
    const int note = Find(s, otNote, chord);
    const int f = Find(s, otNote, note + 1);
    EXPECT_EQ(s.objects[f].note.dm, 3 | (2 << 8));
    // Unbeamed, it gets a bracket and its number; beamed, the number comes
    // with the loading of the score file.
    const auto marks = [](const char* line) {
        Built t({line});
        int count = 0;
        for (int i = 4; i <= t[1].nobj; ++i)
            count += t[1].objects[i].typ == otSymbolRow || t[1].objects[i].typ == otLine;
        return count;
    };
    EXPECT_EQ(marks("(3F G A"), 2);
    EXPECT_EQ(marks("(3FGA"), 0);

    // A decoration clears the stave's top, and a high note's stem.
    const auto decorationY = [](const char* line) {
        Built d({line});
        const int symbol = Find(d[1], otSymbolRow);
        return symbol ? d[1].objects[symbol].y : 0;
    };
    EXPECT_NE(decorationY("!fermata!C"), 0);
    EXPECT_EQ(decorationY("!fermata!C"), decorationY("!fermata!B"));
    EXPECT_LT(decorationY("!fermata!a'"), decorationY("!fermata!B"));
}

TEST(AbcStave, EndingsAreClosedByTheNextBarLineOrTheLineEnd)
{
    struct Case {
        const char* line;
        int ending;
        std::uint8_t wend;
    } cases[] = {
        {"C |1 D :|2 E |", 1, 6},
        {"C :|2 D |", 2, 2},
        {"C |[1 D :|[2 E |", 1, 6},
        {"C |1 D", 1, 6},           // open at the end of the line: closed there
    };
    for (const Case& c : cases) {
        Built b({c.line});
        const TStave& s = b[1];
        const int line = Find(s, otLine);
        ASSERT_GT(line, 0) << c.line;
        EXPECT_EQ(s.objects[line].line.wend, c.wend) << c.line;
        EXPECT_EQ(s.objects[line].line.legdir, 1) << c.line;
        EXPECT_EQ(s.objects[line + 1].sy, AbcEndingDigitBase + c.ending) << c.line;
        EXPECT_GE(s.objects[line].line.relx, 10) << c.line;
        EXPECT_EQ(s.objects[line].line.rely, 0) << c.line;
    }
    // ":|[2" is an end repeat and ending 2.
    Built r({"C |1 D :|[2 E |]"});
    const int bar = Find(r[1], otBarline, Find(r[1], otNote, Find(r[1], otNote, 4) + 1));
    EXPECT_EQ(r[1].objects[bar].barline.btyp, blRepeatEnd);
    // An ending open at a line's end never reaches into the next line.
    Built two({"C D |1", "E F |"});
    EXPECT_EQ(Find(two[2], otLine), 0);
    EXPECT_EQ(two.builder.pendingEnding, 0);
}

// The chain from object i joined.
std::string ChainText(const TStave& stave, int i)
{
    std::string text;
    for (int guard = 0; i >= 1 && i <= stave.nobj && guard < ObjectSlots; ++guard) {
        text += stave.objects[i].piece.text.str();
        i = stave.objects[i].piece.link;
    }
    return text;
}

// Texts far longer than a stave's objects: each is cut to what a score
// keeps, and the music still follows whole.
TEST(AbcStave, LongTitleAndComposerAreCutToWhatAScoreKeeps)
{
    const std::string longest(kShortTextMax, 'b');
    struct Case {
        std::string title;
        std::string composer;
        bool cut;
    };
    const Case cases[] = {
        {std::string(2600, 'a'), "", true},
        {"", std::string(2600, 'c'), true},
        {std::string(300, 'a'), std::string(300, 'c'), true},
        {longest, longest, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.title.size()) + " + " + std::to_string(c.composer.size()));
        Built t({});
        t.header.textFields[0] = c.title;
        t.header.textFields[1] = c.composer;
        AbcReaderOptions options;
        const AbcMusicLine music = ParseAbcMusicLine(t.header, "CDEF|", options);
        auto stave = std::make_unique<TStave>();
        BuildAbcStave(t.builder, *stave, 1, music, t.header, true);

        EXPECT_LE(stave->nobj, AddLimit);
        EXPECT_EQ(t.builder.textsCut, c.cut);
        EXPECT_EQ(t.builder.eventsLeftOut, 0);
        const Words words = Music(*stave);
        const Words tail = {"N-6/4", "N-5/4", "N-4/4", "N-3/4", "B0"};
        ASSERT_GE(words.size(), tail.size());
        EXPECT_EQ(Words(words.end() - 5, words.end()), tail);
        EXPECT_EQ(ChainText(*stave, t.builder.titleHead), c.title.substr(0, kShortTextMax));
        EXPECT_EQ(ChainText(*stave, t.builder.composerHead), c.composer.substr(0, kShortTextMax));
    }
}

TEST(AbcStave, AFullStaveStopsAtTheLimit)
{
    std::string line;
    for (int k = 0; k < 240; ++k)
        line += "^C!trill!\"x\"D|";
    Built b({line});
    EXPECT_LE(b[1].nobj, AddLimit);
    EXPECT_GT(b.builder.eventsLeftOut, 0);
    for (int i = 1; i <= b[1].nobj; ++i)
        EXPECT_NE(b[1].objects[i].typ, otNothing) << i;
}

} // namespace
