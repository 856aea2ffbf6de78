// The system construction wizard's model: its bracket rules, inserting and
// deleting staves, a new score built from its definitions, and its reading
// of a file's first system.

#include "files/system_wizard.h"

#include "files/score_writer.h"
#include "model/frame.h"
#include "model/symbols.h"
#include "model/tempo.h"
#include "score_file_fixture.h"
#include "support/field_value.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace scorefile_test;

// Names, in order, of the wizard's definitions.
std::vector<std::string> Names(const SystemWizard& wizard)
{
    // Index i is the stave's number, counted from 1, so a test can compare names and positions of
    // a whole system in one expectation.
    std::vector<std::string> names;
    for (int i = 1; i <= wizard.StaveCount(); ++i)
        names.push_back(wizard.Definition(i).name);
    return names;
}

// The defaulted equality lets a whole vector of these be compared at once, so a failing rule on
// one stave also shows any unwanted change on its neighbours.
struct BracketFlags {
    bool bracket;
    bool toNext;
    bool operator==(const BracketFlags&) const = default;
};

// Reads the two flags straight from the definitions without normalising first, so a test sees
// exactly what the setters left behind.
std::vector<BracketFlags> Brackets(const SystemWizard& wizard)
{
    std::vector<BracketFlags> flags;
    for (int i = 1; i <= wizard.StaveCount(); ++i)
        flags.push_back({wizard.Definition(i).bracket, wizard.Definition(i).bracketToNext});
    return flags;
}

// Runs once for each of the two wordings. The expected definition is default-constructed with just
// its name filled in, so comparing it with the wizard's first stave covers the other fields at
// their defaults too.
TEST(SystemWizard, ANewWizardHoldsOneResetStaveNamedInTheUsersWording)
{
    for (std::uint8_t wording : {0, 1}) {
        SystemWizard wizard(wording);
        ASSERT_EQ(wizard.StaveCount(), 1);
        TStaveDefinition expected;
        expected.name = wording == 1 ? "Staff 1" : "Stave 1";
        EXPECT_EQ(wizard.Definition(1), expected);
        EXPECT_EQ(expected.clef, ckNone);
        EXPECT_EQ(expected.lines, 5);
        // Growing the system names the added staves by their position, in the same wording as the
        // first.
        wizard.SetStaveCount(3);
        EXPECT_EQ(Names(wizard), (std::vector<std::string>{expected.name, wording == 1 ? "Staff 2" : "Stave 2",
                                                             wording == 1 ? "Staff 3" : "Stave 3"}));
        // A count of 0 is raised to 1: a wizard holds at least one stave.
        wizard.SetStaveCount(0);
        EXPECT_EQ(wizard.StaveCount(), 1);
    }
}

