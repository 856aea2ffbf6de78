// The dialogs of lines, curves, hairpins, arpeggios and tremolo beams and
// the unify-hairpins form, worked through their getters and setters without
// showing them; one of them run over a selection as the window runs it.
#include "dialogs/arpeggio_dialog.h"
#include "dialogs/curve_attributes_dialog.h"
#include "dialogs/hairpin_attributes_dialog.h"
#include "dialogs/leg_dialog.h"
#include "dialogs/line_dialog.h"
#include "dialogs/tremolo_beams_dialog.h"
#include "dialogs/unify_hairpins_dialog.h"
#include "model/frame.h"
#include "model/score.h"
#include "model/score_window.h"
#include "model/selection.h"
#include "widgets/radio_group.h"
#include "window/edit_state.h"
#include "window/gui/attribute_dialogs.h"
#include "window/gui/drawn_attribute_dialogs.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

using namespace attrcmd;

namespace {

// The caption is compared in the form CaptionLetters returns, because the dialogs spell the choice
// differently: the hairpin volumes say "No change", the curve thickness "N&o change".
bool OffersNoChange(const TRadioGroup* g)
{
    for (const QString& item : g->Items())
        if (CaptionLetters(item) == "nochange")
            return true;
    return false;
}

// Two lines that differ in thickness only.
TLinePresets TwoLines()
{
    TLinePresets p;
    p.count = 2;
    // 127 is the thickness of lines that disagree: with two lines the group then opens on its
    // extra item 6 and the getter answers 127 again.
    p.thickness = 127;
    p.lineType = 0;
    p.direction = 1;
    p.endCode = 6;
    p.legLength = 12;
    return p;
}

// True if every pixel is exactly the opaque grey 192, which is how a picture without a drawn line
// is recognised. An empty image also passes, as the loops never run.
bool AllGrey(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(192, 192, 192))
                return false;
    return true;
}

// Counts exact matches only, each true comparison adding 1. A blended shade at the edge of a
// stroke does not count.
int Coloured(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

} // namespace

TEST(LineDialog, EndCodesAndDirectionsReadBackAsTheyWereSet)
{
    const FrameSettings settings{};
    TLineDialog form(settings, 2);
    struct Case {
        int endCode;
        int direction;
        int wantEnd;
        int wantLegs;
    };
    // Neither makes both direction getters 0 whatever the group shows;
    // any unknown end code means the right end.
    for (const Case& c : {Case{6, 2, 6, 2}, Case{2, 4, 2, 4}, Case{4, 3, 4, 3}, Case{5, 1, 4, 1}, Case{0, 3, 0, 0}}) {
        // One form serves all the cases, so each pass must overwrite both settings. The last pass
        // leaves end code 0, on which the checks after the loop rely.
        form.SetLegDirection(c.direction);
        form.SetEndCode(c.endCode);
        EXPECT_EQ(form.GetEndCode(), c.wantEnd) << c.endCode;
        EXPECT_EQ(form.GetLegDirection(), c.wantLegs) << c.endCode;
        EXPECT_EQ(form.GetArrowDirection(), 0) << c.endCode;
    }
    form.SetLegDirection(0);
    EXPECT_EQ(form.GetEndCode(), 0);
    // Direction 0 has no item of its own, so the compass is left with nothing chosen, index -1.
    EXPECT_EQ(form.group("rgcompass")->ItemIndex(), -1);
}

