// Typing text into a score window on the offscreen platform: key events go
// to the window, and the stored text objects, the file written, the
// questions asked and what the page shows are checked.
#include "gui/score_window_fixture.h"

#include "files/load_score.h"
#include "model/frame.h"
#include "model/object_queries.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "model/services.h"
#include "model/strings.h"
#include "model/text_objects.h"
#include "model/undo_ring.h"
#include "render/gui/text_metrics.h"
#include "window/edit_state.h"
#include "window/file_commands.h"
#include "window/gui/file_commands.h"
#include "window/gui/score_commands.h"
#include "window/gui/score_window.h"
#include "window/text_entry.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

class TextTypingTest : public ScoreWindowFileTest {
protected:
    TextTypingTest() : ScoreWindowFileTest("text_typing_test", 1) {}

    void SetUp() override
    {
        ScoreWindowFileTest::SetUp();
        SetTextMetrics(&metrics_);
        settings_.DefaultTextFont = TFont{"Liberation Serif", 12, 0, 1};
        settings_.HardSpaceOn = false;   // Space is a word break, Ctrl+Space the hard space
    }
    void TearDown() override
    {
        ScoreWindowFileTest::TearDown();
        SetTextMetrics(nullptr);
    }

    TMDIChild& Open()
    {
        file_ = WriteScore("lyrics.scv", 1);
        window_ = OpenScoreWindow(nullptr, settings_, file_, file_, {});
        EXPECT_TRUE(WaitFor([this] { return window_.isNull() || window_->Loaded(); }));
        boxes_.clear();
        return *window_;
    }

