/*
 * Walks, measures and rewrites texts that lie as chains of small pieces in a stave's object slots,
 * and translates between text flag bits and object attribute bits. TextChainOf turns the one-byte
 * links into a list of slot numbers and JoinChain puts the characters together from that list; the
 * Fulltext and underscore conversions build on both, while the line count needs the list alone.
 * Slots are numbered from 1, so a link of 0 ends a chain. The conversions change the stave in
 * place.
 */
#include "model/text_objects.h"

#include "model/fonts.h"
#include "model/object_kinds.h"
#include "model/object_queries.h"
#include "model/text_compare.h"
#include "model/text_utils.h"
#include "model/utilities.h"

#include <algorithm>

// ---------------------------------------------------------------------------
// Chains

bool IsTextPieceType(int type)
{
    return ObjectKind(type).textBytes != nullptr;
}

// Only read here.
std::uint8_t TextFlagsOf(const TScoreObject& object)
{
    const TTextBytes bytes = TextBytesOf(const_cast<TScoreObject&>(object));
    return bytes.flags ? *bytes.flags : 0;
}

std::uint8_t TextLinkOf(const TScoreObject& object)
{
    const TTextBytes bytes = TextBytesOf(const_cast<TScoreObject&>(object));
    return bytes.link ? *bytes.link : 0;
}

bool IsContinuationPiece(const TScoreObject& object)
{
    return IsTextPieceType(object.typ) && (TextFlagsOf(object) & ContinuationFlag) != 0;
}

// The list is empty when i is out of range or no text piece; otherwise it holds at least i. Links
// 5 to 9 to 0 give {5, 9}, and if 9 links back to 5 the visited set ends the walk with the same
// list. Starting at a continuation piece gives only the rest of the chain from there.
std::vector<int> TextChainOf(const TStave& stave, int i)
{
    std::vector<int> chain;
    const int count = std::min<int>(stave.nobj, MaxObjects);
    if (i < 1 || i > count || !IsTextPieceType(stave.objects[i].typ))
        return chain;
    ByteSet visited;
    while (i >= 1 && i <= count && !visited.test(std::size_t(i))
           && IsTextPieceType(stave.objects[i].typ)) {
        visited.set(std::size_t(i));
        chain.push_back(i);
        i = TextLinkOf(stave.objects[i]);
    }
    return chain;
}

namespace {

std::string OwnText(const TScoreObject& o)
{
    return std::string(TextOf(o));
}

std::string JoinChain(const TStave& stave, const std::vector<int>& chain)
{
    std::string text;
    for (int j : chain)
        text += OwnText(stave.objects[j]);
    return ShortText(text);
}

} // namespace

bool TextHasTopFlag(const Score& score, int stave, int i)
{
    const TStave* st = (stave >= 0 && stave <= MaxStaves) ? score.Staves[stave].get() : nullptr;
    if (!st || i < 1 || i >= ObjectSlots)
        return false;
    const TScoreObject& o = st->objects[i];
    return ObjectKind(o.typ).staveText && (TextFlagsOf(o) & ContinuationFlag) != 0;
}

// A chain of three pieces puts 3 in its head and 0 in the other two, so the sum counts each piece
// once: that chain plus one note totals 4.
int CountTextChainLines(TStave& stave)
{
    int total = 0;
    const int count = std::min<int>(stave.nobj, MaxObjects);
    for (int i = 1; i <= count; ++i) {
        TScoreObject& o = stave.objects[i];
        int lines = 1;
        if (ObjectKind(o.typ).staveText) {
            if (TextFlagsOf(o) & ContinuationFlag)
                lines = 0;
            else
                lines = int(TextChainOf(stave, i).size());
        }
        o.spare = std::int8_t(lines);
        total += lines;
    }
    return total;
}

