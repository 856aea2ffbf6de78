// The "Transposing" dialog: its presets from the last transposition, the
// interval list and the distance kept together, the stave names, and "Do
// it!" with its checks and confirmation, answered by recorded boxes.
#include "dialogs/transpose_dialog.h"

#include "gui/score_window_fixture.h"

#include "model/frame.h"
#include "model/object_kinds.h"
#include "model/object_queries.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "model/score_window.h"
#include "model/stave_bytes.h"
#include "model/undo_ring.h"
#include "widgets/radio_group.h"
#include "window/gui/score_commands.h"
#include "window/gui/transpose_command.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include <climits>
#include <string>
#include <vector>

namespace {

// Four staves, each with a treble clef, a key signature and one crotchet. The session stands on
// stave 2, so "Current stave" and "named Violin" reach different staves.
class TransposeDialog : public testing::Test {
protected:
    void SetUp() override
    {
        // UndoDepth lives outside the fixture, so its value is kept here and put back in TearDown;
        // otherwise it would carry over into later tests of the same run.
        savedDepth = UndoDepth;
        UndoDepth = INT32_MAX;
        UndoOpen();
        // Warn-once boxes go by the frame's settings, as in the program.
        boxes.SetWarnOnceOptions(&settings);
        // Staves 1 and 3 differ in case alone and stave 4 has no name. The name list should
        // therefore hold two entries, and choosing "Violin" should reach staves 1 and 3.
        const char* names[] = {"Violin", "Cello", "violin", ""};
        for (int n = 1; n <= 4; ++n) {
            TStave& s = AllocateStave(score, n);
            s.sy = 100 * n;
            s.lines = 5;
            s.pagen = 1;
            s.minx = 20;
            s.maxx = 600;
            s.sname = names[n - 1];
            Add(n, otClef, 30).clef.clef = ckTreble;
            Add(n, otKeysig, 50);
            Add(n, otNote, 80).note.d = durCrotchet;
        }
        score.NStaves = 4;
        session.CurStave = 2;
    }
    void TearDown() override
    {
        UndoClose();
        UndoDepth = savedDepth;
    }
    // Objects count from 1: nobj is raised first, so the first object lands in slot 1. The slot is
    // cleared before its type is set, and the reference returned lets the caller fill in the part
    // that belongs to the type.
    TScoreObject& Add(int stave, TObjectType type, int x)
    {
        TStave& s = score.Stave(stave);
        TScoreObject& o = s.objects[++s.nobj];
        ClearObject(o);
        o.typ = type;
        o.x = std::int16_t(x);
        return o;
    }
    // The position of the stave's first note. A stave without a note gives INT_MIN, which matches
    // none of the expected positions, so a lost note fails the comparison.
    int NoteP(int stave) const
    {
        for (int i = 1; i <= score.Stave(stave).nobj; ++i)
            if (score.Stave(stave).objects[i].typ == otNote)
                return score.Stave(stave).objects[i].note.p;
        return INT_MIN;
    }

