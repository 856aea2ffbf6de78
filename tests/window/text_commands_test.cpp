/*
 * Runs the text commands (style, font, centring, transposable flag, attribute dialog) against a
 * small score and checks the bytes they leave in the staves. A test adds texts, points the
 * commands at them through the focus or the selection held in the session, takes a byte image of
 * the staves, runs a command and reads the objects back. Edits that succeed mostly end in a helper
 * that undoes them and compares with the image, so the image must be taken after the setup and
 * just before the command. That helper also leaves the score as it was, which lets one test run
 * several commands from the same start.
 */
#include "window/text_commands.h"

#include "model/font_text.h"
#include "model/object_kinds.h"
#include "model/selection.h"
#include "model/object_queries.h"
#include "model/packing.h"
#include "model/recording_boxes.h"
#include "model/score_fixture.h"
#include "model/score_window.h"
#include "model/services.h"
#include "model/strings.h"
#include "model/text_objects.h"
#include "model/undo_ring.h"
#include "model/stave_bytes.h"
#include "support/field_value.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace textcmd;

namespace {

// Ten pixels a character.
class TenPerCharacter : public TextMetrics {
public:
    // The width ignores the font, so expected positions follow from the character count alone and
    // a font change never moves them.
    int TextWidth(const TFont&, std::string_view text) const override { return 10 * int(text.size()); }
};

std::vector<std::vector<std::uint8_t>> TakeImage(const Score& score) { return StaveBytes(score, 0); }

class TextCommandTest : public ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        // The metrics are installed globally by pointer and belong to this fixture, so TearDown
        // has to take them out again before the fixture is destroyed.
        SetTextMetrics(&metrics);
        UndoDepth = INT32_MAX;
        MakeStaves(3);
        AllocateStave(score, 0);
        // An undo step packs the current stave: an empty one, packed
        // already, so that every byte the step restores can be compared.
        PackStave(score, session, 3, true);
        // The tests put their texts on staves 0 to 2 and leave this one empty.
        session.CurStave = 3;
        // The three slots differ in name, size and style, so a result shows which slot it came
        // from. Slot 2 is plain and slot 3 italic, which the style tests rely on.
        score.FontTable[1] = TFont{"Courier New", 8, fsBold, 1};
        score.FontTable[2] = TFont{"Arial", 12, 0, 1};
        score.FontTable[3] = TFont{"Times New Roman", 14, fsItalic, 1};
        UndoOpen();
        // Comes last, so that a modified window later on is the work of the command and not of
        // this setup.
        window.SetModified(false);
    }
    void TearDown() override
    {
        UndoClose();
        SetTextMetrics(nullptr);
        ScoreTest::TearDown();
    }

    // A full text (type 22) or a page text piece with its text stored.
    int AddText(int stave, TObjectType type, const std::string& text, int font, int x = 100)
    {
        TScoreObject& o = Append(stave, type, x);
        o.y = 50;
        // Objects count from 1, so nobj is the index of the one just appended. It is read before
        // the text is stored, because a long text adds continuation pieces behind its head and
        // nobj would then name the last piece.
        const int i = score.Stave(stave).nobj;
        if (type == otFulltext)
            o.fulltext.ffnt = std::uint8_t(font);
        else
            o.piece.font = std::uint8_t(font);
        SetTextObjectText(score, stave, i, EncodeTextSpaces(text));
        return i;
    }
    void Select(std::initializer_list<TSelectionEntry> entries)
    {
        // Entry 0 is a placeholder: the selected objects start at index 1, and SelectionCount
        // leaves the placeholder out.
        session.Selection.assign(1, TSelectionEntry{});
        for (const TSelectionEntry& e : entries)
            session.Selection.push_back(e);
        session.SelectionCount = std::int32_t(entries.size());
    }
    void Focus(int stave, int object)
    {
        session.FocusStave = stave;
        session.FocusObject = object;
    }
    TScoreObject& Obj(int stave, int object) { return score.Stave(stave).objects[object]; }
    // Goes through the object's own font index, so after a command it follows the text to
    // whichever slot it now uses. TextBytesOf finds that index for full texts and page pieces
    // alike.
    const TFont& FontOf(int stave, int object) { return score.FontTable[*TextBytesOf(Obj(stave, object)).font]; }

    // The command changed the score once: undone, every byte is back.
    void ExpectOneUndoableEdit(const std::vector<std::vector<std::uint8_t>>& before)
    {
        // Expects the repaint list to have been empty before the command. Afterwards the undo ring
        // is drained and the score is back at the image, so the next step of a test starts from
        // the original texts.
        EXPECT_TRUE(window.Modified());
        EXPECT_EQ(window.repaints.size(), 1u);
        // Without this check a command that changed nothing would pass the comparison after the
        // undo.
        EXPECT_NE(StaveBytes(score, 0), before);
        while (UndoCount > 0)
            Undo(score, session);
        EXPECT_EQ(FirstDifference(StaveBytes(score, 0), before), "none");
    }

    // "stave s, byte b" of the first byte that differs.
    static std::string FirstDifference(const std::vector<std::vector<std::uint8_t>>& a,
                                       const std::vector<std::vector<std::uint8_t>>& b)
    {
        // Gives the first differing place as text, so a failed expectation names one byte instead
        // of printing whole staves. The stave number is the position within the two images.
        if (a.size() != b.size())
            return "stave count";
        for (std::size_t s = 0; s < a.size(); ++s)
            for (std::size_t i = 0; i < a[s].size(); ++i)
                if (a[s][i] != b[s][i])
                    return "stave " + std::to_string(s) + ", byte " + std::to_string(i);
        return "none";
    }

    RepaintRecorder window{session};
    TenPerCharacter metrics;
};

} // namespace

