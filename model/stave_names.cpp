/*
 * Fills in and lists stave names, and looks for a clef near a stave's left end. Naming and listing
 * share one test for a blank name, so a stave that would be listed as unnamed is one that naming
 * would fill in.
 */
#include "model/stave_names.h"

#include "model/tempo.h"
#include "model/text_compare.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace {

bool BlankName(std::string_view name)
{
    // True for an empty name as well. The cast keeps bytes above 127 from turning negative and
    // passing as blanks.
    return std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

} // namespace

int NameUnnamedStaves(Score& score, int first, int last, std::uint8_t terminology)
{
    first = std::max(first, 1);
    last = std::min(last, int(score.NStaves));
    const std::string word = terminology == 1 ? "Staff" : "Stave";
    int named = 0;
    for (int s = first; s <= last; ++s) {
        if (!score.Staves[s] || !BlankName(score.Stave(s).sname.view()))
            continue;
        score.Stave(s).sname = word + " " + std::to_string(StaveNumberInSystem(score, s));
        ++named;
    }
    return named;
}

int FillStaveNameList(const Score& score, std::vector<std::string>& list)
{
    list.clear();
    for (int s = 1; s <= score.NStaves; ++s) {
        if (!score.Staves[s])
            continue;
        std::string name = score.Stave(s).sname.str();
        // The placeholder goes through the duplicate check below like a real name, so several
        // nameless staves give one entry.
        if (BlankName(name))
            name = "(Unnamed)";
        const bool listed = std::any_of(list.begin(), list.end(),
                                        [&name](const std::string& entry) { return SameTextTrimmed(entry, name); });
        if (!listed)
            list.push_back(name);
    }
    return int(list.size());
}

bool StaveHasClefOfKinds(std::uint8_t kinds, const TStave& stave, int margin)
{
    const int limit = stave.minx + margin;
    const int count = std::min<int>(stave.nobj, MaxObjects);
    for (int i = 1; i <= count; ++i) {
        const TScoreObject& o = stave.objects[i];
        // The first object beyond the limit ends the search, so a clef at a later index is not
        // seen.
        if (o.x > limit)
            return false;
        // Kinds of 8 and up have no bit in the mask; a mask of 5 accepts kinds 0 and 2.
        if (o.type() == otClef && o.clef.clef < 8 && ((kinds >> o.clef.clef) & 1))
            return true;
    }
    return false;
}
