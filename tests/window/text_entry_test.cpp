// Text entry without a window: what typing, Backspace, word ends, hyphens,
// extenders and storing do to the provisional text and to the stave, with
// every character 10 pixels wide and every line 12 high.
#include "model/score_fixture.h"

#include "model/frame.h"
#include "model/messages.h"
#include "model/object_queries.h"
#include "model/recording_boxes.h"
#include "model/score_window.h"
#include "model/services.h"
#include "model/strings.h"
#include "model/text_objects.h"
#include "model/undo_ring.h"
#include "support/field_value.h"
#include "window/edit_state.h"
#include "window/text_entry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

class TenByTwelve : public TextMetrics {
public:
    int TextWidth(const TFont&, std::string_view text) const override { return 10 * int(text.size()); }
    int TextHeight(const TFont&, std::string_view) const override { return 12; }
};

// A view of the page of `window`.
class ViewRecorder : public TextEntryView {
public:
    explicit ViewRecorder(const ScoreWindow& window) : window_(window) {}
    void TypedTextChanged() override { ++changes; }
    void FollowCaret(const Point& caret) override { followed.push_back(caret); }
    void TypedFontChanged() override { ++fontChanges; }
    Rect TextArea() const override { return Rect{0, 0, window_.PageImageWidth(), window_.PageImageHeight()}; }
    TEditState& Edit() override { return edit; }
    int changes = 0;
    int fontChanges = 0;
    std::vector<Point> followed;
    // The view's own editing state, the text being typed in it.
    TEditState edit;

private:
    const ScoreWindow& window_;
};

class TextEntryTest : public ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        settings_.DefaultTextFont = TFont{"Liberation Serif", 12, 0, 1};
        ResetEditState(view_.edit, settings_);
        SetTextMetrics(&metrics_);
        savedFonts_ = score.FontTable;
        UndoDepth = 100;
        UndoOpen();
        MakeOneStave(200, 25, 700);
        AllocateStave(score, 0);
        session.CurStave = 1;
        session.Window().SetModified(false);
        session.EditMode = emText;
        session.PrevEditMode = emMusic;
    }
    void TearDown() override
    {
        UndoClose();
        SetTextMetrics(nullptr);
        score.FontTable = savedFonts_;
        session.Window().SetModified(false);
        ResetEditState(view_.edit, settings_);
        session.EditMode = emMusic;
        ScoreTest::TearDown();
    }

    void Begin(Point caret = {100, 180}, TTextPlace place = TTextPlace::Stave) { BeginTextEntry(view_.edit, caret, place, settings_); }
    void Type(const std::string& text)
    {
        for (char c : text)
            TypeTextCharacter(score, session, view_, static_cast<unsigned char>(c));
    }
    void AddNote(int x, int y = 200, bool rest = false)
    {
        TScoreObject& n = Append(1, otNote, x);
        n.y = y;
        n.sy = 20;
        n.note.rest = rest;
    }
    std::string TextAt(int stave, int i) { return JoinedObjectText(score, stave, i); }
    // The text heads of the stave, left to right as packing leaves them.
    std::vector<const TScoreObject*> Texts(int stave)
    {
        std::vector<const TScoreObject*> heads;
        for (int i = 1; i <= score.Stave(stave).nobj; ++i) {
            const TScoreObject& o = score.Stave(stave).objects[i];
            if (IsTextPieceType(o.typ) && !IsContinuationPiece(o))
                heads.push_back(&o);
        }
        return heads;
    }

    ScoreWindow window_{session};
    TenByTwelve metrics_;
    ViewRecorder view_{window_};
    RecordingMessageBoxes boxes_;
    std::array<TFont, FontTableSize> savedFonts_;
    FrameSettings settings_;
};

