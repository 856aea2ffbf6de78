/*
 * Checks the texts and hint numbers that tell the user what the program is doing. ModeText works
 * from its arguments alone, StaveInfoText and CopyTargetText read the score, and ModeHelpId reads
 * both score and session. Since the hint tests change the session's mode and pending object, the
 * fixture puts both back after each test.
 */
#include "window/mode_hints.h"
#include "window/status_texts.h"

#include "model/block_state.h"
#include "model/primitives.h"
#include "model/score_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class StatusTexts : public ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        savedMode_ = session.EditMode;
    }
    void TearDown() override
    {
        // The session is put back before the base fixture takes down what it set up.
        session.EditMode = savedMode_;
        session.ObjectPending = false;
        ClearObject(session.PendingObject);
        ScoreTest::TearDown();
    }
    std::uint8_t savedMode_ = 0;
};

// Builds the note the mode panel describes. Fields not given stay zero.
TNoteData Next(std::uint8_t value, std::uint8_t stem, std::uint8_t style)
{
    TNoteData note{};
    note.d = value;
    note.s = stem;
    note.nsize = style;
    return note;
}

TEST_F(StatusTexts, TheModePanelNamesWhatTheModeIsDoing)
{
    // One call of ModeText and its result. `terminology` 0 gives names such as Crotchet, 1 names
    // such as Eighth note. `selected` shows only in the multi-select text, and `text` picks among
    // the text mode's three wordings.
    struct Case {
        std::uint8_t mode;
        std::uint8_t terminology;
        TNoteData next;
        int selected;
        TextSubMode text;
        std::string expected;
    };
    constexpr TextSubMode plain = TextSubMode::plain;
    const std::vector<Case> cases = {
        {emMusic, 0, Next(durCrotchet, stemAuto, 0), 0, plain, "Crotchet | Auto | Normal"},
        {emMusic, 1, Next(durQuaver, stemUp, 1), 0, plain, "Eighth note | Up | Small"},
        {emMusic, 0, Next(8, 5, 6), 0, plain, "No change | Danish | Nochange"},
        {emMusic, 1, Next(durHemidemisemiquaver, 4, 4), 0, plain, "Sixty-fourth note | - | X-headed"},
        // Values out of the tables name nothing rather than read past them.
        {emMusic, 0, Next(200, 200, 200), 0, plain, " |  | "},
        {emMultiSelect, 0, Next(0, 0, 0), 5, plain, " Selecting: 5 objects selected."},
        {emText, 0, Next(0, 0, 0), 0, plain, " Text Mode"},
        {emText, 0, Next(0, 0, 0), 0, TextSubMode::lyrics, " Lyric Mode"},
        {emText, 0, Next(0, 0, 0), 0, TextSubMode::chordNames, "Chord name mode"},
        {emDragObject, 0, Next(0, 0, 0), 0, plain, "Moving object"},
        {emDragStaves, 0, Next(0, 0, 0), 0, plain, "Moving stave"},
        {emPickStave, 0, Next(0, 0, 0), 0, plain, "Justifying"},
        {15, 0, Next(0, 0, 0), 0, plain, "Moving block"},
        {16, 0, Next(0, 0, 0), 0, plain, "Copying block"},
        {emSaving, 0, Next(0, 0, 0), 0, plain, "Saving File"},
        {emBlock, 0, Next(0, 0, 0), 0, plain, "Blocksoon Mode"},
        {emStaveEdit, 0, Next(0, 0, 0), 0, plain, "Edit Mode"},
        {emHeader, 0, Next(0, 0, 0), 0, plain, "Head Mode"},
        {emNone, 0, Next(0, 0, 0), 0, plain, "Nothing Mode"},
    };
    for (const Case& c : cases) {
        // The mode is a byte and would be printed as a character without the cast.
        EXPECT_EQ(ModeText(c.mode, c.next, c.selected, c.text, c.terminology), c.expected) << "mode " << int(c.mode);
    }
}

