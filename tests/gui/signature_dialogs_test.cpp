/*
 * Checks three attribute dialogs for clefs, keys and time signatures without showing them. A test
 * presets a form with an answers structure, reads the state of its controls, and then compares the
 * answers that come back, mostly from tables of cases. Further steps change one control and check
 * how the others follow, since the groups in a form depend on each other. Radio items are
 * addressed by index, and an index is often not the value it stands for, so the tables list both.
 */
#include "dialogs/clef_attributes_dialog.h"
#include "dialogs/key_signature_dialog.h"
#include "dialogs/time_signature_dialog.h"

#include "model/recording_boxes.h"
#include "widgets/radio_group.h"
#include "window/attribute_commands.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

TEST(ClefAttributesDialog, PresetsAndTheOctaveGroupFollowTheKind)
{
    // The preset holds kind, size and octave mark in that order. Kind and item number differ for
    // the later kinds: kind 5 is item 4, kind 6 is item 5, and kind 4 is item 6, the last one.
    struct Case {
        const char* what;
        int count;
        attrcmd::TClefAnswers preset;
        int typeItem;
        bool octaveEnabled;
        int octaveItem;
        attrcmd::TClefAnswers answers;
    };
    // Kind 4 serves both for one clef of kind NONE and for clefs that differ. Size 6 and octave 3
    // stand for differing values; octave item 3 exists only with more than one clef, as the form
    // for one clef has just three octave items.
    const Case cases[] = {
        {"one treble clef with 8dn", 1, {0, 0, 1}, 0, true, 1, {0, 0, 1}},
        {"clefs of different kinds", 2, {4, 0, 0}, 6, false, 0, {4, 0, 0}},
        {"different kinds and marks", 2, {4, 6, 3}, 6, false, 3, {4, 6, 3}},
        {"one clef of kind NONE", 1, {4, 0, 0}, 6, false, 0, {4, 0, 0}},
        {"neutral 2", 1, {6, 1, 0}, 5, false, 0, {6, 1, 0}},
    };
    for (const Case& c : cases) {
        // The count is given twice: the constructor and Preset both take it, and the two must
        // agree.
        Tclefattr form(c.count);
        form.Preset(c.preset, c.count);
        EXPECT_EQ(form.group("rgTYpe")->ItemIndex(), c.typeItem) << c.what;
        EXPECT_EQ(form.group("rgOct")->isEnabled(), c.octaveEnabled) << c.what;
        EXPECT_EQ(form.group("rgOct")->ItemIndex(), c.octaveItem) << c.what;
        const attrcmd::TClefAnswers a = form.Answers();
        EXPECT_EQ(a.kind, c.answers.kind) << c.what;
        EXPECT_EQ(a.size, c.answers.size) << c.what;
        EXPECT_EQ(a.octave, c.answers.octave) << c.what;
    }
    // One clef: Type keeps its "No change", Size and Octave lose theirs.
    Tclefattr one(1);
    EXPECT_EQ(one.windowTitle(), "Clef Attributes");
    EXPECT_EQ(one.group("rgTYpe")->Count(), 7);
    EXPECT_EQ(one.group("rgSize")->Items(), (QStringList{"&Normal", "&Small"}));
    EXPECT_EQ(one.group("rgOct")->Items(), (QStringList{"Non&e", "&Down", "U&p"}));
    // Choosing Neutral 1 disables the octave sign at none.
    one.Preset({0, 0, 2}, 1);
    // The preset octave mark 2 is dropped here: the group is disabled and the mark reads 0. Item 4
    // reads back as kind 5.
    one.group("rgTYpe")->SetItemIndex(4);
    EXPECT_FALSE(one.group("rgOct")->isEnabled());
    EXPECT_EQ(one.GetOctaveMark(), 0);
    EXPECT_EQ(one.GetClefType(), 5);
    // A kind that can carry an octave sign enables the group again.
    one.group("rgTYpe")->SetItemIndex(1);
    EXPECT_TRUE(one.group("rgOct")->isEnabled());
}

TEST(KeySignatureDialog, KeysNamesAndValidity)
{
    struct Case {
        int key;
        int typeItem;
        int numberItem;
        const char* name;
    };
    // The sign of the key picks the type and its size the number: -3 is type 0, flats, with number
    // 3, and 5 is type 1, sharps, with number 5. Key 0 has neither, so its type is -1 and it is
    // still valid.
    const Case cases[] = {
        {-3, 0, 3, "Eb major/C minor"},
        {0, -1, 0, "C major/A minor"},
        {5, 1, 5, "B major/G# minor"},
        {-7, 0, 7, "Cb major/Ab minor"},
    };
    for (const Case& c : cases) {
        TKeysigDialog form;
        form.Preset({false, c.key, true});
        EXPECT_EQ(form.group("rgtype")->ItemIndex(), c.typeItem) << c.key;
        EXPECT_EQ(form.group("rgnumber")->ItemIndex(), c.numberItem) << c.key;
        EXPECT_EQ(form.keyName()->text(), c.name) << c.key;
        EXPECT_EQ(form.GetKey(), c.key);
        EXPECT_TRUE(form.IsValid());
        EXPECT_TRUE(form.GetNaturals());
    }
}

