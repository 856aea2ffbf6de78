/*
 * Converts font styles to letters and names, describes fonts for display and compares them. One
 * table drives the style conversions, which fixes the order of their output, while the long
 * descriptions spell out the styles themselves. Character sets are shown by name, and comparison
 * treats two of their codes as equal, so fonts that compare equal can still be described
 * differently.
 */
#include "model/font_text.h"

#include "model/utilities.h"

namespace {

struct StyleMember {
    std::uint8_t bit;
    char letter;
    const char* name;
};

// The order here is the order of the output: italic and bold together always give "BI". A new
// style needs its own bit and a letter no other row uses.
constexpr StyleMember kStyleMembers[] = {
    {fsBold, 'B', "Bold"},
    {fsItalic, 'I', "Italic"},
    {fsUnderline, 'U', "Underline"},
    {fsStrikeout, 'S', "Strikeout"},
};

// Bytes outside A to Z stay as they are, so names with accented letters match only when those
// bytes are identical.
std::string LowerAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

} // namespace

std::string FontStyleLetters(std::uint8_t style)
{
    std::string letters;
    for (const StyleMember& m : kStyleMembers)
        if (style & m.bit)
            letters += m.letter;
    return letters;
}

// Each letter counts wherever it stands, and only as a capital: "IB" and "B,I" both give bold and
// italic, "b" gives nothing. Unknown characters are ignored.
std::uint8_t LettersToFontStyle(const std::string& text)
{
    std::uint8_t style = 0;
    for (const StyleMember& m : kStyleMembers)
        if (text.find(m.letter) != std::string::npos)
            style = std::uint8_t(style | m.bit);
    return style;
}

std::string FontStyleNames(std::uint8_t style)
{
    std::string names;
    for (const StyleMember& m : kStyleMembers)
        if (style & m.bit)
            AppendWithComma(names, m.name);
    // A style with none of the four bits is named "Normal", whereas FontStyleLetters returns an
    // empty text for it.
    return names.empty() ? "Normal" : names;
}

std::string FontShortDescription(const TFont& font)
{
    // Size 0 marks a font that was never set, so its other fields are not shown. Otherwise a bold
    // italic Arial of size 12 is built as "Arial(12) [BI]".
    if (font.size == 0)
        return "(Undefined)";
    std::string text = font.name + "(" + std::to_string(font.size) + ")";
    if (font.style != 0)
        text += " [" + FontStyleLetters(std::uint8_t(font.style & ~fsStrikeout)) + "]";
    return ShortText(std::move(text));
}

std::string FontDescription(const TFont& font, bool longForm)
{
    std::string text;
    // Only code 1 is left out of the description; code 0 is shown as "Ansi".
    const bool hasCharset = font.charset != 1; // 1: the default set
    if (longForm) {
        text = font.name + ", size " + std::to_string(font.size);
        if (font.style & fsBold)
            text += ", bold";
        if (font.style & fsItalic)
            text += ", italic";
        if (font.style & fsUnderline)
            text += ", underline";
        if (hasCharset)
            text += " (" + CharsetName(font.charset) + " characters)";
    } else {
        text = font.name + "\r Size " + std::to_string(font.size);
        if (font.style & fsBold)
            text += " Bold";
        if (font.style & fsItalic)
            text += " Italic";
        if (font.style & fsUnderline)
            text += " Underline";
        if (hasCharset)
            text += "\r " + CharsetName(font.charset) + " characters.";
    }
    return ShortText(std::move(text));
}

std::string CharsetName(int charset)
{
    switch (charset) {
    case 0: return "Ansi";
    case 1: return "Default";
    case 2: return "Symbol";
    case 77: return "Macintosh";
    case 128: return "Japanese";
    case 129: return "Korean Wansung";
    case 130: return "Korean Johab";
    case 134: return "Chinese mainland";
    case 136: return "Chinese taiwan";
    case 161: return "Greek";
    case 162: return "Turkish";
    case 163: return "Vietnamese";
    case 177: return "Hebrew";
    case 178: return "Arabic";
    case 186: return "Baltic";
    case 204: return "Cyrillic";
    case 222: return "Thai";
    case 238: return "E. Europe";
    case 255: return "OEM";
    // An unlisted code is shown as its number, so the result is never empty.
    default: return std::to_string(charset);
    }
}

bool SameFont(const TFont& a, const TFont& b)
{
    // Codes 0 and 1 count as the same set, so they do not make two otherwise equal fonts differ.
    // Every other code must match exactly.
    auto charsetKey = [](int c) { return c == 0 ? 1 : c; };
    return LowerAscii(a.name) == LowerAscii(b.name) && a.size == b.size && a.style == b.style &&
           charsetKey(a.charset) == charsetKey(b.charset);
}

// The charset is left untouched, so a font that is reused keeps the one it had.
void SetFontAttributes(const std::string& name, std::uint8_t style, int size, TFont& font)
{
    font.name = name;
    font.style = style;
    font.size = size;
}
