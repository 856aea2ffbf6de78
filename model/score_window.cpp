/*
 * Hands a session over to the newest window made on it and back again, switches the session's mode
 * and stave, and merges bands of damaged staves.
 */
#include "model/score_window.h"

#include "model/score.h"

#include <algorithm>

ScoreWindow::ScoreWindow(EditSession& session) : session_(session), previous_(session.window_)
{
    session.window_ = this;
}

ScoreWindow::~ScoreWindow()
{
    // previous_ is null in the session's own window.
    if (previous_ && session_.window_ == this)
        session_.window_ = previous_;
}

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
    // Merging 5..7 into the empty 0..-1 would give 0..7.
    if (last < first) {
        first = a;
        last = b;
        return;
    }
    first = std::min(first, a);
    last = std::max(last, b);
}
