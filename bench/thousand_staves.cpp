/*
 * Fills a score with evenly laid out staves for benchmarks to work on. Build empties the score and
 * session, places staves and objects by arithmetic on their numbers, and then paginates and opens
 * the undo ring. The private folder is in place before the ring opens, because the ring's file
 * goes to the data folder.
 */
#include "bench/thousand_staves.h"

#include "layout/pagination.h"
#include "model/score.h"
#include "model/score_window.h"
#include "model/undo_ring.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace thousand_staves {
namespace {

struct PrivateFolder {
    PrivateFolder()
    {
        // mkdtemp writes the real name over the X's in place, so the later uses of name see the
        // folder made.
        if (!::mkdtemp(name.data()))
            std::abort();
        ::setenv("SCORVANE_DATA_DIR", name.c_str(), 1);
    }
    // rmdir removes only an empty folder, so the ring must be closed, and its file gone, before
    // exit.
    ~PrivateFolder() { ::rmdir(name.c_str()); }
    std::string name = "/tmp/scorvane-bench-XXXXXX";
};

} // namespace

void Build(Score& score, EditSession& session, ScoreWindow& window, const Options& options)
{
    // Static, so repeated builds in one process share one folder.
    static PrivateFolder folder;
    ResetScore(score);
    ResetSession(session);
    int y = 100;
    for (int n = 1; n <= kStaves; ++n) {
        TStave& s = AllocateStave(score, n);
        s.sy = y;
        s.miny = y - 38;
        s.maxy = y + 25;
        s.minx = 10;
        s.maxx = 760;
        s.lines = 5;
        s.pagen = 1;
        // Staves 1 to 3 join the next one; stave 4 ends the system.
        s.join = n % kStavesPerSystem != 0;
        if (options.named)
            s.sname = n % kStavesPerSystem == 1 ? "Violin" : "Other " + std::to_string((n - 1) % kStavesPerSystem);
        const bool top = n % kStavesPerSystem == 1;
        for (int i = 1; i <= kObjectsPerStave; ++i) {
            TScoreObject& o = s.objects[i];
            ClearObject(o);
            o.x = std::int16_t(options.firstX + 3 * i);
            o.y = y;
            if (options.clef && i == 1) {
                o.typ = otClef;
                o.x = 30;
                o.clef.clef = ckTreble;
            } else if (top && i % 10 == 0) {
                o.typ = otBarline;
            } else if (i % 10 == 5) {
                o.typ = otAccidental;
                o.accidental.ap = std::int8_t(i % 7 - 3);
            } else {
                o.typ = otNote;
                o.note.d = std::uint8_t(3 + i % 3);
                o.note.p = std::int8_t(i % 7 - 3);
                o.note.stemStart = {o.x + 6, y};
                o.note.stemEnd = {o.x + 6, y - 28};
            }
        }
        s.nobj = kObjectsPerStave;
        // Staves start at y 100, 200, 300 and 400, and the next system at 550.
        y += s.join ? 100 : 150;
    }
    score.NStaves = kStaves;
    session.CurStave = 1;
    window.SetPageImageSize(800, options.pageLength);
    PaginateSystems(score, session, window.PageImageHeight());
    UndoDepth = INT32_MAX;
    UndoOpen();
}

} // namespace thousand_staves
