/*
 * Plays macro lines against a five-stave score and checks the MacroOutcome of a single line and,
 * for a list, the lines reported as skipped. The commands receive the score, the session and a
 * MacroWindow. Repaints and the modified mark are read from the recorder built on the session,
 * neaten clicks and shown lines from MacroRecorder. Undo is judged by a byte snapshot of the
 * staves taken before a command and compared after Undo. SetUp opens the undo ring last, after the
 * staves are built and packed, so a test starts from a settled score.
 */
#include "window/macro_commands.h"

#include "model/frame.h"
#include "model/packing.h"
#include "model/score_fixture.h"
#include "model/stave_bytes.h"
#include "model/systems.h"
#include "model/undo_ring.h"
#include "support/field_value.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// A window that records what the commands asked of it.
class MacroRecorder : public MacroWindow {
public:
    void ShowMacroLine(const std::string& line) override { shown.push_back(line); }
    // The true returned here lets the NEATEN tests end in Done; the plain MacroWindow used in one
    // of them leads to NotAvailable instead.
    bool NeatenAt(int x, int y, int extent) override
    {
        neatened.push_back({x, y, extent});
        return true;
    }
    struct Neaten {
        int x, y, extent;
        bool operator==(const Neaten&) const = default;
    };
    std::vector<std::string> shown;
    std::vector<Neaten> neatened;
};

// Five staves named "1".."5" in systems of two, two and one staves; each
// holds quavers at 100, 140, 180, 220, 260 and 300 (objects 1..6), stave 2
// and stave 4 a little off the columns of the stave above (at x + 2).
class MacroCommandsTest : public ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        UndoDepth = INT32_MAX;
        MakeSystemStaves({2, 2, 1}, 20, 700);
        for (int n = 1; n <= 5; ++n) {
            TStave& s = score.Stave(n);
            s.sname.assign(std::to_string(n));
            s.sy = 60 + 100 * n;
            s.miny = s.sy - 30;
            s.maxy = s.sy + 30;
            for (int k = 0; k < 6; ++k) {
                // Even staves stand 2 to the right of odd ones: object 4 of stave 2 is at 100 + 40
                // * 3 + 2 = 222 and object 6 at 302, against 220 and 300 on stave 1. The alignment
                // and tuplet tests rest on these numbers.
                TScoreObject& o = Append(n, otNote, 100 + 40 * k + (n % 2 == 0 ? 2 : 0));
                o.note.d = durQuaver;
                o.note.dm = 257;
                o.note.showTail = 1;
                o.y = s.sy;
            }
            PackStave(score, session, n, true);
        }
        // The systems are numbered, as a loaded score's are.
        UpdatePageCount(score, session);
        // NEATEN hands this x to the window, so 90 comes back in the recorded clicks.
        session.InsertX = 90;
        UndoOpen();
    }
    void TearDown() override
    {
        UndoClose();
        SetDebugOption('L', false);
        ScoreTest::TearDown();
    }
    // The option set is indexed by the character code of the option's letter.
    void SetDebugOption(char c, bool on) { session.Window().ownOptions.DebugOptions.set(std::size_t(c), on); }
    // A deletion renumbers the staves but leaves their names, so the names tell which staves
    // remain.
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (int n = 1; n <= score.NStaves; ++n)
            names.push_back(score.Stave(n).sname.str());
        return names;
    }

    RepaintRecorder repaints{session};
    MacroRecorder window;
    FrameSettings settings;
};

// Lines that are not commands, or whose arguments do not hold, change
// nothing and save nothing.
TEST_F(MacroCommandsTest, MalformedLinesAreSkipped)
{
    struct Case {
        const char* line;
        MacroOutcome outcome;
    };
    // The command word must match whole, so TUPLETS is unknown. A number that cannot be read gives
    // BadArguments (DELSTAVE 2x, TUPLET x), while one that reads but lies outside 1..5 gives
    // NoSuchStave (DELSTAVE 0, 6 and -3). In the tuplet list a zero, a letter, a space or an empty
    // pair of brackets is enough to refuse the line.
    const Case cases[] = {
        {"", MacroOutcome::UnknownCommand},
        {"TUPLETS 2 [4,5,6] 3", MacroOutcome::UnknownCommand},
        {"TUPLET 2 4,5,6 3", MacroOutcome::BadArguments},
        {"TUPLET 2 [4,0,6] 3", MacroOutcome::BadArguments},
        {"TUPLET 2 [4,x,6] 3", MacroOutcome::BadArguments},
        {"TUPLET 2 [4, 5,6] 3", MacroOutcome::BadArguments},
        {"TUPLET 2 [] 3", MacroOutcome::BadArguments},
        {"TUPLET 2 [4,5,6] 0", MacroOutcome::BadArguments},
        {"TUPLET x [4,5,6] 3", MacroOutcome::BadArguments},
        {"TUPLET 6 [4,5,6] 3", MacroOutcome::NoSuchStave},
        {"TUPLET -1 [4,5,6] 3", MacroOutcome::NoSuchStave},
        {"NEATEN 4", MacroOutcome::BadArguments},
        {"NEATEN -1", MacroOutcome::BadArguments},
        {"NEATEN 3x", MacroOutcome::BadArguments},
        {"NEATEN", MacroOutcome::BadArguments},
        {"DELSTAVE", MacroOutcome::BadArguments},
        {"DELSTAVE 2x", MacroOutcome::BadArguments},
        {"DELSTAVE 0", MacroOutcome::NoSuchStave},
        {"DELSTAVE 6", MacroOutcome::NoSuchStave},
        {"DELSTAVE -3", MacroOutcome::NoSuchStave},
    };
    const auto before = StaveBytes(score);
    const std::int32_t records = UndoCount;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(PlayMacroLine(score, session, c.line, window), c.outcome);
    }
    EXPECT_EQ(StaveBytes(score), before);
    EXPECT_EQ(score.NStaves, 5);
    EXPECT_EQ(UndoCount, records);
    EXPECT_TRUE(window.neatened.empty());
    EXPECT_FALSE(repaints.Modified());
}