    void Send(QEvent::Type type, int key, Qt::KeyboardModifiers mods, const QString& text)
    {
        QKeyEvent event(type, key, mods, text);
        QApplication::sendEvent(window_.data(), &event);
    }
    void Click(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
    {
        Send(QEvent::KeyPress, key, mods, text);
        Send(QEvent::KeyRelease, key, mods, text);
    }
    // Text as a keyboard types it (Unicode, one key a character).
    void Type(const QString& text)
    {
        for (QChar c : text) {
            const int key = c == ' ' ? int(Qt::Key_Space) : c.isLetter() ? int(Qt::Key_A) + (c.toUpper().unicode() - 'A') : c.unicode();
            Click(key, c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
        }
    }

    // The text heads of a stave, left to right.
    static std::vector<std::string> TextsOf(const Score& score, int stave)
    {
        std::vector<std::string> texts;
        for (int i = 1; i <= score.Stave(stave).nobj; ++i) {
            const TScoreObject& o = score.Stave(stave).objects[i];
            if (IsTextPieceType(o.typ) && !IsContinuationPiece(o))
                texts.push_back(JoinedObjectText(score, stave, i));
        }
        return texts;
    }

    QtTextMetrics metrics_;
    std::string file_;
};

TEST_F(TextTypingTest, ALyricLineTypedWithHyphensIsSavedAndReadBack)
{
    TMDIChild& window = Open();
    const Score& score = window.EditedScore();
    const EditSession& session = window.Session();
    ASSERT_TRUE(window.Commands().Run("acLyric"));
    ASSERT_EQ(session.EditMode, emText);
    ASSERT_TRUE(window_->Edit().text.lyrics);
    Type("Twin-kle twin-kle lit-tle star");
    Click(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(session.EditMode, emMusic);
    EXPECT_TRUE(window.Modified());
    EXPECT_TRUE(boxes_.messages().empty());

    const std::vector<std::string> expected = {"Twin", "-", "kle", "twin", "-", "kle", "lit", "-", "tle", "star"};
    EXPECT_EQ(TextsOf(score, 1), expected);
    // Each syllable under its note, the hyphens between them.
    int lastX = -1;
    for (int i = 1; i <= score.Stave(1).nobj; ++i) {
        const TScoreObject& o = score.Stave(1).objects[i];
        if (o.typ != otFulltext)
            continue;
        EXPECT_EQ(o.role, trLyrics);
        EXPECT_GT(o.y, score.Stave(1).sy + 16);
        EXPECT_GT(o.x, lastX);
        lastX = o.x;
    }

    ASSERT_TRUE(window.Commands().Run("FileSaveItem"));
    EXPECT_FALSE(window.Modified());
    delete window_.data();
    Score saved;
    const EditSession savedSession;
    const LoadScoreResult loaded = LoadScoreFile(saved, savedSession, FrameSettings{}, file_);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(TextsOf(saved, 1), expected);
}

// The lock (F10) guards the objects already placed, not the entry of new
// ones: a locked score takes lyrics as it takes notes.
TEST_F(TextTypingTest, ALockedScoreStillTakesLyrics)
{
    TMDIChild& window = Open();
    EditSession& session = window.Session();
    ASSERT_TRUE(window.Commands().Run("acToggleEdit"));
    ASSERT_FALSE(window.IsEditable());
    ASSERT_TRUE(window.Commands().Run("acLyric"));   // Ctrl+F9
    ASSERT_EQ(session.EditMode, emText);
    ASSERT_TRUE(window_->Edit().text.lyrics);
    Type("Ah vous");
    Click(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(TextsOf(window.EditedScore(), 1), (std::vector<std::string>{"Ah", "vous"}));
    EXPECT_TRUE(window.Modified());
    EXPECT_FALSE(window.IsEditable());
}

// Each word of a lyric line goes under the next note, also when the words
// are wider than the gap between the notes; a second Space leaves a note out.
TEST_F(TextTypingTest, LyricsKeepToTheirNotesWhereTheWordsAreWiderThanTheGaps)
{
    struct Case {
        const char* typed;
        std::vector<int> notes;   // the note under each word, counted from 0
    };
    const Case cases[] = {
        {"Now the sun goes down and night", {0, 1, 2, 3, 4, 5, 6}},
        {"Wonderful  wanderers wander", {0, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A stave of crotchets 15 pixels apart after its clef and time.
        std::vector<int> noteX;
        Score built;
        EditSession builtSession;
        small_score::Build(built, builtSession, 1);
        TStave& stave = built.Stave(1);
        stave.nobj = 2;
        for (int i = 0; i < 12; ++i) {
            noteX.push_back(110 + 15 * i);
            small_score::AddNote(built, 1, noteX.back(), -2, 3);
        }
        RecalcStaveExtents(built, stave);
        TMDIChild& window = OpenScoreInMemory(built, builtSession, "drift.scv");
        const Score& score = window.EditedScore();
        ASSERT_TRUE(window.Commands().Run("acLyric"));   // Ctrl+F9
        ASSERT_TRUE(window_->Edit().text.lyrics);
        const TFont font = TypedTextFont(window_->Edit());
        Type(c.typed);
        Click(Qt::Key_Return, Qt::NoModifier, "\r");
        ASSERT_EQ(window.Session().EditMode, emMusic);

        std::vector<int> under;
        for (int i = 1; i <= score.Stave(1).nobj; ++i) {
            const TScoreObject& o = score.Stave(1).objects[i];
            if (o.typ != otFulltext)
                continue;
            const int centre = o.x + ScoreTextWidth(font, JoinedObjectText(score, 1, i)) / 2;
            const auto nearest = std::min_element(noteX.begin(), noteX.end(), [&](int a, int b) {
                return std::abs(a - centre) < std::abs(b - centre);
            });
            EXPECT_LE(std::abs(*nearest - centre), 4) << JoinedObjectText(score, 1, i);
            under.push_back(int(nearest - noteX.begin()));
        }
        EXPECT_EQ(under, c.notes);
        delete window_.data();
    }
}

TEST_F(TextTypingTest, ACharacterTheScoreCannotHoldIsRefusedWithAMessage)
{
    TMDIChild& window = Open();
    EditSession& session = window.Session();
    Click(Qt::Key_QuoteDbl, Qt::ShiftModifier, "\"");
    ASSERT_EQ(session.EditMode, emText);
    Type(QString::fromUtf8("Caf\u00e9 \u20ac5 \u0175"));
    EXPECT_EQ(window_->Edit().text.buffer, "Caf\xE9 \x80" "5 ");
    ASSERT_EQ(boxes_.texts(MessageKind::Error).size(), 1u);
    EXPECT_NE(boxes_.texts(MessageKind::Error)[0].find("U+0175"), std::string::npos);
    Click(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(TextsOf(window.EditedScore(), 1), (std::vector<std::string>{"Caf\xE9", "\x80" "5"}));
}

TEST_F(TextTypingTest, LeavingWithSevenCharactersTypedAsksFirst)
{
    TMDIChild& window = Open();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    struct Case {
        const char* name;
        const char* typed;
        int answer;          // the question's answer; -1: no question
        bool leaves;
    };
    const Case cases[] = {
        {"six characters: no question", "abcdef", -1, true},
        {"seven, kept on", "abcdefg", mrCancel, false},
        {"seven, abandoned", "abcdefg", mrOK, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int objects = score.Stave(1).nobj;
        window_->Commands().Run("actextmode");
        ASSERT_EQ(session.EditMode, emText);
        Type(c.typed);
        boxes_.clear();
        if (c.answer >= 0)
            boxes_.Answer(c.answer);
        Click(Qt::Key_Escape, Qt::NoModifier, "\x1b");
        EXPECT_EQ(boxes_.texts(MessageKind::WarnOnce).size(), c.answer >= 0 ? 1u : 0u);
        if (c.answer >= 0) {
            EXPECT_EQ(boxes_.texts(MessageKind::WarnOnce)[0], LoadStr(kMsgAbortTextMode));
        }
        EXPECT_EQ(session.EditMode, c.leaves ? emMusic : emText);
        EXPECT_EQ(window_->Edit().text.buffer, c.leaves ? "" : c.typed);
        EXPECT_EQ(score.Stave(1).nobj, objects);   // nothing stored either way
    }
}

TEST_F(TextTypingTest, TheTypedTextLiesOverThePageUntilItIsStored)
{
    TMDIChild& window = Open();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    window.Commands().Run("actextmode");
    ASSERT_EQ(session.EditMode, emText);
    const QImage before = window.PageImage().PageBitmap().copy();
    Type("Title");
    // The page image itself is untouched; the view shows the text over it.
    EXPECT_EQ(window.PageImage().PageBitmap(), before);
    const QRect area = window.TypedTextShown();
    ASSERT_FALSE(area.isEmpty());
    const QImage shown = window.Pointer()->MainImage()->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage under = before.copy(area).convertToFormat(QImage::Format_RGB32);
    EXPECT_NE(shown, under);

    // Backspace takes a letter back; Enter stores the word in the page.
    Click(Qt::Key_Backspace, Qt::NoModifier, "\b");
    EXPECT_EQ(window_->Edit().text.buffer, "Titl");
    const int undo = UndoCount;
    const TStave staveBefore = score.Stave(1);
    Click(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(TextsOf(score, 1), std::vector<std::string>{"Titl"});
    EXPECT_NE(window.PageImage().PageBitmap(), before);
    EXPECT_EQ(UndoCount, undo + 1);
    // The store is one undo step that gives the stave back byte for byte.
    window.acUndoExecute();
    EXPECT_EQ(std::memcmp(&staveBefore, &score.Stave(1), sizeof(TStave)), 0);
}

TEST_F(TextTypingTest, SavingInTextModeStoresTheTextFirst)
{
    // The menus save in music mode; closing the window saves from any mode.
    TMDIChild& window = Open();
    window.Commands().Run("actextmode");
    Type("Allegro");
    FileCommandWindow& files = window.Files()->FileCommands();
    ASSERT_TRUE(SaveCommand(window.EditedScore(), window.Session(), files));
    EXPECT_EQ(TextsOf(window.EditedScore(), 1), std::vector<std::string>{"Allegro"});
    // Nothing more is typed, nothing is lost, and text mode goes on.
    EXPECT_EQ(window_->Edit().text.buffer, "");
    EXPECT_EQ(window.Session().EditMode, emText);
    delete window_.data();
    Score saved;
    const EditSession savedSession;
    ASSERT_TRUE(LoadScoreFile(saved, savedSession, FrameSettings{}, file_).ok);
    EXPECT_EQ(TextsOf(saved, 1), std::vector<std::string>{"Allegro"});
}

// Each score window keeps its own text entry: a second window opening, and
// text typed there, leave the text half typed in the first as it was, and
// typing goes on there where it stopped.
TEST_F(TextTypingTest, EachWindowKeepsTheTextBeingTypedInIt)
{
    TMDIChild& first = Open();
    first.Commands().Run("actextmode");
    ASSERT_EQ(first.Session().EditMode, emText);
    Type("Alle");

    QPointer<TMDIChild> second = OpenScoreWindow(nullptr, settings_, "", "NoName1", {.newScore = true});
    ASSERT_TRUE(WaitFor([&second] { return second.isNull() || second->Loaded(); }));
    ASSERT_TRUE(second && second->LoadSucceeded());
    second->SetEditUnlocked(true);
    second->Commands().Run("actextmode");
    ASSERT_EQ(second->Session().EditMode, emText);
    QPointer<TMDIChild> firstWindow = window_;
    window_ = second;
    Type("Fine");

    window_ = firstWindow;
    Type("gro");
    Click(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(TextsOf(first.EditedScore(), 1), std::vector<std::string>{"Allegro"});

    window_ = second;
    Click(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(TextsOf(second->EditedScore(), 1), std::vector<std::string>{"Fine"});
    second->SetModified(false);
    delete second.data();
    window_ = firstWindow;
}

} // namespace

namespace {

// What the status line is told while text is typed.
class StatusToldWhileTyping : public FrameServices {
public:
    StatusToldWhileTyping() { SetFrame(this); }
    ~StatusToldWhileTyping() override { SetFrame(nullptr); }
    StatusToldWhileTyping(const StatusToldWhileTyping&) = delete;
    StatusToldWhileTyping& operator=(const StatusToldWhileTyping&) = delete;
    void ShowStatusMessage(const std::string& text) override { messages.push_back(text); }
    bool Says(const char* words) const
    {
        return !messages.empty() && messages.back().find(words) != std::string::npos;
    }
    std::string Last() const { return messages.empty() ? std::string() : messages.back(); }

    std::vector<std::string> messages;
};

// A title typed after a click above the stave: text mode starts on the
// stave's top line whatever was clicked before, and the status line says to
// click where the text goes; the text then stands at that click (its left
// end there, its foot on it).
TEST_F(TextTypingTest, TextModeSaysToClickWhereTheTextGoesAndItStandsThere)
{
    StatusToldWhileTyping told;
    TMDIChild& window = Open();
    Score& score = window.EditedScore();
    const QPoint at(window.Session().InsertX + 40, score.Stave(1).sy - 70);
    Click(Qt::Key_QuoteDbl, Qt::ShiftModifier, "\"");
    ASSERT_EQ(window.Session().EditMode, emText);
    EXPECT_TRUE(told.Says("top line")) << told.Last();
    EXPECT_TRUE(told.Says("Click where")) << told.Last();
    QTest::mousePress(window.Pointer()->MainImage(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(window.Pointer()->MainImage(), Qt::LeftButton, {}, at);
    Type("Allegro");
    Click(Qt::Key_Return, Qt::NoModifier, "\r");
    ASSERT_EQ(TextsOf(score, 1), std::vector<std::string>{"Allegro"});
    const TScoreObject* text = nullptr;
    for (int i = 1; i <= score.Stave(1).nobj; ++i)
        if (IsTextPieceType(score.Stave(1).objects[i].typ))
            text = &score.Stave(1).objects[i];
    ASSERT_NE(text, nullptr);
    // The whole word is measured at once, the caret letter by letter.
    EXPECT_NEAR(text->x, at.x(), 1);
    EXPECT_EQ(text->y + TextHeightIn(settings_.DefaultTextFont, "Allegro"), at.y());
}

// Between the words of chord names or lyrics the line from the stave stands
// at the note the next word goes to, where it meets the stave, and the next
// word goes over (under) that note.
TEST_F(TextTypingTest, TheLineFromTheStaveShowsTheNoteTheNextWordGoesTo)
{
    struct Case {
        const char* what;
        const char* command;
        const char* first;
        const char* second;
        bool above;
    };
    const Case cases[] = {
        {"chord names", "acChordmode", "Cm7", "F7", true},
        {"lyrics", "acLyric", "Twin", "kle", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMDIChild& window = Open();
        const Score& score = window.EditedScore();
        const TStave& stave = score.Stave(1);
        ASSERT_TRUE(window.Commands().Run(c.command));
        Type(c.first);
        Type(" ");
        ASSERT_TRUE(window_->Edit().text.buffer.empty());
        const int next = 195;   // the second note of the stave
        ASSERT_EQ(window_->Edit().text.attach.x, next);

        // Where the line crosses the row just outside the stave's lines.
        const int row = c.above ? stave.sy - 2 * StaveGapTable[0] - 3 : stave.sy + 2 * StaveGapTable[0] + 3;
        const QImage page = window.PageImage().PageBitmap().convertToFormat(QImage::Format_RGB32);
        const QImage shown = window.Pointer()->MainImage()->grab(QRect(0, row, page.width(), 1)).toImage().convertToFormat(QImage::Format_RGB32);
        std::vector<int> line;
        for (int x = 0; x < page.width() && x < shown.width(); ++x)
            if (shown.pixel(x, 0) != page.pixel(x, row))
                line.push_back(x);
        ASSERT_FALSE(line.empty());
        EXPECT_LE(std::abs(line.front() - next), 1) << line.front();
        EXPECT_LE(std::abs(line.back() - next), 1) << line.back();

        Type(c.second);
        Click(Qt::Key_Return, Qt::NoModifier, "\r");
        const TFont font = c.above ? window_->Edit().text.chordFont : window_->Edit().text.lyricFont;
        bool found = false;
        for (int i = 1; i <= stave.nobj; ++i) {
            const TScoreObject& o = stave.objects[i];
            if (o.typ != otFulltext || JoinedObjectText(score, 1, i) != c.second)
                continue;
            found = true;
            const int centre = o.x + ScoreTextWidth(font, c.second) / 2;
            EXPECT_LE(std::abs(centre - next), 4) << centre;
        }
        EXPECT_TRUE(found);
        delete window_.data();
    }
}

// Chord names typed on a lower stave of a system stand over the notes of
// that stave, clear of the stave above: on the piano's upper stave of the
// voice and piano template, under the voice's lines.
TEST_F(TextTypingTest, ChordNamesTypedOnALowerStaveStandOverItsNotes)
{
    settings_.UserLevel = 2;   // templates are offered above the beginner's level
    TMDIChild& window = OpenNewScoreFromTemplate("Voice and piano");
    window.SetEditUnlocked(true);
    const Score& score = window.EditedScore();
    const EditSession& session = window.Session();
    ASSERT_EQ(int(session.EditMode), int(emMusic));
    ASSERT_EQ(session.CurStave, 1);
    Click(Qt::Key_PageDown);
    ASSERT_EQ(session.CurStave, 2);
    Click(Qt::Key_Home);
    Type("c d e f ");
    ASSERT_TRUE(window.Commands().Run("acChordmode"));
    Type("C G");
    Click(Qt::Key_Return, Qt::NoModifier, "\r");
    const TStave& upper = score.Stave(1);
    const TStave& piano = score.Stave(2);
    int highest = piano.sy;
    for (int i = 1; i <= piano.nobj; ++i)
        if (piano.objects[i].typ == otNote)
            highest = std::min<int>(highest, piano.objects[i].y);
    const TFont font = window.Edit().text.chordFont;
    int names = 0;
    for (int i = 1; i <= piano.nobj; ++i) {
        const TScoreObject& o = piano.objects[i];
        if (o.typ != otFulltext)
            continue;
        ++names;
        const std::string text = JoinedObjectText(score, 2, i);
        SCOPED_TRACE(text);
        EXPECT_GT(int(o.y), upper.sy + 2 * StaveGapTable[0]);
        EXPECT_LT(o.y + TextHeightIn(font, text), highest);
    }
    EXPECT_EQ(names, 2);
    EXPECT_EQ(TextsOf(score, 1), std::vector<std::string>{});
}

// An instrument's name printed before each system, as How do I tells it:
// the first system's staves cut left at the cursor while empty, the name
// typed as a text left of the stave and made replicatable with R: New
// System copies it and starts the new system's staves after it.
TEST_F(TextTypingTest, AnInstrumentNameMadeReplicatableStandsBeforeEachNewSystem)
{
    window_ = OpenScoreWindow(nullptr, settings_, "", "NoName1", {.newScore = true});
    ASSERT_TRUE(WaitFor([this] { return window_.isNull() || window_->Loaded(); }));
    TMDIChild& window = *window_;
    window.SetEditUnlocked(true);
    const Score& score = window.EditedScore();
    EditSession& session = window.Session();
    const int left = score.Stave(1).minx;
    Click(Qt::Key_Home);
    for (int k = 0; k < 6; ++k)
        Click(Qt::Key_Right, Qt::ControlModifier);
    ASSERT_TRUE(window.Commands().Run("chopleft"));
    ASSERT_GT(score.Stave(1).minx, left + 40);
    Click(Qt::Key_Q, Qt::ControlModifier, "\x11");
    Type(" c d ");
    Click(Qt::Key_QuoteDbl, Qt::ShiftModifier, "\"");
    const QPoint at(left + 2, score.Stave(1).sy + 4);
    QTest::mousePress(window.Pointer()->MainImage(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(window.Pointer()->MainImage(), Qt::LeftButton, {}, at);
    Type("Flute");
    Click(Qt::Key_Return, Qt::NoModifier, "\r");
    ASSERT_EQ(TextsOf(score, 1), std::vector<std::string>{"Flute"});
    int name = 0;
    for (int i = 1; i <= score.Stave(1).nobj; ++i)
        if (IsTextPieceType(score.Stave(1).objects[i].typ))
            name = i;
    const TScoreObject& text = score.Stave(1).objects[name];
    const QPoint on(text.x + 3, text.y + 3);
    QMouseEvent move(QEvent::MouseMove, QPointF(on), QPointF(window.Pointer()->MainImage()->mapToGlobal(on)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window.Pointer()->MainImage(), &move);
    ASSERT_EQ(session.FocusObject, name);
    Type("r");
    EXPECT_TRUE(score.Stave(1).objects[name].has(oaReplicate));
    Click(Qt::Key_Escape, Qt::NoModifier, "\x1b");
    ASSERT_TRUE(window.Commands().Run("acNewsystem"));
    ASSERT_EQ(score.NStaves, 2);
    EXPECT_EQ(TextsOf(score, 2), std::vector<std::string>{"Flute"});
    for (int i = 1; i <= score.Stave(2).nobj; ++i)
        if (IsTextPieceType(score.Stave(2).objects[i].typ)) {
            EXPECT_EQ(score.Stave(2).objects[i].x, text.x);
            EXPECT_GT(score.Stave(2).minx, text.x + ScoreTextWidth(settings_.DefaultTextFont, "Flute"));
        }
    window.SetModified(false);
}

// Enter stores lyrics and goes back to music mode, as it does with every
// text; Ctrl+Enter starts the next verse under the first note. The status
// line says so while lyrics are typed, and says that letters are notes
// again once Enter has left them.
TEST_F(TextTypingTest, TheStatusLineSaysHowAVerseGoesOnAndWhenLyricsEnd)
{
    StatusToldWhileTyping told;
    TMDIChild& window = Open();
    const EditSession& session = window.Session();
    ASSERT_TRUE(window.Commands().Run("acLyric"));
    EXPECT_TRUE(told.Says("Ctrl+Enter")) << told.Last();
    EXPECT_TRUE(told.Says("verse")) << told.Last();
    Type("Twin-kle twin-kle");
    Click(Qt::Key_Return, Qt::ControlModifier, "\n");
    ASSERT_EQ(session.EditMode, emText);
    ASSERT_TRUE(window_->Edit().text.lyrics);
    EXPECT_TRUE(told.Says("Ctrl+Enter")) << told.Last();
    Type("Up a-bove");
    Click(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(session.EditMode, emMusic);
    EXPECT_TRUE(told.Says("music mode")) << told.Last();
    EXPECT_TRUE(told.Says("notes")) << told.Last();
    std::vector<std::string> stored = TextsOf(window.EditedScore(), 1);
    std::vector<std::string> typed = {"Twin", "-", "kle", "twin", "-", "kle", "Up", "a", "-", "bove"};
    std::sort(stored.begin(), stored.end());
    std::sort(typed.begin(), typed.end());
    EXPECT_EQ(stored, typed);

    // Chord names are told how they go on too; Esc leaves them quietly.
    ASSERT_TRUE(window.Commands().Run("acChordmode"));
    EXPECT_TRUE(told.Says("Space")) << told.Last();
    Click(Qt::Key_Escape, Qt::NoModifier, "\x1b");
    EXPECT_EQ(session.EditMode, emMusic);
    EXPECT_EQ(told.Last(), "");
}

// A verse typed on past the stave's last note of the system: the key that
// would go on to the next note (Space, or "_" for an extender) says that no
// note follows and that a click under the stave of the next system goes on
// there, instead of leaving the next word to pile up after the last note
// without a word. The usual keys come back once a note follows again.
TEST_F(TextTypingTest, PastTheSystemsLastNoteTheStatusLineSaysHowTheVerseGoesOn)
{
    struct Case {
        const char* what;
        const char* command;
        const char* last;   // typed under the eighth and last note
        const char* side;
    };
    const Case cases[] = {
        {"lyrics, Space", "acLyric", "eight ", "under"},
        {"lyrics, an extender", "acLyric", "eight_", "under"},
        {"chord names", "acChordmode", "G7 ", "over"},
    };
    StatusToldWhileTyping told;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        file_ = WriteScore("verse.scv", 2);
        window_ = OpenScoreWindow(nullptr, settings_, file_, file_, {});
        ASSERT_TRUE(WaitFor([this] { return window_.isNull() || window_->Loaded(); }));
        TMDIChild& window = *window_;
        ASSERT_TRUE(window.Commands().Run(c.command));
        const std::string usual = told.Last();
        Type("C D E F G A B ");
        EXPECT_EQ(told.Last(), usual) << "a note follows each of the first seven";
        Type(c.last);
        EXPECT_TRUE(told.Says("No note follows")) << told.Last();
        EXPECT_TRUE(told.Says((std::string("click ") + c.side + " the stave in the next system").c_str())) << told.Last();

        // A click under the next system's stave goes on there.
        const TStave& next = window.EditedScore().Stave(3);
        const QPoint at(150, c.side == std::string("under") ? next.sy + 40 : next.sy - 40);
        QTest::mousePress(window.Pointer()->MainImage(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(window.Pointer()->MainImage(), Qt::LeftButton, {}, at);
        EXPECT_EQ(window.Session().CurStave, 3);
        EXPECT_EQ(told.Last(), usual);
        delete window_.data();
    }
}

// Page Down while lyrics are typed makes the next stave current, as the
// status line offers where the pointer keeps to the neighbours: the line
// goes with it, the same distance under the new stave and on from its first
// note, so that the words typed next stand under the stave they belong to
// (here the first stave of the next system) and not where the line was.
TEST_F(TextTypingTest, PageDownTakesTheLyricLineToTheNewStave)
{
    file_ = WriteScore("verse.scv", 2);
    window_ = OpenScoreWindow(nullptr, settings_, file_, file_, {});
    ASSERT_TRUE(WaitFor([this] { return window_.isNull() || window_->Loaded(); }));
    TMDIChild& window = *window_;
    const Score& score = window.EditedScore();
    Click(Qt::Key_F9, Qt::ControlModifier);
    ASSERT_TRUE(window_->Edit().text.lyrics);
    Type("one two ");
    const int below = window_->Edit().text.caret.y - score.Stave(1).sy;
    Click(Qt::Key_PageDown);
    Click(Qt::Key_PageDown);
    ASSERT_EQ(window.Session().CurStave, 3);
    Type("three");
    Click(Qt::Key_Return, Qt::NoModifier, "\r");
    ASSERT_EQ(window.Session().EditMode, emMusic);

    EXPECT_EQ(TextsOf(score, 1), (std::vector<std::string>{"one", "two"}));
    ASSERT_EQ(TextsOf(score, 3), std::vector<std::string>{"three"});
    const TFont font = window_->Edit().text.lyricFont;
    for (int i = 1; i <= score.Stave(3).nobj; ++i) {
        const TScoreObject& o = score.Stave(3).objects[i];
        if (o.typ != otFulltext)
            continue;
        const int foot = o.y + TextHeightIn(font, "three");
        EXPECT_NEAR(foot - score.Stave(3).sy, below, 2) << "under its own stave, as the line stood under the first";
        const int centre = o.x + ScoreTextWidth(font, "three") / 2;
        EXPECT_LE(std::abs(centre - 130), 4) << "under the stave's first note";
    }
}

TEST_F(TextTypingTest, CtrlKeysTypeSignsAndInlineAccidentalsAndSetTheStyle)
{
    TMDIChild& window = Open();
    EditSession& session = window.Session();
    window.Commands().Run("actextmode");
    ASSERT_EQ(session.EditMode, emText);
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        const char* text;
        char typed;
    };
    const Case cases[] = {
        {Qt::Key_C, Qt::ControlModifier, "\x03", char(169)}, {Qt::Key_D, Qt::ControlModifier, "\x04", char(176)},
        {Qt::Key_S, Qt::ControlModifier, "\x13", 27},        {Qt::Key_N, Qt::ControlModifier, "\x0e", 28},
        {Qt::Key_F, Qt::ControlModifier, "\x06", 29},        {Qt::Key_Space, Qt::ControlModifier, " ", 30},
        {Qt::Key_Space, Qt::NoModifier, " ", ' '},
    };
    std::string expected;
    for (const Case& c : cases) {
        Click(c.key, c.mods, c.text);
        expected += c.typed;
    }
    EXPECT_EQ(window_->Edit().text.buffer, expected);

    // Tab while the space bar is held is a hard space; alone it flips italic.
    Send(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    Click(Qt::Key_Tab, Qt::NoModifier, "\t");
    Send(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
    expected += ' ';
    expected += char(30);
    EXPECT_EQ(window_->Edit().text.buffer, expected);
    const std::uint8_t style = TypedTextFont(window_->Edit()).style;
    Click(Qt::Key_Tab, Qt::NoModifier, "\t");
    EXPECT_EQ(TypedTextFont(window_->Edit()).style, style ^ fsItalic);
    Click(Qt::Key_B, Qt::ControlModifier, "\x02");
    EXPECT_EQ(TypedTextFont(window_->Edit()).style, style ^ fsItalic ^ fsBold);
    Click(Qt::Key_T, Qt::ControlModifier, "\x14");
    EXPECT_EQ(TypedTextFlags(window_->Edit()), 1u << tfTransposable);
    const int size = TypedTextFont(window_->Edit()).size;
    Click(Qt::Key_BracketRight, Qt::ControlModifier, "\x1d");
    EXPECT_EQ(TypedTextFont(window_->Edit()).size, size + 1);
    EXPECT_EQ(window_->Edit().text.buffer, expected);   // none of these typed a character
}

} // namespace
