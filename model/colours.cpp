/*
 * Converts colours between packed red, green and blue bytes and hue, lightness and saturation, and
 * builds shading, comparison and bitmap recolouring on that. Shading splits a colour, works on
 * each channel and packs it again. Recolouring goes through the 0..240 scale and back, so even an
 * unchanged hue can shift a pixel slightly by rounding. Computed channels are clamped before they
 * become bytes, since a plain cast would wrap.
 */
#include "model/colours.h"

#include "model/utilities.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

std::uint8_t ClampByte(std::int64_t value)
{
    return std::uint8_t(std::clamp<std::int64_t>(value, 0, 255));
}

// One channel of the hue conversion; the hue is brought into range once.
float HueChannel(float m1, float m2, float hue)
{
    // The caller passes a hue of 0..360 shifted by at most 120 either way, so the value lies in
    // -120..480 and one turn is enough.
    if (hue > 360.0f)
        hue -= 360.0f;
    else if (hue < 0.0f)
        hue += 360.0f;
    if (hue < 60.0f)
        return m1 + (m2 - m1) * hue / 60.0f;
    if (hue < 180.0f)
        return m2;
    if (hue < 240.0f)
        return m1 + (m2 - m1) * (240.0f - hue) / 60.0f;
    return m1;
}

} // namespace

// Negative sizes become 0 and give an empty picture. The pixel count reads the members, so width
// and height must stay declared ahead of pixels in the class.
ColourBitmap::ColourBitmap(int w, int h, Colour fill)
    : width(std::max(w, 0))
    , height(std::max(h, 0))
    , pixels(std::size_t(width) * std::size_t(height), fill)
{
}

Colour RGBOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return Colour(red) | (Colour(green) << 8) | (Colour(blue) << 16);
}

RGBBytes SplitRGB(Colour colour)
{
    return {std::uint8_t(colour & 0xFF), std::uint8_t((colour >> 8) & 0xFF), std::uint8_t((colour >> 16) & 0xFF)};
}

Colour LightenColour(Colour colour, double fraction)
{
    // The two shading functions hand negative fractions to each other with the sign flipped, so
    // the call crosses over once at most.
    if (fraction < 0)
        return DarkenColour(colour, -fraction);
    auto lighten = [fraction](std::uint8_t c) { return ClampByte(c + RoundHalfEven(fraction * (255 - c))); };
    RGBBytes rgb = SplitRGB(colour);
    return RGBOf(lighten(rgb.red), lighten(rgb.green), lighten(rgb.blue));
}

Colour DarkenColour(Colour colour, double fraction)
{
    if (fraction < 0)
        return LightenColour(colour, -fraction);
    auto darken = [fraction](std::uint8_t c) { return ClampByte(RoundHalfEven(c * (1.0 - fraction))); };
    RGBBytes rgb = SplitRGB(colour);
    return RGBOf(darken(rgb.red), darken(rgb.green), darken(rgb.blue));
}

bool IsDarkColour(Colour colour)
{
    RGBBytes rgb = SplitRGB(colour);
    // The smallest channel decides, so one low channel is enough: pure yellow (255, 255, 0) counts
    // as dark.
    return std::min({rgb.red, rgb.green, rgb.blue}) < 128;
}

RGBBytes HLSToRGBBytes(float hue, float saturation, float lightness)
{
    // A non-finite hue would never come into range.
    if (!std::isfinite(hue))
        hue = 0.0f;
    while (hue > 360.0f)
        hue -= 360.0f;
    while (hue < 0.0f)
        hue += 360.0f;
    float s = std::clamp(saturation, 0.0f, 1.0f);
    float l = std::clamp(lightness, 0.0f, 1.0f);
    // m2 and m1 are the highest and lowest channel levels. Hue 0, saturation 1 and lightness 0.5
    // give 1 and 0, so red comes out as 255 and the others as 0.
    float m2 = l <= 0.5f ? l * (1.0f + s) : l + s - l * s;
    float m1 = 2.0f * l - m2;
    auto byte = [](float channel) { return ClampByte(RoundHalfEven(255.0f * channel)); };
    return {byte(HueChannel(m1, m2, hue + 120.0f)), byte(HueChannel(m1, m2, hue)),
            byte(HueChannel(m1, m2, hue - 120.0f))};
}

Colour HLSToColour(float hue, float saturation, float lightness)
{
    RGBBytes rgb = HLSToRGBBytes(hue, saturation, lightness);
    return RGBOf(rgb.red, rgb.green, rgb.blue);
}

Colour HLS240ToRGB(int hue, int saturation, int lightness)
{
    return HLSToColour(float(hue) * 1.5f, float(saturation) / 240.0f, float(lightness) / 240.0f);
}

