#pragma once

#include "model/program_settings.h"
#include "model/score.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

// Empties the score, puts the session back to its start and clears the
// debugging options of the session's window, as for the next test or the
// next case of a table.
inline void FreshScore(Score& score, EditSession& session)
{
    ResetScore(score);
    ResetSession(session);
    session.Window().ownOptions = {};
}

// A score and an editing session on it, the test's own, emptied before and
// after each test, with the debugging options of the session's window
// cleared.
class ScoreTest : public testing::Test {
protected:
    void SetUp() override { FreshScore(); }
    void TearDown() override { FreshScore(); }

    void FreshScore() { ::FreshScore(score, session); }

    // Adds staves 1..count, all on page 1.
    void MakeStaves(int count)
    {
        for (int n = 1; n <= count; ++n) {
            TStave& s = AllocateStave(score, n);
            s.pagen = 1;
            s.lines = 5;
        }
        score.NStaves = std::uint16_t(count);
    }

    // Staves in systems of the given sizes, each joined to the next within
    // its system, their music from minx to maxx.
    void MakeSystemStaves(const std::vector<int>& sizes, int minx, int maxx)
    {
        int total = 0;
        for (int size : sizes)
            total += size;
        MakeStaves(total);
        int n = 1;
        for (int size : sizes) {
            for (int k = 0; k < size; ++k, ++n) {
                score.Stave(n).minx = minx;
                score.Stave(n).maxx = maxx;
                score.Stave(n).join = k + 1 < size;
            }
        }
    }

    // Stave 1 alone at sy, its music from minx to maxx.
    void MakeOneStave(int sy, int minx, int maxx)
    {
        MakeSystemStaves({1}, minx, maxx);
        score.Stave(1).sy = sy;
    }

    // Sets `join` on the staves listed (each joined to the next).
    void Join(std::initializer_list<int> staves)
    {
        for (int n : staves)
            score.Stave(n).join = 1;
    }

    void Pages(std::initializer_list<int> pages)
    {
        int n = 1;
        for (int p : pages)
            score.Stave(n++).pagen = std::uint16_t(p);
    }

    // Appends an object and returns its index.
    TScoreObject& Append(int stave, TObjectType type, int x = 0)
    {
        TStave& s = score.Stave(stave);
        TScoreObject& o = s.objects[++s.nobj];
        ClearObject(o);
        o.typ = type;
        o.x = std::int16_t(x);
        return o;
    }

    Score score;
    EditSession session;
};
