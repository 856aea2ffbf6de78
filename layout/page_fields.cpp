/*
 * Fills in the codes of header and footer texts and words the page number mark.
 * PrepareHeaderFooterFields reads the score and the local clock and passes them to PageFieldsFor,
 * which takes the time as an argument and cuts the values to length. SubstituteFields puts those
 * values in place of the codes, or returns an empty text on a page the text is not meant for.
 * PageNumberMarkFor stands apart, working from the settings with its own $ and * placeholders.
 */
#include "layout/page_fields.h"
#include "platform/ascii.h"

#include "model/cp1252.h"
#include "model/time_text.h"

#include <algorithm>
#include <cctype>
#include <chrono>

// The pnstyle setting indexes this table, so its order has to stay. The page's number goes in at $
// and the last page's at *.
const char* const PageNumberStyles[PageNumberStyleCount] = {"$", "p$.", "Page $", "$ of *", "p$/*", "Page $ of *"};

namespace {
namespace fields_detail {

constexpr std::size_t MaxText = 255;

std::string Cut(std::string text, std::size_t length)
{
    if (text.size() > length)
        text.resize(length);
    return text;
}

std::string Formatted(const char* format, const std::tm& when)
{
    char buffer[64];
    // strftime returns 0 when the result does not fit, which makes an empty string here.
    const std::size_t n = std::strftime(buffer, sizeof buffer, format, &when);
    return std::string(buffer, n);
}

// The long date without a leading zero on the day, its month named in the
// user's language as far as the score's texts can hold it.
std::string LongDate(const std::tm& when)
{
    return std::to_string(when.tm_mday) + " " + MonthNameText(when, MonthForm::Full) + " "
           + std::to_string(when.tm_year + 1900);
}

std::size_t Find(const std::string& text, const std::string& code, bool anyCase)
{
    if (!anyCase)
        return text.find(code);
    const auto it = std::search(text.begin(), text.end(), code.begin(), code.end(), [](char a, char b) {
        return AsciiLower(a) == AsciiLower(b);
    });
    return it == text.end() ? std::string::npos : std::size_t(it - text.begin());
}

void ReplaceFirst(std::string& text, const std::string& code, const std::string& value, bool anyCase)
{
    const std::size_t at = Find(text, code, anyCase);
    if (at != std::string::npos)
        text.replace(at, code.size(), value);
}

// Either kind of slash ends the folder part; a path without one is taken whole.
std::string FileNamePart(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace fields_detail
} // namespace

TPageFields PageFieldsFor(int page, const std::string& path, int lastPage, const std::tm& now)
{
    using namespace fields_detail;
    TPageFields f;
    f.page = page;
    // The file's name is the system's, in UTF-8; the fields are score
    // texts.
    f.fileName = Cut(Utf8ToCp1252(FileNamePart(path)), 32);
    // Converted before it is cut, so the limit counts single-byte characters and cannot split a
    // UTF-8 sequence.
    f.fullPath = Cut(Utf8ToCp1252(path), 144);
    f.longDate = Cut(LongDate(now), 32);
    f.shortDate = Cut(Formatted("%d/%m/%Y", now), 16);
    f.time = Cut(Formatted("%H:%M", now), 16);
    f.lastPage = Cut(std::to_string(lastPage), 7);
    return f;
}

TPageFields PrepareHeaderFooterFields(const Score& score, int page)
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    // The last page's printed number: ten pages starting at 5 end at 14.
    return PageFieldsFor(page, score.ScoreFileName, int(score.PageCount) + int(score.ScoreSettings.startpage) - 1, local);
}

std::string SubstituteFields(const std::string& text, const TPageFields& fields)
{
    using namespace fields_detail;
    std::string out = Cut(text, MaxText);
    const std::string page = std::to_string(fields.page);
    ReplaceFirst(out, "@P", page, true);
    ReplaceFirst(out, "@F", fields.fullPath, true);
    ReplaceFirst(out, "@N", fields.fileName, true);
    // Case alone tells the long date from the short one, so these two codes are matched exactly.
    ReplaceFirst(out, "@D", fields.longDate, false);
    ReplaceFirst(out, "@d", fields.shortDate, false);
    ReplaceFirst(out, "@T", fields.time, true);
    ReplaceFirst(out, "[partname]", "", true);
    ReplaceFirst(out, "@L", fields.lastPage, true);

    // Looked up before the replacements below, which remove the codes from the text.
    const bool even = out.find("@2") != std::string::npos;
    const bool oddAfterFirst = out.find("@3") != std::string::npos;
    const bool odd = out.find("@1") != std::string::npos;
    ReplaceFirst(out, "@1", page, false);
    ReplaceFirst(out, "@3", page, false);
    ReplaceFirst(out, "@2", page, false);

    const bool evenPage = fields.page % 2 == 0;
    // @1 keeps a text to odd pages, @3 to odd pages after the first and @2 to even pages, so "@3"
    // gives nothing on page 1 and "3" on page 3. A text with both @1 and @2 comes out empty on
    // every page.
    if (((odd || oddAfterFirst) && evenPage) || (oddAfterFirst && fields.page == 1) || (even && !evenPage))
        return {};
    // The values put in can be longer than their codes, so the limit is applied again.
    return Cut(out, MaxText);
}

TPageNumberMark PageNumberMarkFor(const TScoreSettings& settings, int page, int pageCount)
{
    TPageNumberMark mark;
    if (!settings.withpn || (page == 1 && !settings.pnpg1))
        return mark;
    mark.shown = true;
    const int first = settings.startpage;
    // A style number beyond the table falls back to the bare number.
    std::string text = PageNumberStyles[settings.pnstyle < PageNumberStyleCount ? settings.pnstyle : 0];
    if (const std::size_t at = text.find('$'); at != std::string::npos)
        text.replace(at, 1, std::to_string(first + page - 1));
    // With startpage 5, page 2 of 10 in the last style reads "Page 6 of 14".
    if (const std::size_t at = text.find('*'); at != std::string::npos)
        text.replace(at, 1, std::to_string(pageCount + first - 1));
    mark.text = text;
    // One setting holds both choices: pnpos = 4 gives horizontal place 1, not at the top.
    mark.horizontal = settings.pnpos % 3;
    mark.top = settings.pnpos < 3;
    // On even pages places 0 and 2 swap and 1 stays. The test uses the page counted from 1, not
    // the printed number, so startpage does not affect it.
    if (page % 2 == 0 && settings.pnalt)
        mark.horizontal = 2 - mark.horizontal;
    return mark;
}
