/*
 * Checks the note, accidental, tuplet and general attribute dialogs through their controls and
 * getters, without showing them. A test builds a form, for the attribute dialogs usually presets
 * it with what the selected objects have in common, changes some controls and reads the answers.
 * The idea running through the attribute dialogs is "No change": where the selection agrees, that
 * item mostly goes away, and where it differs, the item stays and the getter answers a code that
 * means leave it alone. Preset comes before the changes, since it decides which items exist and
 * which are chosen.
 */
#include "dialogs/accidental_attributes_dialog.h"
#include "dialogs/general_attributes_dialog.h"
#include "dialogs/note_attributes_dialog.h"
#include "dialogs/tuplets_dialog.h"

#include "model/recording_boxes.h"
#include "model/score.h"
#include "widgets/radio_group.h"
#include "window/attribute_commands.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include <climits>
#include <string>
#include <vector>

namespace {

// One crotchet, stem up, nothing else set.
attrcmd::TNotePresets OneNote()
{
    // Fields not set here, such as beamable and allRests, keep the defaults of the struct.
    attrcmd::TNotePresets p;
    p.count = 1;
    p.duration = durCrotchet;
    p.stem = stemUp;
    p.dots = 0;
    p.size = 0;
    p.stemLength = 0;
    p.head = 0;
    p.staccato = 0;
    p.tie = 0;
    p.slur = 0;
    p.accent = 0;
    p.headColour = 0;
    p.autoShorten = 0;
    p.beamed = 0;
    p.flatTie = 0;
    p.dottedTie = 0;
    p.sound = 0;
    p.stemTremolo = 0;
    p.ratioCommon = true;
    return p;
}

// Several notes that differ in everything.
attrcmd::TNotePresets Mixed()
{
    // Everything left at its default counts as differing, which is why the dialog answers "No
    // change" for these presets.
    attrcmd::TNotePresets p;
    p.count = 3;
    p.beamable = true;
    return p;
}

// The group rgprinbeam is not in this list and is checked by itself where it matters.
const char* const AllGroups[] = {"rgstem",   "rgDots",    "rgTie",      "rgSlur",     "rgFlattie",
                                 "rgdottie", "rgBeamed",  "rgFlatbeam", "rgAccent",   "rgStaccato",
                                 "rgSound",  "rgautoshorten", "rgHead", "rgfwh", "rgbeamtrem", "rgStemtrem"};

// Captions are compared by their letters alone, so "No change" and "No Change" both match,
// wherever the ampersand or the blank stands. The group must not be null.
bool OffersNoChange(const TRadioGroup* g)
{
    for (const QString& item : g->Items())
        if (CaptionLetters(item) == "nochange")
            return true;
    return false;
}

} // namespace

TEST(NoteAttributesDialog, OneNoteLosesEveryNoChangeItemButTheDurationListAndSizeKeepTheirs)
{
    TNoteAttForm form(0);
    form.Preset(OneNote());
    EXPECT_EQ(form.windowTitle(), "Note Attributes");
    for (const char* name : AllGroups) {
        // An unknown name would give null, which OffersNoChange cannot take, so the loop stops
        // here first.
        ASSERT_NE(form.group(name), nullptr) << name;
        EXPECT_FALSE(OffersNoChange(form.group(name))) << name;
    }
    EXPECT_FALSE(OffersNoChange(form.group("rgprinbeam")));
    EXPECT_EQ(form.durationList()->item(form.durationList()->count() - 1)->text(), "No change");
    EXPECT_EQ(form.sizeButton(3)->text(), "No Change");
    // The size choices are buttons, not items of a group: "No Change" stays in its place and is
    // disabled instead of removed.
    EXPECT_FALSE(form.sizeButton(3)->isEnabled());
    EXPECT_EQ(form.group("rgBeamed")->title(), " Beam to previous ");
    EXPECT_EQ(form.GetDuration(), durCrotchet);
    EXPECT_EQ(form.GetStem(), stemUp);
    EXPECT_EQ(form.GetSize(), 0);
}

