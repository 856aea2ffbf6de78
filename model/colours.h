#pragma once

#include <cstdint>
#include <vector>

// A screen colour: red in the low byte, then green, then blue.
using Colour = std::uint32_t;

struct RGBBytes {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const RGBBytes&) const = default;
};

// Hue, saturation and lightness on the 240 scale of the colour dialog:
// hue 0 to 239 (1.5 degrees a step), saturation and lightness 0 to 240.
struct HLS240 {
    std::uint8_t hue = 0;
    std::uint8_t saturation = 0;
    std::uint8_t lightness = 0;
    bool operator==(const HLS240&) const = default;
};

// A bitmap of colours, row by row from the top left corner. The user
// interface copies its pictures into one of these to recolour them.
struct ColourBitmap {
    int width = 0;
    int height = 0;
    std::vector<Colour> pixels;

    ColourBitmap() = default;
    ColourBitmap(int w, int h, Colour fill = 0);

    Colour pixel(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
    void setPixel(int x, int y, Colour c) { pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] = c; }
    bool operator==(const ColourBitmap&) const = default;
};

Colour RGBOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
RGBBytes SplitRGB(Colour colour);

// Moves each channel towards white (or, for a negative fraction, towards
// black) by the fraction.
Colour LightenColour(Colour colour, double fraction);
// Scales each channel by 1 - fraction; a negative fraction lightens.
Colour DarkenColour(Colour colour, double fraction);
// True when the smallest channel is below 128.
bool IsDarkColour(Colour colour);

// Hue in degrees, saturation and lightness from 0 to 1.
RGBBytes HLSToRGBBytes(float hue, float saturation, float lightness);
Colour HLSToColour(float hue, float saturation, float lightness);
Colour HLS240ToRGB(int hue, int saturation, int lightness);
HLS240 RGBToHLS240(Colour colour);
HLS240 RGBBytesToHLS240(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// Each channel the rounded mean of the colours' channels; 0 for none.
Colour AverageColour(const std::vector<Colour>& colours);
// Every channel differs by less than the tolerance.
bool ColoursClose(Colour a, Colour b, int tolerance);

// Gives every pixel the colour's hue, raising its saturation to at least
// minSaturation and keeping its lightness. A grey colour leaves the bitmap
// alone.
void TintBitmap(ColourBitmap& bitmap, Colour colour, int minSaturation);
// Gives each pixel the first hue when its lightness is above the threshold,
// the second otherwise (all on the 240 scale).
void TwoToneBitmap(ColourBitmap& bitmap, int firstHue, int secondHue, int lightnessThreshold);

// The background colour of a dialog for a base colour (the frame's colour).
// Screens of 8 bits per pixel or fewer get a fixed light yellow.
Colour DialogColour(Colour base, int screenBitsPerPixel = 24);