// Each case edits a fresh three-stave system and lists the flags expected of staves 1 to 3, so a
// side effect on a stave that was not addressed fails the case as well.
TEST(SystemWizard, BracketSettersKeepTheBracketRules)
{
    struct Case {
        const char* name;
        std::function<void(SystemWizard&)> edit;
        std::vector<BracketFlags> expected;
    };
    // In each pair the first flag is the stave's own bracket and the second is its link to the
    // stave below. Linking stave 2 gives {true, true} there and {true, false} on stave 3. Stave 3
    // has nothing below it, so linking it sets the link flag alone and leaves its own bracket off.
    const Case cases[] = {
        {"bracketing to the next brackets both",
         [](SystemWizard& w) { w.SetBracketToNext(2, true); },
         {{false, false}, {true, true}, {true, false}}},
        {"bracketing the last stave to the next changes no other",
         [](SystemWizard& w) { w.SetBracketToNext(3, true); },
         {{false, false}, {false, false}, {false, true}}},
        {"no bracket ends the bracketing into this stave and out of it",
         [](SystemWizard& w) {
             // The two links form one bracket over staves 1 to 3. Taking stave 2 out must clear
             // the link of stave 1 into it and its own link to stave 3, while staves 1 and 3 keep
             // their own brackets.
             w.SetBracketToNext(1, true);
             w.SetBracketToNext(2, true);
             w.SetBracket(2, false);
         },
         {{true, false}, {false, false}, {true, false}}},
        {"switching the first bracket off leaves the others",
         [](SystemWizard& w) {
             // The bracket here covers staves 2 and 3. Stave 1 has neither a bracket nor a link,
             // so switching its bracket off has nothing to undo further down.
             w.SetBracketToNext(2, true);
             w.SetBracket(1, false);
         },
         {{false, false}, {true, true}, {true, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The wizard is built anew for each case, so no flags carry over from the case before.
        SystemWizard wizard(0);
        wizard.SetStaveCount(3);
        c.edit(wizard);
        EXPECT_EQ(Brackets(wizard), c.expected);
    }
}

// The fields are written directly through the reference that Definition returns, which bypasses
// the setters and their rules. Normalise then has to bring the whole system back into a consistent
// state in one call.
TEST(SystemWizard, NormalisingRestoresEveryInvariant)
{
    SystemWizard wizard(0);
    wizard.SetStaveCount(4);
    // Three lines is not a count the wizard keeps, and it becomes 5. The single line given to
    // stave 2 is kept as it is.
    wizard.Definition(1).lines = 3;
    wizard.Definition(2).lines = 1;
    wizard.Definition(2).bracketToNext = true;   // without its bracket
    wizard.Definition(4).squareBrace = true;     // without a brace
    // Stave 3 has both flags, so its square brace is valid and must survive. Stave 4 has the
    // square flag without a brace and must lose it.
    wizard.Definition(3).brace = true;
    wizard.Definition(3).squareBrace = true;
    wizard.Normalise();
    EXPECT_EQ(wizard.Definition(1).lines, 5);
    EXPECT_EQ(wizard.Definition(2).lines, 1);
    // The link left on stave 2 wins over its missing bracket: normalising adds the bracket to
    // stave 2 and to stave 3 below it, rather than dropping the link.
    EXPECT_EQ(Brackets(wizard), (std::vector<BracketFlags>{{false, false}, {true, true}, {true, false}, {false, false}}));
    EXPECT_TRUE(wizard.Definition(3).squareBrace);
    EXPECT_FALSE(wizard.Definition(4).squareBrace);

    // The setter keeps the same rule by itself: removing the brace removes its square form, with
    // no call to Normalise.
    wizard.SetBrace(3, false);
    EXPECT_FALSE(wizard.Definition(3).squareBrace);
}

// Inserting after stave n puts the new stave at n + 1, and 0 means above the first. The new stave
// takes its links from the stave above it, but starts with no clef and five lines.
TEST(SystemWizard, InsertedStavesTakeTheirPlaceNameAndLinksFromAbove)
{
    SystemWizard wizard(0);
    wizard.SetStaveCount(2);
    wizard.Definition(1).barNumbers = true;
    wizard.Definition(1).barlinesThrough = true;
    // This brackets staves 1 and 2 together, so a stave inserted between them falls inside the
    // bracket and has to continue it.
    wizard.SetBracketToNext(1, true);
    wizard.Definition(2).clef = ckBass;

    wizard.InsertStaveAfter(1);   // inside the bracket
    wizard.InsertStaveAfter(0);   // above the first
    // Inserted staves are numbered in the order they were made, not by position: the first
    // insertion ends up third from the top and the second one first.
    EXPECT_EQ(Names(wizard), (std::vector<std::string>{"Insertion 2", "Stave 1", "Insertion 1", "Stave 2"}));

    // With no stave above it to copy links from, the new top stave has no bracket. It does show
    // bar numbers, as the old first stave does.
    const TStaveDefinition& top = wizard.Definition(1);
    EXPECT_TRUE(top.barNumbers);
    EXPECT_FALSE(top.bracket);
    EXPECT_EQ(top.clef, ckNone);
    EXPECT_EQ(top.lines, 5);
    EXPECT_TRUE(wizard.Definition(2).barNumbers) << "the old first stave keeps its bar numbers";

    // Bracket, link and through bar lines carry on from the stave above, so the bracket stays
    // unbroken from Stave 1 to Stave 2. Bar numbers are not passed down.
    const TStaveDefinition& inside = wizard.Definition(3);
    EXPECT_TRUE(inside.bracket);
    EXPECT_TRUE(inside.bracketToNext);
    EXPECT_TRUE(inside.barlinesThrough);
    EXPECT_FALSE(inside.barNumbers);
    EXPECT_EQ(wizard.Definition(4).clef, ckBass);

    // Each deletion renumbers the staves below it, so the order matters. Deleting 3 removes
    // Insertion 1, then 1 removes Insertion 2, which leaves Stave 1 and Stave 2. The last call
    // therefore removes Stave 2.
    wizard.DeleteStave(3);
    wizard.DeleteStave(1);
    wizard.DeleteStave(2);
    EXPECT_EQ(Names(wizard), (std::vector<std::string>{"Stave 1"}));
    wizard.DeleteStave(1);
    EXPECT_EQ(wizard.StaveCount(), 1) << "the only stave stays";
}

// The caller passes the name already in capitals. Both stave 2 and stave 3 match VIOLA once
// trimmed and capitalised, and the upper one is returned. As staves count from 1, 0 is free to
// mean that none was found.
TEST(SystemWizard, FindsADefinitionByItsTrimmedUpperCasedName)
{
    SystemWizard wizard(0);
    wizard.SetStaveCount(3);
    wizard.Definition(2).name = "  Viola ";
    wizard.Definition(3).name = "viola";
    EXPECT_EQ(wizard.FindDefinition("VIOLA"), 2);
    EXPECT_EQ(wizard.FindDefinition("Cello"), 0);
}

// Links, braces and through bar lines reach towards the stave below, so they mean nothing on the
// last stave. Its own bracket can still end a group and is kept.
TEST(SystemWizard, TheLastStaveCarriesNothingOn)
{
    SystemWizard wizard(0);
    wizard.SetStaveCount(2);
    // The checks after the call read through this same reference, so they see the definition as
    // ClearLastStaveLinks changed it in place.
    TStaveDefinition& last = wizard.Definition(2);
    last.bracket = last.bracketToNext = last.brace = last.squareBrace = last.barlinesThrough = true;
    wizard.ClearLastStaveLinks();
    EXPECT_TRUE(last.bracket);
    EXPECT_FALSE(last.bracketToNext || last.brace || last.squareBrace || last.barlinesThrough);

    // A stave left last as the system shrinks, or left alone, keeps the
    // rule too; the staves above keep their links.
    for (int kept : {2, 1}) {
        // Each pass first grows back to three staves, so the second one does not depend on how
        // many the first left.
        SCOPED_TRACE(kept);
        wizard.SetStaveCount(3);
        for (int i = 1; i <= 3; ++i) {
            TStaveDefinition& d = wizard.Definition(i);
            // Every flag is set on every stave, including the last one, so whichever stave ends
            // the shrunken system has links to lose.
            d.bracket = d.bracketToNext = d.brace = d.squareBrace = d.barlinesThrough = true;
        }
        // The shrink itself must apply the rule here; the test makes no separate call to
        // ClearLastStaveLinks.
        wizard.SetStaveCount(kept);
        const TStaveDefinition& end = wizard.Definition(kept);
        EXPECT_TRUE(end.bracket);
        EXPECT_FALSE(end.bracketToNext || end.brace || end.squareBrace || end.barlinesThrough);
        // With one stave kept, stave 1 is itself the last and has lost its links, so there is no
        // stave above to check.
        if (kept > 1) {
            const TStaveDefinition& first = wizard.Definition(1);
            EXPECT_TRUE(first.bracketToNext && first.brace && first.squareBrace && first.barlinesThrough);
        }
    }
}

// ---------------------------------------------------------------------------

class WizardScoreTest : public ScoreFileTest {};

// Four staves with differing settings go through BuildStartingSystem, and the resulting score is
// compared field by field, so a value that lands in the wrong field or on the wrong stave shows
// up.
TEST_F(WizardScoreTest, AStartingSystemOfFourStavesIsBuiltFieldByField)
{
    // The margins come in two different pairs, 0.7 and 0.6, so the left margin read back as 0.6
    // cannot have come from the other pair.
    settings.DefaultPageRecord = TPageRecord{8.5, 11, 0.7, 0.7, 0.6, 0.6, 0, 0.4, 0.4, 0, 0};
    settings.DefaultStaveSize = 0.28;
    // A tempo unlike the default of 120, so the check further down proves that the score's
    // settings were reset and not carried over.
    score.ScoreSettings.tempo = 77;

    SystemWizard wizard(0);
    wizard.SetStaveCount(4);
    // Sets the fields that differ from stave to stave; brackets, braces, bar lines and line counts
    // follow separately. The patches come in as int and are narrowed to a byte.
    auto define = [&](int i, const char* name, std::uint8_t clef, bool octave, int transposition, int up, int down) {
        TStaveDefinition& d = wizard.Definition(i);
        d.name = name;
        d.clef = clef;
        d.clefOctave = octave;
        d.transposition = transposition;
        d.patchUp = std::uint8_t(up);
        d.patchDown = std::uint8_t(down);
    };
    define(1, "Clarinet in B", ckTreble, false, -2, 72, 72);
    define(2, "Horn in F", ckTreble, false, -7, 61, 61);
    define(3, "Tenor", ckTreble, true, 0, 53, 54);
    define(4, "Bass", ckBass, false, 0, 0, 0);
    // This one call gives brackets to staves 1 and 2, which is why the table below expects a
    // bracket on the horn as well.
    wizard.SetBracketToNext(1, true);
    wizard.Definition(1).barlinesThrough = true;
    wizard.Definition(1).barNumbers = true;
    wizard.SetBrace(3, true);
    wizard.Definition(3).squareBrace = true;
    wizard.Definition(4).lines = 1;

    BuildStartingSystem(score, settings, wizard, 780);

    ASSERT_EQ(score.NStaves, 4);
    EXPECT_EQ(score.PageLayout.height, 11);
    EXPECT_EQ(score.PageLayout.leftMargin, 0.6);
    EXPECT_EQ(score.StaveSize, 0.28);
    EXPECT_EQ(score.ScoreSettings.fileversion, 601);
    EXPECT_EQ(score.ScoreSettings.tempo, 120) << "the settings of a new score";

    // One row per stave, in stave order. The columns mirror the score's own field names, so each
    // comparison below pairs like with like.
    struct Expected {
        const char* name;
        bool bracket, brackdown, brace, sqbrace, bthru, join, showbn;
        int xpose, midiU, midiD, lines;
        int clef;   // -1 none
        bool octave;
    };
    // The join column follows from position, not from a definition: each stave but the last is
    // joined to the one below, which makes the four a single system.
    const Expected expected[] = {
        {"Clarinet in B", true, true, false, false, true, true, true, -2, 72, 72, 5, ckTreble, false},
        {"Horn in F", true, false, false, false, false, true, false, -7, 61, 61, 5, ckTreble, false},
        {"Tenor", false, false, true, true, false, true, false, 0, 53, 54, 5, ckTreble, true},
        {"Bass", false, false, false, false, false, false, false, 0, 0, 0, 1, ckBass, false},
    };
    for (int s = 1; s <= 4; ++s) {
        SCOPED_TRACE(s);
        const Expected& e = expected[s - 1];
        const TStave& stave = score.Stave(s);
        EXPECT_EQ(stave.sname.str(), e.name);
        EXPECT_EQ(bool(stave.bracket), e.bracket);
        EXPECT_EQ(bool(stave.brackdown), e.brackdown);
        EXPECT_EQ(bool(stave.brace), e.brace);
        EXPECT_EQ(bool(stave.sqbrace), e.sqbrace);
        EXPECT_EQ(bool(stave.bthru), e.bthru);
        EXPECT_EQ(bool(stave.join), e.join);
        EXPECT_EQ(bool(stave.showbn), e.showbn);
        EXPECT_EQ(stave.xpose, e.xpose);
        EXPECT_EQ(stave.midiU, e.midiU);
        EXPECT_EQ(stave.midiD, e.midiD);
        EXPECT_EQ(stave.lines, e.lines);
        // Staves are placed 50 apart from 67 downwards: 67, 117, 167 and 217. The horizontal
        // limits leave 25 on the left and 5 on the right of the width of 780 passed in, hence 775.
        EXPECT_EQ(Val(stave.sy), 67 + 50 * (s - 1));
        EXPECT_EQ(Val(stave.minx), 25);
        EXPECT_EQ(Val(stave.maxx), 775);
        EXPECT_EQ(Val(stave.pagen), 1);
        EXPECT_EQ(stave.size, 0);
        EXPECT_FALSE(stave.invisible);
        // The clef is the one object a new stave holds. The count is asserted before objects[1],
        // the first slot in use, is read.
        ASSERT_EQ(stave.nobj, 1);
        const TScoreObject& clef = stave.objects[1];
        EXPECT_EQ(clef.type(), otClef);
        EXPECT_EQ(Val(clef.x), 45);
        EXPECT_EQ(Val(clef.y), Val(stave.sy));
        EXPECT_EQ(clef.clef.clef, e.clef);
        EXPECT_EQ(bool(clef.clef.oct8dn), e.octave);
        // The clef's symbol must agree with its kind and octave flag; both are set by this point,
        // so ClefCode can recompute it for comparison.
        EXPECT_EQ(clef.sy, ClefCode(clef.clef));
        // The vertical extent has to enclose the stave's own position, but its exact size is left
        // open here.
        EXPECT_LT(Val(stave.miny), Val(stave.sy));
        EXPECT_GT(Val(stave.maxy), Val(stave.sy));
    }
}

TEST_F(WizardScoreTest, AStaveWithoutAClefStartsEmptyAndStavesBeyondTheSystemGo)
{
    // Five staves exist beforehand, so building a system of two has three left over to remove.
    MakeStaves(score, 5);
    SystemWizard wizard(0);
    wizard.SetStaveCount(2);
    wizard.Definition(2).clef = ckAlto;
    BuildStartingSystem(score, settings, wizard, 800);
    ASSERT_EQ(score.NStaves, 2);
    // Stave 1 keeps the default of no clef, so no object is made for it; the alto clef of stave 2
    // becomes its single object.
    EXPECT_EQ(score.Stave(1).nobj, 0);
    EXPECT_EQ(score.Stave(2).nobj, 1);
    // The pointers themselves must be empty: lowering the stave count alone would leave the old
    // staves allocated.
    for (int s = 3; s <= 5; ++s)
        EXPECT_FALSE(score.Staves[s]) << s;
}

// A score whose first system has three joined staves and a fourth on its
// own, written by the program.
std::string WriteFourStaveScore(Score& score, EditSession& session, FrameSettings& settings, const std::string& path)
{
    MakeStaves(score, 4);
    const char* names[] = {"Flute", "Oboe", "Viola", "Cello"};
    const std::uint8_t clefs[] = {ckTreble, ckTreble, ckAlto, ckBass};
    for (int s = 1; s <= 4; ++s) {
        TStave& stave = score.Stave(s);
        stave.sname = names[s - 1];
        // True for staves 1 and 2, which join 1 to 2 and 2 to 3. Stave 3 is not joined to stave 4,
        // so the first system ends there.
        stave.join = s < 3;
        stave.midiU = std::uint8_t(70 + s);
        // Stave 2 alone gets different up and down patches, 72 and 99, so a reader that used one
        // value for both would be caught.
        stave.midiD = std::uint8_t(s == 2 ? 99 : 70 + s);
        // The note is added ahead of the clef and a second clef stands further right at 200, so a
        // reader has to look past other objects and still settle on the first clef.
        TScoreObject& note = Add(score, s, otNote, 60);
        note.note.d = 2;
        TScoreObject& clef = Add(score, s, otClef, 40, stave.sy);
        clef.clef.clef = clefs[s - 1];
        clef.clef.oct8dn = s == 1;
        TScoreObject& second = Add(score, s, otClef, 200, stave.sy);
        second.clef.clef = ckBass;
    }
    score.Stave(1).bracket = score.Stave(1).brackdown = score.Stave(2).bracket = true;
    score.Stave(2).bthru = true;
    score.Stave(3).xpose = -3;
    score.Stave(3).lines = 1;
    std::string error;
    // A non-fatal check, because googletest's fatal assertions need a function that returns void
    // and this one returns the path.
    EXPECT_EQ(WriteScoreFile(score, session, settings, path, 0, score.NStaves, -1, false, false, error), ScoreWriteResult::Written) << error;
    return path;
}

TEST_F(WizardScoreTest, LoadingAFileTakesItsFirstSystem)
{
    const std::string path = WriteFourStaveScore(score, session, settings, PathOf("four.scv"));
    // Empties the score that was just written, so the definitions checked below must come from the
    // file and not from staves still in memory.
    ResetScore(score);
    SystemWizard wizard(0);
    ASSERT_TRUE(LoadWizardSource(score, settings, wizard, path));
    EXPECT_TRUE(boxes.messages().empty());
    // The file holds four staves, but the fourth is not joined to the third, so Cello stays out of
    // the wizard.
    ASSERT_EQ(wizard.StaveCount(), 3);
    EXPECT_EQ(Names(wizard), (std::vector<std::string>{"Flute", "Oboe", "Viola"}));

    const TStaveDefinition& flute = wizard.Definition(1);
    EXPECT_EQ(flute.clef, ckTreble);
    EXPECT_TRUE(flute.clefOctave);
    EXPECT_TRUE(flute.bracket);
    EXPECT_TRUE(flute.bracketToNext);
    EXPECT_EQ(flute.patchUp, 71);
    EXPECT_EQ(flute.patchDown, 71);

    // Oboe ends the bracket: it has one of its own but no link to Viola. Its down patch of 99 must
    // arrive separately from its up patch.
    const TStaveDefinition& oboe = wizard.Definition(2);
    EXPECT_EQ(oboe.clef, ckTreble);
    EXPECT_FALSE(oboe.clefOctave);
    EXPECT_TRUE(oboe.bracket);
    EXPECT_FALSE(oboe.bracketToNext);
    EXPECT_TRUE(oboe.barlinesThrough);
    EXPECT_EQ(oboe.patchDown, 99);

    const TStaveDefinition& viola = wizard.Definition(3);
    EXPECT_EQ(viola.clef, ckAlto) << "the first clef, not the later one";
    EXPECT_EQ(viola.transposition, -3);
    EXPECT_EQ(viola.lines, 1);
}

// Each unusable file must be refused with exactly one message, and the wizard must keep the
// definitions it had before.
TEST_F(WizardScoreTest, AFileThatCannotServeLeavesTheDefinitionsAndSaysWhy)
{
    // Called here for the staves it puts into the score, from which the cut file is made below.
    WriteFourStaveScore(score, session, settings, PathOf("four.scv"));
    // A plain file that ends inside the second stave's section.
    ScoreFileLayout layout;
    layout.last = score.NStaves;
    std::vector<std::string> lines = BuildScoreFileLines(score, settings, layout);
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // test for the prefix.
    const auto second = std::find_if(lines.begin(), lines.end(),
                                     [](const std::string& line) { return line.rfind("STAVE 2", 0) == 0; });
    // Fatal, since the erase below counts on from this iterator and must not start at the end of
    // the list.
    ASSERT_NE(second, lines.end());
    // Keeps the heading of stave 2 and the two lines after it, so the file begins as a valid score
    // and breaks off within that section.
    lines.erase(second + 3, lines.end());
    WriteWholeFile(PathOf("cut.scv"), JoinLines(lines));
    WriteWholeFile(PathOf("other.scv"), "Not a score at all\r\n");

    struct Case {
        const char* file;
        MessageKind kind;
        const char* message;
    };
    // A missing file, which is never created here, gives the same error as one with foreign
    // contents. The cut file gets past that check and fails later, while being read, with a plain
    // message.
    const Case cases[] = {
        {"other.scv", MessageKind::Error,
         "This file is not a Scorvane 6 file: this wizard can only open files in the SV5.1 format or later."},
        {"missing.scv", MessageKind::Error,
         "This file is not a Scorvane 6 file: this wizard can only open files in the SV5.1 format or later."},
        {"cut.scv", MessageKind::Plain, "Unable to read file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Clears the messages of the case before, so the count of one below belongs to this file
        // alone.
        boxes.clear();
        SystemWizard wizard(0);
        wizard.SetStaveCount(2);
        // A name that the wizard would not make up itself, so finding it afterwards shows the
        // definitions were left alone.
        wizard.Definition(2).name = "Kept";
        EXPECT_FALSE(LoadWizardSource(score, settings, wizard, PathOf(c.file)));
        EXPECT_EQ(Names(wizard), (std::vector<std::string>{"Stave 1", "Kept"}));
        ASSERT_EQ(boxes.messages().size(), 1u);
        EXPECT_EQ(boxes.messages()[0].kind, c.kind);
        EXPECT_EQ(boxes.messages()[0].text, c.message);
    }
}

// Works from the score in memory, without reading a file back. The writer function fills the
// staves, and the flags it leaves unset are added here.
TEST_F(WizardScoreTest, AStaveDefinitionOfAScoreStave)
{
    WriteFourStaveScore(score, session, settings, PathOf("four.scv"));
    score.Stave(1).showbn = true;
    score.Stave(1).brace = score.Stave(1).sqbrace = true;
    const TStaveDefinition flute = StaveDefinitionOf(score.Stave(1));
    EXPECT_EQ(flute.name, "Flute");
    EXPECT_TRUE(flute.barNumbers && flute.brace && flute.squareBrace && flute.bracket && flute.bracketToNext);
    EXPECT_EQ(flute.clef, ckTreble);
    EXPECT_TRUE(flute.clefOctave);
    EXPECT_EQ(StaveDefinitionOf(score.Stave(4)).clef, ckBass);
    // A freshly allocated stave has neither objects nor a name, which covers the fallbacks for the
    // clef and for the name.
    AllocateStave(score, 5);
    EXPECT_EQ(StaveDefinitionOf(score.Stave(5)).clef, ckNone);
    EXPECT_EQ(StaveNameOrNone(score.Stave(5)), "<no name>");
    EXPECT_EQ(StaveNameOrNone(score.Stave(2)), "Oboe");
    // Asked about the middle stave of the joined three, the count covers the whole system and not
    // just the staves from there down. Stave 4 is a system of its own.
    EXPECT_EQ(SystemStaveCount(score, 2), 3);
    EXPECT_EQ(SystemStaveCount(score, 4), 1);
}

} // namespace
