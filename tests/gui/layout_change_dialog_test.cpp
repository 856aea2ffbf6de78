#include "dialogs/cutoff_dialog.h"
#include "dialogs/layout_change_dialog.h"
#include "dialogs/layout_pictures.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <array>
#include <string>

namespace {

const char* const AbandonCaption = "Abandon. Do not change the plate layout or stave size.";

} // namespace

// What is offered for each situation: the plate wider or narrower, the
// music fitting it or not (widths: old, extent of the music, new).
TEST(LayoutChangeChoices, OfferedByWidthAndFit)
{
    struct Case {
        int oldWidth, extent, newWidth;
        bool wider, fits;
        std::array<const char*, 5> captions;   // nullptr: not offered
    };
    const Case cases[] = {
        {600, 500, 700, true, true,
         {AbandonCaption, "Expand plate but not the stave widths.", "Extend staves but not the music.",
          "Extend staves and music to fill the plate.", "Extend staves and reflow music."}},
        {600, 800, 700, true, false, {AbandonCaption, nullptr, nullptr, nullptr, nullptr}},
        {600, 500, 550, false, true,
         {AbandonCaption, "Reduce plate but keep the stave layouts.", nullptr, nullptr, nullptr}},
        {600, 580, 550, false, false,
         {AbandonCaption, nullptr, nullptr, nullptr, "Reduce staves and reflow music."}},
        // The music exactly reaching the new width fits; an unchanged width
        // counts as narrower.
        {600, 550, 550, false, true,
         {AbandonCaption, "Reduce plate but keep the stave layouts.", nullptr, nullptr, nullptr}},
        {600, 600, 600, false, true,
         {AbandonCaption, "Reduce plate but keep the stave layouts.", nullptr, nullptr, nullptr}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.oldWidth << " " << c.extent << " " << c.newWidth);
        const LayoutChangeOffer offer = LayoutChangeOptions(c.oldWidth, c.extent, c.newWidth);
        EXPECT_EQ(offer.wider, c.wider);
        EXPECT_EQ(offer.fits, c.fits);

        TLayoutchange dialog(0);
        dialog.SetSituation(c.oldWidth, c.extent, c.newWidth);
        for (int choice = 0; choice < 5; ++choice) {
            SCOPED_TRACE(choice);
            const bool offered = c.captions[std::size_t(choice)] != nullptr;
            EXPECT_EQ(offer.Offered(choice), offered);
            EXPECT_EQ(offer.captions[std::size_t(choice)], offered ? c.captions[std::size_t(choice)] : "");
            QRadioButton* button = dialog.choiceButton(choice);
            EXPECT_EQ(!button->isHidden(), offered);
            EXPECT_EQ(button->isEnabled(), offered);
            if (offered) {
                EXPECT_EQ(button->text().toStdString(), c.captions[std::size_t(choice)]);
            }
        }
    }
}

