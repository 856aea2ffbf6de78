// What scvtool reads and writes, run as a user runs it: into folders shared
// with other users, under names that are not UTF-8.
#include "platform/paths.h"
#include "render/gui/file_name_text.h"
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <QString>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string TestScore(const std::string& name)
{
    return (fs::path(platform::ResourceFolder()).parent_path() / "tests" / "data" / name).string();
}

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ScvtoolFilesTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = platform::DataFolder() + "/scvtool-files-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
};

// Every file scvtool writes for the user (a score, its parts, a PDF, an ABC
// tune, a MIDI file, a picture, an imported tune) is refused where its name
// is a link that another user left in a folder open to everyone (as /tmp),
// or passes through a folder link he left there: the file the link leads to
// is neither replaced nor made, whatever the machine's own rule for such
// links. A folder link of the user's own there is followed. A file that
// another user left there under the name, open to everyone, is neither
// written into nor replaced (a replacement would keep him its owner).
TEST_F(ScvtoolFilesTest, NoWriterFollowsALinkAnotherUserPlantedInASharedFolder)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "links owned by another user can be made here only by the superuser";
    constexpr uid_t Other = 4343;
    const fs::path shared = dir_ / "shared";
    const fs::path victim = dir_ / "victim";
    fs::create_directories(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const std::string score = TestScore("systems.scv");
    const std::string book = TestScore("session_tunes.abc");
    struct Case {
        const char* name;                // what the command writes
        std::vector<std::string> args;   // OUT stands for the file it writes, DIR for its folder
        bool named;                      // its refusal names the file
    };
    const Case cases[] = {
        {"song.scv", {"save", score, "OUT"}, true},
        {"song.mid", {"midi", score, "OUT"}, true},
        {"song.abc", {"abc-export", score, "OUT"}, true},
        {"song.pdf", {"print", score, "OUT"}, true},
        {"song.png", {"render", score, "1", "OUT"}, true},
        {"systems (Stave 1).SCV", {"parts", score, "DIR"}, true},
        // The import says only that it could not make the file.
        {"tune.scv", {"abc-import", book, "1", "OUT"}, false},
    };
    enum class Link { ToAFile, Dangling, OthersFolder, OwnFolder, OthersFile };
    const std::pair<Link, const char*> links[] = {
        {Link::ToAFile, "a link to a file"},
        {Link::Dangling, "a dangling link"},
        {Link::OthersFolder, "another user's folder link"},
        {Link::OwnFolder, "the user's own folder link"},
        {Link::OthersFile, "another user's file open to everyone"},
    };
    for (const Case& c : cases) {
        for (const auto& [kind, what] : links) {
            SCOPED_TRACE(c.args[0] + ", " + what);
            fs::create_directories(victim);
            if (kind == Link::OthersFile) {
                const fs::path out = shared / c.name;
                std::ofstream(out) << "the other user's notes";
                ASSERT_EQ(::chown(out.c_str(), Other, Other), 0);
                ASSERT_EQ(::chmod(out.c_str(), 0666), 0);
                std::vector<std::string> argv = {SCVTOOL_PATH};
                for (const std::string& a : c.args)
                    argv.push_back(a == "OUT" ? out.string() : a == "DIR" ? shared.string() : a);
                const ProgramRun run = RunProgram(argv);
                EXPECT_NE(run.exitCode, 0) << run.output;
                if (c.named) {
                    EXPECT_NE(run.output.find(out.string()), std::string::npos) << run.output;
                }
                EXPECT_EQ(Read(out), "the other user's notes");
                struct stat info {};
                ASSERT_EQ(::stat(out.c_str(), &info), 0);
                EXPECT_EQ(info.st_uid, Other);
                EXPECT_EQ(info.st_mode & 07777, 0666u);
                for (const auto& entry : fs::directory_iterator(shared))
                    fs::remove_all(entry.path());
                continue;
            }
            const bool folder = kind == Link::OthersFolder || kind == Link::OwnFolder;
            // The link, and where the command would write through it.
            const fs::path link = shared / (folder ? "dir" : c.name);
            const fs::path out = folder ? link / c.name : link;
            const fs::path lands = victim / (folder ? std::string(c.name) : c.args[0] + ".made");
            if (kind == Link::ToAFile)
                std::ofstream(lands) << "the victim's notes";
            fs::create_symlink(folder ? fs::path("../victim") : lands, link);
            const bool own = kind == Link::OwnFolder;
            ASSERT_EQ(::lchown(link.c_str(), own ? ::geteuid() : Other, own ? ::getegid() : Other), 0);
            std::vector<std::string> argv = {SCVTOOL_PATH};
            for (const std::string& a : c.args)
                argv.push_back(a == "OUT" ? out.string() : a == "DIR" ? out.parent_path().string() : a);
            const ProgramRun run = RunProgram(argv);
            if (own) {
                EXPECT_EQ(run.exitCode, 0) << run.output;
                EXPECT_TRUE(fs::exists(lands)) << run.output;
            } else {
                EXPECT_NE(run.exitCode, 0) << run.output;
                if (c.named) {
                    EXPECT_NE(run.output.find(out.string()), std::string::npos) << run.output;
                }
                if (kind == Link::ToAFile) {
                    EXPECT_EQ(Read(lands), "the victim's notes");
                } else {
                    EXPECT_TRUE(fs::is_empty(victim)) << run.output;
                }
            }
            EXPECT_TRUE(fs::is_symlink(link));
            fs::remove(link);
            fs::remove_all(victim);
        }
    }
}