TEST_F(StatusTexts, TheStaveLabelGivesTheStavesPlaceInSystemsAndStaves)
{
    // Staves 1 and 2 form the first system and 3 to 5 the second, so stave 4 is numbered through
    // the whole score and not within its system.
    MakeSystemStaves({2, 3}, 10, 500);
    AllocateStave(score, 0);
    for (int i = 0; i < 3; ++i)
        Append(0, otHeadertext);
    for (int i = 0; i < 12; ++i)
        Append(4, otNote);

    EXPECT_EQ(StaveInfoText(score, 4, emMusic), " System 2 of 2   Stave 4 of 5:  12 objects.");
    EXPECT_EQ(StaveInfoText(score, 1, emMusic), " System 1 of 2   Stave 1 of 5:  0 objects.");
    EXPECT_EQ(StaveInfoText(score, 0, emHeader), "Header/Footer screen. 3 objects.");
    // The preview gives an empty text, which is an answer. It differs from the nullopt below,
    // which means there is no answer.
    EXPECT_EQ(StaveInfoText(score, 4, emPreview), "");
    // Without a record the label keeps what it showed.
    EXPECT_EQ(StaveInfoText(score, 6, emMusic), std::nullopt);
    EXPECT_EQ(StaveInfoText(score, -1, emMusic), std::nullopt);
    // A number past MaxStaves must be turned away before it is used to look up a record.
    EXPECT_EQ(StaveInfoText(score, MaxStaves + 1, emMusic), std::nullopt);
}

TEST_F(StatusTexts, TheCopyTargetNamesPageSystemAndStave)
{
    MakeSystemStaves({2, 2}, 10, 500);
    Pages({1, 1, 2, 2});
    // Stave 3 opens the second system on page 2, so page, system and stave each have a different
    // number or total to get wrong.
    score.PageCount = 2;
    EXPECT_EQ(CopyTargetText(score, 3), "Copy to: Page 2 of 2 System 2 of 2   Stave 3 of 4");
}

TEST_F(StatusTexts, TheBeginnersHintFollowsTheBuildingOfTheFirstStave)
{
    MakeSystemStaves({1, 1, 1}, 10, 500);
    session.CurStave = 1;
    session.EditMode = emMusic;
    // The hint moves on with what stave 1 holds: 506 while empty, 508 once it has a clef, 518 with
    // a key signature too, 514 when notes follow.
    EXPECT_EQ(ModeHelpId(score, session, true), 506);
    Append(1, otClef);
    // A score read from a file gets the advice to start a new one.
    EXPECT_EQ(ModeHelpId(score, session, false), 560);
    EXPECT_EQ(ModeHelpId(score, session, true), 508);
    Append(1, otTimesig);
    // A time signature alone does not move the hint on. It waits for the key signature.
    EXPECT_EQ(ModeHelpId(score, session, true), 508);
    Append(1, otKeysig);
    EXPECT_EQ(ModeHelpId(score, session, true), 518);
    Append(1, otNote);
    EXPECT_EQ(ModeHelpId(score, session, true), 514);

    // A pending object takes over from the stave's contents: 524 for a note, 522 for a clef.
    session.ObjectPending = true;
    session.PendingObject.typ = otNote;
    EXPECT_EQ(ModeHelpId(score, session, true), 524);
    session.PendingObject.typ = otClef;
    EXPECT_EQ(ModeHelpId(score, session, true), 522);
    session.ObjectPending = false;

    // On another stave the building hints are over.
    session.CurStave = 3;
    // Stave 3 is empty, yet it gets 514 and not the 506 that an empty first stave gets.
    EXPECT_EQ(ModeHelpId(score, session, true), 514);

    session.EditMode = emStaveEdit;
    // The advice to start a new score, 560, belongs to music mode. Here the same `false` gives the
    // edit mode's own hint.
    EXPECT_EQ(ModeHelpId(score, session, false), 516);
    session.EditMode = emBlock;
    EXPECT_EQ(ModeHelpId(score, session, true), NoModeHint);
}

TEST_F(StatusTexts, AStaveWithNotesButNoClefAssumesTheTrebleClef)
{
    MakeOneStave(100, 10, 500);
    session.CurStave = 1;
    session.EditMode = emMusic;
    Append(1, otNote);
    // The missing clef outranks the note: with a clef, time and key signature in front, the same
    // note gave 514.
    EXPECT_EQ(ModeHelpId(score, session, true), 526);
}

} // namespace
