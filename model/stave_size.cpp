/*
 * Turns a typed stave size into inches and back, and finds the standard size it equals.
 * ParseStaveSize cuts the text at a slash when there is one, has ReadReal trim, check and convert
 * each number, and multiplies the result by StaveSizeUnitFactor; FormatStaveSize divides by the
 * same factor, so the two stay inverse up to rounding. No state is kept between calls.
 */
#include "model/stave_size.h"

#include "model/number_utils.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <system_error>

namespace {

constexpr double MillimetresPerInch = 25.4;
// 0.001 inch, with room for the rounding of typed decimals (0.271 - 0.27).
constexpr double StandardSizeTolerance = 0.001 + 1e-9;

std::string_view Trimmed(std::string_view text)
{
    // Only the space character is stripped, so a tab stays in the text and makes IsDecimalReal
    // refuse it.
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// A plain decimal real: optional sign, digits with an optional point (at
// least one digit), optional exponent. No "inf", "nan" or hex forms.
bool IsDecimalReal(std::string_view text)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    // Counted over both sides of the point, so "5." and ".5" pass while "." and "-" alone fail.
    int digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        int exponentDigits = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i, ++exponentDigits;
        // An exponent mark needs a digit after it: "1e" and "1e+" are refused.
        if (exponentDigits == 0)
            return false;
    }
    return i == text.size();
}

// Read with from_chars, so the user's locale never changes the decimal point.
bool ReadReal(std::string_view text, double& value)
{
    text = Trimmed(text);
    if (!IsDecimalReal(text))
        return false;
    // from_chars takes no leading plus. front() has a character to read because IsDecimalReal has
    // found at least one digit.
    if (text.front() == '+')
        text.remove_prefix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number outside the range of double, such as 1e999, is well formed but comes back with an
    // error and is refused here.
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

double StaveSizeUnitFactor(int units)
{
    return units == StaveSizeMillimetres ? 1.0 / MillimetresPerInch : 1.0;
}

int StaveSizeUnitDecimals(int units)
{
    return units == StaveSizeMillimetres ? 1 : 3;
}

bool ParseStaveSize(const std::string& text, int units, double& size)
{
    // Set before any test, so every failing return leaves size at 0.
    size = 0;
    const std::string_view all(text);
    const auto slash = all.find('/');
    double value = 0;
    if (slash == std::string_view::npos) {
        if (!ReadReal(all, value))
            return false;
    } else {
        double numerator = 0;
        double denominator = 0;
        // With "1/2/3" the second part is "2/3", which is no decimal real, so a second slash fails
        // the whole text.
        if (!ReadReal(all.substr(0, slash), numerator) || !ReadReal(all.substr(slash + 1), denominator))
            return false;
        if (denominator == 0)
            return false;
        value = numerator / denominator;
    }
    // "7" in millimetres gives 7 / 25.4, about 0.2756 inch; "1/4" in inches gives 0.25. The finite
    // test catches a quotient that overflows, such as 1e300/1e-300.
    const double inches = value * StaveSizeUnitFactor(units);
    if (!std::isfinite(inches) || inches <= 0)
        return false;
    size = inches;
    return true;
}

std::string FormatStaveSize(double inches, int units)
{
    return RealToStr(0, StaveSizeUnitDecimals(units), inches / StaveSizeUnitFactor(units));
}

int MatchStandardStaveSize(double inches)
{
    // The standard sizes lie at least 0.01 inch apart, ten times the tolerance, so no more than
    // one code can match.
    for (std::size_t code = 0; code < StandardStaveSizes.size(); ++code)
        if (std::fabs(inches - StandardStaveSizes[code]) <= StandardSizeTolerance)
            return int(code);
    return -1;
}