// Names are the bytes the user gave, UTF-8 or not (a name from an older
// system in Latin-1, a byte that is no text at all): each command reads the
// file of that name and writes the file of that name, and says so by it.
TEST_F(ScvtoolFilesTest, NamesThatAreNotUtf8AreReadAndWrittenAsGiven)
{
    const std::string in = (dir_ / "bad\xff.scv").string();
    fs::copy_file(TestScore("notation.scv"), in);
    struct Case {
        std::vector<std::string> args;   // IN and OUT stand for the names
        const char* out;                 // what the command writes
    };
    const Case cases[] = {
        {{"load", "IN"}, nullptr},
        {{"save", "IN", "OUT"}, "saved\xe9.scv"},
        {{"midi", "IN", "OUT"}, "tune\xff.mid"},
        {{"abc-export", "IN", "OUT"}, "tune\xfe.abc"},
        {{"print", "IN", "OUT"}, "x\xff.pdf"},
        {{"render", "IN", "1", "OUT"}, "page\xff.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const std::string out = c.out ? (dir_ / c.out).string() : std::string();
        std::vector<std::string> argv = {SCVTOOL_PATH};
        for (const std::string& a : c.args)
            argv.push_back(a == "IN" ? in : a == "OUT" ? out : a);
        const ProgramRun run = RunProgram(argv);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        if (!c.out)
            continue;
        std::error_code missing;
        EXPECT_GT(fs::file_size(out, missing), 100u) << run.output;
        EXPECT_EQ(run.output.find("-1 bytes"), std::string::npos) << run.output;
    }
    // Nothing went under a name with a replacement mark in it.
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_EQ(entry.path().filename().string().find("\xef\xbf\xbd"), std::string::npos) << entry.path();

    // A PDF that cannot be written is a failure, said as one.
    const std::string nowhere = (dir_ / "missing" / "x\xff.pdf").string();
    const ProgramRun failed = RunProgram({SCVTOOL_PATH, "print", in, nowhere});
    EXPECT_NE(failed.exitCode, 0) << failed.output;
    EXPECT_NE(failed.output.find(nowhere), std::string::npos) << failed.output;
}

// A file name carried by Qt comes back as the same bytes; UTF-8 reads as
// Qt reads it.
TEST(FileNameText, EveryNameComesBackAsTheSameBytes)
{
    const std::string names[] = {
        "plain.scv",
        "Tune \xc3\xa9t\xc3\xa9 \xe2\x99\xaf.scv",   // UTF-8, two and three bytes
        "emoji \xf0\x9f\x8e\xb5.scv",                  // four bytes
        "bad\xff.scv",
        "caf\xe9.scv",                                    // Latin-1
        "cut \xe2\x99",                                  // a sequence cut short
        "overlong \xc0\xaf.scv",
        "surrogate \xed\xb2\x80.scv",                   // a surrogate written as UTF-8
        "beyond \xf4\x90\x80\x80.scv",
        "\x80\xbf\xfe",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(testing::PrintToString(name));
        const QString text = FileNameText(name);
        EXPECT_EQ(FileNameBytes(text), name);
        const QString qt = QString::fromUtf8(name.data(), qsizetype(name.size()));
        if (qt.toUtf8().toStdString() == name)
            EXPECT_EQ(text, qt);
        else
            EXPECT_NE(text, qt);
    }
}

} // namespace
