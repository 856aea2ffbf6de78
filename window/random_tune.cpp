#include "window/random_tune.h"

#include "model/object_access.h"
#include "model/primitives.h"
#include "model/score.h"
#include "model/symbols.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

constexpr int ClefOffset = 25;
constexpr int KeyOffset = 50;
constexpr int FirstNoteOffset = 60;
constexpr int NoteSpacing = 20;
constexpr std::uint8_t Quaver = 4;
constexpr int TrebleBase = -6;
constexpr int BassBase = -1;

} // namespace

bool WriteRandomTune(Score& score, int stave, const RandomTuneChoice& choice, std::mt19937& random)
{
    if (!StaveExists(score, stave) || score.Stave(stave).nobj != 0 || choice.length < 1 || choice.length + 2 > AddLimit)
        return false;
    TStave& s = score.Stave(stave);
    const int clef = choice.clef == 1 ? 1 : 0;
    const auto draw = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };

    // The masks: six fixed patterns, three made from two of them each, and
    // a tenth from two of the nine before it.
    std::array<std::uint32_t, 10> masks = {0x55555555, 0x33333333, 0x0F0F0F0F, 0x00FF00FF, 0x0000FFFF, 0};
    masks[6] = masks[std::size_t(draw(0, 5))] & masks[std::size_t(draw(0, 5))];
    masks[7] = masks[std::size_t(draw(0, 5))] | masks[std::size_t(draw(0, 5))];
    masks[8] = masks[std::size_t(draw(0, 5))] ^ masks[std::size_t(draw(0, 5))];
    masks[9] = masks[std::size_t(draw(0, 8))] | masks[std::size_t(draw(0, 8))];
    const int used = 4 + 2 * std::clamp(choice.complexity, 0, 3);
    std::array<int, 10> steps{};
    for (int j = 0; j < used; ++j)
        steps[std::size_t(j)] = draw(-2, 3);

    // The stave is empty and the tune fits (checked above): clef, key
    // signature, then the notes in slots 3 onwards.
    TScoreObject& clefObject = *AppendObject(s, AddLimit);
    clefObject.typ = otClef;
    clefObject.x = std::int16_t(s.minx + ClefOffset);
    clefObject.y = s.sy;
    clefObject.clef.clef = std::uint8_t(clef == 1 ? ckBass : ckTreble);
    clefObject.sy = ClefCode(clefObject.clef);
    TScoreObject& key = *AppendObject(s, AddLimit);
    key.typ = otKeysig;
    key.x = std::int16_t(s.minx + KeyOffset);
    key.y = s.sy;
    key.sy = NoSymbol;

    const int base = clef == 1 ? BassBase : TrebleBase;
    for (int k = 0; k < choice.length; ++k) {
        const std::uint32_t bit = 1u << (31 - k % 32);
        int p = base;
        for (int j = 0; j < used; ++j)
            if (masks[std::size_t(j)] & bit)
                p += steps[std::size_t(j)];
        TScoreObject& note = *AppendObject(s, AddLimit);
        note.typ = otNote;
        note.x = std::int16_t(s.minx + NoteSpacing * k + FirstNoteOffset);
        note.note.d = Quaver;
        note.note.s = stemUp;
        note.note.p = std::int8_t(p);
        note.y = s.sy - StaveGap(score, stave) * p / 2;
        note.sy = NoteSymbol(Quaver, stemUp, 0);
        // Beamed in fours; the last note of a short last group is beamed to
        // nothing after it.
        if (k % 4 != 0)
            note.note.b_lf = std::uint8_t(k + 2);
        if (k % 4 != 3 && k + 1 < choice.length)
            note.note.b_rt = std::uint8_t(k + 4);
    }
    return true;
}
