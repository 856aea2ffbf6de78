#include "playback/octave_signs.h"

#include "model/symbols.h"

#include <cstdlib>

namespace playback {

namespace {

constexpr std::uint8_t SymOctaveUp = 146;
constexpr std::uint8_t SymOctaveDown = 165;
constexpr std::uint8_t SymTwoOctavesUp = 242;

int SignShift(const TScoreObject& o)
{
    if (o.typ != otSymbolRow)
        return 0;
    switch (o.sy) {
    case SymOctaveUp: return 12;
    case SymOctaveDown: return -12;
    case SymTwoOctavesUp: return 24;
    default: return 0;
    }
}

// The line that carries the sign on: the first near-horizontal line that
// starts within the 8va glyph's width and a little more after it; 0 when
// none does.
int SignLine(const TStave& stave, const TScoreObject& sign)
{
    const int width = SymbolWidth(SymOctaveUp);
    for (int j = 1; j <= ObjectCount(stave); ++j) {
        const TScoreObject& l = stave.objects[j];
        if (l.typ == otLine && std::abs(l.line.rely) < 3 && l.x >= sign.x && l.x <= sign.x + width + 20)
            return j;
    }
    return 0;
}

} // namespace

std::vector<int> OctaveSignShifts(const TStave& stave, ByteSet* signs)
{
    const int count = ObjectCount(stave);
    std::vector<int> shifts(std::size_t(count) + 1, 0);
    int shift = 0;
    int end = 0;
    for (int i = 1; i <= count; ++i) {
        const TScoreObject& o = stave.objects[i];
        // An object beyond the sign's end is past it.
        if (shift != 0 && o.x > end)
            shift = 0;
        shifts[std::size_t(i)] = shift;
        if (const int moved = SignShift(o)) {
            // The sign reaches to the end of its line, else across itself.
            const int line = SignLine(stave, o);
            shift = moved;
            end = line ? stave.objects[line].x + stave.objects[line].line.relx : o.x + SymbolWidth(SymOctaveUp);
            if (signs) {
                signs->set(std::size_t(i));
                signs->set(std::size_t(line));
            }
        }
    }
    return shifts;
}

} // namespace playback
