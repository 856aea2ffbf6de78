/*
 * Checks how texts on a stave are stored, joined, converted and classified by role, through a
 * score that the fixture builds by hand. A long text is held as a chain: a head object, then
 * pieces marked as continuations, each linked to the next by object index, with link 0 at the end.
 * Most tests put filler and a short text on a stave, store a longer one through SetTextObjectText,
 * then read the chain back or look at the slots. The fixture swaps in fixed text metrics and
 * restores the font table afterwards, because both outlive a single test. The role tests build on
 * the same fixture but set the metrics back to none.
 */
#include "model/text_objects.h"

#include "model/frame.h"
#include "model/object_queries.h"
#include "model/packing.h"
#include "model/services.h"
#include "model/tempo.h"
#include "model/text_utils.h"

#include "score_fixture.h"
#include "support/field_value.h"

#include <array>
#include <string>
#include <vector>

namespace {

// Every character is 10 pixels wide.
class TenPerChar : public TextMetrics {
public:
    // The font is ignored, so expected widths can be worked out from the text: "word" is 40 wide
    // whichever font entry its object names.
    int TextWidth(const TFont&, std::string_view text) const override { return 10 * int(text.size()); }
};

class TextObjects : public ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        savedFonts_ = score.FontTable;
        SetTextMetrics(&metrics_);
    }
    void TearDown() override
    {
        // metrics_ is a member of the fixture, so the registered pointer has to go before the
        // fixture is destroyed, or later measuring would follow a dangling pointer.
        SetTextMetrics(nullptr);
        // TextRoles overwrites font entries 2 to 5, and without this they would still be in the
        // table when a later test runs.
        score.FontTable = savedFonts_;
        ScoreTest::TearDown();
    }

    // Appends count notes as filler.
    void Fill(int stave, int count)
    {
        for (int k = 0; k < count; ++k)
            Append(stave, otNote, 10 + k);
    }
    // Returns the index of the new object. Objects count from 1 and are appended at the end, so
    // the object count after the append is that index. The text goes straight into the field,
    // which means no splitting and no extender rule is applied here.
    int AddText(int stave, TObjectType type, const std::string& text, int x = 300, int y = 0)
    {
        TScoreObject& o = Append(stave, type, x);
        o.y = y;
        // Full texts keep their string in another field than page, header and footer texts, so the
        // type decides where it is written.
        if (type == otFulltext)
            o.fulltext.fstr = text;
        else
            o.piece.text = text;
        return score.Stave(stave).nobj;
    }
    // Copies the whole struct, not just the objects up to nobj, so a comparison also notices a
    // write into a slot that is not in use.
    std::vector<std::uint8_t> StaveBytes(int stave)
    {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&score.Stave(stave));
        return {bytes, bytes + sizeof(TStave)};
    }
    // The letters run through the alphabet and start again after 26. Neither 10 nor 80 is a
    // multiple of 26, so neighbouring full pieces differ, and a piece that is lost, doubled or
    // swapped changes the joined text.
    std::string Pattern(std::size_t length)
    {
        std::string text;
        for (std::size_t k = 0; k < length; ++k)
            text += char('a' + k % 26);
        return text;
    }
    TScoreObject& Obj(int stave, int i) { return score.Stave(stave).objects[i]; }
    // The first text piece of the stave that is not a continuation.
    int FindHead(int stave)
    {
        for (int i = 1; i <= score.Stave(stave).nobj; ++i)
            if (IsTextPieceType(Obj(stave, i).typ) && !IsContinuationPiece(Obj(stave, i)))
                return i;
        // 0 can stand for "no head" because object indices start at 1.
        return 0;
    }

    TenPerChar metrics_;
    std::array<TFont, FontTableSize> savedFonts_;
};

} // namespace

// ---------------------------------------------------------------------------
// Storing texts into chains

