#include "interchange/abc_book.h"

#include <gtest/gtest.h>

namespace {

TEST(AbcBook, LinesEndAsAnySystemEndsThem)
{
    using Lines = std::vector<std::string>;
    struct Case {
        std::string text;
        Lines lines;
    } cases[] = {
        {"X:1\r\nT:A\r\nK:G\r\n", {"X:1", "T:A", "K:G"}},
        {"X:1\nT:A\nK:G\n", {"X:1", "T:A", "K:G"}},
        {"X:1\rT:A\rK:G\r", {"X:1", "T:A", "K:G"}},
        {"X:1\r\nT:A\nK:G\rabc", {"X:1", "T:A", "K:G", "abc"}},   // mixed, last line unended
        {"X:1\n\nX:2\r\r\nK:D", {"X:1", "", "X:2", "", "K:D"}},  // blank lines part the tunes
        {"\n", {""}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AbcBookLines(c.text), c.lines) << testing::PrintToString(c.text);
}

} // namespace