TEST_F(TextEntryTest, PlainWordsAreStoredWhereTheyWereShown)
{
    for (int k = 0; k < 10; ++k)
        AddNote(30 + 2 * k);
    struct Case {
        const char* name;
        std::string typed;
        std::vector<std::string> words;
        std::vector<int> xs;
    };
    const Case cases[] = {
        {"three words", "Hello big world", {"Hello", "big", "world"}, {100, 160, 200}},
        {"a hard space joins two", std::string("Hello big") + TextSpace + "world", {"Hello", std::string("big") + TextSpace + "world"}, {100, 160}},
        {"runs of spaces are one break", "Hello   big", {"Hello", "big"}, {100, 180}},
        // Spaces before the first word count for nothing: it goes to the
        // line's left end.
        {"leading spaces", "  Hello big", {"Hello", "big"}, {100, 180}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        score.Stave(1).nobj = 10;
        Begin();
        Type(c.typed);
        EXPECT_EQ(view_.edit.text.caret.x, 100 + 10 * int(c.typed.size()));
        ASSERT_TRUE(StoreTypedText(score, session, view_, false));
        const std::vector<const TScoreObject*> texts = Texts(1);
        ASSERT_EQ(texts.size(), c.words.size());
        EXPECT_EQ(score.Stave(1).nobj, 10 + int(c.words.size()));
        for (std::size_t k = 0; k < texts.size(); ++k) {
            EXPECT_EQ(texts[k]->typ, otFulltext);
            EXPECT_EQ(texts[k]->fulltext.fstr.str(), c.words[k]);
            EXPECT_EQ(Val(texts[k]->x), c.xs[k]);
            EXPECT_EQ(Val(texts[k]->y), 180 - 12);
            EXPECT_EQ(texts[k]->sy, 254);
            EXPECT_EQ(texts[k]->role, trNotAllocated);
            EXPECT_EQ(score.FontTable[texts[k]->fulltext.ffnt].name, "Liberation Serif");
        }
        EXPECT_EQ(session.EditMode, emText);   // not complete: text mode goes on
    }
}

TEST_F(TextEntryTest, LongWordsAndPageTextsAreChainedInPieces)
{
    struct Case {
        const char* name;
        int stave;
        TTextPlace place;
        int length;
        std::uint8_t type;
        std::vector<int> pieces;
    };
    const Case cases[] = {
        {"a 200-character word on a score stave", 1, TTextPlace::Stave, 200, otFulltext, {80, 80, 40}},
        {"a 25-character footer", 0, TTextPlace::Footer, 25, otFootertext, {10, 10, 5}},
        {"a 12-character header", 0, TTextPlace::Header, 12, otHeadertext, {10, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        score.Stave(0).nobj = 0;
        score.Stave(1).nobj = 0;
        session.CurStave = 1;   // page text goes to the page stave whatever is current
        Begin({400, 300}, c.place);
        std::string word;
        for (int k = 0; k < c.length; ++k)
            word += char('a' + k % 26);
        Type(word);
        ASSERT_TRUE(StoreTypedText(score, session, view_, false));
        const TStave& st = score.Stave(c.stave);
        ASSERT_EQ(st.nobj, int(c.pieces.size()));
        const std::vector<const TScoreObject*> heads = Texts(c.stave);
        ASSERT_EQ(heads.size(), 1u);
        const int head = int(heads[0] - st.objects);
        EXPECT_EQ(Val(heads[0]->x), 400);   // where the caret stood when typing began
        EXPECT_EQ(Val(heads[0]->y), 300 - 12);
        const std::vector<int> chain = TextChainOf(st, head);
        ASSERT_EQ(chain.size(), c.pieces.size());
        for (std::size_t k = 0; k < chain.size(); ++k) {
            const TScoreObject& o = st.objects[chain[k]];
            EXPECT_EQ(o.typ, c.type);
            const std::string own = o.typ == otFulltext ? o.fulltext.fstr.str() : o.piece.text.str();
            EXPECT_EQ(int(own.size()), c.pieces[k]);
            EXPECT_EQ(TextFlagsOf(o) & ContinuationFlag, k == 0 ? 0 : ContinuationFlag);
            if (c.stave == 0) {
                EXPECT_TRUE(TextFlagsOf(o) & (1u << tfGlobal));   // page text is always global
        }
        EXPECT_EQ(TextLinkOf(st.objects[chain.back()]), 0);
            }
        EXPECT_EQ(TextAt(c.stave, head), word);
    }
}

TEST_F(TextEntryTest, LyricSyllablesGoUnderTheNotesWithHyphensBetween)
{
    AddNote(100, 210);
    AddNote(200, 230);   // the lowest note sets the line
    AddNote(250, 200, true);   // rests are skipped
    AddNote(300, 200);
    AddNote(400, 200);
    Begin();
    StartLyrics(score, session, view_);
    const TTextEntry& s = view_.edit.text;
    EXPECT_TRUE(s.lyrics);
    // Under the first note, 20 below the lowest note plus a line.
    EXPECT_EQ(s.caret, (Point{100, 230 + 20 + 12 + 12}));
    const int y = s.caret.y - 12;

    Type("lo");
    EXPECT_EQ(s.caret.x, 100 + 10);   // centred on the note while typed
    Type("-");                        // the hyphen itself goes to the right
    EXPECT_EQ(s.caret.x, 200);        // the word went in; on to the next note
    EXPECT_TRUE(s.buffer.empty());
    Type("ve ");
    EXPECT_EQ(s.caret.x, 300);
    Type(" ");                        // an empty word: one note further on
    EXPECT_EQ(s.caret.x, 400);

    const std::vector<const TScoreObject*> texts = Texts(1);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0]->fulltext.fstr.str(), "lo");
    EXPECT_EQ(Val(texts[0]->x), 100 - 10);   // "lo" centred on the note, "-" after it
    EXPECT_EQ(texts[1]->fulltext.fstr.str(), "-");
    // The word-ending Space counts half its width into the centring of "ve".
    EXPECT_EQ(texts[2]->fulltext.fstr.str(), "ve");
    EXPECT_EQ(texts[2]->x, 200 + 15 - 20);
    // Midway between the end of "lo" (90 + 20) and the start of "ve".
    EXPECT_EQ(Val(texts[1]->x), (90 + 20 + texts[2]->x - 10) / 2);
    for (const TScoreObject* t : texts) {
        EXPECT_EQ(t->role, trLyrics);
        EXPECT_EQ(Val(t->y), y);
    }
    EXPECT_EQ(s.session.size(), 3u);
    EXPECT_TRUE(session.Window().Modified());
}

TEST_F(TextEntryTest, ALoneHyphenIsNeverPairedAndAnExtenderNeedsANoteAfterIt)
{
    AddNote(100);
    AddNote(200);
    Begin();
    StartLyrics(score, session, view_);
    Type("-");     // a lone "-" stays a syllable of its own
    Type("la_");   // no note after 200: only the "_" typed
    EXPECT_EQ(view_.edit.text.buffer, "la_");
    StoreTypedText(score, session, view_, false);
    const std::vector<const TScoreObject*> texts = Texts(1);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->fulltext.fstr.str(), "-");
    EXPECT_EQ(texts[1]->fulltext.fstr.str(), "la");
    EXPECT_NE(texts[1]->fulltext.fmel, 0);   // the underscore became an extender
}

