/*
 * Feeds small ABC books to the functions that read them and compares the results exactly, first on
 * lines held in memory and then on files. The table tests run each case through one call and print
 * its label or input on failure. Tune ranges found in a book are used to cut out its lines, and
 * the entries of the title list are checked against the indices of those same ranges. The file
 * tests work in folders of their own under the system's temporary directory and remove them at the
 * end.
 */
#include "interchange/abc_book.h"

#include "support/refused_inputs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// A line ends at CR LF, at LF or at a CR alone. In "X:2\r\r\nK:D" the first CR ends X:2 and the CR
// LF after it ends an empty line. An ending after the last line adds no further line, so "\n" is
// one empty line and the empty text none.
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

namespace {

using Lines = std::vector<std::string>;

// Three tunes, the second with a subtitle and a comment after its number,
// and a title before any X: line.
const Lines ThreeTunes = {
    "T:Book of tunes", "% a comment", "X:1", "T:The Kesh", "M:6/8", "K:G", "GAG GAB|",
    "", "X: 2\t% jigs", "T:Morrison's", "T:Jig", "K:Edor", "EBB B2A|",
    "", "x:3", "t:Caf\\'e Lost", "K:D", "d2fd|",
};

// An entry is the number of the tune, a colon, a space and the title as it stands, so "T: Two"
// lists with two spaces. Titles before any X: line get the number 0, and a backslash before a
// comment joins the next line to the title.
TEST(AbcBook, TheTuneListHasAnEntryForEveryTitleLine)
{
    struct Case {
        const char* what;
        Lines lines;
        Lines list;
        // Counts the X: lines with a readable number, not the titles: X:1 without a title and X:2
        // with one give 2, while X:4 followed by X:four gives 1.
        int tunes;
    } cases[] = {
        {"numbered tunes, a subtitle and a title before any tune", ThreeTunes,
         {"0: Book of tunes", "1: The Kesh", "2: Morrison's", "2: Jig", "3: Caf\xE9 Lost"}, 3},
        {"a comment and a continued title", {"X:5", "T:Reel % after the title", "T:new fea\\\t% between", "tures"},
         {"5: Reel", "5: new features"}, 1},
        {"a tune without a title counts but lists nothing", {"X:1", "K:C", "X:2", "T: Two"}, {"2:  Two"}, 2},
        {"an unreadable number keeps the one before", {"X:4", "K:C", "X:four", "T:After"}, {"4: After"}, 1},
        {"no titles at all", {"X:1", "abc|"}, {}, 1},
        {"a long title is kept whole", {"X:9", "T:" + std::string(400, 'w')}, {"9: " + std::string(400, 'w')}, 1},
        {"an empty book", {}, {}, 0},
    };
    for (const Case& c : cases) {
        // Starts at a value that no case expects, so a call that leaves the count unset fails even
        // for the empty book, which expects 0.
        int tunes = -1;
        EXPECT_EQ(ReadAbcTuneList(c.lines, tunes), c.list) << c.what;
        EXPECT_EQ(tunes, c.tunes) << c.what;
    }
}

// Books are UTF-8 unless they name another character set; the program's
// texts are in its code page.
TEST(AbcBook, TheBooksCharacterSetIsDecodedIntoTheCodePage)
{
    struct Case {
        const char* what;
        Lines book;
        // The three bytes of a character the code page lacks become a single question mark. In a
        // book that names Latin-1 the bytes C3 A4 stay two characters, although they would also be
        // valid UTF-8.
        Lines decoded;
    } cases[] = {
        {"UTF-8 by default", {"X:1", "T:W\xC3\xA4r \xC3\x86sop", "C:\xE6\x9D\x8E"}, {"X:1", "T:W\xE4r \xC6sop", "C:?"}},
        {"UTF-8 named", {"I:abc-charset UTF-8", "T:W\xC3\xA4r"}, {"I:abc-charset UTF-8", "T:W\xE4r"}},
        {"Latin-1 named", {"%%abc-charset iso-8859-1 % old book", "T:W\xE4r \xC3\xA4"},
         {"%%abc-charset iso-8859-1 % old book", "T:W\xE4r \xC3\xA4"}},
        {"Latin-1 unnamed: bytes that are no UTF-8 stay", {"T:W\xE4r"}, {"T:W\xE4r"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AbcBookInCodePage(c.book), c.decoded) << c.what;
}

TEST(AbcBook, ATuneRunsFromItsNumberLineToTheNextTune)
{
    struct Case {
        // The number is passed as text and may have a space before it: " 3" finds the tune that
        // begins with x:3. A number the book lacks gives no lines.
        const char* number;
        Lines text;
    } cases[] = {
        {"2", {"X: 2\t% jigs", "T:Morrison's", "T:Jig", "K:Edor", "EBB B2A|", ""}},
        {" 3", {"x:3", "t:Caf\\'e Lost", "K:D", "d2fd|"}},   // last tune, either case
        {"1", {"X:1", "T:The Kesh", "M:6/8", "K:G", "GAG GAB|", ""}},
        {"7", {}},
        // The whole book without its number lines.
        {"0", {"T:Book of tunes", "% a comment", "T:The Kesh", "M:6/8", "K:G", "GAG GAB|", "", "T:Morrison's",
               "T:Jig", "K:Edor", "EBB B2A|", "", "t:Caf\\'e Lost", "K:D", "d2fd|"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AbcTuneText(ThreeTunes, c.number), c.text) << "tune " << c.number;
}

// Every block that begins with an X: line is a tune of its own, whatever
// its number: books exported from tune sites number every tune 1.
TEST(AbcBook, EachNumberLineBeginsATuneOfItsOwn)
{
    // No empty line stands before "x: 1", so only the number line can part it from the second
    // tune. That third tune has no title, which leaves a gap in the entries checked below.
    const Lines book = {"T:Book", "X:1", "T:First", "K:G", "GABc|", "", "X:1", "T:Second", "T:Sub", "K:D",
                        "DEFG|", "x: 1", "K:A", "X:7", "T:Seventh"};
    const std::vector<AbcBookTune> tunes = AbcBookTunes(book);
    ASSERT_EQ(tunes.size(), 4u);
    EXPECT_EQ(AbcBookTuneLines(book, tunes[0]), (Lines{"X:1", "T:First", "K:G", "GABc|", ""}));
    EXPECT_EQ(AbcBookTuneLines(book, tunes[1]), (Lines{"X:1", "T:Second", "T:Sub", "K:D", "DEFG|"}));
    EXPECT_EQ(AbcBookTuneLines(book, tunes[2]), (Lines{"x: 1", "K:A"}));
    EXPECT_EQ(AbcBookTuneLines(book, tunes[3]), (Lines{"X:7", "T:Seventh"}));
    EXPECT_EQ(tunes[2].number, "1");
    EXPECT_EQ(tunes[3].number, "7");

    // The list's entries name the tune they import: a subtitle its own
    // tune's, the book's title before any tune none.
    int count = 0;
    const std::vector<AbcTuneEntry> entries = ReadAbcTuneEntries(book, count);
    std::vector<std::pair<std::string, int>> seen;
    for (const AbcTuneEntry& e : entries)
        seen.emplace_back(e.text, e.tune);
    // The second value is an index into the tunes found above, not an X: number. Seventh is at 3
    // because the untitled tune keeps index 2, and both tunes numbered 1 stay apart as 0 and 1.
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{
                        {"0: Book", -1}, {"1: First", 0}, {"1: Second", 1}, {"1: Sub", 1}, {"7: Seventh", 3}}));
    EXPECT_EQ(count, 4);
}

TEST(AbcBook, ABookFileIsReadWithoutBeingChanged)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "abc_book_test";
    std::filesystem::create_directories(folder);
    const std::string book = (folder / "book.abc").string();
    const std::string bytes = "X:1\nT:Unix\nK:C\nCDE|\n";
    {
        // Binary mode keeps the LF endings as written, and the end of the block closes the stream,
        // so the bytes are in the file before it is read.
        std::ofstream out(book, std::ios::binary);
        out << bytes;
    }
    std::string error;
    EXPECT_EQ(ReadAbcBookFile(book, error), (Lines{"X:1", "T:Unix", "K:C", "CDE|"}));
    std::ifstream in(book, std::ios::binary);
    std::ostringstream after;
    after << in.rdbuf();
    EXPECT_EQ(after.str(), bytes);

    EXPECT_EQ(ReadAbcBookFile((folder / "missing.abc").string(), error), std::nullopt);
    EXPECT_EQ(ReadAbcBookFile(folder.string(), error), std::nullopt);
    std::filesystem::remove_all(folder);
}

TEST(AbcBook, PipesDevicesFoldersAndHugeFilesAreRefusedByName)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "abc_book_refused";
    std::filesystem::remove_all(folder);
    const RefusedInputs bad(folder, ".abc", AbcBookSizeLimit);
    for (const RefusedInput& input : bad.inputs()) {
        SCOPED_TRACE(input.what);
        // The lambda is true only if no lines come back and the message holds both the path of the
        // input and the words that it was not read.
        EXPECT_EQ(RunRefusal([&] {
                      std::string error;
                      return !ReadAbcBookFile(input.path, error) && error.find(input.path) != std::string::npos &&
                             error.find("it was not read") != std::string::npos;
                  }),
                  "refused");
    }
    std::filesystem::remove_all(folder);
}

} // namespace
