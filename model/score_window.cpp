#include "model/score_window.h"

#include "model/score.h"

#include <algorithm>

namespace {
// The window the calls go to while none is installed, on a session that no
// score is edited in.
struct StandIn {
    EditSession session;
    ScoreWindow window{session};
};
StandIn g_standIn;
ScoreWindow* g_window = nullptr;
} // namespace

void SetScoreWindow(ScoreWindow* window) { g_window = window; }
ScoreWindow& ScoreWin() { return g_window ? *g_window : g_standIn.window; }

void ScoreWindow::SetMode(std::uint8_t mode)
{
    session_.PrevEditMode = session_.EditMode;
    session_.EditMode = mode;
}

void ScoreWindow::SetCurrentStave(int stave, bool /*show*/)
{
    session_.CurStave = std::uint16_t(stave);
}

void ScoreWindow::GotoStave(int stave, bool /*redraw*/)
{
    session_.CurStave = std::uint16_t(stave);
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