TEST_F(TextEntryTest, AnUnderscoreDrawsTheExtenderToTheNextNote)
{
    AddNote(100);
    AddNote(200);
    Begin();
    StartLyrics(score, session, view_);
    Type("la_");
    const TTextEntry& s = view_.edit.text;
    // From 5 left of the note until wider than the gap to the next note.
    EXPECT_GT(10 * int(s.buffer.size()), 200 - 95);
    EXPECT_EQ(s.buffer.substr(0, 3), "la_");
    EXPECT_EQ(s.buffer.find_first_not_of('_', 2), std::string::npos);
    EXPECT_EQ(s.caret.x, 95 + s.runWidth);
    EXPECT_EQ(s.runWidth, 10 * int(s.buffer.size()));
}

TEST_F(TextEntryTest, BackspaceTakesBackTypedCharactersNeverAStoredSyllable)
{
    AddNote(100);
    AddNote(200);
    AddNote(300);
    Begin();
    StartLyrics(score, session, view_);
    Type("lo-");
    const TTextEntry& s = view_.edit.text;
    const int caret = s.caret.x;
    TypedBackspace(session, view_);   // nothing typed since the syllable went in
    EXPECT_EQ(s.caret.x, caret);
    ASSERT_EQ(Texts(1).size(), 1u);
    EXPECT_NE(view_.edit.guidance.find("Nothing typed to take back"), std::string::npos) << view_.edit.guidance;
    Type("vx");
    TypedBackspace(session, view_);
    EXPECT_EQ(s.buffer, "v");
    EXPECT_EQ(s.runWidth, 10);
    EXPECT_EQ(s.caret.x, 200 + 5);
    Type("e ");
    const std::vector<const TScoreObject*> texts = Texts(1);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0]->fulltext.fstr.str(), "lo");
    EXPECT_EQ(texts[1]->fulltext.fstr.str(), "-");
    EXPECT_EQ(texts[2]->fulltext.fstr.str(), "ve");

    // In plain text the caret goes back by the character's width.
    Begin({100, 100});
    Type("ab");
    TypedBackspace(session, view_);
    EXPECT_EQ(view_.edit.text.caret.x, 110);
    EXPECT_EQ(view_.edit.text.buffer, "a");
}

