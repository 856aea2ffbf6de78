#include "playback/octave_lines.h"

#include "model/symbols.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr std::uint8_t SymOctaveUp = 146;
constexpr std::uint8_t SymOctaveDown = 165;
constexpr std::uint8_t SymTwoOctavesUp = 242;
// How far after the sign's own width its line may begin.
constexpr int LineReach = 20;

// The sign's reach for its line: from its x over its width (that of 8va,
// the widest) and LineReach more.
int ReachEnd(const TScoreObject& sign) { return sign.x + SymbolWidth(SymOctaveUp) + LineReach; }

// Level, or nearly so: less than 3 units up or down, or at most 1 in 10
// (a line drawn by hand without Shift).
bool NearlyLevel(const TLineData& line) { return std::abs(line.rely) < 3 || std::abs(line.rely) * 10 <= std::abs(line.relx); }

} // namespace

int OctaveSignSemitones(std::uint8_t code)
{
    switch (code) {
    case SymOctaveUp: return 12;
    case SymOctaveDown: return -12;
    case SymTwoOctavesUp: return 24;
    default: return 0;
    }
}

namespace {

// The line that carries the sign at object index `sign` on: one whose left
// end lies within the sign's reach, level or nearly so; 0 when none does.
int SignLine(const TStave& stave, int sign)
{
    const TScoreObject& s = stave.objects[sign];
    for (int j = 1; j <= ObjectCount(stave); ++j) {
        const TScoreObject& l = stave.objects[j];
        if (l.typ != otLine || !NearlyLevel(l.line))
            continue;
        const int left = std::min<int>(l.x, l.x + l.line.relx);
        if (left >= s.x && left <= ReachEnd(s))
            return j;
    }
    return 0;
}

// The x where the sign at object index `sign` stops acting: the right end
// of its line (SignLine's, 0 for none), else the end of its own width.
int SignEnd(const TStave& stave, int sign, int line)
{
    if (line != 0) {
        const TScoreObject& l = stave.objects[line];
        return std::max<int>(l.x, l.x + l.line.relx);
    }
    return stave.objects[sign].x + SymbolWidth(SymOctaveUp);
}

} // namespace

int OctaveSignBefore(const TStave& stave, int x)
{
    int found = 0;
    for (int i = 1; i <= ObjectCount(stave); ++i) {
        const TScoreObject& o = stave.objects[i];
        if (o.typ == otSymbolRow && OctaveSignSemitones(o.sy) != 0 && x >= o.x && x <= ReachEnd(o))
            found = i;
    }
    return found;
}

std::vector<int> OctaveShifts(const TStave& stave, ByteSet* signs)
{
    const int count = ObjectCount(stave);
    std::vector<int> shifts(std::size_t(count) + 1, 0);
    int shift = 0;
    int end = 0;
    for (int i = 1; i <= count; ++i) {
        const TScoreObject& o = stave.objects[i];
        if (shift != 0 && o.x > end)
            shift = 0;
        if (o.typ == otSymbolRow && OctaveSignSemitones(o.sy) != 0) {
            // One scan of the stave per sign finds its line.
            const int line = SignLine(stave, i);
            shift = OctaveSignSemitones(o.sy);
            end = SignEnd(stave, i, line);
            if (signs) {
                signs->set(std::size_t(i));
                if (line != 0)
                    signs->set(std::size_t(line));
            }
        }
        shifts[std::size_t(i)] = shift;
    }
    return shifts;
}
