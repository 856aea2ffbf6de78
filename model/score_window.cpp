#include "model/score_window.h"

#include "model/score.h"

#include <algorithm>

namespace {
ScoreWindow g_nullWindow;
ScoreWindow* g_window = nullptr;
} // namespace

void SetScoreWindow(ScoreWindow* window) { g_window = window; }
ScoreWindow& ScoreWin() { return g_window ? *g_window : g_nullWindow; }

void ScoreWindow::SetMode(std::uint8_t mode)
{
    TheSession.PrevEditMode = TheSession.EditMode;
    TheSession.EditMode = mode;
}

void ScoreWindow::SetCurrentStave(int stave, bool /*show*/)
{
    TheSession.CurStave = std::uint16_t(stave);
}

void ScoreWindow::GotoStave(int stave, bool /*redraw*/)
{
    TheSession.CurStave = std::uint16_t(stave);
}

void EditDamage::AddStaves(int a, int b)
{
    if (b < a)
        std::swap(a, b);
    if (last < first) {
        first = a;
        last = b;
        return;
    }
    first = std::min(first, a);
    last = std::max(last, b);
}