TEST_F(TextEntryTest, TextThatDoesNotFitTheStaveIsRefusedWholeAndStaysTyped)
{
    for (int k = 0; k < 249; ++k)
        AddNote(30 + 2 * k);
    const TStave before = score.Stave(1);
    Begin();
    Type("one two");
    EXPECT_FALSE(StoreTypedText(score, session, view_, true));
    ASSERT_EQ(boxes_.messages().size(), 1u);
    EXPECT_EQ(boxes_.messages()[0].kind, MessageKind::Warning);
    EXPECT_NE(boxes_.messages()[0].text.find(LoadStr(kMsgStaveTooFullForText)), std::string::npos);
    EXPECT_EQ(score.Stave(1).nobj, 249);
    EXPECT_EQ(std::memcmp(&before, &score.Stave(1), sizeof(TStave)), 0);
    EXPECT_EQ(view_.edit.text.buffer, "one two");
    EXPECT_EQ(session.EditMode, emText);
    EXPECT_EQ(UndoCount, 0);
    EXPECT_FALSE(session.Window().Modified());

    // One word fits exactly.
    Begin();
    Type("one");
    EXPECT_TRUE(StoreTypedText(score, session, view_, true));
    EXPECT_EQ(score.Stave(1).nobj, 250);
    EXPECT_EQ(session.EditMode, emMusic);
}

TEST_F(TextEntryTest, EveryStoreIsOneUndoStepThatRestoresTheStaveByteForByte)
{
    AddNote(100);
    AddNote(200);
    AddNote(300);
    const TStave before = score.Stave(1);
    Begin();
    StartLyrics(score, session, view_);
    Type("lo-ve ");
    EXPECT_EQ(UndoCount, 2);   // one per syllable
    Undo(score, session);
    Undo(score, session);
    EXPECT_EQ(std::memcmp(&before, &score.Stave(1), sizeof(TStave)), 0);
}

TEST_F(TextEntryTest, EnterWithNothingTypedStoresNothingButLeavesTextMode)
{
    Begin();
    EXPECT_TRUE(StoreTypedText(score, session, view_, true));
    EXPECT_EQ(score.Stave(1).nobj, 0);
    EXPECT_EQ(UndoCount, 0);
    EXPECT_TRUE(session.Window().Modified());
    EXPECT_EQ(session.EditMode, emMusic);

    // From the footer, text mode goes back to it.
    session.EditMode = emText;
    session.PrevEditMode = emFooter;
    Begin({10, 10}, TTextPlace::Footer);
    Type("x");
    EXPECT_TRUE(StoreTypedText(score, session, view_, true));
    EXPECT_EQ(session.EditMode, emFooter);
    EXPECT_EQ(score.Stave(0).nobj, 1);
}

