// Typing music into a score window on the offscreen platform: key sequences
// go to the window as key events, and the stored objects, the undo ring and
// the page image are checked.
#include "gui/edit_recorder.h"
#include "gui/score_window_fixture.h"
#include "gui/small_score.h"
#include "gui/user_keys.h"

#include "files/score_reader.h"
#include "layout/stave_geometry.h"
#include "model/frame.h"
#include "model/groups.h"
#include "model/horizontal_measures.h"
#include "model/packing.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "platform/paths.h"
#include "platform/sounds.h"
#include "model/chord_layout.h"
#include "render/gui/draw_barlines.h"
#include "render/gui/draw_beams.h"
#include "render/gui/draw_notes.h"
#include "render/gui/draw_staves.h"
#include "render/gui/canvas.h"
#include "window/edit_state.h"
#include "window/gui/attribute_dialogs.h"
#include "window/gui/score_window.h"
#include "window/gui/keyboard_entry.h"
#include "window/gui/mouse_editing.h"
#include "window/gui/options_command.h"
#include "window/gui/pending_object.h"
#include "window/gui/score_commands.h"
#include "window/gui/virtual_keys.h"
#include "widgets/qt_message_boxes.h"
#include "model/undo_ring.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool SameBytes(const TScoreObject& a, const TScoreObject& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The reserved slot holds the pending note (drawing adds its layout).
bool SlotHoldsPending(const EditSession& session, const TScoreObject& slot)
{
    const TScoreObject& p = session.PendingObject;
    return slot.typ == p.typ && slot.x == p.x && slot.y == p.y && slot.sy == p.sy && slot.note.d == p.note.d
           && slot.note.p == p.note.p && slot.note.s == p.note.s && slot.note.rest == p.note.rest;
}

