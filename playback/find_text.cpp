/*
 * Walks the staves and their object slots in order and stops at the first substring hit. No
 * position is kept between calls, so the same firstStave finds the same object again; stepping on
 * needs a later stave.
 */
#include "playback/find_text.h"

#include "model/object_kinds.h"
#include "model/object_queries.h"
#include "model/score.h"
#include "model/text_objects.h"

#include <algorithm>

namespace {

void Prepare(std::string& s, bool caseSensitive)
{
    for (char& c : s) {
        if (c == TextSpace)
            c = ' ';
        else if (!caseSensitive && c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
}

// A Text or Fulltext head: the texts selection also offers.
bool IsSearchedText(const TScoreObject& o)
{
    return ObjectKind(o.typ).staveText && !IsContinuationPiece(o);
}

} // namespace

bool TextMatches(std::string candidate, std::string text, bool caseSensitive)
{
    // find returns 0 for an empty string, so without this test every candidate would match.
    if (text.empty())
        return false;
    Prepare(candidate, caseSensitive);
    Prepare(text, caseSensitive);
    return candidate.find(text) != std::string::npos;
}

TextHit FindTextInScore(const Score& score, int firstStave, const std::string& text, bool caseSensitive)
{
    if (text.empty())
        return {};
    for (int s = std::max(firstStave, 1); s <= score.NStaves && s <= MaxStaves; ++s) {
        const TStave* st = score.Staves[s].get();
        if (!st)
            continue;
        // Slots count from 1; the cheap kind test runs first, so only text heads have their chain
        // joined.
        for (int i = 1; i <= std::min<int>(st->nobj, MaxObjects); ++i)
            if (IsSearchedText(st->objects[i]) && TextMatches(JoinedObjectTextOf(*st, i), text, caseSensitive))
                return {s, i};
    }
    return {};
}
