#include "platform/files.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"
#include "support/file_size_limit.h"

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

// The test says why a folder cannot be written, so that a full disk is not
// taken for a folder the user may not write to.
TEST_F(FilesTest, FolderWriteErrorSaysWhy)
{
    const std::string file = Write("plain", "x");
    struct Case {
        const char* what;
        std::string folder;
        int error;
    };
    const Case cases[] = {
        {"writable", dir_, 0},
        {"missing", dir_ + "/missing", ENOENT},
        {"not a folder", file, ENOTDIR},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::FolderWriteError(c.folder), c.error) << c.what;
    {
        // A limit on the size of the files this process writes.
        FileSizeLimit limit(100);
        EXPECT_EQ(platform::FolderWriteError(dir_), EFBIG);
    }
    EXPECT_EQ(EntryCount(), 1u);

    const std::pair<int, bool> room[] = {{ENOSPC, true}, {EDQUOT, true}, {EACCES, false}, {EROFS, false},
                                         {EFBIG, false}, {0, false}};
    for (const auto& [error, noRoom] : room)
        EXPECT_EQ(platform::NoRoomError(error), noRoom) << error;
}

// A version of a file is told from the next one however it was written:
// in place, or replaced whole with the same size and time.
TEST_F(FilesTest, AFileVersionChangesWithEveryWrite)
{
    const std::string path = Write("song.scv", "first");
    const platform::FileVersion first = platform::VersionOf(path);
    EXPECT_TRUE(first.exists);
    EXPECT_EQ(first.size, 5);
    EXPECT_EQ(platform::VersionOf(path), first);

    // Rewritten in place, longer.
    Write("song.scv", "second");
    const platform::FileVersion second = platform::VersionOf(path);
    EXPECT_NE(second, first);

    // Replaced by a file of the same size given the same time.
    const std::string other = Write("other", "SECOND");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    const timespec times[2] = {info.st_atim, info.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, other.c_str(), times, 0), 0);
    ASSERT_EQ(::rename(other.c_str(), path.c_str()), 0);
    const platform::FileVersion replaced = platform::VersionOf(path);
    EXPECT_EQ(replaced.size, second.size);
    EXPECT_EQ(replaced.changedNanoseconds, second.changedNanoseconds);
    EXPECT_NE(replaced, second);

    // A link leads to the file's version; no file, no version.
    ASSERT_EQ(::symlink(path.c_str(), (dir_ + "/link.scv").c_str()), 0);
    EXPECT_EQ(platform::VersionOf(dir_ + "/link.scv"), replaced);
    EXPECT_EQ(platform::VersionOf(dir_ + "/missing.scv"), platform::FileVersion{});
}

// Temporary files go to the program's own folder in the runtime folder,
// never to the folder every user shares, under names made for them alone.
TEST_F(FilesTest, TempFilesAreNewAndUniqueInTheProgramsOwnFolder)
{
    const std::string tempDir = platform::GetTempDir();
    ASSERT_FALSE(tempDir.empty());
    EXPECT_EQ(tempDir.back(), '/');
    std::string error;
    const std::string folder = platform::PrivateTempFolder(error);
    ASSERT_EQ(folder, std::string(std::getenv("XDG_RUNTIME_DIR")) + "/Scorvane 6") << error;
    EXPECT_EQ(fs::symlink_status(folder).permissions() & fs::perms::mask, fs::perms::owner_all);
    const std::string a = platform::MakeTempFileName("SCVundo", "", error);
    const std::string b = platform::MakeTempFileName("SCVundo", ".MID", error);
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(a.rfind(folder + "/SCV", 0), 0u) << a;
    EXPECT_EQ(a.find("und"), std::string::npos); // only three characters of the prefix
    EXPECT_EQ(fs::path(b).extension(), ".MID");
    EXPECT_EQ(fs::path(b).stem().string().size(), 9u);
    EXPECT_EQ(platform::FileSize64(a), 0);
    EXPECT_EQ(fs::status(a).permissions() & fs::perms::mask, fs::perms::owner_read | fs::perms::owner_write);
    fs::remove(a);
    fs::remove(b);
}