TEST_F(TextCommandTest, StyleTogglesReachTheFocusTextOrEverySelectedText)
{
    const int a = AddText(1, otFulltext, "Allegro", 2);
    const int b = AddText(1, otPageText, "Title", 3);
    // The index the note will get, worked out before it is appended.
    const int note = score.Stave(1).nobj + 1;
    Append(1, otNote, 300);
    const int c = AddText(2, otFulltext, "la", 2);

    // One text in hand: the focus text alone.
    Focus(1, a);
    Select({{1, std::uint8_t(a)}});
    auto before = TakeImage(score);
    // Style number 0 toggles bold; number 1, used further down, toggles italic.
    ASSERT_TRUE(ToggleTextStyle(score, session, 0));
    EXPECT_EQ(FontOf(1, a).name, "Arial");
    EXPECT_EQ(FontOf(1, a).style, fsBold);
    // This text shares font slot 2 with the first one. Its style stays 0 only if the command gives
    // the changed text another slot instead of rewriting the shared one.
    EXPECT_EQ(FontOf(2, c).style, 0);
    ExpectOneUndoableEdit(before);

    // Several selected: every text among them, the note left alone.
    window.repaints.clear();
    Select({{1, std::uint8_t(a)}, {1, std::uint8_t(b)}, {1, std::uint8_t(note)}, {2, std::uint8_t(c)}});
    before = TakeImage(score);
    ASSERT_TRUE(ToggleTextStyle(score, session, 1));
    // Italic alone, without bold, because the first edit has been undone. Each text is toggled
    // from its own style: the two plain ones become italic and the italic one plain.
    EXPECT_EQ(FontOf(1, a).style, fsItalic);
    EXPECT_EQ(FontOf(1, b).style, 0);   // it was italic
    EXPECT_EQ(FontOf(2, c).style, fsItalic);
    // Texts that come to share a font share its slot.
    EXPECT_EQ(Obj(1, a).fulltext.ffnt, Obj(2, c).fulltext.ffnt);
    ExpectOneUndoableEdit(before);
}

TEST_F(TextCommandTest, NothingInHandChangesNothing)
{
    Append(1, otNote, 300);
    // The focus is on an object, but on a note, and the selection is empty, so neither route leads
    // to a text.
    Focus(1, 1);
    Select({});
    window.repaints.clear();
    EXPECT_FALSE(ToggleTextStyle(score, session, 0));
    EXPECT_FALSE(SetTextsFont(score, session, TFont{"Arial", 10, 0, 1}));
    EXPECT_FALSE(CentreFocusText(score, session, 600));
    EXPECT_FALSE(ApplyTextAttributes(score, session, {}));
    EXPECT_FALSE(window.Modified());
    EXPECT_EQ(UndoCount, 0);
    EXPECT_TRUE(window.repaints.empty());
}

