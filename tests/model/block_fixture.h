#pragma once

// A score for the block operations: staves with message boxes, a score
// window and a page-image view that record what the operations ask of
// them, and an open undo ring.

#include "score_fixture.h"

#include "model/block_state.h"
#include "model/block_view.h"
#include "model/frame.h"
#include "model/messages.h"
#include "model/recording_boxes.h"
#include "model/selection.h"
#include "model/services.h"
#include "model/score_window.h"
#include "model/undo_ring.h"

#include <cstring>
#include <string>
#include <vector>

class RecordingBlockView : public BlockView {
public:
    struct Drawn {
        int stave;
        int index;
        Colour colour;
        bool operator==(const Drawn&) const = default;
    };
    struct Line {
        int x1, y1, x2, y2;
        Colour colour;
        int width, style;
        bool operator==(const Line&) const = default;
    };

    void DrawObject(int stave, int index, Colour colour) override { drawn.push_back({stave, index, colour}); }
    void DrawMovingObject(int stave, int index) override { moving.push_back({stave, index, 0}); }
    void DrawStaveLines(int stave) override { staveLines.push_back(stave); }
    void DrawLine(int x1, int y1, int x2, int y2, Colour colour, int width, int style) override
    {
        lines.push_back({x1, y1, x2, y2, colour, width, style});
    }
    void SetCursor(int cursor) override { cursors.push_back(cursor); }
    void ShowScrollBars(bool visible, bool centre) override { scrollBars.push_back({visible, centre}); }

    std::vector<Drawn> drawn;
    std::vector<Drawn> moving;
    std::vector<int> staveLines;
    std::vector<Line> lines;
    std::vector<int> cursors;
    std::vector<std::pair<bool, bool>> scrollBars;
};

class RecordingBlockWindow : public ScoreWindow {
public:
    using ScoreWindow::ScoreWindow;
    void SetMode(std::uint8_t mode) override
    {
        modes.push_back(mode);
        ScoreWindow::SetMode(mode);
    }
    void MovePointerTo(int x, int y) override { pointer.push_back({x, y}); }
    void Repaint(const EditDamage& damage) override { repaints.push_back(damage); }
    void ShowCurrentStave() override { ++staveShown; }

    std::vector<int> modes;
    std::vector<Point> pointer;
    std::vector<EditDamage> repaints;
    int staveShown = 0;
};

// Texts 6 pixels wide a character and 12 high.
class SixByTwelveMetrics : public TextMetrics {
public:
    int TextWidth(const TFont&, std::string_view text) const override { return 6 * int(text.size()); }
    int TextHeight(const TFont&, std::string_view) const override { return 12; }
};

class BlockTest : public ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        SetBlockView(&view);
        SetTextMetrics(&metrics);
        window.SetPageImageSize(800, 1100);
        ResetSelectionBox(session);
        ResetBlockState(session);
        UndoDepth = INT32_MAX;
        // Warn-once boxes go by the frame's settings, as in the program.
        boxes.SetWarnOnceOptions(&settings);
    }
    void TearDown() override
    {
        UndoClose();
        SetTextMetrics(nullptr);
        SetBlockView(nullptr);
        ResetSelectionBox(session);
        ResetBlockState(session);
        ScoreTest::TearDown();
    }

    // count single-stave systems on page 1, stave n with its middle line at
    // 100 + 120 (n - 1) and its lines from 20 to 700; then a fresh ring.
    void MakeScore(int count)
    {
        MakeStaves(count);
        for (int n = 1; n <= count; ++n) {
            score.Stave(n).sy = 100 + 120 * (n - 1);
            score.Stave(n).minx = 20;
            score.Stave(n).maxx = 700;
        }
        session.CurStave = 1;
        UndoOpen();
    }

    TScoreObject& Add(int stave, TObjectType type, int x, int y)
    {
        TScoreObject& o = Append(stave, type, x);
        o.y = y;
        return o;
    }
    int Last(int stave) { return score.Stave(stave).nobj; }

    void Select(std::initializer_list<std::pair<int, int>> entries)
    {
        session.SelectionCount = 0;
        session.Selection.assign(entries.size() + 1, TSelectionEntry{});
        for (const auto& [stave, index] : entries)
            session.Selection[std::size_t(++session.SelectionCount)] = {std::uint16_t(stave), std::uint8_t(index)};
    }

    // A byte image of a stave record.
    std::vector<std::uint8_t> Image(int n)
    {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(score.Staves[n].get());
        return {bytes, bytes + sizeof(TStave)};
    }

    RecordingMessageBoxes boxes;
    RecordingBlockWindow window{session};
    RecordingBlockView view;
    SixByTwelveMetrics metrics;
    // The frame's settings the code under test is handed.
    FrameSettings settings;
};
