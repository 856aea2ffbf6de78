/*
 * Small string helpers: cutting tokens off the front of a text, trimming, padding, joining lists,
 * replacing characters and making names fit for files. Character sets are ByteSets indexed by the
 * unsigned byte value, and IsIn does that cast for the rest. The token functions consume their
 * argument, so a caller can call them again on what remains, while many of the others leave the
 * argument alone and return a new string. Many results pass through ShortText before they are
 * handed back. Case changes touch only a to z.
 */
#include "model/text_utils.h"
#include "model/text_replace.h"

#include "model/utilities.h"

namespace {

// The cast keeps bytes from 128 up from turning into huge indexes where char is signed.
bool IsIn(const ByteSet& set, char c)
{
    return set.test(static_cast<unsigned char>(c));
}

char UpperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

std::size_t SkipDelimiters(const std::string& text, std::size_t i, const ByteSet& delimiters)
{
    while (i < text.size() && IsIn(delimiters, text[i]))
        ++i;
    return i;
}

} // namespace

ByteSet MakeCharSet(std::string_view chars)
{
    ByteSet set;
    for (char c : chars)
        set.set(static_cast<unsigned char>(c));
    return set;
}

// Delimiters are skipped before and after the token, so what remains starts at the next token.
// With blank and comma as delimiters, "  a, b" returns "a" and leaves "b". A text of delimiters
// only returns an empty token and is left empty.
std::string ExtractToken(std::string& text, const ByteSet& delimiters)
{
    std::size_t start = SkipDelimiters(text, 0, delimiters);
    std::size_t end = start;
    while (end < text.size() && !IsIn(delimiters, text[end]))
        ++end;
    std::string token = text.substr(start, end - start);
    text = ShortText(text.substr(SkipDelimiters(text, end, delimiters)));
    return ShortText(std::move(token));
}

// Between quotes, delimiters are ordinary characters and a doubled quote stands for one: "a
// ""b""", c with blank and comma as delimiters gives a "b" and leaves c. If the closing quote is
// absent, the token runs to the end of the text.
std::string ExtractQuotedToken(std::string& text, const ByteSet& delimiters)
{
    std::size_t i = SkipDelimiters(text, 0, delimiters);
    // Nothing has been removed from the text yet, so ExtractToken can start over on it.
    if (i >= text.size() || text[i] != '"')
        return ExtractToken(text, delimiters);
    std::string token;
    ++i;
    while (i < text.size()) {
        char c = text[i++];
        if (c != '"') {
            token += c;
        } else if (i < text.size() && text[i] == '"') {
            token += '"';
            ++i;
        } else {
            break;
        }
    }
    text = ShortText(text.substr(SkipDelimiters(text, i, delimiters)));
    return ShortText(std::move(token));
}

std::string ExtractWord(std::string& text)
{
    static const ByteSet kBlank = MakeCharSet(" ");
    return ExtractToken(text, kBlank);
}

// Removes one delimiter at most, however many the text ends with.
std::string DropTrailingDelimiter(const std::string& text, const ByteSet& delimiters)
{
    if (!text.empty() && IsIn(delimiters, text.back()))
        return ShortText(text.substr(0, text.size() - 1));
    return ShortText(text);
}

void DeleteLastChar(std::string& text)
{
    if (!text.empty())
        text.pop_back();
    text = ShortText(std::move(text));
}

void RemoveChar(char c, std::string& text)
{
    std::erase(text, c);
    text = ShortText(std::move(text));
}

std::string RemoveBlanks(const std::string& text)
{
    std::string result = text;
    RemoveChar(' ', result);
    return result;
}

std::string RemoveAmpersands(const std::string& text)
{
    std::string result = text;
    RemoveChar('&', result);
    return result;
}

// Only the blank counts here; tabs and other control characters stay, unlike in UpperTrim. The
// second loop stops at first, so a text of blanks gives an empty string rather than a negative
// length.
std::string TrimBlanks(const std::string& text, bool leading, bool trailing)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    if (leading)
        while (first < last && text[first] == ' ')
            ++first;
    if (trailing)
        while (last > first && text[last - 1] == ' ')
            --last;
    return ShortText(text.substr(first, last - first));
}

std::string UpperTrim(const std::string& text)
{
    // Everything up to code 32 counts as space, including the text space 30. Without the cast,
    // bytes from 128 up would be negative where char is signed and be trimmed too.
    auto isSpace = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && isSpace(text[first]))
        ++first;
    while (last > first && isSpace(text[last - 1]))
        --last;
    std::string result = text.substr(first, last - first);
    for (char& c : result)
        c = UpperAscii(c);
    return ShortText(std::move(result));
}

std::string CapitaliseFirst(const std::string& text)
{
    std::string result = ShortText(text);
    if (!result.empty())
        result[0] = UpperAscii(result[0]);
    return result;
}

std::string PadOrTruncate(const std::string& text, char fill, int width)
{
    // A negative width counts as 0. Comparing sizes before subtracting keeps w - text.size() from
    // wrapping round.
    std::size_t w = width > 0 ? std::size_t(width) : 0;
    std::string result = text.size() > w ? text.substr(0, w) : text + std::string(w - text.size(), fill);
    return ShortText(std::move(result));
}

std::string RightStr(const std::string& text, int n)
{
    if (n <= 0)
        return {};
    // Limited to the text's length, so asking for more than there is returns the whole text.
    std::size_t count = std::size_t(n) < text.size() ? std::size_t(n) : text.size();
    return ShortText(text.substr(text.size() - count));
}

std::string AppendCharOnce(const std::string& text, char c)
{
    if (!text.empty() && text.back() == c)
        return ShortText(text);
    return ShortText(text + c);
}

