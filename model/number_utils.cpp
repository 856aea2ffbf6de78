/*
 * Collects small arithmetic helpers and conversions between numbers and text. The functions are
 * independent apart from a few that build on each other: the small-stave scaling on MulDiv, the
 * parser with a fallback on ParseWholeNumber, and the hex writers on HexDigit. The random engine
 * is the one piece of state kept between calls.
 */
#include "model/number_utils.h"
#include "model/small_stave.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <system_error>
#include <utility>

#include "model/score.h"
#include "model/utilities.h"

int Min3(int a, int b, int c)
{
    return std::min({a, b, c});
}

int Max3(int a, int b, int c)
{
    return std::max({a, b, c});
}

double MinReal(double a, double b)
{
    return a < b ? a : b;
}

double MaxReal(double a, double b)
{
    return a > b ? a : b;
}

// The bounds stand on either side of value here, while ClampReal takes value first; mind the order
// when changing a call from one to the other.
void ClampInt(int low, int& value, int high)
{
    if (value < low)
        value = low;
    if (value > high)
        value = high;
}

void ClampReal(double& value, double low, double high)
{
    if (value < low)
        value = low;
    if (value > high)
        value = high;
}

double ClampedReal(double value, double low, double high)
{
    ClampReal(value, low, high);
    return value;
}

void AddByteCapped(std::uint8_t& value, int amount, int cap)
{
    // Adding in int lets the cap see the true sum: 250 + 10 is compared as 260, before a byte
    // could wrap to 4.
    int sum = int(value) + amount;
    value = static_cast<std::uint8_t>(sum > cap ? cap : sum);
}

void IncSmallInt(std::int16_t& x, std::int32_t& y, int dx, int dy)
{
    x = static_cast<std::int16_t>(x + dx);
    y = static_cast<std::int32_t>(y + dy);
}

void AddReal(double& value, double amount)
{
    value += amount;
}

void SubReal(double& value, double amount)
{
    value -= amount;
}

void AddPair(int& first, int& second, int a, int b)
{
    first += a;
    second += b;
}

bool IsBetween(int a, int b, int c)
{
    return std::min(a, c) <= b && b <= std::max(a, c);
}

bool IsBetweenReal(double a, double b, double c)
{
    return std::min(a, c) <= b && b <= std::max(a, c);
}

bool RangesOverlap(int a1, int a2, int b1, int b2)
{
    if (a1 > a2)
        std::swap(a1, a2);
    if (b1 > b2)
        std::swap(b1, b2);
    // The interval that starts first overlaps when the other starts before its end. For 1..5 and
    // 5..9 the test is 5 < 5, so touching ends fail; the point 5 in 1..9 passes with 5 < 9.
    if (a1 < b1)
        return b1 < a2;
    if (b1 < a1)
        return a1 < b2;
    // Same start: overlapping unless both are single points.
    return a1 < std::max(a2, b2);
}

int Sign(int value)
{
    return (value > 0) - (value < 0);
}

int IsEven(int value)
{
    return value % 2 == 0 ? 1 : 0;
}

int NonZeroOrOne(int value)
{
    return value == 0 ? 1 : value;
}

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    long long n = static_cast<long long>(a) * b;
    // The sign is set aside and the division done on magnitudes, so that halves round away from
    // zero on both sides.
    const bool negative = (n < 0) != (c < 0);
    n = std::llabs(n);
    const long long d = std::llabs(static_cast<long long>(c));
    // Adding half the divisor, with everything doubled to stay in integers, rounds to nearest: 12
    // * 5 / 8 is (120 + 8) / 16 = 8, and -12 gives -8.
    const long long q = (2 * n + d) / (2 * d);
    return int(negative ? -q : q);
}

int SmallStaveY(int staveY, int y)
{
    // Only the distance from staveY is scaled, so a point at staveY stays put and equal distances
    // above and below shrink alike.
    return staveY + MulDiv(y - staveY, StaveGapTable[1], StaveGapTable[0]);
}

int CeilDiv(int a, int b)
{
    if (b == 0)
        return 0;
    return a / b + (a % b != 0 ? 1 : 0);
}

bool IsWholeNumber(double value)
{
    // No conversion to an integer type takes place, so large values work too; a NaN is unequal to
    // itself and gives false.
    return value == std::trunc(value);
}

// At most one of the two loops runs: n = -3 halves 1.0 three times to 0.125, and n = 0 leaves 1.0.
double PowerOfTwo(int n)
{
    double result = 1.0;
    for (; n > 0; --n)
        result *= 2.0;
    for (; n < 0; ++n)
        result /= 2.0;
    return result;
}

int RandomBetween(int a, int b)
{
    // Seeded once, on the first call, and shared by all later calls; the sequence differs from run
    // to run.
    static std::mt19937 engine{std::random_device{}()};
    if (b <= a + 1)
        return a;
    // b itself is never returned: 3 and 7 pick an offset of 0..3, giving 3..6. The 64-bit type
    // keeps b - a from overflowing when the bounds are far apart.
    std::uniform_int_distribution<long long> pick(0, (long long)b - a - 1);
    return int(a + pick(engine));
}

