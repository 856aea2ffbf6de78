/*
 * Builds small scores, merges a saved one into an open one, and checks stave order, spacing,
 * fonts, undo, refusals and the layout question. One score object plays both parts: WriteOther
 * fills it, saves it and resets it, and MakeOpenScore then fills it again as the open score, so
 * WriteOther has to come first. Merge runs the read inside an edit, and the outcome is read from
 * the note marks, the recorded message boxes and the window's modified state. Two tests call the
 * layout comparison and the width functions directly, without a file.
 */
#include "files/merge_score.h"

#include "model/debug_options.h"
#include "model/edit_transaction.h"
#include "model/measures.h"
#include "model/program_settings.h"
#include "model/stave_moves.h"
#include "model/score_window.h"
#include "model/undo_ring.h"

#include "score_file_fixture.h"
#include "support/field_value.h"

#include <cstring>
#include <functional>
#include <memory>

namespace scorefile_test {
namespace {

const char* const LayoutQuestionStart =
    "There is a significant difference in the current score and the next scores's layout:\r\r";

// Staves are told apart by the x of the one note each holds.
constexpr int OtherMark = 500;

class MergeScore : public ScoreFileTest {
protected:
    void TearDown() override
    {
        // Runs for tests that never call UndoOpen too, and also after a failed ASSERT, so an undo
        // ring opened by one test is not left open for the next.
        UndoClose();
        ScoreFileTest::TearDown();
    }

    // The score the fixture starts with, without touching the folder.
    void StartScore()
    {
        // Both the file and the open score start from these values. With equal page layout and
        // stave size the merge has no layout difference to ask about, unless a test changes one of
        // them on purpose.
        ResetScore(score);
        score.FontTable.fill(TFont{"", 8, 0, 1});
        score.FontTable[0] = TFont{"Arial", 9, 0, 1};
        score.FontTable[1] = TFont{"Courier New", 12, fsBold, 1};
        score.ScoreSettings.barNumberFont = score.FontTable[0];
        score.PageLayout = TPageRecord{8.268, 11.693, 0.5, 0.6, 0.55, 0.65, 0, 0.3, 0.35, 0, 0};
        score.StaveSize = 0.3;
        AllocateStave(score, 0);
    }

    // The note is put at the stave's current sy, so a stave has to be in its final place before it
    // is marked. The mark itself is the note's x, which a vertical move leaves alone.
    void Mark(int stave, int mark)
    {
        Add(score, stave, otNote, mark, score.Stave(stave).sy).note.d = durCrotchet;
    }

    // Objects are numbered from 1 to nobj inclusive. The first note decides, so the text on stave
    // 1 does not disturb the result; a stave without a note gives -1, which is no valid mark here.
    int MarkOf(int stave) const
    {
        const TStave& s = score.Stave(stave);
        for (int i = 1; i <= s.nobj; ++i)
            if (s.objects[i].typ == otNote)
                return s.objects[i].x;
        return -1;
    }

    // A file of `count` staves 80 apart with extents of 30 either side,
    // stave k marked OtherMark + k; stave 1 holds a text in its font 1.
    std::string WriteOther(int count, const std::function<void()>& tweak = {}, const char* name = "other.scv")
    {
        StartScore();
        MakeStaves(score, count);
        for (int k = 1; k <= count; ++k) {
            TStave& s = score.Stave(k);
            // Stave 1 lands at 100 with extents 70 to 130, stave 2 at 180, stave 3 at 260. The
            // tests below count from these positions.
            s.sy = 20 + 80 * k;
            s.miny = s.sy - 30;
            s.maxy = s.sy + 30;
            Mark(k, OtherMark + k);
        }
        // The open score uses slot 1 for a different font, so the two texts share an index but not
        // a face. A merge that did not renumber would show "Theirs" in the wrong font.
        score.FontTable[1] = TFont{"Other Face", 15, fsItalic, 1};
        TScoreObject& text = Add(score, 1, otFulltext, 300, score.Stave(1).sy - 40);
        text.fulltext.ffnt = 1;
        text.fulltext.fstr = "Theirs";
        if (tweak)
            tweak();
        // The tweak has run by now, so it can override anything set above and still reach the
        // file. The reset that follows keeps the file's staves, fonts and tweaks out of the open
        // score.
        const std::string path = Save(name);
        StartScore();
        return path;
    }