// The separator depends on the text alone: an empty text takes the item as it is, while an empty
// item still adds ", " to a text that has something in it.
void AppendWithComma(std::string& text, const std::string& item)
{
    text = ShortText(text.empty() ? item : text + ", " + item);
}

void AppendListItem(std::string& text, const std::string& item)
{
    text = ShortText(text.empty() ? item : text + "," + item);
}

// Returns the zero character when the text is empty or all blanks, so callers can tell that from a
// real character.
char FirstNonBlank(const std::string& text)
{
    for (char c : text)
        if (c != ' ')
            return c;
    return '\0';
}

char LastChar(const std::string& text)
{
    return text.empty() ? '\0' : text.back();
}

bool HasCharOutsideSet(const std::string& text, const ByteSet& set)
{
    for (char c : text)
        if (!IsIn(set, c))
            return true;
    return false;
}

std::string ReplaceCharsWithDash(const std::string& text, const ByteSet& set)
{
    std::string result = ShortText(text);
    for (char& c : result)
        if (IsIn(set, c))
            c = '-';
    return result;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to)
{
    // An empty search text is found at every position, so the loop below would have no end.
    if (from.empty())
        return;
    // The search goes on behind the inserted text, so "a" to "aa" turns "aba" into "aabaa" and
    // stops. Characters that a deletion brings together are not matched across the join: removing
    // "ab" from "aabb" leaves "ab".
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::string HardSpacesToSpaces(const std::string& text)
{
    constexpr char HardSpace = 30;
    std::string result = ShortText(text);
    for (char& c : result)
        if (c == HardSpace)
            c = ' ';
    return result;
}

// Blanks and tabs are dropped wherever they stand, so "To Coda" equals "TOCODA". Accented letters
// must match in case, as UpperAscii leaves them alone.
bool SameIgnoringBlanks(const std::string& a, const std::string& b)
{
    auto squeeze = [](const std::string& s) {
        std::string out;
        for (char c : s)
            if (c != ' ' && c != '\t')
                out += UpperAscii(c);
        return out;
    };
    return squeeze(a) == squeeze(b);
}

std::string FoldAccents(const std::string& text)
{
    // Codes 192 to 255; a blank stands for letters with no plain equivalent.
    static constexpr char kFold[65] =
        "AAAAAA CEEEEIIII"  // 192-207
        "DNOOOOO  UUUUY b"  // 208-223
        "aaaaaa ceeeeiiii"  // 224-239
        "onooooo  uuuuypy"; // 240-255
    std::string result = ShortText(text);
    for (char& c : result) {
        unsigned char u = static_cast<unsigned char>(c);
        // One character replaces one, so the length stays the same. Code 233 reads entry 41, an
        // "e"; codes below 192 are left as they are, and 255 reads entry 63, the last before the
        // terminator.
        if (u >= 192)
            c = kFold[u - 192];
    }
    return result;
}

namespace {

// A letter of Windows-1252 beyond ASCII: the accented capitals and small
// letters (but the signs for times and division among them), and the
// caron, ligature and diaeresis letters of 0x8A..0x9F.
bool IsCodePageLetter(unsigned char c)
{
    if (c >= 0xC0)
        return c != 0xD7 && c != 0xF7;
    switch (c) {
    case 0x8A: case 0x8C: case 0x8E: case 0x9A: case 0x9C: case 0x9E: case 0x9F: return true;
    default: return false;
    }
}

} // namespace

bool SanitiseName(std::string& name, bool keepTitleCharacters)
{
    std::string trimmed = name;
    std::size_t first = 0;
    std::size_t last = trimmed.size();
    while (first < last && static_cast<unsigned char>(trimmed[first]) <= ' ')
        ++first;
    while (last > first && static_cast<unsigned char>(trimmed[last - 1]) <= ' ')
        --last;
    // Kept apart from result, because the return value compares the finished name with this
    // trimmed form.
    trimmed = ShortText(trimmed.substr(first, last - first));

    std::string result = trimmed;
    while (!result.empty() && result.front() == '"')
        result.erase(0, 1);
    while (!result.empty() && result.back() == '"')
        result.pop_back();
    if (result.empty())
        result = "NO NAME";

    // Each character is replaced by exactly one other, so k stays the position in the name. "St.
    // 1/2" becomes "St$ 1_2", or "St. 1_2" when title characters are kept; a leading full stop
    // becomes "$" either way.
    for (std::size_t k = 0; k < result.size(); ++k) {
        char& c = result[k];
        // A title's full stops stay, but for a first one, which would hide
        // the file.
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
                    || (keepTitleCharacters
                        && (IsCodePageLetter(static_cast<unsigned char>(c)) || c == '\'' || c == ',' || c == '('
                            || c == ')' || c == '"' || (c == '.' && k > 0)));
        if (keep)
            continue;
        switch (c) {
        // These are allowed in any name and stay as they are.
        case ' ': case '#': case '$': case '&': case '-': case '_':
            break;
        case '"': case '%': case '\'': case '^':
            c = '#';
            break;
        case '*': case '.': case ':': case ';': case '?':
            c = '$';
            break;
        case '/': case '\\': case '|':
            c = '_';
            break;
        case '<': case '>':
            c = '-';
            break;
        default:
            c = '!';
            break;
        }
    }
    name = result;
    return result == trimmed;
}

// Zero takes the plural too, as in "0 staves".
std::string PluralSuffix(int count)
{
    return count == 1 ? "" : "s";
}

std::string BoolText(bool value)
{
    return value ? "True" : "False";
}

std::string BoolLetter(bool value)
{
    return value ? "T" : "F";
}