// Legs and arrows share the group rgcompass, which changes its title and items with the mode,
// while each mode keeps its own choice. Leg direction 3 and arrow type 4 must both survive
// switching back and forth.
TEST(LineDialog, BluntArrowsAtBothEndsAndTheLegsComeBack)
{
    const FrameSettings settings{};
    TLineDialog form(settings, 1);
    form.SetThickness(2);
    form.SetLineType(0);
    form.SetLegDirection(3);
    form.SetEndCode(6);
    form.button("sbarrows")->click();
    EXPECT_TRUE(form.ArrowMode());
    EXPECT_EQ(form.group("rgcompass")->title(), " Arrow Type ");
    EXPECT_EQ(form.group("rgcompass")->Item(3), "Blunt (&d)");
    // The form is never shown, so isVisible would be false for every child. isVisibleTo tells
    // whether the button would appear if the form did.
    EXPECT_FALSE(form.button("bbTuplet")->isVisibleTo(&form));
    form.group("rgcompass")->SetItemIndex(3);
    // Arrow types count from 1 and items from 0, so item 3 reads back as 4.
    EXPECT_EQ(form.GetArrowDirection(), 4);
    EXPECT_EQ(form.Answers().arrowType, 4);
    // 60-degree heads at both ends: ink beyond the line near each end.
    const QImage& picture = form.Picture();
    EXPECT_FALSE(AllGrey(picture));
    // A plain line two pixels thick and 20 pixels shorter than the picture would give exactly this
    // number, 360 for a width of 200. More black than that must come from the heads.
    EXPECT_GT(Coloured(picture, qRgb(0, 0, 0)), 2 * (picture.width() - 20));
    form.button("sblegs")->click();
    EXPECT_FALSE(form.ArrowMode());
    EXPECT_EQ(form.GetLegDirection(), 3);
    // Outside arrow mode the arrow getter answers 0, though the choice is kept: the next click on
    // sbarrows brings back 4.
    EXPECT_EQ(form.GetArrowDirection(), 0);
    form.button("sbarrows")->click();
    EXPECT_EQ(form.GetArrowDirection(), 4);
}

TEST(LineDialog, OneLineOffersNoNoChangeAndSeveralOpenOnNoChange)
{
    const FrameSettings settings{};
    TLineDialog one(settings, 1);
    for (const char* name : {"rglinethick", "rgLinetype"})
        EXPECT_FALSE(OffersNoChange(one.group(name))) << name;
    // With one line the item index is the thickness itself. No item has to stand for a mixed
    // value.
    one.group("rglinethick")->SetItemIndex(5);
    EXPECT_EQ(one.GetThickness(), 5);

    TLineDialog several(settings, 2);
    several.Preset(TwoLines());
    EXPECT_TRUE(OffersNoChange(several.group("rglinethick")));
    EXPECT_EQ(several.group("rglinethick")->ItemIndex(), 6);
    EXPECT_EQ(several.GetThickness(), 127);
    EXPECT_EQ(several.GetEndCode(), 6);
    EXPECT_EQ(several.GetLegLength(), 12);
    EXPECT_FALSE(several.GetAllowLegChange());
    // While the thickness is still undecided there is no line to preview, so the picture stays
    // plain grey.
    EXPECT_TRUE(AllGrey(several.Picture()));
}

TEST(LineDialog, PresetButtonsSetTheBracketAndNameTheLengthMemory)
{
    FrameSettings settings;
    // The two lengths differ, so the length read back shows which setting a preset button took: 17
    // for the bar buttons, 19 for the tuplet button.
    settings.TimeBarLegLength = 17;
    settings.TupletBracketLegLength = 19;
    struct Case {
        const char* button;
        int endCode;
        int length;
        int type;
        int gap;
        TLegKind kind;
    };
    for (const Case& c : {Case{"bb1stbars", 6, 17, 0, 0, TLegKind::TimeBar},
                          Case{"bb2ndbars", 2, 17, 0, 0, TLegKind::TimeBar},
                          Case{"bbTuplet", 6, 19, 3, 20, TLegKind::Tuplet}}) {
        // A new form for each button, so that the leg kind starts as Line and nothing is left over
        // from the preset before.
        TLineDialog form(settings, 1);
        EXPECT_EQ(form.LegKind(), TLegKind::Line);
        form.button(c.button)->click();
        EXPECT_EQ(form.GetEndCode(), c.endCode) << c.button;
        EXPECT_EQ(form.GetLegLength(), c.length) << c.button;
        EXPECT_EQ(form.GetThickness(), 1) << c.button;
        EXPECT_EQ(form.GetLineType(), c.type) << c.button;
        EXPECT_EQ(form.GetLegDirection(), 1) << c.button;
        EXPECT_EQ(form.GetGapSize(), c.gap) << c.button;
        EXPECT_EQ(form.spin("seGap")->isEnabled(), c.type == 3) << c.button;
        EXPECT_EQ(form.LegKind(), c.kind) << c.button;
    }
}

