// Drawing reads the score and writes nothing into it: a score saved before
// any page was drawn and saved again after every page was drawn on screen
// and in print gives the same lines, so the same bytes, and once its staves
// are laid out, drawing leaves every record byte as it was. The beam and curve
// fields a file keeps come from the layout, not from what was last drawn.

#include "files/score_writer.h"
#include "layout/stave_geometry.h"
#include "model/edit_transaction.h"
#include "model/frame.h"
#include "model/symbols.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "platform/paths.h"
#include "render/gui/canvas.h"
#include "render/gui/surface.h"
#include "render/gui/primitives.h"
#include "window/gui/score_window.h"
#include "render/gui/page_image.h"
#include "window/gui/page_render.h"
#include "window/gui/print_commands.h"

#include "support/field_value.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path DataFolder() { return fs::path(platform::ResourceFolder()).parent_path() / "tests" / "data"; }

// The lines a save writes after the file header (whose date and machine
// description change from one save to the next).
std::vector<std::string> SavedLines(Score& score, const FrameSettings& settings)
{
    ScoreFileLayout layout;
    layout.fileName = "score.scv";
    layout.first = 0;
    layout.last = score.NStaves;
    layout.lastFont = FontTableSize - 1;
    layout.dateStamp = "today";
    std::vector<std::string> lines = BuildScoreFileLines(score, settings, layout);
    const auto headerEnd = std::find(lines.begin(), lines.end(), " ]");
    lines.erase(lines.begin(), headerEnd == lines.end() ? lines.begin() : headerEnd + 1);
    return lines;
}

// Leaves in the score what an older program or an edit may have left: free
// beam points and curve extents off by a few pixels, and the first half of
// every tie across a system break bending the other way from its
// continuation.
void MakeStoredGeometryStale(Score& score)
{
    for (int s = 0; s <= score.NStaves; ++s) {
        if (!score.Staves[s])
            continue;
        TStave& stave = score.Stave(s);
        for (int i = 1; i <= stave.nobj && i <= MaxObjects; ++i) {
            TScoreObject& o = stave.objects[i];
            if (o.typ == otCurve) {
                o.curve.cminy = std::int16_t(o.curve.cminy - 3);
                o.curve.cmaxy = std::int16_t(o.curve.cmaxy + 3);
            } else if (o.typ == otNote && !o.note.rest) {
                if (o.note.b_lf || o.note.b_rt) {
                    o.note.fbx += 1;
                    o.note.fby += 3;
                }
                if (o.note.t_rt == CrossSystemTie)
                    o.note.t_ov = o.note.t_ov ? 0 : 1;
            }
        }
    }
}

// The score named by the test's parameter, loaded in a window with its
// pages not drawn.
class SaveAfterDrawingTest : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        window = std::make_unique<TMDIChild>(settings);
        window->SetFileName((DataFolder() / GetParam()).string());
        window->PageImage().SetDrawingEnabled(false);
        ASSERT_TRUE(window->LoadScore());
        window->PageImage().SetDrawingEnabled(true);
    }

    RecordingMessageBoxes boxes;
    OffscreenDrawing drawing;
    FrameSettings settings;
    std::unique_ptr<TMDIChild> window;
};

// Every page of the score drawn on screen and then in print, and the page
// shown before put back.
void DrawEveryPageOnScreenAndInPrint(TMDIChild& window)
{
    Score& score = window.EditedScore();
    const std::uint16_t shown = window.Session().CurrentPage();
    QImage& print = PrintToBitmap ? window.PageImage().PrintBitmapImage() : window.PageImage().PrintImage();
    print = QImage(PrintImageSize(score), QImage::Format_RGB32);
    ASSERT_FALSE(print.isNull());
    for (int page = 1; page <= score.PageCount; ++page) {
        window.Session().SetCurrentPage(std::uint16_t(page));
        window.PageImage().drawall(page);
        DrawPrintPage(score, window.PageImage(), page);
        PageLinesInImage = 0;
    }
    window.Session().SetCurrentPage(shown);
}

TEST_P(SaveAfterDrawingTest, DrawingEveryPageLeavesTheSavedBytesAsTheyWere)
{
    Score& score = window->EditedScore();
    MakeStoredGeometryStale(score);
    const std::vector<std::string> undrawn = SavedLines(score, window->Settings());
    ASSERT_GT(undrawn.size(), 10u);
    DrawEveryPageOnScreenAndInPrint(*window);
    const std::vector<std::string> drawn = SavedLines(score, window->Settings());
    ASSERT_EQ(drawn.size(), undrawn.size());
    for (std::size_t k = 0; k < drawn.size(); ++k)
        EXPECT_EQ(drawn[k], undrawn[k]) << "line " << k;
}

