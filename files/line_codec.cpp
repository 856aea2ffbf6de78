#include "files/line_codec.h"

#include "platform/atomic_file.h"

#include <chrono>

std::int32_t CodecKey = 0;

namespace {

// The key raised to the fourth power in 32-bit arithmetic, sign-extended.
std::int64_t Mask(std::int32_t key)
{
    std::uint32_t k = std::uint32_t(key);
    std::uint32_t square = k * k;
    return std::int64_t(std::int32_t(square * square));
}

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
    std::string line(Trimmed(plain));
    if (line.empty())
        return line;
    while (line.size() % 4)
        line += ' ';
    const std::int64_t mask = Mask(key);
    std::string out;
    out.reserve(line.size() / 4 * 5);
    for (std::size_t i = 0; i < line.size(); i += 4) {
        std::int64_t number = 0;
        for (int b = 3; b >= 0; --b)
            number = (number << 8) | static_cast<unsigned char>(line[i + std::size_t(b)]);
        // The mask's high half is 0 for every key the encoder chooses, so
        // the number stays below 2^32 and fits five base-94 digits.
        std::uint64_t n = std::uint64_t(number ^ mask) & 0xFFFFFFFFu;
        for (int d = 0; d < 5; ++d) {
            out += char(n % 94 + 33);
            n /= 94;
        }
    }
    return out;
}

std::string DecodeLine(std::string_view coded, std::int32_t key)
{
    if (key == 0)
        return std::string(coded);
    if (Trimmed(coded).empty())
        return {};
    std::string line(coded);
    while (line.size() % 5)
        line += ' ';
    const std::int64_t mask = Mask(key);
    std::string out;
    out.reserve(line.size() / 5 * 4);
    for (std::size_t i = 0; i < line.size(); i += 5) {
        std::int64_t number = 0;
        for (int d = 4; d >= 0; --d)
            number = number * 94 + (static_cast<unsigned char>(line[i + std::size_t(d)]) - 33);
        std::uint64_t n = std::uint64_t(number ^ mask);
        for (int b = 0; b < 4; ++b) {
            out += char(n & 0xFF);
            n >>= 8;
        }
    }
    return out;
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

std::string EncodeScoreLines(const std::vector<std::string>& lines, std::int32_t key)
{
    std::size_t size = 0;
    for (const std::string& line : lines)
        size += line.size() / 4 * 5 + 7;
    std::string text;
    text.reserve(size);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i == 0) {
            std::string signature = lines[0];
            if (signature.size() < 5)
                signature.resize(5, ' ');
            signature[4] = char(key);
            text += signature;
        } else {
            text += EncodeLine(lines[i], key);
        }
        text += "\r\n";
    }
    return text;
}

bool EncodeScoreFile(const std::string& fileName, const std::vector<std::string>& lines,
                     std::string& error)
{
    std::mt19937 random(std::uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    return platform::WriteFileAtomically(fileName, EncodeScoreLines(lines, ChooseCodecKey(random)),
                                         error);
}