TEST_F(TextObjects, StoredTextsSplitIntoMarkedPiecesAndJoinBackUnchanged)
{
    struct Case {
        TObjectType type;
        std::size_t length;
        std::size_t pieces;
    };
    // Page, header and footer texts hold 10 characters a piece and full texts 80. 255 characters
    // make 25 full pieces and one of 5, so 26; as a full text they make 80 + 80 + 80 + 15, so 4.
    // An empty text still keeps its head, hence 1 piece.
    const Case cases[] = {
        {otPageText, 0, 1},    {otPageText, 10, 1},    {otPageText, 11, 2},  {otPageText, 25, 3},
        {otPageText, 255, 26}, {otHeadertext, 25, 3},  {otFootertext, 21, 3}, {otFulltext, 80, 1},
        {otFulltext, 81, 2},   {otFulltext, 200, 3},   {otFulltext, 255, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int(c.type) << ", length " << c.length);
        FreshScore();
        MakeStaves(1);
        Fill(1, 3);
        const int head = AddText(1, c.type, "old");
        const std::string text = Pattern(c.length);

        SetTextObjectText(score, 1, head, text);

        EXPECT_EQ(JoinedObjectText(score, 1, head), text);
        const std::vector<int> chain = TextChainOf(score.Stave(1), head);
        ASSERT_EQ(chain.size(), c.pieces);
        EXPECT_EQ(TextFlagsOf(Obj(1, head)) & ContinuationFlag, 0);
        for (std::size_t k = 1; k < chain.size(); ++k) {
            EXPECT_EQ(Obj(1, chain[k]).typ, c.type);
            // The flags are compared whole, not masked as on the head, so a continuation piece
            // must carry this flag and no other.
            EXPECT_EQ(TextFlagsOf(Obj(1, chain[k])), ContinuationFlag);
        }
        EXPECT_EQ(TextLinkOf(Obj(1, chain.back())), 0);

        // Packing renumbers the links and orders the pieces; the text stays.
        PackStave(score, session, 1, false);
        // Packing may move objects, so the old index is not used again. The stave holds one text,
        // so the first head found must be it.
        const int packedHead = FindHead(1);
        ASSERT_NE(packedHead, 0);
        EXPECT_EQ(JoinedObjectText(score, 1, packedHead), text);
    }
}

TEST_F(TextObjects, ATwentyFiveCharacterPageTextAppendsTwoPieces)
{
    MakeStaves(1);
    Fill(1, 9);
    const int head = AddText(1, otPageText, "x");   // object 10
    const std::string text = "abcdefghijKLMNOPQRSTuvwxy";

    SetTextObjectText(score, 1, head, text);

    // The head at 10 was the last object, so the two further pieces are appended as 11 and 12. The
    // 25 characters split 10 + 10 + 5.
    EXPECT_EQ(score.Stave(1).nobj, 12);
    EXPECT_EQ(Obj(1, 10).piece.text.str(), "abcdefghij");
    EXPECT_EQ(Obj(1, 10).piece.link, 11);
    EXPECT_EQ(Obj(1, 11).piece.text.str(), "KLMNOPQRST");
    EXPECT_EQ(Obj(1, 11).piece.link, 12);
    EXPECT_EQ(Obj(1, 12).piece.text.str(), "uvwxy");
    EXPECT_EQ(Obj(1, 12).piece.link, 0);
    for (int i : {11, 12}) {
        EXPECT_EQ(Obj(1, i).typ, otPageText);
        EXPECT_EQ(Obj(1, i).piece.tatt, 128);
        // The head was placed at x 300; its continuation pieces do not take over that position.
        EXPECT_EQ(Val(Obj(1, i).x), 0);
        EXPECT_EQ(Obj(1, i).sy, 0);   // slots are zeroed, not made blank
    }
}

TEST_F(TextObjects, AShortTextTurnsTheOldPiecesIntoNothing)
{
    MakeStaves(1);
    const int head = AddText(1, otPageText, "x");
    SetTextObjectText(score, 1, head, Pattern(25));
    ASSERT_EQ(score.Stave(1).nobj, 3);

    SetTextObjectText(score, 1, head, "short");

    EXPECT_EQ(Obj(1, head).piece.text.str(), "short");
    EXPECT_EQ(Obj(1, head).piece.link, 0);
    // The two unused pieces change type but stay in place. The object count remains 3, so no index
    // on the stave shifts.
    EXPECT_EQ(Obj(1, 2).typ, otNothing);
    EXPECT_EQ(Obj(1, 3).typ, otNothing);
    EXPECT_EQ(score.Stave(1).nobj, 3);
}

TEST_F(TextObjects, ANewChainReusesNothingSlotsBeforeAppending)
{
    MakeStaves(1);
    const int head = AddText(1, otPageText, "x");   // 1
    Fill(1, 4);                                     // 2..5
    Obj(1, 3).typ = otNothing;

    SetTextObjectText(score, 1, head, Pattern(25));

    // 25 characters need two slots besides the head. The Nothing at 3 is taken first and the
    // second piece is appended at 6, so the chain runs 1, 3, 6 and the count grows by one only.
    EXPECT_EQ(Obj(1, head).piece.link, 3);
    EXPECT_EQ(Obj(1, 3).piece.link, 6);
    EXPECT_EQ(score.Stave(1).nobj, 6);
    EXPECT_EQ(JoinedObjectText(score, 1, head), Pattern(25));
}

