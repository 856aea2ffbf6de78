/*
 * Builds the header and footer chooser from a page record's two margins, first checking which
 * strips can be picked and when OK becomes available, then how the same margins read in inches and
 * in millimetres.
 */
#include "dialogs/headers_footers_dialog.h"

#include "model/colours.h"
#include "model/recording_boxes.h"
#include "model/score.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

// The dialogs' colour the program starts with.
constexpr Colour FormColour = 0xC8FFFF;

// Only the strips the page's margins leave room for are offered; the only
// one offered is chosen; OK needs a choice; no room at all is explained.
TEST(HeadersFootersDialog, OffersWhatTheMarginsLeaveRoomFor)
{
    struct Case {
        double header;
        double footer;
        bool headerOffered;
        bool footerOffered;
        bool okAtOnce;
        bool error;
    };
    // The rows bracket the smallest usable margin: 0.099 is refused and 0.1 accepted, so the limit
    // itself counts as room.
    const Case cases[] = {
        {0.05, 0.5, false, true, true, false},
        {0.5, 0.0, true, false, true, false},
        {0.1, 0.1, true, true, false, false},
        {0.05, 0.099, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.header << " / " << c.footer);
        // Made anew for each case and before the dialog, so the error count below covers this
        // case's activation alone.
        RecordingMessageBoxes boxes;
        TPageRecord page;
        page.headerMargin = c.header;
        page.footerMargin = c.footer;
        TchooseHF dialog(page, 0, FormColour);
        dialog.Activate();
        EXPECT_EQ(dialog.headerButton()->isEnabled(), c.headerOffered);
        EXPECT_EQ(dialog.footerButton()->isEnabled(), c.footerOffered);
        EXPECT_EQ(dialog.okButton()->isEnabled(), c.okAtOnce);
        // With both strips offered, as for 0.1 / 0.1, okAtOnce is false and neither may be chosen
        // yet.
        EXPECT_EQ(dialog.IsHeader(), c.okAtOnce && c.headerOffered);
        EXPECT_EQ(dialog.IsFooter(), c.okAtOnce && c.footerOffered);
        EXPECT_EQ(boxes.texts(MessageKind::Error).size(), c.error ? 1u : 0u);
        if (c.headerOffered && c.footerOffered) {
            dialog.footerButton()->click();
            EXPECT_TRUE(dialog.okButton()->isEnabled());
            EXPECT_TRUE(dialog.IsFooter());
            EXPECT_FALSE(dialog.IsHeader());
        }
    }
}

TEST(HeadersFootersDialog, MarginsShowInTheProgramsUnit)
{
    TPageRecord page;
    page.headerMargin = 0.5;
    page.footerMargin = 0.25;
    TchooseHF inches(page, 0, FormColour);
    EXPECT_EQ(inches.windowTitle(), "Headers and Footers");
    EXPECT_EQ(inches.label("labHeadersize")->text(), "0.500\"");
    EXPECT_EQ(inches.label("labFootersize")->text(), "0.250\"");
    // The second argument picks the unit, while the record stays in inches: 0.5 x 25.4 gives 12.70
    // and 0.25 x 25.4 gives 6.35, padded with a leading space to the same five characters.
    TchooseHF millimetres(page, 1, FormColour);
    EXPECT_EQ(millimetres.label("labHeadersize")->text(), "12.70 mm");
    EXPECT_EQ(millimetres.label("labFootersize")->text(), " 6.35 mm");
}