    // The open score: `count` staves 100 apart, each its own system,
    // stave k marked k; stave 1 holds a text in font 1.
    void MakeOpenScore(int count)
    {
        // Nothing is reset here: the score must already be fresh, either from WriteOther or from a
        // direct call to StartScore.
        MakeStaves(score, count);
        for (int k = 1; k <= count; ++k)
            Mark(k, k);
        TScoreObject& text = Add(score, 1, otFulltext, 300, 60);
        text.fulltext.ffnt = 1;
        text.fulltext.fstr = "Ours";
    }

    // Lists the marks from top to bottom, so one vector comparison checks the number of staves,
    // their order and which score each came from.
    std::vector<int> Marks() const
    {
        std::vector<int> marks;
        for (int s = 1; s <= score.NStaves; ++s)
            marks.push_back(MarkOf(s));
        return marks;
    }

    // The result points into the score's own stave, so look it up again after anything that moves
    // or removes staves. It is null when no full text matches exactly.
    const TScoreObject* FindText(const char* text)
    {
        for (int s = 1; s <= score.NStaves; ++s)
            for (int i = 1; i <= score.Stave(s).nobj; ++i)
                if (score.Stave(s).objects[i].typ == otFulltext && score.Stave(s).objects[i].fulltext.fstr.view() == text)
                    return &score.Stave(s).objects[i];
        return nullptr;
    }

    // A merge as the window runs it: one edit, dropped when nothing came in.
    bool Merge(int position, const std::string& file)
    {
        // The edit ends when this function returns, so callers see its final effect on the window
        // and the undo ring. If the read throws, Cancel is not reached and only the destructor of
        // edit ends it.
        EditTransaction edit(score, session, UndoScope::None());
        const bool merged = ReadScoreBody(score, session, settings, edit, position, file);
        if (!merged)
            edit.Cancel();
        return merged;
    }

