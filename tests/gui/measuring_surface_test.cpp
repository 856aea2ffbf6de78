// The measuring surface paints nothing and collects the boxes of what is
// drawn on it: a page of the regression corpus drawn onto it gives boxes
// that cover every ink pixel of the same page drawn onto a page image.

#include "gui/golden_image.h"

#include "model/frame.h"
#include "model/groups.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "platform/paths.h"
#include "render/gui/canvas.h"
#include "render/gui/drawn_boxes.h"
#include "render/gui/page_image.h"
#include "render/gui/surface.h"
#include "window/gui/page_render.h"
#include "window/gui/score_window.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string CorpusScore(const char* name)
{
    return (fs::path(platform::ResourceFolder()).parent_path() / "tests" / "data" / "regression" / name).string();
}

// Every stave of page 1 and the page's brackets, as the page drawing draws
// them.
void DrawPageOne(TPageImage& image, const DrawSurface& surface)
{
    Score& score = image.EditedScore();
    for (int s = 1; s <= score.NStaves; ++s)
        if (score.Staves[s] && score.Stave(s).pagen == 1)
            image.DrawStave(surface, s, image.Settings().InkColour, AllTypesSet, true, true, true);
    if (PageDrawingHooks().drawStaveBrackets)
        PageDrawingHooks().drawStaveBrackets(score, surface, firststaveonpage(score, 1), laststaveonpage(score, 1),
                                             image.Settings().InkColour);
}

class MeasuringSurfaceTest : public testing::TestWithParam<const char*> {
protected:
    // The settings the pages are drawn with.
    FrameSettings settings_;

    void SetUp() override { ResetDrawingState(); }
    void TearDown() override
    {
    }

    RecordingMessageBoxes messages_;
};

TEST_P(MeasuringSurfaceTest, BoxesCoverTheInkOfThePage)
{
    OffscreenDrawing drawing;
    auto window = std::make_unique<TMDIChild>(settings_);
    window->SetFileName(CorpusScore(GetParam()));
    ASSERT_TRUE(window->LoadScore());

    QImage page(window->PageImage().PageBitmap().size(), QImage::Format_RGB32);
    page.fill(Qt::white);
    DrawPageOne(window->PageImage(), DrawSurface::Page(window->Settings(), &page, true));

    TDrawnBoxes boxes;
    const DrawSurface measuring = DrawSurface::Measuring(window->Settings(), boxes);
    EXPECT_TRUE(measuring.Ready());
    EXPECT_EQ(measuring.Image(), nullptr);
    const QImage before = window->PageImage().PageBitmap().copy();
    DrawPageOne(window->PageImage(), measuring);
    // Nothing was painted, not even on the window's own page.
    EXPECT_EQ(window->PageImage().PageBitmap(), before);

    ASSERT_FALSE(boxes.Boxes().empty());
    QRect ink;
    long uncovered = 0;
    QRect firstUncovered;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            if (PixelColour(page, x, y) == 0xFFFFFF)
                continue;
            ink |= QRect(x, y, 1, 1);
            bool covered = false;
            for (const TDrawnBox& b : boxes.Boxes())
                if (b.box.contains(x, y)) {
                    covered = true;
                    break;
                }
            if (!covered && uncovered++ == 0)
                firstUncovered = QRect(x, y, 1, 1);
        }
    EXPECT_EQ(uncovered, 0) << "first at " << firstUncovered.x() << "," << firstUncovered.y();
    // The boxes reach no further than the ink, give or take a pixel or two
    // of a stroke's end.
    const QRect all = boxes.Bounds();
    EXPECT_TRUE(ink.adjusted(-2, -2, 2, 2).contains(all))
        << "boxes " << all.x() << "," << all.y() << " " << all.width() << "x" << all.height() << ", ink "
        << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();

    // Each note's boxes lie at its head: they are filed under the note.
    const Score& score = window->EditedScore();
    int notes = 0;
    for (int s = 1; s <= score.NStaves; ++s) {
        if (!score.Staves[s] || score.Stave(s).pagen != 1)
            continue;
        for (int i = 1; i <= score.Stave(s).nobj; ++i) {
            const TScoreObject& o = score.Stave(s).objects[i];
            if (o.typ != otNote || o.note.rest || score.Stave(s).size != 0)
                continue;
            ++notes;
            const QRect own = boxes.BoundsOf(s, i);
            EXPECT_TRUE(own.intersects(QRect(o.x - 8, o.y - 8, 17, 17))) << "stave " << s << " note " << i;
        }
    }
    EXPECT_GT(notes, 0);
}

INSTANTIATE_TEST_SUITE_P(Corpus, MeasuringSurfaceTest, testing::Values("beams.scv", "ties.scv", "curves.scv"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).substr(0, std::string(info.param).find('.'));
                         });

} // namespace
