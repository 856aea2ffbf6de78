#pragma once

// What undo tests compare: the bytes of every stave record, and a window
// that only counts what the edits asked it to repaint.
#include "model/score.h"
#include "model/score_window.h"

#include <cstdint>
#include <vector>

// The bytes of stave n's record.
inline std::vector<std::uint8_t> StaveRecordBytes(const Score& score, int n)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(score.Staves[n].get());
    return {bytes, bytes + sizeof(TStave)};
}

// The bytes of staves first..NStaves of the score.
inline std::vector<std::vector<std::uint8_t>> StaveBytes(const Score& score, int first = 1)
{
    std::vector<std::vector<std::uint8_t>> image;
    for (int n = first; n <= score.NStaves; ++n) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(score.Staves[n].get());
        image.emplace_back(bytes, bytes + sizeof(TStave));
    }
    return image;
}

// The stave count and the bytes of every stave: the whole score as undo
// tests compare it.
struct ScoreImage {
    int count = 0;
    std::vector<std::vector<std::uint8_t>> bytes;
    bool operator==(const ScoreImage&) const = default;
};
inline ScoreImage TakeScoreImage(const Score& score) { return {score.NStaves, StaveBytes(score)}; }

class RepaintRecorder : public ScoreWindow {
public:
    using ScoreWindow::ScoreWindow;
    void Repaint(const EditDamage& damage) override { repaints.push_back(damage); }
    std::vector<EditDamage> repaints;
};