// Each command that changes the staves is one undo step that gives them
// back byte for byte, and marks the score modified.
TEST_F(MacroCommandsTest, EachCommandUndoesByteForByte)
{
    // The Undo at the end of a pass brings the five staves back, so the later commands meet the
    // same score as the first. The lower-case tuplet also shows that the case of the word does not
    // matter.
    for (const char* line : {"tuplet 2 [4,5,6] 3", "GHB", "DELSTAVE 3", "FIXUPNOTEALIGNMENT"}) {
        SCOPED_TRACE(line);
        const auto before = StaveBytes(score);
        // Cleared in each pass, or a mark left by the previous command could satisfy the check
        // below.
        repaints.SetModified(false);
        ASSERT_EQ(PlayMacroLine(score, session, line, window), MacroOutcome::Done);
        EXPECT_NE(StaveBytes(score), before);
        EXPECT_TRUE(repaints.Modified());
        // One Undo has to be enough: a command that needed two steps back would fail the
        // comparison that follows.
        Undo(score, session);
        EXPECT_EQ(StaveBytes(score), before);
    }
}

TEST_F(MacroCommandsTest, TupletMarksTheListedObjects)
{
    ASSERT_EQ(PlayMacroLine(score, session, "tuplet 2 [4,5,6] 3", window), MacroOutcome::Done);
    EXPECT_GT(score.Stave(2).nobj, 6) << "a bracket and its number";
    // Becomes true once an added object is a symbol row, which is the tuplet's number; the bracket
    // alone does not satisfy the test.
    bool digit = false;
    for (int i = 1; i <= score.Stave(2).nobj; ++i) {
        const TScoreObject& o = score.Stave(2).objects[i];
        // Whatever is not a note was added by the command, since SetUp puts nothing but notes on
        // the stave. The listed objects 4 and 6 stand at 222 and 302, inside the bounds checked
        // here.
        if (o.typ != otNote) {
            EXPECT_GE(Val(o.x), 200) << "the mark stands over objects 4 to 6";
            EXPECT_LE(Val(o.x), 302);
        }
        digit = digit || o.typ == otSymbolRow;
    }
    EXPECT_TRUE(digit);
    EXPECT_EQ(score.Stave(1).nobj, 6);
}

TEST_F(MacroCommandsTest, DeletionsKeepTheNumbersTheyWereGivenWhenQueuedFromTheHighest)
{
    // Stave 5 goes first and leaves the numbers below it alone, so 2 still means the stave named
    // 2. In the other order four staves would be left when DELSTAVE 5 ran, and no stave would have
    // that number.
    settings.MacroCommandList = {"DELSTAVE 5", "DELSTAVE 2"};
    EXPECT_TRUE(PlayMacroCommands(score, session, settings.MacroCommandList, window).empty());
    EXPECT_EQ(Names(), (std::vector<std::string>{"1", "3", "4"}));
    EXPECT_TRUE(settings.MacroCommandList.empty());
}

TEST_F(MacroCommandsTest, DeletingTheLastStaveOfASystemMakesTheOneAboveItsLast)
{
    // Staves 3 and 4 form the second system. With 4 gone, stave 3 ends its system, which the
    // cleared join flag expresses; the stave after it, named 5, belongs to another system.
    ASSERT_EQ(PlayMacroLine(score, session, "DELSTAVE 4", window), MacroOutcome::Done);
    EXPECT_FALSE(score.Stave(3).join);
    EXPECT_EQ(Names(), (std::vector<std::string>{"1", "2", "3", "5"}));
}

TEST_F(MacroCommandsTest, TheOnlyStaveIsNotDeleted)
{
    // Counting down keeps n a valid number on each pass and leaves stave 1 as the last one.
    for (int n = 5; n >= 2; --n)
        ASSERT_EQ(PlayMacroLine(score, session, "DELSTAVE " + std::to_string(n), window), MacroOutcome::Done);
    const auto before = StaveBytes(score);
    EXPECT_EQ(PlayMacroLine(score, session, "DELSTAVE 1", window), MacroOutcome::OnlyStave);
    EXPECT_EQ(score.NStaves, 1);
    EXPECT_EQ(StaveBytes(score), before);
}

