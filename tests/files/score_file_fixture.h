#pragma once

// A score in memory for the score-file tests: a page, fonts, recorded
// message boxes and a private folder; helpers to build objects, to keep a
// copy of the score and to compare the score read back with it.

#include "files/score_reader.h"
#include "files/score_writer.h"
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

    static ScoreCopy Take()
    {
        ScoreCopy c;
        c.nstaves = NStaves;
        for (int s = 0; s <= NStaves; ++s)
            c.staves.push_back(Staves[s] ? std::make_unique<TStave>(*Staves[s]) : nullptr);
        c.settings = ScoreSettings;
        c.page = PageLayout;
        c.staveSize = StaveSize;
        c.natks = ::natks;
        c.fonts = FontTable;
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

// Adds staves 1..count with a plain header.
inline void MakeStaves(int count)
{
    for (int n = 1; n <= count; ++n) {
        TStave& s = AllocateStave(TheScore, n);
        s.sy = 100 * n;
        s.miny = s.sy - 40;
        s.maxy = s.sy + 40;
        s.minx = 25;
        s.maxx = 700;
        s.pagen = 1;
        s.lines = 5;
    }
    NStaves = std::uint16_t(count);
}

// Appends a cleared object of the type.
inline TScoreObject& Add(int stave, TObjectType type, int x = 10, int y = 20)
{
    TStave& s = Stave(stave);
    TScoreObject& o = s.objects[++s.nobj];
    ClearObject(o);
    o.typ = type;
    o.x = std::int16_t(x);
    o.y = y;
    return o;
}

class ScoreFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        ResetScore();
        FontTable.fill(TFont{"", 8, 0, 1});
        FontTable[0] = TFont{"Arial", 9, 0, 1};
        FontTable[1] = TFont{"Courier New", 12, fsBold, 1};
        ScoreSettings.barNumberFont = FontTable[0];
        PageLayout = TPageRecord{8.268, 11.693, 0.5, 0.6, 0.55, 0.65, 0, 0.3, 0.35, 0, 0};
        StaveSize = 0.3;
        ScoreSettings.tempo = 120;
        ScoreSettings.startpage = 1;
        ScoreSettings.fullbarrest = 1;
        ScoreSettings.pnpos = 4;
        ScoreSettings.pnpg1 = true;
        ScoreSettings.neaten1 = 1;
        AllocateStave(TheScore, 0);
        folder = fs::path(std::getenv("SCORVANE_DATA_DIR"))
                 / testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        ResetScore();
        fs::remove_all(folder);
    }

    std::string PathOf(const char* name) const { return (folder / name).string(); }

    // Writes the whole score, ready to be compared with what reads back.
    std::string Save(const char* name = "score.svd")
    {
        std::string path = PathOf(name);
        std::string error;
        EXPECT_EQ(WriteScoreFile(TheScore, TheSession, path, 0, NStaves, -1, false, false, error), ScoreWriteResult::Written)
            << error;
        return path;
    }

    // A fresh score (as the program's load makes it) with the file read in.
    static ScoreReadResult Load(const std::string& path)
    {
        ResetScore();
        FontTable.fill(TFont{"", 8, 0, 1});
        AllocateStave(TheScore, 0);
        return ReadScoreFile(path, TheScore);
    }

    static void ExpectStavesEqual(const ScoreCopy& before)
    {
        ASSERT_EQ(NStaves, before.nstaves);
        for (int s = 0; s <= NStaves; ++s) {
            ASSERT_TRUE(Staves[s] && before.staves[std::size_t(s)]) << "stave " << s;
            EXPECT_EQ(FirstDifference(*before.staves[std::size_t(s)], Stave(s)), "") << "stave " << s;
        }
    }

    RecordingMessageBoxes boxes;
    fs::path folder;
};

} // namespace scorefile_test
