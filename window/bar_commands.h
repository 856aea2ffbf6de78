#pragma once

// What the score window's bar commands compute without a window: where
// "Go to bar number" leads, the multi-bar rest's length question and the
// change of a multi-bar rest's value.

#include <cstdint>
#include <optional>

struct EditSession;
struct Score;

class XToTimeQuery;

namespace barcmd {

// Where a bar begins: the stave and the x the insertion point goes to.
struct BarTarget {
    int stave = 0;
    int x = 0;
    bool operator==(const BarTarget&) const = default;
};

// The bar numbered n, searched stave by stave in object order: at the bar
// line numbered n, the first note of its bar (or the bar line itself); at
// the last bar line of a stave, the music start of the stave continuing it
// in the next system; inside a multi-bar rest, the rest. None when no bar
// has that number.
std::optional<BarTarget> FindBar(Score& score, int n);

// Asks for the length of a multi-bar rest ("Multi-bar rest", "Number of
// bars", or the American words), preset with `current`. The answer must be
// a whole number in 1..32767; anything else is refused with "Bad number
// format." and gives 0, as does Cancel.
int AskMultibarRestLength(int current, std::uint8_t terminology);

// "Change multi-bar rest value" on the focus multi-bar rest: asks its
// length and, when the answer is another count, stores it in one edit that
// saves the stave for undo first and renumbers the bars. True when it
// changed.
bool ChangeFocusMultiRestValue(Score& score, EditSession& session, const XToTimeQuery& times);

} // namespace barcmd
