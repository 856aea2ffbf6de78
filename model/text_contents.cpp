// Storing a text into a chain of pieces, the extender rule of full texts,
// and the text space of edited texts.

#include "model/object_kinds.h"
#include "model/text_objects.h"

#include "model/services.h"
#include "model/text_utils.h"

#include <algorithm>
#include <cstring>

// Swaps characters one for one, so the length, and with it the number of pieces a text needs,
// stays the same.
std::string EncodeTextSpaces(const std::string& text)
{
    std::string result = text;
    std::replace(result.begin(), result.end(), ' ', TextSpace);
    return result;
}

std::string DecodeTextSpaces(const std::string& text)
{
    std::string result = text;
    std::replace(result.begin(), result.end(), TextSpace, ' ');
    return result;
}

namespace {

TStave* ScoreStave(const Score& score, int n)
{
    return (n >= 0 && n <= MaxStaves) ? score.Staves[n].get() : nullptr;
}

// Objects count from 1, so index 0 gives null, as does a missing stave or an index past nobj.
TScoreObject* ObjectOf(const Score& score, int n, int i)
{
    TStave* st = ScoreStave(score, n);
    if (!st || i < 1 || i > std::min<int>(st->nobj, MaxObjects))
        return nullptr;
    return &st->objects[i];
}

} // namespace

// Prefers a Nothing slot to growing the stave. A result of nobj + 1 is not yet part of the stave:
// the caller must append it before use. 0 means no room.
int FirstFreeObjectSlot(const Score& score, int n)
{
    TStave* st = ScoreStave(score, n);
    if (!st)
        return 0;
    const int count = std::min<int>(st->nobj, MaxObjects);
    for (int i = 1; i <= count; ++i)
        if (st->objects[i].typ == otNothing)
            return i;
    return count >= AddLimit ? 0 : count + 1;
}

std::string FullTextUnderscoreMark(const Score& score, int n, int i)
{
    const TScoreObject* o = ObjectOf(score, n, i);
    return (o && o->typ == otFulltext && o->fulltext.fmel != 0) ? "_" : "";
}

// Keeps fmel in step with trailing underscores. The text is changed in place, so this must run
// before it is cut into pieces.
void FullTextExtender(const Score& score, int n, int i, std::string& text)
{
    TScoreObject* o = ObjectOf(score, n, i);
    if (!o || o->typ != otFulltext)
        return;
    const std::int16_t f = o->fulltext.fmel;
    const bool extended = !text.empty() && text.back() == '_';
    if (!extended && f == 0)
        return;
    // An extender that already has a positive length keeps it; only the typed underscores go.
    if (extended && f > 0) {
        text = StripTrailingChars(text, MakeCharSet("_"));
        return;
    }
    if (!extended && f > 0) {
        o->fulltext.fmel = 0;
        return;
    }
    std::size_t kept = text.size();
    while (kept > 0 && text[kept - 1] == '_')
        --kept;
    const int underscores = int(text.size() - kept);
    text.resize(kept);
    // The length is the width of the text without its underscores plus 10 for each one: "la__"
    // gives the width of "la" plus 20.
    const int width = ScoreTextWidth(score.FontTable[o->fulltext.ffnt], text) + 10 * underscores;
    o->fulltext.fmel = std::int16_t(std::clamp(width, -32768, 32767));
}

namespace {

// Slots a chain rebuilt for head i could use: the head and its old pieces,
// the Nothing slots of the stave and what the stave may still add.
int SlotsForChain(const TStave& st, int i)
{
    const std::vector<int> chain = TextChainOf(st, i);
    const int count = std::min<int>(st.nobj, MaxObjects);
    // The head is in the chain, so it counts as a slot. The max keeps a stave already past
    // AddLimit from subtracting slots.
    int slots = int(chain.size()) + std::max(AddLimit - count, 0);
    for (int k = 1; k <= count; ++k)
        if (st.objects[k].typ == otNothing)
            ++slots;
    return slots;
}

} // namespace

bool SetTextObjectText(Score& score, int n, int i, std::string text)
{
    TScoreObject* head = ObjectOf(score, n, i);
    if (!head || !IsTextPieceType(head->typ))
        return false;
    TStave& st = score.Stave(n);
    const bool full = head->typ == otFulltext;
    // FullTextExtender may change fmel before the room is checked, so this copy lets a refusal
    // leave the head as it was.
    const TScoreObject headBefore = *head;
    if (full)
        FullTextExtender(score, n, i, text);
    const std::size_t capacity = full ? 80 : 10;

    // A text is stored whole or not at all: the caller tells the user.
    const int pieces = int(std::max<std::size_t>((text.size() + capacity - 1) / capacity, 1));
    if (pieces > SlotsForChain(st, i)) {
        *head = headBefore;
        return false;
    }

    auto setLink = [](TScoreObject& o, int link) { *TextBytesOf(o).link = std::uint8_t(link); };
    auto take = [&text, capacity]() {
        std::string part = text.substr(0, std::min(capacity, text.size()));
        text.erase(0, part.size());
        return part;
    };

    // A text that fits a head without a link needs no other slot, so the stave's other objects
    // stay untouched.
    if (text.size() <= capacity && TextLinkOf(*head) == 0) {
        SetTextOf(*head, text);
        return true;
    }

    const std::vector<int> chain = TextChainOf(st, i);
    // Starts at 1 to spare the head. The old pieces become Nothing only after the room check, as a
    // refusal must leave the old text whole.
    for (std::size_t k = 1; k < chain.size(); ++k)
        st.objects[chain[k]].typ = otNothing;

    SetTextOf(*head, take());
    // The old link leads to slots just given up; 0 ends the chain here until another piece is
    // linked.
    setLink(*head, 0);
    const std::uint8_t type = head->typ;
    int previous = i;
    // FirstFreeObjectSlot reuses the old chain's slots before it adds any.
    while (!text.empty()) {
        const int k = FirstFreeObjectSlot(score, n);
        if (k == 0)
            break;
        // Only a slot just past the end needs appending; a reused Nothing slot already lies within
        // nobj.
        if (k == st.nobj + 1 && !AppendObject(st))
            break;
        setLink(st.objects[previous], k);
        TScoreObject& piece = st.objects[k];
        // Clears what the slot's former object left behind, including its link, so the last piece
        // ends the chain. With a capacity of 10, 25 characters make pieces of 10, 10 and 5.
        std::memset(&piece, 0, sizeof piece);
        piece.typ = type;
        SetTextOf(piece, take());
        *TextBytesOf(piece).flags = ContinuationFlag;
        previous = k;
    }
    return true;
}
