// The stave attributes dialog: what its presets read back, how its controls
// enable and tick one another, the instrument buttons and the captions in
// the user's wording. The dialog is never shown.

#include "dialogs/stave_attributes_dialog.h"

#include "model/frame.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "widgets/radio_group.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <functional>
#include <string>
#include <vector>

namespace {

// Builds the dialog over a small hand-made score, drives it with presets, setters and button
// clicks, and reads the outcome from its getters and child widgets. Where a test depends on the
// current stave, the bar numbering or the wording, it sets these in the fixture's members before
// constructing the form, then calls Activate before looking at the controls. Clicks run the
// dialog's own handlers, so one click can be checked for its effect on other controls. The
// instrument picker and the two-part question are replaced by lambdas, and message boxes are
// recorded and answered by the fixture.
class StaveAttributesDialog : public testing::Test {
protected:
    void SetUp() override
    {
        // A system of two staves and a system of one.
        for (int n = 1; n <= 3; ++n) {
            TStave& s = AllocateStave(score, n);
            s.lines = 5;
            // Only stave 1 joins the one below it, so staves 1 and 2 form the first system and
            // stave 3 stands alone as the last.
            s.join = n == 1;
        }
        score.NStaves = 3;
        session.CurStave = 1;
    }
    template <class T>
    static T* Child(const Tbindform& form, const char* name)
    {
        // The lookup is by object name and widget type together, so renaming a control in the
        // dialog fails here with the name in the message.
        T* child = form.findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    static QCheckBox* Box(const Tbindform& form, const char* name) { return Child<QCheckBox>(form, name); }
    static void Choose(const Tbindform& form, const char* group, int item)
    {
        // The item is clicked rather than set, so the handlers that enable and untick other
        // controls run as they do for the user.
        Child<TRadioGroup>(form, group)->Button(item)->click();
    }

    Score score;
    EditSession session;
    FrameSettings settings;
    RecordingMessageBoxes boxes_;
};

TEST_F(StaveAttributesDialog, PresetsReadBackAsTheStaveShouldKeepThem)
{
    struct Case {
        const char* name;
        std::function<void(StaveAttributes&)> preset;
        // Receives a copy of the finished preset, so a case names only the fields that should read
        // back differently.
        std::function<void(StaveAttributes&)> expected;   // from the preset
    };
    const std::vector<Case> cases = {
        {"every value of a joined stave", [](StaveAttributes&) {}, [](StaveAttributes&) {}},
        {"a stave without lines opens on five", [](StaveAttributes& a) { a.lines = 0; },
         [](StaveAttributes& a) { a.lines = 5; }},
        {"a square brace without a brace reads false",
         [](StaveAttributes& a) {
             a.brace = false;
             a.squareBrace = true;
         },
         [](StaveAttributes& a) {
             a.brace = false;
             a.squareBrace = false;
         }},
        {"an unjoined stave drops the bindings of a join",
         [](StaveAttributes& a) { a.join = false; },
         [](StaveAttributes& a) {
             // The plain bracket is not in this list: it is preset to true and must still read
             // true on an unjoined stave.
             a.join = a.brace = a.squareBrace = a.barlineThrough = a.bracketWithNext = false;
         }},
        {"an ossia stave shows the last size", [](StaveAttributes& a) { a.sizeItem = 2; },
         [](StaveAttributes& a) { a.sizeItem = 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StaveAttributes preset;
        preset.name = "Violin I";
        preset.join = preset.brace = preset.squareBrace = preset.barlineThrough = true;
        preset.bracket = preset.bracketWithNext = true;
        preset.invisible = preset.uniformVolume = preset.barNumbers = true;
        preset.transpose = -12;
        // The two instruments differ, so a dialog that swapped the upper and lower part would be
        // caught.
        preset.instrumentUp = 41;
        preset.instrumentDown = 42;
        preset.sizeItem = 1;
        // The case's change comes after the common values and before the copy below; in the other
        // order the expected values would miss it.
        c.preset(preset);
        StaveAttributes expected = preset;
        c.expected(expected);
        // A new form for each case, so no control keeps a state from the case before.
        Tbindform form(score, session, settings);
        form.Preset(preset, false);
        const StaveAttributes read = form.Answers();
        EXPECT_EQ(read.name, expected.name);
        EXPECT_EQ(read.join, expected.join);
        EXPECT_EQ(read.brace, expected.brace);
        EXPECT_EQ(read.squareBrace, expected.squareBrace);
        EXPECT_EQ(read.barlineThrough, expected.barlineThrough);
        EXPECT_EQ(read.bracket, expected.bracket);
        EXPECT_EQ(read.bracketWithNext, expected.bracketWithNext);
        EXPECT_EQ(read.invisible, expected.invisible);
        EXPECT_EQ(read.lines, expected.lines);
        EXPECT_EQ(read.sizeItem, expected.sizeItem);
        EXPECT_EQ(read.transpose, expected.transpose);
        EXPECT_EQ(read.instrumentUp, expected.instrumentUp);
        EXPECT_EQ(read.instrumentDown, expected.instrumentDown);
        EXPECT_EQ(read.uniformVolume, expected.uniformVolume);
        EXPECT_EQ(read.barNumbers, expected.barNumbers);
        // Presetting is not the user's change: nothing is replicated.
        EXPECT_FALSE(read.replicate);
    }
}

TEST_F(StaveAttributesDialog, TheJoinAndThePageBreakAreOfferedByTheStavesPlace)
{
    // The last stave of the score: nothing to join to.
    session.CurStave = 3;
    Tbindform last(score, session, settings);
    last.Preset(StaveAttributes{}, true);
    last.Activate();
    EXPECT_FALSE(Child<TRadioGroup>(last, "rgConn")->isEnabled());

    // A joined stave: no page break, and the caller's value stays.
    session.CurStave = 1;
    // The score says no page break while the preset says yes, so the true read back below can only
    // come from the preset.
    score.Stave(1).pagebreak = 0;
    StaveAttributes joined;
    joined.join = true;
    joined.pageBreak = true;
    Tbindform first(score, session, settings);
    first.Preset(joined, false);
    first.Activate();
    EXPECT_FALSE(Box(first, "cbpagebreak")->isEnabled());
    EXPECT_TRUE(first.GetPageBreak());

    // An unjoined stave: a page break, or invisibility, takes the join away
    // again; ticking the page break releases "Replicate attributes".
    session.CurStave = 2;
    Tbindform second(score, session, settings);
    // Stave 2 is unjoined by SetUp and has a stave after it, so both the join and the page break
    // start out enabled.
    second.Preset(StaveAttributesOf(score, 2), false);
    second.Activate();
    auto* conn = Child<TRadioGroup>(second, "rgConn");
    EXPECT_TRUE(Box(second, "cbpagebreak")->isEnabled());
    EXPECT_TRUE(conn->isEnabled());
    // Set beforehand so that the false expected below proves the click released it.
    second.SetReplicate(true);
    Box(second, "cbpagebreak")->click();
    EXPECT_FALSE(conn->isEnabled());
    EXPECT_FALSE(second.GetReplicate());
    // The second click unticks the page break, which gives the join back; the invisible box is
    // then tried with the page break off, showing that it is enough by itself.
    Box(second, "cbpagebreak")->click();
    EXPECT_TRUE(conn->isEnabled());
    Box(second, "cbinvisible")->click();
    EXPECT_FALSE(conn->isEnabled());
}

TEST_F(StaveAttributesDialog, ClicksKeepTheBindingsConsistent)
{
    Tbindform form(score, session, settings);
    StaveAttributes a;
    // The brace and bracket-with-next boxes need a join to be enabled, and a click on a disabled
    // button does nothing.
    a.join = true;
    form.Preset(a, false);
    auto* brace = Box(form, "cbcurly");
    auto* square = Box(form, "cbsqbrace");
    auto* bracket = Box(form, "cbBracket");
    auto* withNext = Box(form, "cbbrackdown");

    // Square brace only with a brace.
    EXPECT_FALSE(square->isEnabled());
    brace->click();
    EXPECT_TRUE(square->isEnabled());
    square->click();
    EXPECT_TRUE(form.GetSquareBrace());
    // Unticking the brace has to disable the square brace and also clear its tick and its value,
    // all three of which are checked at once.
    brace->click();
    EXPECT_FALSE(square->isEnabled() || square->isChecked() || form.GetSquareBrace());

    // Bracket with next brings the bracket; no bracket, no bracket with next.
    withNext->click();
    EXPECT_TRUE(bracket->isChecked());
    bracket->click();
    EXPECT_FALSE(withNext->isChecked());

    // One line: normal size only, no brackets, the drum-kit flag, and the
    // drum-kit page still hidden.
    Choose(form, "rgstavesize", 1);
    // Ticks the bracket as well, so that choosing one line has a size and two ticks to take away.
    withNext->click();
    Choose(form, "rgstavelines", 1);
    EXPECT_EQ(form.GetStaveLines(), 1);
    EXPECT_EQ(form.GetStaveSize(), 0);
    EXPECT_FALSE(Child<TRadioGroup>(form, "rgstavesize")->isEnabled());
    EXPECT_FALSE(bracket->isChecked() || withNext->isChecked());
    EXPECT_TRUE(form.GetDrumKit());
    // With one line, ticking a bracket ticks bracket with next and
    // unticking bracket with next unticks the bracket.
    bracket->click();
    EXPECT_TRUE(withNext->isChecked());
    withNext->click();
    EXPECT_FALSE(bracket->isChecked());
    // The drum-kit flag is still set at this point, so this shows that the flag alone does not
    // bring up the page.
    form.Activate();
    EXPECT_FALSE(form.DrumKitPageShown());
    Choose(form, "rgstavelines", 0);
    EXPECT_TRUE(Child<TRadioGroup>(form, "rgstavesize")->isEnabled());
    EXPECT_FALSE(form.GetDrumKit());

    // Not joining: no brace, bar lines through or bracket with next.
    brace->click();
    withNext->click();
    Choose(form, "rgConn", 0);
    EXPECT_FALSE(brace->isChecked() || withNext->isChecked() || square->isEnabled());
    EXPECT_FALSE(brace->isEnabled() || withNext->isEnabled() || Box(form, "cbBarline")->isEnabled());
    EXPECT_TRUE(Box(form, "cbpagebreak")->isEnabled());
}

TEST_F(StaveAttributesDialog, TheInstrumentButtonsSetTheSoundAndUniformVolume)
{
    Tbindform form(score, session, settings);
    // Keeps the instrument the picker was opened with at each click; the first is checked at the
    // end of the test.
    std::vector<int> offered;
    int answer = 0;   // 0: cancelled
    form.pickInstrument = [&](int& instrument) {
        offered.push_back(instrument);
        // Only a negative answer cancels and leaves the instrument untouched. Zero is handed on as
        // a choice, which the "not allocated" case relies on.
        if (answer < 0)
            return false;
        instrument = answer;
        return true;
    };
    bool twoParts = false;
    // Captures the flag by reference, so each case below can change the reply without setting the
    // callback again.
    form.staveHasTwoParts = [&] { return twoParts; };
    auto* up = Child<QPushButton>(form, "bbInstrumentUp");
    auto* down = Child<QPushButton>(form, "bbInstrumentDn");
    EXPECT_EQ(up->text(), "Non&e Allocated...");

    // An organ plays at one volume, a piano does not; both parts follow.
    answer = 20;
    up->click();
    EXPECT_EQ(form.GetInstrumentUp(), 20);
    EXPECT_EQ(form.GetInstrumentDown(), 20);
    EXPECT_TRUE(form.GetUniformVolume());
    EXPECT_TRUE(form.GetReplicate());
    answer = 1;
    up->click();
    EXPECT_FALSE(form.GetUniformVolume());
    EXPECT_EQ(up->text(), "Acoustic Grand Piano...");
    answer = -1;
    // Ticked against the piano's own setting, so the false after the cancelled pick shows that the
    // volume was worked out again from instrument 1.
    form.SetUniformVolume(true);
    up->click();   // cancelled: the volume still follows the instrument
    EXPECT_FALSE(form.GetUniformVolume());
    EXPECT_EQ(form.GetInstrumentUp(), 1);

    struct Case {
        const char* name;
        bool twoParts;
        int chosen;
        int reply;         // the question's answer, mrNone when none is asked
        int downAfter;
        bool warned;
    };
    // The instrument of all notes is 1 throughout, left by the clicks above. Choosing 43 for one
    // part therefore asks, and a refusal keeps 1; choosing 1 differs in nothing and does not ask;
    // choosing 0 warns and falls back to 1.
    const Case cases[] = {
        {"two parts on the stave", true, 41, mrNone, 41, false},
        {"the same as all notes", false, 1, mrNone, 1, false},
        {"one part, confirmed", false, 43, mrYes, 43, false},
        {"one part, refused", false, 43, mrNo, 1, false},
        {"not allocated takes the instrument of all notes", true, 0, mrNone, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form.SetInstrumentDown(1);
        // Cleared so that the true at the end of the case comes from this click; it is expected
        // even when the question is refused.
        form.SetReplicate(false);
        // The counts of questions and warnings below are for this case alone.
        boxes_.clear();
        twoParts = c.twoParts;
        answer = c.chosen;
        // The reply has to be in place before the click, because the question is asked and
        // answered within it.
        if (c.reply != mrNone)
            boxes_.Answer(c.reply);
        down->click();
        EXPECT_EQ(form.GetInstrumentDown(), c.downAfter);
        EXPECT_EQ(boxes_.texts(MessageKind::Question).size(), c.reply != mrNone ? 1u : 0u);
        EXPECT_EQ(boxes_.texts(MessageKind::Warning).size(), c.warned ? 1u : 0u);
        EXPECT_TRUE(form.GetReplicate());
    }
    // Nothing was allocated when the first picker opened, so it was offered 0.
    EXPECT_EQ(offered.front(), 0);
}

TEST_F(StaveAttributesDialog, CaptionsFollowTheUsersWordingAndTheBarNumbering)
{
    struct Case {
        int terminology;
        int type;
        int frequency;
        const char* description;
    };
    // A frequency of 0 reads as every 5th and 1 as every barline. 0x12 reads as 2nd, so its 0x10
    // bit is no part of the count, while 11 is taken whole and must give "11th", not "11st".
    const Case cases[] = {
        {0, 0, 0, "No bar numbers to be shown"},
        {0, 1, 0, "bar numbers to be shown above stave on the left"},
        {1, 2, 0, "measure numbers to be shown at left of staff"},
        {0, 3, 0, "bar numbers are shown over every 5th barline"},
        {0, 3, 1, "bar numbers are shown over every barline"},
        {0, 3, 0x12, "bar numbers are shown over every 2nd barline"},
        {1, 3, 3, "measure numbers are shown over every 3rd barline"},
        {0, 3, 11, "bar numbers are shown over every 11th barline"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        // Wording and numbering are set before the form is built, and each case builds its own, so
        // no caption is carried over.
        settings.Terminology = std::uint8_t(c.terminology);
        score.ScoreSettings.barnumtype = std::uint8_t(c.type);
        score.ScoreSettings.barnumfreq = std::uint8_t(c.frequency);
        Tbindform form(score, session, settings);
        form.Activate();
        const bool american = c.terminology == 1;
        EXPECT_EQ(form.windowTitle(), american ? "Staff Attributes and System Construction"
                                               : "Stave Attributes and System Construction");
        EXPECT_EQ(Child<QLabel>(form, "labbarnumtype")->text().toStdString(), c.description);
        EXPECT_EQ(Child<QLabel>(form, "Labsemi")->text(), american ? "half steps" : "semitones");
        EXPECT_EQ(form.pages()->tabText(2), american ? "Measure &numbering" : "Bar &numbering");
        EXPECT_EQ(Box(form, "cbbarnums")->text(), american ? "&With measure numbers" : "&With bar numbers");
        EXPECT_EQ(Box(form, "cbpagebreak")->text(),
                  american ? " Page break a&fter staff" : " Page break a&fter stave");
        EXPECT_EQ(Child<QLabel>(form, "Label4")->text().toStdString(),
                  american ? " - This value is set by using Tools>Measure Maintenance."
                           : " - This value is set by using Tools>Bar Maintenance.");
        // The dialog opens on its first page, whatever the wording or numbering.
        EXPECT_EQ(form.pages()->currentIndex(), 0);
    }
}

} // namespace
