/*
 * Checks colour arithmetic against exact results: packing, lightening, darkening, averaging and
 * conversion to and from hue, saturation and lightness, then the recolouring of small bitmaps. A
 * colour is one number with red in the low byte. A channel that ends on a half goes to its even
 * neighbour, and several expected values depend on that. The 240-step scale holds whole numbers,
 * so tests that go there and back allow a small difference. The bitmap tests measure pixels with
 * RGBToHLS240, so a change to that function shows up in them too.
 */
#include "model/colours.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

const Colour Black = RGBOf(0, 0, 0);
const Colour White = RGBOf(255, 255, 255);
const Colour Red = RGBOf(255, 0, 0);
const Colour Green = RGBOf(0, 255, 0);
const Colour Blue = RGBOf(0, 0, 255);

} // namespace

TEST(Colours, RedIsTheLowByte)
{
    // 98, 106 and 166 are 0x62, 0x6A and 0xA6, so the written number reads blue, green, red from
    // the left.
    EXPECT_EQ(RGBOf(98, 106, 166), 0xA66A62u);
    EXPECT_EQ(SplitRGB(0xA66A62), (RGBBytes{98, 106, 166}));
    EXPECT_EQ(RGBOf(255, 255, 128), 0x80FFFFu);
}

TEST(Colours, LightenAndDarken)
{
    struct Case {
        const char* what;
        Colour result;
        Colour expected;
    };
    const Colour some = RGBOf(12, 200, 99);
    // Lightening covers the given fraction of the distance to 255; darkening scales by one minus
    // the fraction, so 255 darkened by a fifth is 255 * 0.8 = 204. A negative fraction turns one
    // into the other. Halving 5, 7 and 1 gives 2.5, 3.5 and 0.5, hence 2, 4 and 0; rounding halves
    // up would give 3, 4 and 1.
    const Case cases[] = {
        {"black half way to white, 127.5 to the even 128", LightenColour(Black, 0.5), RGBOf(128, 128, 128)},
        {"lightening by 1 gives white", LightenColour(some, 1.0), White},
        {"lightening by 0 changes nothing", LightenColour(some, 0.0), some},
        {"lightening by -0.2 darkens", LightenColour(some, -0.2), DarkenColour(some, 0.2)},
        {"darkening by -0.5 lightens", DarkenColour(some, -0.5), LightenColour(some, 0.5)},
        {"white darkened by a fifth", DarkenColour(White, 0.2), RGBOf(204, 204, 204)},
        {"darkening rounds halves to even", DarkenColour(RGBOf(5, 7, 1), 0.5), RGBOf(2, 4, 0)},
        {"fractions beyond 1 stay in range", LightenColour(some, 3.0), White},
        {"and so do fractions beyond -1", DarkenColour(some, 2.0), Black},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;
}

// Overall brightness does not count: full yellow is dark because its blue is 0, and a single
// channel of 127 is enough.
TEST(Colours, DarkMeansSmallestChannelBelow128)
{
    EXPECT_TRUE(IsDarkColour(RGBOf(255, 255, 0)));
    EXPECT_FALSE(IsDarkColour(RGBOf(128, 128, 128)));
    EXPECT_TRUE(IsDarkColour(RGBOf(200, 127, 200)));
}

TEST(Colours, DialogColour)
{
    // The frame's default colour is dark: 78.5, 74.5 and 44.5 round to even.
    EXPECT_EQ(DialogColour(0xA66A62), RGBOf(176, 180, 210));
    // The smallest channel is 150, so this colour is not dark and is darkened by a fifth, where
    // the dark one above goes half way to white.
    EXPECT_EQ(DialogColour(RGBOf(200, 150, 250)), RGBOf(160, 120, 200));
    // With 8 or 4 as the second argument the result is the same fixed colour for a dark input and
    // for white; 16 gives what the call without it gives.
    EXPECT_EQ(DialogColour(0xA66A62, 8), 0x80FFFFu);
    EXPECT_EQ(DialogColour(White, 4), 0x80FFFFu);
    EXPECT_EQ(DialogColour(0xA66A62, 16), RGBOf(176, 180, 210));
}

TEST(Colours, RGBToHLS240)
{
    struct Case {
        Colour colour;
        HLS240 expected;
    };
    // The fields run hue, saturation, lightness, not in the order of the letters HLS. Hue is
    // degrees times two thirds, so blue's 240 degrees become 160. Greys get hue and saturation 0.
    const Case cases[] = {
        {Red, {0, 240, 120}},
        {White, {0, 0, 240}},
        {Black, {0, 0, 0}},
        {Blue, {160, 240, 120}},
        {Green, {80, 240, 120}},
        {RGBOf(128, 128, 128), {0, 0, 120}},
        // Blue largest: hue 232.94 degrees; lightness 124.2; saturation 66.3.
        {0xA66A62, {155, 66, 124}},
        // Red largest with blue above green: the negative hue wraps to
        // 329.9 degrees, 219.9 steps, truncated.
        {RGBOf(255, 0, 128), {219, 240, 120}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RGBToHLS240(c.colour), c.expected) << std::hex << c.colour;
    EXPECT_EQ(RGBBytesToHLS240(98, 106, 166), RGBToHLS240(0xA66A62));
}

TEST(Colours, HLS240ToRGB)
{
    struct Case {
        int hue, saturation, lightness;
        Colour expected;
    };
    // Hue 40 is 60 degrees, yellow, and hue 200 is 300 degrees, magenta.
    const Case cases[] = {
        {0, 240, 120, Red},
        {80, 240, 120, Green},
        {160, 240, 120, Blue},
        {0, 0, 240, White},
        {0, 0, 0, Black},
        {0, 0, 120, RGBOf(128, 128, 128)}, // 127.5 to the even 128
        {40, 240, 120, RGBOf(255, 255, 0)},
        {200, 240, 120, RGBOf(255, 0, 255)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HLS240ToRGB(c.hue, c.saturation, c.lightness), c.expected)
            << c.hue << "," << c.saturation << "," << c.lightness;
}

TEST(Colours, HLSDegreesAreBroughtIntoRange)
{
    // Hue wraps by whole turns: 480 - 360 and -240 + 360 are both 120 degrees. Saturation and
    // lightness are clamped to 0..1 instead, so -1 becomes 0 and leaves a grey of 0.25 * 255 =
    // 63.75, rounded to 64.
    EXPECT_EQ(HLSToColour(480.0f, 1.0f, 0.5f), Green);
    EXPECT_EQ(HLSToColour(-240.0f, 1.0f, 0.5f), Green);
    EXPECT_EQ(HLSToColour(120.0f, 5.0f, 0.5f), Green);
    EXPECT_EQ(HLSToColour(120.0f, 1.0f, 7.0f), White);
    EXPECT_EQ(HLSToColour(120.0f, -1.0f, 0.25f), RGBOf(64, 64, 64));
    EXPECT_EQ(HLSToRGBBytes(240.0f, 1.0f, 0.5f), (RGBBytes{0, 0, 255}));
}

TEST(Colours, HLSRoundTripStaysClose)
{
    const Colour colours[] = {0xA66A62, RGBOf(10, 200, 30), RGBOf(250, 240, 10), RGBOf(90, 30, 160), RGBOf(77, 77, 78)};
    for (Colour c : colours) {
        HLS240 hls = RGBToHLS240(c);
        // Steps of 240 are coarser than 255 channel values, so the exact colour need not come
        // back. The limit is exclusive: a channel may be off by 3, not by 4.
        EXPECT_TRUE(ColoursClose(HLS240ToRGB(hls.hue, hls.saturation, hls.lightness), c, 4)) << std::hex << c;
    }
}

TEST(Colours, AverageAndCloseness)
{
    // No colours at all average to 0, the same number as black, so the result alone cannot tell
    // the two apart.
    EXPECT_EQ(AverageColour({}), 0u);
    EXPECT_EQ(AverageColour({Black, White}), RGBOf(128, 128, 128));
    EXPECT_EQ(AverageColour({RGBOf(2, 10, 0), RGBOf(3, 11, 1)}), RGBOf(2, 10, 0)); // 2.5, 10.5, 0.5 to even
    EXPECT_EQ(AverageColour({Red, Green, Blue}), RGBOf(85, 85, 85));

    EXPECT_TRUE(ColoursClose(RGBOf(10, 20, 30), RGBOf(12, 18, 30), 3));
    EXPECT_FALSE(ColoursClose(RGBOf(10, 20, 30), RGBOf(10, 20, 33), 3));
    // Because the difference must be below the limit, a limit of 0 rejects even equal colours.
    EXPECT_FALSE(ColoursClose(Red, Red, 0));
}

namespace {

// Builds the same pixels on each call, so a fresh bitmap can serve as the expected value. Pixels
// go in row by row: number 4 lands in column 1 of row 1. Three of the six are greys, which have no
// hue of their own.
ColourBitmap SampleBitmap()
{
    ColourBitmap bitmap(3, 2);
    const Colour pixels[] = {RGBOf(200, 200, 200), RGBOf(30, 30, 30), RGBOf(180, 40, 40),
                             RGBOf(10, 200, 30), RGBOf(240, 230, 100), RGBOf(128, 128, 128)};
    for (int i = 0; i < 6; ++i)
        bitmap.setPixel(i % 3, i / 3, pixels[i]);
    return bitmap;
}

} // namespace

TEST(Colours, TintWithGreyLeavesTheBitmapAlone)
{
    ColourBitmap bitmap = SampleBitmap();
    // A grey has no hue to give. Its stored hue of 0 must not be taken for red, even with 50 asked
    // for as the saturation.
    TintBitmap(bitmap, RGBOf(100, 100, 100), 50);
    EXPECT_EQ(bitmap, SampleBitmap());
}

TEST(Colours, TintGivesTheColoursHueAndKeepsLightness)
{
    const ColourBitmap original = SampleBitmap();
    ColourBitmap bitmap = original;
    const Colour tint = RGBOf(40, 60, 200);
    TintBitmap(bitmap, tint, 50);
    const int hue = RGBToHLS240(tint).hue;
    for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < bitmap.width; ++x) {
            HLS240 before = RGBToHLS240(original.pixel(x, y));
            HLS240 after = RGBToHLS240(bitmap.pixel(x, y));
            SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
            EXPECT_NEAR(after.hue, hue, 1);
            EXPECT_NEAR(after.lightness, before.lightness, 1);
            // The 50 is a floor: greys rise from 0 to 50, while stronger colours keep their
            // saturation.
            EXPECT_NEAR(after.saturation, std::max<int>(before.saturation, 50), 2);
        }
}

TEST(Colours, TwoToneSplitsOnLightness)
{
    ColourBitmap bitmap(3, 1);
    bitmap.setPixel(0, 0, RGBOf(230, 180, 180)); // lightness 193
    bitmap.setPixel(1, 0, RGBOf(120, 40, 40));   // lightness 75
    bitmap.setPixel(2, 0, Red);                  // lightness 120: not above
    const ColourBitmap original = bitmap;
    TwoToneBitmap(bitmap, 80, 160, 120);
    const int expectedHue[] = {80, 160, 160};
    for (int x = 0; x < 3; ++x) {
        HLS240 before = RGBToHLS240(original.pixel(x, 0));
        HLS240 after = RGBToHLS240(bitmap.pixel(x, 0));
        EXPECT_NEAR(after.hue, expectedHue[x], 1) << x;
        EXPECT_NEAR(after.saturation, before.saturation, 2) << x;
        EXPECT_NEAR(after.lightness, before.lightness, 1) << x;
    }
    // Red has lightness 120 and saturation 240, so changing its hue alone to 160 yields pure blue
    // exactly.
    EXPECT_EQ(bitmap.pixel(2, 0), Blue);
}
