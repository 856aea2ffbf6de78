#include "dialogs/single_choice_dialog.h"

#include "model/colours.h"
#include "model/frame.h"
#include "model/score.h"
#include "widgets/dialog_look.h"
#include "widgets/radio_group.h"

#include <gtest/gtest.h>

#include <QCheckBox>

#include <cstring>
#include <set>
#include <vector>

namespace {

TScoreObject InHand(std::uint8_t type)
{
    TScoreObject o;
    ClearObject(o);
    o.typ = type;
    return o;
}

// Pixels of the picture in the colour.
int PixelsOf(const QImage& image, Colour colour)
{
    const QRgb wanted = ToQColor(colour).rgb();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFF) == (wanted & 0xFFFFFF);
    return count;
}

} // namespace

// A pending bar line of kind 2: "&Repeat start" chosen, its glyph drawn in
// the bar line colour over the five black stave lines; each kind draws its
// own picture.
TEST(SingleChoiceDialog, ABarLineShowsItsKindOverFiveStaveLines)
{
    const FrameSettings settings;
    TScoreObject bar = InHand(otBarline);
    bar.barline.btyp = 2;
    bool next = false;
    TSingleDialog dialog(bar, next, settings);
    EXPECT_EQ(dialog.windowTitle(), "Dialog");
    EXPECT_EQ(dialog.HelpContext(), 10901);
    EXPECT_EQ(dialog.group()->title(), "Barline dialog");
    EXPECT_EQ(dialog.group()->ItemIndex(), 2);
    EXPECT_EQ(dialog.group()->Item(2), "&Repeat start");
    EXPECT_FALSE(dialog.dottedBox()->isVisibleTo(&dialog));

    const QImage& picture = dialog.Picture();
    for (int k = 0; k < 5; ++k)
        for (int x : {1, 20, 39})
            EXPECT_EQ(picture.pixel(x, 16 + 8 * k) & 0xFFFFFF, 0u) << "line " << k << " at x " << x;
    EXPECT_GT(PixelsOf(picture, 0x000080), 20);

    std::set<std::vector<QRgb>> pictures;
    for (int item = 0; item < 6; ++item) {
        dialog.group()->SetItemIndex(item);
        const QImage& p = dialog.Picture();
        pictures.insert(std::vector<QRgb>(reinterpret_cast<const QRgb*>(p.constBits()),
                                          reinterpret_cast<const QRgb*>(p.constBits()) + p.width() * p.height()));
    }
    EXPECT_EQ(pictures.size(), 6u);
}

// Every time symbol draws its own picture on the stave; OK stores the item,
// "6/&8" as 12.
TEST(SingleChoiceDialog, TheTimeSignatureToolStoresTheChosenSymbol)
{
    const FrameSettings settings;
    TScoreObject time = InHand(otCommonTime);
    time.data[0] = 7;
    bool next = false;
    TSingleDialog dialog(time, next, settings);
    EXPECT_EQ(dialog.group()->Columns(), 3);
    EXPECT_EQ(dialog.group()->ItemIndex(), 7);
    std::set<std::vector<QRgb>> pictures;
    for (int item = 0; item < 15; ++item) {
        dialog.group()->SetItemIndex(item);
        const QImage& p = dialog.Picture();
        EXPECT_GT(PixelsOf(p, 0x800000), 10) << "item " << item;
        pictures.insert(std::vector<QRgb>(reinterpret_cast<const QRgb*>(p.constBits()),
                                          reinterpret_cast<const QRgb*>(p.constBits()) + p.width() * p.height()));
    }
    EXPECT_EQ(pictures.size(), 15u);

    dialog.group()->SetItemIndex(12);
    EXPECT_EQ(dialog.group()->Item(12), "6/&8");
    dialog.accept();
    EXPECT_EQ(time.data[0], 12);
}

// A curve: "&Dotted" shown grey; OK without touching it keeps the curve's
// dotted bit and leaves the next curve plain; ticked, the next curve is
// dotted too.
TEST(SingleChoiceDialog, ACurveOffersDottedStartingGrey)
{
    const FrameSettings settings;
    TScoreObject curve = InHand(otCurve);
    curve.curve.cdep = 2;
    curve.curve.catt = 1;
    bool next = true;
    {
        TSingleDialog dialog(curve, next, settings);
        EXPECT_TRUE(dialog.dottedBox()->isVisibleTo(&dialog));
        EXPECT_EQ(dialog.dottedBox()->checkState(), Qt::PartiallyChecked);
        EXPECT_EQ(dialog.group()->ItemIndex(), 2);
        EXPECT_GT(PixelsOf(dialog.Picture(), 0x008080), 100);
        dialog.group()->SetItemIndex(4);
        dialog.accept();
    }
    EXPECT_EQ(curve.curve.cdep, 4);
    EXPECT_EQ(curve.curve.catt, 1);
    EXPECT_FALSE(next);

    TSingleDialog dialog(curve, next, settings);
    dialog.dottedBox()->setCheckState(Qt::Checked);
    dialog.accept();
    EXPECT_TRUE(next);
}

// Cancel leaves the object in hand and the curve tool's flag as they were.
TEST(SingleChoiceDialog, CancelChangesNothing)
{
    const FrameSettings settings;
    for (std::uint8_t type : {std::uint8_t(otBarline), std::uint8_t(otCurve), std::uint8_t(otHairpin)}) {
        TScoreObject o = InHand(type);
        const TScoreObject before = o;
        bool next = true;
        TSingleDialog dialog(o, next, settings);
        dialog.group()->SetItemIndex(3);
        dialog.dottedBox()->setCheckState(Qt::Unchecked);
        dialog.reject();
        EXPECT_EQ(std::memcmp(&o, &before, sizeof o), 0) << int(type);
        EXPECT_TRUE(next);
    }
}
