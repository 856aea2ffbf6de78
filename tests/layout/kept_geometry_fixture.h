#pragma once

// Notes on staves whose geometry the layout keeps, every stave's kept
// geometry forgotten before each test.
#include "layout/stave_geometry.h"
#include "model/notes_fixture.h"

class KeptGeometryTest : public NotesTest {
protected:
    void SetUp() override
    {
        NotesTest::SetUp();
        StaveGeometries().ForgetAll();
    }

    void MakeStave(int n, int sy, int size = 0)
    {
        TStave& s = AllocateStave(score, n);
        s.pagen = 1;
        s.lines = 5;
        s.size = std::uint8_t(size);
        if (score.NStaves < n)
            score.NStaves = std::uint16_t(n);
        s.sy = sy;
        s.minx = 20;
        s.maxx = 380;
    }

    // A note with its head at stave position p, as placing leaves it.
    int Note(int stave, int x, int p, int d, int stem)
    {
        const int i = AddNote(stave, x, p, d, stem);
        score.Stave(stave).objects[i].y = score.Stave(stave).sy - p * 4;
        N(stave, i).xautosh = 1;
        return i;
    }
};
