// Cutting the test scores' curves, lines and hairpins at their bar lines and
// joining them again, with no bar moved in between, as a reflow that keeps
// every system does: every line and hairpin is what it was.
#include "files/load_score.h"
#include "layout/bar_splitting.h"
#include "model/frame.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "model/undo_ring.h"
#include "platform/paths.h"
#include "support/field_value.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Span = std::tuple<int, int, int, int, int, int, int>;   // type, x, y, length, rise, legs, opening

// The score's lines (turned to run rightwards, as cutting leaves them) and
// hairpins, per stave, sorted.
std::vector<std::vector<Span>> Spans(const Score& score)
{
    std::vector<std::vector<Span>> spans(std::size_t(score.NStaves) + 1);
    for (int s = 1; s <= score.NStaves; ++s) {
        if (!score.Staves[s])
            continue;
        for (int i = 1; i <= score.Stave(s).nobj; ++i) {
            const TScoreObject& o = score.Stave(s).objects[i];
            if (o.typ == otLine) {
                const int x = o.line.relx < 0 ? o.x + o.line.relx : o.x;
                spans[std::size_t(s)].emplace_back(o.typ, x, Val(o.y), std::abs(Val(o.line.relx)), Val(o.line.rely), o.line.wend, 0);
            } else if (o.typ == otHairpin) {
                spans[std::size_t(s)].emplace_back(o.typ, Val(o.x), Val(o.y), Val(o.hairpin.hwid), 0, 0, Val(o.hairpin.high));
            }
        }
        std::sort(spans[std::size_t(s)].begin(), spans[std::size_t(s)].end());
    }
    return spans;
}

class BarSplittingScores : public ::testing::Test {
protected:
    void SetUp() override
    {
        undoDepth_ = UndoDepth;
        UndoDepth = 0;
        Fresh();
    }
    void Fresh()
    {
        ResetScore(score);
        ResetSession(session);
        AllocateStave(score, 0);
    }
    void TearDown() override { UndoDepth = undoDepth_; }

    std::int32_t undoDepth_ = 0;

    Score score;
    EditSession session;

    RecordingMessageBoxes boxes_;
};

} // namespace

TEST_F(BarSplittingScores, CutAndJoinedAgainEveryLineAndHairpinIsWhole)
{
    const fs::path data = fs::path(platform::ResourceFolder()).parent_path() / "tests" / "data";
    int seen = 0;
    int pieces = 0;
    for (const char* name : {"engraving.scv", "notation.scv", "systems.scv", "texts.scv", "two_pages.scv"}) {
        SCOPED_TRACE(name);
        Fresh();
        ASSERT_TRUE(LoadScoreFile(score, session, FrameSettings{}, (data / name).string()).ok);
        const auto before = Spans(score);
        for (const auto& stave : before)
            seen += int(stave.size());
        SplitObjectsAtBarlines(score, session, 1, score.NStaves);
        for (const auto& stave : Spans(score))
            pieces += int(stave.size());
        RejoinSplitObjects(score, session, 1, score.NStaves);
        const auto after = Spans(score);
        for (int s = 1; s <= score.NStaves; ++s)
            EXPECT_EQ(after[std::size_t(s)], before[std::size_t(s)]) << "stave " << s;
    }
    EXPECT_GT(pieces, seen) << "some line or hairpin was cut";
}
