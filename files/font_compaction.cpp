#include "files/font_compaction.h"

#include "model/font_text.h"
#include "model/fonts.h"
#include "model/object_kinds.h"
#include "model/score.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

using FontMap = std::array<std::uint8_t, FontTableSize>;

// Every text's font byte (heads and continuation pieces) through the map.
void RemapFontReferences(const FontMap& map)
{
    for (int s = 0; s <= NStaves; ++s) {
        TStave* stave = Staves[s].get();
        if (!stave)
            continue;
        const int n = std::min<int>(stave->nobj, MaxObjects);
        for (int i = 1; i <= n; ++i) {
            if (std::uint8_t* font = TextBytesOf(stave->objects[i]).font)
                *font = map[*font];
        }
    }
}

} // namespace

void CompactFontTable(int& count)
{
    if (NStaves == 0)
        return;
    CollectUsedFonts(TheScore);
    FontMap remap{};
    int used = 0;
    for (int j = 1; j < FontTableSize; ++j)
        if (FontsInUse.test(std::size_t(j)))
            remap[j] = std::uint8_t(++used);
    RemapFontReferences(remap);
    for (int j = 1; j < FontTableSize; ++j)
        if (remap[j] != 0 && remap[j] != j)
            FontTable[remap[j]] = FontTable[j];
    count = used;
    FontsInUse.clear();
    for (int j = 1; j <= used; ++j)
        FontsInUse.set(std::size_t(j));
    // Measured marks belong to slot numbers.
    ClearFontMarkCache();
}

void MergeDuplicateFonts(int& count)
{
    CompactFontTable(count);
    if (NStaves == 0)
        return;
    FontMap map{};
    for (int k = 0; k < FontTableSize; ++k)
        map[k] = std::uint8_t(k);
    for (int i = 1; i <= count; ++i)
        for (int j = i + 1; j <= count; ++j)
            if (SameFont(FontTable[i], FontTable[j]))
                map[j] = map[i];
    RemapFontReferences(map);
    for (int k = 1; k <= count; ++k)
        if (map[k] != 0 && map[k] != k)
            FontTable[map[k]] = FontTable[k];
    CompactFontTable(count);
}