    ScoreWindow window{session};
};

TEST_F(MergeScore, MergedStavesGoInAfterThePositionWithTheirOwnSpacing)
{
    // The file's staves at 100, 180 and 260 should arrive at 280, 360 and 440, one shift of 180
    // for all three, and the old staves 3 to 5 should become 6 to 8.
    const std::string other = WriteOther(3);
    MakeOpenScore(5);
    UndoOpen();
    std::vector<std::unique_ptr<TStave>> before;
    for (int s = 1; s <= score.NStaves; ++s)
        before.push_back(std::make_unique<TStave>(score.Stave(s)));

    ASSERT_TRUE(Merge(2, other));
    EXPECT_TRUE(boxes.messages().empty());
    ASSERT_EQ(score.NStaves, 8);
    EXPECT_EQ(Marks(), (std::vector<int>{1, 2, OtherMark + 1, OtherMark + 2, OtherMark + 3, 3, 4, 5}));
    // The first merged stave's upper extent stands 10 below stave 2's lower
    // extent, not on it; the others keep the file's 80 pixels.
    EXPECT_EQ(Val(score.Stave(3).miny), score.Stave(2).maxy + 10);
    EXPECT_EQ(Val(score.Stave(3).sy), 280);
    EXPECT_EQ(Val(score.Stave(4).sy), 360);
    EXPECT_EQ(Val(score.Stave(5).sy), 440);
    // The old staves 3 to 5 move down by one amount, 10 below.
    EXPECT_EQ(Val(score.Stave(6).miny), score.Stave(5).maxy + 10);
    EXPECT_EQ(score.Stave(7).sy - score.Stave(6).sy, 100);
    EXPECT_EQ(score.Stave(8).sy - score.Stave(7).sy, 100);
    for (int s = 3; s <= 5; ++s)   // objects move with their stave
        for (int i = 1; i <= score.Stave(s).nobj; ++i) {
            // Mark put the note exactly on sy, so the two stay equal only if stave and objects
            // were shifted by the same amount.
            if (score.Stave(s).objects[i].typ == otNote) {
                EXPECT_EQ(Val(score.Stave(s).objects[i].y), Val(score.Stave(s).sy)) << s;
            }
        }
    for (int s = 1; s <= 8; ++s)
        EXPECT_EQ(Val(score.Stave(s).pagen), 1) << s;
    EXPECT_TRUE(window.Modified());

    // The other file's fonts follow the open score's; the bar-number font
    // and the open score's settings stay.
    ASSERT_TRUE(FindText("Ours") && FindText("Theirs"));
    EXPECT_EQ(score.FontTable[FindText("Ours")->fulltext.ffnt].name, "Courier New");
    // Slots 0 and 1 belong to the open score, so the file's font 1 becomes 2, and the index stored
    // in the merged text has to follow it.
    EXPECT_EQ(FindText("Theirs")->fulltext.ffnt, 2);
    EXPECT_EQ(score.FontTable[2].name, "Other Face");
    EXPECT_EQ(score.FontTable[0].name, "Arial");
    EXPECT_DOUBLE_EQ(score.PageLayout.leftMargin, 0.65);

    // One undo step takes the merged staves out again.
    int stave = 0;
    bool restored = false;
    UndoStep(score, session, stave, restored, false, {});
    // Has to be an ASSERT: before holds five copies, and a larger count would index past its end.
    ASSERT_EQ(score.NStaves, 5);
    for (int s = 1; s <= score.NStaves; ++s)
        EXPECT_EQ(std::memcmp(&score.Stave(s), before[std::size_t(s - 1)].get(), sizeof(TStave)), 0) << s;
}

// Position 0 means before stave 1. The file's first stave has its upper extent at 70, so here the
// merged staves move up by 60 rather than down.
TEST_F(MergeScore, MergeBeforeTheFirstStaveStartsTenBelowTheTop)
{
    const std::string other = WriteOther(2);
    MakeOpenScore(2);
    ASSERT_TRUE(Merge(0, other));
    EXPECT_EQ(Marks(), (std::vector<int>{OtherMark + 1, OtherMark + 2, 1, 2}));
    EXPECT_EQ(Val(score.Stave(1).miny), 10);
    EXPECT_EQ(score.Stave(2).sy - score.Stave(1).sy, 80);
    EXPECT_EQ(Val(score.Stave(3).miny), score.Stave(2).maxy + 10);
}

TEST_F(MergeScore, StavesFromLaterPagesOfTheFileDoNotOverlap)
{
    // The file's third stave starts its second page near the top.
    const std::string other = WriteOther(3, [this] {
        score.Stave(3).pagen = 2;
        // This moves the stave from 260 to 100, above the file's second stave at 180. Keeping the
        // file's distances across the page break would put it 80 too high, so it must be placed
        // below its neighbour's extent instead.
        SetStaveRecordY(score.Stave(3), 100);
    });
    MakeOpenScore(1);
    ASSERT_TRUE(Merge(1, other));
    EXPECT_EQ(score.Stave(3).sy - score.Stave(2).sy, 80);
    EXPECT_EQ(Val(score.Stave(4).miny), score.Stave(3).maxy + 10);
}

TEST_F(MergeScore, RefusalsLeaveTheScoreAsItWas)
{
    const std::string other = WriteOther(1);
    const fs::path folderPath = folder;
    // The copy has the same contents as a file that merges, so its refusal can only come from the
    // name.
    fs::copy_file(other, folderPath / "other.SVT");
    WriteWholeFile(folderPath / "junk.scv", "this is not a score!\r\n");
    MakeOpenScore(2);
    const std::vector<int> before = Marks();

    struct Case {
        std::string file;
        std::string error;
    };
    const Case cases[] = {
        {PathOf("other.SVT"),
         "Cannot merge " + PathOf("other.SVT") + " which is not a normal file (eg a NoteWorthy file).\n"
         "First translate the file to be merged by loading it and resaving it."},
        {PathOf("missing.scv"), "File cannot be found: " + PathOf("missing.scv")},
        {PathOf("junk.scv"), "File is not a valid Scorvane file: " + PathOf("junk.scv")},
    };
    for (const Case& c : cases) {
        // Clearing per case makes the expected list hold exactly one error, so a second box for
        // the same failure would also fail the test.
        boxes.clear();
        EXPECT_FALSE(Merge(1, c.file)) << c.file;
        EXPECT_EQ(boxes.texts(MessageKind::Error), std::vector<std::string>{c.error}) << c.file;
        EXPECT_EQ(Marks(), before);
    }

    // With the kind test skipped, a missing file is reported by name.
    settings.DebugOptions.set('F');
    boxes.clear();
    EXPECT_FALSE(Merge(1, PathOf("missing.scv")));
    EXPECT_EQ(boxes.texts(MessageKind::Error), std::vector<std::string>{"File not found: 'missing.scv'"});
    EXPECT_FALSE(window.Modified());
}

TEST_F(MergeScore, DamagedFileIsNotMergedAtAll)
{
    const std::string other = WriteOther(3);
    // Cut the file in the middle of its second stave.
    const std::string text = ReadWholeFile(other);
    std::size_t cut = text.size() * 2 / 3;
    // The cut is moved on to the next line end, so the last line kept is whole and the damage is
    // missing data, not a broken line.
    WriteWholeFile(other, text.substr(0, text.find("\r\n", cut) + 2));
    MakeOpenScore(2);
    // Opened so that finding no undo step afterwards shows the failed merge left none behind.
    UndoOpen();
    const std::array<TFont, FontTableSize> fonts = score.FontTable;

    EXPECT_THROW(Merge(1, other), Ebadfile);
    EXPECT_EQ(Marks(), (std::vector<int>{1, 2}));
    // Slot 2 is where the file's font would go, as the first test shows, so an unchanged name
    // means the font table was not touched before the failure.
    EXPECT_EQ(score.FontTable[2].name, fonts[2].name);
    EXPECT_FALSE(UndoAvailable());
    EXPECT_FALSE(window.Modified());
    // The load's "not all the data was recovered" box is not shown: the
    // caller reports the failure.
    EXPECT_TRUE(boxes.messages().empty());
}

TEST_F(MergeScore, TooManyStavesAreRefusedWithTheTotal)
{
    // Only the count of the file's score section is read before the test.
    MakeStaves(score, 1);
    ScoreFileLayout layout;
    layout.fileName = PathOf("big.scv");
    layout.last = 1;
    std::string text = JoinLines(BuildScoreFileLines(score, settings, layout));
    const std::size_t at = text.find(" staves 1;");
    ASSERT_NE(at, std::string::npos);
    // The 10 characters replaced are the whole of " staves 1;". The file still holds a single
    // stave, so the refusal has to come from the count alone.
    text.replace(at, 10, " staves 5000;");
    const std::string path = layout.fileName;
    WriteWholeFile(path, text);
    StartScore();
    MakeOpenScore(2);
    // 5001 here and 5000 in the file give the 10001 in the message. Staves past the second were
    // not made, so nothing may walk the score while this count stands.
    score.NStaves = 5001;   // the test needs only the count

    EXPECT_FALSE(Merge(1, path));
    EXPECT_EQ(boxes.texts(MessageKind::Error),
              std::vector<std::string>{"There would be too many staves in the resulting file (10001)"});
    // Put back before teardown so the count matches the staves that exist. The checks above are
    // EXPECTs, so a failed one still reaches this line.
    score.NStaves = 2;
}

TEST_F(MergeScore, LayoutQuestionListsTheDifferences)
{
    // The usable width is 8.5 - 0.55 - 0.65 = 7.3 inches, which over a stave size of 0.3 gives a
    // ratio of about 24.3. The cases below vary the width, the size or both around that.
    const TPageRecord page = TPageRecord{8.5, 11, 0.5, 0.6, 0.55, 0.65, 0, 0.3, 0.35, 0, 0};
    struct Case {
        const char* what;
        std::function<void(TPageRecord&, double&)> change;
        std::vector<std::string> lines;
    };
    // The expected lines must match to the character, including the space that ends the page width
    // line. Small differences are left out: a size change of 0.01 and a margin change of 0.015
    // give nothing, while a margin change of 0.03 is listed.
    const Case cases[] = {
        {"nothing", [](TPageRecord&, double&) {}, {}},
        {"stave size by 0.005", [](TPageRecord&, double& size) { size += 0.005; }, {}},
        {"stave size by exactly 0.01", [](TPageRecord&, double& size) { size = 0.31; }, {}},
        {"left margin by 0.015", [](TPageRecord& p, double&) { p.leftMargin += 0.015; }, {}},
        {"left margin by 0.03",
         [](TPageRecord& p, double&) { p.leftMargin += 0.03; },
         {"left margin differs : 0.650\" / 0.680\"",
          "(although the page width/stave size ratios are pretty compatibile)"}},
        {"left margin by 0.03, paper as much wider",
         [](TPageRecord& p, double&) {
             // The usable width stays 8.53 - 0.55 - 0.68 = 7.3, so neither the margin nor the
             // paper is listed, though the same margin change alone was.
             p.leftMargin += 0.03;
             p.width += 0.03;
         },
         {}},
        {"stave size",
         [](TPageRecord&, double& size) { size = 0.4; },
         {"staves have different sizes : 0.300\" / 0.400\""}},
        {"paper and stave size in proportion",
         [](TPageRecord& p, double& size) {
             p.width = 11.0;
             p.height = 14.0;
             // Scales the size with the usable width, 0.3 * 9.8 / 7.3 = 0.403, so the ratio stays
             // the same and the closing remark appears. With the size changed alone to 0.4 the
             // ratio drops to 18.25 and the remark is absent.
             size = 0.3 * (11.0 - 1.2) / (8.5 - 1.2);
         },
         {"staves have different sizes : 0.300\" / 0.403\"", "page width differs : 8.500\" / 11.000\" ",
          "page length differs : 11.000\" / 14.000\"",
          "(although the page width/stave size ratios are pretty compatibile)"}},
        {"every margin",
         [](TPageRecord& p, double&) {
             // The usable width falls to 8.5 - 1 - 0.65 - 0.5 = 6.35 at the same stave size, a
             // ratio of about 21.2, so no remark about compatible ratios follows.
             p.rightMargin = 1;
             p.gutter = 0.5;
             p.topMargin = 1;
             p.bottomMargin = 1;
         },
         {"right margin differs : 0.550\" / 1.000\"", "gutter differs : 0.000\" / 0.500\"",
          "top margin differs : 0.500\" / 1.000\"", "bottom margin differs : 0.600\" / 1.000\""}},
    };
    for (const Case& c : cases) {
        TPageRecord other = page;
        double size = 0.3;
        c.change(other, size);
        EXPECT_EQ(MergeLayoutDifferences(score, page, other, 0.3, size), c.lines) << c.what;
    }

    // The question, and the answers.
    TPageRecord other = page;
    other.topMargin = 1;
    // The answer has to be set before the call that asks, since the question is answered inside
    // it.
    boxes.Answer(mrNo);
    EXPECT_FALSE(CompareMergeLayout(score, page, other, 0.3, 0.4));
    ASSERT_EQ(boxes.messages().size(), 1u);
    EXPECT_EQ(boxes.messages()[0].kind, MessageKind::Question);
    EXPECT_EQ(boxes.messages()[0].caption, "Warning");
    EXPECT_EQ(boxes.messages()[0].text, std::string(LayoutQuestionStart)
                                            + "staves have different sizes : 0.300\" / 0.400\"\r"
                                              "top margin differs : 0.500\" / 1.000\"\r\r"
                                              "Do you wish to continue the merge?");
    boxes.Answer(mrYes);
    EXPECT_TRUE(CompareMergeLayout(score, page, other, 0.3, 0.4));
    boxes.clear();
    // Equal layouts give no differences, so the merge may go on without a question.
    EXPECT_TRUE(CompareMergeLayout(score, page, page, 0.3, 0.3));
    EXPECT_TRUE(boxes.messages().empty());
}

TEST_F(MergeScore, AnsweringNoToTheLayoutQuestionStopsTheMerge)
{
    // The size is changed only for the file; WriteOther then resets the score to 0.3, which the
    // merge must leave in place even after a yes.
    const std::string other = WriteOther(2, [this] { score.StaveSize = 0.4; });
    MakeOpenScore(2);
    boxes.Answer(mrNo);
    EXPECT_FALSE(Merge(2, other));
    EXPECT_EQ(Marks(), (std::vector<int>{1, 2}));
    boxes.Answer(mrYes);
    EXPECT_TRUE(Merge(2, other));
    EXPECT_EQ(score.NStaves, 4);
    EXPECT_DOUBLE_EQ(score.StaveSize, 0.3);
}

TEST_F(MergeScore, UsableWidth)
{
    const TPageRecord page{8.5, 11, 0.5, 0.6, 0.75, 1.0, 0.25, 0.3, 0.35, 0, 0};
    // Left and right margin and gutter all come off the width: 8.5 - 1.0 - 0.75 - 0.25 = 6.5.
    EXPECT_DOUBLE_EQ(UsableWidthInches(page), 6.5);
    // Four line gaps of 8 pixels make the stave size.
    EXPECT_EQ(UsableWidthPixels(score, page, 0.32), 650);
    // The stave is 32 pixels high, so a size of 0.25 inch means 128 pixels to the inch and 6.5 *
    // 128 = 832. At 0.32 it is 100 to the inch, hence 650: a smaller stave size gives a wider line
    // in pixels.
    EXPECT_EQ(UsableWidthPixels(score, page, 0.25), 832);
}

} // namespace
} // namespace scorefile_test