TEST(KeySignatureDialog, ANumberWithoutFlatsOrSharpsIsRefusedAtOk)
{
    TKeysigDialog form;
    form.Preset({false, 0, false});
    // A number alone does not say which key is meant, so the form is not valid until a type is
    // chosen too.
    form.group("rgnumber")->SetItemIndex(5);
    EXPECT_FALSE(form.IsValid());
    {
        RecordingMessageBoxes boxes;
        // accept is called directly, as OK would do. The result stays 0, where an accepted QDialog
        // would have 1.
        form.accept();
        EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"Please define whether the \"5\" refers to sharps or flats."}));
        EXPECT_EQ(form.result(), 0);
    }
    // The number chosen earlier is kept, so adding the type completes the key: 5 sharps.
    form.group("rgtype")->SetItemIndex(1);
    EXPECT_EQ(form.GetKey(), 5);
    EXPECT_EQ(form.keyName()->text(), "B major/G# minor");
    // Number 0 after flats clears the type.
    form.group("rgtype")->SetItemIndex(0);
    form.group("rgnumber")->SetItemIndex(0);
    EXPECT_EQ(form.group("rgtype")->ItemIndex(), -1);
    EXPECT_EQ(form.keyName()->text(), "C major/A minor");
    // Different keys: nothing chosen, and OK is refused.
    TKeysigDialog mixed;
    // The first flag says that the selected keys differ, and it outweighs the key 2 given with it,
    // which would be valid by itself.
    mixed.Preset({true, 2, false});
    EXPECT_EQ(mixed.group("rgnumber")->ItemIndex(), -1);
    EXPECT_FALSE(mixed.IsValid());
}

TEST(TimeSignatureDialog, PresetsByKind)
{
    struct Case {
        const char* what;
        attrcmd::TTimeAnswers preset;
        int quick;
        bool upperEnabled;
        bool lowerEnabled;
        const char* lowerText;
        attrcmd::TTimeAnswers answers;
    };
    // The preset holds type, upper and lower number. A type other than 0 can fix the numbers: cut
    // time given as 4 and 4 comes back as 2 and 2, with both boxes disabled. Quick item 5 is the
    // one left when no quick signature fits, as for 5/4, while 6/8 is item 4. A preset lower
    // number of 12 is shown as X, which reads back as 0.
    const Case cases[] = {
        {"cut time", {2, 4, 4}, 5, false, false, "2", {2, 2, 2}},
        {"single 3", {3, 3, 1}, 5, true, false, "1", {3, 3, 1}},
        {"6/8", {0, 6, 8}, 4, true, true, "8", {0, 6, 8}},
        {"5/4", {0, 5, 4}, 5, true, true, "4", {0, 5, 4}},
        {"7/12", {0, 7, 12}, 5, true, true, "X", {0, 7, 0}},
    };
    for (const Case& c : cases) {
        Ttimesigdialog form;
        form.Preset(c.preset);
        EXPECT_EQ(form.group("rgType")->ItemIndex(), c.preset.type) << c.what;
        EXPECT_EQ(form.group("rgCommontypes")->ItemIndex(), c.quick) << c.what;
        EXPECT_EQ(form.upper()->isEnabled(), c.upperEnabled) << c.what;
        EXPECT_EQ(form.lower()->isEnabled(), c.lowerEnabled) << c.what;
        EXPECT_EQ(form.lower()->currentText(), c.lowerText) << c.what;
        const attrcmd::TTimeAnswers a = form.Answers();
        EXPECT_EQ(a.type, c.answers.type) << c.what;
        EXPECT_EQ(a.upper, c.answers.upper) << c.what;
        EXPECT_EQ(a.lower, c.answers.lower) << c.what;
    }
}

TEST(TimeSignatureDialog, QuickSetTypingAndTheLowerNumberCheck)
{
    Ttimesigdialog form;
    EXPECT_EQ(form.windowTitle(), "Time signature");
    form.Preset({1, 4, 4});
    // A quick signature is made of plain numbers, so choosing one also sets the type back to 0.
    form.group("rgCommontypes")->SetItemIndex(1);   // 3/4 while "c" is chosen
    EXPECT_EQ(form.Answers().type, 0);
    EXPECT_EQ(form.GetUpperNumber(), 3);
    EXPECT_EQ(form.GetLowerNumber(), 4);

    form.Preset({0, 6, 8});
    form.upper()->setValue(9);
    // The handler is called by hand, as if the user had edited the box. 9/8 is not among the quick
    // signatures, so the group moves from item 4 to item 5.
    form.UpperEdited(9);
    EXPECT_EQ(form.group("rgCommontypes")->ItemIndex(), 5);

    struct Case {
        const char* typed;
        const char* shown;
        bool refused;
    };
    // A typed 12 stands. 999 is cut to 255 and X becomes 0, both with a message. The form is
    // shared by the three cases, but a new recorder in each keeps the messages apart.
    for (const Case c : {Case{"12", "12", false}, Case{"999", "255", true}, Case{"X", "0", true}}) {
        RecordingMessageBoxes boxes;
        form.lower()->setCurrentText(c.typed);
        // The form is never shown and has no focus to lose, so the check made on leaving the box
        // is called directly.
        form.LowerLeft();
        EXPECT_EQ(form.lower()->currentText(), c.shown) << c.typed;
        EXPECT_EQ(boxes.texts() == std::vector<std::string>{"Bad input for lower number"}, c.refused) << c.typed;
    }
}