TEST_F(TextCommandTest, ANewFontKeepsThePartsTheDialogCouldNotOffer)
{
    const int a = AddText(1, otFulltext, "one", 2);
    const int b = AddText(1, otFulltext, "two", 3);
    Select({{1, std::uint8_t(a)}, {1, std::uint8_t(b)}});
    // The parts to keep are given in the order name, size, style, followed by the font expected
    // for each of the two texts.
    struct Case {
        TFontParts keep;
        TFont a;
        TFont b;
    };
    const TFont chosen{"Georgia", 20, fsUnderline, 1};
    // The second case keeps only the size: Arial 12 becomes Georgia 12 and Times New Roman 14
    // becomes Georgia 14, both underlined. The third keeps name and style, so only the size 20 is
    // taken from the chosen font and the second text stays italic.
    const Case cases[] = {
        {{}, chosen, chosen},
        {{false, true, false}, {"Georgia", 12, fsUnderline, 1}, {"Georgia", 14, fsUnderline, 1}},
        {{true, false, true}, {"Arial", 20, 0, 1}, {"Times New Roman", 20, fsItalic, 1}},
    };
    for (const Case& c : cases) {
        // Taken anew for each case; the previous one has been undone, so the texts are in Arial 12
        // and Times New Roman 14 again.
        const auto before = TakeImage(score);
        window.repaints.clear();
        ASSERT_TRUE(SetTextsFont(score, session, chosen, c.keep));
        EXPECT_TRUE(SameFont(FontOf(1, a), c.a)) << FontShortDescription(FontOf(1, a));
        EXPECT_EQ(FontOf(1, a).size, c.a.size);
        EXPECT_TRUE(SameFont(FontOf(1, b), c.b)) << FontShortDescription(FontOf(1, b));
        EXPECT_EQ(FontOf(1, b).size, c.b.size);
        ExpectOneUndoableEdit(before);
    }
}

TEST_F(TextCommandTest, CentringPutsTheWholeTextInTheMiddleOfThePage)
{
    // Eleven characters in two pieces of a page text: 110 pixels wide.
    const int head = AddText(1, otPageText, "Sonata in G", 2, 40);
    // Makes sure the text really was split. With a single piece the test could not tell the width
    // of the whole text from the width of its head.
    ASSERT_NE(Obj(1, head).piece.link, 0);
    Focus(1, head);
    Select({{1, std::uint8_t(head)}});
    const auto before = TakeImage(score);
    ASSERT_TRUE(CentreFocusText(score, session, 601));
    // Moved past its continuation piece, the head is found again on its
    // packed stave.
    int centred = 0;
    // The old index may now belong to another object, so the head is looked up by what it is: a
    // page text that is not a continuation. There is only one on this stave.
    for (int i = 1; i <= score.Stave(1).nobj; ++i)
        if (Obj(1, i).typ == otPageText && !IsContinuationPiece(Obj(1, i)))
            centred = i;
    ASSERT_NE(centred, 0);
    // 601 - 110 is 491, and halving it in integers gives 245. The odd page width fixes the
    // rounding downwards.
    EXPECT_EQ(Val(Obj(1, centred).x), (601 - 110) / 2);
    ExpectOneUndoableEdit(before);
}

// The text's flag and the object's attribute turn together, on and off:
// a later pack, which joins them, finds nothing to change and never turns
// the flag back on.
TEST_F(TextCommandTest, TTurnsTheTransposableAttributeWithTheFlagSoThatPackingKeepsIt)
{
    struct Case {
        int stave;
        TObjectType type;
    };
    // The types go on separate staves, so each text is the only object on its stave and its index
    // holds through the packing.
    for (const Case c : {Case{1, otPageText}, Case{2, otFulltext}}) {
        SCOPED_TRACE(int(c.type));
        const int head = AddText(c.stave, c.type, "Dolce", 2);
        // Packed before the first toggle, so that the pack after it has nothing left to tidy and
        // any difference comes from the flag or the attribute.
        PackStave(score, session, c.stave, true);
        Focus(c.stave, head);
        // A new text starts with the flag off, so the first toggle turns it on and the second off.
        // The second is the critical one: an attribute left on would bring the flag back at the
        // next pack.
        for (const bool on : {true, false}) {
            ASSERT_TRUE(ToggleFocusTextTransposable(score, session));
            // tfTransposable is a bit number, not a mask, hence the shift.
            EXPECT_EQ(((*TextBytesOf(Obj(c.stave, head)).flags >> tfTransposable) & 1) != 0, on);
            EXPECT_EQ(Obj(c.stave, head).has(oaTransposable), on);
            const auto edited = StaveBytes(score, 1);
            PackStave(score, session, c.stave, true);
            EXPECT_EQ(FirstDifference(StaveBytes(score, 1), edited), "none");
        }
    }
}

