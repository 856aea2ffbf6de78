/*
 * Checks the widths measured for key and time signatures, the copying of an object out of a score,
 * and two text comparisons. Widths are expected as symbol widths plus fixed steps, so the sums
 * follow the symbols. The fixture tests build staves first, then query them by stave number and
 * object index.
 */
#include "model/object_access.h"
#include "model/signature_widths.h"
#include "model/symbols.h"
#include "model/text_compare.h"

#include "notes_fixture.h"
#include "support/field_value.h"

namespace {

class Widths : public NotesTest {
protected:
    // The count goes in the low byte as a signed value and the naturals flag in bit 8, so -2 with
    // naturals is 0x1FE. Without the cast to eight bits, a negative count would fill the upper
    // bits and hide the flag.
    static std::uint32_t Key(int ks, bool nat) { return std::uint8_t(std::int8_t(ks)) | (nat ? 0x100u : 0u); }
};

const int sharp = SymbolWidth(46);
const int flat = SymbolWidth(44);

} // namespace

TEST(SignatureWidths, KeyAndTimeSignatures)
{
    ASSERT_GT(sharp, 0);
    ASSERT_GT(flat, 0);
    // No signs measures like one sharp. Further sharps add 10 each and further flats 8: four
    // sharps give sharp + 3 * 10.
    EXPECT_EQ(KeySigWidthByCount(0), KeySigWidthByCount(1));
    EXPECT_EQ(KeySigWidthByCount(1), sharp);
    EXPECT_EQ(KeySigWidthByCount(4), sharp + 30);
    EXPECT_EQ(KeySigWidthByCount(-3), flat + 16);
    EXPECT_EQ(KeySignatureWidth(0x0100FDu), flat + 16);   // ks -3 with naturals

    const int digit = SymbolWidth(16);
    ASSERT_GT(digit, 0);
    // The numerator is in the low byte, the denominator in the next, and the form from bit 24 up.
    // The number with more digits sets the width: two digits for 12/8, three for 3/128.
    EXPECT_EQ(TimeSigWidth(12 | 8 << 8), 2 * digit);
    EXPECT_EQ(TimeSigWidth(3 | 4 << 8), digit);
    EXPECT_EQ(TimeSigWidth(3 | 128 << 8), 3 * digit);
    EXPECT_EQ(TimeSigWidth(4 | 4 << 8 | 1u << 24), SymbolWidth(19));
    EXPECT_EQ(TimeSigWidth(2 | 2 << 8 | 2u << 24), SymbolWidth(19));
    EXPECT_EQ(TimeSigWidth(4 | 4 << 8 | 3u << 24), 0);
}

TEST_F(Widths, KeySigWidthCountsCancellingNaturals)
{
    MakeStaves(1);
    const int first = AddKey(1, 30, 3);
    AddNote(1, 100, 0);
    const int change = AddKey(1, 200, -2, true);
    const int note = AddNote(1, 300, 0);

    struct Case {
        const char* name;
        int index;
        int ks;
        bool nat;
        int width;
    };
    // The key passed in is measured, not the one stored at the index, which serves to find the key
    // before. After three sharps, two flats take three naturals and two flats: five signs, so four
    // steps of 8, plus 3.
    const Case cases[] = {
        {"three sharps to two flats with naturals", change, -2, true, flat + 4 * 8 + 3},
        {"without naturals", change, -2, false, flat + 8},
        {"to C major", change, 0, false, flat + 2 * 8 + 3},
        {"to more sharps", change, 5, true, sharp + 4 * 10},
        {"to fewer sharps", change, 1, true, sharp + 2 * 10},
        {"nothing before", first, 3, true, sharp + 2 * 10},
        {"C major with nothing before", first, 0, true, sharp},
        {"index 0", 0, 3, true, 0},
        {"not a key signature", note, 3, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeySigWidth(score, 1, c.index, Key(c.ks, c.nat)), c.width) << c.name;
}

// A key signature opening a system is measured with the naturals that
// cancel the key its part ended the system before in, as it is drawn.
TEST_F(Widths, AKeyOpeningASystemCountsTheNaturalsOfTheKeyBefore)
{
    MakeStaves(2);   // two systems of one stave, one part
    AddKey(1, 30, -1);
    AddNote(1, 100, 0);
    const int opening = AddKey(2, 30, 0, true);
    EXPECT_EQ(KeySigWidth(score, 2, opening, Key(0, true)), flat + 3) << "the natural of the B flat";
    EXPECT_EQ(KeySigWidth(score, 2, opening, Key(1, true)), sharp + 10) << "a natural, then the sharp";
    EXPECT_EQ(KeySigWidth(score, 2, opening, Key(-1, true)), flat + 3) << "the same key: the flat alone";
    EXPECT_EQ(KeySigWidth(score, 1, 1, Key(-1, true)), flat + 3) << "the first system follows no key";
}

TEST_F(Widths, GetObjectCopiesOnlyObjectsInUse)
{
    MakeStaves(2);
    AddNote(2, 40, 3);
    TScoreObject out;
    ClearObject(out);
    out.typ = otClef;
    out.x = 99;

    GetObject(score, 3, 1, out);   // NStaves + 1
    EXPECT_EQ(out.typ, otNothing);
    EXPECT_EQ(Val(out.x), 99);
    // Set again so that the otNothing expected next has to come from this call.
    out.typ = otClef;
    GetObject(score, 2, 0, out);
    EXPECT_EQ(out.typ, otNothing);
    GetObject(score, 2, 2, out);   // beyond nobj
    EXPECT_EQ(out.typ, otNothing);
    GetObject(score, 0, 1, out);   // the page stave is not allocated here
    EXPECT_EQ(out.typ, otNothing);
    GetObject(score, -1, 1, out);
    EXPECT_EQ(out.typ, otNothing);

    GetObject(score, 2, 1, out);
    EXPECT_EQ(out.typ, otNote);
    EXPECT_EQ(Val(out.x), 40);
    EXPECT_EQ(out.note.p, 3);
}

TEST(TextCompare, SameTextTrimmed)
{
    EXPECT_TRUE(SameTextTrimmed("  Flute ", "flute"));
    EXPECT_TRUE(SameTextTrimmed("", "   "));
    EXPECT_TRUE(SameTextTrimmed("Cor Anglais", "COR ANGLAIS"));
    EXPECT_FALSE(SameTextTrimmed("Cor  Anglais", "Cor Anglais"));
    EXPECT_FALSE(SameTextTrimmed("Flute 1", "Flute"));
    EXPECT_FALSE(SameTextTrimmed("\tFlute", "Flute"));   // only blanks are trimmed
}

TEST(TextCompare, SameTextIgnoringCaseKeepsBlanks)
{
    EXPECT_TRUE(SameTextIgnoringCase("Tenor.INI", "tenor.ini"));
    EXPECT_FALSE(SameTextIgnoringCase(" Flute", "Flute"));
    // These bytes differ by 0x20, just as ASCII letter pairs do, so folding by that bit alone
    // would wrongly match them.
    EXPECT_FALSE(SameTextIgnoringCase("\xC9", "\xE9"));   // only a-z fold
}