TEST(LineDialog, LineTypeEnablesSegmentAndGap)
{
    const FrameSettings settings{};
    TLineDialog form(settings, 1);
    struct Case {
        int type;
        bool segment;
        bool gap;
    };
    // Type 2 is the case that separates the two controls: it has a segment size but no gap. Going
    // through the types in order also makes the gap box switch on, off and on again in the same
    // form.
    for (const Case& c : {Case{0, false, false}, Case{1, true, true}, Case{2, true, false}, Case{3, true, true}}) {
        form.SetLineType(c.type);
        EXPECT_EQ(form.dashBox()->isEnabled(), c.segment) << c.type;
        EXPECT_EQ(form.spin("seseg")->isEnabled(), c.segment) << c.type;
        EXPECT_EQ(form.spin("seGap")->isEnabled(), c.gap) << c.type;
    }
}

TEST(LegDialog, PresetsAnswersAndTimeBars)
{
    // The time bars' leg length the bar presets take.
    const int timeBarLegLength = 18;
    FrameSettings settings;
    settings.TimeBarLegLength = timeBarLegLength;
    Tlegdialog form(settings);
    form.Preset({2, 14, 6, 2}, 1);
    EXPECT_TRUE(form.ArrowMode());
    EXPECT_EQ(form.windowTitle(), "Line Arrows Dialog");
    EXPECT_EQ(form.GetArrowDirection(), 2);
    EXPECT_TRUE(form.HasLeftEnd());
    EXPECT_TRUE(form.HasRightEnd());
    EXPECT_EQ(Coloured(form.Picture(), qRgb(255, 0, 0)) > 0, true);

    form.button("sbLegs")->click();
    EXPECT_EQ(form.windowTitle(), "Line Legs Dialog");
    // The preset replaces what Preset put in. The length 18 is none of the preset numbers, so it
    // can only come from TimeBarLegLength, and the end code goes from both ends to 2.
    form.button("bb2bar")->click();
    const TLegAnswers a = form.Answers();
    EXPECT_EQ(a.direction, 1);
    EXPECT_EQ(a.endCode, 2);
    EXPECT_EQ(a.length, 18);
    EXPECT_EQ(a.arrowType, 0);
    EXPECT_TRUE(form.TimeBar());
}

TEST(HairpinAttributesDialog, OneHairpinAndSeveral)
{
    THairattrdlg one(1);
    EXPECT_EQ(one.windowTitle(), "Hairpin Attributes");
    EXPECT_FALSE(OffersNoChange(one.group("rgthick")));
    EXPECT_EQ(one.group("rgEndVol")->Count(), 9);
    EXPECT_EQ(one.group("rgEndVol")->Columns(), 3);
    one.group("rgthick")->SetItemIndex(5);
    EXPECT_EQ(one.GetThickness(), 5);
    struct Case {
        int volume;
        int item;
    };
    // Volumes from -4 to 3 sit at item volume + 5, so -4 is item 1 and 3 is item 8. Item 0 stands
    // apart and carries 127.
    for (const Case& c : {Case{-4, 1}, Case{0, 5}, Case{3, 8}, Case{127, 0}}) {
        one.SetEndVolume(c.volume);
        EXPECT_EQ(one.group("rgEndVol")->ItemIndex(), c.item) << c.volume;
        EXPECT_EQ(one.GetEndVolume(), c.volume) << c.volume;
    }

    THairattrdlg several(2);
    // For the end volume 126 means no change, since 127 is already the value of item 0. This
    // differs from the thickness, where 127 has that meaning.
    several.Preset({2, 126});
    EXPECT_EQ(several.group("rgEndVol")->Item(several.group("rgEndVol")->ItemIndex()), "No change");
    EXPECT_EQ(several.Answers().thickness, 2);
    EXPECT_EQ(several.Answers().endVolume, 126);
}

TEST(CurveAttributesDialog, OnlyTheDifferingBitOpensOnNoChange)
{
    TCurvattDlg form(2);
    // The values are thickness, dotted, editorial and flatter. For a yes-or-no property 2 means
    // that the curves differ, and it is also the index of the no-change item, so only rgflat opens
    // there.
    form.Preset({3, 1, 0, 2});
    EXPECT_EQ(form.GetThickness(), 3);
    EXPECT_EQ(form.GetDotted(), 1);
    EXPECT_EQ(form.GetEditorial(), 0);
    EXPECT_EQ(form.GetFlatter(), 2);
    EXPECT_EQ(form.group("rgflat")->ItemIndex(), 2);
    form.SetThickness(127);
    EXPECT_EQ(form.group("rgthick")->Item(form.group("rgthick")->ItemIndex()), "N&o change");

    TCurvattDlg one(1);
    for (const char* name : {"rgthick", "rgDotted", "rgEditorial", "rgflat"})
        EXPECT_FALSE(OffersNoChange(one.group(name))) << name;
}

