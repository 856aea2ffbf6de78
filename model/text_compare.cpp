/*
 * Compares texts without copying them: blanks are trimmed by narrowing the views, then letters are
 * matched one by one.
 */
#include "model/text_compare.h"

namespace {

std::string_view TrimmedBlanks(std::string_view t)
{
    while (!t.empty() && t.front() == ' ')
        t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ')
        t.remove_suffix(1);
    return t;
}

char LowerAscii(char c)
{
    // Bytes outside A-Z pass unchanged, so accented letters must match exactly, whatever the
    // locale.
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

} // namespace

bool SameTextIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

bool SameTextTrimmed(std::string_view a, std::string_view b)
{
    return SameTextIgnoringCase(TrimmedBlanks(a), TrimmedBlanks(b));
}
