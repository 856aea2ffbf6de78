#pragma once

// The tune book the ABC benchmarks read, beside abc2midi and abcm2ps: the
// tunes of the tools' example books that the comparisons with abc2midi take
// (one voice, no lyrics, nothing either program reads its own way, playing
// alike), each several times over, numbered anew, written into a folder.

#include "interchange/abc_peers.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace bench_abc {

struct TuneBook {
    std::filesystem::path path;
    std::vector<abc_peers::AbcTune> tunes;
};

inline TuneBook WriteTuneBook(const std::filesystem::path& folder, int copies)
{
    TuneBook book{folder / "tunes.abc", {}};
    std::vector<abc_peers::AbcTune> chosen;
    for (const char* examples : abc_peers::kExampleBooks)
        for (abc_peers::AbcTune& tune : abc_peers::ReadTunes(examples))
            if (abc_peers::WhyNotCompared(examples, tune).empty())
                chosen.push_back(std::move(tune));
    std::ofstream out(book.path, std::ios::binary | std::ios::trunc);
    for (int copy = 0; copy < copies; ++copy)
        for (abc_peers::AbcTune tune : chosen) {
            tune.number = int(book.tunes.size()) + 1;
            tune.lines[0] = "X:" + std::to_string(tune.number);
            for (const std::string& line : tune.lines)
                out << line << '\n';
            out << '\n';
            book.tunes.push_back(std::move(tune));
        }
    return book;
}

} // namespace bench_abc
