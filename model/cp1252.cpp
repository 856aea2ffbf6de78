/*
 * Text passes through code points in both directions: a byte becomes a char32_t and then UTF-8,
 * and UTF-8 is decoded one sequence at a time and looked up as a byte. The score text pair takes
 * the same path but deals with its own control bytes first, since the code page has no sharp, flat
 * or natural. Nothing is kept between calls. The loops that read UTF-8 move on by at least one
 * byte a round, so malformed input still comes to an end.
 */
#include "model/cp1252.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// 0x80 to 0x9F; the rest of the code page matches the first 256 code points.
constexpr std::array<char32_t, 32> HighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The lead byte tells the length and holds the top bits; each further byte holds six. U+20AC takes
// the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Decodes one well-formed UTF-8 sequence at text[i]; its length, or 0 when
// the bytes there are not one (overlong forms and surrogates included).
std::size_t DecodeUtf8(std::string_view text, std::size_t i, char32_t& c)
{
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length;
    char32_t min;
    // 0xC0 and 0xC1 could begin nothing but overlong forms, and 0x80 to 0xBF are continuation
    // bytes, so they all end in the 0 below.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
        min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    // Checked before the further bytes are read: a sequence cut off by the end of the text counts
    // as malformed.
    if (i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    // E0 80 80 decodes to 0, below the 0x800 of its length, and is refused as overlong; F4 90 80
    // 80 gives 0x110000, past the last code point. After a failure c may hold a partial value, so
    // callers must look at the length first.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return length;
}

// The in-text signs of score texts and the characters they stand for.
constexpr std::array<std::pair<char, char32_t>, 3> TextSigns = {{{27, 0x266F}, {28, 0x266E}, {29, 0x266D}}};
constexpr char TextHardSpace = 30;

} // namespace

char32_t Cp1252ToUnicode(unsigned char byte)
{
    return byte >= 0x80 && byte < 0xA0 ? HighControls[byte - 0x80] : char32_t(byte);
}

int UnicodeToCp1252(char32_t character)
{
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
        return int(character);
    // The index is the byte's distance from 0x80: U+2122 stands at 25 and gives 0x99.
    for (std::size_t i = 0; i < HighControls.size(); ++i)
        if (HighControls[i] == character)
            return int(0x80 + i);
    return -1;
}

std::string Cp1252ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        AppendUtf8(out, Cp1252ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::string Utf8ToCp1252(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        if (std::size_t length = DecodeUtf8(text, i, c)) {
            int byte = UnicodeToCp1252(c);
            out += byte < 0 ? '?' : char(byte);
            i += length;
        } else {
            out += text[i];
            ++i;
        }
    }
    return out;
}

std::string ScoreTextToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        char32_t character = c == TextHardSpace ? U' ' : Cp1252ToUnicode(static_cast<unsigned char>(c));
        for (const auto& [code, sign] : TextSigns)
            if (c == code)
                character = sign;
        AppendUtf8(out, character);
    }
    return out;
}

std::string Utf8ToScoreText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        const std::size_t length = DecodeUtf8(text, i, c);
        // The length is tested along with c because c means nothing after a failed decode. The
        // signs must be caught here, as Utf8ToCp1252 would turn them into '?'.
        const auto sign = std::find_if(TextSigns.begin(), TextSigns.end(),
                                       [&](const auto& s) { return length > 0 && s.second == c; });
        if (sign != TextSigns.end()) {
            out += sign->first;
            i += length;
        } else {
            // One whole sequence, or one malformed byte, is handed on at a time, so Utf8ToCp1252
            // splits the text at the same places as this loop.
            const std::size_t end = length > 0 ? i + length : i + 1;
            out += Utf8ToCp1252(text.substr(i, end - i));
            i = end;
        }
    }
    return out;
}
