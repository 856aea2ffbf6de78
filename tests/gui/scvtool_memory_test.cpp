// What scvtool holds in memory at the format's limits, run as a user runs
// it: a score of as many staves as a score holds played into a MIDI file,
// and a tune written as one line of megabytes imported. Each takes no more
// than a few scores of ordinary size beside what it reads.
#include "gui/small_score.h"
#include "model/score.h"
#include "platform/paths.h"
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr long MemoryLimitKilobytes = 150 * 1024;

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

class ScvtoolMemoryTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = platform::DataFolder() + "/scvtool-memory-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
};

// The MIDI file of 10,000 staves: the build works on copies of the staves
// that hold what the staves use, not whole records, and its events keep
// what the file needs of a note, not the note.
TEST_F(ScvtoolMemoryTest, AScoreOfTheMostStavesPlaysIntoAMidiFile)
{
    const std::string score = (dir_ / "limit.scv").string();
    SaveStaveLimitScore(score);
    const std::string midi = (dir_ / "limit.mid").string();
    const ProgramRun run = RunProgram({SCVTOOL_PATH, "midi", score, midi});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_GT(fs::file_size(midi), 100'000u);
    EXPECT_LT(run.peakKilobytes, MemoryLimitKilobytes);
}

// One music line of 4 MB: the import reads no more of it than the score's
// staves can take, and the viewer's proposed stave size counts the line's
// notes without keeping them.
TEST_F(ScvtoolMemoryTest, ATuneOfOneLineOfMegabytesImports)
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
    const ProgramRun run = RunProgram({SCVTOOL_PATH, "abc-import", book.string(), "1", score});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("The lines beyond were left out."), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("292 staves"), std::string::npos) << run.output;
    EXPECT_LT(run.peakKilobytes, MemoryLimitKilobytes);
}

} // namespace
