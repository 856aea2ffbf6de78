/*
 * Checks how tempo and loudness are worked out from a score's objects, along with smaller helpers
 * for play range, stave numbering, percussion staves, stave size and default settings. Tests lay
 * out staves with the fixture's helpers, add marks, hairpins and notes, then run a calculation and
 * read back its result. The velocity tests call AssignNoteVelocities before looking at the notes,
 * and several also check that objects added for the calculation are gone afterwards. Expected
 * tempos are in crotchets per minute.
 */
#include "model/tempo.h"

#include "model/frame.h"
#include "model/musical_state.h"
#include "model/packing.h"
#include "model/recording_boxes.h"
#include "model/text_objects.h"
#include "model/score_window.h"

#include "notes_fixture.h"
#include "support/field_value.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Codes kept in the sy field of a symbol row. Notes governed by them are expected to get the
// velocities 50, 60, 105 and 120, in this order.
constexpr std::uint8_t ppSymbol = 138, pSymbol = 139, fSymbol = 142, ffSymbol = 143;

class Tempo : public NotesTest {
protected:
    // The stave size question may point to a local object of a test that has already ended, so the
    // pointer is cleared here before another test can use it.
    void TearDown() override
    {
        SetFrame(nullptr);
        SetStaveSizeQuestion(nullptr);
        NotesTest::TearDown();
    }

    // Staves whose notes between x 0 and 1000 survive packing.
    void Staves(int count)
    {
        MakeStaves(count);
        for (int s = 1; s <= count; ++s) {
            score.Stave(s).minx = 0;
            score.Stave(s).maxx = 1000;
            // Staves lie 100 apart, a distance the check on a copied hairpin's y relies on.
            score.Stave(s).sy = 100 * s;
        }
    }
    TTempoData& AddTempo(int stave, int x, int tdur, int tdots, int tbpm)
    {
        TScoreObject& o = Append(stave, otTempo, x);
        o.tempo.tdur = std::uint8_t(tdur);
        o.tempo.tdots = std::uint8_t(tdots);
        o.tempo.tbpm = tbpm;
        return o.tempo;
    }
    // A relative mark carries no beats per minute of its own. It scales the tempo found before it
    // by the ratio of tdur2 to tdur, so crotchet to quaver halves it.
    TTempoData& AddRelative(int stave, int x, int tdur, int tdur2)
    {
        TTempoData& t = AddTempo(stave, x, tdur, 0, 0);
        t.trel = 1;
        t.tdur2 = std::uint8_t(tdur2);
        return t;
    }
    TScoreObject& AddMark(int stave, int x, std::uint8_t code)
    {
        TScoreObject& o = Append(stave, otSymbolRow, x);
        // For a symbol row sy holds the symbol's code and not a position, so the height, 30 below
        // the stave's own sy, goes into y.
        o.sy = code;
        o.y = score.Stave(stave).sy + 30;
        return o;
    }
    // The sign of hwid gives the direction: a positive width opens from x to the right, a negative
    // one makes a diminuendo whose right end is x. An hvol of 127 means that no target level is
    // given.
    TScoreObject& AddHairpin(int stave, int x, int hwid, int hvol = 127)
    {
        TScoreObject& o = Append(stave, otHairpin, x);
        o.hairpin.hwid = std::int16_t(hwid);
        o.hairpin.hvol = std::int16_t(hvol);
        o.hairpin.deep = 1;
        o.y = score.Stave(stave).sy + 30;
        return o;
    }
    // The velocity given to the note at x, -1 when it got none.
    int VelocityAt(int stave, int x)
    {
        for (int i = 1; i <= score.Stave(stave).nobj; ++i) {
            const TScoreObject& o = score.Stave(stave).objects[i];
            if (o.typ == otNote && o.x == x)
                return o.note.velocitySet ? o.note.velocity : -1;
        }
        // No note at x at all, kept apart from -1 so that a wrong position in a test does not look
        // like a note without velocity.
        return -2;
    }
    int CountType(int stave, int type)
    {
        int n = 0;
        for (int i = 1; i <= score.Stave(stave).nobj; ++i)
            n += score.Stave(stave).objects[i].typ == type;
        return n;
    }
};

} // namespace

// ---------------------------------------------------------------------------
// Tempo marks

