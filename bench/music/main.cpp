// scv_bench_music: writes the benchmark music (bench/music/bench_music.h) as
// a score file and as ABC, for bench/peers.sh.
#include "bench/music/bench_music.h"

#include "files/save_score.h"
#include "model/frame.h"
#include "model/recording_boxes.h"
#include "model/score.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

// Takes exactly four arguments, and a wrong count, an unknown shape or a page count below 1 (atoi
// gives 0 for a word) ends with status 2 before anything is written. The score is saved first, so
// a failure there leaves the ABC file untouched.
int main(int argc, char** argv)
{
    const bench_music::Shape* shape = argc == 5 ? bench_music::ShapeNamed(argv[1]) : nullptr;
    const int pages = argc == 5 ? std::atoi(argv[2]) : 0;
    if (!shape || pages < 1) {
        std::fprintf(stderr, "usage: scv_bench_music dense|light|full|onebar PAGES OUT.scv OUT.abc\n");
        return 2;
    }
    RecordingMessageBoxes boxes;
    Score score;
    EditSession session;
    FrameSettings settings;
    bench_music::BuildScore(score, session, *shape, pages);
    if (!SaveScoreText(score, session, settings, argv[3], 0, score.NStaves, -1, 1, false, false)) {
        std::fprintf(stderr, "scv_bench_music: %s not written\n", argv[3]);
        return 1;
    }
    std::ofstream abc(argv[4], std::ios::binary);
    abc << bench_music::AbcText(*shape, pages);
    // One test covers a failed open too, since a stream that did not open stays failed through the
    // write.
    if (!abc) {
        std::fprintf(stderr, "scv_bench_music: %s not written\n", argv[4]);
        return 1;
    }
    return 0;
}