TEST_F(TextCommandTest, TFlipsTheTransposableFlagOfPageAndFullTextsOnly)
{
    struct Case {
        TObjectType type;
        bool flips;
    };
    for (const Case c : {Case{otPageText, true}, Case{otFulltext, true}, Case{otHeadertext, false}}) {
        SCOPED_TRACE(int(c.type));
        const int head = AddText(1, c.type, "Dolce", 2);
        Focus(1, head);
        const std::uint8_t flags = *TextBytesOf(Obj(1, head)).flags;
        const auto before = TakeImage(score);
        window.repaints.clear();

        EXPECT_EQ(ToggleFocusTextTransposable(score, session), c.flips);

        if (c.flips) {
            // Compares the whole byte, so the other flags must have stayed as they were.
            EXPECT_EQ(*TextBytesOf(Obj(1, head)).flags, flags ^ (1u << tfTransposable));
            ExpectOneUndoableEdit(before);
        } else {
            EXPECT_EQ(FirstDifference(StaveBytes(score, 0), before), "none");
            EXPECT_EQ(UndoCount, 0);
        }
    }
}

TEST_F(TextCommandTest, PresetsShowWhatTheTextsShareAndNoChangeWhereTheyDiffer)
{
    const int a = AddText(1, otFulltext, "Allegro ma non troppo", 2);
    const int b = AddText(1, otPageText, "Sonata in G", 3);
    // Full texts keep their flags in fatt and page pieces in tatt, with the same bit numbers.
    Obj(1, a).fulltext.fatt = std::uint8_t(1u << tfBoxed | 1u << tfGlobal);
    Obj(1, b).piece.tatt = std::uint8_t(1u << tfBoxed);
    Obj(1, a).fulltext.fmel = 30;
    Obj(1, a).role = trTempoWord;
    Obj(1, b).role = trTitle;
    Obj(1, a).align = taCentre;
    Obj(1, b).align = taCentre;

    Select({{1, std::uint8_t(a)}, {1, std::uint8_t(b)}});
    TTextAttributePresets p = TextAttributePresets(score, session);
    // A flag reads 1 when it is on in both texts, 0 when it is off in both and 2 when they differ.
    // Both are boxed, only the first is global, and neither is immobile or transposable.
    EXPECT_EQ(p.boxed, 1);
    EXPECT_EQ(p.global, 2);
    EXPECT_EQ(p.immobile, 0);
    EXPECT_EQ(p.transposable, 0);
    EXPECT_EQ(p.role, trNoChange);
    EXPECT_EQ(p.align, taCentre);
    // The first line ends in an underscore because that text has an extender length (fmel is 30);
    // the second has none.
    EXPECT_EQ(p.lines, (std::vector<std::string>{"Allegro ma non troppo_", "Sonata in G"}));
    ASSERT_TRUE(p.font);
    // The texts use different fonts, and the preset is that of the first one selected.
    EXPECT_EQ(p.font->name, "Arial");

    // One text: its own values.
    Select({});
    Focus(1, b);
    p = TextAttributePresets(score, session);
    EXPECT_EQ(p.global, 0);
    EXPECT_EQ(p.role, trTitle);
    EXPECT_EQ(p.lines, (std::vector<std::string>{"Sonata in G"}));
}

TEST_F(TextCommandTest, UnchangedAnswersLeaveEveryByteAlone)
{
    const int a = AddText(1, otFulltext, "Allegro ma non troppo", 2);
    const int b = AddText(1, otHeadertext, "Sonata in G", 3);
    Obj(1, a).role = trTempoWord;
    Obj(1, b).role = trTitle;
    Obj(1, a).align = taLeft;
    Obj(1, b).align = taRight;
    Obj(1, a).fulltext.fmel = 30;
    Select({{1, std::uint8_t(a)}, {1, std::uint8_t(b)}});
    const TTextAttributePresets p = TextAttributePresets(score, session);

    // The answers of a dialog confirmed as it opened: mixed role and
    // alignment stay "No change", never the bytes of an empty list.
    TTextAttributeAnswers answers;
    // The first line carries the underscore that stands for the extender, so writing it back must
    // neither add a character to the text nor change fmel. The flags and the font keep the
    // defaults of the answers, which ask for no change.
    answers.lines = p.lines;
    answers.role = p.role;
    answers.align = p.align;
    const auto before = TakeImage(score);
    EXPECT_FALSE(ApplyTextAttributes(score, session, answers));
    EXPECT_EQ(TakeImage(score), before);
    EXPECT_EQ(UndoCount, 0);
    EXPECT_FALSE(window.Modified());
}