HLS240 RGBToHLS240(Colour colour)
{
    RGBBytes rgb = SplitRGB(colour);
    int r = rgb.red, g = rgb.green, b = rgb.blue;
    int max = std::max({r, g, b});
    int min = std::min({r, g, b});
    float l = float(max + min) / 510.0f;
    int d = max - min;
    float h = 0.0f;
    float s = 0.0f;
    // A grey has no spread between its channels; skipping it avoids dividing by zero and leaves
    // hue and saturation at 0.
    if (d != 0) {
        s = l <= 0.5f ? float(d) / float(max + min) : float(d) / float(510 - max - min);
        if (r == max)
            h = float((g - b) * 60) / float(d);
        else if (g == max)
            h = float((b - r) * 60) / float(d) + 120.0f;
        else
            h = float((r - g) * 60) / float(d) + 240.0f;
        // Magenta (255, 0, 255) takes the red branch, gets -60 and wraps to 300, which is stored
        // as hue 200.
        if (h < 0.0f)
            h += 360.0f;
    }
    HLS240 result;
    result.hue = std::uint8_t(std::clamp(long(h / 1.5f), 0L, 239L));
    result.saturation = std::uint8_t(std::clamp<std::int64_t>(RoundHalfEven(s * 240.0f), 0, 240));
    result.lightness = std::uint8_t(std::clamp<std::int64_t>(RoundHalfEven(l * 240.0f), 0, 240));
    return result;
}

HLS240 RGBBytesToHLS240(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return RGBToHLS240(RGBOf(red, green, blue));
}

Colour AverageColour(const std::vector<Colour>& colours)
{
    if (colours.empty())
        return 0;
    double red = 0, green = 0, blue = 0;
    for (Colour c : colours) {
        RGBBytes rgb = SplitRGB(c);
        red += rgb.red;
        green += rgb.green;
        blue += rgb.blue;
    }
    double n = double(colours.size());
    return RGBOf(ClampByte(RoundHalfEven(red / n)), ClampByte(RoundHalfEven(green / n)),
                 ClampByte(RoundHalfEven(blue / n)));
}

bool ColoursClose(Colour a, Colour b, int tolerance)
{
    RGBBytes x = SplitRGB(a);
    RGBBytes y = SplitRGB(b);
    // The comparison is strict: a tolerance of 0 rejects even equal colours, and 1 accepts equal
    // channels only.
    return std::abs(x.red - y.red) < tolerance && std::abs(x.green - y.green) < tolerance
        && std::abs(x.blue - y.blue) < tolerance;
}

void TintBitmap(ColourBitmap& bitmap, Colour colour, int minSaturation)
{
    HLS240 target = RGBToHLS240(colour);
    // A grey has no hue of its own; its stored 0 would tint the picture red.
    if (target.saturation == 0)
        return;
    // Each colour of the picture is converted once.
    std::unordered_map<Colour, Colour> tinted;
    for (Colour& pixel : bitmap.pixels) {
        auto [it, isNew] = tinted.try_emplace(pixel);
        if (isNew) {
            const HLS240 hls = RGBToHLS240(pixel);
            // With a positive minimum even grey pixels take the tint, while black and white stay
            // as they are because their lightness leaves no room for colour.
            const int saturation = std::max<int>(hls.saturation, minSaturation);
            it->second = HLS240ToRGB(target.hue, saturation, hls.lightness);
        }
        pixel = it->second;
    }
}

void TwoToneBitmap(ColourBitmap& bitmap, int firstHue, int secondHue, int lightnessThreshold)
{
    // A picture has far fewer colours than pixels: each colour is converted
    // once.
    std::unordered_map<Colour, Colour> toned;
    for (Colour& pixel : bitmap.pixels) {
        auto [it, isNew] = toned.try_emplace(pixel);
        if (isNew) {
            const HLS240 hls = RGBToHLS240(pixel);
            // A lightness equal to the threshold gets the second hue. Greys keep saturation 0 and
            // so stay grey under either hue.
            const int hue = hls.lightness > lightnessThreshold ? firstHue : secondHue;
            it->second = HLS240ToRGB(hue, hls.saturation, hls.lightness);
        }
        pixel = it->second;
    }
}

Colour DialogColour(Colour base, int screenBitsPerPixel)
{
    // At 8 bits or fewer the base is ignored and a fixed pale yellow is returned.
    if (screenBitsPerPixel <= 8)
        return RGBOf(255, 255, 128);
    return IsDarkColour(base) ? LightenColour(base, 0.5) : DarkenColour(base, 0.2);
}
