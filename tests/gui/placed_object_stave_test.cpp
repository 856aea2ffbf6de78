// Which stave an object placed with the mouse belongs to: clicks and keys
// sent to a score window of two systems of two staves on the offscreen
// platform, checking the stave that stores each object, the current stave
// and the status line, and what a block box takes with the notes it marks.
#include "gui/page_pointer.h"
#include "gui/score_window_fixture.h"
#include "gui/small_score.h"

#include "dialogs/block_mode_action_dialog.h"
#include "dialogs/export_abc_dialog.h"
#include "model/frame.h"
#include "model/object_queries.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "model/services.h"
#include "model/text_objects.h"
#include "render/gui/text_metrics.h"
#include "window/edit_state.h"
#include "window/gui/drawing_modes.h"
#include "window/gui/mouse_editing.h"
#include "window/gui/score_commands.h"
#include "window/gui/score_window.h"
#include "window/pointer_hits.h"
#include "window/status_texts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr std::uint8_t PianoGlyph = 139;   // the dynamic p of the symbol palette

// What the block dialog is asked: the texts selected while it asks, and
// the answer it gives.
std::function<void()> g_whileBlockDialog;
int g_blockAnswer = bmrCancel;
int AnswerBlockDialog(bool)
{
    if (g_whileBlockDialog)
        g_whileBlockDialog();
    return g_blockAnswer;
}

// The status line, as the frame shows it each time it is asked to.
struct StatusLine : FrameServices {
    const TMDIChild* window = nullptr;
    std::string shown;
    void ShowStaveInfo() override
    {
        if (!window)
            return;
        const EditSession& session = window->Session();
        shown = StaveInfoText(window->EditedScore(), session.CurStave, session.EditMode).value_or(shown);
    }
};

class PlacedObjectStaveTest : public ScoreWindowFileTest {
protected:
    // The standard level: the drag band of a stave reaches from the stave
    // above to the stave below.
    PlacedObjectStaveTest() : ScoreWindowFileTest("placed_object_stave_test", 2) {}

    void SetUp() override
    {
        ScoreWindowFileTest::SetUp();
        SetTextMetrics(&metrics_);
        settings_.DefaultTextFont = TFont{"Liberation Serif", 12, 0, 1};
        settings_.HardSpaceOn = false;
        SetSymbolChooser([](ScoreView&) { return std::optional<TSymbolChoice>(TSymbolChoice{PianoGlyph, false}); });
        SetShapeChooser([](ScoreView&) { return std::optional<TShapeChoice>(TShapeChoice{3, TDrawobjectData{1, 0, 0, 0, 0, 0}}); });
        SetBlockActionChooser(AnswerBlockDialog);
        SetFrame(&status_);
    }
    void TearDown() override
    {
        if (window_)
            window_->SetModified(false);
        SetFrame(nullptr);
        SetBlockActionChooser(nullptr);
        g_whileBlockDialog = nullptr;
        SetSymbolChooser(nullptr);
        SetShapeChooser(nullptr);
        ScoreWindowFileTest::TearDown();
        SetTextMetrics(nullptr);
    }

    // The small score of two systems; the notes of the second system stand
    // `shift` pixels right of those of the first.
    TMDIChild& Open(int shift = 0)
    {
        Score score;
        EditSession session;
        small_score::Build(score, session, 2);
        for (int s = 3; s <= 4; ++s)
            for (int i = 1; i <= score.Stave(s).nobj; ++i)
                if (score.Stave(s).objects[i].typ == otNote)
                    score.Stave(s).objects[i].x = std::int16_t(score.Stave(s).objects[i].x + shift);
        // A window an earlier case deleted must not be asked while this
        // one loads.
        status_.window = nullptr;
        TMDIChild& window = OpenScoreInMemory(score, session, "staves.scv");
        window.SetEditUnlocked(true);
        status_.window = &window;
        return window;
    }

    Score& Edited() { return window_->EditedScore(); }
    int Sy(int stave) { return Edited().Stave(stave).sy; }