TEST(NoteAttributesDialog, MixedSelectionAnswersNoChangeEverywhere)
{
    TNoteAttForm form(0);
    form.Preset(Mixed());
    const attrcmd::TNoteAnswers a = form.Answers();
    struct Case {
        const char* getter;
        int value;
        int noChange;
    };
    // Each getter has its own code for "No change", outside the values it otherwise answers: 4 for
    // the stem but 15 for the head. The stem length uses INT_MAX because small numbers are real
    // amounts. The two tremolo counts answer 0.
    const Case cases[] = {
        {"duration", a.duration, 8},      {"stem", a.stem, 4},
        {"dots", a.dots, -1},             {"stem length", a.stemLength, INT_MAX},
        {"head", a.head, 15},             {"accent", a.accent, 7},
        {"size", a.size, 6},              {"staccato", a.staccato, 5},
        {"tie", a.tie, 3},                {"slur", a.slur, 3},
        {"flat tie", a.flatTie, 2},       {"dotted tie", a.dottedTie, 2},
        {"beamed", a.beamed, 2},          {"flat beam", a.flatBeam, 2},
        {"principal", a.principalBeam, 2}, {"autoshorten", a.autoShorten, 2},
        {"head colour", a.headColour, 2}, {"sound", a.sound, 2},
        {"stem tremolo", a.stemTremolo, 2}, {"stem tremolo count", a.stemTremoloCount, 0},
        {"beam tremolo count", a.beamTremoloCount, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, c.noChange) << c.getter;
    EXPECT_FALSE(a.durationModified);
    EXPECT_EQ(form.ratioEdit()->text(), "Various");
    EXPECT_EQ(form.group("rgBeamed")->title(), " Beam together ");
    EXPECT_TRUE(form.sizeButton(3)->isEnabled());
}

TEST(NoteAttributesDialog, OnlyRestsShowTheStandardPageAlone)
{
    attrcmd::TNotePresets p = Mixed();
    p.allRests = true;
    TNoteAttForm form(0);
    form.Preset(p);
    EXPECT_TRUE(form.pages()->isTabVisible(0));
    // Six pages, numbered from 0; the five after the standard page are hidden.
    for (int page = 1; page < 6; ++page)
        EXPECT_FALSE(form.pages()->isTabVisible(page)) << page;
    EXPECT_FALSE(form.group("rgTie")->isEnabled());
    EXPECT_FALSE(form.sizeButton(2)->isEnabled());
    // Chosen at opening, so the hidden head colour answers 0.
    EXPECT_EQ(form.GetHeadColour(), 0);
    // The head style still answers its "No change" code, unlike the colour above.
    EXPECT_EQ(form.GetHeadStyle(), 15);
}

TEST(NoteAttributesDialog, AutomaticStemChoosesNoItemAndAnswersNoChange)
{
    attrcmd::TNotePresets p = OneNote();
    p.stem = stemAuto;
    TNoteAttForm form(0);
    form.Preset(p);
    EXPECT_EQ(form.group("rgstem")->ItemIndex(), -1);
    // With no item chosen the getter answers 4, the same code as for a mixed selection, so an
    // automatic stem is not turned into a fixed one by accepting the dialog.
    EXPECT_EQ(form.GetStem(), 4);
}

TEST(NoteAttributesDialog, RatioTextsGiveTheirRatioOr1to1)
{
    struct Case {
        const char* text;
        // The ratio is packed in two bytes, the first number in the low one: 3:2 is 3 + 2 * 256 =
        // 515, and 1:1 is 1 + 256 = 257, the answer for any text that cannot be used.
        std::uint16_t ratio;
        const char* label;
        bool message;
    };
    const Case cases[] = {
        {"3:2", 3 | (2 << 8), "&Modification: Triplets", false},
        {"3/2", 3 | (2 << 8), "&Modification: Triplets", false},
        {"7:4", 7 | (4 << 8), "&Modification: 7 in the time of 4", false},
        {"0:2", 257, "No &Modification", false},
        {"abc", 257, "No &Modification", false},
        {"", 257, "No &Modification", false},
        {"64:2", 257, "No &Modification", true},
    };
    for (const Case& c : cases) {
        TNoteAttForm form(0);
        form.Preset(OneNote());
        // A new recorder for each case keeps a message from an earlier text out of the check
        // below. Of the refused texts only 64:2 brings a message; 0:2 falls back to 1:1 silently.
        RecordingMessageBoxes boxes;
        form.modifyBox()->setChecked(true);
        form.ratioEdit()->setText(c.text);
        EXPECT_EQ(form.GetDurationModification(), c.ratio) << c.text;
        EXPECT_EQ(form.ratioLabel()->text(), c.label) << c.text;
        const bool refused = !boxes.messages().empty()
                             && boxes.messages().back().text.find("Duration modification only allows values 1 to 63.")
                                    != std::string::npos;
        EXPECT_EQ(refused, c.message) << c.text;
    }
}

TEST(NoteAttributesDialog, TickingModifyOverVariousEmptiesTheEditAndTheButtonMakesTriplets)
{
    TNoteAttForm form(0);
    form.Preset(Mixed());
    EXPECT_FALSE(form.ratioEdit()->isEnabled());
    form.modifyBox()->setChecked(true);
    EXPECT_EQ(form.ratioEdit()->text(), "");
    // Ticked but empty, the edit still gives a usable ratio, 1:1.
    EXPECT_EQ(form.GetDurationModification(), 257);
    form.tripletButton()->click();
    EXPECT_TRUE(form.DurationModified());
    EXPECT_EQ(form.GetDurationModification(), 3 | (2 << 8));
}

TEST(NoteAttributesDialog, InterlocksFollowTheChoices)
{
    TNoteAttForm form(0);
    form.Preset(OneNote());
    TRadioGroup* tie = form.group("rgTie");
    TRadioGroup* slur = form.group("rgSlur");
    TRadioGroup* sound = form.group("rgSound");
    // Tie and slur exclude each other: choosing one sends the other back to item 0, in both
    // directions.
    slur->SetItemIndex(1);
    tie->SetItemIndex(2);
    EXPECT_EQ(slur->ItemIndex(), 0);
    slur->SetItemIndex(2);
    EXPECT_EQ(tie->ItemIndex(), 0);

    form.group("rgAccent")->SetItemIndex(1);   // Tenuto
    // Accent and staccato both steer the sound, and the later choice wins: Tenuto sets item 1, the
    // dot then sets it back to 0.
    EXPECT_EQ(sound->ItemIndex(), 1);
    form.group("rgStaccato")->SetItemIndex(1);   // a dot
    EXPECT_EQ(sound->ItemIndex(), 0);

    form.group("rgHead")->SetItemIndex(6);   // Circle
    // The form is never shown, so isVisible would be false for every child; isHidden tells whether
    // the group itself was hidden.
    EXPECT_FALSE(form.group("rgfwh")->isHidden());
    form.group("rgHead")->SetItemIndex(5);   // Slash
    EXPECT_TRUE(form.group("rgfwh")->isHidden());

    // Crotchet while Acciaccatura is chosen becomes Small; Acciaccatura
    // comes back with Quaver.
    form.DurationClicked(durQuaver);
    // The size button can be chosen here because the duration is a quaver; the change to a
    // crotchet then has to move the choice away before the button is disabled.
    form.sizeButton(2)->setChecked(true);
    form.DurationClicked(durCrotchet);
    EXPECT_EQ(form.GetSize(), 1);
    EXPECT_FALSE(form.sizeButton(2)->isEnabled());
    form.DurationClicked(durQuaver);
    EXPECT_TRUE(form.sizeButton(2)->isEnabled());

    // Unticking "No change" with an amount chooses autoshorten No.
    form.noStemLengthChange()->setChecked(false);
    form.stemLength()->setValue(4);
    EXPECT_EQ(form.GetStemLengthAdjust(), 4);
    EXPECT_EQ(form.GetAutoShorten(), 1);
    // Ticking the box again discards the amount of 4: the spin box returns to 0 and the getter to
    // INT_MAX.
    form.noStemLengthChange()->setChecked(true);
    EXPECT_EQ(form.GetStemLengthAdjust(), INT_MAX);
    EXPECT_EQ(form.stemLength()->value(), 0);
}

TEST(NoteAttributesDialog, RemembersThePageItIsGiven)
{
    TNoteAttForm form(0);
    form.Preset(OneNote());
    EXPECT_EQ(form.Page(), 0);
    form.SetPage(4);
    EXPECT_EQ(form.Page(), 4);
    EXPECT_EQ(form.pages()->tabText(4), "&Head shape");
}

TEST(AccidentalAttributesDialog, KindsByQuarterToneOptionAndSelection)
{
    struct Case {
        int count;
        bool quarterTones;
        int preset;
        int items;
        int chosen;
        int answer;
    };
    // There are five kinds, or nine with quarter tones, and one more item, "No change", for
    // several accidentals: 5, 6, 9 or 10 items. The code 127 stands for differing kinds and
    // selects that last item, number 5 of 6 or 9 of 10.
    const Case cases[] = {
        {2, false, 127, 6, 5, 127},   // a sharp and a flat
        {1, true, 4, 9, 7, 4},        // one three-quarter-tone sharp
        {3, true, 1, 10, 3, 1},       // several sharps
        {3, true, 127, 10, 9, 127},
        {1, false, -2, 5, 0, -2},
    };
    for (const Case& c : cases) {
        Taccidattform form(c.count, c.quarterTones);
        form.Preset({c.preset, 0, 0});
        TRadioGroup* type = form.group("rgType");
        EXPECT_EQ(type->Count(), c.items) << c.preset;
        EXPECT_EQ(type->ItemIndex(), c.chosen) << c.preset;
        EXPECT_EQ(form.GetAccidental(), c.answer) << c.preset;
    }
    // No Preset is needed for this: the count of 1 given to the constructor already leaves out the
    // "No change" items.
    Taccidattform one(1, true);
    EXPECT_EQ(one.windowTitle(), "Accidental Attributes");
    EXPECT_EQ(one.group("rgSize")->Items(), (QStringList{"N&ormal", "&Small"}));
    EXPECT_EQ(one.group("rgcourtesy")->Items(), (QStringList{"&No", "&Yes"}));
    Taccidattform many(2, false);
    many.Preset({127, 6, 2});
    EXPECT_EQ(many.GetSize(), 6);
    EXPECT_EQ(many.GetCourtesy(), 2);
}

TEST(TupletsDialog, PlayedInTheTimeOfIsBoundedLikeANoteRatio)
{
    TFormTuplet form;
    EXPECT_EQ(form.windowTitle(), "Insert tuplets");
    EXPECT_EQ(form.GetNoteCount(), 3);
    EXPECT_EQ(form.GetPlayedInTimeOf(), 2);
    struct Case {
        int asked;
        int kept;
    };
    // Values outside 1 to 63 are moved to the nearest bound and not refused: 0 and -5 become 1, 64
    // becomes 63.
    for (const Case c : {Case{0, 1}, Case{-5, 1}, Case{63, 63}, Case{64, 63}, Case{4, 4}}) {
        form.SetPlayedInTimeOf(c.asked);
        EXPECT_EQ(form.GetPlayedInTimeOf(), c.kept) << c.asked;
    }
    // The number of notes has a lower bound of its own, 2.
    form.SetNoteCount(1);
    EXPECT_EQ(form.GetNoteCount(), 2);
    form.SetBeamed(true);
    EXPECT_TRUE(form.GetBeamed());
    EXPECT_FALSE(form.GetIncludeLastNote());
}

TEST(GeneralAttributesDialog, AgreedGroupsLoseNoChangeAndDifferingOnesKeepIt)
{
    TGlobalAttForm form;
    EXPECT_EQ(form.windowTitle(), "General attributes");
    // The values stand in the order in which they are read back below. The 2 marks the one
    // attribute on which the selection differs, so rgInvisible keeps its third item and answers 2
    // again.
    form.Preset({1, 2, 0, 0, 1});
    struct Case {
        const char* group;
        QStringList items;
        int answer;
    };
    const Case cases[] = {
        {"rgGlobal", {"Yes", "No"}, 1},
        {"rgInvisible", {"Yes", "No", "No change"}, 2},
        {"rgReplicatable", {"Yes", "No"}, 0},
        {"rgImmobile", {"Yes", "No"}, 0},
        {"rgUnerasable", {"Yes", "No"}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(form.group(c.group)->Items(), c.items) << c.group;
    const attrcmd::TGeneralAnswers a = form.Answers();
    EXPECT_EQ((std::vector<int>{a.global, a.invisible, a.replicate, a.immobile, a.indelible}),
              (std::vector<int>{1, 2, 0, 0, 1}));
    EXPECT_EQ(form.group("rgGlobal")->Columns(), 2);
}