TEST(ArpeggioDialog, MixedBendsAnswerNoChangeUntilTheUserSetsThem)
{
    Twigdlg form(2);
    form.Preset({0, 1, 2});
    // Bends of 0 stand for a mixed selection. The spin box shows 1 all the same, so its value
    // alone cannot be taken as the answer until it has been set.
    EXPECT_EQ(form.bends()->value(), 1);
    EXPECT_EQ(form.GetBends(), 0);
    EXPECT_EQ(form.GetUpArrow(), 1);
    EXPECT_EQ(form.GetDownArrow(), 2);
    form.bends()->setValue(4);
    EXPECT_EQ(form.GetBends(), 4);
    form.SetBends(6);
    EXPECT_EQ(form.GetBends(), 6);
}

TEST(TremoloBeamsDialog, ItemsFollowTheTerminology)
{
    struct Case {
        std::uint8_t terminology;
        const char* first;
        const char* last;
    };
    for (const Case& c : {Case{0, "&1 (Quaver)", "&4 (Hemidemisemiquaver)"}, Case{1, "&1 - 8th notes", "&4 - 64th notes"}}) {
        TTremulobeams form(c.terminology);
        // Item 0 is passed over because the item index equals the number of beams: items 1 and 4
        // are one beam and four beams.
        EXPECT_EQ(form.group()->Item(1), c.first);
        EXPECT_EQ(form.group()->Item(4), c.last);
        form.SetBeamCount(3);
        EXPECT_EQ(form.GetBeamCount(), 3);
    }
}

TEST(UnifyHairpinsForm, MouthStepsByTwoAndThePreviewFollows)
{
    const FrameSettings settings{};
    THairpinform form(settings);
    EXPECT_EQ(form.GetMouthSize(), 16);
    EXPECT_EQ(form.scopeGroup()->Item(0), "&This stave");
    EXPECT_EQ(form.GetScope(), 0);
    form.mouth()->setValue(6);
    // 6 is the lower limit, so stepping down stays there. From it the steps go to 8 and 10, and at
    // 30 stepping up has no effect either.
    form.mouth()->stepDown();
    EXPECT_EQ(form.GetMouthSize(), 6);
    for (int want : {8, 10}) {
        form.mouth()->stepUp();
        EXPECT_EQ(form.GetMouthSize(), want);
    }
    form.mouth()->setValue(30);
    form.mouth()->stepUp();
    EXPECT_EQ(form.GetMouthSize(), 30);
    // The wedges' points lie on their axes: H/3 and 2H/3, or both at H/2.
    const int h = form.Picture().height();
    const int w = form.Picture().width();
    const QRgb ink = qRgb(0, 0, 0);
    // The left wedge has its point 10 pixels from the left edge, the right one 10 pixels from the
    // right edge. For a height of 100 the integer divisions give rows 33 and 66, and row 50 for
    // both once they share a vertical position.
    EXPECT_EQ(form.Picture().pixel(10, h / 3), ink);
    EXPECT_EQ(form.Picture().pixel(w - 10, 2 * h / 3), ink);
    form.SetSameVertical(true);
    EXPECT_EQ(form.Picture().pixel(10, h / 2), ink);
    EXPECT_EQ(form.Picture().pixel(w - 10, h / 2), ink);
}

namespace {

// Counts the repaints instead of drawing. It is built on the session and never handed to
// RunKindDialog.
class NullWindow : public ScoreWindow {
public:
    using ScoreWindow::ScoreWindow;
    void Repaint(const EditDamage&) override { ++repaints; }
    int repaints = 0;
};

} // namespace