class KeyboardEntryTest : public testing::Test {
protected:
    // The settings the window is handed.
    FrameSettings settings_;

protected:
    void SetUp() override
    {
        InstallChordLayout();
        InstallStaveDrawers();
        InstallNoteDrawers();
        InstallBarlineDrawers();
        InstallBeamDrawing();
        SetScoreWindowHooks({});
        settings_.DefaultPageRecord = small_score::A4Page();
        settings_.DefaultStaveSize = 0.27;
        settings_.UserLevel = 1;
        // Warn-once boxes go by the frame's settings, as in the program.
        boxes_.SetWarnOnceOptions(&settings_);
        folder_ = fs::path(platform::DataFolder()) / "keyboard_entry_test";
        fs::create_directories(folder_);
    }
    void TearDown() override
    {
        if (window_)
            delete window_.data();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    // A new score: one stave, music mode, nothing pending.
    TMDIChild& NewScore()
    {
        window_ = OpenScoreWindow(nullptr, settings_, "", "NoName1", {.newScore = true});
        return Loaded();
    }

    // The small score of the window tests: systems of two staves (one
    // system unless asked).
    TMDIChild& TwoStaveScore(int systems = 1)
    {
        const std::string file = (folder_ / "two.scv").string();
        {
            Score score;
            EditSession session;
            small_score::Build(score, session, systems);
            EXPECT_TRUE(small_score::Write(score, session, settings_, file));
        }
        window_ = OpenScoreWindow(nullptr, settings_, file, file, {});
        return Loaded();
    }

    // The window opened, once loaded.
    TMDIChild& Loaded()
    {
        EXPECT_TRUE(WaitFor([this] { return window_.isNull() || window_->Loaded(); }));
        boxes_.clear();
        return *window_;
    }

    void Send(QEvent::Type type, int key, Qt::KeyboardModifiers mods, const QString& text)
    {
        QKeyEvent event(type, key, mods, text);
        QApplication::sendEvent(window_.data(), &event);
    }
    void Press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
    {
        Send(QEvent::KeyPress, key, mods, text);
    }
    void Release(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
    {
        Send(QEvent::KeyRelease, key, mods, text);
    }
    void Click(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
    {
        Press(key, mods, text);
        Release(key, mods, text);
    }
    // Characters as typed without Shift (the case is in the text); control
    // characters are Ctrl with their letter. An upper-case letter typed with
    // Shift goes through ShiftClick.
    void Type(const std::string& keys)
    {
        for (char c : keys) {
            if (c > 0 && c < 27) {
                Click(Qt::Key_A + c - 1, Qt::ControlModifier, QString(QChar(c)));
                continue;
            }
            const int key = std::toupper(static_cast<unsigned char>(c));
            Click(key, Qt::NoModifier, QString(QChar::fromLatin1(c)));
        }
    }
    void ShiftClick(char c)
    {
        Click(std::toupper(static_cast<unsigned char>(c)), Qt::ShiftModifier, QString(QChar::fromLatin1(c)));
    }

    TScoreObject& Obj(int stave, int i) { return window_->EditedScore().Stave(stave).objects[i]; }
    // The kinds of the stave's objects, in the order they are stored.
    std::vector<TObjectType> Kinds(int stave)
    {
        std::vector<TObjectType> kinds;
        for (int i = 1; i <= window_->EditedScore().Stave(stave).nobj; ++i)
            kinds.push_back(TObjectType(Obj(stave, i).typ));
        return kinds;
    }

    fs::path folder_;
    RecordingMessageBoxes boxes_;
    QPointer<TMDIChild> window_;
};

TEST_F(KeyboardEntryTest, FiveThenCThenSpacePlacesAQuaverAndMovesOn)
{
    TMDIChild& window = NewScore();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    ASSERT_EQ(score.NStaves, 1);
    const int startX = session.InsertX;
    const int undoBefore = UndoCount;

    Type("5c");
    ASSERT_TRUE(session.ObjectPending);
    EXPECT_EQ(score.Stave(1).nobj, 1);   // the reserved slot
    Type(" ");

    EXPECT_FALSE(session.ObjectPending);
    ASSERT_EQ(score.Stave(1).nobj, 1);
    const TScoreObject& note = Obj(1, 1);
    EXPECT_EQ(note.typ, otNote);
    EXPECT_EQ(note.x, startX);
    EXPECT_EQ(note.note.p, 1);   // C next to the middle line's B
    EXPECT_EQ(note.note.d, durQuaver);
    EXPECT_EQ(note.note.rest, 0);
    EXPECT_EQ(note.note.s, stemDown);   // the automatic stem, resolved
    EXPECT_EQ(note.y, score.Stave(1).sy - 4);
    EXPECT_EQ(score.Stave(1).lastNote, 1);
    EXPECT_EQ(session.InsertX, startX + ObjectDrawWidth(note, score.ScoreSettings.pulse, score.ScoreSettings.spacing));
    EXPECT_TRUE(window.Modified());
    EXPECT_TRUE(boxes_.messages().empty());

    // One undo record, written before the note went in: it takes it back.
    EXPECT_EQ(UndoCount, undoBefore + 1);
    Undo(score, session);
    EXPECT_EQ(score.Stave(1).nobj, 0);
}

TEST_F(KeyboardEntryTest, LettersActWhenTheKeyComesUpDigitsWhenItGoesDown)
{
    TMDIChild& window = NewScore();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    Press('5', Qt::NoModifier, "5");
    EXPECT_EQ(NoteDefaults.d, durQuaver);
    Press('C', Qt::NoModifier, "c");
    EXPECT_FALSE(session.ObjectPending);
    Release('C', Qt::NoModifier, "c");
    EXPECT_TRUE(session.ObjectPending);
    Release('5', Qt::NoModifier, "5");
    // Space places on the way down; its key-up does nothing more.
    const int x = session.InsertX;
    Press(Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_FALSE(session.ObjectPending);
    const int moved = session.InsertX;
    EXPECT_GT(moved, x);
    Release(Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_EQ(session.InsertX, moved);
    EXPECT_EQ(score.Stave(1).nobj, 1);
}

TEST_F(KeyboardEntryTest, RepeatedLettersStepTheValueOtherLettersThePitch)
{
    TMDIChild& window = NewScore();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    Type("4");   // crotchet
    struct Step {
        char key;
        bool shift;
        int p;
        int d;
    };
    const Step steps[] = {
        {'c', false, 1, durCrotchet},
        {'c', false, 1, durQuaver},        // the same letter: one shorter
        {'C', true, 1, durCrotchet},       // with Shift: one longer
        {'e', false, 3, durCrotchet},
        {'a', false, 6, durCrotchet},      // A nearest E is above it
        {'h', false, 7, durCrotchet},      // H is B
        {'g', false, 5, durCrotchet},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        s.shift ? ShiftClick(s.key) : Type(std::string(1, s.key));
        ASSERT_TRUE(session.ObjectPending);
        EXPECT_EQ(score.Stave(1).nobj, 1);
        EXPECT_EQ(session.PendingObject.note.p, s.p);
        EXPECT_EQ(session.PendingObject.note.d, s.d);
        EXPECT_TRUE(SlotHoldsPending(session, Obj(1, 1)));
        EXPECT_EQ(session.PendingObject.y, score.Stave(1).sy - 4 * s.p);
    }
    // Values wrap: the shortest goes to the breve.
    Type("8c");
    EXPECT_EQ(session.PendingObject.note.d, durHemidemisemiquaver);
    Type("c");
    EXPECT_EQ(session.PendingObject.note.d, durBreve);
}

TEST_F(KeyboardEntryTest, EscAbandonsAndLeavesThePageImageAsItWas)
{
    TMDIChild& window = NewScore();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    Type("c ");   // a crotchet stands, so the ghost shares the stave with music
    const QImage before = window.PageImage().PageBitmap().copy();
    const int x = session.InsertX;

    for (const char* keys : {"d", "dd", "#", "k", "/", "z"}) {
        SCOPED_TRACE(keys);
        Type(keys);
        ASSERT_TRUE(session.ObjectPending);
        Click(Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
        EXPECT_FALSE(session.ObjectPending);
        EXPECT_EQ(score.Stave(1).nobj, 1);
        EXPECT_EQ(session.InsertX, x);
        EXPECT_TRUE(window.PageImage().PageBitmap() == before);
    }
}

// A key whose press went to something else over the window (the Esc that
// closed an open menu, a letter that closed a box) comes up at the window:
// it neither drops the object in hand nor types. Keys rolled one into the
// next while typing still act as each comes up.
TEST_F(KeyboardEntryTest, AKeyComingUpWhosePressWentElsewhereDoesNothing)
{
    TMDIChild& window = NewScore();
    EditSession& session = window.Session();
    Type("d");
    ASSERT_TRUE(session.ObjectPending);
    const int p = session.PendingObject.note.p;
    Release(Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
    EXPECT_TRUE(session.ObjectPending);
    Release('F', Qt::NoModifier, "f");
    EXPECT_EQ(session.PendingObject.note.p, p);

    Press('E', Qt::NoModifier, "e");
    Press('G', Qt::NoModifier, "g");
    Release('E', Qt::NoModifier, "e");
    EXPECT_EQ(session.PendingObject.note.p, 3);
    Release('G', Qt::NoModifier, "g");
    EXPECT_EQ(session.PendingObject.note.p, 5);
    Click(Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
    EXPECT_FALSE(session.ObjectPending);
}

// The shortcut of a command greyed while a note is in hand says why on the
// status line, where the key went without a word.
TEST_F(KeyboardEntryTest, TheShortcutOfAGreyedCommandSaysWhyItIsGreyed)
{
    TMDIChild& window = NewScore();
    Type("d");
    ASSERT_TRUE(window.Session().ObjectPending);
    ASSERT_FALSE(window.Commands().IsEnabled("FileSaveItem"));
    Click(Qt::Key_S, Qt::ControlModifier, QString(QChar(19)));
    EXPECT_NE(window.Edit().guidance.find("Finish or abandon"), std::string::npos) << window.Edit().guidance;
    EXPECT_TRUE(window.Session().ObjectPending);
}

TEST_F(KeyboardEntryTest, KeysOfEachKindStartAndStepTheirObject)
{
    TMDIChild& window = NewScore();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    score.ScoreSettings.quartertones = true;
    struct Case {
        const char* keys;
        TObjectType type;
        std::function<void(const TScoreObject&)> check;
    };
    const Case cases[] = {
        {"k", otKeysig, [](const TScoreObject& o) { EXPECT_EQ(o.keysig.ks, -1); EXPECT_EQ(o.keysig.nat, 1); }},
        {"kk", otKeysig, [](const TScoreObject& o) { EXPECT_EQ(o.keysig.ks, -2); }},
        {"\x11", otClef, [](const TScoreObject& o) { EXPECT_EQ(o.clef.clef, ckTreble); }},
        {"\x11\x11\x11", otClef, [](const TScoreObject& o) { EXPECT_EQ(o.clef.clef, ckAlto); }},
        {"/", otBarline, [](const TScoreObject& o) { EXPECT_EQ(o.barline.btyp, 0); }},
        {"//", otBarline, [](const TScoreObject& o) { EXPECT_EQ(o.barline.btyp, 1); }},
        {"~~", otOther, [](const TScoreObject& o) { EXPECT_EQ(o.arpeggio.ntw, 2); }},
        {"#", otAccidental, [](const TScoreObject& o) { EXPECT_EQ(o.accidental.atyp, 1); }},
        {"##", otAccidental, [](const TScoreObject& o) { EXPECT_EQ(o.accidental.atyp, -1); }},
        {"ss", otAccidental, [](const TScoreObject& o) { EXPECT_EQ(o.accidental.atyp, 2); }},
        {"vv", otAccidental, [](const TScoreObject& o) { EXPECT_EQ(o.accidental.atyp, -2); }},
        {"q", otAccidental, [](const TScoreObject& o) { EXPECT_EQ(o.accidental.atyp, -3); }},
        {"c#", otAccidental, [](const TScoreObject& o) { EXPECT_EQ(o.accidental.ap, 1); }},
        {"#e", otAccidental, [](const TScoreObject& o) { EXPECT_EQ(o.accidental.ap, 3); }},
        {"#(", otAccidental, [](const TScoreObject& o) { EXPECT_EQ(o.accidental.paren, 1); }},
        {"z", otNote, [](const TScoreObject& o) { EXPECT_EQ(o.note.rest, 1); EXPECT_EQ(o.note.d, durCrotchet); }},
        {"zz", otNote, [](const TScoreObject& o) { EXPECT_EQ(o.note.d, durQuaver); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Type(c.keys);
        ASSERT_TRUE(session.ObjectPending);
        EXPECT_EQ(session.PendingObject.typ, c.type);
        const bool inParentheses = c.type == otAccidental && session.PendingObject.accidental.paren;
        EXPECT_EQ(session.PendingObject.x, session.InsertX - (inParentheses ? 5 : 0));
        c.check(session.PendingObject);
        EXPECT_EQ(score.Stave(1).nobj, 1);
        Click(Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
        EXPECT_EQ(score.Stave(1).nobj, 0);
    }
    // Shift+K starts with a sharp, and each one more adds one; Shift+Z
    // starts with a longer rest.
    ShiftClick('K');
    EXPECT_EQ(session.PendingObject.keysig.ks, 1);
    ShiftClick('K');
    ShiftClick('K');
    EXPECT_EQ(session.PendingObject.keysig.ks, 3);
    ShiftClick('Z');
    EXPECT_EQ(session.PendingObject.typ, otNote);
    EXPECT_EQ(session.PendingObject.note.d, durMinim);
}

TEST_F(KeyboardEntryTest, SpaceAfterAnAccidentalLeavesANoteGhostAtItsPitch)
{
    TMDIChild& window = NewScore();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    const int x = session.InsertX;
    Type("#e ");
    ASSERT_EQ(score.Stave(1).nobj, 2);
    EXPECT_EQ(Obj(1, 1).typ, otAccidental);
    EXPECT_EQ(Obj(1, 1).accidental.ap, 3);
    ASSERT_TRUE(session.ObjectPending);
    EXPECT_EQ(session.PendingObject.typ, otNote);
    EXPECT_EQ(session.PendingObject.note.p, 3);
    EXPECT_EQ(session.PendingObject.x, x);
    EXPECT_EQ(session.InsertX, x);
    Type(" ");
    EXPECT_FALSE(session.ObjectPending);
    ASSERT_EQ(score.Stave(1).nobj, 2);
    EXPECT_GT(session.InsertX, x);
}

TEST_F(KeyboardEntryTest, AChordNoteTakesTheValueOfTheNoteStandingThere)
{
    TMDIChild& window = NewScore();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    Type("3c");                      // a minim C
    Click(Qt::Key_Return, Qt::NoModifier, "\r");   // placed, not moved on
    ASSERT_EQ(score.Stave(1).nobj, 1);
    Type("5e ");                     // the palette says quaver, the chord minim
    ASSERT_EQ(score.Stave(1).nobj, 2);
    EXPECT_EQ(Obj(1, 1).x, Obj(1, 2).x);
    EXPECT_EQ(Obj(1, 2).note.d, durMinim);

    // The same note again goes an octave away (stem down: up).
    session.InsertX = Obj(1, 1).x;
    Type("c");
    EXPECT_EQ(session.PendingObject.note.p, 8);
}

// On automatic stems a chord typed across the middle line is one chord: each
// note typed after Enter joins the notes standing there, whichever way its
// own stem would go alone, and takes their stem, value and dots, so that the
// chord plays and counts as the value typed for its first note.
TEST_F(KeyboardEntryTest, AChordTypedAcrossTheMiddleLineIsOneChord)
{
    struct Case {
        const char* keys;   // '\n' is Enter
        int notes;
        int value;
        int dots;
    };
    for (const Case& c : {Case{"3g.\nb\nd ", 3, durMinim, 1},   // G below the middle line, B on it, D above
                          Case{"5a\nc ", 2, durQuaver, 0},      // A below, C above
                          Case{"4d\nb\ng ", 3, durCrotchet, 0}}) {   // from above down to G below
        SCOPED_TRACE(c.keys);
        TMDIChild& window = NewScore();
        Score& score = window.EditedScore();
        for (const char* k = c.keys; *k; ++k) {
            if (*k == '\n')
                Click(Qt::Key_Return, Qt::NoModifier, "\r");
            else
                Type(std::string(1, *k));
        }
        ASSERT_EQ(score.Stave(1).nobj, c.notes);
        for (int i = 1; i <= c.notes; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(Obj(1, i).x, Obj(1, 1).x);
            EXPECT_EQ(Obj(1, i).note.s, Obj(1, 1).note.s);
            EXPECT_EQ(Obj(1, i).note.d, c.value);
            EXPECT_EQ(Obj(1, i).note.dots, c.dots);
        }
        window.SetModified(false);
        delete window_.data();
    }
}

// A letter whose note joins the chord standing at the insertion point lays
// the chord out again with it: the stave is repainted once, under the ghost,
// and nothing is marked, as nothing is placed yet.
TEST_F(KeyboardEntryTest, ANoteJoiningAChordRepaintsItsStaveOnce)
{
    TMDIChild& window = NewScore();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    Type("3c");
    Click(Qt::Key_Return, Qt::NoModifier, "\r");
    ASSERT_EQ(score.Stave(1).nobj, 1);
    window.SetModified(false);
    const int undo = UndoCount;
    EditRecorder edits(window);
    Type("d");
    ASSERT_TRUE(session.ObjectPending);
    EXPECT_EQ(session.PendingObject.note.d, durMinim) << "it joins the chord";
    EXPECT_EQ(edits.repaints, (std::vector<EditDamage>{EditDamage::Staves(1, 1)}));
    EXPECT_EQ(edits.modifiedMarks, 0);
    EXPECT_EQ(UndoCount, undo);

    // Another letter moves the pending note within the chord: nothing to
    // lay out again.
    edits.repaints.clear();
    Type("e");
    EXPECT_TRUE(edits.repaints.empty());
}

TEST_F(KeyboardEntryTest, TheUndoRecordOfAPlacedNoteShowsNoLinkToItsSlot)
{
    TMDIChild& window = NewScore();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    Type("5c ");
    Type("d");
    ASSERT_TRUE(session.ObjectPending);
    // Beamed back to the first quaver (as Backspace does).
    session.PendingObject.note.b_lf = 1;
    Obj(1, 1).note.b_rt = 2;
    CopyPendingToSlot(score, session);
    Type(" ");
    ASSERT_EQ(score.Stave(1).nobj, 2);
    EXPECT_EQ(Obj(1, 1).note.b_rt, 2);
    EXPECT_EQ(Obj(1, 2).note.b_lf, 1);
    Undo(score, session);
    ASSERT_EQ(score.Stave(1).nobj, 1);
    EXPECT_EQ(Obj(1, 1).note.b_rt, 0);
}

TEST_F(KeyboardEntryTest, UndoOfANoteTiedBackRestoresTheEarlierNoteUntied)
{
    TMDIChild& window = NewScore();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    Type("4c ");
    ASSERT_EQ(score.Stave(1).nobj, 1);
    const TScoreObject earlier = Obj(1, 1);
    Type("c");
    ASSERT_TRUE(session.ObjectPending);
    Type("t");   // tied back to the C on its left
    ASSERT_EQ(Obj(1, 1).note.t_rt, 2);
    Type(" ");
    ASSERT_EQ(score.Stave(1).nobj, 2);
    EXPECT_EQ(Obj(1, 2).note.t_lf, 1);
    Undo(score, session);
    ASSERT_EQ(score.Stave(1).nobj, 1);
    EXPECT_TRUE(SameBytes(Obj(1, 1), earlier));
}

TEST_F(KeyboardEntryTest, AnAbandonedNoteTiedBackLeavesNoTieToItsSlot)
{
    TMDIChild& window = NewScore();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    Type("4c ");
    const TScoreObject earlier = Obj(1, 1);
    Type("c");
    Type("t");
    ASSERT_EQ(Obj(1, 1).note.t_rt, 2);
    Click(Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
    EXPECT_FALSE(session.ObjectPending);
    ASSERT_EQ(score.Stave(1).nobj, 1);
    EXPECT_TRUE(SameBytes(Obj(1, 1), earlier));
    // A bar line placed next does not take the tie.
    Type("b ");
    EXPECT_EQ(Obj(1, 1).note.t_rt, 0);
}

TEST_F(KeyboardEntryTest, FullStavesRefuseAndKeepNothingOfTheObject)
{
    TMDIChild& window = NewScore();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    settings_.UserLevel = 2;
    TStave& stave = score.Stave(1);
    auto fill = [&](int count) {
        stave.nobj = 0;
        for (int i = 0; i < count; ++i) {
            TScoreObject& o = small_score::Append(score, 1, otNote, 60 + 2 * i);
            o.note.p = 0;
            o.note.d = durCrotchet;
        }
    };

    // 250 objects: an accidental key refuses at once. The notes carry their
    // chord layout first, as loading and every edit leave them (the refusal
    // repaints the stave).
    fill(AddLimit);
    LayOutStaveRecords(score, 1);
    const TStave full = stave;
    Type("#");
    EXPECT_FALSE(session.ObjectPending);
    EXPECT_EQ(boxes_.texts(MessageKind::Error), (std::vector<std::string>{"Stave too complex to add this object"}));
    EXPECT_EQ(std::memcmp(&stave, &full, sizeof stave), 0);

    // A note may be pending in slot 251, but its completion is refused.
    boxes_.clear();
    session.InsertX = 40;
    Type("c");
    ASSERT_TRUE(session.ObjectPending);
    EXPECT_EQ(stave.nobj, MaxObjects);
    {
        // The stave is drawn again without the note, once, by the edit.
        EditRecorder edits(window);
        Type(" ");
        EXPECT_EQ(edits.repaints, (std::vector<EditDamage>{EditDamage::Staves(1, 1)}));
    }
    EXPECT_FALSE(session.ObjectPending);
    EXPECT_EQ(boxes_.texts(MessageKind::Error),
              (std::vector<std::string>{"Too many objects on top stave to put a bar line in."}));
    ASSERT_EQ(stave.nobj, AddLimit);
    for (int i = 1; i <= AddLimit; ++i)
        ASSERT_TRUE(SameBytes(stave.objects[i], full.objects[i])) << i;
    EXPECT_EQ(stave.objects[MaxObjects].typ, otNothing);
    EXPECT_TRUE(window.Modified());

    // 251 (no room for a slot): nothing starts.
    boxes_.clear();
    fill(MaxObjects);
    Type("c");
    EXPECT_FALSE(session.ObjectPending);
    EXPECT_EQ(stave.nobj, MaxObjects);
    EXPECT_EQ(boxes_.texts(MessageKind::Error), (std::vector<std::string>{"Stave too complex to add this object"}));
}

// What the status line is told, and the beeps.
class StatusAndBeeps : public FrameServices {
public:
    StatusAndBeeps()
    {
        SetFrame(this);
        platform::SetSoundHooks({{}, [this] { ++beeps; }});
    }
    ~StatusAndBeeps() override
    {
        SetFrame(nullptr);
        platform::SetSoundHooks({});
    }
    void ShowStatusMessage(const std::string& text) override { messages.push_back(text); }

    std::vector<std::string> messages;
    int beeps = 0;
};

TEST_F(KeyboardEntryTest, TypingPastTheStaveEndStoresNothingThereButABarLine)
{
    TMDIChild& window = NewScore();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    TStave& stave = score.Stave(1);
    const int maxx = stave.maxx;
    session.InsertX = maxx - 60;
    StatusAndBeeps told;
    for (int k = 0; k < 40; ++k)
        Type(k % 2 ? "e " : "c ");
    EXPECT_EQ(session.InsertX, maxx);
    EXPECT_FALSE(session.ObjectPending);

    // The notes that fitted stand one after another, each alone and on the
    // stave; the rest were refused, with one word in the status line and
    // one beep for the lot: no box that the next key would close unread.
    std::vector<int> xs;
    for (int i = 1; i <= stave.nobj; ++i) {
        const TScoreObject& o = stave.objects[i];
        if (o.typ != otNote)
            continue;
        EXPECT_LT(o.x, maxx);
        EXPECT_LE(std::abs(o.note.p), 8) << "pitch " << int(o.note.p);
        xs.push_back(o.x);
    }
    ASSERT_GE(xs.size(), 2u);
    EXPECT_LT(xs.size(), 40u);
    EXPECT_TRUE(std::adjacent_find(xs.begin(), xs.end(), std::greater_equal<int>()) == xs.end());
    EXPECT_TRUE(boxes_.messages().empty());
    ASSERT_EQ(told.messages.size(), 1u);
    EXPECT_EQ(told.messages[0].rfind("No room left at the end of this stave", 0), 0u);
    EXPECT_EQ(told.beeps, 1);

    // Rests, accidentals and clefs are refused there too, already told; a
    // bar line ends the stave.
    const int count = stave.nobj;
    Type("z");
    Type("#");
    Click(Qt::Key_Q, Qt::ControlModifier, QString(QChar(17)));
    EXPECT_FALSE(session.ObjectPending);
    EXPECT_EQ(stave.nobj, count);
    EXPECT_TRUE(boxes_.messages().empty());
    EXPECT_EQ(told.messages.size(), 1u);
    EXPECT_EQ(told.beeps, 1);
    Type("| ");
    ASSERT_EQ(stave.nobj, count + 1);
    EXPECT_EQ(stave.objects[stave.nobj].typ, otBarline);
    EXPECT_EQ(stave.objects[stave.nobj].x, maxx);

    // A note typed where there is room takes the word away; running into
    // the end again is told again.
    session.InsertX = maxx - 60;
    Type("d");
    EXPECT_TRUE(session.ObjectPending);
    ASSERT_EQ(told.messages.size(), 2u);
    EXPECT_EQ(told.messages[1], "");
    Type(" d d d d d ");
    EXPECT_EQ(told.messages.size(), 3u);
    EXPECT_EQ(told.beeps, 2);
}

// Space after a bar line takes the caret past its ink: the note typed next
// stands clear of the dots of a repeat start as of a plain bar line.
TEST_F(KeyboardEntryTest, ANoteTypedAfterABarLineStandsClearOfIt)
{
    struct Case {
        const char* keys;
        int kind;
    };
    const Case cases[] = {{"/", 0}, {"//", 1}, {"///", blRepeatStart}, {"////", 3}, {"/////", blRepeatBoth}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        TMDIChild& window = NewScore();
        Score& score = window.EditedScore();
        Type("4c ");
        Type(std::string(c.keys) + " ");
        Type("c ");
        const TStave& stave = score.Stave(1);
        int bar = 0;
        int note = 0;
        for (int i = 1; i <= stave.nobj; ++i) {
            if (stave.objects[i].typ == otBarline)
                bar = i;
            else if (stave.objects[i].typ == otNote && bar)
                note = i;
        }
        ASSERT_NE(bar, 0);
        ASSERT_NE(note, 0);
        EXPECT_EQ(stave.objects[bar].barline.btyp, c.kind);
        EXPECT_GT(ObjectLeftEdge(score, 1, note, false), ObjectRightEdge(score, 1, bar, false));
        delete window_.data();
    }
}

TEST_F(KeyboardEntryTest, ABarLineGoesToTheTopStaveOfItsSystem)
{
    TMDIChild& window = TwoStaveScore();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    ASSERT_GE(score.NStaves, 2);
    ASSERT_TRUE(score.Stave(1).join);
    session.CurStave = 2;
    session.InsertX = 300;
    const int top = score.Stave(1).nobj;
    const int second = score.Stave(2).nobj;
    Type("/ ");
    EXPECT_EQ(score.Stave(2).nobj, second);
    ASSERT_EQ(score.Stave(1).nobj, top + 1);
    bool found = false;
    for (int i = 1; i <= score.Stave(1).nobj; ++i)
        if (Obj(1, i).typ == otBarline && Obj(1, i).x == 300) {
            found = true;
            EXPECT_EQ(Obj(1, i).y, score.Stave(1).sy);
        }
    EXPECT_TRUE(found);
    // One undo step takes it off the top stave.
    Undo(score, session);
    EXPECT_EQ(score.Stave(1).nobj, top);
    EXPECT_EQ(score.Stave(2).nobj, second);

    // A full top stave refuses with 1060 and 1061; neither stave keeps it.
    while (score.Stave(1).nobj < AddLimit)
        small_score::Append(score, 1, otNote, 700).note.rest = 1;
    boxes_.clear();
    session.CurStave = 2;
    Type("/ ");
    EXPECT_EQ(boxes_.texts(MessageKind::Error),
              (std::vector<std::string>{"Too many objects are on the top line of this stave.\n\n"
                                        "Unable to save the barline.\n"}));
    EXPECT_EQ(score.Stave(1).nobj, AddLimit);
    EXPECT_EQ(score.Stave(2).nobj, second);
    EXPECT_FALSE(session.ObjectPending);
}

// A bar line typed on the lower stave a few pixels beside the top stave's
// bar line is that bar line: the top stave keeps one bar line there, and the
// lower stave's caret passes it as it passes a bar line placed there.
TEST_F(KeyboardEntryTest, ABarLineTypedBesideTheTopStavesBarLineIsThatBarLine)
{
    TMDIChild& window = TwoStaveScore();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    auto barLines = [&score] {
        std::vector<int> xs;
        for (int i = 1; i <= score.Stave(1).nobj; ++i)
            if (score.Stave(1).objects[i].typ == otBarline)
                xs.push_back(score.Stave(1).objects[i].x);
        return xs;
    };
    const std::vector<int> before = barLines();
    ASSERT_EQ(std::count(before.begin(), before.end(), 400), 1);
    Click(Qt::Key_PageDown);
    ASSERT_EQ(session.CurStave, 2);
    const int head = HeadWidth(NoteDefaults, false);
    // How far the caret passes a bar line placed in the clear.
    session.InsertX = 300;
    Type("/ ");
    const int passed = 400 + session.InsertX - 300;
    Undo(score, session);
    ASSERT_EQ(barLines(), before);
    struct Row {
        int dx;   // the caret's distance from the top stave's bar line
        bool same;
    };
    for (const Row& row : {Row{0, true}, Row{3, true}, Row{head - 1, true}, Row{-(head - 1), true}, Row{head, false},
                           Row{-head, false}}) {
        SCOPED_TRACE(row.dx);
        session.InsertX = 400 + row.dx;
        const int undo = UndoCount;
        window.SetModified(false);
        Type("/ ");
        EXPECT_FALSE(session.ObjectPending);
        std::vector<int> now = barLines();
        if (row.same) {
            EXPECT_EQ(now, before);
            EXPECT_EQ(session.InsertX, passed);
            EXPECT_EQ(UndoCount, undo);
            EXPECT_FALSE(window.Modified());
        } else {
            ASSERT_EQ(now.size(), before.size() + 1);
            EXPECT_EQ(std::count(now.begin(), now.end(), 400 + row.dx), 1);
            Undo(score, session);
            EXPECT_EQ(barLines(), before);
        }
        EXPECT_EQ(session.CurStave, 2);
    }
    EXPECT_TRUE(boxes_.messages().empty());
}

// A note letter, with Shift or without, acts on the red note under the
// pointer, as the other keys do: it moves that note to the letter's pitch
// and adds no note at the insertion point, here on the stave above.
TEST_F(KeyboardEntryTest, ANoteLetterActsOnTheRedNoteShiftedOrNot)
{
    for (const bool shifted : {false, true}) {
        SCOPED_TRACE(shifted ? "Shift+E" : "e");
        TMDIChild& window = TwoStaveScore();
        window.SetEditUnlocked(true);
        Score& score = window.EditedScore();
        EditSession& session = window.Session();
        ASSERT_EQ(session.CurStave, 1);
        int red = 0;
        for (int i = 1; i <= score.Stave(2).nobj && !red; ++i)
            if (score.Stave(2).objects[i].typ == otNote)
                red = i;
        ASSERT_NE(red, 0);
        ASSERT_EQ(score.Stave(2).objects[red].note.p, -1);   // C in the bass clef
        const QPointF at(score.Stave(2).objects[red].note.headX, score.Stave(2).objects[red].y);
        QMouseEvent move(QEvent::MouseMove, at, window.Pointer()->MainImage()->mapToGlobal(at), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(window.Pointer()->MainImage(), &move);
        ASSERT_EQ(session.FocusStave, 2);
        const std::string above(reinterpret_cast<const char*>(&score.Stave(1)), sizeof(TStave));
        const int objects = score.Stave(2).nobj;
        if (shifted)
            ShiftClick('E');
        else
            Type("e");
        EXPECT_FALSE(session.ObjectPending);
        EXPECT_TRUE(std::string(reinterpret_cast<const char*>(&score.Stave(1)), sizeof(TStave)) == above)
            << "a note added at the insertion point";
        EXPECT_EQ(score.Stave(2).nobj, objects);
        EXPECT_EQ(score.Stave(2).objects[red].note.p, 1);   // the E above
        delete window_.data();
    }
}

// The first note typed on a new system is that system's, however the
// window came there: after an empty system without a clef, and onto a new
// page while the pointer rested on a note of the page left behind.
TEST_F(KeyboardEntryTest, TheFirstNoteTypedOnANewSystemIsStored)
{
    struct Case {
        const char* what;
        std::function<TMDIChild&()> reach;   // New System run, the caret on the new system
        int focused;   // the stave of the note under the pointer, 0 for none
    };
    const Case cases[] = {
        {"after a system without a clef",
         [this]() -> TMDIChild& {
             TMDIChild& window = NewScore();
             EXPECT_TRUE(window.Commands().Run("acNewsystem"));
             return window;
         },
         0},
        {"on a new page, the pointer on a note of the page before",
         [this]() -> TMDIChild& {
             TMDIChild& window = TwoStaveScore();
             window.SetEditUnlocked(true);
             Score& score = window.EditedScore();
             // Systems until the next one needs a new page.
             for (int k = 0; k < 40 && boxes_.texts(MessageKind::Question).empty(); ++k) {
                 if (boxes_.pendingAnswers() == 0)
                     boxes_.Answer(mrNo);
                 EXPECT_TRUE(window.Commands().Run("acNewsystem"));
             }
             EXPECT_EQ(score.Stave(score.NStaves).pagen, 1);
             const TScoreObject& note = score.Stave(1).objects[3];
             EXPECT_EQ(note.typ, otNote);
             const QPointF at(note.note.headX, note.y);
             QMouseEvent move(QEvent::MouseMove, at, window.Pointer()->MainImage()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
             QApplication::sendEvent(window.Pointer()->MainImage(), &move);
             EXPECT_EQ(window.Session().FocusStave, 1);
             boxes_.clear();
             boxes_.Answer(mrYes);
             EXPECT_TRUE(window.Commands().Run("acNewsystem"));
             EXPECT_EQ(boxes_.texts(MessageKind::Question).size(), 1u);
             EXPECT_EQ(score.Stave(window.Session().CurStave).pagen, 2);
             return window;
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMDIChild& window = c.reach();
        Score& score = window.EditedScore();
        EditSession& session = window.Session();
        const int stave = session.CurStave;
        ASSERT_GE(stave, 2);
        const std::string focusedBefore = c.focused ? std::string(reinterpret_cast<const char*>(&score.Stave(c.focused)), sizeof(TStave)) : "";
        const int objects = score.Stave(stave).nobj;
        Type("g ");
        EXPECT_EQ(score.Stave(stave).nobj, objects + 1);
        const TScoreObject& note = score.Stave(stave).objects[score.Stave(stave).nobj];
        EXPECT_EQ(note.typ, otNote);
        EXPECT_GE(note.x, score.Stave(stave).minx);
        if (c.focused) {
            EXPECT_TRUE(std::string(reinterpret_cast<const char*>(&score.Stave(c.focused)), sizeof(TStave)) == focusedBefore);
        }
        window.SetModified(false);
        delete window_.data();
    }
}

// New System given with the caret on an earlier page adds the system at the
// end of the score, on a later page, and shows that page: the whole page is
// drawn, not the new staves over the page left behind.
TEST_F(KeyboardEntryTest, NewSystemOnALaterPageShowsThatPageWhole)
{
    TMDIChild& window = TwoStaveScore();
    window.SetEditUnlocked(true);
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    // Page 1 filled, then one system on page 2.
    for (int k = 0; k < 40 && boxes_.texts(MessageKind::Question).empty(); ++k) {
        if (boxes_.pendingAnswers() == 0)
            boxes_.Answer(mrNo);
        ASSERT_TRUE(window.Commands().Run("acNewsystem"));
    }
    boxes_.clear();
    boxes_.Answer(mrYes);
    ASSERT_TRUE(window.Commands().Run("acNewsystem"));
    ASSERT_EQ(score.Stave(score.NStaves).pagen, 2);
    window.GotoStave(1, true);
    ASSERT_EQ(session.CurrentPage(), 1);

    ASSERT_TRUE(window.Commands().Run("acNewsystem"));
    ASSERT_EQ(score.Stave(session.CurStave).pagen, 2);
    EXPECT_EQ(session.CurrentPage(), 2);
    QCoreApplication::processEvents();
    const QImage shown = window.PageImage().PageBitmap().copy();
    window.PageImage().drawall(2);
    EXPECT_TRUE(shown == window.PageImage().PageBitmap()) << "page 2 is shown as page 2 draws";
}

TEST_F(KeyboardEntryTest, SignaturesAreOfferedToTheOtherStavesOfTheSystem)
{
    TMDIChild& window = TwoStaveScore();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    session.CurStave = 1;
    session.InsertX = 300;
    const int second = score.Stave(2).nobj;
    boxes_.Answer(mrYes);
    Type("k ");
    EXPECT_EQ(boxes_.texts(MessageKind::Question),
              (std::vector<std::string>{"Place this key signature in every stave of the system?"}));
    ASSERT_EQ(score.Stave(2).nobj, second + 1);

    // Stave 2 now has one within 15 pixels: no copy, message 320.
    boxes_.clear();
    boxes_.Answer(mrYes);
    session.InsertX = 315;
    Type("k ");
    EXPECT_EQ(score.Stave(2).nobj, second + 1);
    EXPECT_EQ(boxes_.texts(MessageKind::Warning),
              (std::vector<std::string>{"Stave 2 already contains a key signature at (or close to) this position.\n\n"
                                        "key signature not added."}));
}

// A key change typed at the start of a new system, before its first note,
// is the key the system opens with: it takes the place of the key New
// System carried over, on every stave the question gives it to, instead of
// standing over it or beside it. A key typed after a note is a change there.
TEST_F(KeyboardEntryTest, AKeyTypedAtTheStartOfANewSystemIsTheKeyItOpensWith)
{
    struct Case {
        const char* what;
        bool twoStaves;
        bool home;   // Home before the key
    };
    const Case cases[] = {
        {"one stave, after Home", false, true},
        {"one stave, where New System leaves the caret", false, false},
        {"two staves, after Home", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMDIChild& window = c.twoStaves ? TwoStaveScore() : NewScore();
        window.SetEditUnlocked(true);
        Score& score = window.EditedScore();
        EditSession& session = window.Session();
        // Two sharps at the start of the first system, then notes.
        Click(Qt::Key_Home);
        if (!c.twoStaves)
            Type("\x11 ");
        if (c.twoStaves)
            boxes_.Answer(mrYes);
        ShiftClick('K');
        ShiftClick('K');
        Type(" c d ");
        ASSERT_TRUE(window.Commands().Run("acNewsystem"));
        const int first = session.CurStave;
        const int last = c.twoStaves ? first + 1 : first;
        ASSERT_EQ(GetStaveGroup(score, first).last, last);
        if (c.home)
            Click(Qt::Key_Home);
        if (c.twoStaves)
            boxes_.Answer(mrYes);
        Type("k e ");
        for (int s = first; s <= last; ++s) {
            SCOPED_TRACE(s);
            std::vector<int> keys;
            int clefX = 0, keyX = 0, noteX = 0;
            for (int i = 1; i <= score.Stave(s).nobj; ++i) {
                const TScoreObject& o = Obj(s, i);
                if (o.typ == otClef)
                    clefX = o.x;
                if (o.typ == otKeysig) {
                    keys.push_back(o.keysig.ks);
                    keyX = o.x;
                }
                if (o.typ == otNote && noteX == 0)
                    noteX = o.x;
            }
            EXPECT_EQ(keys, std::vector<int>{-1});
            EXPECT_GT(keyX, clefX);
            if (s == first) {   // the note was typed on the top stave
                EXPECT_LT(keyX, noteX);
            }
        }
        EXPECT_TRUE(boxes_.texts(MessageKind::Warning).empty());
        // Typed after the note, a key is a change there.
        if (c.twoStaves)
            boxes_.Answer(mrYes);
        ShiftClick('K');
        Type(" ");
        int keys = 0;
        for (int i = 1; i <= score.Stave(first).nobj; ++i)
            keys += Obj(first, i).typ == otKeysig;
        EXPECT_EQ(keys, 2);
        window.SetModified(false);
        delete window_.data();
    }
}

TEST_F(KeyboardEntryTest, QuarterTonesNeedTheScoreSetting)
{
    TMDIChild& window = NewScore();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    score.ScoreSettings.quartertones = false;
    Type("q");
    EXPECT_FALSE(session.ObjectPending);
    ASSERT_EQ(boxes_.messages().size(), 1u);
    EXPECT_EQ(boxes_.messages()[0].kind, MessageKind::WarnOnce);
}

TEST_F(KeyboardEntryTest, TheQuoteKeyEntersTextModeWhichLendsOutTheSaveKey)
{
    // Ctrl+S types an in-text sharp while text is typed; the save key comes
    // back with music mode.
    TMDIChild& window = NewScore();
    EditSession& session = window.Session();
    Click(Qt::Key_QuoteDbl, Qt::ShiftModifier, "\"");
    EXPECT_EQ(session.EditMode, emText);
    EXPECT_FALSE(session.ObjectPending);
    ASSERT_NE(window.Commands().Action("FileSaveItem"), nullptr);
    EXPECT_TRUE(window.Commands().Action("FileSaveItem")->shortcut().isEmpty());
    Click(Qt::Key_Escape, Qt::NoModifier, "\x1b");
    EXPECT_EQ(session.EditMode, emMusic);
    EXPECT_EQ(window.Commands().Action("FileSaveItem")->shortcut(), QKeySequence("Ctrl+S"));
}

// End leaves the insertion point one pixel short of the right end, past the
// bar line that closes a full stave: a note typed there is refused with a
// word to the user instead of standing on that bar line, and a note starts
// only where its head fits before that bar line.
TEST_F(KeyboardEntryTest, ANoteTypedAfterEndIsRefusedNotPutOnTheClosingBarLine)
{
    TMDIChild& window = NewScore();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    TStave& stave = score.Stave(1);
    const int maxx = stave.maxx;
    const int head = HeadWidth(NoteDefaults, false);
    ASSERT_GT(head, 1);

    // The stave closed as a justified one is: its bar line at the end.
    Click(Qt::Key_End);
    Type("/ ");
    ASSERT_EQ(stave.nobj, 1);
    ASSERT_EQ(Obj(1, 1).typ, otBarline);
    EXPECT_EQ(Obj(1, 1).x, maxx - 1);

    const int barLine = maxx - 1;
    struct Row {
        const char* what;
        int x;           // the insertion point; -1: where End puts it
        bool stored;
    };
    const Row rows[] = {
        {"after End", -1, false},
        {"on the bar line", barLine, false},
        {"the head would cross the bar line", barLine - head + 1, false},
        {"the head just fits", barLine - head, true},
        {"well inside", maxx - 100, true},
    };
    StatusAndBeeps told;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        boxes_.clear();
        if (row.x < 0)
            Click(Qt::Key_End);
        else
            session.InsertX = row.x;
        const int x = session.InsertX;
        const int before = stave.nobj;
        Type("c ");
        EXPECT_FALSE(session.ObjectPending);
        EXPECT_EQ(stave.nobj, before + (row.stored ? 1 : 0));
        EXPECT_TRUE(boxes_.messages().empty());
        // The status line says why while the keys are refused.
        ASSERT_FALSE(told.messages.empty());
        EXPECT_EQ(told.messages.back().rfind("No room left at the end of this stave", 0), row.stored ? std::string::npos : 0u);
        if (row.stored) {
            const TScoreObject* note = nullptr;
            for (int i = 1; i <= stave.nobj; ++i)
                if (Obj(1, i).typ == otNote && Obj(1, i).x == x)
                    note = &Obj(1, i);
            ASSERT_NE(note, nullptr);
            EXPECT_LE(note->x + head, barLine);
        }
    }
    EXPECT_EQ(told.beeps, 1);
}

// The lower stave of a system ends at the bar line its top stave holds.
TEST_F(KeyboardEntryTest, TheTopStavesClosingBarLineEndsTheStavesBelow)
{
    TMDIChild& window = TwoStaveScore();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    const int maxx = score.Stave(2).maxx;
    TScoreObject& closing = Obj(1, ++score.Stave(1).nobj);
    ClearObject(closing);
    closing.typ = otBarline;
    closing.x = std::int16_t(maxx - 4);
    closing.y = score.Stave(1).sy;
    Click(Qt::Key_PageDown);
    ASSERT_EQ(session.CurStave, 2);
    const int head = HeadWidth(NoteDefaults, false);
    const int before = score.Stave(2).nobj;
    StatusAndBeeps told;
    Click(Qt::Key_End);
    Type("c ");
    session.InsertX = maxx - 4 - head + 1;
    Type("c ");
    EXPECT_EQ(score.Stave(2).nobj, before);
    ASSERT_EQ(told.messages.size(), 1u);
    EXPECT_EQ(told.messages[0].rfind("No room left at the end of this stave", 0), 0u);
    EXPECT_EQ(told.beeps, 1);
    session.InsertX = maxx - 4 - head;
    Type("c ");
    EXPECT_EQ(score.Stave(2).nobj, before + 1);
    EXPECT_EQ(told.messages, (std::vector<std::string>{told.messages[0], ""}));
    EXPECT_TRUE(boxes_.messages().empty());
}

TEST_F(KeyboardEntryTest, SpaceHomeAndEndMoveTheInsertionPoint)
{
    TMDIChild& window = NewScore();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    const TStave& stave = score.Stave(1);
    Click(Qt::Key_End);
    EXPECT_EQ(session.InsertX, stave.maxx - 1);
    Click(Qt::Key_Home);
    EXPECT_EQ(session.InsertX, stave.minx + 20);
    Click(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(session.InsertX, stave.minx);

    // Space with nothing pending: the spacing step, no further than the end.
    session.InsertX = stave.maxx - 10;
    Type(" ");
    EXPECT_EQ(session.InsertX, stave.maxx);
    EXPECT_EQ(score.Stave(1).nobj, 0);
    session.InsertX = 100;
    Type(" ");
    EXPECT_EQ(session.InsertX, 100 + SpacingStep(score.ScoreSettings.spacing));

    // Right and Left arrows, by 10 with Ctrl.
    Click(Qt::Key_Right);
    EXPECT_EQ(session.InsertX, 101 + SpacingStep(score.ScoreSettings.spacing));
    Click(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(session.InsertX, 91 + SpacingStep(score.ScoreSettings.spacing));
}

TEST_F(KeyboardEntryTest, TabCompletesAndStepsToTheNextNote)
{
    TMDIChild& window = NewScore();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    Type("c ");
    Type("d ");
    const int first = Obj(1, 1).x;
    const int second = Obj(1, 2).x;
    session.InsertX = first;
    Type("e");
    Click(Qt::Key_Tab, Qt::NoModifier, "\t");
    EXPECT_FALSE(session.ObjectPending);
    EXPECT_EQ(score.Stave(1).nobj, 3);
    EXPECT_EQ(session.InsertX, second);
    Click(Qt::Key_Backtab, Qt::ShiftModifier, "\t");
    EXPECT_EQ(session.InsertX, first);
}

TEST_F(KeyboardEntryTest, PageDownCompletesThePendingObjectAndChangesStave)
{
    TMDIChild& window = TwoStaveScore();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    session.CurStave = 1;
    session.InsertX = 600;
    const int top = score.Stave(1).nobj;
    Type("c");
    Click(Qt::Key_PageDown);
    EXPECT_FALSE(session.ObjectPending);
    EXPECT_EQ(score.Stave(1).nobj, top + 1);
    EXPECT_EQ(session.CurStave, 2);
    Click(Qt::Key_PageUp);
    EXPECT_EQ(session.CurStave, 1);
}

TEST_F(KeyboardEntryTest, ArrowsMoveThePendingNoteByOctaves)
{
    TMDIChild& window = NewScore();
    EditSession& session = window.Session();
    Type("c");
    Click(Qt::Key_Up);
    EXPECT_EQ(session.PendingObject.note.p, 8);
    Click(Qt::Key_Down);
    Click(Qt::Key_Down);
    EXPECT_EQ(session.PendingObject.note.p, -6);
    EXPECT_TRUE(SlotHoldsPending(session, Obj(1, 1)));
}

TEST_F(KeyboardEntryTest, AKeyUpWithAMouseButtonHeldDoesNothing)
{
    TMDIChild& window = NewScore();
    EditSession& session = window.Session();
    FormKeyUp(window_->Context(), 'C', ssLeft);
    EXPECT_FALSE(session.ObjectPending);
    FormKeyUp(window_->Context(), 'C', 0);
    EXPECT_TRUE(session.ObjectPending);
}

TEST_F(KeyboardEntryTest, ACMajorKeyOnStaveOneGoesToEveryStaveWithoutOne)
{
    TwoStaveScore();
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    session.CurStave = 1;
    session.InsertX = 110;
    boxes_.Answer(mrYes);
    Type("k");
    ShiftClick('K');   // back to no sharps or flats
    ASSERT_EQ(session.PendingObject.keysig.ks, 0);
    const int second = score.Stave(2).nobj;
    Type(" ");
    EXPECT_EQ(boxes_.texts(MessageKind::Question),
              (std::vector<std::string>{"Place a 'C major key signature' in every stave in the whole score which "
                                        "hasn't a key signature of its own?"}));
    ASSERT_EQ(score.Stave(2).nobj, second + 1);
    bool found = false;
    for (int i = 1; i <= score.Stave(2).nobj; ++i)
        if (Obj(2, i).typ == otKeysig) {
            found = true;
            EXPECT_EQ(Obj(2, i).x, score.Stave(2).minx + 110 - score.Stave(1).minx);
            EXPECT_EQ(Obj(2, i).y, score.Stave(2).sy);
        }
    EXPECT_TRUE(found);
}

TEST_F(KeyboardEntryTest, NothingIsCreatedOnASmallStave)
{
    TMDIChild& window = NewScore();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    settings_.UserLevel = 2;
    score.Stave(1).size = 1;
    // The keys, and the Add menu's signatures, refuse with the warning the
    // user can switch off.
    const std::string notes = "You cannot create notes on a small stave.";
    const std::string objects = "You cannot create objects, or in any way alter a cue stave.";
    struct Case {
        const char* what;
        std::function<void()> start;
        const std::string& warning;
    };
    const Case cases[] = {
        {"c", [this] { Type("c"); }, notes},
        {"z", [this] { Type("z"); }, notes},
        {"Ctrl+Q", [this] { Type("\x11"); }, notes},
        {"k", [this] { Type("k"); }, objects},
        {"Add > Key signature", [&window] { window.Commands().Action("PlaceKeysignature")->trigger(); }, objects},
        {"Add > Time signature", [&window] { window.Commands().Action("PlaceTimeSignature")->trigger(); }, objects},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes_.clear();
        c.start();
        EXPECT_FALSE(session.ObjectPending);
        EXPECT_EQ(score.Stave(1).nobj, 0);
        ASSERT_EQ(boxes_.messages().size(), 1u);
        EXPECT_EQ(boxes_.messages()[0].kind, MessageKind::WarnOnce);
        EXPECT_EQ(boxes_.messages()[0].text.rfind(c.warning, 0), 0u) << boxes_.messages()[0].text;
    }
}

TEST_F(KeyboardEntryTest, PlacingUpdatesTheMenusAndTheAutomaticSaveRule)
{
    TMDIChild& window = NewScore();
    ASSERT_NE(window.Commands().Action("Undo1"), nullptr);
    Type("c");
    EXPECT_FALSE(window.Commands().IsEnabled("Undo1"));
    EXPECT_FALSE(window.Edit().autoSaveReady);
    Type(" ");
    EXPECT_TRUE(window.Commands().IsEnabled("Undo1"));
    EXPECT_TRUE(window.Edit().autoSaveReady);   // modified, nothing pending
}

TEST_F(KeyboardEntryTest, BracesAndBracketsNeedTheStaveJoinedToTheNext)
{
    TMDIChild& window = TwoStaveScore();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    settings_.UserLevel = 2;
    session.CurStave = 1;
    EditRecorder edits(*window_);
    Type("{");
    EXPECT_EQ(score.Stave(1).brace, 1);
    EXPECT_EQ(edits.repaints, (std::vector<EditDamage>{EditDamage::Staves(1, 2)}));
    EXPECT_TRUE(window_->Modified());
    Type("[");
    EXPECT_EQ(score.Stave(1).brackdown, 1);
    EXPECT_EQ(score.Stave(1).bracket, 1);
    EXPECT_EQ(score.Stave(2).bracket, 1);
    Undo(score, session);
    EXPECT_EQ(score.Stave(1).brackdown, 0);
    EXPECT_EQ(score.Stave(1).brace, 1);

    boxes_.clear();
    session.CurStave = 2;   // the last stave of its system
    Type("{");
    EXPECT_EQ(score.Stave(2).brace, 0);
    ASSERT_EQ(boxes_.messages().size(), 1u);
    EXPECT_EQ(boxes_.messages()[0].kind, MessageKind::WarnOnce);
}

// Ctrl+Shift+Alt+C turns the stave's trailing underscores into melisma
// lines as one edit; the changed texts used to stay on the page as they
// were drawn, because nothing repainted the stave.
TEST_F(KeyboardEntryTest, UnderscoresToMelismaLinesIsOneEditOfTheStave)
{
    TMDIChild& window = TwoStaveScore();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    settings_.UserLevel = 4;
    session.CurStave = 2;
    TScoreObject& text = small_score::Append(score, 2, otPageText, 300);
    text.y = score.Stave(2).sy + 40;
    text.piece.text = "la___";
    const int before = UndoCount;
    window_->SetModified(false);
    EditRecorder edits(*window_);
    auto pageText = [&score] {
        for (int i = 1; i <= score.Stave(2).nobj; ++i)
            if (score.Stave(2).objects[i].typ == otPageText)
                return score.Stave(2).objects[i].piece.text.str();
        return std::string("(none)");
    };
    Click(Qt::Key_C, Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier);
    EXPECT_EQ(pageText(), "la");
    EXPECT_EQ(edits.repaints, (std::vector<EditDamage>{EditDamage::Staves(2, 2)}));
    EXPECT_TRUE(window_->Modified());
    EXPECT_EQ(UndoCount, before + 1);
    Undo(score, session);
    EXPECT_EQ(pageText(), "la___");
}

// Ctrl+Shift+Alt+V shows the file-header lines of the score just read, in
// one message and in the file's order.
TEST_F(KeyboardEntryTest, MaintenanceKeyShowsTheHeaderLinesOfTheFileRead)
{
    TwoStaveScore();
    ASSERT_FALSE(FileHeaderLines.empty());
    std::string expected;
    for (const std::string& line : FileHeaderLines)
        expected += (expected.empty() ? "" : "\n") + line;
    Click(Qt::Key_V, Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier);
    ASSERT_EQ(boxes_.messages().size(), 1u);
    EXPECT_EQ(boxes_.messages()[0].kind, MessageKind::Plain);
    EXPECT_EQ(boxes_.messages()[0].text, expected);
    EXPECT_NE(expected.find("fileversion"), std::string::npos) << expected;
}

TEST_F(KeyboardEntryTest, NotePositionLinesComeAndGoWithTheButton)
{
    TMDIChild& window = TwoStaveScore();
    const QImage before = window.PageImage().PageBitmap().copy();
    // They show while the main tool bar's button is held.
    auto* button = window.ToolBars()->ToolBar("ToolBar1")->findChild<QToolButton*>("tbnotepos");
    ASSERT_NE(button, nullptr);
    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_FALSE(window.PageImage().PageBitmap() == before);
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_TRUE(window.PageImage().PageBitmap() == before);
}

TEST_F(KeyboardEntryTest, BackspaceTakesWavesOffAPendingOrnamentUntilItIsGone)
{
    TMDIChild& window = NewScore();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    Type("~~");
    ASSERT_EQ(session.PendingObject.arpeggio.ntw, 2);
    Click(Qt::Key_Backspace, Qt::NoModifier, "\b");
    EXPECT_EQ(session.PendingObject.arpeggio.ntw, 1);
    EXPECT_TRUE(session.ObjectPending);
    Click(Qt::Key_Backspace, Qt::NoModifier, "\b");
    EXPECT_FALSE(session.ObjectPending);
    EXPECT_EQ(score.Stave(1).nobj, 0);
}

TEST_F(KeyboardEntryTest, ZeroAndCtrlXChangeThePendingNote)
{
    TMDIChild& window = NewScore();
    EditSession& session = window.Session();
    Type("0");
    EXPECT_EQ(NoteDefaults.nsize, 1);   // nothing pending: the palette
    Type("0c");
    EXPECT_EQ(session.PendingObject.note.nsize, 0);
    Type("0");
    EXPECT_EQ(session.PendingObject.note.nsize, 1);
    EXPECT_EQ(NoteDefaults.nsize, 1);
    EXPECT_EQ(Obj(1, 1).note.nsize, 1);
    Click(Qt::Key_X, Qt::ControlModifier, QString(QChar(24)));
    EXPECT_EQ(session.PendingObject.note.head, nhCross);
    Click(Qt::Key_X, Qt::ControlModifier, QString(QChar(24)));
    EXPECT_EQ(session.PendingObject.note.head, nhNormal);

    // A note beamed to the one before keeps its size.
    session.PendingObject.note.b_lf = 1;
    Type("0");
    EXPECT_EQ(boxes_.texts(MessageKind::Error),
              (std::vector<std::string>{"You cannot change the type of a beamed note."}));
    EXPECT_EQ(session.PendingObject.note.nsize, 1);
}


TEST_F(KeyboardEntryTest, TypingIntoAJustOpenedScoreStartsAfterTheClefAndTimeSignature)
{
    TMDIChild& window = TwoStaveScore();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    int signaturesEnd = 0;
    for (int i = 1; i <= score.Stave(1).nobj; ++i)
        if (Obj(1, i).typ == otClef || Obj(1, i).typ == otTimesig)
            signaturesEnd = std::max(signaturesEnd, ObjectRightEdge(score, 1, i, true));
    ASSERT_GT(signaturesEnd, score.Stave(1).minx + 20);
    auto typedNoteLeft = [&] {
        Type("c ");
        int left = INT_MAX;
        for (int i = 1; i <= score.Stave(1).nobj; ++i)
            if (Obj(1, i).typ == otNote)
                left = std::min(left, ObjectLeftEdge(score, 1, i, true));
        return left;
    };
    EXPECT_GT(typedNoteLeft(), signaturesEnd);
    // Home and Top come back there.
    Click(Qt::Key_Home);
    EXPECT_EQ(session.InsertX, TypingStartX(score, 1));
    Click(Qt::Key_End);
    CommandContext context = window.Context();
    window.Commands().Find("acTop")->run(context);
    EXPECT_EQ(session.InsertX, TypingStartX(score, 1));
    EXPECT_GT(session.InsertX, signaturesEnd);
}

TEST_F(KeyboardEntryTest, TheCaretLeavesNoSpecksWhereMusicIsRedrawnUnderIt)
{
    TMDIChild& window = TwoStaveScore();
    // The caret over paper and over ink, as the window shows it.
    const FrameSettings& settings = window.Settings();
    const QRgb onPaper = ToQRgb(settings.PaperColour ^ (settings.CursorColour ^ 0xFFFFFF));
    const QRgb onInk = ToQRgb(settings.InkColour ^ (settings.CursorColour ^ 0xFFFFFF));
    auto caretPixels = [&](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixel(x, y) == onPaper || image.pixel(x, y) == onInk;
        return count;
    };
    ASSERT_TRUE(window.PageImage().CaretShown);
    EXPECT_GT(caretPixels(window.Pointer()->ShownImage()), 50);

    // Music redrawn under the caret: a note abandoned where one stands, and
    // a note clicked on (its highlight redraws the stave lines the caret
    // crosses).
    Type("c d e f g a");
    Click(Qt::Key_Return, Qt::NoModifier, "\r");
    Type("b");
    Click(Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
    const TScoreObject& note = Obj(1, 5);
    QTest::mouseClick(window.Pointer()->MainImage(), Qt::LeftButton, {}, QPoint(note.x, note.y));
    Click(Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
    ASSERT_TRUE(window.PageImage().CaretShown);
    window.DrawInsertMarker(false);
    EXPECT_EQ(caretPixels(window.Pointer()->ShownImage()), 0);
    window.DrawInsertMarker(true);
    EXPECT_GT(caretPixels(window.Pointer()->ShownImage()), 50);
}

} // namespace

// Undo takes a stave back to a record without the pending object's reserved
// slot: the pending object goes first, so that nothing placed afterwards
// lands on the stave's last object (here the clef).
TEST_F(KeyboardEntryTest, UndoWithANoteGhostedDropsItAndKeepsTheStavesObjects)
{
    TMDIChild& window = NewScore();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    TScoreObject& clef = small_score::Append(score, 1, otClef, score.Stave(1).minx + 20);
    clef.clef.clef = ckTreble;
    PackStave(score, session, 1, true);
    StaveRefresh(score, session, 1);
    Click(Qt::Key_Home);
    Type("c ");
    ASSERT_EQ(score.Stave(1).nobj, 2);
    Type("d");
    ASSERT_TRUE(session.ObjectPending);

    window.acUndoExecute();
    EXPECT_FALSE(session.ObjectPending);
    ASSERT_EQ(score.Stave(1).nobj, 1);
    EXPECT_EQ(Obj(1, 1).typ, otClef);
    Type("e ");
    ASSERT_EQ(score.Stave(1).nobj, 2);
    EXPECT_EQ(Obj(1, 1).typ, otClef);
    EXPECT_EQ(Obj(1, 2).typ, otNote);
}

// Ctrl+Z is taken by the Undo shortcut, so that the window sees only its
// key-up; when Ctrl is let go first, that key-up must not start a rest ("z").
TEST_F(KeyboardEntryTest, TheKeyUpOfAShortcutIsNotTheBareKeysAlsoWhenCtrlGoesFirst)
{
    TMDIChild& window = NewScore();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    Type("c ");
    ASSERT_EQ(score.Stave(1).nobj, 1);
    ASSERT_TRUE(window.Commands().IsEnabled("Undo1"));
    QKeyEvent shortcut(QEvent::ShortcutOverride, Qt::Key_Z, Qt::ControlModifier, "\x1a");
    QApplication::sendEvent(window_.data(), &shortcut);
    window.acUndoExecute();   // what the shortcut runs
    ASSERT_EQ(score.Stave(1).nobj, 0);
    Release(Qt::Key_Control);
    Release(Qt::Key_Z, Qt::NoModifier, "z");
    EXPECT_FALSE(session.ObjectPending);
    EXPECT_EQ(score.Stave(1).nobj, 0);

    // A Z typed on its own still starts a rest.
    Type("z");
    EXPECT_TRUE(session.ObjectPending);
}

namespace {

// A letter takes the octave nearest the note typed last (within three
// steps), also when a rest, a bar line or an accidental comes between.
TEST_F(KeyboardEntryTest, ALetterTakesTheOctaveNearestTheLastNoteWhateverCameBetween)
{
    struct Case {
        const char* between;
        bool accidental;   // the letter moves a pending accidental
    };
    const Case cases[] = {{"", false}, {"z ", false}, {"/ ", false}, {"#", true}, {"s", true}, {"v", true}};
    const int a5 = 6, f5 = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("between: '") + c.between + "'");
        NewScore();
        Score& score = window_->EditedScore();
        EditSession& session = window_->Session();
        Type("a");
        Click(Qt::Key_Up);   // an octave up: A5
        Type(" ");
        ASSERT_EQ(score.Stave(1).lastNote, a5);
        Type(c.between);
        Type("f");
        ASSERT_TRUE(session.ObjectPending);
        ASSERT_EQ(session.PendingObject.typ, c.accidental ? otAccidental : otNote);
        EXPECT_EQ(c.accidental ? session.PendingObject.accidental.ap : session.PendingObject.note.p, f5);
        Type(" ");
        if (c.accidental) {
            // The note that follows the accidental stands at its pitch.
            ASSERT_TRUE(session.ObjectPending);
            EXPECT_EQ(session.PendingObject.note.p, f5);
        }
        Click(Qt::Key_Escape);
        delete window_.data();
    }
}

// Notes deleted take their octave with them: the next letter goes to the
// octave nearest the notes left on the stave, or nearest the middle line
// when none is left.
TEST_F(KeyboardEntryTest, ALetterAfterNotesWereDeletedTakesTheOctaveOfWhatIsLeft)
{
    struct Case {
        int deleted;   // the notes deleted, from the last
        int d;         // where the D typed next stands
    };
    const int d4 = -5, d5 = 2;
    const Case cases[] = {{2, d4}, {3, d5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deleted);
        TMDIChild& window = NewScore();
        Score& score = window.EditedScore();
        EditSession& session = window.Session();
        const TStave& stave = score.Stave(1);
        Type("c");
        Click(Qt::Key_Down);   // C4
        Type(" a");
        Click(Qt::Key_Up);     // A5
        Type(" b ");           // B5
        auto notes = [&] {
            std::vector<int> found;
            for (int i = 1; i <= stave.nobj; ++i)
                if (Obj(1, i).typ == otNote)
                    found.push_back(i);
            return found;
        };
        ASSERT_EQ(notes().size(), 3u);
        ASSERT_EQ(Obj(1, notes().front()).note.p, -6);
        // The pointer on the last note, and Delete, as often as asked.
        for (int k = 0; k < c.deleted; ++k) {
            const TScoreObject& note = Obj(1, notes().back());
            QTest::mouseMove(window.Pointer()->MainImage(), QPoint(note.x, note.y));
            Click(Qt::Key_Delete);
        }
        ASSERT_EQ(notes().size(), std::size_t(3 - c.deleted));
        Type("d");
        ASSERT_TRUE(session.ObjectPending);
        EXPECT_EQ(session.PendingObject.note.p, c.d);
        Click(Qt::Key_Escape);
        delete window_.data();
    }
}

// At user levels 1 and 2 the pointer keeps to the current stave and its
// neighbours: a click on a stave further off says so in the status line,
// rather than opening the page's menu without a word. A click on a
// neighbour, or at a higher level, says nothing of it.
TEST_F(KeyboardEntryTest, AClickPastTheCurrentStavesNeighboursSaysWhyAtTheLowerLevels)
{
    struct Case {
        int level;
        int stave;   // right-clicked; stave 1 is current
        bool said;
    };
    const Case cases[] = {{2, 3, true}, {1, 4, true}, {2, 2, false}, {3, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", stave " << c.stave);
        settings_.UserLevel = c.level;
        TMDIChild& window = TwoStaveScore(2);
        // The user works on stave 1: a click on it.
        const TStave& first = window.EditedScore().Stave(1);
        QTest::mouseClick(window.Pointer()->MainImage(), Qt::LeftButton, {}, QPoint(first.maxx - 40, first.sy));
        ASSERT_EQ(window.Session().CurStave, 1);
        StatusAndBeeps told;
        const TStave& target = window.EditedScore().Stave(c.stave);
        QTest::mouseClick(window.Pointer()->MainImage(), Qt::RightButton, {},
                          QPoint((target.minx + target.maxx) / 2, target.sy - 8));
        if (QWidget* menu = QApplication::activePopupWidget())
            menu->close();
        const bool said = std::any_of(told.messages.begin(), told.messages.end(), [](const std::string& m) {
            return m.find("keeps to the current stave and its neighbours") != std::string::npos;
        });
        EXPECT_EQ(said, c.said);
        delete window_.data();
    }
}

// The word on the pointer kept near the current stave stands only while it
// applies: a click back within reach takes it back, and so does closing the
// window; otherwise it came back over every later hint, in other windows too.
TEST_F(KeyboardEntryTest, TheWordOnThePointerKeptNearGoesWhenItNoLongerApplies)
{
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "window closed" : "clicked within reach");
        settings_.UserLevel = 2;
        TMDIChild& window = TwoStaveScore(2);
        const TStave& first = window.EditedScore().Stave(1);
        QTest::mouseClick(window.Pointer()->MainImage(), Qt::LeftButton, {}, QPoint(first.maxx - 40, first.sy));
        StatusAndBeeps told;
        const TStave& far = window.EditedScore().Stave(3);
        QTest::mouseClick(window.Pointer()->MainImage(), Qt::RightButton, {}, QPoint((far.minx + far.maxx) / 2, far.sy - 8));
        if (QWidget* menu = QApplication::activePopupWidget())
            menu->close();
        ASSERT_FALSE(told.messages.empty());
        ASSERT_NE(told.messages.back().find("keeps to the current stave and its neighbours"), std::string::npos);
        if (close)
            delete window_.data();
        else {
            // Stave 2 is in reach whichever of 1 and 3 the right click left current.
            const TStave& second = window.EditedScore().Stave(2);
            QTest::mouseClick(window.Pointer()->MainImage(), Qt::LeftButton, {}, QPoint(second.maxx - 60, second.sy));
        }
        EXPECT_EQ(told.messages.back(), "");
        if (!close)
            delete window_.data();
    }
}

// A bar line typed with / is in hand until something places it: a note
// letter typed next places it first, as Space does, and the note goes in
// after it. Pressed again before the letter, the bar line keeps the style
// it stepped to.
TEST_F(KeyboardEntryTest, ANoteLetterPlacesTheBarLineInHandFirst)
{
    struct Case {
        const char* typed;
        int style;
    };
    const Case cases[] = {{"/", 0}, {"//", 1}, {"|", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        NewScore();
        EditSession& session = window_->Session();
        Type("g ");
        const int barX = session.InsertX;
        Type(c.typed);
        ASSERT_TRUE(session.ObjectPending);
        ASSERT_EQ(session.PendingObject.typ, otBarline);
        Type("a ");
        EXPECT_FALSE(session.ObjectPending);
        ASSERT_EQ(Kinds(1), (std::vector<TObjectType>{otNote, otBarline, otNote}));
        EXPECT_EQ(Obj(1, 2).x, barX);
        EXPECT_EQ(Obj(1, 2).barline.btyp, c.style);
        EXPECT_GT(Obj(1, 3).x, barX);
        EXPECT_EQ(Obj(1, 3).note.p, -1);   // the A next to the G
        EXPECT_TRUE(boxes_.messages().empty());
        delete window_.data();
    }
}

// Nothing in hand goes into the score unseen. Page Down places what is in
// hand before the stave changes, and the status line says what went in;
// New System drops it, as Esc would.
TEST_F(KeyboardEntryTest, WhatIsInHandGoesInOnlyWhereTheUserIsTold)
{
    struct Case {
        const char* what;
        std::function<void()> go;
        int stave;     // the stave gone to
        bool placed;
    };
    const Case cases[] = {
        {"Page Down", [this] { Click(Qt::Key_PageDown); }, 2, true},
        {"New System", [this] { ASSERT_TRUE(window_->Commands().Run("acNewsystem")); }, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMDIChild& window = TwoStaveScore();
        Score& score = window.EditedScore();
        EditSession& session = window.Session();
        session.InsertX = 300;
        const TStave before = score.Stave(1);
        StatusAndBeeps told;
        Type("c");
        ASSERT_TRUE(session.ObjectPending);
        const int undos = UndoCount;
        c.go();
        EXPECT_EQ(session.CurStave, c.stave);
        EXPECT_FALSE(session.ObjectPending);
        if (c.placed) {
            EXPECT_EQ(score.Stave(1).nobj, before.nobj + 1);
            ASSERT_FALSE(told.messages.empty());
            EXPECT_NE(told.messages.back().find("placed"), std::string::npos) << told.messages.back();
            EXPECT_NE(told.messages.back().find("Esc"), std::string::npos) << told.messages.back();
            EXPECT_GT(UndoCount, undos);
        } else {
            EXPECT_EQ(std::memcmp(&score.Stave(1), &before, offsetof(TStave, objects)), 0);
            for (int i = 1; i <= before.nobj; ++i)
                EXPECT_EQ(std::memcmp(&Obj(1, i), &before.objects[i], sizeof(TScoreObject)), 0) << i;
        }

        // With nothing in hand the stave changes and nothing is said.
        told.messages.clear();
        const int objects = score.Stave(1).nobj;
        Click(Qt::Key_PageUp);
        EXPECT_EQ(score.Stave(1).nobj, objects);
        EXPECT_TRUE(told.messages.empty());
        delete window_.data();
    }
}

// An accidental completes in two steps: the first Space places it and takes
// its note in hand, the second places the note. The status line says so
// where the accidental is typed and again after the first Space, and the
// word goes once the note is placed.
TEST_F(KeyboardEntryTest, TheStatusLineSaysASecondSpacePlacesTheNoteAfterItsAccidental)
{
    TMDIChild& window = NewScore();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    StatusAndBeeps told;
    const auto says = [&told](const char* words) {
        return !told.messages.empty() && told.messages.back().find(words) != std::string::npos;
    };
    struct Case {
        const char* typed;   // the keys up to the accidental
        const char* name;    // what the status line calls it
    };
    const Case cases[] = {{"fs", "sharp"}, {"bv", "flat"}, {"n", "natural"}, {"e#", "sharp"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const int before = score.Stave(1).nobj;
        Type(c.typed);
        ASSERT_TRUE(session.ObjectPending);
        ASSERT_EQ(session.PendingObject.typ, otAccidental);
        EXPECT_TRUE(says("Space again places the note")) << (told.messages.empty() ? "" : told.messages.back());
        EXPECT_TRUE(says(c.name)) << (told.messages.empty() ? "" : told.messages.back());
        Type(" ");
        ASSERT_TRUE(session.ObjectPending);
        ASSERT_EQ(session.PendingObject.typ, otNote);
        EXPECT_EQ(score.Stave(1).nobj, before + 2);   // the accidental and the note's slot
        EXPECT_TRUE(says("Space again places the note")) << (told.messages.empty() ? "" : told.messages.back());
        Type(" ");
        EXPECT_FALSE(session.ObjectPending);
        EXPECT_EQ(score.Stave(1).nobj, before + 2);
        ASSERT_FALSE(told.messages.empty());
        EXPECT_EQ(told.messages.back(), "");
    }
    // A note without an accidental is told nothing.
    told.messages.clear();
    Type("g ");
    EXPECT_TRUE(told.messages.empty());
}

// Running into the end of a stave says how to go on: a bar line ends the
// stave, New System starts the next system; on a stave with another below
// it in the system, Page Down goes there.
TEST_F(KeyboardEntryTest, TheStaveEndMessageNamesNewSystem)
{
    struct Case {
        const char* what;
        bool twoStaves;
        int stave;
        bool pageDownNamed;
    };
    const Case cases[] = {
        {"a one-stave system", false, 1, false},
        {"the top stave of two", true, 1, true},
        {"the lower stave of two", true, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMDIChild& window = c.twoStaves ? TwoStaveScore() : NewScore();
        EditSession& session = window.Session();
        session.CurStave = std::uint16_t(c.stave);
        session.InsertX = window.EditedScore().Stave(c.stave).maxx - 1;
        StatusAndBeeps told;
        Type("c");
        EXPECT_FALSE(session.ObjectPending);
        ASSERT_EQ(told.messages.size(), 1u);
        const std::string& text = told.messages[0];
        EXPECT_EQ(text.rfind("No room left at the end of this stave", 0), 0u) << text;
        EXPECT_NE(text.find("New System"), std::string::npos) << text;
        EXPECT_NE(text.find("bar line"), std::string::npos) << text;
        EXPECT_EQ(text.find("Page Down") != std::string::npos, c.pageDownNamed) << text;
        delete window_.data();
    }
}

// In bagpipe music the melody has its stems down and the small grace notes
// theirs up, whatever their pitch: notes typed there follow, on screen and
// in print, and a semiquaver beams back to the dotted quaver before it.
TEST_F(KeyboardEntryTest, BagpipeMelodyNotesAreTypedWithStemsDown)
{
    TMDIChild& window = NewScore();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    ApplyGHBMusic(score, true);
    ASSERT_TRUE(score.ScoreSettings.bagpipe);
    ASSERT_EQ(NoteDefaults.s, stemAuto);
    const auto lastNote = [&]() -> const TScoreObject& {
        const TStave& stave = score.Stave(1);
        for (int i = stave.nobj; i >= 1; --i)
            if (Obj(1, i).typ == otNote)
                return Obj(1, i);
        return Obj(1, 0);
    };
    struct Case {
        const char* typed;
        int p;
        int stem;
        int size;
    };
    const Case cases[] = {
        {"a ", -1, stemDown, 0},   // low A
        {"g ", -2, stemDown, 0},   // low G
        {"e ", 3, stemDown, 0},
        {"0d ", 2, stemUp, 1},     // a small note: a grace note
        {"0a ", -1, stemDown, 0},  // normal size again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Type(c.typed);
        ASSERT_FALSE(session.ObjectPending);
        EXPECT_EQ(lastNote().note.p, c.p);
        EXPECT_EQ(lastNote().note.s, c.stem);
        EXPECT_EQ(lastNote().note.nsize, c.size);
    }

    // A dotted quaver low A, then a semiquaver B beamed back to it.
    Type("5a. 6b");
    Click(Qt::Key_Backspace, Qt::NoModifier, "\b");
    EXPECT_TRUE(boxes_.messages().empty());
    Type(" ");
    const TStave& stave = score.Stave(1);
    const int b = stave.nobj;
    ASSERT_EQ(Obj(1, b).typ, otNote);
    EXPECT_EQ(Obj(1, b).note.s, stemDown);
    ASSERT_NE(Obj(1, b).note.b_lf, 0);
    const TScoreObject& a = Obj(1, Obj(1, b).note.b_lf);
    EXPECT_EQ(a.note.p, -1);
    EXPECT_EQ(a.note.dots, 1);
    EXPECT_EQ(a.note.s, stemDown);
    EXPECT_EQ(a.note.b_rt, b);
}

// In bagpipe music J makes the note in hand a grace note (a small
// demisemiquaver, stem up) and P a melody quaver (normal size, stem down),
// also when its stem went that way already: a note made small with 0 has
// its stem up before J is pressed, a melody note its stem down before P.
TEST_F(KeyboardEntryTest, JAndPMakeThePipeGraceOrMelodyNoteWhateverTheStemInHand)
{
    struct Case {
        const char* typed;
        Qt::Key key;
        const char* text;
        int value;
        int stem;
        int size;
    };
    const Case cases[] = {
        {"0g", Qt::Key_J, "J", durDemisemiquaver, stemUp, 1},
        {"4a", Qt::Key_P, "P", durQuaver, stemDown, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TMDIChild& window = NewScore();
        Score& score = window.EditedScore();
        EditSession& session = window.Session();
        ApplyGHBMusic(score, true);
        NoteDefaults.s = stemAuto;
        NoteDefaults.nsize = 0;
        Type(c.typed);
        ASSERT_TRUE(session.ObjectPending);
        ASSERT_EQ(session.PendingObject.typ, otNote);
        ASSERT_EQ(session.PendingObject.note.s, c.stem);
        Click(c.key, Qt::ShiftModifier, c.text);
        EXPECT_EQ(session.PendingObject.note.d, c.value);
        EXPECT_EQ(session.PendingObject.note.nsize, c.size);
        Type(" ");
        ASSERT_FALSE(session.ObjectPending);
        const TStave& stave = score.Stave(1);
        ASSERT_EQ(Obj(1, stave.nobj).typ, otNote);
        const TNoteData& placed = Obj(1, stave.nobj).note;
        EXPECT_EQ(placed.d, c.value);
        EXPECT_EQ(placed.s, c.stem);
        EXPECT_EQ(placed.nsize, c.size);
        delete window_.data();
    }
}

// Up and Down on the note that follows its accidental take the accidental
// along: it stays the note's.
TEST_F(KeyboardEntryTest, AnOctaveMoveOfTheNoteInHandTakesItsAccidental)
{
    TMDIChild& window = NewScore();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    Type("fs ");
    ASSERT_TRUE(session.ObjectPending);
    ASSERT_EQ(session.PendingObject.typ, otNote);
    ASSERT_EQ(session.PendingObject.note.p, -3);   // F4
    Click(Qt::Key_Up);
    EXPECT_EQ(session.PendingObject.note.p, 4);   // F5
    Type(" ");
    ASSERT_EQ(score.Stave(1).nobj, 2);
    ASSERT_EQ(Obj(1, 1).typ, otAccidental);
    EXPECT_EQ(Obj(1, 1).accidental.ap, 4);
    EXPECT_EQ(Obj(1, 1).y, Obj(1, 2).y);
    ASSERT_EQ(Obj(1, 2).typ, otNote);
    EXPECT_EQ(Obj(1, 2).note.p, 4);
    // One undo step takes back the note with the octave move that took the
    // accidental along.
    Undo(score, session);
    ASSERT_EQ(score.Stave(1).nobj, 1);
    EXPECT_EQ(Obj(1, 1).accidental.ap, -3);
}

} // namespace

// Whatever is in hand when a key starts a new object goes in first, as
// Space puts it in, and the new object follows it: nothing typed is thrown
// away unseen. Keys that change the object in hand (a letter on a note or
// an accidental, an accidental on a note) still change it.
TEST_F(KeyboardEntryTest, AKeyThatStartsAnObjectPlacesTheOneInHandFirst)
{
    struct Case {
        const char* typed;
        std::vector<TObjectType> stored;
    };
    const Case cases[] = {
        {"2c /z ", {otNote, otBarline, otNote}},   // the rest after the bar line
        {"cz ", {otNote, otNote}},
        {"zc ", {otNote, otNote}},
        {"kc ", {otKeysig, otNote}},
        {"c/ ", {otNote, otBarline}},
        {"\x11k ", {otClef, otKeysig}},
        {"/~ ", {otBarline, otOther}},
        {"cs ", {otAccidental, otNote}},          // the note becomes its sharp
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        NewScore();
        EditSession& session = window_->Session();
        const TStave& stave = window_->EditedScore().Stave(1);
        Type(c.typed);
        if (session.ObjectPending)
            Type(" ");
        EXPECT_FALSE(session.ObjectPending);
        EXPECT_EQ(Kinds(1), c.stored);
        // Each after the one before (a note at its accidental's x).
        for (int i = 2; i <= stave.nobj; ++i)
            if (Obj(1, i - 1).typ != otAccidental) {
                EXPECT_GT(Obj(1, i).x, Obj(1, i - 1).x) << i;
            }
        EXPECT_TRUE(boxes_.messages().empty());
        delete window_.data();
    }
}

// At the end of a full stave a bar line still goes in; a rest typed with the
// bar line in hand is refused there as it is alone, with the same word in
// the status line, never stored past the bar line that ends the stave.
TEST_F(KeyboardEntryTest, ARestTypedWithABarLineInHandAtTheStaveEndIsRefused)
{
    TMDIChild& window = NewScore();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    TStave& stave = score.Stave(1);
    session.InsertX = stave.maxx;
    StatusAndBeeps told;
    Type("z");
    EXPECT_FALSE(session.ObjectPending);
    ASSERT_EQ(told.messages.size(), 1u);
    Type("/4z ");
    EXPECT_FALSE(session.ObjectPending);
    EXPECT_EQ(Kinds(1), std::vector<TObjectType>{otBarline});
    EXPECT_TRUE(boxes_.messages().empty());
    EXPECT_EQ(told.beeps, 1);
}

// A key or time signature chosen in its dialog is in hand as the bar line
// is: a note letter places it first, and the note follows.
TEST_F(KeyboardEntryTest, ASignatureFromItsDialogIsPlacedBeforeTheNoteTypedNext)
{
    struct Case {
        const char* command;
        TObjectType type;
    };
    const Case cases[] = {{"PlaceKeysignature", otKeysig}, {"PlaceTimeSignature", otTimesig}, {"PlaceClef", otClef}};
    settings_.UserLevel = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        NewScore();
        EditSession& session = window_->Session();
        ASSERT_TRUE(PlaceWithDialog(window_->Context(), c.type, [](QDialog&) { return int(QDialog::Accepted); }));
        ASSERT_TRUE(session.ObjectPending);
        ASSERT_EQ(session.PendingObject.typ, c.type);
        Type("d ");
        EXPECT_EQ(Kinds(1), (std::vector<TObjectType>{c.type, otNote}));
        EXPECT_TRUE(boxes_.messages().empty());
        delete window_.data();
    }
}

// At the beginner level a box says how to go on once a signature or tempo
// mark comes from its dialog. A note letter typed while it is up is the
// note's, as at the other levels: the box goes, the object in hand is
// placed and the note follows it; nothing typed is lost on the box.
TEST_F(KeyboardEntryTest, ANoteTypedWhileTheBeginnersBoxIsUpFollowsTheObjectFromItsDialog)
{
    struct Case {
        const char* command;
        TObjectType type;
        bool upInTheBox;   // the key comes up while the box is up, else after it has gone
    };
    const Case cases[] = {{"PlaceTimeSignature", otTimesig, true}, {"PlaceClef", otClef, true},
                          {"miAddTempo", otTempo, true}, {"PlaceTimeSignature", otTimesig, false}};
    settings_.UserLevel = 1;
    QtMessageBoxes shown(nullptr);
    SetMessageBoxes(&shown);
    struct PutBack {
        MessageBoxes* boxes;
        ~PutBack() { SetMessageBoxes(boxes); }
    } putBack{&boxes_};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + (c.upInTheBox ? ", up in the box" : ", up after it"));
        NewScore();
        const std::uint8_t value = NoteDefaults.d;
        // The letter goes down while the box is up; a box that it left
        // standing is closed at last, so that the run goes on to tell of it.
        bool typed = false;
        int waited = 0;
        QTimer keys;
        QObject::connect(&keys, &QTimer::timeout, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box)
                return;
            if (!typed) {
                typed = true;
                QKeyEvent press(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, "d");
                QApplication::sendEvent(KeyboardHolder(), &press);
                if (c.upInTheBox) {
                    QKeyEvent release(QEvent::KeyRelease, Qt::Key_D, Qt::NoModifier, "d");
                    QWidget* holder = KeyboardHolder();
                    QApplication::sendEvent(holder ? holder : window_.data(), &release);
                }
            } else if (++waited > 20) {
                box->close();
            }
        });
        keys.start(10);
        ASSERT_TRUE(PlaceWithDialog(window_->Context(), c.type, [](QDialog&) { return int(QDialog::Accepted); }));
        keys.stop();
        EXPECT_TRUE(typed);
        QTest::qWait(20);
        EXPECT_EQ(waited, 0) << "the box went at the letter";
        if (!c.upInTheBox)
            Release(Qt::Key_D, Qt::NoModifier, "d");
        Type(" ");
        std::vector<TObjectType> kinds;
        int note = 0;
        for (int i = 1; i <= window_->EditedScore().Stave(1).nobj; ++i) {
            const TObjectType t = TObjectType(Obj(1, i).typ);
            if (t == c.type || t == otNote)
                kinds.push_back(t);
            if (t == otNote)
                note = i;
        }
        EXPECT_EQ(kinds, (std::vector<TObjectType>{c.type, otNote}));
        ASSERT_NE(note, 0);
        EXPECT_EQ(Obj(1, note).note.d, value) << "the letter acted once";
        delete window_.data();
    }
}

// While "Place this key signature in every stave of the system?" waits for
// its answer, the key signature stands on the page where it goes.
TEST_F(KeyboardEntryTest, TheKeySignatureStaysInSightWhileTheSystemQuestionIsOpen)
{
    class LookingBoxes : public RecordingMessageBoxes {
    public:
        explicit LookingBoxes(std::function<void()> look) : look_(std::move(look)) {}
        int Ask(const std::string& caption, const std::string& text, QuestionButtons buttons, int defaultResult) override
        {
            look_();
            return RecordingMessageBoxes::Ask(caption, text, buttons, defaultResult);
        }

    private:
        std::function<void()> look_;
    };
    TMDIChild& window = TwoStaveScore();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    session.CurStave = 1;
    session.InsertX = 300;
    const TStave& stave = score.Stave(1);
    const QRect around(300 - 4, stave.sy - 3 * StaveGapTable[0], 24, 6 * StaveGapTable[0]);
    const QImage empty = window.PageImage().PageBitmap().copy(around);
    QImage asked;
    LookingBoxes boxes([&] { asked = window.PageImage().PageBitmap().copy(around); });
    boxes.Answer(mrNo);
    Type("kk ");
    ASSERT_FALSE(asked.isNull()) << "the question was asked";
    EXPECT_NE(asked, empty) << "the key signature shows while the question is open";
}

// A key signature placed in every stave of the system gives each stave the
// key it is written in: the key placed sounds as its own stave transposes,
// and a stave that sounds a tone lower is written a tone higher.
TEST_F(KeyboardEntryTest, AKeySignatureCopiedToTheSystemTakesEachStavesWrittenKey)
{
    struct Case {
        const char* what;
        int placedOn;
        int placedTranspose;
        int otherTranspose;
        bool sharp;    // Shift+K: one sharp, else one flat
        int otherKey;
    };
    const Case cases[] = {
        {"F major to a clarinet in B flat", 1, 0, -2, false, 1},
        {"F major to a horn in F", 1, 0, -7, false, 0},
        {"F major to an alto saxophone", 1, 0, -9, false, 2},
        {"F major to a piccolo, an octave up", 1, 0, 12, false, -1},
        {"G major from the clarinet to the flute", 2, -2, 0, true, -1},
        {"F major between staves that do not transpose", 1, 0, 0, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMDIChild& window = TwoStaveScore();
        Score& score = window.EditedScore();
        EditSession& session = window.Session();
        const int other = c.placedOn == 1 ? 2 : 1;
        score.Stave(c.placedOn).xpose = std::int8_t(c.placedTranspose);
        score.Stave(other).xpose = std::int8_t(c.otherTranspose);
        session.CurStave = std::uint16_t(c.placedOn);
        session.InsertX = 300;
        boxes_.Answer(mrYes);
        if (c.sharp)
            ShiftClick('K');
        else
            Type("k");
        Type(" ");
        int key = 99;
        for (int i = 1; i <= score.Stave(other).nobj; ++i)
            if (Obj(other, i).typ == otKeysig && Obj(other, i).x == 300)
                key = Obj(other, i).keysig.ks;
        EXPECT_EQ(key, c.otherKey);
        delete window_.data();
    }
}
