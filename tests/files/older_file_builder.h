#pragma once

// Older-format score files written byte by byte for the reader's tests, and
// a fixture with a private folder and recorded message boxes.

#include "files/binary_format.h"
#include "model/frame.h"
#include "model/recording_boxes.h"
#include "model/score.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace older_test {

namespace fs = std::filesystem;

inline void Put16(OlderRecord& r, int at, int value)
{
    r[std::size_t(at)] = std::uint8_t(value & 0xFF);
    r[std::size_t(at) + 1] = std::uint8_t((value >> 8) & 0xFF);
}

// Header of a file with the given staves, flags, version and font pairs:
// spacing 3, pulse 4, margins 0.3 / 0.35 inch, saved at 96 pixels per inch,
// proximity 5 with grace notes, bar numbers every 2nd bar in style 3.
inline OlderRecord HeaderRecord(int staves, int flags = 0, int version = 601, int fontPairs = 0)
{
    OlderRecord r{};
    r[0] = std::uint8_t(staves & 0xFF);
    Put16(r, 1, 0x5376);
    r[3] = std::uint8_t(flags);
    r[4] = 'B';
    r[5] = 3;
    r[6] = 4;
    r[7] = 10;
    Put16(r, 8, version);
    r[10] = 1;
    Put16(r, 11, 300);
    Put16(r, 13, 350);
    r[15] = std::uint8_t(staves >> 8);
    r[17] = 96;
    r[19] = 0x85;
    r[20] = std::uint8_t(fontPairs);
    r[21] = 0x32;
    return r;
}

// A4 portrait with margins 0.5 / 0.6 / 0.55 / 0.65, tempo 0 (read as 120),
// first page 3, facing pages, stave size 0.3 inch.
inline OlderRecord PageRecord()
{
    OlderRecord r{};
    Put16(r, 0, 11693);
    Put16(r, 2, 8268);
    Put16(r, 4, 500);
    Put16(r, 6, 600);
    Put16(r, 8, 550);
    Put16(r, 10, 650);
    Put16(r, 16, 3);
    r[18] = 1;
    Put16(r, 19, 300);
    return r;
}

// A stave record: y, object count, the look byte (lines 5 by default).
inline OlderRecord StaveRecord(int y, int nobj, int look = 5 << 1)
{
    OlderRecord r{};
    Put16(r, 0, y);
    Put16(r, 2, y + 40);
    Put16(r, 4, y - 40);
    r[7] = std::uint8_t(nobj);
    Put16(r, 8, 25);
    Put16(r, 10, 700);
    r[14] = 1;
    r[15] = std::uint8_t(look);
    return r;
}

// The page-level stave's record: invisible, marked by bit 7 of byte 15.
inline OlderRecord PageLevelStaveRecord(int nobj = 0)
{
    OlderRecord r = StaveRecord(0x1234, nobj, 0x80 | 1);
    r[14] = 0;
    return r;
}

inline OlderRecord ObjectRecord(int staveLow, int index, int x, int y, int symbol, int type,
                                std::initializer_list<int> data = {})
{
    OlderRecord r{};
    r[0] = std::uint8_t(staveLow);
    r[1] = std::uint8_t(index);
    Put16(r, 2, x);
    Put16(r, 4, y);
    r[6] = std::uint8_t(symbol);
    r[7] = std::uint8_t(type);
    std::size_t at = 8;
    for (int byte : data)
        r[at++] = std::uint8_t(byte);
    return r;
}

// The object-0 scratch record that writers put first for every stave.
inline OlderRecord ScratchRecord(int staveLow)
{
    return ObjectRecord(staveLow, 0, 0, 0, 254, otNothing);
}

inline void WriteRecords(const fs::path& path, const std::vector<OlderRecord>& records, const std::string& tail = {})
{
    std::ofstream out(path, std::ios::binary);
    for (const OlderRecord& r : records)
        out.write(reinterpret_cast<const char*>(r.data()), std::streamsize(r.size()));
    out << tail;
}

inline void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

class OlderFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        ResetScore(score);
        AllocateStave(score, 0);
        folder = fs::path(std::getenv("SCORVANE_DATA_DIR")) / "older"
                 / testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        fs::remove_all(folder);
    }

    std::string PathOf(const std::string& name) const { return (folder / name).string(); }

    std::string Write(const std::vector<OlderRecord>& records, const std::string& name = "score.scv")
    {
        const std::string path = PathOf(name);
        WriteRecords(path, records);
        return path;
    }

    Score score;
    EditSession session;
    RecordingMessageBoxes boxes;
    fs::path folder;
    // The frame's settings the readers are handed.
    FrameSettings settings;

private:
};

} // namespace older_test
