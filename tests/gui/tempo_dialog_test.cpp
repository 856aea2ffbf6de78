// The tempo dialog's own logic: what it reads back for absolute and
// relative marks, how a change of type fills the gaps, the refusal of a
// tempo of zero and the picture of the mark.
#include "dialogs/tempo_dialog.h"

#include "model/frame.h"
#include "model/recording_boxes.h"
#include "model/symbols.h"
#include "widgets/dialog_look.h"
#include "widgets/radio_group.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace {

// Takes plain ints so the tables below stay readable. The note and dot values are narrowed to
// bytes, so they must lie within 0 to 255.
TTempoData Tempo(bool relative, int dur, int dots, int bpm, int dur2, int dots2)
{
    TTempoData t{};
    t.trel = relative;
    t.tdur = std::uint8_t(dur);
    t.tdots = std::uint8_t(dots);
    t.tbpm = bpm;
    t.tdur2 = std::uint8_t(dur2);
    t.tdots2 = std::uint8_t(dots2);
    return t;
}

int PixelsOf(const QImage& image, Colour colour)
{
    // Only exact matches count: rgb() yields a fully opaque colour, and a pixel blended with the
    // background at an edge differs from it. The tests therefore compare with zero instead of with
    // a fixed number.
    const QRgb wanted = ToQColor(colour).rgb();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == wanted;
    return n;
}

// Each case sets a mark and reads it straight back. The fields that belong to the other type must
// come back as 0 even if they were set, such as the 99 given to a relative mark.
TEST(TempoDialog, WhatIsSetIsReadBackWithTheOtherKindsFieldsZero)
{
    const FrameSettings settings;
    struct Case {
        const char* what;
        TTempoData set;
        TTempoData read;
        bool tempoShown;
    };
    // In the last case 200 and 9 match no row of the note lists, so nothing is selected and both
    // read 255, which is what -1 becomes in a byte. The dots are read separately and keep their
    // values.
    const Case cases[] = {
        {"absolute crotchet = 60", Tempo(false, durCrotchet, 0, 60, 0, 0), Tempo(false, durCrotchet, 0, 60, 0, 0), true},
        {"absolute dotted minim = 40, a stray second note dropped", Tempo(false, durMinim, 1, 40, durQuaver, 2),
         Tempo(false, durMinim, 1, 40, 0, 0), true},
        {"relative quaver = dotted crotchet, the tempo dropped", Tempo(true, durQuaver, 0, 99, durCrotchet, 1),
         Tempo(true, durQuaver, 0, 0, durCrotchet, 1), false},
        {"an unchosen list reads 255", Tempo(true, 200, 0, 0, 9, 1), Tempo(true, 255, 0, 0, 255, 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ttempodialog form(settings);
        form.SetTempo(c.set);
        const TTempoData t = form.GetTempo();
        EXPECT_EQ(t.trel, c.read.trel);
        EXPECT_EQ(t.tdur, c.read.tdur);
        EXPECT_EQ(t.tdots, c.read.tdots);
        EXPECT_EQ(t.tbpm, c.read.tbpm);
        EXPECT_EQ(t.tdur2, c.read.tdur2);
        EXPECT_EQ(t.tdots2, c.read.tdots2);
        // The two boxes exclude each other: the type decides which of them is shown.
        EXPECT_EQ(form.tempoBox()->isVisibleTo(&form), c.tempoShown);
        EXPECT_EQ(form.secondNoteBox()->isVisibleTo(&form), !c.tempoShown);
    }
}

TEST(TempoDialog, ChangingTheTypeFillsTheGaps)
{
    const FrameSettings settings;
    Ttempodialog form(settings);
    form.SetTempo(Tempo(false, durCrotchet, 0, 0, 0, 0));
    // Clears both rows, so that the change of type really has a gap to fill.
    form.list("Lbduration2")->setCurrentRow(-1);
    form.list("lbdots2")->setCurrentRow(-1);
    // Relative on a dialog with no continuing note: crotchet, no dots.
    form.typeGroup()->Button(1)->click();
    TTempoData t = form.GetTempo();
    EXPECT_TRUE(t.trel);
    EXPECT_EQ(t.tdur2, durCrotchet);
    EXPECT_EQ(t.tdots2, 0);
    EXPECT_TRUE(form.secondNoteBox()->isVisibleTo(&form));
    // A continuing note already chosen is kept.
    form.list("Lbduration2")->setCurrentRow(durMinim);
    form.typeGroup()->Button(0)->click();
    form.typeGroup()->Button(1)->click();
    EXPECT_EQ(form.GetTempo().tdur2, durMinim);
    // Back to absolute with a tempo of 0: 120.
    form.beatsPerMinute()->setValue(0);
    form.typeGroup()->Button(0)->click();
    t = form.GetTempo();
    EXPECT_FALSE(t.trel);
    EXPECT_EQ(t.tbpm, 120);
    EXPECT_TRUE(form.tempoBox()->isVisibleTo(&form));
}

// Zero is refused only where it would be used: a relative mark has no beats per minute, and Abort
// throws the choices away, so both of those close without a message.
TEST(TempoDialog, AnAbsoluteTempoOfZeroIsRefusedAtOkButNotAtAbort)
{
    const FrameSettings settings;
    RecordingMessageBoxes boxes;
    const std::string refusal = "A tempo of zero makes for a really long performance. Please change or abort!";
    struct Case {
        const char* button;
        bool relative;
        bool refused;
    };
    const Case cases[] = {{"bbOK", false, true}, {"bbAbort", false, false}, {"bbOK", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.relative ? " relative" : " absolute"));
        boxes.clear();
        Ttempodialog form(settings);
        form.SetTempo(Tempo(c.relative, durCrotchet, 0, 0, durCrotchet, 0));
        form.show();
        form.findChild<QPushButton*>(c.button)->click();
        // A refusal leaves the dialog open for a correction, so being visible afterwards is the
        // same as being refused.
        EXPECT_EQ(form.isVisible(), c.refused);
        EXPECT_EQ(boxes.texts(), c.refused ? std::vector<std::string>{refusal} : std::vector<std::string>{});
        // Unlike a change of type, OK does not turn the 0 into 120.
        EXPECT_EQ(form.GetTempo().tbpm, 0) << "the choices stay as they were";
    }
}

TEST(TempoDialog, ThePictureFollowsTheChoicesAndTheInvisibleTick)
{
    const FrameSettings settings;
    Ttempodialog form(settings);
    form.SetTempo(Tempo(false, durCrotchet, 0, 60, 0, 0));
    // A deep copy, so that a later redraw cannot alter the picture it is compared with.
    const QImage sixty = form.Picture().copy();
    EXPECT_GT(PixelsOf(sixty, settings.InkColour), 0);
    EXPECT_EQ(PixelsOf(sixty, settings.InvisibleColour), 0);
    form.beatsPerMinute()->setValue(72);
    EXPECT_NE(form.Picture(), sixty) << "a change of the spin redraws";
    // The tick changes the colour of the whole mark, so one count rises from zero while the other
    // falls to it.
    form.invisibleBox()->setChecked(true);
    EXPECT_TRUE(form.GetInvisible());
    EXPECT_GT(PixelsOf(form.Picture(), settings.InvisibleColour), 0);
    EXPECT_EQ(PixelsOf(form.Picture(), settings.InkColour), 0);
    // Setting the state from code has to redraw the picture just as a click on the box does.
    form.SetInvisible(false);
    EXPECT_EQ(PixelsOf(form.Picture(), settings.InvisibleColour), 0);
}

} // namespace
