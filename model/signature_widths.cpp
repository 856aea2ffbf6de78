/*
 * Computes the horizontal room taken by time and key signatures from packed 32-bit values and
 * symbol widths. A key is a signed count, above zero for sharps and below for flats. KeySigWidth
 * finds the key in force before an object on a stave and passes it with the new one to
 * KeyChangeWidth, which uses the plain signature width unless the natural flag is set or the new
 * key is zero.
 */
#include "model/signature_widths.h"

#include "model/musical_state.h"
#include "model/object_access.h"
#include "model/symbols.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr std::uint8_t SymDigitEight = 16;
constexpr std::uint8_t SymCommonTime = 19;
constexpr std::uint8_t SymFlat = 44;
constexpr std::uint8_t SymSharp = 46;

int DigitCount(int n)
{
    int count = 1;
    while (n >= 10) {
        n /= 10;
        ++count;
    }
    return count;
}

int PackedKs(std::uint32_t packedKey)
{
    // The low byte is signed: 0xFD gives -3, three flats.
    return std::int8_t(packedKey & 0xFF);
}

} // namespace

int TimeSigWidth(std::uint32_t packedTimeSig)
{
    const int top = int(packedTimeSig & 0xFF);
    const int bot = int((packedTimeSig >> 8) & 0xFF);
    const int spec = int((packedTimeSig >> 24) & 0xFF);
    // The longer number sets the width: 12 over 8 takes two digits.
    if (spec == 0)
        return std::max(DigitCount(top), DigitCount(bot)) * SymbolWidth(SymDigitEight);
    if (spec == 1 || spec == 2)
        return SymbolWidth(SymCommonTime);
    return 0;
}

int KeySigWidthByCount(int n)
{
    // A key without accidentals still takes the width of one sharp.
    if (n == 0)
        n = 1;
    if (n > 0)
        return SymbolWidth(SymSharp) + (n - 1) * 10;
    return SymbolWidth(SymFlat) + (-n - 1) * 8;
}

int KeySignatureWidth(std::uint32_t packedKey)
{
    return KeySigWidthByCount(PackedKs(packedKey));
}

int KeyChangeWidth(int previousKs, std::uint32_t packedKey)
{
    const int k = PackedKs(packedKey);
    const bool nat = ((packedKey >> 8) & 0xFF) != 0;
    if (!nat && k != 0)
        return KeySignatureWidth(packedKey);
    const int prev = previousKs;
    if (k == 0 && prev == 0)
        return KeySignatureWidth(0);

    // With the flag set, three flats to two sharps counts 2 + 3 = 5 signs; four sharps to two
    // counts the larger, 4.
    int count;
    if (k == 0)
        count = std::abs(prev);
    else if ((k > 0) != (prev > 0) && prev != 0)
        count = std::abs(k) + std::abs(prev);
    else
        count = std::max(std::abs(k), std::abs(prev));
    if (k > 0)
        return SymbolWidth(SymSharp) + (count - 1) * 10;
    return SymbolWidth(SymFlat) + (count - 1) * 8 + 3;
}

int KeySigWidth(const Score& score, int stave, int index, std::uint32_t packedKey)
{
    const TScoreObject* o = ObjectPtr(score, stave, index);
    if (!o || o->typ != otKeysig)
        return 0;
    // The key it follows: the one before it on the stave, else the key the
    // part ends the previous system in, as drawing takes them.
    int prev = KeyBeforeStave(score, stave).value_or(PackedKs(packedKey));
    // The nearest earlier key signature wins; object 0 is not looked at.
    for (int i = index - 1; i >= 1; --i) {
        const TScoreObject& before = score.Stave(stave).objects[i];
        if (before.typ == otKeysig) {
            prev = before.keysig.ks;
            break;
        }
    }
    return KeyChangeWidth(prev, packedKey);
}
