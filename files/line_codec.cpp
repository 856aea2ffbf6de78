#include "files/line_codec.h"

#include "platform/atomic_file.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

// The key raised to the fourth power in 32-bit arithmetic, sign-extended.
std::int64_t Mask(std::int32_t key)
{
    std::uint32_t k = std::uint32_t(key);
    std::uint32_t square = k * k;
    return std::int64_t(std::int32_t(square * square));
}

// The base-94 digits of the numbers below 94 * 94, two characters each,
// lowest digit first: a save codes some four million groups of four bytes,
// and looking up two digits at a time takes two divisions a group instead
// of five.
struct DigitPairs {
    char text[94 * 94][2];
};

constexpr DigitPairs MakeDigitPairs()
{
    DigitPairs pairs{};
    for (int n = 0; n < 94 * 94; ++n) {
        pairs.text[n][0] = char(n % 94 + 33);
        pairs.text[n][1] = char(n / 94 + 33);
    }
    return pairs;
}

constexpr DigitPairs Digits = MakeDigitPairs();

// Two base-94 digits read as one little-endian pair of bytes, lowest digit
// first, to the number they stand for (any two bytes, as a damaged line may
// hold bytes that are no digits): a load decodes millions of groups.
struct PairValues {
    std::int16_t of[256 * 256];
};

constexpr PairValues MakePairValues()
{
    PairValues values{};
    for (int low = 0; low < 256; ++low)
        for (int high = 0; high < 256; ++high)
            values.of[low | high << 8] = std::int16_t((high - 33) * 94 + (low - 33));
    return values;
}

constexpr PairValues DigitPairValues = MakePairValues();

std::string_view Trimmed(std::string_view s)
{
    std::size_t first = 0;
    while (first < s.size() && static_cast<unsigned char>(s[first]) <= 32)
        ++first;
    std::size_t last = s.size();
    while (last > first && static_cast<unsigned char>(s[last - 1]) <= 32)
        --last;
    return s.substr(first, last - first);
}

} // namespace

std::string EncodeLine(std::string_view plain, std::int32_t key)
{
    std::string out;
    AppendEncodedLine(out, plain, key);
    return out;
}

void AppendEncodedLine(std::string& out, std::string_view plain, std::int32_t key)
{
    const std::string_view line = Trimmed(plain);
    if (line.empty())
        return;
    // Each group of four bytes is a number, the first byte lowest; the
    // mask's high half is 0 for every key the encoder chooses, so the number
    // stays below 2^32 and fits five base-94 digits, lowest first.
    const std::uint32_t mask = std::uint32_t(Mask(key));
    // A short last group is padded with blanks.
    const std::size_t groups = (line.size() + 3) / 4;
    const std::size_t at = out.size();
    out.resize(at + groups * 5);
    char* to = out.data() + at;
    const auto* from = reinterpret_cast<const unsigned char*>(line.data());
    auto put = [&to](std::uint32_t n) {
        constexpr std::uint32_t pair = 94 * 94;
        std::memcpy(to, Digits.text[n % pair], 2);
        n /= pair;
        std::memcpy(to + 2, Digits.text[n % pair], 2);
        to[4] = char(n / pair + 33);   // below 94: 94^5 exceeds 2^32
        to += 5;
    };
    const std::size_t whole = line.size() / 4;
    for (std::size_t g = 0; g < whole; ++g, from += 4)
        put((std::uint32_t(from[0]) | std::uint32_t(from[1]) << 8 | std::uint32_t(from[2]) << 16
             | std::uint32_t(from[3]) << 24) ^ mask);
    if (whole < groups) {
        unsigned char last[4] = {' ', ' ', ' ', ' '};
        for (std::size_t k = 0; k < line.size() % 4; ++k)
            last[k] = from[k];
        put((std::uint32_t(last[0]) | std::uint32_t(last[1]) << 8 | std::uint32_t(last[2]) << 16
             | std::uint32_t(last[3]) << 24) ^ mask);
    }
}

std::string DecodeLine(std::string_view coded, std::int32_t key)
{
    std::string out;
    DecodeLineInto(coded, key, out);
    return out;
}

void DecodeLineInto(std::string_view coded, std::int32_t key, std::string& out)
{
    if (key == 0) {
        out.assign(coded);
        return;
    }
    // A line of blanks and control bytes only decodes to nothing.
    if (std::none_of(coded.begin(), coded.end(), [](char c) { return static_cast<unsigned char>(c) > 32; })) {
        out.clear();
        return;
    }
    const std::int64_t mask = Mask(key);
    const std::size_t groups = (coded.size() + 4) / 5;
    // Every byte is written below: the room of the last line is used again
    // without being cleared first.
    out.resize(groups * 4);
    char* to = out.data();
    const auto* from = reinterpret_cast<const unsigned char*>(coded.data());
    auto put = [&to, mask](const unsigned char* d) {
        const std::int64_t number = (std::int64_t(d[4]) - 33) * (94 * 94 * 94 * 94)
                                    + std::int64_t(DigitPairValues.of[d[2] | d[3] << 8]) * (94 * 94)
                                    + DigitPairValues.of[d[0] | d[1] << 8];
        const std::uint64_t n = std::uint64_t(number ^ mask);
        to[0] = char(n & 0xFF);
        to[1] = char((n >> 8) & 0xFF);
        to[2] = char((n >> 16) & 0xFF);
        to[3] = char((n >> 24) & 0xFF);
        to += 4;
    };
    const std::size_t whole = coded.size() / 5;
    for (std::size_t g = 0; g < whole; ++g, from += 5)
        put(from);
    // A short last group is read as if padded with blanks.
    if (whole < groups) {
        unsigned char last[5] = {' ', ' ', ' ', ' ', ' '};
        std::memcpy(last, from, coded.size() % 5);
        put(last);
    }
}

std::int32_t KeyOfSignature(std::string_view signature)
{
    if (signature.size() < 5)
        return 0;
    char c = signature[4];
    return (c >= 'C' && c <= 'M') ? 0 : static_cast<unsigned char>(c);
}

std::int32_t ChooseCodecKey(std::mt19937& random)
{
    std::uniform_real_distribution<double> half(0.0, 1.0);
    if (half(random) >= 0.5)
        return std::uniform_int_distribution<int>('a', 'y')(random);
    return std::uniform_int_distribution<int>('N', 'Y')(random);
}

ScoreTextCoder::ScoreTextCoder(std::int32_t key, std::size_t expectedSize) : key_(key)
{
    text_.reserve(expectedSize);
}

void ScoreTextCoder::Add(std::string_view line)
{
    if (first_) {
        first_ = false;
        const std::size_t at = text_.size();
        text_ += line;
        if (line.size() < 5)
            text_.resize(at + 5, ' ');
        text_[at + 4] = char(key_);
    } else {
        AppendEncodedLine(text_, line, key_);
    }
    text_ += "\r\n";
}

std::string EncodeScoreLines(const std::vector<std::string>& lines, std::int32_t key)
{
    std::size_t size = 0;
    for (const std::string& line : lines)
        size += line.size() / 4 * 5 + 7;
    ScoreTextCoder coder(key, size);
    for (const std::string& line : lines)
        coder.Add(line);
    return coder.Take();
}

std::int32_t ChooseFreshCodecKey()
{
    std::mt19937 random(std::uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    return ChooseCodecKey(random);
}

bool EncodeScoreFile(const std::string& fileName, const std::vector<std::string>& lines,
                     std::string& error)
{
    return platform::WriteFileAtomically(fileName, EncodeScoreLines(lines, ChooseFreshCodecKey()), error);
}
