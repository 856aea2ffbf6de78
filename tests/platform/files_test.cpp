#include "platform/files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "platform/paths.h"

namespace fs = std::filesystem;

namespace {

// A fresh, empty folder under the test run's data folder.
class FilesTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = platform::DataFolder() + "/files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Write(const std::string& name, const std::string& contents)
    {
        std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::size_t EntryCount() const
    {
        return std::size_t(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
    }

    std::string dir_;
};

} // namespace

TEST_F(FilesTest, FolderWritableLeavesAnExistingScratchNameAlone)
{
    const std::string keep = Write("Test0123.dmp", "user data");
    EXPECT_TRUE(platform::FolderWritable(dir_ + "/"));
    EXPECT_TRUE(platform::FolderWritable(dir_)); // without the separator too
    EXPECT_EQ(Read(keep), "user data");
    EXPECT_EQ(EntryCount(), 1u); // its own scratch file is gone again
}

TEST_F(FilesTest, FolderWritableFailsWhereNoFileCanBeMade)
{
    EXPECT_FALSE(platform::FolderWritable(dir_ + "/missing/"));
    const std::string file = Write("plain", "x");
    EXPECT_FALSE(platform::FolderWritable(file + "/")); // not a folder
}

TEST_F(FilesTest, TempFilesAreNewAndUnique)
{
    const std::string tempDir = platform::GetTempDir();
    ASSERT_FALSE(tempDir.empty());
    EXPECT_EQ(tempDir.back(), '/');
    const std::string a = platform::MakeTempFileName("SCVundo");
    const std::string b = platform::MakeTempFileName("SCVundo");
    ASSERT_FALSE(a.empty());
    EXPECT_NE(a, b);
    EXPECT_EQ(a.rfind(tempDir + "SCV", 0), 0u) << a;
    EXPECT_EQ(a.find("und"), std::string::npos); // only three characters of the prefix
    EXPECT_EQ(platform::FileSize64(a), 0);
    fs::remove(a);
    fs::remove(b);
}

TEST_F(FilesTest, FileSize64)
{
    EXPECT_EQ(platform::FileSize64(Write("five", "12345")), 5);
    EXPECT_EQ(platform::FileSize64(dir_ + "/none"), -1);
    EXPECT_EQ(platform::FileSize64(dir_), -1);
}

TEST_F(FilesTest, DetectLineEnding)
{
    struct Case {
        std::string contents;
        int style;
    };
    const Case cases[] = {
        {"a\nb", 1},   {"a\rb", 2},   {"a\r\nb", 0}, {"ab", 0},    {"ab\n", 0},
        {"a\n\rb", 0}, {"a\r\rb", 2}, {"a\n\nb", 1}, {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::DetectLineEnding(Write("f.txt", c.contents)), c.style)
            << testing::PrintToString(c.contents);
    EXPECT_EQ(platform::DetectLineEnding(dir_ + "/none"), -1);
}

TEST_F(FilesTest, ConvertLineEndings)
{
    struct Case {
        std::string before;
        int style;
        std::string after;
    };
    const Case cases[] = {
        {"a\nb\n", 1, "a\r\nb\r\n"},
        {"a\rb", 2, "a\r\nb"},
        {"a\nb", 0, "a\nb"}, // other styles leave the file alone
        {"", 1, ""},
    };
    for (const Case& c : cases) {
        const std::string path = Write("tune.abc", c.before);
        platform::ConvertLineEndings(path, c.style);
        EXPECT_EQ(Read(path), c.after) << c.style;
        EXPECT_EQ(EntryCount(), 1u); // no copy left beside it
    }
    EXPECT_THROW(platform::ConvertLineEndings(dir_ + "/none", 1), std::system_error);
    EXPECT_EQ(EntryCount(), 1u);
}

// A reader that holds part of a file takes a line at a time; a carriage
// return at the end of what it holds may still be half of a CR LF.
TEST(TextLineSpans, EachEndingAndAReturnAtTheEnd)
{
    struct Case {
        const char* text;
        std::size_t from, end, next;
        bool ended, pendingReturn;
    };
    const Case cases[] = {
        {"ab\ncd", 0, 2, 3, true, false},   {"ab\r\ncd", 0, 2, 4, true, false}, {"ab\rcd", 0, 2, 3, true, false},
        {"ab\n\rcd", 3, 3, 4, true, false}, {"ab\r", 0, 2, 3, true, true},      {"abc", 1, 3, 3, false, false},
        {"", 0, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        const platform::TextLineSpan span = platform::NextTextLine(c.text, c.from);
        EXPECT_EQ(span.end, c.end);
        EXPECT_EQ(span.next, c.next);
        EXPECT_EQ(span.ended, c.ended);
        EXPECT_EQ(span.pendingReturn, c.pendingReturn);
    }
    EXPECT_EQ(platform::TextLines("a\rb\r\nc\n\nd"), (std::vector<std::string>{"a", "b", "c", "", "d"}));
}
