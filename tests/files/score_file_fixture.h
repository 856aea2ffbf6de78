#pragma once

// A score in memory for the score-file tests: a page, fonts, recorded
// message boxes and a private folder; helpers to build objects, to keep a
// copy of the score and to compare the score read back with it.

#include "files/score_reader.h"
#include "files/score_writer.h"
#include "model/frame.h"
#include "model/program_settings.h"
#include "model/recording_boxes.h"
#include "model/score.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace scorefile_test {

namespace fs = std::filesystem;

inline std::string ReadWholeFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteWholeFile(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// The file's text with CR LF line ends.
inline std::string JoinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// Everything a score file carries, copied.
struct ScoreCopy {
    std::vector<std::unique_ptr<TStave>> staves;
    std::uint16_t nstaves = 0;
    TScoreSettings settings;
    TPageRecord page;
    double staveSize = 0;
    std::uint8_t natks = 0;
    std::array<TFont, FontTableSize> fonts;

    static ScoreCopy Take(const Score& score)
    {
        ScoreCopy c;
        c.nstaves = score.NStaves;
        for (int s = 0; s <= score.NStaves; ++s)
            c.staves.push_back(score.Staves[s] ? std::make_unique<TStave>(*score.Staves[s]) : nullptr);
        c.settings = score.ScoreSettings;
        c.page = score.PageLayout;
        c.staveSize = score.StaveSize;
        c.natks = score.natks;
        c.fonts = score.FontTable;
        return c;
    }
};

// Where two stave records first differ, for failure messages. The object
// slots above both records' counts are passed over: they hold nothing a file
// carries, and a reader leaves them as its allocation gave them.
inline std::string FirstDifference(const TStave& a, const TStave& b)
{
    const auto* pa = reinterpret_cast<const std::uint8_t*>(&a);
    const auto* pb = reinterpret_cast<const std::uint8_t*>(&b);
    const std::size_t objects = offsetof(TStave, objects);
    const int inUse = std::min(std::max<int>(a.nobj, b.nobj), MaxObjects);
    const std::size_t unusedFrom = objects + std::size_t(inUse + 1) * sizeof(TScoreObject);
    const std::size_t unusedTo = objects + sizeof a.objects;
    for (std::size_t i = 0; i < sizeof(TStave); ++i) {
        if (i >= unusedFrom && i < unusedTo)
            continue;
        if (pa[i] == pb[i])
            continue;
        std::ostringstream where;
        if (i >= objects && i < objects + sizeof a.objects) {
            std::size_t k = (i - objects) / sizeof(TScoreObject);
            where << "object " << k << " (type " << int(a.objects[k].typ) << ") byte "
                  << (i - objects) % sizeof(TScoreObject);
        } else {
            where << "stave byte " << i;
        }
        where << ": " << int(pa[i]) << " against " << int(pb[i]);
        return where.str();
    }
    return "";
}

// Adds staves 1..count with a plain header to the score.
inline void MakeStaves(Score& score, int count)
{
    for (int n = 1; n <= count; ++n) {
        TStave& s = AllocateStave(score, n);
        s.sy = 100 * n;
        s.miny = s.sy - 40;
        s.maxy = s.sy + 40;
        s.minx = 25;
        s.maxx = 700;
        s.pagen = 1;
        s.lines = 5;
    }
    score.NStaves = std::uint16_t(count);
}

// Appends a cleared object of the type to stave `stave` of the score.
inline TScoreObject& Add(Score& score, int stave, TObjectType type, int x = 10, int y = 20)
{
    TStave& s = score.Stave(stave);
    TScoreObject& o = s.objects[++s.nobj];
    ClearObject(o);
    o.typ = type;
    o.x = std::int16_t(x);
    o.y = y;
    return o;
}

class ScoreFileTest : public testing::Test {
protected:
    // A score and session of the test's own.
    ScoreFileTest() : score(ownScore_), session(ownSession_) {}
    // The score and session given: the open ones, for the tests of commands
    // that work on the open score.
    ScoreFileTest(Score& score, EditSession& session) : score(score), session(session) {}

    void SetUp() override
    {
        // A test may call SetUp again for a fresh score.
        ResetScore(score);
        // Warn-once boxes go by the frame's settings, as in the program.
        boxes.SetWarnOnceOptions(&settings);
        ResetSession(session);
        score.FontTable.fill(TFont{"", 8, 0, 1});
        score.FontTable[0] = TFont{"Arial", 9, 0, 1};
        score.FontTable[1] = TFont{"Courier New", 12, fsBold, 1};
        score.ScoreSettings.barNumberFont = score.FontTable[0];
        score.PageLayout = TPageRecord{8.268, 11.693, 0.5, 0.6, 0.55, 0.65, 0, 0.3, 0.35, 0, 0};
        score.StaveSize = 0.3;
        score.ScoreSettings.tempo = 120;
        score.ScoreSettings.startpage = 1;
        score.ScoreSettings.fullbarrest = 1;
        score.ScoreSettings.pnpos = 4;
        score.ScoreSettings.pnpg1 = true;
        score.ScoreSettings.neaten1 = 1;
        AllocateStave(score, 0);
        folder = fs::path(std::getenv("SCORVANE_DATA_DIR"))
                 / testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        fs::remove_all(folder);
    }

    std::string PathOf(const char* name) const { return (folder / name).string(); }

    // Writes the whole score, ready to be compared with what reads back.
    std::string Save(const char* name = "score.svd")
    {
        std::string path = PathOf(name);
        std::string error;
        EXPECT_EQ(WriteScoreFile(score, session, settings, path, 0, score.NStaves, -1, false, false, error), ScoreWriteResult::Written)
            << error;
        return path;
    }

    // A fresh score (as the program's load makes it) with the file read in.
    ScoreReadResult Load(const std::string& path)
    {
        ResetScore(score);
        score.FontTable.fill(TFont{"", 8, 0, 1});
        AllocateStave(score, 0);
        return ReadScoreFile(path, score, settings);
    }

    void ExpectStavesEqual(const ScoreCopy& before) const
    {
        ASSERT_EQ(score.NStaves, before.nstaves);
        for (int s = 0; s <= score.NStaves; ++s) {
            ASSERT_TRUE(score.Staves[s] && before.staves[std::size_t(s)]) << "stave " << s;
            EXPECT_EQ(FirstDifference(*before.staves[std::size_t(s)], score.Stave(s)), "") << "stave " << s;
        }
    }

private:
    Score ownScore_;
    EditSession ownSession_;

protected:
    Score& score;
    EditSession& session;
    RecordingMessageBoxes boxes;
    fs::path folder;
    // The frame's settings the code under test is handed.
    FrameSettings settings;
};

} // namespace scorefile_test
