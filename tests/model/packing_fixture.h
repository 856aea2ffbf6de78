#pragma once

// Staves with music on them for the packing and primitive tests: objects
// carry a tag in their spare byte, which packing leaves alone, so that a
// test can find an object again after packing has moved it.

#include "model/packing.h"
#include "model/primitives.h"

#include "score_fixture.h"

#include <cstring>
#include <vector>

class StaveTest : public ScoreTest {
protected:
    // Staves 1..count in one system, middle lines 100 apart, lines from x 0
    // to 2000.
    void MusicStaves(int count)
    {
        MakeStaves(count);
        for (int n = 1; n <= count; ++n) {
            TStave& s = score.Stave(n);
            s.minx = 0;
            s.maxx = 2000;
            s.sy = 100 * n;
            s.join = n < count;
        }
    }

    TScoreObject& Tagged(int stave, TObjectType type, int x, int tag)
    {
        TScoreObject& o = Append(stave, type, x);
        o.spare = std::int8_t(tag);
        o.y = score.Stave(stave).sy;
        return o;
    }

    TScoreObject& Quaver(int stave, int x, int tag, int p = 0)
    {
        TScoreObject& o = Tagged(stave, otNote, x, tag);
        o.note.d = durQuaver;
        o.note.p = std::int8_t(p);
        o.note.s = stemUp;
        return o;
    }

    TScoreObject& Piece(int stave, TObjectType type, int x, int tag, const char* text,
                               bool continuation)
    {
        TScoreObject& o = Tagged(stave, type, x, tag);
        if (type == otFulltext) {
            o.fulltext.fstr = text;
            if (continuation)
                o.fulltext.fatt = 1u << tfContinuation;
        } else {
            o.piece.text = text;
            if (continuation)
                o.piece.tatt = 1u << tfContinuation;
        }
        return o;
    }

    // The index of the object carrying the tag; 0 when none does.
    int Find(int stave, int tag)
    {
        const TStave& s = score.Stave(stave);
        for (int i = 1; i <= s.nobj; ++i)
            if (s.objects[i].spare == tag && s.objects[i].typ != otNothing)
                return i;
        return 0;
    }

    TScoreObject& At(int stave, int tag) { return score.Stave(stave).objects[Find(stave, tag)]; }

    int Index(const TScoreObject& o, int stave)
    {
        return int(&o - score.Stave(stave).objects);
    }

    // Beams note a (left) to note b (right), setting the cross-stave flags
    // when they lie on different staves.
    void Beam(int sa, TScoreObject& a, int sb, TScoreObject& b)
    {
        a.note.b_rt = std::uint8_t(Index(b, sb));
        a.note.boup = sb < sa;
        a.note.bodn = sb > sa;
        b.note.b_lf = std::uint8_t(Index(a, sa));
        b.note.b_bup = sa < sb;
        b.note.b_bdn = sa > sb;
    }

    void Tie(int stave, TScoreObject& a, TScoreObject& b)
    {
        a.note.t_rt = std::uint8_t(Index(b, stave));
        b.note.t_lf = std::uint8_t(Index(a, stave));
    }

    std::vector<unsigned char> Bytes(int stave)
    {
        const TStave& s = score.Stave(stave);
        const auto* p = reinterpret_cast<const unsigned char*>(&s);
        return std::vector<unsigned char>(p, p + sizeof s);
    }

    // Objects 1..nobj are in packing order.
    bool InPackingOrder(int stave)
    {
        const TStave& s = score.Stave(stave);
        for (int i = 1; i < s.nobj; ++i)
            if (PacksBefore(s.objects[i + 1], s.objects[i]))
                return false;
        return true;
    }
};