TEST_F(TextEntryTest, CharactersOutsideTheCodePageAreRefusedWithAMessage)
{
    struct Case {
        char32_t typed;
        int byte;   // -1: refused with a message, 0: ignored
    };
    const Case cases[] = {
        {U'a', 'a'}, {U'\u00e9', 0xE9}, {U'\u20ac', 0x80}, {U'\u2019', 0x92},
        {U'\u0175', -1}, {U'\u4e2d', -1}, {U'\U0001F3B5', -1}, {U'\u0081', 0}, {U'\u0007', 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(unsigned(c.typed));
        Begin();
        boxes_.clear();
        const bool typed = TypeUnicodeCharacter(score, session, view_, c.typed);
        EXPECT_EQ(typed, c.byte > 0);
        if (c.byte > 0) {
            EXPECT_EQ(view_.edit.text.buffer, std::string(1, char(c.byte)));
            EXPECT_TRUE(boxes_.messages().empty());
        } else {
            EXPECT_TRUE(view_.edit.text.buffer.empty());
            EXPECT_EQ(boxes_.messages().size(), c.byte < 0 ? 1u : 0u);
        }
    }
    Begin();
    boxes_.clear();
    TypeUnicodeCharacter(score, session, view_, U'\u0175');
    ASSERT_EQ(boxes_.messages().size(), 1u);
    EXPECT_EQ(boxes_.messages()[0].kind, MessageKind::Error);
    EXPECT_NE(boxes_.messages()[0].text.find("U+0175"), std::string::npos);
}

TEST_F(TextEntryTest, SpaceIsAWordBreakOrAHardSpaceByTheRules)
{
    struct Case {
        const char* name;
        bool lyrics;
        bool boxed;
        bool hardSpaceSetting;
        bool ctrl;
        char expected;
    };
    const Case cases[] = {
        {"plain", false, false, false, false, ' '},
        {"plain, Ctrl", false, false, false, true, TextSpace},
        {"plain, swapped", false, false, true, false, TextSpace},
        {"plain, swapped, Ctrl", false, false, true, true, ' '},
        {"boxed", false, true, false, false, TextSpace},
        {"lyrics", true, false, true, false, ' '},
        {"lyrics, Ctrl", true, false, false, true, TextSpace},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Begin();
        view_.edit.text.lyrics = c.lyrics;
        view_.edit.text.flags = c.boxed ? std::uint8_t(1u << tfBoxed) : 0;
        EXPECT_EQ(SpaceCharacter(view_.edit, c.ctrl, c.hardSpaceSetting), c.expected);
    }
}

TEST_F(TextEntryTest, NewLinesCentringAndFontChangesMoveTheCaret)
{
    AddNote(100);
    AddNote(200);
    Begin({100, 100});
    Type("abc");
    NewTypedLine(score, session, view_);
    const TTextEntry& s = view_.edit.text;
    EXPECT_EQ(s.caret, (Point{100, 112}));   // back to the line's left end, one line down
    EXPECT_EQ(Texts(1).size(), 1u);

    Type("abcd");
    session.Window().SetPageImageSize(800, 1100);
    CentreTypedText(session, view_);
    EXPECT_EQ(s.caret.x, 40 + (800 - 40) / 2);

    // A font change keeps the left edge: the caret moves by the change.
    const int left = s.caret.x - 40;
    TFont wide = s.font;
    wide.size = 20;
    SetTypedTextFont(session, view_, wide);
    EXPECT_EQ(s.caret.x - 40, left);   // widths do not depend on size here
    EXPECT_EQ(TypedTextFont(view_.edit).size, 20);
    StepTypedTextSize(session, view_, -1);
    EXPECT_EQ(TypedTextFont(view_.edit).size, 19);
    SetTypedTextSize(session, view_, 3);
    StepTypedTextSize(session, view_, -1);
    EXPECT_EQ(TypedTextFont(view_.edit).size, 3);   // never 2 or less
    EXPECT_GT(view_.fontChanges, 0);

    // Lyric lines: the next verse starts under the first note again.
    Begin();
    StartLyrics(score, session, view_);
    const Point start = s.caret;
    Type("la ");
    NewTypedLine(score, session, view_);
    EXPECT_EQ(s.caret, (Point{start.x, start.y + 12}));
    EXPECT_TRUE(s.session.empty());
}

TEST_F(TextEntryTest, ChordNamesGoAboveTheNotesTransposable)
{
    AddNote(100, 180);
    AddNote(200, 190);
    Begin();
    StartChordNames(score, session, view_);
    const TTextEntry& s = view_.edit.text;
    EXPECT_TRUE(s.chords);
    EXPECT_TRUE(view_.edit.chordMode);
    // Over the first note, the foot of the line 20 above the highest note.
    EXPECT_EQ(s.caret, (Point{100, 180 - 20}));
    Type("Am7 G ");
    const std::vector<const TScoreObject*> texts = Texts(1);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->fulltext.fstr.str(), "Am7");
    // Centred on their notes with the word-ending Space counted in.
    EXPECT_EQ(Val(texts[0]->x), 100 + 20 - 30);
    EXPECT_EQ(Val(texts[1]->x), 200 + 10 - 10);
    for (const TScoreObject* t : texts) {
        EXPECT_EQ(t->role, trChordName);
        EXPECT_TRUE(t->fulltext.fatt & (1u << tfTransposable));
        EXPECT_TRUE(t->gaset & 0x20);
    }
}