TEST(DrawnKindDialogs, TheHairpinDialogRunsOverTheSelectionAndWritesOnOk)
{
    Score score;
    EditSession session;
    NullWindow window{session};
    TStave& stave = AllocateStave(score, 1);
    stave.pagen = 1;
    stave.lines = 5;
    score.NStaves = 1;
    for (int x : {100, 200}) {
        // Objects count from 1: nobj is raised before it is used as the index, so the two hairpins
        // land in places 1 and 2.
        TScoreObject& o = stave.objects[++stave.nobj];
        ClearObject(o);
        o.typ = otHairpin;
        o.x = std::int16_t(x);
        o.hairpin.hwid = 50;
        // The volumes differ on purpose, 0 and 2, so that a dialog writing one volume to both
        // hairpins would be noticed.
        o.hairpin.hvol = std::int16_t(x == 100 ? 0 : 2);
    }
    // Place 0 of the selection is a filler and the real entries start at 1. SelectionCount leaves
    // the filler out, so it is 2 while the vector holds three entries.
    session.Selection.assign(1, TSelectionEntry{});
    session.Selection.push_back({1, 1});
    session.Selection.push_back({1, 2});
    session.SelectionCount = 2;
    bool shown = false;
    FrameSettings settings;
    TEditState edit;
    // The callback takes the place of showing the dialog: it receives the form already filled,
    // acts as the user would and returns the result code.
    const bool confirmed = RunKindDialog(score, session, edit, settings, nullptr, otHairpin, false, [&](QDialog& dialog) {
        auto* form = qobject_cast<THairattrdlg*>(&dialog);
        shown = form != nullptr;
        // With another kind of dialog the cast gives null. The test then fails on shown instead of
        // crashing here.
        if (form)
            form->SetThickness(4);
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(shown);
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(score.Stave(1).objects[1].hairpin.deep, 4);
    EXPECT_EQ(score.Stave(1).objects[2].hairpin.deep, 4);
    EXPECT_EQ(score.Stave(1).objects[1].hairpin.hvol, 0);
    EXPECT_EQ(score.Stave(1).objects[2].hairpin.hvol, 2);
    // One repaint for the whole command, not one for each hairpin.
    EXPECT_EQ(window.repaints, 1);
}

TEST(DrawnKindDialogs, TheLineToolsAttributesSetTheNextLinesAndKeepWhatIsLeftUnchanged)
{
    TEditState edit;
    edit.lineThickness = 1;
    edit.lineStyle = 0;
    edit.lineSegment = 5;
    edit.lineGap = 5;
    FrameSettings settings;
    EditSession session;
    EXPECT_TRUE(EditLineToolAttributes(session, edit, settings, nullptr, [](QDialog& dialog) {
        auto& form = static_cast<TLineDialog&>(dialog);
        // The tool's dialog opens undecided, with 127 for the thickness and 4 for the line type,
        // although the edit state holds 1 and 0. Whatever is not set keeps its stored value, as
        // the gap of 5 does below.
        EXPECT_EQ(form.GetThickness(), 127);
        EXPECT_EQ(form.GetLineType(), 4);
        form.SetThickness(3);
        form.SetLineType(2);
        form.SetSegmentSize(7);
        return int(QDialog::Accepted);
    }));
    EXPECT_EQ(edit.lineThickness, 3);
    EXPECT_EQ(edit.lineStyle, 2);
    EXPECT_EQ(edit.lineSegment, 7);
    EXPECT_EQ(edit.lineGap, 5);
    // The tuplet preset keeps its length as that of tuplet brackets.
    EXPECT_TRUE(EditLineToolAttributes(session, edit, settings, nullptr, [](QDialog& dialog) {
        auto& form = static_cast<TLineDialog&>(dialog);
        form.button("bbTuplet")->click();
        // Set after the click, since the preset fills in a length itself. The leg kind chosen by
        // the button decides that 21 is stored for tuplet brackets, and the preset's line type 3
        // and gap 20 reach the edit state.
        form.SetLegLength(21);
        return int(QDialog::Accepted);
    }));
    EXPECT_EQ(settings.TupletBracketLegLength, 21);
    EXPECT_EQ(edit.lineStyle, 3);
    EXPECT_EQ(edit.lineGap, 20);
    EXPECT_FALSE(EditLineToolAttributes(session, edit, settings, nullptr, [](QDialog&) { return int(QDialog::Rejected); }));
}