TEST_F(TextCommandTest, AnswersWriteTextsFlagsRoleAlignmentAndFont)
{
    const int a = AddText(1, otFulltext, "Allegro", 2);
    const int b = AddText(2, otPageText, "Page", 3);
    Obj(1, a).role = trTempoWord;
    Obj(2, b).piece.tatt = std::uint8_t(1u << tfGlobal);
    // Set beside the flag in tatt, as the two belong together; the answer 0 for global must clear
    // both.
    Obj(2, b).set(oaGlobal);
    Select({{1, std::uint8_t(a)}, {2, std::uint8_t(b)}});

    TTextAttributeAnswers answers;
    answers.lines = {"Andante con moto", "Page one"};
    // The flag answers use the values of the presets: 1 turns a flag on, 0 turns it off and 2
    // leaves it as it is in each text.
    answers.transposable = 1;
    answers.global = 0;
    answers.immobile = 2;
    answers.boxed = 1;
    answers.role = trFootnotes;
    answers.align = taRight;
    answers.font = TFont{"Georgia", 16, fsBold, 1};
    const auto before = TakeImage(score);
    ASSERT_TRUE(ApplyTextAttributes(score, session, answers));

    EXPECT_EQ(JoinedObjectText(score, 1, a), EncodeTextSpaces("Andante con moto"));
    EXPECT_EQ(JoinedObjectText(score, 2, b), EncodeTextSpaces("Page one"));
    EXPECT_EQ(Obj(1, a).fulltext.fatt, std::uint8_t(1u << tfTransposable | 1u << tfBoxed));
    // The global bit this text began with is gone, and the two flags answered with 1 have been
    // added.
    EXPECT_EQ(Obj(2, b).piece.tatt, std::uint8_t(1u << tfTransposable | 1u << tfBoxed));
    // The object's own attributes follow the text's.
    EXPECT_TRUE(Obj(1, a).has(oaTransposable));
    EXPECT_FALSE(Obj(1, a).has(oaGlobal));
    EXPECT_FALSE(Obj(2, b).has(oaGlobal));
    for (const TTextRef t : {TTextRef{1, a}, TTextRef{2, b}}) {
        EXPECT_EQ(Obj(t.stave, t.object).role, trFootnotes);
        EXPECT_EQ(Obj(t.stave, t.object).align, taRight);
        EXPECT_EQ(FontOf(t.stave, t.object).name, "Georgia");
    }
    ExpectOneUndoableEdit(before);
}