void SwapInt(int& a, int& b)
{
    std::swap(a, b);
}

bool ParseWholeNumber(const std::string& text, int& value)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    // A text that is empty, all blanks or only a sign ends here, and value keeps what it held, as
    // on every failure.
    if (i == text.size())
        return false;
    long long magnitude = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c < '0' || c > '9')
            return false;
        magnitude = magnitude * 10 + (c - '0');
        // Testing after each digit stops long texts before the sum can overflow. The limit is
        // 2^31, one more than the largest int, because -2147483648 is valid; the positive case is
        // rejected below.
        if (magnitude > 2147483648LL)
            return false;
    }
    long long result = negative ? -magnitude : magnitude;
    if (result > 2147483647LL)
        return false;
    value = int(result);
    return true;
}

int ShortStrToIntDef(const std::string& text, int fallback)
{
    int value = 0;
    return ParseWholeNumber(text, value) ? value : fallback;
}

std::string IntToShortStr(std::int64_t value)
{
    return std::to_string(value);
}

std::string RealToStr(int width, int decimals, double value)
{
    char buffer[512];
    // std::to_chars ignores the locale. The largest double has 309 whole digits, so with a sign, a
    // point and 100 decimals the text still fits the buffer.
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, std::clamp(decimals, 0, 100));
    std::string text = written.ec == std::errc() ? std::string(buffer, written.ptr) : std::string("0");
    const auto fieldWidth = std::size_t(std::clamp(width, 0, 255));
    if (text.size() < fieldWidth)
        text.insert(0, fieldWidth - text.size(), ' ');
    return ShortText(text);
}

std::string Int64ToCommaStr(int minWidth, std::int64_t value)
{
    std::string text;
    std::uint64_t magnitude = static_cast<std::uint64_t>(value);
    if (value < 0) {
        text = "-";
        // Negating as unsigned also works for the smallest 64-bit value, whose magnitude has no
        // signed counterpart.
        magnitude = 0 - magnitude;
        --minWidth;
    }
    // 19 places cover every magnitude up to 2^63.
    std::uint64_t place = 1000000000000000000ULL; // 10^18
    bool started = false;
    for (int power = 18; power >= 0; --power, place /= 10) {
        int digit = int(magnitude / place % 10);
        // Leading zeros are skipped until the first other digit, but the units digit is always
        // written, so 0 gives "0".
        if (digit != 0 || started || power == 0) {
            started = true;
            text += char('0' + digit);
            if (power % 3 == 0 && power > 0)
                text += ',';
        }
    }
    if (int(text.size()) < minWidth)
        text.insert(0, std::size_t(minWidth) - text.size(), ' ');
    return ShortText(std::move(text));
}

int TryHexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

int HexDigitValue(char c)
{
    return std::max(TryHexDigitValue(c), 0);
}

std::uint32_t HexToInt(const std::string& text)
{
    std::uint32_t value = 0;
    // A character that is no hex digit still shifts the value: "1G2" gives 0x102. Beyond eight
    // digits the high ones drop out of the 32 bits.
    for (char c : text)
        value = value * 16 + std::uint32_t(HexDigitValue(c));
    return value;
}

char HexDigit(int value)
{
    // The mask keeps the index in range for any int, so callers can pass a shifted value without
    // cutting off its higher bits.
    return "0123456789ABCDEF"[value & 15];
}

std::string ByteToHex(std::uint8_t value)
{
    return {HexDigit(value >> 4), HexDigit(value)};
}

std::string WordToHex(std::uint16_t value)
{
    std::string low = ByteToHex(std::uint8_t(value & 0xFF));
    return value < 256 ? low : ByteToHex(std::uint8_t(value >> 8)) + low;
}

std::string WordToHex3(std::uint16_t value)
{
    return {HexDigit(value >> 8), HexDigit(value >> 4), HexDigit(value)};
}

std::string IntToDollarHex(std::int32_t value, int digits)
{
    char buffer[32];
    // The clamp keeps the text within the buffer. Negative values print as their 32-bit pattern,
    // so -1 gives "$FFFFFFFF".
    std::snprintf(buffer, sizeof buffer, "$%0*X", std::clamp(digits, 0, 16), unsigned(value));
    return buffer;
}

std::uint8_t PackBooleans(bool b0, bool b1, bool b2, bool b3, bool b4, bool b5, bool b6, bool b7)
{
    const bool bits[8] = {b0, b1, b2, b3, b4, b5, b6, b7};
    std::uint8_t byte = 0;
    for (int i = 0; i < 8; ++i)
        if (bits[i])
            byte = std::uint8_t(byte | (1u << i));
    return byte;
}

void UnpackBooleans(std::uint8_t byte, bool& b0, bool& b1, bool& b2, bool& b3, bool& b4, bool& b5,
                    bool& b6)
{
    // Only seven flags are read back; bit 7, which PackBooleans can set, is ignored.
    bool* bits[7] = {&b0, &b1, &b2, &b3, &b4, &b5, &b6};
    for (int i = 0; i < 7; ++i)
        *bits[i] = (byte >> i) & 1;
}