// The before and after pictures: abandoning shows one picture twice; a
// choice on a wider plate goes from the present layout to its own picture,
// on a narrower one the other way round.
TEST(LayoutChangeChoices, PicturesShownForEachChoice)
{
    struct Case {
        int choice;
        bool wider, fits;
        std::pair<int, int> pictures;
    };
    const Case cases[] = {
        {0, true, true, {0, 0}},  {0, false, true, {1, 1}}, {0, true, false, {4, 4}},
        {0, false, false, {4, 4}}, {1, true, true, {0, 1}}, {3, true, true, {0, 3}},
        {4, true, true, {0, 4}},  {1, false, true, {1, 0}}, {4, false, false, {4, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.choice << " wider " << c.wider << " fits " << c.fits);
        EXPECT_EQ(LayoutChangePictures(c.choice, c.wider, c.fits), c.pictures);
    }

    // The dialog shows them as the user clicks.
    TLayoutchange dialog(0);
    dialog.SetSituation(600, 500, 700);
    dialog.choiceButton(3)->click();
    EXPECT_EQ(dialog.ShownPictures(), std::make_pair(0, 3));
    EXPECT_EQ(dialog.image(1)->pixmap().toImage(), LayoutChangePicture(3));
    dialog.choiceButton(0)->click();
    EXPECT_EQ(dialog.ShownPictures(), std::make_pair(0, 0));
    // Every picture is a different diagram.
    for (int a = 0; a < 5; ++a)
        for (int b = a + 1; b < 5; ++b)
            EXPECT_NE(LayoutChangePicture(a), LayoutChangePicture(b)) << a << " " << b;
}

// The offered middle choices share the room between abandon and reflow
// evenly, in their order.
TEST(LayoutChangeChoices, MiddleChoicesSpacedEvenly)
{
    EXPECT_EQ(MiddleChoiceTops(24, 144, {true, true, true}), (std::array<int, 3>{54, 84, 114}));
    EXPECT_EQ(MiddleChoiceTops(24, 144, {true, false, false}), (std::array<int, 3>{84, -1, -1}));
    EXPECT_EQ(MiddleChoiceTops(24, 144, {false, true, true}), (std::array<int, 3>{-1, 64, 104}));
    EXPECT_EQ(MiddleChoiceTops(24, 144, {false, false, false}), (std::array<int, 3>{-1, -1, -1}));

    TLayoutchange dialog(0);
    dialog.SetSituation(600, 500, 550);
    EXPECT_EQ(dialog.choiceButton(1)->y(), 84);
}

// The text tells how much room was won or lost; opening on a wider plate
// chooses to keep the stave widths, on a narrower one leaves abandon; a
// choice that is not offered cannot be chosen.
TEST(LayoutChangeDialog, ExplainsTheRoomAndPresetsTheChoice)
{
    struct Case {
        int oldWidth, extent, newWidth;
        const char* firstLine;
        int opened;
    };
    const Case cases[] = {
        {600, 500, 700,
         "You have 100 pixels more room on the paper available due to the reduced stave size or increased "
         "'plate' width.",
         1},
        {600, 580, 550,
         "You have 50 pixels less room on the paper because you have reduced the 'plate' width or increased "
         "the stave size.",
         0},
        {600, 800, 700,
         "You have 100 pixels more room on the paper available due to the reduced stave size or increased "
         "'plate' width.",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstLine);
        TLayoutchange dialog(0);
        dialog.SetSituation(c.oldWidth, c.extent, c.newWidth);
        dialog.SetChoice(0);
        dialog.Activate();
        EXPECT_EQ(dialog.infoMemo()->toPlainText().toStdString(),
                  std::string(c.firstLine) + "\n\nYou have therefore a choice of what action to take with the music.");
        EXPECT_EQ(dialog.GetChoice(), c.opened);
        const bool widerAndFits = c.newWidth > c.oldWidth && c.newWidth >= c.extent;
        dialog.SetChoice(2);
        EXPECT_EQ(dialog.GetChoice(), widerAndFits ? 2 : c.opened);
    }
}

// The cut-off choices: each shows its picture; cutting at the rightmost
// object needs an object somewhere.
TEST(CutoffDialog, ChoicesPicturesAndTheRightmostObject)
{
    for (const bool hasObjects : {true, false}) {
        TCutoffWhere dialog;
        dialog.SetHasObjects(hasObjects);
        dialog.SetChoice(coNoChange);
        dialog.Activate();
        EXPECT_EQ(dialog.GetChoice(), coNoChange);
        EXPECT_EQ(dialog.ShownPicture(), 0);
        EXPECT_EQ(dialog.choiceButton(coLastObject)->isEnabled(), hasObjects);
        EXPECT_NE(dialog.infoMemo()->toPlainText().indexOf("overspill the plate"), -1);
        for (const int choice : {coNearEdge, coLastObject, coNoChange}) {
            dialog.SetChoice(choice);
            EXPECT_EQ(dialog.GetChoice(), choice);
            EXPECT_EQ(dialog.ShownPicture(), choice);
            EXPECT_EQ(dialog.image()->pixmap().toImage(), CutoffPicture(choice));
        }
        dialog.choiceButton(coNearEdge)->click();
        EXPECT_EQ(dialog.ShownPicture(), coNearEdge);
    }
    EXPECT_NE(CutoffPicture(0), CutoffPicture(1));
    EXPECT_NE(CutoffPicture(1), CutoffPicture(2));
}