TEST_P(SaveAfterDrawingTest, DrawingALaidOutScoreLeavesEveryRecordAsItWas)
{
    Score& score = window->EditedScore();
    for (int s = 0; s <= score.NStaves; ++s)
        LayOutStaveRecords(score, s);
    std::vector<TStave> before;
    for (int s = 0; s <= score.NStaves; ++s)
        before.push_back(score.Staves[s] ? score.Stave(s) : TStave{});
    DrawEveryPageOnScreenAndInPrint(*window);
    for (int s = 0; s <= score.NStaves; ++s) {
        if (score.Staves[s]) {
            EXPECT_EQ(std::memcmp(&before[std::size_t(s)], &score.Stave(s), sizeof(TStave)), 0) << "stave " << s;
        }
    }
}

// An edit made while the page is not drawn (as the commands a load queues
// are): every note it touched is to be laid out again, and the multi-bar
// rest it placed on every stave without a count has the digits over it to
// say how many bars (numbering the bars reads only one rest of a system's
// bar).
void EditWithoutDrawing(TMDIChild& window)
{
    Score& score = window.EditedScore();
    window.PageImage().SetDrawingEnabled(false);
    {
        EditTransaction edit(score, window.Session(), UndoScope::AllStaves(score));
        for (int s = 1; s <= score.NStaves; ++s) {
            if (!score.Staves[s])
                continue;
            TStave& stave = score.Stave(s);
            for (int i = 1; i <= stave.nobj && i <= MaxObjects; ++i) {
                TScoreObject& o = stave.objects[i];
                if (o.typ != otNote || o.note.rest)
                    continue;
                o.note.s = o.note.s == stemUp ? stemDown : stemUp;
                o.note.validated = 0;
            }
        }
        for (int s = 1; s <= score.NStaves; ++s) {
            if (!score.Staves[s])
                continue;
            TStave& stave = score.Stave(s);
            const int x = (stave.minx + stave.maxx) / 2;
            const auto add = [&stave](int x, std::int32_t y, std::uint8_t glyph) {
                TScoreObject& o = stave.objects[++stave.nobj];
                o = TScoreObject{};
                o.typ = otSymbolRow;
                o.x = std::int16_t(x);
                o.y = y;
                o.sy = glyph;
            };
            add(x, stave.sy, SymMultiBarRest);
            add(x - 3, stave.sy - 3 * StaveGapTable[0], 9);    // "1"
            add(x + 3, stave.sy - 3 * StaveGapTable[0], 10);   // "2"
        }
        edit.Changed(1, score.NStaves);
    }
    window.PageImage().SetDrawingEnabled(true);
}

// Draws every page and expects every record byte and saved line as they
// were before.
void ExpectDrawingWritesNothing(TMDIChild& window)
{
    Score& score = window.EditedScore();
    const std::vector<std::string> undrawn = SavedLines(score, window.Settings());
    std::vector<TStave> before;
    for (int s = 0; s <= score.NStaves; ++s)
        before.push_back(score.Staves[s] ? score.Stave(s) : TStave{});
    DrawEveryPageOnScreenAndInPrint(window);
    for (int s = 0; s <= score.NStaves; ++s) {
        if (score.Staves[s]) {
            EXPECT_EQ(std::memcmp(&before[std::size_t(s)], &score.Stave(s), sizeof(TStave)), 0) << "stave " << s;
        }
    }
    EXPECT_EQ(SavedLines(score, window.Settings()), undrawn);
}

// The load, and then an edit's own refresh, bring the records up to date:
// the notes are laid out and each multi-bar rest holds its count, the
// digits gone, before any page is drawn; drawing then writes nothing.
TEST_P(SaveAfterDrawingTest, LoadingAndEditingLeaveNothingForDrawingToWrite)
{
    Score& score = window->EditedScore();
    {
        SCOPED_TRACE("loaded");
        ExpectDrawingWritesNothing(*window);
    }
    EditWithoutDrawing(*window);

    for (int s = 1; s <= score.NStaves; ++s) {
        if (!score.Staves[s])
            continue;
        const TStave& stave = score.Stave(s);
        bool rest = false;
        for (int i = 1; i <= stave.nobj && i <= MaxObjects; ++i) {
            const TScoreObject& o = stave.objects[i];
            rest = rest || (o.typ == otSymbolRow && o.sy == SymMultiBarRest && Val(o.row.spare) == 12);
        }
        EXPECT_TRUE(rest) << "stave " << s << " has no multi-bar rest of 12 bars";
    }
    SCOPED_TRACE("edited");
    ExpectDrawingWritesNothing(*window);
}

INSTANTIATE_TEST_SUITE_P(Scores, SaveAfterDrawingTest,
                         testing::Values("notation.scv", "engraving.scv", "systems.scv", "texts.scv",
                                         "two_pages.scv", "regression/beams.scv", "regression/curves.scv",
                                         "regression/ties.scv", "regression/chord_seconds.scv",
                                         "regression/lines_hairpins.scv"));

} // namespace