    void Click(QPoint p, Qt::MouseButton button = Qt::LeftButton) { page_pointer::Click(window_->Pointer()->MainImage(), p, button); }
    void Drag(QPoint from, QPoint to) { page_pointer::Drag(window_->Pointer()->MainImage(), from, to); }

    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
    {
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, key, mods, text);
            QApplication::sendEvent(window_.data(), &event);
        }
    }
    // Text as a keyboard types it, one key a character.
    void Type(const QString& text)
    {
        for (QChar c : text) {
            const int key = c == ' ' ? int(Qt::Key_Space) : c.isLetter() ? int(Qt::Key_A) + (c.toUpper().unicode() - 'A') : c.unicode();
            Key(key, c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
        }
    }
    void Enter() { Key(Qt::Key_Return, Qt::NoModifier, "\r"); }

    // The caret put on stave 1 as a user puts it: a click on the stave.
    void CaretOnTheTopStave()
    {
        Click(QPoint(660, Sy(1)));
        ASSERT_EQ(window_->Session().CurStave, 1);
        ASSERT_EQ(window_->Session().EditMode, emMusic);
    }

    int Count(int stave, TObjectType type)
    {
        const TStave& s = Edited().Stave(stave);
        return int(std::count_if(s.objects + 1, s.objects + 1 + s.nobj, [type](const TScoreObject& o) { return o.typ == type; }));
    }
    // The text heads of a stave, left to right, of one role or of any.
    std::vector<std::string> Texts(int stave, int role = -1)
    {
        std::vector<std::string> texts;
        const TStave& s = Edited().Stave(stave);
        for (int i = 1; i <= s.nobj; ++i) {
            const TScoreObject& o = s.objects[i];
            if (IsTextPieceType(o.typ) && !IsContinuationPiece(o) && (role < 0 || o.role == role))
                texts.push_back(JoinedObjectText(Edited(), stave, i));
        }
        return texts;
    }
    // The x of the stave's notes, left to right.
    std::vector<int> NoteXs(int stave)
    {
        std::vector<int> xs;
        const TStave& s = Edited().Stave(stave);
        for (int i = 1; i <= s.nobj; ++i)
            if (s.objects[i].typ == otNote)
                xs.push_back(s.objects[i].x);
        return xs;
    }
    // The middle of the stave's text of that content.
    int TextMiddle(int stave, const std::string& text)
    {
        const TStave& s = Edited().Stave(stave);
        for (int i = 1; i <= s.nobj; ++i)
            if (IsTextPieceType(s.objects[i].typ) && JoinedObjectText(Edited(), stave, i) == text)
                return s.objects[i].x + ScoreTextWidth(Edited().FontTable[s.objects[i].fulltext.ffnt], text) / 2;
        ADD_FAILURE() << "no text " << text << " on stave " << stave;
        return 0;
    }

    QtTextMetrics metrics_;
    StatusLine status_;
};

