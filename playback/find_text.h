#pragma once

// Finding a text among the texts of the open score ("Find Text"): one step
// looks through the staves from a given one on, in order, and answers the
// first Text or Fulltext object whose text holds the search text. Headers,
// footers and page texts (stave 0) and the continuation pieces of chained
// texts are passed over; a chained text is matched as a whole.

#include "model/score.h"

#include <string>

struct TextHit {
    int stave = 0;    // 0: nothing found
    int object = 0;
    bool Found() const { return stave > 0; }
    bool operator==(const TextHit&) const = default;
};

// The candidate holds the search text, after every text space (character
// 30) became a blank and, without caseSensitive, both were upper-cased (the
// letters a to z only). An empty search text never matches.
bool TextMatches(std::string candidate, std::string text, bool caseSensitive);

// The first object of staves firstStave..NStaves, stave by stave and within
// a stave in object order, whose text matches.
TextHit FindTextInScore(const Score& score, int firstStave, const std::string& text, bool caseSensitive);