TEST_F(Tempo, TempoValueAndRatio)
{
    TTempoData t{};
    // The result is the mark's note value in crotchets times tbpm: a minim at 60 gives 2 * 60 =
    // 120, a dotted crotchet 1.5 * 60 = 90, and a double-dotted quaver 0.875 * 100 = 87.5.
    t.tdur = durMinim;
    t.tbpm = 60;
    EXPECT_EQ(TempoValue(t), 120);
    t.tdur = durCrotchet;
    t.tdots = 1;
    EXPECT_EQ(TempoValue(t), 90);
    t.tdur = durQuaver;
    t.tdots = 2;
    t.tbpm = 100;
    EXPECT_EQ(TempoValue(t), 88);   // 87.5 to the even neighbour

    // The ratio is the second note value over the first: dotted crotchet over crotchet is 1.5,
    // quaver over crotchet 0.5.
    t.tdur = durCrotchet;
    t.tdots = 0;
    t.tdur2 = durCrotchet;
    t.tdots2 = 1;
    EXPECT_DOUBLE_EQ(TempoRatio(t), 1.5);
    t.tdur2 = durQuaver;
    t.tdots2 = 0;
    EXPECT_DOUBLE_EQ(TempoRatio(t), 0.5);
}

TEST_F(Tempo, TempoAtScansTheSystemTopBackwardsThenEarlierSystems)
{
    Staves(5);
    // Each number joins a stave to the one below it, so 3 and 4 together make the system of staves
    // 3 to 5.
    Join({1, 3, 4});                          // systems 1-2, 3-5
    AddTempo(1, 100, durCrotchet, 1, 60);     // dotted crotchet = 60: 90
    AddRelative(1, 300, durCrotchet, durQuaver);
    AddTempo(2, 50, durCrotchet, 0, 200);     // not a system top: ignored

    struct Case {
        int stave, x, tempo;
    };
    // At stave 2, x 400, the scan goes back over stave 1, meets the relative mark at 300 and then
    // the 90 at x 100, giving 90 * 0.5 = 45. The mark of 200 on stave 2 would win if the asked
    // stave itself were scanned.
    const Case cases[] = {
        {2, 200, 90},   // the relative mark lies right of x
        {2, 400, 45},   // halved by the relative mark
        {1, 100, 0},    // "left of x" is strictly left; no earlier system
        {5, 10, 45},    // the system before, at any x
    };
    for (const Case& c : cases)
        EXPECT_EQ(TempoAt(score, c.stave, c.x), c.tempo) << "stave " << c.stave << " x " << c.x;
}

TEST_F(Tempo, TempoOfStaveTakesAMarkOrATempoWord)
{
    Staves(4);
    Join({1, 3});
    AddTempo(1, 300, durMinim, 0, 60);
    AddTempo(1, 400, durCrotchet, 0, 50);
    AddTime(3, 20, 6, 8);
    // The title also reads as a tempo word, but its role rules it out. Otherwise Presto, which
    // comes earlier in the stave, would decide instead of Allegro.
    TScoreObject& title = Append(3, otFulltext, 200);
    title.fulltext.fstr = "Presto";
    title.role = trTitle;
    TScoreObject& word = Append(3, otFulltext, 200);
    word.fulltext.fstr = "Allegro";
    word.y = score.Stave(3).sy - 40;   // above the stave

    // Stave 2 is answered from its system's top stave: minim = 60 is 120, and the later mark of 50
    // is not reached.
    EXPECT_EQ(TempoOfStave(score, 2), 120);                  // the first mark, index order
    // The word counts by the role classifying would give it; asking writes
    // nothing, neither here nor when playing or its panel asks.
    const TStave unasked = score.Stave(3);
    EXPECT_EQ(TempoOfStave(score, 4), 210);                  // 140 dotted crotchets of 6/8
    // Compares the whole stave byte by byte, so a role or any other field stored while asking
    // would show up.
    EXPECT_EQ(std::memcmp(&unasked, &score.Stave(3), sizeof(TStave)), 0);
    EXPECT_EQ(Val(word.role), trNotAllocated);
    EXPECT_EQ(ClassifiedTextRole(score, 3, 3).role, trTempoWord);
    // Classifying does write the role. The tempo must be the same before and after it, since both
    // ways rest on the same rule.
    ClassifyStaveTexts(score, 3);
    EXPECT_EQ(word.role, trTempoWord);
    EXPECT_EQ(TempoOfStave(score, 4), 210);

    // In 3/4 the beat is a plain crotchet, so the word's 140 is no longer multiplied by 1.5.
    score.Stave(3).objects[1].timesig.top = 3;
    score.Stave(3).objects[1].timesig.bot = 4;
    EXPECT_EQ(TempoOfStave(score, 3), 140);
    score.Stave(3).objects[1].typ = otNothing;
    EXPECT_EQ(TempoOfStave(score, 3), 0);                    // no time signature: no beat
}

