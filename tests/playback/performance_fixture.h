/*
 * Supports tests that lay out a score, run the performance builder on it and check the timing it
 * worked out. A test calls MakeSystems first, since notes take their height from the staves it
 * places, then adds notes and bar lines and calls Timing. The results are not returned: they stand
 * in the tables PlayXtoTMap and PlayEvents, used from index 1 up to their counts, so they must be
 * read before the next build.
 */
#pragma once

// Small scores for the performance builder: systems of staves with wide
// margins, notes placed by x, and the map read back as (x, time) pairs.

#include <utility>
#include <vector>

using MapRow = std::pair<int, double>;   // x, start time
using RowList = std::vector<MapRow>;

#include "model/notes_fixture.h"

#include "model/measures.h"
#include "model/score.h"
#include "playback/performance.h"
#include "playback/timed_events.h"

#include <cstring>
#include <utility>
#include <vector>

class PerformanceTest : public NotesTest {
protected:
    // Systems of the given sizes, stacked on page 1.
    void MakeSystems(const std::vector<int>& sizes)
    {
        MakeSystemStaves(sizes, 10, 2000);
        // Puts the staves 100 units apart: stave 1 at 160, stave 2 at 260.
        for (int n = 1; n <= score.NStaves; ++n)
            score.Stave(n).sy = 60 + 100 * n;
        score.ScoreSettings.fullbarrest = durSemibreve;
    }

    struct Spec {
        int x = 0;
        int d = durCrotchet;
        int p = -2;
        int s = stemUp;
        int dots = 0;
        int nsize = 0;
        bool rest = false;
        std::uint16_t dm = 0;
    };
    int Add(int stave, Spec spec)
    {
        // NoteSpec takes the pitch before the duration, while Spec has them the other way round.
        // Both are plain ints here, so a swap would compile unnoticed.
        const int i = AddNote(stave, NoteSpec{spec.x, spec.p, spec.d, spec.s, spec.rest});
        TNoteData& n = N(stave, i);
        n.dots = std::uint8_t(spec.dots);
        n.nsize = std::uint8_t(spec.nsize);
        n.dm = spec.dm;
        score.Stave(stave).objects[i].y = score.Stave(stave).sy;
        return i;
    }
    // Crotchets (or another value) at each x.
    void Run(int stave, std::initializer_list<int> xs, int d = durCrotchet)
    {
        for (int x : xs)
            Add(stave, {.x = x, .d = d});
    }
    int AddBar(int stave, int x, int type = blNormal)
    {
        // The qualified name is needed: a plain AddBar(stave, x) would pick this method with its
        // default type and recurse without end.
        const int i = NotesTest::AddBar(stave, x);
        score.Stave(stave).objects[i].barline.btyp = std::uint8_t(type);
        return i;
    }

    bool Timing(int first, int last, int proximity = 0)
    {
        return BuildPerformance(score, session, PerformanceOptions::Neatening(first, last, proximity));
    }

    static RowList MapRows()
    {
        RowList rows;
        // The remainder drops the system's part of the key and leaves x, so rows of different
        // systems can show the same x.
        for (int r = 1; r <= PlayXtoTCount(); ++r)
            rows.emplace_back(PlayXtoTMap[std::size_t(r)].key % SystemKeyStep, PlayXtoTMap[std::size_t(r)].time);
        return rows;
    }
    static const TPlayXtoTRow& RowAt(int x)
    {
        for (int r = 1; r <= PlayXtoTCount(); ++r)
            if (PlayXtoTMap[std::size_t(r)].key % SystemKeyStep == x)
                return PlayXtoTMap[std::size_t(r)];
        // ADD_FAILURE lets the function carry on, so a static empty row gives the returned
        // reference something to refer to.
        static const TPlayXtoTRow none{};
        ADD_FAILURE() << "no row at x " << x;
        return none;
    }
    // The event of (stave, object) of the given kind; fails when none.
    static const TPlayEvent& EventOf(int stave, int object, int kind = pkNote)
    {
        for (int i = 1; i <= PlayEventCount(); ++i) {
            const TPlayEvent& e = PlayEvents[std::size_t(i)];
            // Repeat markers share the table with the sounding events and must be passed over.
            if (e.stave == stave && e.object == object && e.kind == kind && !e.repeatMarker)
                return e;
        }
        static const TPlayEvent none{};
        ADD_FAILURE() << "no event for object " << object << " of stave " << stave;
        return none;
    }

    // Byte images of every stave record.
    std::vector<std::vector<unsigned char>> ScoreBytes() const
    {
        std::vector<std::vector<unsigned char>> bytes;
        for (int n = 0; n <= score.NStaves; ++n) {
            // Starts as zeros, so an empty slot still gives an image and index n stays stave n.
            std::vector<unsigned char> image(sizeof(TStave));
            if (score.Staves[n])
                std::memcpy(image.data(), score.Staves[n].get(), sizeof(TStave));
            bytes.push_back(std::move(image));
        }
        return bytes;
    }
};
