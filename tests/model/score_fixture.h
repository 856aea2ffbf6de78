#pragma once

#include "model/score.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

// A score in memory, emptied before and after each test.
class ScoreTest : public testing::Test {
protected:
    void SetUp() override { ResetScore(); }
    void TearDown() override { ResetScore(); }

    // Adds staves 1..count, all on page 1.
    static void MakeStaves(int count)
    {
        for (int n = 1; n <= count; ++n) {
            TStave& s = AllocateStave(TheScore, n);
            s.pagen = 1;
            s.lines = 5;
        }
        TheScore.NStaves = std::uint16_t(count);
    }

    // Staves in systems of the given sizes, each joined to the next within
    // its system, their music from minx to maxx.
    static void MakeSystemStaves(const std::vector<int>& sizes, int minx, int maxx)
    {
        int total = 0;
        for (int size : sizes)
            total += size;
        MakeStaves(total);
        int n = 1;
        for (int size : sizes) {
            for (int k = 0; k < size; ++k, ++n) {
                TheScore.Stave(n).minx = minx;
                TheScore.Stave(n).maxx = maxx;
                TheScore.Stave(n).join = k + 1 < size;
            }
        }
    }

    // Stave 1 alone at sy, its music from minx to maxx.
    static void MakeOneStave(int sy, int minx, int maxx)
    {
        MakeSystemStaves({1}, minx, maxx);
        TheScore.Stave(1).sy = sy;
    }

    // Sets `join` on the staves listed (each joined to the next).
    static void Join(std::initializer_list<int> staves)
    {
        for (int n : staves)
            TheScore.Stave(n).join = 1;
    }

    static void Pages(std::initializer_list<int> pages)
    {
        int n = 1;
        for (int p : pages)
            TheScore.Stave(n++).pagen = std::uint16_t(p);
    }

    // Appends an object and returns its index.
    static TScoreObject& Append(int stave, TObjectType type, int x = 0)
    {
        TStave& s = TheScore.Stave(stave);
        TScoreObject& o = s.objects[++s.nobj];
        ClearObject(o);
        o.typ = type;
        o.x = std::int16_t(x);
        return o;
    }
};