TEST_F(TextEntryTest, TheSubModesTakeTheirFavouriteFontsAndKeepTheUsersChanges)
{
    settings_.FavouriteFonts = {};
    settings_.FavouriteFonts[0] = {TFont{"Liberation Sans", 11, fsItalic, 1}, "Lyrics of songs"};
    settings_.FavouriteFonts[1] = {TFont{"Liberation Mono", 14, fsBold, 1}, "Chord symbols"};
    ResetEditState(view_.edit, settings_);   // a new window
    // The window chooses them as it is created.
    EXPECT_EQ(view_.edit.text.lyricFont.name, "Liberation Sans");
    EXPECT_EQ(view_.edit.text.chordFont.name, "Liberation Mono");
    AddNote(100);
    Begin();
    EXPECT_EQ(TypedTextFont(view_.edit).name, "Liberation Serif");   // plain text: the default
    StartLyrics(score, session, view_);
    EXPECT_EQ(TypedTextFont(view_.edit).name, "Liberation Sans");
    SetTypedTextSize(session, view_, 16);
    Begin();
    StartChordNames(score, session, view_);
    EXPECT_EQ(TypedTextFont(view_.edit).name, "Liberation Mono");
    Begin();
    StartLyrics(score, session, view_);
    EXPECT_EQ(TypedTextFont(view_.edit).size, 16);   // the change made in lyrics stays with them

    // Without favourites for them both take the default text font.
    settings_.FavouriteFonts = {};
    ResetEditState(view_.edit, settings_);
    Begin();
    StartChordNames(score, session, view_);
    EXPECT_EQ(TypedTextFont(view_.edit).name, "Liberation Serif");
}

TEST_F(TextEntryTest, ArrowsMoveTheCaretAndTheLineStoredSoFarInOneEdit)
{
    AddNote(100);
    AddNote(200);
    Begin();
    StartLyrics(score, session, view_);
    Type("la ");
    const int y = Texts(1)[0]->y;
    const int undo = UndoCount;
    const Point caret = view_.edit.text.caret;
    MoveTypedTextBy(score, session, view_, 5);
    EXPECT_EQ(view_.edit.text.caret, (Point{caret.x, caret.y + 5}));
    EXPECT_EQ(Val(Texts(1)[0]->y), y + 5);
    EXPECT_EQ(UndoCount, undo + 1);
    // The line stays one: the next syllable is still paired with it.
    EXPECT_EQ(view_.edit.text.session.size(), 1u);

    MoveTypedTextTo(session, view_, Point{50, 60});
    EXPECT_EQ(view_.edit.text.caret, (Point{50, 60}));
    EXPECT_EQ(session.InsertX, 50);
}

