/*
 * Reads, writes, reduces and compares ratios packed as two bytes, and formats numbers with
 * fraction signs. Comparison goes through reduction, which rests on Gcd.
 */
#include "model/ratio.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "model/utilities.h"

PackedRatio ParseRatioText(const std::string& text)
{
    static const ByteSet kSeparators = MakeCharSet(":/");
    std::string rest = text;
    std::string first = ExtractToken(rest, kSeparators);
    int n = 0;
    int m = 0;
    if (!ParseWholeNumber(first, n) || !ParseWholeNumber(rest, m))
        return kDefaultRatio;
    // Cut to a byte before the zero test, so 256 counts as 0 and gives the default, while "257:2"
    // becomes 1:2.
    std::uint8_t low = std::uint8_t(n & 0xFF);
    std::uint8_t high = std::uint8_t(m & 0xFF);
    if (low == 0 || high == 0)
        return kDefaultRatio;
    return MakeRatio(low, high);
}

std::string RatioToText(PackedRatio ratio)
{
    return std::to_string(RatioFirst(ratio)) + "/" + std::to_string(RatioSecond(ratio));
}

int Gcd(int a, int b)
{
    // Euclid by remainders: the same result as repeated subtraction, and it
    // ends when an argument is 0.
    long long x = std::llabs(a);
    long long y = std::llabs(b);
    // For 4 and 6 the pair (x, y) goes (4, 6), (6, 4), (4, 2), (2, 0), giving 2.
    while (y != 0) {
        long long r = x % y;
        x = y;
        y = r;
    }
    return int(x);
}

PackedRatio ReduceFraction(PackedRatio ratio)
{
    int n = RatioFirst(ratio);
    int m = RatioSecond(ratio);
    if (n == 0 || m == 0)
        return ratio;
    int g = Gcd(n, m);
    if (g <= 1)
        return ratio;
    return MakeRatio(std::uint8_t(n / g), std::uint8_t(m / g));
}

bool SameFraction(PackedRatio a, PackedRatio b)
{
    // Without a second number the first is ignored, so 3 and 5 alone compare as the same.
    bool aPlain = RatioSecond(a) == 0;
    bool bPlain = RatioSecond(b) == 0;
    if (aPlain || bPlain)
        return aPlain && bPlain;
    return ReduceFraction(a) == ReduceFraction(b);
}

static std::string ShortestText(double value)
{
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string FractionGlyphText(double value)
{
    // Infinity, NaN and magnitudes near the long long limit must leave here, as the cast below is
    // undefined for values that don't fit.
    if (!std::isfinite(value) || std::fabs(value) >= 9e18)
        return ShortestText(value);
    double whole = std::trunc(value);
    // These fractions are exact in binary, so == is reliable. The sign stays on f: 2.5 gets the
    // half sign, but -2.5 has f = -0.5 and falls through to decimal text.
    double f = value - whole;
    std::string wholeText = std::to_string(static_cast<long long>(whole));
    if (f == 0.0)
        return wholeText;
    if (f == 0.5)
        return wholeText + char(189);
    if (f == 0.25)
        return wholeText + char(188);
    if (f == 0.75)
        return wholeText + char(190);
    return ShortestText(value);
}
