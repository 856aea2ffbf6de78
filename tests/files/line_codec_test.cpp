/*
 * Tests the coding of score files, from single lines up to files on disk. A key turns each four
 * bytes of a line into five printable characters, and the fifth character of the signature line
 * carries that key, so a reader must look at the signature before it can decode the rest. The
 * tests that save files work in folders made by TestFolder, which needs SCORVANE_DATA_DIR set in
 * the environment.
 */
#include "files/line_codec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path)
{
    // Binary mode keeps the line ends and coded bytes exactly as they were saved.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

fs::path TestFolder(const char* name)
{
    fs::path dir = fs::path(std::getenv("SCORVANE_DATA_DIR")) / name;
    // Removing what an earlier run left matters because the save tests count the entries in the
    // folder.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

} // namespace

TEST(LineCodec, GroupsOfFourBytesBecomeFiveCharacters)
{
    struct Case {
        std::string plain;
        std::size_t codedLength;
        std::string decoded;
    };
    // Blanks at both ends are dropped, then the line is padded with spaces to a multiple of four.
    // "  note x=12  " shrinks to 9 characters, is padded to 12 and codes to 15; a line of blanks
    // codes to nothing.
    const Case cases[] = {
        {"abcd", 5, "abcd"},
        {"abcde", 10, "abcde   "},
        {"  note x=12  ", 15, "note x=12   "},
        {"", 0, ""},
        {"   \t ", 0, ""},
    };
    // These are the first and last letters of the two ranges from which ChooseCodecKey picks.
    for (std::int32_t key : {'N', 'Y', 'a', 'y'}) {
        for (const Case& c : cases) {
            std::string coded = EncodeLine(c.plain, key);
            EXPECT_EQ(coded.size(), c.codedLength) << c.plain;
            for (char ch : coded)
                EXPECT_TRUE(ch >= '!' && ch <= '~');
            EXPECT_EQ(DecodeLine(coded, key), c.decoded) << c.plain;
        }
    }
}

TEST(LineCodec, KeyZeroPassesLinesThrough)
{
    EXPECT_EQ(DecodeLine("  anything \x01 at all", 0), "  anything \x01 at all");
}

TEST(LineCodec, LongLinesComeBackWhole)
{
    // Far beyond the 204 characters that a 255-character coded line holds.
    std::string plain;
    for (int i = 0; i < 300; ++i)
        plain += char('A' + i % 26);
    plain += "\xe9\xff";   // bytes above 127 survive too
    std::string decoded = DecodeLine(EncodeLine(plain, 'q'), 'q');
    EXPECT_EQ(decoded.substr(0, plain.size()), plain);
    // The 302 bytes are padded to 304, so the decoded line is longer than the original and only
    // its beginning is compared.
    EXPECT_EQ(decoded.size() % 4, 0u);
}

TEST(LineCodec, OneBufferServesLinesOfEveryLength)
{
    // A reader decodes line after line into one string: each comes back as
    // if decoded alone, whatever the line before it held.
    const std::string lines[] = {std::string(203, 'q') + "tail", "ab", "", "   ", std::string(17, 'z'), "x y;"};
    std::string buffer;
    for (const std::int32_t key : {0, int('k'), int('S')}) {
        for (const std::string& line : lines) {
            const std::string coded = EncodeLine(line, key);
            DecodeLineInto(coded, key, buffer);
            EXPECT_EQ(buffer, DecodeLine(coded, key)) << key << " " << line;
        }
        // This line is decoded without being coded first: key 0 hands the blanks through, while
        // any other key used here must empty the buffer.
        DecodeLineInto("  \t ", key, buffer);
        EXPECT_EQ(buffer, key == 0 ? "  \t " : "");
    }
}

TEST(LineCodec, SignatureCarriesTheKey)
{
    // The letters C and M mark a plain file and give key 0, as does a signature too short to hold
    // a key.
    EXPECT_EQ(KeyOfSignature("SV#6C0400 data file"), 0);
    EXPECT_EQ(KeyOfSignature("SV#6M0400 data file"), 0);
    EXPECT_EQ(KeyOfSignature("SV#6q0400 data file"), 'q');
    EXPECT_EQ(KeyOfSignature("SV#"), 0);

    std::mt19937 random(7);
    for (int i = 0; i < 500; ++i) {
        std::int32_t key = ChooseCodecKey(random);
        // Both ranges leave out C and M, so a chosen key cannot be mistaken for the mark of a
        // plain file.
        EXPECT_TRUE((key >= 'a' && key <= 'y') || (key >= 'N' && key <= 'Y')) << key;
    }
}

TEST(LineCodec, CodedFileKeepsEmptyLinesAndMarksTheSignature)
{
    std::string text = EncodeScoreLines({"SV#6C0400 data file", "", "x=1", ""}, 'R');
    // The signature itself stays readable and only its C becomes the key R: 19 characters and the
    // line end make 21.
    EXPECT_EQ(text.substr(0, 21), "SV#6R0400 data file\r\n");
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    // getline removes only the line feed, so an empty line comes back as a lone carriage return;
    // the same character is cut off below before decoding.
    EXPECT_EQ(line, "\r");
    std::getline(in, line);
    EXPECT_EQ(DecodeLine(line.substr(0, line.size() - 1), 'R'), "x=1 ");
    std::getline(in, line);
    EXPECT_EQ(line, "\r");
}

TEST(LineCodec, SavingReplacesTheFileInOneStep)
{
    fs::path dir = TestFolder("codec-save");
    fs::path target = dir / "Score.scv";
    std::ofstream(target) << "old contents";

    std::string error;
    ASSERT_TRUE(EncodeScoreFile(target.string(), {"SV#6C0400 data file", "x=1"}, error)) << error;
    std::string saved = ReadFile(target);
    EXPECT_EQ(saved.substr(0, 4), "SV#6");
    // The key is picked at random on saving, so it is compared with the character in the file and
    // not with a fixed letter.
    EXPECT_EQ(KeyOfSignature(saved), saved[4]);
    EXPECT_NE(saved[4], 'C');
    // Nothing but the score is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST(LineCodec, FailedSaveLeavesNoTemporaryFileBehind)
{
    // The final rename cannot replace a folder of the same name.
    fs::path dir = TestFolder("codec-blocked");
    fs::path target = dir / "Score.scv";
    fs::create_directories(target / "inside");
    std::string error;
    EXPECT_FALSE(EncodeScoreFile(target.string(), {"SV#6C0400 data file", "x=1"}, error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::is_directory(target / "inside"));
    // The one entry left is the blocking folder itself, so the temporary file is gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST(LineCodec, FailedSaveIntoAMissingFolderReportsIt)
{
    fs::path dir = TestFolder("codec-missing");
    std::string error;
    const std::string name = (dir / "no" / "Score.scv").string();
    EXPECT_FALSE(EncodeScoreFile(name, {"SV#6C0400 data file"}, error));
    // The file is named, not only its folder.
    EXPECT_EQ(error.rfind("Cannot write " + name + ": ", 0), 0u) << error;
}