// Headers and footers live on the page-level stave 0: every command on them
// is undone byte for byte, stave 0 included.
TEST_F(TextCommandTest, HeaderAndFooterEditsAreUndoneByteForByte)
{
    // The commands are stored as callables bound to the fixture, so one loop can put them through
    // the same steps.
    struct Case {
        const char* what;
        TObjectType type;
        std::function<bool()> command;
    };
    const Case cases[] = {
        {"header style", otHeadertext, [this] { return ToggleTextStyle(score, session, 0); }},
        {"footer font", otFootertext, [this] { return SetTextsFont(score, session, TFont{"Georgia", 20, 0, 1}); }},
        {"header centred", otHeadertext, [this] { return CentreFocusText(score, session, 601); }},
        {"footer text, longer",
         otFootertext,
         [this] {
             TTextAttributeAnswers answers;
             // 25 characters in place of 6: the footer grows from one piece to three, and the undo
             // has to take the added objects away again.
             answers.lines = {"Page %p of %n, printed %d"};
             answers.boxed = 1;
             return ApplyTextAttributes(score, session, answers);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The texts of earlier cases stay on stave 0, so the index comes from AddText and the
        // image is taken after the new text is in.
        const int head = AddText(0, c.type, "Sonata", 2, 40);
        Focus(0, head);
        // An empty selection makes the commands work on the focus text.
        Select({});
        const auto before = TakeImage(score);
        window.repaints.clear();
        // The previous case left the window marked as modified, which would hide a command that
        // fails to mark it.
        window.SetModified(false);

        ASSERT_TRUE(c.command());

        ExpectOneUndoableEdit(before);
    }
}

// A new text that no longer fits its stave refuses the whole edit: no text
// is cut short, no other text or flag changes, nothing is left to undo.
TEST_F(TextCommandTest, ATextThatDoesNotFitItsStaveRefusesTheEdit)
{
    // Collects the messages, so that the warning can be counted and read below.
    RecordingMessageBoxes boxes;
    const int a = AddText(2, otFulltext, "Allegro", 2);
    // Fills stave 1 up to one object below the limit; the page text, a single piece, then takes
    // the last place.
    for (int k = score.Stave(1).nobj; k < AddLimit - 1; ++k)
        Append(1, otNote, 10 + k);
    const int b = AddText(1, otPageText, "Page", 3);
    ASSERT_EQ(score.Stave(1).nobj, AddLimit);
    // The text that fits comes first. If the command wrote texts one after another, stave 2 would
    // already be changed when stave 1 turns out to be full.
    Select({{2, std::uint8_t(a)}, {1, std::uint8_t(b)}});

    TTextAttributeAnswers answers;
    // The second line has 21 characters and needs three pieces, two more than the full stave has
    // room for.
    answers.lines = {"Andante", "Page one of the score"};
    answers.boxed = 1;
    answers.font = TFont{"Georgia", 16, fsBold, 1};
    const auto before = TakeImage(score);

    EXPECT_FALSE(ApplyTextAttributes(score, session, answers));

    EXPECT_EQ(FirstDifference(StaveBytes(score, 0), before), "none");
    EXPECT_EQ(UndoCount, 0);
    EXPECT_FALSE(window.Modified());
    ASSERT_EQ(boxes.texts(MessageKind::Warning).size(), 1u);
    EXPECT_NE(boxes.texts(MessageKind::Warning)[0].find(LoadStr(kMsgStaveTooFullForText)), std::string::npos);
}

TEST_F(TextCommandTest, NamesOfAlignmentsAndRoles)
{
    struct Case {
        int value;
        int terminology;
        const char* alignment;
        const char* role;
    };
    // The terminology value changes only the spelling, Centre or Center. A number without a name
    // is returned as its digits: 13 is unknown as an alignment but is a role, and 255 is neither.
    const Case cases[] = {
        {0, 0, "Left", "Not allocated"},  {1, 0, "Centre", "Lyrics"},     {1, 1, "Center", "Lyrics"},
        {3, 0, "No change", "Author/Composer"}, {4, 0, "Nothing", "Tempo word"}, {13, 0, "13", "Repeat num"},
        {255, 0, "255", "255"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AlignmentName(c.value, std::uint8_t(c.terminology)), c.alignment) << c.value;
        EXPECT_EQ(RoleName(c.value), c.role) << c.value;
    }
}

TEST_F(TextCommandTest, FactsOfATextForTheInformationWindow)
{
    const int head = AddText(0, otHeadertext, "Sonata in G major", 3);
    Obj(0, head).piece.tatt = std::uint8_t(1u << tfGlobal | 1u << tfBoxed);
    Obj(0, head).role = trTitle;
    Obj(0, head).align = taCentre;
    // The last argument is the terminology, and 0 gives the spelling "Centre" expected below.
    const TTextFacts facts = TextFacts(score, 0, head, 0);
    EXPECT_EQ(facts.text, EncodeTextSpaces("Sonata in G major"));
    // The name carries the style as a letter in brackets, and the size is reported separately.
    EXPECT_EQ(facts.fontName, "Times New Roman (I)");
    EXPECT_EQ(facts.fontSize, 14);
    EXPECT_EQ(facts.attributes, ObjectFlagsText(std::uint8_t(1u << tfGlobal | 1u << tfBoxed)));
    EXPECT_EQ(facts.role, trTitle);
    EXPECT_EQ(facts.alignment, "Centre");
    EXPECT_EQ(facts.objectCount, 2);   // 17 characters in pieces of 10
}
