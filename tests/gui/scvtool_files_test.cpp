// What scvtool reads and writes, run as a user runs it: into folders shared
// with other users, under names that are not UTF-8, and at the format's
// limits (a score of as many staves as a score holds played into a MIDI
// file and written as an ABC tune, a tune written as one line of megabytes
// imported), where each takes no more memory than a few scores of ordinary
// size beside what it reads.
#include "gui/small_score.h"
#include "model/score.h"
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

constexpr long MemoryLimitKilobytes = 150 * 1024;

// Runs the program as RunProgram does, its peak memory measured as its own
// (support/peak_memory.cpp): the count the kernel keeps for a child of this
// process would include what this process held when the child began.
ProgramRun RunMeasured(std::vector<std::string> argv)
{
    argv.insert(argv.begin(), PEAK_MEMORY_PATH);
    ProgramRun run = RunProgram(argv);
    const std::string said = "peak kilobytes: ";
    const std::size_t at = run.output.rfind(said);
    run.peakKilobytes = at == std::string::npos ? -1 : std::stol(run.output.substr(at + said.size()));
    if (at != std::string::npos)
        run.output.erase(at);
    return run;
}

// 10,000 staves, the most a score holds, two to a system and five systems
// to a page, each of one bar: a clef (and a time signature on the first
// staves), four crotchets and a bar line. The stave records are made as the
// reader makes them, only their slots in use touched, so that the test
// itself holds little more than the objects.
void SaveStaveLimitScore(const std::string& path)
{
    Score score;
    EditSession session;
    FrameSettings settings;
    AllocateStave(score, 0).invisible = 1;
    score.PageLayout = small_score::A4Page();
    score.StaveSize = 0.27;
    score.FontTable[0] = TFont{"Arial", 10, 0, 1};
    score.ScoreSettings.barNumberFont = score.FontTable[0];
    for (int n = 1; n <= MaxStaves; ++n) {
        const int system = (n - 1) / 2;
        const int lower = (n - 1) % 2;
        score.Staves[n] = NewUnclearedStave();
        TStave& s = score.Stave(n);
        s.sy = 90 + 200 * (system % 5) + 100 * lower;
        s.minx = 25;
        s.maxx = 725;
        s.pagen = std::uint16_t(system / 5 + 1);
        s.lines = 5;
        s.join = lower == 0 ? 1 : 0;
        s.sbarn = std::uint16_t(system + 1);
        score.NStaves = std::uint16_t(n);
        small_score::Append(score, n, otClef, 45).clef.clef = lower == 0 ? ckTreble : ckBass;
        if (system == 0) {
            TScoreObject& time = small_score::Append(score, n, otTimesig, 80);
            time.timesig.top = 4;
            time.timesig.bot = 4;
        }
        for (int beat = 0; beat < 4; ++beat)
            small_score::AddNote(score, n, 130 + beat * 130, (beat + lower + n) % 5 - 2, durCrotchet);
        small_score::Append(score, n, otBarline, 700);
        RecalcStaveExtents(score, s);
    }
    ASSERT_TRUE(SaveScoreText(score, session, settings, path, 0, score.NStaves, -1, 1, false, false));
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

    // A PDF that cannot be written (in a folder that is not there, under the
    // name of a folder, marked read-only) is a failure, said as one in the
    // program's own words, naming the file: the toolkit says nothing.
    fs::create_directory(dir_ / "folder.pdf");
    std::ofstream(dir_ / "kept.pdf") << "kept";
    fs::permissions(dir_ / "kept.pdf", fs::perms(0444));
    for (const fs::path& nowhere : {dir_ / "missing" / "x\xff.pdf", dir_ / "folder.pdf", dir_ / "kept.pdf"}) {
        SCOPED_TRACE(nowhere.string());
        const ProgramRun failed = RunProgram({SCVTOOL_PATH, "print", in, nowhere.string()});
        EXPECT_NE(failed.exitCode, 0) << failed.output;
        EXPECT_NE(failed.output.find(nowhere.string()), std::string::npos) << failed.output;
        EXPECT_EQ(failed.output.find("QPainter"), std::string::npos) << failed.output;
    }
    EXPECT_EQ(Read(dir_ / "kept.pdf"), "kept");
}

// The MIDI file and the ABC tune of 10,000 staves: the build and the
// export work on copies of the staves that hold what the staves use, not
// whole records, and the build's events keep what the file needs of a note,
// not the note.
TEST_F(ScvtoolFilesTest, AScoreOfTheMostStavesPlaysIntoAMidiFileAndAnAbcTune)
{
    const std::string score = (dir_ / "limit.scv").string();
    SaveStaveLimitScore(score);
    for (const char* command : {"midi", "abc-export"}) {
        SCOPED_TRACE(command);
        const std::string out = (dir_ / "limit.out").string();
        const ProgramRun run = RunMeasured({SCVTOOL_PATH, command, score, out});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_GT(fs::file_size(out), 100'000u);
        EXPECT_GT(run.peakKilobytes, 0) << run.output;
        EXPECT_LT(run.peakKilobytes, MemoryLimitKilobytes);
    }
}

// One music line of 4 MB: the import reads no more of it than the score's
// staves can take, and the viewer's proposed stave size counts the line's
// notes without keeping them.
TEST_F(ScvtoolFilesTest, ATuneOfOneLineOfMegabytesImports)
{
    const fs::path book = dir_ / "long.abc";
    {
        std::ofstream out(book, std::ios::binary);
        out << "X:1\nT:One long line\nM:4/4\nL:1/8\nK:C\n";
        for (int bar = 0; bar < 420'000; ++bar)
            out << "abcd efga|";
        out << "\n";
    }
    const std::string score = (dir_ / "long.scv").string();
    const ProgramRun run = RunMeasured({SCVTOOL_PATH, "abc-import", book.string(), "1", score});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("The lines beyond were left out."), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("292 staves"), std::string::npos) << run.output;
    EXPECT_GT(run.peakKilobytes, 0) << run.output;
    EXPECT_LT(run.peakKilobytes, MemoryLimitKilobytes);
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