TEST_F(Tempo, BeatLengths)
{
    struct Case {
        int top, bot, onefig, spec;
        // Length of one beat in crotchets, 0 when there is none. 6/8, 3/8 and 12/16 count in
        // groups of three, so 12/16 gives 3 * 0.25 = 0.75, while 3/4 keeps the crotchet. 5/64
        // gives 4/64 = 0.0625, and 4/5 has no such note value.
        double beat;
    };
    const Case cases[] = {
        {6, 8, 0, 0, 1.5},  {3, 8, 0, 0, 1.5}, {3, 4, 0, 0, 1},     {2, 2, 0, 0, 2},
        {12, 16, 0, 0, 0.75}, {4, 1, 0, 0, 4}, {5, 64, 0, 0, 0.0625}, {4, 4, 0, 1, 1},
        {2, 2, 0, 2, 2},    {4, 4, 0, 3, 0},   {3, 4, 1, 0, 4},     {4, 5, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(BeatLengthOfTimeSig(PackTimeSig(c.top, c.bot, c.onefig, c.spec)), c.beat)
            << c.top << "/" << c.bot << " " << c.onefig << " " << c.spec;

    Staves(1);
    // Without a time signature the length is 0, and with two the first one decides: 9/8 gives 1.5
    // where 2/4 would give 1.
    EXPECT_EQ(StaveBeatLength(score, 1), 0);
    AddTime(1, 20, 9, 8);
    AddTime(1, 500, 2, 4);
    EXPECT_DOUBLE_EQ(StaveBeatLength(score, 1), 1.5);
}

// ---------------------------------------------------------------------------
// Tempo words

TEST_F(Tempo, TempoWordsComeFromTheStringTable)
{
    const std::vector<std::string>& words = TempoWords();
    // The size is asserted because the checks after it index into the list. The entries differ in
    // their blanks around the equals sign, which the lookup has to cope with.
    ASSERT_EQ(words.size(), 46u);
    EXPECT_EQ(words.front(), "Larghissimo =  40");
    EXPECT_EQ(words[13], "Allegro =     140");
    EXPECT_EQ(words.back(), "Ganz lebhaft=208");
}

TEST_F(Tempo, TempoOfWord)
{
    struct Case {
        std::string text;
        int tempo;
    };
    // The whole word has to match: Allegr finds nothing, and Allegrissimo gets its own 208 rather
    // than the 140 of Allegro. Case and accents do not count, but blanks in the asked text do.
    const Case cases[] = {
        {"allegro", 140},
        {"ALLEGRO", 140},
        {"Allegro ", 0},                   // only the entry's own blanks are dropped
        {" Allegro", 0},
        {"Allegrissimo", 208},             // "Allegrissimo= 208"
        {"Etwas langsam", 55},             // "Etwas langsam=55"
        {"Tr\xE8s vif", 208},              // accents folded
        {"Un\x1Epeu\x1E" "lent", 55},      // text spaces of an edited text
        {"Larghissimo", 40},
        {"Allegr", 0},
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TempoOfWord(c.text), c.tempo) << c.text;

    // With a list of one's own the built-in table is not consulted, so allegro gives 0. An entry
    // without a number gives 0 as well, and the search stops there: Busy = 99 is not reached.
    const std::vector<std::string> own = {"Odd", "Busy = fast", "Busy = 99"};
    EXPECT_EQ(TempoOfWord("odd", own), 0);
    EXPECT_EQ(TempoOfWord("busy", own), 0);   // the first equal word decides
    EXPECT_EQ(TempoOfWord("allegro", own), 0);
}

TEST_F(Tempo, TestTempoWordShowsTheAnswer)
{
    RecordingMessageBoxes boxes;
    // The answer is queued first because the call asks for the word itself. Two messages are then
    // recorded, the question and the result.
    boxes.AnswerText("Presto");
    TestTempoWord();
    ASSERT_EQ(boxes.messages().size(), 2u);
    EXPECT_EQ(boxes.messages()[0].caption, "programmer test");
    EXPECT_EQ(boxes.messages()[0].text, "Tempoword");
    EXPECT_EQ(boxes.messages()[1].text, "Presto has tempo 180");
}

// ---------------------------------------------------------------------------
// Velocities

TEST_F(Tempo, LevelSteps)
{
    struct Case {
        int velocity, level, louder, softer;
    };
    // A level of 127 means no target, so the velocity moves to the next step: 90 goes to 105 or
    // 75, and 100, between two steps, to 105 or 90. Any other level fixes the result in both
    // directions, as 2 gives 120. Results stay within 40 and 127, even from 10 or 130.
    const Case cases[] = {
        {90, 127, 105, 75}, {90, 2, 120, 120}, {75, -4, 40, 40}, {100, 127, 105, 90},
        {127, 127, 127, 120}, {130, 127, 127, 127}, {40, 127, 50, 40}, {10, 127, 40, 40},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NextLouderVelocity(c.velocity, c.level), c.louder) << c.velocity << " " << c.level;
        EXPECT_EQ(NextSofterVelocity(c.velocity, c.level), c.softer) << c.velocity << " " << c.level;
    }
}

TEST_F(Tempo, AccentBoost)
{
    TNoteData note{};
    // Indexed by emp: 1 to 3 give rising boosts, 4 to 6 repeat them, and 0 and 7 give none.
    const int boosts[] = {0, 10, 30, 45, 10, 30, 45, 0};
    for (int emp = 0; emp < 8; ++emp) {
        note.emp = std::uint8_t(emp);
        EXPECT_EQ(AccentBoost(note, 1), boosts[emp]) << emp;
    }
    note.emp = 3;
    // Instruments that get no boost even with the strongest accent. The two lists meet at the
    // borders: 10 and 11, 21 to 23, 89 and 90, 104 and 105, 110 and 111, 121 and 122, 129 and 130.
    for (int instrument : {11, 17, 20, 21, 23, 90, 97, 104, 110, 122, 129})
        EXPECT_EQ(AccentBoost(note, instrument), 0) << instrument;
    for (int instrument : {0, 10, 22, 89, 105, 111, 121, 130})
        EXPECT_EQ(AccentBoost(note, instrument), 45) << instrument;
}

TEST_F(Tempo, DynamicObjects)
{
    TScoreObject o;
    ClearObject(o);
    struct Case {
        int type;
        std::uint8_t sy;
        bool noteOrDynamic, carrier;
    };
    // The type alone does not settle it: a symbol row counts with the code of an f but not with
    // 144, and otDynamic does not count even with that same code. A hairpin end belongs to the
    // dynamics but is not a carrier.
    const Case cases[] = {
        {otNote, 0, true, false},         {otHairpin, 0, true, true},
        {otHairpinend, 0, true, false},   {otSymbolRow, fSymbol, true, true},
        {otSymbolRow, 144, false, false}, {otDynamic, fSymbol, false, false},
        {otTempo, 0, false, false},
    };
    for (const Case& c : cases) {
        o.typ = std::uint8_t(c.type);
        o.sy = c.sy;
        EXPECT_EQ(IsNoteOrDynamicObject(o), c.noteOrDynamic) << c.type << " " << int(c.sy);
        EXPECT_EQ(IsDynamicCarrier(o), c.carrier) << c.type << " " << int(c.sy);
    }
}

TEST_F(Tempo, HairpinsRampBetweenLevels)
{
    Staves(3);
    // A crescendo from mf with no target reaches f.
    AddNote(1, 50, 0);
    // Spans 100 to 200 and rises from the default 90 to 105: at 120 a fifth of the way gives 93,
    // at 150 half gives 97.5, rounded to 98, and past the end 105 holds.
    AddHairpin(1, 100, 100);
    for (int x : {120, 150, 250})
        AddNote(1, x, 0);
    // A diminuendo (opened at its left end, 200) from f reaches mf.
    AddMark(2, 20, fSymbol);
    AddNote(2, 100, 0);
    AddHairpin(2, 300, -100);
    for (int x : {250, 350})
        AddNote(2, x, 0);
    // A crescendo from p to the level fff.
    AddMark(3, 20, pSymbol);
    // The target level 3 stands for 127, so halfway from 60 the note gets 93.5, rounded to 94.
    AddHairpin(3, 100, 100, 3);
    for (int x : {150, 250})
        AddNote(3, x, 0);
    // The counts before the run. Afterwards they must be unchanged and no hairpin end may be left
    // among the objects.
    const int objects[] = {score.Stave(1).nobj, score.Stave(2).nobj, score.Stave(3).nobj};

    EXPECT_EQ(AssignNoteVelocities(score, session, 1, 3), 0);

    struct Case {
        int stave, x, velocity;
    };
    const Case cases[] = {
        {1, 50, 90}, {1, 120, 93}, {1, 150, 98}, {1, 250, 105},
        {2, 100, 105}, {2, 250, 98}, {2, 350, 90},
        {3, 150, 94}, {3, 250, 127},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VelocityAt(c.stave, c.x), c.velocity) << "stave " << c.stave << " x " << c.x;
    for (int s = 1; s <= 3; ++s) {
        EXPECT_EQ(CountType(s, otHairpinend), 0);
        EXPECT_EQ(score.Stave(s).nobj, objects[s - 1]);
    }
}

TEST_F(Tempo, MarksAndAccentsSetTheVelocity)
{
    Staves(2);
    AddMark(1, 20, pSymbol);
    AddNote(1, 100, 0);
    AddMark(1, 200, fSymbol);
    N(1, AddNote(1, 300, 0)).emp = 3;   // marcato: capped
    N(1, AddNote(1, 400, 0)).emp = 1;
    score.Stave(2).midiU = 21;                // an instrument without accents
    AddMark(2, 20, fSymbol);
    N(2, AddNote(2, 300, 0)).emp = 3;
    AddRest(2, 500);

    AssignNoteVelocities(score, session, 1, 2);

    // The p gives 60. After the f the base is 105: emp 3 adds 45, and 150 is cut to 127, while emp
    // 1 adds 10 for 115. On stave 2 the instrument takes no boost, so the accented note stays at
    // 105.
    EXPECT_EQ(VelocityAt(1, 100), 60);
    EXPECT_EQ(VelocityAt(1, 300), 127);
    EXPECT_EQ(VelocityAt(1, 400), 115);
    EXPECT_EQ(VelocityAt(2, 300), 105);
    EXPECT_EQ(VelocityAt(2, 500), 105);   // rests are notes too
}

// A mark written under a note head acts from that note, wherever under the
// head it was clicked; one beside the head waits for the next note.
TEST_F(Tempo, AMarkUnderANoteHeadActsFromThatNote)
{
    struct Case {
        const char* what;
        int d;          // the first note's value
        int markDx;     // the f's x from the first note's x
        int stem;
        int velocity;   // of the first note
    };
    // For a note at x 100 a crotchet's head reaches to 105 and a whole note's to 106. A mark up to
    // that edge acts at once, giving 105; one pixel further the note keeps the 60 of the p.
    const Case cases[] = {
        {"left of the head", durCrotchet, -6, stemUp, 105},
        {"at the note's x", durCrotchet, 0, stemUp, 105},
        {"at the head's left edge", durCrotchet, -4, stemDown, 105},
        {"right of the note's x", durCrotchet, 3, stemDown, 105},
        {"at the head's right edge", durCrotchet, 5, stemUp, 105},
        {"beyond the head", durCrotchet, 6, stemUp, 60},
        {"under a whole note's wider head", durSemibreve, 6, stemUp, 105},
        {"beyond a whole note's head", durSemibreve, 7, stemUp, 60},
    };
    const int n = int(std::size(cases));
    Staves(n);
    // One stave for each case, so that stave s belongs to cases[s - 1].
    for (int s = 1; s <= n; ++s) {
        const Case& c = cases[s - 1];
        AddMark(s, 20, pSymbol);
        AddNote(s, 100, 0, c.d, c.stem);
        AddNote(s, 100, 4, c.d, c.stem);   // a chord: both heads
        AddMark(s, 100 + c.markDx, fSymbol);
        AddNote(s, 150, 0);
        PackStave(score, session, s, true);
    }

    AssignNoteVelocities(score, session, 1, n);

    for (int s = 1; s <= n; ++s) {
        const Case& c = cases[s - 1];
        // Goes through the objects directly because VelocityAt stops at the first note at an x,
        // and here both notes of the chord must be checked. The note at 150 has the f behind it in
        // each case and gets 105.
        for (int i = 1; i <= score.Stave(s).nobj; ++i) {
            const TScoreObject& o = score.Stave(s).objects[i];
            if (o.typ == otNote) {
                EXPECT_EQ(int(o.note.velocity), o.x == 100 ? c.velocity : 105) << c.what << ", note at x " << o.x;
            }
        }
    }
}

TEST_F(Tempo, AStaveStartsFromTheDynamicOfItsPartInTheSystemBefore)
{
    Staves(4);
    Name(1, "Flute");
    Name(2, "Oboe");
    // Differs from the name of stave 1 in case and outer blanks, yet counts as the same part.
    Name(3, " FLUTE ");
    Name(4, "Oboe");
    AddNote(1, 100, 0);
    AddMark(1, 200, ppSymbol);
    AddNote(2, 100, 0);
    AddHairpin(2, 150, 20, -2);   // ends at the level p
    AddNote(3, 100, 0);
    AddNote(4, 100, 0);

    // The last argument is what comes back when no earlier stave has the same name, as with the 77
    // for stave 2. Here the pp and the end of the hairpin replace the 90.
    EXPECT_EQ(DynamicInForceBefore(score, 3, 90), 50);
    EXPECT_EQ(DynamicInForceBefore(score, 4, 90), 60);
    EXPECT_EQ(DynamicInForceBefore(score, 2, 77), 77);   // no earlier oboe

    AssignNoteVelocities(score, session, 1, 4);
    EXPECT_EQ(VelocityAt(3, 100), 50);
    EXPECT_EQ(VelocityAt(4, 100), 60);

    // A later note of the earlier stave with its velocity set decides.
    AddNote(1, 300, 0);
    AssignNoteVelocities(score, session, 1, 1);
    EXPECT_EQ(DynamicInForceBefore(score, 3, 90), 50);
    // The note appended last is at index nobj. Its 33 matches no dynamic step, so getting 33 back
    // proves that the note was read and not the pp before it.
    N(1, score.Stave(1).nobj).velocity = 33;
    EXPECT_EQ(DynamicInForceBefore(score, 3, 90), 33);
}

TEST_F(Tempo, GlobalAndBracedDynamicsReachTheOtherStaves)
{
    Staves(6);
    Join({1, 2, 4, 5});                       // systems 1-3 and 4-6
    // One letter for each stave, B to G, so that no stave of the second system starts from a
    // dynamic of the first.
    for (int s = 1; s <= 6; ++s)              // no part continues another
        Name(s, std::string(1, char('A' + s)).c_str());
    AddMark(1, 20, pSymbol).set(oaGlobal);    // the whole system
    AddNote(2, 100, 0);
    AddNote(3, 100, 0);
    score.Stave(4).brace = 1;                       // 4 and 5 braced
    AddMark(4, 20, ffSymbol);
    AddNote(4, 100, 0);
    AddNote(5, 100, 0);
    AddNote(6, 100, 0);                       // outside the brace
    // Stands after the note at 100, which therefore keeps the default 90.
    AddMark(6, 150, fSymbol);
    std::vector<int> objects;
    for (int s = 1; s <= 6; ++s)
        objects.push_back(score.Stave(s).nobj);

    AssignNoteVelocities(score, session, 1, 6);

    EXPECT_EQ(VelocityAt(2, 100), 60);
    EXPECT_EQ(VelocityAt(3, 100), 60);
    EXPECT_EQ(VelocityAt(4, 100), 120);
    EXPECT_EQ(VelocityAt(5, 100), 120);
    EXPECT_EQ(VelocityAt(6, 100), 90);
    // Reaching the other staves works through temporary copies of the marks. Both the counts and
    // the flags are checked, so a copy left behind would be noticed either way.
    for (int s = 1; s <= 6; ++s) {
        EXPECT_EQ(score.Stave(s).nobj, objects[std::size_t(s - 1)]) << s;
        for (int i = 1; i <= score.Stave(s).nobj; ++i)
            EXPECT_FALSE(score.Stave(s).objects[i].has(oaTemporary)) << s << " " << i;
    }
}

TEST_F(Tempo, AGlobalHairpinIsNotCopiedOverAnotherHairpin)
{
    Staves(3);
    Join({1, 2});
    AddHairpin(1, 100, 100).set(oaGlobal);
    AddHairpin(2, 150, 20, -4);   // overlaps: stave 2 keeps its own

    EXPECT_TRUE(HairpinOverlaps(score, 2, score.Stave(1).objects[1]));
    EXPECT_FALSE(HairpinOverlaps(score, 3, score.Stave(1).objects[1]));

    // One copy is made: stave 3 gets it, stave 2 is passed over because its hairpin starts at 150,
    // within the 100 to 200 of the global one.
    EXPECT_EQ(CopyGlobalDynamics(score, session, 1, 3), 1);
    EXPECT_EQ(CountType(2, otHairpin), 1);
    EXPECT_EQ(CountType(3, otHairpin), 1);
    const TScoreObject& copy = score.Stave(3).objects[1];
    EXPECT_TRUE(copy.has(oaTemporary));
    // The copy keeps its distance from its stave: stave 3 lies two steps of 100 below stave 1.
    EXPECT_EQ(Val(copy.y), score.Stave(1).objects[1].y + 200);

    // Removal goes by the temporary flag, so the global hairpin on stave 1 stays.
    RemoveTemporaryObjects(score, session, 1, 3);
    EXPECT_EQ(CountType(3, otHairpin), 0);
    EXPECT_EQ(CountType(1, otHairpin), 1);
}

// ---------------------------------------------------------------------------
// Play range and staves

namespace {

// Records where it is sent. GotoStave still calls the base class, whose work sets the session's
// current stave, while PointAtObject just notes the object.
class PointingWindow : public ScoreWindow {
public:
    using ScoreWindow::ScoreWindow;
    std::vector<int> staves;
    std::vector<int> objects;
    void GotoStave(int stave, bool redraw) override
    {
        ScoreWindow::GotoStave(stave, redraw);
        staves.push_back(stave);
    }
    void PointAtObject(int, int object) override { objects.push_back(object); }
};

// Stands in for the user: it keeps what it was asked and, if confirm is set, answers 0.3.
// Otherwise size is left as it came in. The -1 values show that no question has been put yet.
class FixedSize : public StaveSizeQuestion {
public:
    bool confirm = true;
    int calls = 0;
    int units = -1;
    int terminology = -1;
    bool Ask(int u, std::uint8_t t, double& size) override
    {
        ++calls;
        units = u;
        terminology = t;
        if (confirm)
            size = 0.3;
        return confirm;
    }
};

} // namespace

TEST_F(Tempo, PlayRangeFindsMultiBarRestsWherePlayingStarts)
{
    Staves(4);
    Join({1, 3});
    Pages({1, 1, 2, 2});
    // The single multi-bar rest, on the lower stave of the first system.
    AddMark(2, 100, 137);

    struct Case {
        int stave, kind, page;
        bool found;
    };
    // The kind widens the search: 0 takes the stave itself, 1 its brace, 2 its system, 3 the given
    // page and 4 the whole score. So stave 1 misses the rest with kind 0 and finds it with 2.
    // Stave 9 does not exist and gives false even with kind 4.
    const Case cases[] = {
        {1, 0, 1, false}, {2, 0, 1, true}, {1, 1, 1, false}, {1, 2, 1, true},
        {3, 2, 1, false}, {4, 3, 2, false}, {4, 3, 1, true}, {4, 4, 2, true}, {9, 4, 1, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlayRangeHasBarsRest(score, std::uint16_t(c.page), c.stave, c.kind), c.found)
            << c.stave << " kind " << c.kind;
    }
    // Bracing staves 1 and 2 brings the rest into reach of kind 1, which was false from the same
    // stave before.
    score.Stave(1).brace = 1;
    EXPECT_TRUE(PlayRangeHasBarsRest(score, 1, 1, 1));
}

TEST_F(Tempo, GotoStaveObject)
{
    // The window's stave change sets the current stave of the session it was
    // made on.
    Staves(3);
    AddNote(3, 100, 0);
    PointingWindow window{session};

    EXPECT_TRUE(GotoStaveObject(score, session, 3, 1));
    EXPECT_FALSE(GotoStaveObject(score, session, 3, 2));
    EXPECT_FALSE(GotoStaveObject(score, session, 4, 1));
    // The second call fails because stave 3 has no object 2, but it has moved to the stave by
    // then. Stave 4 does not exist, so the third call moves nothing.
    EXPECT_EQ(window.staves, (std::vector<int>{3, 3}));
    EXPECT_EQ(window.objects, (std::vector<int>{1}));
    EXPECT_EQ(session.CurStave, 3);
}

TEST_F(Tempo, NoteWithinAndDotsInASet)
{
    Staves(1);
    const int small = AddNote(1, 100, 0);
    N(1, small).nsize = 1;
    const int normal = AddNote(1, 120, 0);
    const int rest = AddRest(1, 150);
    N(1, rest).nsize = 1;
    const int later = AddNote(1, 200, 0);
    N(1, later).dots = 2;

    // The rest lies 30 to the right, within 40 but not within 10. With a distance of 0 the answer
    // lies to the left: from 200 the small rest at 150 is passed over and the normal note at 120
    // is found.
    EXPECT_EQ(NoteWithin(score, 1, normal, 40), rest);
    EXPECT_EQ(NoteWithin(score, 1, normal, 10), 0);
    EXPECT_EQ(NoteWithin(score, 1, later, 0), normal);

    ByteSet set;
    EXPECT_EQ(FirstDotsInSet(score, score.Stave(1), set), 0);
    // The set holds object indices. The lower index is looked at first whatever the order of
    // adding, so the undotted note at 120 hides the two dots of the later one until it is taken
    // out.
    set.set(std::size_t(later));
    set.set(std::size_t(normal));
    EXPECT_EQ(FirstDotsInSet(score, score.Stave(1), set), 0);   // the first in the set has none
    set.reset(std::size_t(normal));
    EXPECT_EQ(FirstDotsInSet(score, score.Stave(1), set), 2);
}

TEST_F(Tempo, PercussionStaves)
{
    struct Case {
        int lines;
        std::vector<int> clefs;
        bool unpitched;
    };
    // A stave of one line is unpitched even without a clef. With five lines the first clef
    // decides, so a percussion clef after a treble clef has no effect.
    const Case cases[] = {
        {1, {}, true},
        {5, {ckPercussion1}, true},
        {5, {ckPercussion2, ckTreble}, true},
        {5, {ckTreble, ckPercussion1}, false},
        {5, {}, false},
    };
    for (const Case& c : cases) {
        FreshScore();
        Staves(1);
        score.Stave(1).lines = std::uint8_t(c.lines);
        int x = 10;
        for (int clef : c.clefs)
            AddClef(1, x += 10, clef);
        SetAllNoPitchFlags(score);
        EXPECT_EQ(score.Stave(1).unpitched != 0, c.unpitched) << c.lines << " lines";
    }
}

TEST_F(Tempo, StaveNumberInSystem)
{
    Staves(5);
    Join({1, 3, 4});
    // Counting starts at 1 in each system: stave 3 opens the second one, so stave 5 is its third.
    EXPECT_EQ(StaveNumberInSystem(score, 1), 1);
    EXPECT_EQ(StaveNumberInSystem(score, 2), 2);
    EXPECT_EQ(StaveNumberInSystem(score, 3), 1);
    EXPECT_EQ(StaveNumberInSystem(score, 5), 3);
}

TEST_F(Tempo, AskStaveSizeOnlyAsksUsersAboveBeginners)
{
    FixedSize question;
    SetStaveSizeQuestion(&question);

    // With 1 as the third argument the size comes back unasked; with 2 the question is put.
    EXPECT_DOUBLE_EQ(AskStaveSize(0.25, 1, 1, 0), 0.25);
    EXPECT_EQ(question.calls, 0);

    EXPECT_DOUBLE_EQ(AskStaveSize(0.25, 1, 2, 1), 0.3);
    EXPECT_EQ(question.units, 1);
    EXPECT_EQ(question.terminology, 1);
    // A cancelled question still counts as a call, but the size passed in is returned.
    question.confirm = false;
    EXPECT_DOUBLE_EQ(AskStaveSize(0.25, 1, 2, 0), 0.25);
    EXPECT_EQ(question.calls, 2);
}

TEST_F(Tempo, NewScoreDefaults)
{
    TScoreSettings settings;
    settings.description = "kept";
    // A value other than the default, to show that it is overwritten with 5, while the description
    // is left alone.
    settings.proximity = 9;
    InitScoreSettingDefaults(settings, 4);
    EXPECT_EQ(settings.proximity, 5);
    EXPECT_EQ(settings.fullbarrest, 1);
    EXPECT_EQ(settings.pnpos, 4);
    EXPECT_EQ(settings.spacing, 4);
    EXPECT_EQ(settings.pulse, 3);
    EXPECT_EQ(settings.tempo, 120);
    EXPECT_EQ(settings.barnumfreq, 5);
    EXPECT_EQ(settings.barnumtype, 0);
    EXPECT_EQ(settings.description, "kept");
}
