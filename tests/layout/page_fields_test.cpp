// Header and footer fields filled page by page, and the automatic page
// number's text and place.

#include "layout/page_fields.h"

#include "model/score.h"
#include "support/test_locale.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::tm Now()
{
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 3;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_wday = 4;
    return t;
}

TPageFields Page(int page, int lastPage = 5) { return PageFieldsFor(page, "/scores/Sonatina.scv", lastPage, Now()); }

struct FieldCase {
    const char* text;
    int page;
    const char* expected;
};

TEST(PageFieldsTest, CodesAreReplacedByThePagesValues)
{
    const FieldCase cases[] = {
        {"Page @P of @L", 3, "Page 3 of 5"},
        {"page @p", 2, "page 2"},                      // any case
        {"@P and @P", 4, "4 and @P"},                  // the first only
        {"@N", 1, "Sonatina.scv"},
        {"@f", 1, "/scores/Sonatina.scv"},
        {"@D", 1, "3 December 2026"},
        {"@d", 1, "03/12/2026"},                       // not the long date
        {"at @t", 1, "at 09:05"},
        {"Flute [PartName]", 1, "Flute "},
        {"no codes", 7, "no codes"},
    };
    for (const FieldCase& c : cases)
        EXPECT_EQ(SubstituteFields(c.text, Page(c.page)), c.expected) << c.text << " on page " << c.page;
}

TEST(PageFieldsTest, OddAndEvenCodesKeepTheTextToTheirPages)
{
    const FieldCase cases[] = {
        {"@3", 1, ""},   {"@3", 2, ""},   {"@3", 3, "3"},  {"@3", 4, ""}, {"@3", 5, "5"},
        {"@1", 1, "1"},  {"@1", 2, ""},   {"@1", 7, "7"},
        {"@2", 1, ""},   {"@2", 2, "2"},
        {"Sonatina - @2", 3, ""},          // the rest of the text goes with it
        {"Sonatina - @2", 4, "Sonatina - 4"},
    };
    for (const FieldCase& c : cases)
        EXPECT_EQ(SubstituteFields(c.text, Page(c.page)), c.expected) << c.text << " on page " << c.page;
}

TEST(PageFieldsTest, FieldsAreCutToTheirLengths)
{
    const std::string folder(200, 'f');
    const TPageFields f = PageFieldsFor(12, "/" + folder + "/" + std::string(40, 'n'), 1234567890, Now());
    EXPECT_EQ(f.fullPath.size(), 144u);
    EXPECT_EQ(f.fileName, std::string(32, 'n'));
    EXPECT_EQ(f.lastPage, "1234567");
    EXPECT_EQ(SubstituteFields(std::string(300, 'x'), f).size(), 255u);
    // A file name that has not been given fills nothing.
    EXPECT_EQ(SubstituteFields("[@N]", PageFieldsFor(1, "", 1, Now())), "[]");
}

// The fields are score texts, in code page 1252: the month is named in the
// user's language as far as the code page holds its name, else in English,
// and the file's name (the system's, in UTF-8) is converted.
TEST(PageFieldsTest, DatesAndFileNamesAreScoreTexts)
{
    struct Case {
        const char* locale;
        const char* longDate;
    };
    const Case cases[] = {
        {"C", "3 December 2026"},
        {"fr_FR.UTF-8", "3 d\xE9" "cembre 2026"},
        {"fr_FR.ISO-8859-1", "3 d\xE9" "cembre 2026"},
        {"de_DE.UTF-8", "3 Dezember 2026"},
        {"ja_JP.UTF-8", "3 December 2026"},   // the code page has no "12月"
    };
    int tried = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        const InLocale locale(c.locale);
        if (!locale.Missing().empty())
            continue;
        ++tried;
        const TPageFields f = PageFieldsFor(1, "/partitions/\xC3\x89l\xC3\xA9gie \xE6\x9B\xB2.scv", 5, Now());
        EXPECT_EQ(f.longDate, c.longDate);
        EXPECT_EQ(f.fileName, "\xC9l\xE9gie ?.scv");
        EXPECT_EQ(f.fullPath, "/partitions/\xC9l\xE9gie ?.scv");
    }
    if (tried < 2)
        GTEST_SKIP() << "no locale but C could be had here";
}

struct NumberCase {
    int style;
    int pos;
    bool alternate;
    bool pageOne;
    int first;
    int page;
    bool shown;
    int horizontal;
    bool top;
    const char* text;
};

TEST(PageFieldsTest, PageNumberTextAndPlace)
{
    const NumberCase cases[] = {
        {0, 0, false, true, 1, 1, true, 0, true, "1"},
        {1, 1, false, true, 1, 2, true, 1, true, "p2."},
        {2, 5, false, true, 1, 3, true, 2, false, "Page 3"},
        {3, 4, false, true, 10, 1, true, 1, false, "10 of 14"},
        {4, 3, false, true, 1, 2, true, 0, false, "p2/5"},
        {5, 2, true, true, 1, 2, true, 0, true, "Page 2 of 5"},   // mirrored on an even page
        {5, 2, true, true, 1, 3, true, 2, true, "Page 3 of 5"},
        {0, 0, false, false, 1, 1, false, 0, true, ""},           // page 1 left bare
        {0, 0, false, false, 1, 2, true, 0, true, "2"},
    };
    for (const NumberCase& c : cases) {
        TScoreSettings s;
        s.withpn = true;
        s.pnstyle = std::uint8_t(c.style);
        s.pnpos = std::uint8_t(c.pos);
        s.pnalt = c.alternate;
        s.pnpg1 = c.pageOne;
        s.startpage = std::uint16_t(c.first);
        const TPageNumberMark mark = PageNumberMarkFor(s, c.page, 5);
        SCOPED_TRACE(testing::Message() << "style " << c.style << " page " << c.page);
        EXPECT_EQ(mark.shown, c.shown);
        if (!c.shown)
            continue;
        EXPECT_EQ(mark.text, c.text);
        EXPECT_EQ(mark.horizontal, c.horizontal);
        EXPECT_EQ(mark.top, c.top);
    }
    TScoreSettings off;
    off.pnpg1 = true;
    EXPECT_FALSE(PageNumberMarkFor(off, 2, 5).shown);
}

} // namespace