// Without a runtime folder of the user's own the temporaries go to the data
// folder; a folder of the program's name that is not the program's own is
// refused by name, and nothing is made in it.
TEST_F(FilesTest, APrivateFolderThatIsNotPrivateIsRefused)
{
    const std::string runtimeSaved = std::getenv("XDG_RUNTIME_DIR");
    const std::string dataSaved = std::getenv("SCORVANE_DATA_DIR");
    const fs::path runtime = fs::path(dir_) / "runtime";
    const fs::path own = runtime / "Scorvane 6";
    const fs::path elsewhere = fs::path(dir_) / "elsewhere";
    fs::create_directories(elsewhere);
    const auto privateFolder = [](std::string& error) {
        error.clear();
        return platform::PrivateTempFolder(error);
    };
    struct Case {
        const char* what;
        std::function<void()> make;
        bool used;
    } cases[] = {
        {"missing: made", [] {}, true},
        {"this user's, mode 0700", [&] { fs::create_directory(own, runtime); }, true},
        {"a link to a folder of this user's",
         [&] { fs::create_directory_symlink(elsewhere, own); }, false},
        {"open to the group and others",
         [&] {
             fs::create_directory(own);
             fs::permissions(own, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all);
         },
         false},
        {"a file", [&] { std::ofstream(own) << "x"; }, false},
        {"another user's",
         [&] {
             fs::create_directory(own);
             fs::permissions(own, fs::perms::owner_all, fs::perm_options::replace);
             if (::chown(own.c_str(), ::geteuid() == 0 ? 65534 : ::geteuid(), -1) != 0)
                 std::abort();
         },
         ::geteuid() != 0},
    };
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    for (const Case& c : cases) {
        fs::remove_all(runtime);
        fs::create_directory(runtime);
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
        c.make();
        std::string error;
        const std::string folder = privateFolder(error);
        std::string file = platform::MakeTempFileName("SVP", ".MID", error);
        if (c.used) {
            EXPECT_EQ(folder, own.string()) << c.what << ": " << error;
            EXPECT_EQ(fs::symlink_status(own).permissions() & fs::perms::mask, fs::perms::owner_all) << c.what;
            EXPECT_EQ(fs::path(file).parent_path(), own) << c.what;
        } else {
            EXPECT_EQ(folder, "") << c.what;
            EXPECT_EQ(file, "") << c.what;
            EXPECT_NE(error.find(own.string()), std::string::npos) << c.what << ": " << error;
        }
        EXPECT_TRUE(fs::is_empty(elsewhere)) << c.what;
    }
    // A runtime folder others may write to is passed over for the data folder.
    fs::remove_all(runtime);
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms::all, fs::perm_options::replace);
    setenv("SCORVANE_DATA_DIR", elsewhere.c_str(), 1);
    std::string error;
    EXPECT_EQ(privateFolder(error), (elsewhere / "Temporary").string()) << error;
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(privateFolder(error), (elsewhere / "Temporary").string()) << error;
    // A data folder that cannot be made is named, with what stopped it.
    const fs::path underAFile = fs::path(dir_) / "a file" / "data";
    std::ofstream(underAFile.parent_path()) << "x";
    setenv("SCORVANE_DATA_DIR", underAFile.c_str(), 1);
    EXPECT_EQ(privateFolder(error), "");
    EXPECT_NE(error.find(underAFile.string()), std::string::npos) << error;
    EXPECT_NE(error.find(std::strerror(ENOTDIR)), std::string::npos) << error;
    setenv("XDG_RUNTIME_DIR", runtimeSaved.c_str(), 1);
    setenv("SCORVANE_DATA_DIR", dataSaved.c_str(), 1);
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

TEST(TextLineSpans, EndingsAnywhereInLongLinesAmongLookAlikeBytes)
{
    // Lines are searched eight bytes at a time: an ending at every place of
    // lines of up to 24 bytes, after bytes that resemble one (tabs, other
    // control bytes, the endings with the high bit set), against a plain
    // search.
    const std::string fillers[] = {"abcdefgh", "\t\x0b\x0c\x01\x8a\x8d\xff ", "a\x8a\tb\x8d" "c\x0b" "d"};
    for (const std::string& filler : fillers) {
        for (std::size_t length = 0; length <= 24; ++length) {
            for (const char* ending : {"\n", "\r", "\r\n", ""}) {
                std::string text;
                for (std::size_t i = 0; i < length; ++i)
                    text += filler[i % filler.size()];
                text += ending;
                text += "xyzxyzxyz";
                for (std::size_t from : {std::size_t(0), std::size_t(3)}) {
                    if (from > length)
                        continue;
                    SCOPED_TRACE(testing::PrintToString(text) + " from " + std::to_string(from));
                    const std::size_t end = std::min(text.find_first_of("\r\n", from), text.size());
                    const platform::TextLineSpan span = platform::NextTextLine(text, from);
                    EXPECT_EQ(span.end, end);
                    EXPECT_EQ(span.ended, end < text.size());
                }
            }
        }
    }
}
