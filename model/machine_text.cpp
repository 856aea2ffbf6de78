/*
 * Turns screen figures, colour values and file sizes into short display strings. The
 * DisplayModeText without arguments fetches the current screen and hands it to the other one,
 * which joins monitor count, width, height and the colour count that ColourCountText gives for the
 * depth. No state is kept between calls, and a value that has no wording comes back as a
 * placeholder such as "?" or "(Unknown)" instead of an error.
 */
#include "model/machine_text.h"

#include <cstdio>

#include "model/utilities.h"
#include "platform/files.h"

std::string ColourDepthText(int bitsPerPixel, int wordIndex)
{
    // Only an index of exactly 1 picks the British spelling; any other value falls to the American
    // one.
    const std::string word = wordIndex == 1 ? "colours" : "colors";
    switch (bitsPerPixel) {
    case 1: return "Monochrome (1 bit)";
    case 2: return "4 " + word;
    case 4: return "16 " + word;
    case 8: return "256 " + word;
    case 16: return "High " + word + " (16 bits)";
    case 24: return "16 million " + word + " (24 bits)";
    case 32: return "16 million " + word + " (32 bits)";
    default: return "(Unknown)";
    }
}

static const char* ColourCountText(int bitsPerPixel)
{
    switch (bitsPerPixel) {
    case 1: return "2";
    case 2: return "4";
    case 4: return "16";
    case 8: return "256";
    case 12: return "4,096";
    case 15: return "32,768";
    case 16: return "65,536";
    case 20: return "1M";
    case 24: return "16M (24 bit)";
    case 32: return "16M (32 bit)";
    default: return "?";
    }
}

std::string DisplayModeText(const platform::ScreenInfo& screen)
{
    // Only a count of exactly 1 drops the prefix, so a count of 0 would read "0x".
    std::string monitors = screen.monitors == 1 ? "" : std::to_string(screen.monitors) + "x";
    char buffer[300];
    std::snprintf(buffer, sizeof buffer, "%s%dx%dx%s", monitors.c_str(), screen.width,
                  screen.height, ColourCountText(screen.bitsPerPixel));
    return ShortText(buffer);
}

std::string DisplayModeText()
{
    return DisplayModeText(platform::CurrentScreen());
}

std::string ColourToShortStr(std::uint32_t colour)
{
    struct Named {
        std::uint32_t value;
        const char* name;
    };
    static constexpr Named kNames[] = {
        {0x000000, "clBlack"},     {0x000080, "clMaroon"},  {0x008000, "clGreen"},
        {0x008080, "clOlive"},     {0x800000, "clNavy"},    {0x800080, "clPurple"},
        {0x808000, "clTeal"},      {0x808080, "clGray"},    {0xC0C0C0, "clSilver"},
        {0x0000FF, "clRed"},       {0x00FF00, "clLime"},    {0x00FFFF, "clYellow"},
        {0xFF0000, "clBlue"},      {0xFF00FF, "clFuchsia"}, {0xFFFF00, "clAqua"},
        {0xFFFFFF, "clWhite"},     {0xC0DCC0, "clMoneyGreen"}, {0xF0CAA6, "clSkyBlue"},
        {0xF0FBFF, "clCream"},     {0xA4A0A0, "clMedGray"},
    };
    // The whole 32-bit value has to match, so a colour with anything in its top byte gets no name:
    // 0x010000FF prints as "$010000FF", not "clRed".
    for (const Named& n : kNames)
        if (n.value == colour)
            return n.name;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "$%08X", unsigned(colour));
    return buffer;
}

std::string FileSizeText(const std::string& fileName)
{
    // A negative size stands for failure; an empty file has size 0 and is formatted like any
    // other.
    std::int64_t size = platform::FileSize64(fileName);
    return size < 0 ? "???" : Int64ToCommaStr(1, size);
}
