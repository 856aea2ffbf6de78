/*
 * Cuts texts to a byte limit, rounds reals to 64-bit integers without leaving their range, and
 * formats printf-style text by measuring first and writing second.
 */
#include "model/utilities.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>

std::string ShortText(std::string text)
{
    if (text.size() > kShortTextMax)
        text.resize(kShortTextMax);
    return text;
}

std::int64_t RoundHalfEven(double value)
{
    if (std::isnan(value))
        return 0;
    // 2^63 is exactly representable; anything at or beyond it cannot fit.
    constexpr double kLimit = 9223372036854775808.0;
    if (value >= kLimit)
        return std::numeric_limits<std::int64_t>::max();
    // Strict, unlike the upper test: -2^63 itself fits and converts normally.
    if (value < -kLimit)
        return std::numeric_limits<std::int64_t>::min();
    // Explicit, so that the result does not depend on the FPU rounding mode.
    double floor = std::floor(value);
    double diff = value - floor; // exact for doubles
    double result = floor;
    // A tie moves up only from an odd floor: -2.5 has floor -3 and diff 0.5, fmod gives -1, so the
    // result is -2.
    if (diff > 0.5 || (diff == 0.5 && std::fmod(floor, 2.0) != 0.0))
        result = floor + 1.0;
    if (result >= kLimit)
        return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(result);
}

std::string StringPrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    // Measuring uses up a va_list, so it runs on the copy and args stays fresh for the writing
    // call.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // The extra byte takes vsnprintf's terminating null and is cut off below; a negative n, a
    // formatting error, ends as an empty text.
    std::string text(std::size_t(std::max(n, 0)) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    text.resize(std::size_t(std::max(n, 0)));
    return text;
}