TEST_F(MacroCommandsTest, GhbAppliesTheBagpipeStyleToEveryStave)
{
    ASSERT_EQ(PlayMacroLine(score, session, "ghb", window), MacroOutcome::Done);
    EXPECT_EQ(score.ScoreSettings.temperament, 4);
    for (int n = 1; n <= score.NStaves; ++n) {
        EXPECT_EQ(score.Stave(n).xpose, 1);
        EXPECT_EQ(score.Stave(n).objects[1].note.s, stemDown) << "large notes stem down";
    }
}

TEST_F(MacroCommandsTest, FixupPutsCloseNotesOfEachSystemOnOneX)
{
    // Both staves of a pair move, from 100 and from 102, rather than one being fitted to the
    // other.
    ASSERT_EQ(PlayMacroLine(score, session, "FIXUPNOTEALIGNMENT", window), MacroOutcome::Done);
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(Val(score.Stave(n).objects[1].x), 101) << "stave " << n << ": the mean of 100 and 102";
    EXPECT_EQ(Val(score.Stave(5).objects[1].x), 100) << "a system of one stave has nothing to align";
}

TEST_F(MacroCommandsTest, HuntThePianoBracesThePairOfEverySystem)
{
    const std::int32_t records = UndoCount;
    // Stave 3 gets its brace after the pattern of the first system, so without one there the line
    // ends in Incomplete and writes no record.
    EXPECT_EQ(PlayMacroLine(score, session, "HUNTTHEPIANO", window), MacroOutcome::Incomplete) << "no brace in system 1";
    EXPECT_EQ(UndoCount, records);
    // The third system has a single stave and so no pair to brace; removing it leaves two systems
    // of two.
    ASSERT_EQ(PlayMacroLine(score, session, "DELSTAVE 5", window), MacroOutcome::Done);
    // Set by hand before the snapshot, so the Undo at the end must keep this brace while it
    // removes the one on stave 3.
    score.Stave(1).brace = true;
    const auto before = StaveBytes(score);
    ASSERT_EQ(PlayMacroLine(score, session, "huntthepiano", window), MacroOutcome::Done);
    EXPECT_TRUE(score.Stave(3).brace);
    EXPECT_TRUE(score.Stave(3).bthru);
    Undo(score, session);
    EXPECT_EQ(StaveBytes(score), before);
}

TEST_F(MacroCommandsTest, NeatenClicksOnTheFirstStaveAtTheInsertionPoint)
{
    struct Case {
        const char* line;
        int extent;
    };
    // 258 is 256 + 2 and comes through as extent 2, its low byte, whereas 4 and -1 are refused in
    // the table of malformed lines.
    const Case cases[] = {{"NEATEN 3", 3}, {"neaten 0", 0}, {"NEATEN 258", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        window.neatened.clear();
        ASSERT_EQ(PlayMacroLine(score, session, c.line, window), MacroOutcome::Done);
        EXPECT_EQ(window.neatened, (std::vector<MacroRecorder::Neaten>{{90, score.Stave(1).sy, c.extent}}));
    }
    MacroWindow plain;
    EXPECT_EQ(PlayMacroLine(score, session, "NEATEN 3", plain), MacroOutcome::NotAvailable);
}

TEST_F(MacroCommandsTest, TheListRunsInOrderAndReportsTheLinesSkipped)
{
    // A line that fails does not stop the list: NEATEN 3 and DELSTAVE 1 still run after the bad
    // lines before them.
    settings.MacroCommandList = {"DELSTAVE 9", "NEATEN 3", "BOGUS", "DELSTAVE 1"};
    const std::vector<MacroLineResult> skipped = PlayMacroCommands(score, session, settings.MacroCommandList, window);
    EXPECT_EQ(skipped, (std::vector<MacroLineResult>{{"DELSTAVE 9", MacroOutcome::NoSuchStave},
                                                      {"BOGUS", MacroOutcome::UnknownCommand}}));
    EXPECT_EQ(window.neatened.size(), 1u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"2", "3", "4", "5"}));
    // The run empties the list, skipped lines included, so a failed line is not tried again by the
    // next run.
    EXPECT_TRUE(settings.MacroCommandList.empty());
    EXPECT_TRUE(PlayMacroCommands(score, session, settings.MacroCommandList, window).empty()) << "an empty list does nothing";
}

TEST_F(MacroCommandsTest, TheDebugOptionShowsEachLineAsItStands)
{
    PlayMacroLine(score, session, "neaten 3", window);
    EXPECT_TRUE(window.shown.empty());
    SetDebugOption('L', true);
    PlayMacroLine(score, session, "neaten 3", window);
    // An unknown command is shown too, and the text appears as typed, with no change of case.
    PlayMacroLine(score, session, "what", window);
    EXPECT_EQ(window.shown, (std::vector<std::string>{"neaten 3", "what"}));
}

} // namespace