// Reads the whole text out first, then refills the head and as many of the chain's own slots as
// needed. Twelve full pieces hold 120 characters: the head takes 80, one old slot takes 40 and the
// other ten are cleared. The object count nobj is not changed here.
int ConvertTextChainToFulltext(Score& score, int stave, int i)
{
    if (stave < 0 || stave > MaxStaves || !score.Staves[stave])
        return -1;
    TStave& st = score.Stave(stave);
    if (i < 1 || i > std::min<int>(st.nobj, MaxObjects))
        return -1;
    TScoreObject& head = st.objects[i];
    if (head.typ != otPageText || (head.piece.tatt & ContinuationFlag))
        return -1;

    const std::vector<int> chain = TextChainOf(st, i);
    ByteSet freeSlots;
    // Starts at 1 because the head is rewritten in place and must not be handed out as a free
    // slot.
    for (std::size_t k = 1; k < chain.size(); ++k)
        freeSlots.set(std::size_t(chain[k]));
    std::string text = JoinChain(st, chain);

    // Copied before the data is wiped, because the Fulltext fields below are filled from it.
    const TTextPieceData piece = head.piece;
    std::memset(head.data, 0, sizeof head.data);
    head.typ = otFulltext;
    head.fulltext.ffnt = piece.font;
    head.fulltext.fangle = 0;
    head.fulltext.fatt = piece.tatt;
    head.fulltext.fmel = piece.emel;   // the extender survives the conversion
    head.fulltext.fstr = std::string_view(text).substr(0, 80);
    text.erase(0, std::min<std::size_t>(80, text.size()));

    TScoreObject* previous = &head;
    while (!text.empty()) {
        int j = 0;
        for (int k = 1; k < ObjectSlots; ++k)
            if (freeSlots.test(std::size_t(k))) {
                j = k;
                break;
            }
        if (j == 0)
            break;
        freeSlots.reset(std::size_t(j));
        // A link is written only once the next slot is known; the last piece gets its 0 after the
        // loop.
        previous->fulltext.flink = std::uint8_t(j);
        TScoreObject& piece2 = st.objects[j];
        ClearObject(piece2);
        piece2.typ = otFulltext;
        piece2.fulltext.fatt = ContinuationFlag;
        piece2.fulltext.fstr = std::string_view(text).substr(0, 80);
        text.erase(0, std::min<std::size_t>(80, text.size()));
        previous = &piece2;
    }
    previous->fulltext.flink = 0;
    // Old pieces that were not reused would otherwise stay behind as continuation pieces that no
    // head links to.
    for (int k = 1; k < ObjectSlots; ++k)
        if (freeSlots.test(std::size_t(k)))
            ClearObject(st.objects[k]);
    return 0;
}

// The walk may meet slots that an earlier conversion rewrote. A reused one is now Fulltext and a
// leftover one is Nothing, so both are refused with -1, which is ignored here.
void UpdateTextChains(Score& score, int stave)
{
    if (stave < 0 || stave > MaxStaves || !score.Staves[stave])
        return;
    for (int i = 1; i <= std::min<int>(score.Stave(stave).nobj, MaxObjects); ++i)
        ConvertTextChainToFulltext(score, stave, i);
}

void ConvertTextUnderscores(Score& score, int stave, TTextRoleSet roles)
{
    if (stave < 0 || stave > MaxStaves || !score.Staves[stave])
        return;
    TStave& st = score.Stave(stave);
    const ByteSet plain = MakeCharSet(" -_");
    for (int i = 1; i <= std::min<int>(st.nobj, MaxObjects); ++i) {
        TScoreObject& o = st.objects[i];
        // The set has 16 bits, so a role above 15 has no bit to test and is passed over before the
        // shift.
        if (!ObjectKind(o.typ).staveText || o.role > 15 || !((roles >> o.role) & 1))
            continue;
        const std::string own = OwnText(o);
        if (own.empty() || own.back() != '_')
            continue;
        // The whole chain is judged here, not just this piece: a text such as "_ _" has no
        // syllable to extend and keeps its underscores.
        if (!HasCharOutsideSet(JoinChain(st, TextChainOf(st, i)), plain))
            continue;
        int width = 0;
        std::string shortened;
        MeasureTextWithoutUnderscores(score.FontTable[*TextFontSlot(o)], own, width, shortened);
        // The underscores become the melisma line that the text carries.
        SetTextOf(o, shortened);
        ObjectKind(o.typ).setStretchedLength(o, std::int16_t(width));
    }
}