    std::int32_t savedDepth = 0;
    Score score;
    EditSession session;
    FrameSettings settings;
    // Members are built in the order they are declared, so session must stay above the window that
    // takes it.
    RepaintRecorder window{session};
    RecordingMessageBoxes boxes;
};

TEST_F(TransposeDialog, PresetsAndControlsKeptTogether)
{
    struct Case {
        int extent, distance, clef;
        int openedExtent;
    };
    // The last case remembers extent 2, by name, but expects 0 on opening, since a name has to be
    // picked afresh. The first two extents come back as they were.
    for (const Case& c : {Case{1, 7, 2, 1}, Case{0, -12, 0, 0}, Case{2, 3, 4, 0}}) {
        settings.TransposeExtent = std::uint8_t(c.extent);
        settings.TransposeDistance = std::int8_t(c.distance);
        settings.TransposeClef = std::uint8_t(c.clef);
        TXposeForm form(score, session, settings);
        EXPECT_EQ(form.windowTitle(), "Transposing");
        EXPECT_EQ(form.GetDistance(), c.distance);
        // The list runs from 24 semitones up at index 0 to 24 down at index 48, with 0 in the
        // middle. A distance of 7 is at 24 - 7 = 17, and -12 is at 36.
        EXPECT_EQ(form.intervalList()->currentIndex(), 24 - c.distance);
        EXPECT_EQ(form.clefGroup()->ItemIndex(), c.clef);
        EXPECT_EQ(form.extentGroup()->ItemIndex(), c.openedExtent) << "a remembered name extent opens as the first";
        EXPECT_TRUE(form.GetRespace());
        EXPECT_FALSE(form.nameList()->isEnabled());
    }

    // The settings still hold the loop's last case, so the checks below set the distance
    // themselves before they read it.
    TXposeForm form(score, session, settings);
    EXPECT_EQ(form.intervalList()->count(), 49);
    EXPECT_EQ(form.extentGroup()->Items(),
              (QStringList{"C&urrent stave", "&Whole score", "St&aves named ..."}));
    // Index 17 means 24 - 17 = 7 semitones up, a perfect fifth; the distance has to follow the
    // list. The next step goes the other way, from the distance to the list.
    form.intervalList()->setCurrentIndex(17);
    EXPECT_EQ(form.GetDistance(), 7);
    EXPECT_EQ(form.intervalList()->currentText(), "Perfect 5th up");
    form.distanceEdit()->setValue(-2);
    EXPECT_EQ(form.intervalList()->currentText(), "Major 2nd down (1 tone)");
    // 30 is beyond the range of the list, so the distance stops at its upper end, 24.
    form.distanceEdit()->setValue(30);
    EXPECT_EQ(form.GetDistance(), 24);

    std::vector<QString> names;
    for (int i = 0; i < form.nameList()->count(); ++i)
        names.push_back(form.nameList()->item(i)->text());
    EXPECT_EQ(names, (std::vector<QString>{"Violin", "Cello"})) << "one entry for names that differ in case";
    // With names to choose from, the by-name extent enables the list and gives no warning.
    form.extentGroup()->SetItemIndex(teByName);
    EXPECT_TRUE(form.nameList()->isEnabled());
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(TransposeDialog, NoNamesNoNameExtent)
{
    // With every name blank, the by-name extent has nothing to offer. Choosing it warns once and
    // falls back to the current stave.
    for (int n = 1; n <= 4; ++n)
        score.Stave(n).sname = "";
    TXposeForm form(score, session, settings);
    form.extentGroup()->SetItemIndex(teByName);
    EXPECT_EQ(form.extentGroup()->ItemIndex(), teThisStave);
    ASSERT_EQ(boxes.texts(MessageKind::Warning).size(), 1u);
    // The first 58 characters are the sentence of 56 and its two line breaks; what follows in the
    // message is left open.
    EXPECT_EQ(boxes.texts(MessageKind::Warning)[0].substr(0, 58),
              "To use this option you must have given the staves names.\n\n");
}

// "Do it!" that refuses or is cancelled leaves the score alone; one that
// goes through transposes, closes with 6 and remembers its choices.
TEST_F(TransposeDialog, DoItChecksConfirmsAndTransposes)
{
    // The staves as bytes, taken before any dialog opens, so that a refusal, a cancel and an undo
    // can all be compared with the same start.
    const auto before = StaveBytes(score);
    {
        TXposeForm form(score, session, settings);
        // No distance and clef choice 0 together leave nothing to do, which DoIt refuses with an
        // error.
        form.SetDistance(0);
        form.clefGroup()->SetItemIndex(0);
        EXPECT_FALSE(form.DoIt());
        EXPECT_EQ(boxes.texts(MessageKind::Error).at(0).substr(0, 30), "Aw, c'mon! I positively refuse");

        form.SetDistance(2);
        form.extentGroup()->SetItemIndex(teByName);
        // The box texts add up over the test, so they are cleared before a step whose messages are
        // compared as a whole list.
        boxes.clear();
        EXPECT_FALSE(form.DoIt());
        EXPECT_EQ(boxes.texts(MessageKind::Error),
                  (std::vector<std::string>{"For the \"Staves named ...\" option you must first select a stave "
                                            "name in the \"All staves named:\" box."}));

        form.nameList()->setCurrentRow(0);
        boxes.clear();
        // The question is asked inside DoIt, so its answer has to be set before the call.
        boxes.Answer(mrCancel);
        EXPECT_FALSE(form.DoIt());
        EXPECT_EQ(form.result(), mrCancel);
        EXPECT_EQ(boxes.texts(MessageKind::Question),
                  (std::vector<std::string>{"You have chosen:\n\nTranspose  all staves named \"Violin\" by 2 "
                                            "semitones up\n\nwithout automatic stem adjustments"}));
        EXPECT_TRUE(StaveBytes(score) == before);
        EXPECT_FALSE(form.Transposed());
    }

    // The extent is set back to 0 so that finding teByName in the settings later shows that DoIt
    // stored it.
    settings.TransposeExtent = 0;
    TXposeForm form(score, session, settings);
    form.SetDistance(2);
    form.extentGroup()->SetItemIndex(teByName);
    form.nameList()->setCurrentRow(0);
    boxes.clear();
    boxes.Answer(mrOK);
    ASSERT_TRUE(form.DoIt());
    EXPECT_EQ(form.result(), mrYes);
    EXPECT_TRUE(form.Transposed());
    // Two semitones up moves the note one stave position, from 0 to 1. Staves 1 and 3 both move,
    // because the name is matched without regard to case; the cello on stave 2 stays at 0.
    EXPECT_EQ(NoteP(1), 1);
    EXPECT_EQ(NoteP(2), 0);
    EXPECT_EQ(NoteP(3), 1);
    EXPECT_EQ(settings.TransposeExtent, teByName);
    EXPECT_EQ(settings.TransposeDistance, 2);
    EXPECT_EQ(settings.TransposeClef, 0);
    // Two staves were changed, yet a single Undo has to bring back both. It also puts the notes at
    // 0 again for the clef change below.
    Undo(score, session);
    EXPECT_TRUE(StaveBytes(score) == before) << "one undo step";

    // A clef change alone, by the advanced user: no confirmation, and no
    // respacing.
    settings.UserLevel = 4;
    TXposeForm clefOnly(score, session, settings);
    // The settings now remember the by-name extent and a distance of 2, so this form sets all
    // three choices itself.
    clefOnly.SetDistance(0);
    clefOnly.extentGroup()->SetItemIndex(teThisStave);
    clefOnly.clefGroup()->SetItemIndex(2);
    boxes.clear();
    ASSERT_TRUE(clefOnly.DoIt());
    EXPECT_TRUE(boxes.texts(MessageKind::Question).empty());
    EXPECT_FALSE(clefOnly.GetRespace());
    // With no distance the note is only written differently for the new clef: its position goes
    // from 0 to 12 on the current stave, 2, while stave 1 stays at 0.
    EXPECT_EQ(NoteP(2), 12);
    EXPECT_EQ(NoteP(1), 0);
    EXPECT_EQ(settings.TransposeClef, 2);
}

// The window's Transpose command: in the Tools menu, the dialog shown
// through the window, the score changed as one step that Undo takes back.
class TransposeCommandTest : public ScoreWindowFileTest {
protected:
    TransposeCommandTest() : ScoreWindowFileTest("transpose_command_test", 2) {}

    // The whole score moved by the semitones through the Transposing
    // dialog, its questions answered OK.
    bool TransposeWholeScore(TMDIChild& window, int semitones)
    {
        // The callback stands in for the user: it fills in the form, presses "Do it!" and returns
        // the form's result. The cast relies on the command handing over a TXposeForm.
        return TransposeWithDialog(window.Context(), [&](QDialog& dialog) {
            auto& form = static_cast<TXposeForm&>(dialog);
            form.SetDistance(semitones);
            form.extentGroup()->SetItemIndex(teWholeScore);
            boxes_.Answer(mrOK);
            form.DoIt();
            return form.result();
        });
    }
};

TEST_F(TransposeCommandTest, TransposesTheWholeScoreAsOneStep)
{
    const std::string file = (folder_ / "transpose.scv").string();
    {
        // The score is built and written in a scope of its own, so the window below works on what
        // it loads from the file.
        Score score;
        EditSession session;
        small_score::Build(score, session, 2);
        ASSERT_TRUE(small_score::Write(score, session, settings_, file));
    }
    window_ = OpenScoreWindow(nullptr, settings_, file, file, {});
    // Loading ends while events run. The wait also stops if the window goes away, and the
    // assertion then comes before window_ is used.
    ASSERT_TRUE(WaitFor([this] { return window_.isNull() || window_->Loaded(); }));
    TMDIChild& window = *window_;
    Score& score = window.EditedScore();
    // The mark is cleared so that Modified() below can come only from the transposition.
    window.SetModified(false);
    const ScoreCommand* command = window.Commands().Find("Transpose");
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->caption, "Transpose...");
    EXPECT_EQ(command->menu, "&Tools");
    EXPECT_TRUE(window.Commands().IsEnabled("Transpose"));

    // The pitch positions of every note and accidental.
    const auto positions = [&score] {
        std::vector<int> p;
        for (int s = 1; s <= score.NStaves; ++s)
            for (int i = 1; i <= score.Stave(s).nobj; ++i) {
                // Rests are passed over, and an accidental keeps its position in a field of its
                // own, ap.
                const TScoreObject& o = score.Stave(s).objects[i];
                if (o.typ == otNote && !o.note.rest)
                    p.push_back(o.note.p);
                else if (o.typ == otAccidental)
                    p.push_back(o.accidental.ap);
            }
        return p;
    };
    const std::vector<int> before = positions();
    // An empty list would let the comparisons below pass without testing anything.
    ASSERT_FALSE(before.empty());
    boxes_.clear();
    EXPECT_TRUE(TransposeWholeScore(window, -12));
    EXPECT_TRUE(window.Modified());
    std::vector<int> lower = before;
    // Twelve semitones are an octave, which is seven stave positions, so each position drops by 7
    // whatever the note.
    for (int& p : lower)
        p -= 7;
    EXPECT_EQ(positions(), lower) << "an octave down";
    boxes_.Answer(mrOK);
    window.acUndoExecute();
    EXPECT_EQ(positions(), before);
}

// A hymn begun from the SATB choir template, a note typed on every stave
// before any key signature, then transposed: each stave gets its key
// signature at its start, before its first note, and the whole score
// moves up a tone without the "before the key signature" refusal.
TEST_F(TransposeCommandTest, NotesTypedBeforeAnyKeySignatureAreTransposed)
{
    OpenNewScoreFromTemplate("SATB choir");
    ASSERT_FALSE(window_.isNull());
    TMDIChild& window = *window_;
    const Score& score = window.EditedScore();
    const auto key = [this](int k, const QString& text = {}) { TypeKey(k, text); };
    for (int s = 1; s <= 4; ++s) {
        // Page Down at the end of the previous round must have moved to this stave, or the notes
        // would be typed on the wrong one.
        ASSERT_EQ(window.Session().CurStave, s);
        key(Qt::Key_C, "c");
        key(Qt::Key_Space, " ");
        key(Qt::Key_D, "d");
        key(Qt::Key_Space, " ");
        if (s < 4)
            key(Qt::Key_PageDown);
    }
    // Objects count from 1, so 0 is free to mean that the stave has none of that type.
    const auto firstOf = [&score](int s, int type) {
        for (int i = 1; i <= score.Stave(s).nobj; ++i)
            if (score.Stave(s).objects[i].typ == type)
                return i;
        return 0;
    };
    std::vector<int> before;
    for (int s = 1; s <= 4; ++s) {
        ASSERT_NE(firstOf(s, otNote), 0) << "stave " << s;
        // This is the state the test is about: notes but no key signature, so the transposition
        // has to put one in.
        ASSERT_EQ(firstOf(s, otKeysig), 0) << "stave " << s;
        before.push_back(score.Stave(s).objects[firstOf(s, otNote)].note.p);
    }

    boxes_.clear();
    ASSERT_TRUE(TransposeWholeScore(window, 2)) << (boxes_.texts(MessageKind::Error).empty() ? "" : boxes_.texts(MessageKind::Error)[0]);
    EXPECT_TRUE(boxes_.texts(MessageKind::Error).empty());
    for (int s = 1; s <= 4; ++s) {
        SCOPED_TRACE(s);
        const int keysig = firstOf(s, otKeysig);
        const int note = firstOf(s, otNote);
        ASSERT_NE(keysig, 0);
        // Both the order in the object list and the place on the page are checked: clef, then key
        // signature, then note.
        EXPECT_LT(keysig, note) << "the key signature comes before the first note";
        EXPECT_LT(score.Stave(s).objects[keysig].x, score.Stave(s).objects[note].x);
        EXPECT_GT(score.Stave(s).objects[keysig].x, score.Stave(s).objects[firstOf(s, otClef)].x);
        EXPECT_EQ(score.Stave(s).objects[keysig].keysig.ks, 2) << "C major up a tone is D major";
        // C up a tone is D, the next stave position, hence one more than before; the list counts
        // from 0 and staves from 1.
        EXPECT_EQ(score.Stave(s).objects[note].note.p, before[std::size_t(s - 1)] + 1);
    }
}

// A chord name typed in Chord name mode as people type it, then the
// whole score transposed for a B flat instrument: the name moves as the
// notes do.
TEST_F(TransposeCommandTest, TypedChordNamesMoveWithTheKey)
{
    Score built;
    EditSession builtSession;
    small_score::Build(built, builtSession, 1);
    for (int s = 1; s <= built.NStaves; ++s) {
        TScoreObject& key = small_score::Append(built, s, otKeysig, 62);
        // Flats count below zero: -2 is B flat major, and two semitones up leads to C major with
        // none.
        key.keysig.ks = -2;
    }
    TMDIChild& window = OpenScoreInMemory(built, builtSession, "lead.scv");
    Score& score = window.EditedScore();

    const auto send = [&window](int key, Qt::KeyboardModifiers mods, const QString& text) {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, key, mods, text);
            QApplication::sendEvent(&window, &event);
        }
    };
    ASSERT_TRUE(window.Commands().Run("acChordmode"));
    // A letter's key code is that of its capital: 'b' gives Key_A + 1, which is Key_B. Shift goes
    // with the capital alone, and the digit 6 serves as its own key code.
    for (const QChar c : QString("Bb6"))
        send(c.isLetter() ? int(Qt::Key_A) + (c.toUpper().unicode() - 'A') : c.unicode(),
             c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
    send(Qt::Key_Return, Qt::NoModifier, "\r");

    const auto chordNames = [&score] {
        std::vector<std::string> names;
        for (int i = 1; i <= score.Stave(1).nobj; ++i) {
            const TScoreObject& o = score.Stave(1).objects[i];
            // Chord names are found by the role their kind has in transposing, so the test doesn't
            // depend on which object type the typing made.
            if (ObjectKind(o.typ).transposes == TTransposeRole::ChordName)
                names.push_back(JoinedObjectText(score, 1, i));
        }
        return names;
    };
    // The typed name must be in the score as one object before the move, or the check after it
    // would prove nothing.
    ASSERT_EQ(chordNames(), std::vector<std::string>{"Bb6"});

    boxes_.clear();
    ASSERT_TRUE(TransposeWholeScore(window, 2));
    EXPECT_EQ(chordNames(), std::vector<std::string>{"C6"}) << "B flat major up a tone is C major";
}

} // namespace
