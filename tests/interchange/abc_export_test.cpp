#include "interchange/abc_export.h"

#include "interchange/abc_book.h"
#include "model/score.h"
#include "model/text_objects.h"
#include "support/file_size_limit.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(AbcExport, KeyAlternativesShareTheKeySignature)
{
    struct Case {
        int key;
        std::vector<std::string> names;
    } cases[] = {
        {-1, {"F", "Dm", "CMix", "GDor", "APhr", "BbLyd", "ELoc"}},
        {0, {"C", "Am", "GMix", "DDor", "EPhr", "FLyd", "BLoc", "GHB"}},
        {7, {"C#", "A#m", "G#Mix", "D#Dor", "E#Phr", "F#Lyd", "B#Loc"}},
        {-7, {"Cb", "Abm", "GbMix", "DbDor", "EbPhr", "FbLyd", "BbLoc"}},
        {8, {"", "", "", "", "", "", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AbcKeyAlternatives(c.key), c.names) << c.key;
}

TEST(AbcExport, TheLastTuneNumberAndTheTitleOfATune)
{
    const std::vector<std::string> book = {"%comment", "X:1", "T:First", "T:Its subtitle", "K:G", "",
                                           "x: 7 ",    "T:Second", "K:D", ""};
    EXPECT_EQ(LastAbcTuneNumber(book), 7);
    EXPECT_EQ(LastAbcTuneNumber({"X:3", "K:C", "X:abc"}), 0);
    EXPECT_EQ(LastAbcTuneNumber({"X:3", "K:C", "X: 4 % reels"}), 4);
    EXPECT_EQ(LastAbcTuneNumber({"T:No number", "K:C"}), 0);
    EXPECT_EQ(AbcTuneTitleOf(book, 1), std::optional<std::string>(" First"));
    EXPECT_EQ(AbcTuneTitleOf(book, 7), std::optional<std::string>(" Second"));
    EXPECT_EQ(AbcTuneTitleOf(book, 2), std::nullopt);
}

// Tune books in a folder of their own, removed after each test.
class AbcBookFiles : public testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() / ("abc_export_test_" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string file = (folder_ / name).string();
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
    static std::string Read(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Tunes first..last, each an X:, T: and K: line and a music line,
    // tunes apart by an empty line.
    static std::string Book(int first, int last, const std::string& ending = "\n")
    {
        std::string text;
        for (int x = first; x <= last; ++x)
            text += "X:" + std::to_string(x) + ending + "T:Tune " + std::to_string(x) + ending + "K:G" + ending
                    + "GABc|" + ending + ending;
        return text;
    }

    const std::vector<std::string> tune_ = {"X:3", "T:New", "M:4/4", "K:C", "CDEF|"};
    fs::path folder_;
};

TEST_F(AbcBookFiles, InsertingReplacesTheTuneOfItsNumberAfterAMakingBackup)
{
    const std::string original = Book(1, 5, "\r\n");
    const std::string book = Write("book.abc", original);
    std::string error;
    ASSERT_TRUE(InsertAbcTune(book, 3, tune_, error)) << error;
    EXPECT_EQ(Read((folder_ / "Backup of book.abc").string()), original);
    EXPECT_EQ(Read(book), Book(1, 2, "\r\n") + "X:3\r\nT:New\r\nM:4/4\r\nK:C\r\nCDEF|\r\n\r\n\r\n" + Book(4, 5, "\r\n"));

    // The last tune goes up to the end of the book; a number the book
    // lacks puts the tune at its top.
    Write("book.abc", Book(1, 3));
    ASSERT_TRUE(InsertAbcTune(book, 3, tune_, error)) << error;
    EXPECT_EQ(Read(book), Book(1, 2) + "X:3\nT:New\nM:4/4\nK:C\nCDEF|\n\n\n");
    Write("book.abc", Book(1, 2));
    ASSERT_TRUE(InsertAbcTune(book, 9, tune_, error)) << error;
    EXPECT_EQ(Read(book), "X:3\nT:New\nM:4/4\nK:C\nCDEF|\n\n\n" + Book(1, 2));
}

TEST_F(AbcBookFiles, AppendingKeepsTheTuneApartFromTheBook)
{
    struct Case {
        std::string book;
        std::string expected;
    } cases[] = {
        {Book(1, 2), Book(1, 2) + "X:3\nT:New\nM:4/4\nK:C\nCDEF|\n\n"},
        // A book ending without an empty line, or without a line ending.
        {"X:1\r\nK:G\r\nGA|\r\n", "X:1\r\nK:G\r\nGA|\r\n\r\nX:3\r\nT:New\r\nM:4/4\r\nK:C\r\nCDEF|\r\n\r\n"},
        {"X:1\nK:G\nGA|", "X:1\nK:G\nGA|\n\nX:3\nT:New\nM:4/4\nK:C\nCDEF|\n\n"},
        {"", "X:3\nT:New\nM:4/4\nK:C\nCDEF|\n\n"},
    };
    for (const Case& c : cases) {
        const std::string book = Write("book.abc", c.book);
        std::string error;
        ASSERT_TRUE(AppendAbcTune(book, tune_, error)) << error;
        EXPECT_EQ(Read(book), c.expected) << c.book;
    }
}

TEST_F(AbcBookFiles, AFailedWriteLeavesTheBookAsItWasAndSaysWhy)
{
    const std::string original = Book(1, 5);
    const std::string book = Write("book.abc", original);
    std::string error;
    {
        FileSizeLimit limit(original.size() + 8);
        EXPECT_FALSE(AppendAbcTune(book, tune_, error));
        EXPECT_NE(error.find(book), std::string::npos) << error;
        error.clear();
        EXPECT_FALSE(InsertAbcTune(book, 9, tune_, error));
        EXPECT_NE(error.find(book), std::string::npos) << error;
    }
    EXPECT_EQ(Read(book), original);

    const std::string missing = (folder_ / "missing.abc").string();
    error.clear();
    EXPECT_FALSE(InsertAbcTune(missing, 1, tune_, error));
    EXPECT_NE(error.find(missing), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_FALSE(fs::exists(folder_ / "Backup of missing.abc"));
}

TEST_F(AbcBookFiles, WritingATuneFileReplacesWhatItHeld)
{
    const std::string file = Write("tune.abc", Book(1, 5));
    std::string error;
    ASSERT_TRUE(WriteAbcTuneFile(file, tune_, error)) << error;
    EXPECT_EQ(Read(file), "X:3\nT:New\nM:4/4\nK:C\nCDEF|\n");
}

// The texts of a first stave: a tempo word in a small font at the left, the
// title in the largest font, the composer furthest right, a chord symbol.
TEST(AbcExport, TheTitleIsTheLargestTextAndTheComposerTheOneFurthestRight)
{
    Score score;
    score.FontTable[1] = TFont{"Arial", 10, 0, 1};
    score.FontTable[2] = TFont{"Arial", 20, 0, 1};
    score.FontTable[3] = TFont{"Arial", 12, 0, 1};
    auto stave = std::make_unique<TStave>();
    InitStave(*stave);
    const auto text = [&stave](int x, int font, const char* words, std::uint8_t flags = 0) {
        TScoreObject& o = stave->objects[++stave->nobj];
        ClearObject(o);
        o.typ = otPageText;
        o.x = std::int16_t(x);
        o.piece.font = std::uint8_t(font);
        o.piece.tatt = flags;
        o.piece.text = words;
    };
    text(30, 1, "Allegro");
    text(200, 2, "The\x1ETitle");
    text(200, 3, "Subtitle");
    text(560, 3, "J. Smith");
    text(600, 1, "Am7", 1 << tfTransposable);
    const AbcTitleComposer guess = GuessAbcTitleComposer(*stave, score.FontTable);
    EXPECT_EQ(guess.title, "The Title");
    EXPECT_EQ(guess.composer, "J. Smith");
    EXPECT_EQ(GuessAbcTitleComposer(TStave{}, score.FontTable).title, "");
}

// The numbers of first- and second-time bars are texts of the stave too, but
// neither a title nor a composer: a score without texts of its own proposes
// neither, and one with them keeps them.
TEST(AbcExport, EndingNumbersAndChordNamesAreNeitherTitleNorComposer)
{
    Score score;
    score.FontTable[1] = TFont{"Times New Roman", 14, 0, 1};
    score.FontTable[2] = TFont{"Arial", 20, 0, 1};
    score.FontTable[3] = TFont{"Arial", 12, 0, 1};
    auto stave = std::make_unique<TStave>();
    InitStave(*stave);
    const auto ending = [&stave](int x, const char* number) {
        TScoreObject& o = stave->objects[++stave->nobj];
        ClearObject(o);
        o.typ = otFulltext;
        o.role = trRepeatNum;
        o.x = std::int16_t(x);
        o.fulltext.ffnt = 1;
        o.fulltext.fstr = number;
    };
    ending(693, "1");
    ending(775, "2");
    // Chord names above the notes, as the window's score holds them: full
    // texts marked transposable, the last one furthest right.
    const auto chord = [&stave](int x, const char* name) {
        TScoreObject& o = stave->objects[++stave->nobj];
        ClearObject(o);
        o.typ = otFulltext;
        o.role = trChordName;
        o.x = std::int16_t(x);
        o.fulltext.ffnt = 3;
        o.fulltext.fatt = std::uint8_t(1u << tfTransposable);
        o.fulltext.fstr = name;
    };
    chord(400, "E7");
    chord(817, "Am");
    AbcTitleComposer guess = GuessAbcTitleComposer(*stave, score.FontTable);
    EXPECT_EQ(guess.title, "");
    EXPECT_EQ(guess.composer, "");

    const auto text = [&stave](int x, int font, const char* words) {
        TScoreObject& o = stave->objects[++stave->nobj];
        ClearObject(o);
        o.typ = otPageText;
        o.x = std::int16_t(x);
        o.piece.font = std::uint8_t(font);
        o.piece.text = words;
    };
    text(200, 2, "Walk");
    text(500, 3, "A. Walker");
    guess = GuessAbcTitleComposer(*stave, score.FontTable);
    EXPECT_EQ(guess.title, "Walk");
    EXPECT_EQ(guess.composer, "A. Walker");
}

} // namespace