// ---------------------------------------------------------------------------
// Flags

namespace {

// Writes the target bit in both cases, so a clear source bit also clears the target; the other
// seven bits are kept.
void CopyBit(std::uint8_t from, int fromBit, std::uint8_t& to, int toBit)
{
    if ((from >> fromBit) & 1)
        to = std::uint8_t(to | (1u << toBit));
    else
        to = std::uint8_t(to & ~(1u << toBit));
}

} // namespace

void ObjectFlagsToTextFlags(std::uint8_t attributes, std::uint8_t& textFlags)
{
    CopyBit(attributes, oaGlobal, textFlags, tfGlobal);
    CopyBit(attributes, oaImmobile, textFlags, tfImmobile);
    CopyBit(attributes, oaTransposable, textFlags, tfTransposable);
}

void TextFlagsToObjectFlags(std::uint8_t textFlags, std::uint8_t& attributes)
{
    CopyBit(textFlags, tfGlobal, attributes, oaGlobal);
    CopyBit(textFlags, tfImmobile, attributes, oaImmobile);
    CopyBit(textFlags, tfTransposable, attributes, oaTransposable);
}

// Starts from 0, so the bits without a text flag stay clear: flags 6 (Immobile and Transposable)
// give $30.
std::uint8_t TextFlagsAsObjectFlags(std::uint8_t textFlags)
{
    std::uint8_t attributes = 0;
    TextFlagsToObjectFlags(textFlags, attributes);
    return attributes;
}

std::string AttributeNameList(std::uint8_t attributes)
{
    std::string list;
    for (int bit = 0; bit < 8; ++bit)
        if ((attributes >> bit) & 1)
            AppendWithComma(list, ObjectAttributeNames[bit]);
    return list.empty() ? std::string("(None)") : list;
}

std::string DescribeSpecialAttributes(TScoreObject& object)
{
    // The copy has to come before gaset is masked below, or the description would show the
    // attributes as they were before. It changes the object, so the call is more than a query.
    if (ObjectKind(object.typ).staveText) {
        const std::uint8_t flags = TextFlagsOf(object);
        CopyBit(flags, tfImmobile, object.gaset, oaImmobile);
        CopyBit(flags, tfTransposable, object.gaset, oaTransposable);
    }
    const std::uint8_t special = object.gaset & SpecialAttributesMask;
    if (special == 0)
        return "No special attributes";
    return "Special attributes: " + AttributeNameList(special);
}

// ---------------------------------------------------------------------------
// Strings

std::string StripTrailingChars(const std::string& text, const ByteSet& chars)
{
    std::string result = text;
    // Stopping at one character keeps a text made up only of set characters from vanishing: "___"
    // becomes "_".
    while (result.size() > 1 && chars.test(static_cast<unsigned char>(result.back())))
        result.pop_back();
    return result;
}

std::string CollapseTrailingChars(const std::string& text, const ByteSet& chars)
{
    if (text.empty())
        return text;
    // Remembered before stripping, which may remove it. With "-" and "_" in the set, "la_-" is
    // stripped to "la" and ends as "la-".
    const char last = text.back();
    std::string result = StripTrailingChars(text, chars);
    if (chars.test(static_cast<unsigned char>(last)))
        result += last;
    return ShortText(result);
}

bool SameStaveName(const Score& score, int a, int b)
{
    if (a < 0 || b < 0 || a > MaxStaves || b > MaxStaves || !score.Staves[a] || !score.Staves[b])
        return false;
    const std::string nameA = TrimBlanks(score.Stave(a).sname.str(), true, true);
    // Two unnamed staves do not count as the same. Only name a needs this test, since a name with
    // characters in it cannot equal an empty one.
    if (nameA.empty())
        return false;
    return SameTextTrimmed(nameA, score.Stave(b).sname.view());
}