// A text that needs more slots than the stave can give is refused whole:
// the stave stays as it was, never a text cut short.
TEST_F(TextObjects, AFullStaveRefusesATextThatDoesNotFitWhole)
{
    struct Case {
        const char* what;
        TObjectType type;
        int filler;          // objects before the head
        int nothingAt;       // a Nothing slot among them, 0 none
        std::size_t length;
        bool stored;
    };
    // A stave takes 250 objects, and "slots left" counts the head's own. With 248 fillers the head
    // is object 249 and only 250 is free: 20 characters fit in two pieces, 30 need a third.
    // Turning object 7 into a Nothing supplies it. With 249 fillers the head is object 250, so
    // only a text of one piece can be stored.
    const Case cases[] = {
        {"three pieces, two slots left", otPageText, 248, 0, 30, false},
        {"two pieces, two slots left", otPageText, 248, 0, 20, true},
        {"a Nothing slot gives the missing one", otPageText, 248, 7, 30, true},
        {"full stave, one piece", otPageText, 249, 0, 10, true},
        {"full stave, two pieces", otHeadertext, 249, 0, 11, false},
        {"full text, two pieces on a full stave", otFulltext, 249, 0, 81, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshScore();
        MakeStaves(1);
        Fill(1, c.filler);
        if (c.nothingAt)
            Obj(1, c.nothingAt).typ = otNothing;
        const int head = AddText(1, c.type, "x");
        // Taken after the setup and just before the call, so a difference later can come only from
        // the store itself.
        const std::vector<std::uint8_t> before = StaveBytes(1);
        const std::string text = Pattern(c.length);

        EXPECT_EQ(SetTextObjectText(score, 1, head, text), c.stored);

        if (c.stored) {
            EXPECT_EQ(JoinedObjectText(score, 1, head), text);
            EXPECT_LE(score.Stave(1).nobj, AddLimit);
        } else {
            EXPECT_EQ(StaveBytes(1), before);
        }
    }
}

// A refused full text keeps its extender: the rule runs only for a text
// that is stored.
TEST_F(TextObjects, ARefusedFullTextKeepsItsExtender)
{
    MakeStaves(1);
    Fill(1, 249);
    const int head = AddText(1, otFulltext, "word");
    Obj(1, head).fulltext.fmel = 40;

    // 100 characters need two full text pieces of up to 80, and the head at 250 already sits in
    // the last slot.
    EXPECT_FALSE(SetTextObjectText(score, 1, head, Pattern(100)));

    EXPECT_EQ(Val(Obj(1, head).fulltext.fmel), 40);
    EXPECT_EQ(JoinedObjectText(score, 1, head), "word");
}

TEST_F(TextObjects, AFullStaveKeepsTheSlotsOfTheChainItRebuilds)
{
    MakeStaves(1);
    Fill(1, 246);
    const int head = AddText(1, otPageText, "x");   // object 247
    // 40 characters need four pieces: the head at 247 and 248 to 250, which fills the stave.
    SetTextObjectText(score, 1, head, Pattern(40));         // pieces 248..250
    ASSERT_EQ(score.Stave(1).nobj, 250);

    // No slot is free outside the chain, so this store works only if the chain's own three pieces
    // count as available. The letter z does not occur in the first 40 characters of the pattern's
    // old text more than once, so leftovers of that text would show up.
    const std::string replacement(40, 'z');
    SetTextObjectText(score, 1, head, replacement);

    EXPECT_EQ(JoinedObjectText(score, 1, head), replacement);
    EXPECT_EQ(score.Stave(1).nobj, 250);
}

TEST_F(TextObjects, FirstFreeObjectSlot)
{
    MakeStaves(1);
    Fill(1, 10);
    EXPECT_EQ(FirstFreeObjectSlot(score, 1), 11);
    Fill(1, 240);
    // 10 + 240 notes fill the stave, and 0 reports that there is no slot. Callers must check for
    // it before using the result as an index.
    EXPECT_EQ(FirstFreeObjectSlot(score, 1), 0);
    Obj(1, 7).typ = otNothing;
    EXPECT_EQ(FirstFreeObjectSlot(score, 1), 7);
}

TEST_F(TextObjects, FullTextExtenderRule)
{
    struct Case {
        std::string text;
        int fmel;
        std::string stored;
        int fmelAfter;
    };
    // With no positive width, trailing underscores are cut off and turned into one: "word__" gives
    // 40 + 20 = 60, "___" leaves an empty text and 30. With a positive width already set, the
    // underscores only say that the extender stays: the width is not measured again, and a text
    // without them resets it to 0.
    const Case cases[] = {
        {"word", 0, "word", 0},           // no extender either way
        {"word__", 0, "word", 40 + 20},   // width of "word" plus 10 per underscore
        {"___", 0, "", 30},
        {"word", 40, "word", 0},          // the extender is removed
        {"word_", 40, "word", 40},        // kept, underscores dropped
        {"_", 40, "_", 40},               // at least one character stays
        {"ab_", -5, "ab", 30},            // a negative width is measured again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " with fmel " + std::to_string(c.fmel));
        FreshScore();
        MakeStaves(1);
        const int i = AddText(1, otFulltext, "old");
        Obj(1, i).fulltext.fmel = std::int16_t(c.fmel);

        SetTextObjectText(score, 1, i, c.text);

        EXPECT_EQ(Obj(1, i).fulltext.fstr.str(), c.stored);
        EXPECT_EQ(Obj(1, i).fulltext.fmel, c.fmelAfter);
    }
}

TEST_F(TextObjects, UnderscoreMarkShowsAnExtender)
{
    MakeStaves(1);
    const int full = AddText(1, otFulltext, "la");
    const int page = AddText(1, otPageText, "la");
    EXPECT_EQ(FullTextUnderscoreMark(score, 1, full), "");
    Obj(1, full).fulltext.fmel = 25;
    Obj(1, page).piece.emel = 25;
    EXPECT_EQ(FullTextUnderscoreMark(score, 1, full), "_");
    // The page text has a width too, in its own field, but the mark is given for full texts alone.
    EXPECT_EQ(FullTextUnderscoreMark(score, 1, page), "");
}

TEST_F(TextObjects, TextSpacesRoundTrip)
{
    const std::string coded = EncodeTextSpaces("a b");
    // The literal is split because b is also a hexadecimal digit: written in one piece, the escape
    // would swallow it and no longer mean 0x1E.
    EXPECT_EQ(coded, std::string("a\x1E" "b"));
    EXPECT_EQ(DecodeTextSpaces(coded), "a b");
    EXPECT_EQ(EncodeTextSpaces("abc"), "abc");
    EXPECT_EQ(DecodeTextSpaces("abc"), "abc");
}

// ---------------------------------------------------------------------------
// Chains

TEST_F(TextObjects, CountTextChainLinesCountsPiecesOnTheHead)
{
    MakeStaves(1);
    const int head = AddText(1, otPageText, "x");
    SetTextObjectText(score, 1, head, Pattern(25));
    Fill(1, 2);

    // The head gets the length of its chain, its continuations 0 and objects outside a chain 1.
    // The result here equals the sum of these: 3 + 0 + 0 + 1 + 1 = 5.
    EXPECT_EQ(CountTextChainLines(score.Stave(1)), 5);
    EXPECT_EQ(Obj(1, 1).spare, 3);
    EXPECT_EQ(Obj(1, 2).spare, 0);
    EXPECT_EQ(Obj(1, 3).spare, 0);
    EXPECT_EQ(Obj(1, 4).spare, 1);
    EXPECT_EQ(Obj(1, 5).spare, 1);
}

TEST_F(TextObjects, TextHasTopFlagMarksContinuationPieces)
{
    MakeStaves(1);
    const int head = AddText(1, otPageText, "x");
    SetTextObjectText(score, 1, head, Pattern(15));
    const int full = AddText(1, otFulltext, "y");
    // Marked by hand and linked to nothing: the flag alone decides the answer, not a place in a
    // chain.
    Obj(1, full).fulltext.fatt = ContinuationFlag;
    Fill(1, 1);

    EXPECT_FALSE(TextHasTopFlag(score, 1, head));
    EXPECT_TRUE(TextHasTopFlag(score, 1, 2));
    EXPECT_TRUE(TextHasTopFlag(score, 1, full));
    // The object after the full text is a note, for which the answer is false.
    EXPECT_FALSE(TextHasTopFlag(score, 1, full + 1));
}

TEST_F(TextObjects, ConvertingATextChainMakesOneFulltext)
{
    MakeStaves(1);
    const int head = AddText(1, otPageText, "x", 120, 45);
    // This reference is used again after the store and the conversion. That works because the head
    // keeps its slot while pieces are appended and while its type changes.
    TScoreObject& h = Obj(1, head);
    h.piece.font = 4;
    h.piece.tatt = 1u << tfImmobile;
    h.piece.emel = 17;
    h.role = trLyrics;
    h.align = taCentre;
    const std::string text = Pattern(25);
    SetTextObjectText(score, 1, head, text);

    EXPECT_EQ(ConvertTextChainToFulltext(score, 1, head), 0);

    EXPECT_EQ(h.typ, otFulltext);
    EXPECT_EQ(h.fulltext.fstr.str(), text);
    EXPECT_EQ(h.fulltext.flink, 0);
    EXPECT_EQ(h.fulltext.ffnt, 4);
    EXPECT_EQ(h.fulltext.fatt, 1u << tfImmobile);
    EXPECT_EQ(h.fulltext.fangle, 0);
    // The width passes through both calls unchanged, although the text has no trailing underscore.
    // The extender rule for storing a full text would have reset it to 0, so the conversion must
    // not apply that rule.
    EXPECT_EQ(h.fulltext.fmel, 17);
    EXPECT_EQ(Val(h.x), 120);
    EXPECT_EQ(Val(h.y), 45);
    EXPECT_EQ(h.role, trLyrics);
    EXPECT_EQ(h.align, taCentre);
    EXPECT_EQ(Obj(1, 2).typ, otNothing);
    EXPECT_EQ(Obj(1, 3).typ, otNothing);
}

TEST_F(TextObjects, ALongTextChainBecomesEightyCharacterPieces)
{
    MakeStaves(1);
    const int head = AddText(1, otPageText, "x");
    const std::string text = Pattern(255);
    SetTextObjectText(score, 1, head, text);
    // The 26 page text pieces occupy slots 1 to 26, which the conversion then has to work within.
    ASSERT_EQ(score.Stave(1).nobj, 26);

    UpdateTextChains(score, 1);

    EXPECT_EQ(JoinedObjectText(score, 1, head), text);
    const std::vector<int> chain = TextChainOf(score.Stave(1), head);
    ASSERT_EQ(chain.size(), 4u);
    // The new pieces take over the first slots of the old chain instead of being appended.
    EXPECT_EQ(chain, (std::vector<int>{1, 2, 3, 4}));
    for (std::size_t k = 1; k < chain.size(); ++k) {
        EXPECT_EQ(Obj(1, chain[k]).typ, otFulltext);
        EXPECT_EQ(Obj(1, chain[k]).fulltext.fatt, ContinuationFlag);
    }
    int nothing = 0;
    for (int i = 1; i <= score.Stave(1).nobj; ++i)
        nothing += Obj(1, i).typ == otNothing;
    // Of the 26 old slots four hold the full text, and the other 22 are left as Nothing.
    EXPECT_EQ(nothing, 22);
}

TEST_F(TextObjects, OnlyTextHeadsConvert)
{
    MakeStaves(1);
    const int head = AddText(1, otPageText, "x");
    SetTextObjectText(score, 1, head, Pattern(15));
    const int full = AddText(1, otFulltext, "y");
    const int header = AddText(1, otHeadertext, "z");

    // Each refusal gives -1. A header text is refused as well, even though it is stored in pieces
    // of 10 just like a page text.
    EXPECT_EQ(ConvertTextChainToFulltext(score, 1, 2), -1);   // a continuation piece
    EXPECT_EQ(ConvertTextChainToFulltext(score, 1, full), -1);
    EXPECT_EQ(ConvertTextChainToFulltext(score, 1, header), -1);
    EXPECT_EQ(Obj(1, 2).typ, otPageText);
    EXPECT_EQ(Obj(1, header).typ, otHeadertext);
}

TEST_F(TextObjects, ChainsThatLoopEndEveryWalk)
{
    MakeStaves(1);
    const int head = AddText(1, otPageText, "abc");
    const int piece = AddText(1, otPageText, "def");
    // Head and piece now point at each other, so neither has the link 0 that normally ends a walk.
    // A walk must stop at an object it has already visited.
    Obj(1, head).piece.link = std::uint8_t(piece);
    Obj(1, piece).piece.link = std::uint8_t(head);
    Obj(1, piece).piece.tatt = ContinuationFlag;

    EXPECT_EQ(TextChainOf(score.Stave(1), head), (std::vector<int>{head, piece}));
    EXPECT_EQ(CountTextChainLines(score.Stave(1)), 2);

    SetTextObjectText(score, 1, head, Pattern(15));
    // Storing 15 characters writes fresh links over the two objects, and the joined text shows
    // that neither piece is read twice.
    EXPECT_EQ(JoinedObjectText(score, 1, head), Pattern(15));

    EXPECT_EQ(ConvertTextChainToFulltext(score, 1, head), 0);
    EXPECT_EQ(Obj(1, head).fulltext.fstr.str(), Pattern(15));
    EXPECT_EQ(Obj(1, head).fulltext.flink, 0);
}

TEST_F(TextObjects, TrailingUnderscoresBecomeAnExtenderWidth)
{
    MakeStaves(1);
    const int lyric = AddText(1, otFulltext, "la___");
    Obj(1, lyric).role = trLyrics;
    const int page = AddText(1, otPageText, "ab_");
    const int dashes = AddText(1, otFulltext, "- __");
    const int title = AddText(1, otFulltext, "Op_");
    Obj(1, title).role = trTitle;
    const int header = AddText(1, otHeadertext, "hd_");

    // The mask holds one bit for each role to convert. The title is left alone because its role is
    // not in the mask, the header text because of its type, and "- __" although it is a full text
    // like the lyric.
    ConvertTextUnderscores(score, 1, (1u << trNotAllocated) | (1u << trLyrics));

    EXPECT_EQ(Obj(1, lyric).fulltext.fstr.str(), "la");
    // All five characters of "la___" are measured before the underscores go, so the width is 50
    // and not the 20 of the remaining "la".
    EXPECT_EQ(Obj(1, lyric).fulltext.fmel, 50);   // measured with the underscores
    EXPECT_EQ(Obj(1, page).piece.text.str(), "ab");
    EXPECT_EQ(Val(Obj(1, page).piece.emel), 30);
    EXPECT_EQ(Obj(1, dashes).fulltext.fstr.str(), "- __");
    EXPECT_EQ(Obj(1, dashes).fulltext.fmel, 0);
    EXPECT_EQ(Obj(1, title).fulltext.fstr.str(), "Op_");
    EXPECT_EQ(Obj(1, header).piece.text.str(), "hd_");
}

// ---------------------------------------------------------------------------
// Flags and attributes

TEST_F(TextObjects, FlagConversions)
{
    struct Case {
        std::uint8_t attributes, textFlags, textFlagsAfter;
    };
    // Attribute bits 0, 4 and 5 (0x31) correspond to text flag bits 0, 1 and 2 (0x07). The three
    // target bits are replaced and the rest kept: 0x31 into 0x88 gives 0x88 + 0x07 = 0x8F.
    const Case toText[] = {
        {0x31, 0x88, 0x8F},   // Global, Immobile, Transposable join Boxed and the continuation
        {0x00, 0xFF, 0xF8},   // clear attributes clear the three bits only
        {0xCE, 0x00, 0x00},   // other attributes do not reach the text flags
        {0x10, 0x00, 0x02},
    };
    for (const Case& c : toText) {
        std::uint8_t flags = c.textFlags;
        ObjectFlagsToTextFlags(c.attributes, flags);
        EXPECT_EQ(flags, c.textFlagsAfter) << int(c.attributes) << " " << int(c.textFlags);
    }
    struct Back {
        std::uint8_t textFlags, attributes, attributesAfter;
    };
    // The same mapping backwards: 0x07 into 0x42 sets 0x31 and keeps 0x42, giving 0x73, while 0x00
    // into 0xFF clears just those three bits, giving 0xCE.
    const Back toObject[] = {
        {0x07, 0x42, 0x73},
        {0x00, 0xFF, 0xCE},
        {0xF8, 0x00, 0x00},
        {0x04, 0x00, 0x20},
    };
    for (const Back& c : toObject) {
        std::uint8_t attributes = c.attributes;
        TextFlagsToObjectFlags(c.textFlags, attributes);
        EXPECT_EQ(attributes, c.attributesAfter) << int(c.textFlags) << " " << int(c.attributes);
    }
    // This form has no earlier value to merge with, so flags outside the three shared bits vanish:
    // 0x88 gives 0.
    EXPECT_EQ(TextFlagsAsObjectFlags(0xFF), 0x31);
    EXPECT_EQ(TextFlagsAsObjectFlags(0x02), 0x10);
    EXPECT_EQ(TextFlagsAsObjectFlags(0x88), 0x00);
}

TEST_F(TextObjects, DescribeSpecialAttributes)
{
    TScoreObject note;
    ClearObject(note);
    note.typ = otNote;
    note.set(oaLinestart);
    // Linestart is set, yet it does not count as special here, while AttributeNameList below does
    // name it.
    EXPECT_EQ(DescribeSpecialAttributes(note), "No special attributes");

    TScoreObject text;
    ClearObject(text);
    text.typ = otPageText;
    text.piece.tatt = 1u << tfImmobile;
    EXPECT_EQ(DescribeSpecialAttributes(text), "Special attributes: Immobile");
    // Immobile was set only in the text flags, but once the description has been made the object
    // reports it as an attribute too.
    EXPECT_TRUE(text.has(oaImmobile));

    TScoreObject full;
    ClearObject(full);
    full.typ = otFulltext;
    full.set(oaGlobal);
    full.set(oaInvisible);
    full.set(oaTemporary);
    full.fulltext.fatt = (1u << tfTransposable) | (1u << tfGlobal);
    // Global is set in both places and named once; Transposable comes from the text flags alone,
    // and Temporary is not mentioned.
    EXPECT_EQ(DescribeSpecialAttributes(full), "Special attributes: Global, Invisible, Transposable");

    EXPECT_EQ(AttributeNameList(0), "(None)");
    EXPECT_EQ(AttributeNameList(0x84), "Linestart, Indelible");
}

// ---------------------------------------------------------------------------
// Strings

TEST_F(TextObjects, TrailingCharacters)
{
    const ByteSet hyphen = MakeCharSet("-");
    struct Case {
        std::string text, collapsed, stripped;
    };
    // Stripping leaves at least one character, so "---" becomes "-". The collapsed results match
    // the stripped text with one hyphen put back whenever the text ended in one, which is why a
    // lone "-" grows to "--".
    const Case cases[] = {
        {"ab---", "ab-", "ab"}, {"---", "--", "-"}, {"-", "--", "-"},
        {"ab", "ab", "ab"},     {"", "", ""},       {"a-b", "a-b", "a-b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CollapseTrailingChars(c.text, hyphen), c.collapsed) << c.text;
        EXPECT_EQ(StripTrailingChars(c.text, hyphen), c.stripped) << c.text;
    }
}

TEST_F(TextObjects, SameStaveName)
{
    MakeStaves(4);
    score.Stave(1).sname = " Piano ";
    score.Stave(2).sname = "PIANO";
    score.Stave(3).sname = "Viola";
    // Outer spaces and letter case do not matter, and the order of the two staves makes no
    // difference.
    EXPECT_TRUE(SameStaveName(score, 1, 2));
    EXPECT_TRUE(SameStaveName(score, 2, 1));
    EXPECT_FALSE(SameStaveName(score, 1, 3));
    // Two empty names do not count as the same, not even for a stave compared with itself.
    EXPECT_FALSE(SameStaveName(score, 4, 4));   // no name
}

// ---------------------------------------------------------------------------
// Roles

namespace {

// Sets up two staves with fixed places and fonts for the classifier, which judges a text by where
// it stands, its font and its characters. Larger y is lower on the page, so y 460 lies above the
// second stave's 500 and y 560 below it.
class TextRoles : public TextObjects {
protected:
    void SetUp() override
    {
        TextObjects::SetUp();
        SetTextMetrics(nullptr);   // widths 0: a text's centre is its x
        MakeStaves(2);
        for (int s : {1, 2}) {
            score.Stave(s).minx = 0;
            score.Stave(s).maxx = 800;
        }
        score.Stave(1).sy = 200;
        score.Stave(1).miny = 100;
        score.Stave(2).sy = 500;
        score.Stave(2).miny = 400;
        score.FontTable[2] = TFont{"Times New Roman", 24, 0, 1};
        score.FontTable[3] = TFont{"Arial", 10, 0, 1};
        score.FontTable[4] = TFont{"Arial", 12, fsBold, 1};
        score.FontTable[5] = TFont{"Arial", 16, 0, 1};
    }
    int Full(int stave, const std::string& text, int font, int x, int y)
    {
        const int i = AddText(stave, otFulltext, text, x, y);
        Obj(stave, i).fulltext.ffnt = std::uint8_t(font);
        return i;
    }
};

} // namespace

TEST_F(TextRoles, ACentredImmobileHeadingAboveTheFirstStaveIsTheTitle)
{
    // Both texts are immobile and above the first stave. They differ in wording, in font size (24
    // against 10) and in distance from the stave's middle at x 400: 50 for the title, 200 for the
    // author.
    const int title = Full(1, "Sonata in G", 2, 350, 140);
    Obj(1, title).fulltext.fatt = 1u << tfImmobile;
    const int author = Full(1, "Music by Someone", 3, 600, 120);
    Obj(1, author).fulltext.fatt = 1u << tfImmobile;

    ClassifyStaveTexts(score, 1);

    EXPECT_EQ(Obj(1, title).role, trTitle);
    EXPECT_EQ(Obj(1, title).align, taCentre);
    EXPECT_EQ(Obj(1, author).role, trAuthor);
    EXPECT_EQ(Obj(1, author).align, taLeft);
}

TEST_F(TextRoles, RolesByPlaceFontAndCharacters)
{
    struct Case {
        const char* what;
        std::string text;
        int font;
        int y;
        std::uint8_t role;
        std::uint8_t align;
    };
    const Case cases[] = {
        {"copyright wins whatever else", std::string("\xA9 Allegro"), 4, 460, trCopyright, taLeft},
        {"a tempo word above the stave", "Allegro", 4, 460, trTempoWord, taLeft},
        {"a folded, upper-case tempo word", std::string("TR\xC8S VIF"), 3, 460, trTempoWord, taLeft},
        {"a metronome figure", "=120", 3, 460, trTempoValue, taLeft},
        {"a chord name", std::string("F\x1B") + "7", 5, 470, trChordName, taCentre},
        {"nothing positive", "xyz", 5, 300, trNotAllocated, taLeft},
        {"a footnote below the last stave", "see p. 2", 5, 560, trFootnotes, taLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the stave, so texts of the previous case cannot influence this one.
        score.Stave(2).nobj = 0;
        const int i = Full(2, c.text, c.font, 300, c.y);
        // No case expects right alignment, so a matching result must have been written by the
        // classifier.
        Obj(2, i).align = taRight;
        ClassifyStaveTexts(score, 2);
        EXPECT_EQ(Obj(2, i).role, c.role);
        EXPECT_EQ(Obj(2, i).align, c.align);
    }
}

TEST_F(TextRoles, SyllablesOnALineBelowTheStaveAreLyrics)
{
    for (bool extender : {true, false}) {
        SCOPED_TRACE(extender ? "with an underscore" : "without");
        score.Stave(2).nobj = 0;
        const int syllable = Full(2, extender ? "hi_" : "hi", 3, 300, 530);
        // Gives the syllable four neighbours at y 531, one pixel from its own 530, which still
        // counts as the same line.
        for (const char* other : {"la", "lo", "lu", "le"})
            Full(2, other, 3, 100, 531);

        ClassifyStaveTexts(score, 2);

        EXPECT_EQ(Obj(2, syllable).role, trLyrics);
        EXPECT_EQ(Obj(2, syllable).align, extender ? taLeft : taCentre);
    }
}

TEST_F(TextRoles, OnlyUnallocatedAndUnknownRolesAreClassified)
{
    const int kept = Full(2, "Allegro", 4, 300, 460);
    // A role that does not suit the text: the same "Allegro" with an unknown role becomes a tempo
    // word below, so keeping this one shows that the text was skipped.
    Obj(2, kept).role = trTempoValue;
    Obj(2, kept).align = taRight;
    const int unknown = Full(2, "Allegro", 4, 300, 460);
    Obj(2, unknown).role = 14;
    const int piece = Full(2, "Allegro", 4, 300, 460);
    Obj(2, piece).fulltext.fatt = ContinuationFlag;

    EXPECT_TRUE(AnyStaveHasUnclassifiedText(score));
    ClassifyAllTexts(score);

    EXPECT_EQ(Obj(2, kept).role, trTempoValue);
    EXPECT_EQ(Obj(2, kept).align, taRight);
    EXPECT_EQ(Obj(2, unknown).role, trTempoWord);
    EXPECT_EQ(Obj(2, piece).role, trNotAllocated);   // continuation pieces are not looked at
    // The skipped continuation piece still counts as unclassified, so this can remain true after
    // classifying everything. A loop that waits for it to turn false might not end.
    EXPECT_TRUE(StaveHasUnclassifiedText(score, 2));
    EXPECT_FALSE(StaveHasUnclassifiedText(score, 1));
}

TEST_F(TextRoles, ClassifierPieces)
{
    struct DigitCase {
        std::string text;
        int count;
    };
    // A character that does not belong in a tempo figure drops the count by a million, so it stays
    // far below zero however many digits are added. In "q = 96" the two digits after it still
    // count, giving -999998.
    const DigitCase digits[] = {{"=120", 3}, {"120", 3}, {"", 0}, {"q = 96", -1000000 + 2},
                                {"96 bpm", -1000000}};
    for (const DigitCase& c : digits)
        EXPECT_EQ(TempoDigitCount(c.text), c.count) << c.text;

    EXPECT_TRUE(HasSymbolCharacter("a+b"));
    EXPECT_TRUE(HasSymbolCharacter("x\\"));
    EXPECT_FALSE(HasSymbolCharacter("hello, world!"));
    for (const char* word : {"A", "I", "O", "a", "o", "ab"})
        EXPECT_FALSE(IsStrayLetter(word)) << word;
    // Case matters: "I" passes as a word while "i" is stray. An empty text counts as stray too.
    for (const char* stray : {"", "x", "i", "E"})
        EXPECT_TRUE(IsStrayLetter(stray)) << stray;
    EXPECT_TRUE(HasDigitAfterNonDigit("verse 2"));
    // A digit at the very start has no other character before it, so "2nd" does not qualify while
    // "verse 2" does.
    EXPECT_FALSE(HasDigitAfterNonDigit("2nd"));
    EXPECT_TRUE(LacksLowerChordLetters("Hmm"));
    EXPECT_FALSE(LacksLowerChordLetters("Cmaj"));
    EXPECT_TRUE(HasChordLetter("xG"));
    EXPECT_FALSE(HasChordLetter("Hm"));
}

TEST_F(TextRoles, CountsTextsOnALineAndNotesNearIt)
{
    Full(2, "a", 3, 100, 530);
    Full(2, "b", 3, 200, 532);
    Full(2, "c", 3, 300, 533);   // 3 away: another line
    const int piece = Full(2, "d", 3, 400, 530);
    Obj(2, piece).fulltext.fatt = ContinuationFlag;
    TScoreObject& note = Append(2, otNote, 100);
    // 9 above y 530 is near enough, 10 above y 531 is not.
    note.y = 521;

    // The texts at 530 and 532 count, as up to 2 pixels apart is one line. The continuation piece
    // at 530 is left out.
    EXPECT_EQ(CountTextsOnLine(score, 2, 530), 2);
    EXPECT_TRUE(NoteNearY(score, 2, 530));
    EXPECT_FALSE(NoteNearY(score, 2, 531));
}