// Each tool used against a stave other than the one with the caret: what it
// makes belongs to the stave it is drawn against, which becomes current.
TEST_F(PlacedObjectStaveTest, AnObjectPlacedAgainstAnotherStaveBelongsToThatStave)
{
    TMDIChild& window = Open();
    const EditSession& session = window.Session();
    struct Row {
        const char* what;
        int stave;   // the stave drawn against
        TObjectType type;
        int count;   // objects made
        std::function<void(int sy)> use;
    };
    const std::vector<Row> rows = {
        {"a dynamic under the stave below", 2, otSymbolRow, 1,
         [this](int sy) {
             ASSERT_TRUE(window_->Commands().Run("acSymbol"));
             Click(QPoint(150, sy + 35));
         }},
        {"a dynamic under a stave of the next system", 3, otSymbolRow, 1,
         [this](int sy) {
             ASSERT_TRUE(window_->Commands().Run("acSymbol"));
             Click(QPoint(150, sy + 35));
         }},
        {"a text under the stave below", 2, otFulltext, 1,
         [this](int sy) {
             ASSERT_TRUE(window_->Commands().Run("actextmode"));
             Click(QPoint(300, sy + 40));
             Type("dolce");
             Enter();
         }},
        {"a chord name over a stave of the next system", 3, otFulltext, 1,
         [this](int sy) {
             ASSERT_TRUE(window_->Commands().Run("acChordmode"));
             Click(QPoint(140, sy - 40));
             Type("Am");
             Enter();
         }},
        {"a line under the stave below", 2, otLine, 1,
         [this](int sy) {
             ASSERT_TRUE(window_->Commands().Run("acLinemode"));
             Drag(QPoint(100, sy + 30), QPoint(200, sy + 30));
             Click(QPoint(220, sy + 30), Qt::RightButton);
         }},
        {"a hairpin under the stave below", 2, otHairpin, 1,
         [this](int sy) {
             ASSERT_TRUE(window_->Commands().Run("acHairpin"));
             Drag(QPoint(100, sy + 30), QPoint(200, sy + 38));
         }},
        {"a curve over the stave below", 2, otCurve, 2,
         [this](int sy) {
             ASSERT_TRUE(window_->Commands().Run("acCurve"));
             Click(QPoint(100, sy - 30));
             Click(QPoint(160, sy - 40));
             Click(QPoint(160, sy - 40), Qt::RightButton);
         }},
        {"a shape under the stave below", 2, otDrawobject, 1,
         [this](int sy) {
             ASSERT_TRUE(window_->Commands().Run("acShape"));
             Click(QPoint(100, sy + 40));
             Click(QPoint(110, sy + 45));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CaretOnTheTopStave();
        const int onTop = Count(1, row.type);
        const int before = Count(row.stave, row.type);
        row.use(Sy(row.stave));
        EXPECT_EQ(session.EditMode, emMusic);
        EXPECT_EQ(Count(row.stave, row.type), before + row.count);
        EXPECT_EQ(Count(1, row.type), onTop);
        EXPECT_EQ(session.CurStave, row.stave);
        const std::string staveWords = "Stave " + std::to_string(row.stave) + " of 4:";
        EXPECT_NE(status_.shown.find(staveWords), std::string::npos) << status_.shown;
    }
    EXPECT_EQ(Texts(2), (std::vector<std::string>{"dolce"}));
    EXPECT_EQ(Texts(3, trChordName), (std::vector<std::string>{"Am"}));
    EXPECT_TRUE(boxes_.messages().empty());
}

// A dynamic placed under the stave below, then dragged sideways as a user
// moves it along: it keeps its height and its stave.
TEST_F(PlacedObjectStaveTest, ADynamicDraggedSidewaysStaysUnderItsStave)
{
    TMDIChild& window = Open();
    Score& score = window.EditedScore();
    CaretOnTheTopStave();
    ASSERT_TRUE(window.Commands().Run("acSymbol"));
    Click(QPoint(150, Sy(2) + 35));
    ASSERT_EQ(Count(2, otSymbolRow), 1);
    int index = 0;
    for (int i = 1; i <= score.Stave(2).nobj; ++i)
        if (score.Stave(2).objects[i].typ == otSymbolRow)
            index = i;
    const TScoreObject before = score.Stave(2).objects[index];
    // Where the pointer takes it.
    QPoint grip;
    for (int dy = -30; dy <= 10 && grip.isNull(); ++dy)
        for (int dx = -25; dx <= 25 && grip.isNull(); ++dx) {
            const ObjectHit hit = ObjectAtPoint(score, 1, Point{before.x + dx, before.y + dy}, emMusic);
            if (hit.found && hit.stave == 2 && hit.object == index)
                grip = QPoint(before.x + dx, before.y + dy);
        }
    ASSERT_FALSE(grip.isNull());
    Drag(grip, grip + QPoint(20, 0));
    ASSERT_EQ(Count(2, otSymbolRow), 1);
    EXPECT_EQ(Count(1, otSymbolRow), 0);
    const TScoreObject* moved = nullptr;
    for (int i = 1; i <= score.Stave(2).nobj; ++i)
        if (score.Stave(2).objects[i].typ == otSymbolRow)
            moved = &score.Stave(2).objects[i];
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->x, before.x + 20);
    EXPECT_EQ(moved->y, before.y);
}

// Lyrics typed under the first system go on under the second where the user
// clicks: the syllables belong to the second system's stave and follow its
// notes.
TEST_F(PlacedObjectStaveTest, LyricsClickedUnderTheNextSystemFollowItsNotes)
{
    Open(17);
    ASSERT_TRUE(window_->Commands().Run("acLyric"));
    ASSERT_EQ(window_->Session().CurStave, 1);
    Type("one two ");
    const std::vector<int> notes = NoteXs(3);
    ASSERT_GE(notes.size(), 2u);
    const std::vector<int> first = NoteXs(1);
    ASSERT_EQ(std::count(first.begin(), first.end(), notes[1]), 0);
    Click(QPoint(notes[0], Sy(3) + 45));
    Type("three four");
    Enter();
    EXPECT_EQ(Texts(1, trLyrics), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(Texts(3, trLyrics), (std::vector<std::string>{"three", "four"}));
    EXPECT_NEAR(TextMiddle(3, "three"), notes[0], 1);
    EXPECT_NEAR(TextMiddle(3, "four"), notes[1], 1);
    EXPECT_EQ(window_->Session().CurStave, 3);
}

// A lyric line hangs from the stave above it and chord names stand on the
// stave below them, also where the line clicked on lies nearer the other
// stave of the system.
TEST_F(PlacedObjectStaveTest, LyricsHangFromTheStaveAboveChordNamesStandOnTheStaveBelow)
{
    TMDIChild& window = Open();
    const int gap = Sy(2) - Sy(1);
    ASSERT_GT(gap, 80);
    Click(QPoint(660, Sy(3)));
    ASSERT_EQ(window.Session().CurStave, 3);
    ASSERT_TRUE(window.Commands().Run("acLyric"));
    Click(QPoint(140, Sy(2) - 25));
    Type("la");
    Enter();
    EXPECT_EQ(window.Session().CurStave, 1);
    EXPECT_EQ(Texts(1, trLyrics), (std::vector<std::string>{"la"}));
    ASSERT_TRUE(window.Commands().Run("acChordmode"));
    Click(QPoint(140, Sy(1) + 25));
    Type("G");
    Enter();
    EXPECT_EQ(window.Session().CurStave, 2);
    EXPECT_EQ(Texts(2, trChordName), (std::vector<std::string>{"G"}));
}

// A title and a composer typed above the first stave after work on the
// second: they are the first stave's, where Export as ABC finds them.
TEST_F(PlacedObjectStaveTest, ATitleTypedAboveTheFirstStaveIsItsOwn)
{
    TMDIChild& window = Open();
    Click(QPoint(660, Sy(2)));
    Type("c ");
    ASSERT_EQ(window.Session().CurStave, 2);
    ASSERT_TRUE(window.Commands().Run("actextmode"));
    Click(QPoint(400, Sy(1) - 45));
    Type("Morning");
    Enter();
    ASSERT_TRUE(window.Commands().Run("actextmode"));
    Click(QPoint(700, Sy(1) - 30));
    Type("Brahms");
    Enter();
    EXPECT_EQ(Texts(1), (std::vector<std::string>{"Morning", "Brahms"}));
    EXPECT_TRUE(Texts(2).empty());
    TfrmExportABC form(Edited(), window.Settings(), nullptr);
    EXPECT_EQ(form.GetTitle(), "Morning");
    EXPECT_EQ(form.GetComposer(), "Brahms");
}

// A box drawn over the notes of the first bar, reaching the reference
// points of the second bar's first lyric and chord name but not those of
// its own first ones: the texts go with the notes they stand under and
// over, whether the box takes in their line or only the notes; the hyphen
// across the bar line with the syllable before it.
TEST_F(PlacedObjectStaveTest, ABoxTakesTheTextsOfTheNotesItTakes)
{
    struct Box {
        const char* what;
        bool withTexts;   // the box reaches down to the lyrics and up to the chord names
    };
    for (const Box& box : {Box{"over the texts too", true}, Box{"over the notes only", false}}) {
        SCOPED_TRACE(box.what);
        TMDIChild& window = Open();
        EditSession& session = window.Session();
        ASSERT_TRUE(window.Commands().Run("acLyric"));
        Type("one two three four-five six seven eight");
        Enter();
        ASSERT_TRUE(window.Commands().Run("acChordmode"));
        Type("C F G C Am Dm G C");
        Enter();
        ASSERT_EQ(Texts(1, trLyrics).size(), 9u);   // with the hyphen
        ASSERT_EQ(Texts(1, trChordName).size(), 8u);
        const std::vector<int> notes = NoteXs(1);
        ASSERT_EQ(notes.size(), 8u);
        int top = Sy(1) - 20;
        int bottom = Sy(1) + 20;
        if (box.withTexts) {
            for (int i = 1; i <= Edited().Stave(1).nobj; ++i) {
                const TScoreObject& o = Edited().Stave(1).objects[i];
                if (o.typ == otFulltext) {
                    top = std::min(top, o.y - 5);
                    bottom = std::max(bottom, o.y + 5);
                }
            }
        }
        // From just right of the first lyric's point to just left of the
        // second bar's first note, past the points of its lyric and chord.
        const int left = notes[0] - 5;
        const int right = notes[4] - 6;
        std::vector<std::string> taken;
        g_whileBlockDialog = [&] {
            for (int k = 1; k <= session.SelectionCount; ++k) {
                const TSelectionEntry e = session.Selection[std::size_t(k)];
                const TScoreObject& o = Edited().Stave(e.stave).objects[e.object];
                if (o.typ == otFulltext)
                    taken.push_back(JoinedObjectText(Edited(), e.stave, e.object));
            }
        };
        g_blockAnswer = bmrDelete;
        boxes_.Answer(mrNo);   // the bar line stays
        window.SetMode(emBlock);
        Drag(QPoint(left, top), QPoint(right, bottom));
        std::sort(taken.begin(), taken.end());
        EXPECT_EQ(taken, (std::vector<std::string>{"-", "C", "C", "F", "G", "four", "one", "three", "two"}));
        EXPECT_EQ(NoteXs(1), (std::vector<int>{notes[4], notes[5], notes[6], notes[7]}));
        EXPECT_EQ(Texts(1, trLyrics), (std::vector<std::string>{"five", "six", "seven", "eight"}));
        EXPECT_EQ(Texts(1, trChordName), (std::vector<std::string>{"Am", "Dm", "G", "C"}));
        window.SetModified(false);
        delete window_.data();
    }
}

} // namespace
