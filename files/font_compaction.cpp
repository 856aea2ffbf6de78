/*
 * Renumbers the font slots in use without gaps and folds equal fonts together. Both operations
 * build a map from old slot to new, send the texts' font bytes through it, then move the table
 * entries. Merging compacts first so that it compares used slots only, and again to drop those it
 * emptied.
 */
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
void RemapFontReferences(Score& score, const FontMap& map)
{
    for (int s = 0; s <= score.NStaves; ++s) {
        TStave* stave = score.Staves[s].get();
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

void CompactFontTable(Score& score, int& count)
{
    if (score.NStaves == 0)
        return;
    CollectUsedFonts(score);
    // With slots 2, 5 and 7 in use, they map to 1, 2 and 3; unused slots and slot 0 map to 0.
    FontMap remap{};
    int used = 0;
    for (int j = 1; j < FontTableSize; ++j)
        if (score.FontsInUse.test(std::size_t(j)))
            remap[j] = std::uint8_t(++used);
    RemapFontReferences(score, remap);
    // Going upwards allows moving in place: a new number never exceeds the old one, so no font
    // still to be moved is overwritten.
    for (int j = 1; j < FontTableSize; ++j)
        if (remap[j] != 0 && remap[j] != j)
            score.FontTable[remap[j]] = score.FontTable[j];
    count = used;
    score.FontsInUse.clear();
    for (int j = 1; j <= used; ++j)
        score.FontsInUse.set(std::size_t(j));
    // Measured marks belong to slot numbers.
    ClearFontMarkCache();
}

void MergeDuplicateFonts(Score& score, int& count)
{
    CompactFontTable(score, count);
    if (score.NStaves == 0)
        return;
    FontMap map{};
    for (int k = 0; k < FontTableSize; ++k)
        map[k] = std::uint8_t(k);
    // If slots 1, 2 and 3 are equal, 2 and 3 first map to 1; the later pair 2 and 3 copies map[2],
    // which is still 1.
    for (int i = 1; i <= count; ++i)
        for (int j = i + 1; j <= count; ++j)
            if (SameFont(score.FontTable[i], score.FontTable[j]))
                map[j] = map[i];
    RemapFontReferences(score, map);
    for (int k = 1; k <= count; ++k)
        if (map[k] != 0 && map[k] != k)
            score.FontTable[map[k]] = score.FontTable[k];
    CompactFontTable(score, count);
}