// What the text placing computes stays on the page: chord names over a
// stave at the page's top, lyrics under a stave at its foot, a word typed
// against the right edge (stored ending there).
TEST_F(TextEntryTest, PlacedTextStaysOnThePage)
{
    session.Window().SetPageImageSize(800, 1100);
    struct Case {
        const char* name;
        int staveY;
        bool chords;
    };
    const Case cases[] = {{"chord names at the top", 30, true}, {"lyrics at the foot", 1080, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        score.Stave(1).nobj = 0;
        score.Stave(1).sy = c.staveY;
        AddNote(100, c.staveY + (c.chords ? -10 : 10));
        AddNote(200, c.staveY);
        Begin();
        (c.chords ? StartChordNames : StartLyrics)(score, session, view_);
        Type("F C ");
        const std::vector<const TScoreObject*> texts = Texts(1);
        ASSERT_EQ(texts.size(), 2u);
        for (const TScoreObject* t : texts) {
            EXPECT_GE(Val(t->y), 0);
            EXPECT_LE(t->y + 12, 1100);
        }
    }

    score.Stave(1).nobj = 0;
    Begin({795, 500});
    Type("Trad.");
    ASSERT_TRUE(StoreTypedText(score, session, view_, true));
    ASSERT_EQ(Texts(1).size(), 1u);
    EXPECT_EQ(Val(Texts(1)[0]->x), 800 - 50);
}

TEST_F(TextEntryTest, ALineMovedOffThePageIsStoredFromItsLeftEdgeNotLost)
{
    Begin({100, 100});
    Type("far left");
    MoveTypedTextTo(session, view_, Point{-300, 100});
    ASSERT_TRUE(StoreTypedText(score, session, view_, true));
    const std::vector<const TScoreObject*> texts = Texts(1);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(Val(texts[0]->x), 0);
    EXPECT_EQ(texts[1]->x, 40);
}

TEST_F(TextEntryTest, NextNoteXSkipsRestsOnlyWhenAsked)
{
    AddNote(100);
    AddNote(150, 200, true);
    AddNote(200);
    struct Case {
        int x;
        bool skipRests;
        int expected;
    };
    const Case cases[] = {{0, true, 100}, {90, true, 200}, {90, false, 150}, {100, false, 150}, {100, true, 200},
                          {195, true, 205}};
    for (const Case& c : cases)
        EXPECT_EQ(NextNoteX(score, 1, c.x, c.skipRests), c.expected) << c.x << " " << c.skipRests;
}

} // namespace

// A melisma: the syllable stays at its note, its line holds over the notes
// its underscores reach, and the Space that ends it leaves both where they
// are: the next syllable goes to the note after the last one held.
TEST_F(TextEntryTest, TheSpaceAfterAnExtenderLeavesTheSyllableAtItsNote)
{
    for (int x : {100, 200, 300, 400, 500, 600})
        AddNote(x);
    Begin();
    StartLyrics(score, session, view_);
    Type("night sing__ to me");
    StoreTypedText(score, session, view_, false);
    const std::vector<const TScoreObject*> texts = Texts(1);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[1]->fulltext.fstr.str(), "sing");
    EXPECT_EQ(Val(texts[1]->x), 200 - 5);   // from just left of its note
    EXPECT_GT(texts[1]->x + texts[1]->fulltext.fmel, 400);   // held over 300 and 400
    EXPECT_LT(texts[1]->x + texts[1]->fulltext.fmel, 500);
    EXPECT_EQ(texts[2]->fulltext.fstr.str(), "to");
    EXPECT_EQ(Val(texts[2]->x), 500 + 15 - 20);   // centred on the note after the line
    EXPECT_EQ(texts[3]->fulltext.fstr.str(), "me");
    EXPECT_EQ(Val(texts[3]->x), 600 + 10 - 20);   // no Space after it
}

// Notes typed close together stand nearer than a syllable is wide; the
// extender still holds over as many notes as underscores were typed,
// counted from the syllable's own note, and the words after it keep to
// their notes.
TEST_F(TextEntryTest, AnExtenderCountsNotesFromItsSyllableWhereTheNotesStandClose)
{
    struct Case {
        const char* typed;
        int held;   // the last note the line holds over
        int to;     // the note the next word goes to
    };
    const Case cases[] = {{"ning_ to me", 130, 160}, {"ning__ to me", 160, 190}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        score.Stave(1).nobj = 0;
        for (int x : {100, 130, 160, 190, 220, 250})
            AddNote(x);
        Begin();
        StartLyrics(score, session, view_);
        Type(c.typed);
        StoreTypedText(score, session, view_, false);
        const std::vector<const TScoreObject*> texts = Texts(1);
        ASSERT_EQ(texts.size(), 3u);
        EXPECT_EQ(texts[0]->fulltext.fstr.str(), "ning");
        EXPECT_EQ(Val(texts[0]->x), 100 - 5);
        EXPECT_GT(texts[0]->x + texts[0]->fulltext.fmel, c.held);
        EXPECT_LT(texts[0]->x + texts[0]->fulltext.fmel, c.held + 30);
        EXPECT_EQ(texts[1]->fulltext.fstr.str(), "to");
        EXPECT_EQ(Val(texts[1]->x), c.to + 15 - 20);
        EXPECT_EQ(texts[2]->fulltext.fstr.str(), "me");
        EXPECT_EQ(Val(texts[2]->x), c.to + 30 + 10 - 20);
    }
}
