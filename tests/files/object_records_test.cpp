// The key tables shared by the writer and the reader, and the text escapes.
#include "files/object_records.h"
#include "model/object_kinds.h"
#include "support/field_value.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The lookup takes only a key, not a type, so a key in several type tables yields a single entry,
// which has to suit all of them.
TEST(ObjectRecordTables, EveryKeyHasOneMeaning)
{
    // The reader stores a key whatever the slot's type, so a key used by two
    // types must mean the same field.
    std::set<std::string> seen;
    // Comparing offset, kind and form instead of addresses lets the same field be listed in more
    // than one table. ASSERT_NE leaves only this lambda on a null result, which guards the reads
    // of found below while the loops go on to the next key.
    auto check = [&](const RecordPair& p, const RecordPair* found) {
        std::string key = p.key;
        for (char& c : key)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        ASSERT_NE(found, nullptr) << key;
        EXPECT_EQ(found->offset, p.offset) << key;
        EXPECT_EQ(found->kind, p.kind) << key;
        EXPECT_EQ(found->form, p.form) << key;
    };
    for (const RecordPair& p : CommonObjectPairs())
        check(p, FindObjectPair(p.key));
    for (int t = 0; t < ObjectTypeCount; ++t)
        for (const RecordPair& p : ObjectKind(t).pairs) {
            // Type keys are put into lower case before the lookup, while the common ones above are
            // looked up exactly as the table spells them.
            std::string lower = p.key;
            for (char& c : lower)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            check(p, FindObjectPair(lower));
        }
    EXPECT_EQ(FindObjectPair("typ"), nullptr);
    EXPECT_EQ(FindObjectPair("colour"), nullptr);
    EXPECT_NE(FindStavePair("midid"), nullptr);
    EXPECT_EQ(FindStavePair("sheader"), nullptr);
}

TEST(ObjectRecordTables, TypeResetGivesTheDefaults)
{
    TScoreObject o;
    // The fill makes a field that the reset forgets show up as 0xAB bytes instead of passing as a
    // lucky zero. The four fields set next are the ones a reset must carry over, so they are
    // written after it.
    std::memset(&o, 0xAB, sizeof o);
    o.x = 7;
    o.y = -9;
    o.sy = 3;
    o.gaset = 0x11;
    ResetObjectForType(o, otHairpin);
    EXPECT_EQ(Val(o.x), 7);
    EXPECT_EQ(Val(o.y), -9);
    EXPECT_EQ(o.sy, 3);
    EXPECT_EQ(o.gaset, 0x11);
    EXPECT_EQ(o.typ, otHairpin);
    EXPECT_EQ(o.role, 0);
    EXPECT_EQ(o.hairpin.deep, 1);
    EXPECT_EQ(Val(o.hairpin.hvol), 127);
    EXPECT_EQ(o.hairpin.hwid, 0);
    // The same object goes on from hairpin to note to curve, so these resets start from another
    // type's values and not from the fill.
    ResetObjectForType(o, otNote);
    EXPECT_EQ(o.note.d, durCrotchet);
    EXPECT_EQ(Val(o.note.fbx), 0);
    ResetObjectForType(o, otCurve);
    EXPECT_EQ(o.curve.cgrad, 90);
}

TEST(ObjectRecordTables, Keywords)
{
    EXPECT_EQ(DurationCodeOf("1/64"), durHemidemisemiquaver);
    EXPECT_EQ(DurationCodeOf("0"), 8);
    // A word that is no known duration falls back to a crotchet, whereas "0" is a real keyword
    // with code 8, which DurationWord turns back into "0".
    EXPECT_EQ(DurationCodeOf("3/4"), durCrotchet);
    EXPECT_STREQ(DurationWord(8), "0");
    EXPECT_EQ(ClefKindOf("c2"), ckTenor);
    EXPECT_EQ(ClefKindOf("Perc2"), ckPercussion2);
    EXPECT_EQ(ClefKindOf("treble"), ckNone);
    // Alignment letters are case-sensitive, unlike type keywords: "C" centres, but "c" falls back
    // to left.
    EXPECT_EQ(AlignmentOf("C"), taCentre);
    EXPECT_EQ(AlignmentOf("R"), taRight);
    EXPECT_EQ(AlignmentOf("c"), taLeft);
    EXPECT_EQ(ObjectTypeOfKeyword("HAIREND"), otHairpinend);
    EXPECT_EQ(ObjectTypeOfKeyword("box"), -1);
}

TEST(ObjectRecordTables, TypeKeywordsAreMatchedWithoutRegardToCaseOnly)
{
    // Every byte value in every place of every type keyword, against a
    // plain reading: only A to Z are taken for their lower-case letters.
    auto plain = [](const std::string& word) {
        for (int t = 0; t < ObjectTypeCount; ++t) {
            const std::string keyword = ObjectKind(t).keyword;
            // Types with an empty keyword can't be named in a file, so they never match. Equal
            // lengths also keep keyword[i] in range below.
            if (keyword.empty() || keyword.size() != word.size())
                continue;
            bool same = true;
            for (std::size_t i = 0; i < word.size(); ++i) {
                // Only the word is folded, so table keywords must already be in lower case. '['
                // stays distinct from '{' although they are 32 apart, just as 'A' and 'a' are.
                const char c = word[i] >= 'A' && word[i] <= 'Z' ? char(word[i] - 'A' + 'a') : word[i];
                same = same && c == keyword[i];
            }
            if (same)
                return t;
        }
        return -1;
    };
    for (int t = 0; t < ObjectTypeCount; ++t) {
        const std::string keyword = ObjectKind(t).keyword;
        for (std::size_t i = 0; i < keyword.size(); ++i) {
            for (int b = 0; b < 256; ++b) {
                std::string word = keyword;
                word[i] = char(b);
                // The expected value comes from plain and not from t, since a changed byte may
                // spell another type's keyword.
                ASSERT_EQ(ObjectTypeOfKeyword(word), plain(word)) << keyword << " byte " << b << " at " << i;
            }
        }
    }
    // The explicit length keeps the zero bytes in the string; without it the word would end at the
    // first one and be a plain "1/8". With them it is no keyword and gets the crotchet fallback.
    EXPECT_EQ(DurationCodeOf(std::string("1/8\0\0\0\0\0", 8)), durCrotchet);
    EXPECT_EQ(DurationCodeOf(std::string("1/8\0", 4)), durCrotchet);
}

TEST(TextEscapes, EveryMarkerBothWays)
{
    struct Case {
        std::string plain;
        std::string escaped;
    };
    // Each row is read in both directions, so escaping has to be reversible. In the third row each
    // quote becomes `Q and the backtick between them is doubled, which gives `Q```Q.
    const Case cases[] = {
        {"plain \\ text \xe9", "plain \\ text \xe9"},
        {"\x1b\x1c\x1d\x1e", "`#`n`b` "},
        {"say \"`\"", "say `Q```Q"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EscapeText(c.plain), c.escaped);
        EXPECT_EQ(UnescapeText(c.escaped), c.plain);
    }
    // A backtick before anything else stays with it; a last one stays.
    EXPECT_EQ(UnescapeText("a`xb`"), "a`xb`");
}

} // namespace
