#include "playback/working_staves.h"

#include <algorithm>

namespace {

// Records of finished builds, kept for the next one: a system's worth of
// 29 KB records is taken and given back on every neatening step.
constexpr std::size_t SpareLimit = 16;
std::vector<std::unique_ptr<TStave>>& Spares()
{
    // Reserved up front: giving a record back never allocates, so Restore
    // cannot fail while an exception unwinds.
    static std::vector<std::unique_ptr<TStave>> spares = [] {
        std::vector<std::unique_ptr<TStave>> v;
        v.reserve(SpareLimit);
        return v;
    }();
    return spares;
}

std::unique_ptr<TStave> CopyOf(const TStave& stave)
{
    auto& spares = Spares();
    if (spares.empty())
        return CopyOfUsedSlots(stave);
    std::unique_ptr<TStave> copy = std::move(spares.back());
    spares.pop_back();
    CopyUsedSlots(stave, *copy);
    return copy;
}

} // namespace

WorkingStaves::WorkingStaves(Score& score) : score_(score) {}

WorkingStaves::~WorkingStaves()
{
    Restore();
}

void WorkingStaves::Cover(int first, int last)
{
    first = std::max(first - 1, 1);
    last = std::min<int>(last + 1, score_.NStaves);
    for (int s = first; s <= last; ++s) {
        const auto at = Find(s);
        if (!score_.Staves[s] || (at != originals_.end() && at->first == s))
            continue;
        std::unique_ptr<TStave> copy = CopyOf(*score_.Staves[s]);
        originals_.emplace(at, s, std::move(score_.Staves[s]));
        score_.Staves[s] = std::move(copy);
    }
}

WorkingStaves::Entries::iterator WorkingStaves::Find(int stave)
{
    return std::lower_bound(originals_.begin(), originals_.end(), stave,
                            [](const auto& entry, int s) { return entry.first < s; });
}

void WorkingStaves::Restore()
{
    auto& spares = Spares();
    for (auto& [stave, original] : originals_) {
        if (spares.size() < SpareLimit)
            spares.push_back(std::move(score_.Staves[stave]));
        score_.Staves[stave] = std::move(original);
    }
    originals_.clear();
}

void WorkingStaves::Keep()
{
    originals_.clear();
}
