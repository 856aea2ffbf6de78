/*
 * Checks how the program's settings travel between a FrameSettings object and the settings store.
 * The fixture gives each test an empty, open store and a fixed environment, from which the
 * defaults that depend on screen, folders and locale are worked out. Tests either write raw text
 * into the store, read everything and look at the fields, or save a frame and look at the raw text
 * it left. One test does the full round trip into a second object. The tests at the end work
 * without the store and cover the file history, the instrument list and the picture filter.
 */
#include "model/frame_settings.h"

#include "model/debug_options.h"
#include "model/frame.h"
#include "model/messages.h"
#include "model/score.h"
#include "model/settings.h"
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Passed as the default when reading, so an entry that is absent can be told from one that is
// stored as an empty string.
const char* const Missing = "(missing)";

// Each test starts from an empty store, open as the frame keeps it, on a
// 1024 x 768 desktop outside North America.
class FrameSettingsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // With an error code, a folder that cannot be removed does not throw. The removal comes
        // before the store is opened, so nothing left by an earlier run is read.
        std::error_code ec;
        fs::remove_all(platform::ConfigFolder(), ec);
        OpenSettings(SettingsKey, 0);
        environment.screenWidth = 1024;
        environment.screenHeight = 768;
        environment.northAmerican = false;
        environment.tempFolder = "/tmp/";
        environment.documentsFolder = "/home/user/Documents";
    }
    void TearDown() override
    {
        CloseSettings();
        EraseAllSettings(SettingsKey);
    }

    // Reads into the fixture's own frame, so a test may change the store and call this again to
    // see the effect.
    void ReadAll() { ReadAllSettings(frame, environment); }
    static std::string Stored(const std::string& section, const std::string& name)
    {
        return ReadSettingString(section, name, Missing);
    }

    FrameSettings frame;
    TSettingsEnvironment environment;
};

TEST_F(FrameSettingsTest, AnEmptyStoreGivesEveryDefault)
{
    ReadAll();
    EXPECT_TRUE(frame.maximised);
    // The window defaults follow the screen size: 1024 - 125 = 899 wide and 768 - 150 = 618 high.
    EXPECT_EQ(frame.width, 1024 - 125);
    EXPECT_EQ(frame.height, 768 - 150);
    EXPECT_EQ(frame.openFilterIndex, 2);
    EXPECT_TRUE(frame.history.empty());
    // Scores are looked for where the user keeps documents; pictures and
    // the rest start in the temporary folder.
    EXPECT_EQ(frame.FileDirectory, "/home/user/Documents");
    EXPECT_EQ(frame.PicDirectory, "/tmp/");
    // Centred for a form of 600 x 440: (1024 - 600) / 2 = 212 and (768 - 440) / 2 = 164.
    EXPECT_EQ(frame.SymbolFormBounds.left, (1024 - 600) / 2);
    EXPECT_EQ(frame.SymbolFormBounds.top, (768 - 440) / 2);
    // No size yet: the palette first opens at the size showing every symbol.
    EXPECT_EQ(frame.SymbolFormBounds.width, 0);
    EXPECT_EQ(frame.SymbolFormBounds.height, 0);
    EXPECT_EQ(frame.BlockModeLeft, -1);
    EXPECT_EQ(frame.PaperColour, 0xFFFFFFu);
    EXPECT_EQ(frame.EraseColour, 0xAAD7D3u);
    EXPECT_EQ(frame.ImmobileColour, 0x1A16A0u);
    EXPECT_EQ(frame.GridColour, 0x00FFFFu);
    EXPECT_DOUBLE_EQ(frame.DefaultStaveSize, 0.27);
    EXPECT_DOUBLE_EQ(frame.DefaultPageRecord.width, 8.27);
    EXPECT_DOUBLE_EQ(frame.DefaultPageRecord.height, 11.69);
    EXPECT_DOUBLE_EQ(frame.DefaultPageRecord.topMargin, 0.5);
    EXPECT_DOUBLE_EQ(frame.DefaultPageRecord.gutter, 0);
    EXPECT_EQ(frame.UndoDepthSetting, INT32_MAX);
    EXPECT_EQ(frame.MeasureUnits, 0);
    EXPECT_EQ(frame.BackupInterval, 10);
    EXPECT_EQ(frame.ScreenInfoFlags, 255);
    EXPECT_EQ(frame.AnnotationFlags, 255);
    EXPECT_DOUBLE_EQ(frame.NeatenFactor, 0.5);
    EXPECT_EQ(frame.TidyActions, INT32_MAX);
    EXPECT_EQ(frame.StyleAdvisorOptions, 3);
    EXPECT_EQ(frame.Terminology, 0);
    EXPECT_EQ(frame.UserLevel, 1);
    EXPECT_EQ(frame.RunCount, 0);
    EXPECT_EQ(frame.Spacing, 3);
    EXPECT_EQ(frame.LineLengthSetting, 80);
    EXPECT_EQ(frame.DefaultTextFont.name, "Times New Roman");
    EXPECT_EQ(frame.DefaultTextFont.size, 12);
    EXPECT_EQ(frame.BarNumberFont.size, 9);
    EXPECT_EQ(frame.BarNumberFont.style, fsItalic);
    EXPECT_EQ(frame.FavouriteFonts[0].font.size, 30);
    EXPECT_EQ(frame.FavouriteFonts[0].usedFor, "Title");
    EXPECT_EQ(frame.FavouriteFonts[3].font.name, "Arial");
    EXPECT_EQ(frame.FavouriteFonts[10].font.style, fsBold | fsItalic);
    // A slot without a use of its own is named by its number counted from 1, so index 15 is "Font
    // 16".
    EXPECT_EQ(frame.FavouriteFonts[15].usedFor, "Font 16");
    EXPECT_EQ(frame.SoundVolume, 127);
    EXPECT_EQ(frame.FavouriteInstruments[0], 0x01);
    EXPECT_EQ(frame.FavouriteInstruments[14], 0x42);
    EXPECT_EQ(frame.FavouriteInstruments[19], 0);
    EXPECT_TRUE(frame.ChosenPrinter.empty());
    EXPECT_TRUE(frame.OutlineBlock);
    EXPECT_TRUE(frame.CancelledWarnings.members().empty());
}

TEST_F(FrameSettingsTest, NorthAmericaGetsLetterPaperAndAmericanWording)
{
    environment.northAmerican = true;
    ReadAll();
    EXPECT_DOUBLE_EQ(frame.DefaultPageRecord.width, 8.5);
    EXPECT_DOUBLE_EQ(frame.DefaultPageRecord.height, 11.0);
    EXPECT_EQ(frame.Terminology, 1);
    // An explicit choice beats the locale; a value the tables cannot index
    // follows it.
    WriteSettingInteger("Options", "Language", 0);
    ReadAll();
    EXPECT_EQ(frame.Terminology, 0);
    WriteSettingInteger("Options", "Language", 7);
    ReadAll();
    EXPECT_EQ(frame.Terminology, 1);
}

TEST_F(FrameSettingsTest, StoredValuesAreClampedToTheirRanges)
{
    struct Row {
        const char* section;
        const char* name;
        const char* stored;
        // A function rather than a value, because the frame is filled only after the table is
        // built; the field has to be looked up after each reading.
        std::function<double()> held;
        double expected;
    };
    // Lengths and factors are stored in thousandths: 315 is 0.315, while 50 would be 0.05 and is
    // raised to 0.1. A leading $ means hexadecimal, so $FA is 250 and gives 0.25. Text that is no
    // number counts as absent and gives the default, not a limit of the range.
    const Row rows[] = {
        {"Page", "Stave", "50", [this] { return frame.DefaultStaveSize; }, 0.1},
        {"Page", "Stave", "5000", [this] { return frame.DefaultStaveSize; }, 1.0},
        {"Page", "Stave", "315", [this] { return frame.DefaultStaveSize; }, 0.315},
        {"Page", "Width", "20000", [this] { return frame.DefaultPageRecord.width; }, 12.0},
        {"Page", "Width", "100", [this] { return frame.DefaultPageRecord.width; }, 4.0},
        {"Page", "Length", "2999", [this] { return frame.DefaultPageRecord.height; }, 3.0},
        {"Page", "Length", "99999", [this] { return frame.DefaultPageRecord.height; }, 24.0},
        {"Page", "Top", "-250", [this] { return frame.DefaultPageRecord.topMargin; }, -0.25},   // margins are free
        {"Defaults", "Spacing", "0", [this] { return double(frame.Spacing); }, 1},
        {"Defaults", "Spacing", "9", [this] { return double(frame.Spacing); }, 5},
        {"Defaultfont", "Size", "2", [this] { return double(frame.DefaultTextFont.size); }, 4},
        {"Defaultfont", "Size", "200", [this] { return double(frame.DefaultTextFont.size); }, 100},
        {"Options", "Screeninfo", "300", [this] { return double(frame.ScreenInfoFlags); }, 255},
        {"Options", "ScreenInfo", "0", [this] { return double(frame.AnnotationFlags); }, 0},
        {"Options", "Neatenfactor", "$FA", [this] { return frame.NeatenFactor; }, 0.25},
        {"Page", "Width", "not a number", [this] { return frame.DefaultPageRecord.width; }, 8.27},
    };
    for (const Row& row : rows) {
        // The store is emptied for each row, so the value of one row cannot influence the next.
        EraseAllSettings(SettingsKey);
        WriteSettingString(row.section, row.name, row.stored);
        ReadAll();
        EXPECT_DOUBLE_EQ(row.held(), row.expected) << row.section << "/" << row.name << " = " << row.stored;
    }
}

TEST_F(FrameSettingsTest, DebugOptionsAndCancelledWarningsAsStored)
{
    WriteSettingString("Debug", "Options", "j9");
    // Warnings are stored as groups of three hex digits: 42B is 1067 and 00A is 10. The single 7
    // at the end is not a full group and is dropped.
    WriteSettingString("User", "Boring1", "42B00A7");
    ReadAll();
    EXPECT_TRUE(frame.DebugOption('J'));
    EXPECT_TRUE(frame.DebugOption('9'));
    // Stored letters are turned into capitals on reading, but the query is not, so asking with a
    // small letter finds nothing.
    EXPECT_FALSE(frame.DebugOption('j'));
    EXPECT_EQ(frame.CancelledWarnings.members(), (std::vector<std::size_t>{10, 1067}));

    SaveAllSettings(frame);
    // Both lists are written in ascending order, whatever order they were stored in: the digit
    // comes before the letter, and 00A before 42B.
    EXPECT_EQ(Stored("Debug", "Options"), "9J");
    EXPECT_EQ(Stored("User", "Boring1"), "00A42B");
    frame.DebugOptions.clear();
    SaveAllSettings(frame);
    // An empty set of options removes the entry that the earlier save wrote, rather than leaving
    // the old text or an empty one.
    EXPECT_EQ(Stored("Debug", "Options"), Missing);
}

TEST_F(FrameSettingsTest, AFirstStartWritesEveryDefaultBack)
{
    ReadAll();
    SaveAllSettings(frame);
    struct Row {
        const char* section;
        const char* name;
        const char* text;
    };
    // Rows marked Missing are entries that must not be written at all, while an empty text means
    // the entry is there but blank, as for the default printer. Lengths and factors appear in
    // thousandths, so the stave size 0.27 is 270. User/Runs is 1 although the frame held 0,
    // because saving counts the run.
    const Row rows[] = {
        {"Form", "Maximised", "1"},          {"Form", "Left", Missing},          // maximised: no position
        {"Form", "Randomcolour", "0"},       {"Form", "Colour", "10906210"},     // $A66A62
        {"Startup", "PicDirectory", "/tmp/"}, {"Symbolform", "Left", "212"},
        {"TransposeForm", "Distance", "0"},  {"Page", "Stave", "270"},
        {"Page", "Width", "8270"},           {"Page", "Length", "11690"},
        {"Page", "Bottom", "500"},           {"Page", "Orientation", "0"},
        {"Defaultfont", "Name", "Times New Roman"}, {"Defaultfont", "Style", ""},
        {"FavouriteFonts", "Size1", "30"},   {"FavouriteFonts", "Usedfor1", "Title"},
        {"FavouriteFonts", "Style11", "BI"}, {"FavouriteFonts", "Charset1", Missing},
        {"Barfont", "Style", "I"},           {"Defaults", "Spacing", "3"},
        {"Defaults", "LCL", Missing},        {"Options", "Undo", "2147483647"},
        {"Options", "Units", "1"},           {"Options", "Infilter", "2"},
        {"Options", "Screeninfo", "255"},    {"Options", "HintsOff", Missing},
        {"Options", "Expandspeed", Missing}, {"Options", "Neatenfactor", "500"},
        {"Options", "Language", "0"},        {"Options", "Startpic", "0"},
        {"Colours", "Paper", "$FFFFFF"},     {"Colours", "Ink", "$000000"},
        {"Colours", "Immobile", "$1A16A0"},  {"Colours", "Line", Missing},
        {"Colours", "Grid", Missing},        {"Warnings", "2", "0"},
        {"Debug", "Options", Missing},       {"User", "Level", "1"},
        {"User", "Runs", "1"},               {"User", "Boring3", ""},
        {"Sound", "Favourites", "014A4C3107196E48351413392F46420000000000"},
        {"Files", "1", Missing},             {"Printer", "Default", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Stored(row.section, row.name), row.text) << row.section << "/" << row.name;
    // The version is read as a 64-bit number because it packs four parts, which would not fit an
    // ordinary setting.
    EXPECT_EQ(ReadSettingInt64("User", "Version", 0), ProgramFileVersion(frame));
}

TEST_F(FrameSettingsTest, WhatIsWrittenReadsBackTheSame)
{
    ReadAll();
    frame.maximised = false;
    frame.left = 10;
    frame.top = 20;
    frame.width = 700;
    frame.height = 500;
    frame.history = {"/music/b.scv", "/music/a.SCV"};
    // The last file is not in the history above. Saving puts it in front, so it comes out as entry
    // 1 and the other two move down.
    frame.lastFileName = "/music/c.scv";
    frame.tutorialBookmark = 42;
    // This has to be a folder that exists, because one that is gone would be read back as the
    // temporary folder.
    frame.PicDirectory = platform::ConfigFolder();
    frame.InkColour = 0x123456;
    // In thousandths this is 312.5, halfway between two storable values; it comes back as 0.312.
    frame.DefaultStaveSize = 0.3125;   // stored to the nearest thousandth
    frame.DefaultPageRecord.landscape = 1;
    // In memory the accented letter is one byte, E9; the store holds it as the two bytes C3 A9,
    // and reading turns it back.
    frame.DefaultTextFont = {"Caf\xE9", 14, fsBold | fsUnderline, 1};
    // Charset 1 is the usual one and is left out of the store, so another value is needed to see
    // it written.
    frame.FavouriteFonts[1].font.charset = 2;
    frame.FavouriteFonts[4].font.size = 0;   // an empty slot is not kept
    // Another byte above 7F, which must survive the change to UTF-8 and back.
    frame.FavouriteFonts[6].usedFor = "Ch\x9Cur";
    frame.TransposeDistance = -3;
    frame.NeatenFactor = 0.25;
    frame.Terminology = 1;
    frame.UserLevel = 3;
    frame.RunCount = 6;
    frame.FavouriteInstruments[19] = 0xFE;
    frame.ChosenPrinter = "Print to PDF";
    SetDebugOptionsText(frame, "3");
    frame.CancelledWarnings.set(1067);

    frame.ProgramVersion = {6, 1, 2, 3};
    SaveAllSettings(frame);
    EXPECT_EQ(Stored("FavouriteFonts", "Charset2"), "2");
    // Since nothing is stored for the slot, it reads back with its default size 12 instead of 0.
    EXPECT_EQ(Stored("FavouriteFonts", "Size5"), Missing);
    EXPECT_EQ(Stored("Defaultfont", "Name"), "Caf\xC3\xA9");   // UTF-8 in the store
    EXPECT_EQ(Stored("Files", "1"), "/music/c.scv");
    EXPECT_EQ(Stored("Form", "Left"), "10");

    // A new object, so a field cannot agree merely because it still holds what was set above.
    FrameSettings again;
    ReadAllSettings(again, environment);
    EXPECT_FALSE(again.maximised);
    EXPECT_EQ(again.left, 10);
    EXPECT_EQ(again.top, 20);
    EXPECT_EQ(again.width, 700);
    EXPECT_EQ(again.height, 500);
    EXPECT_EQ(again.history, (std::vector<std::string>{"/music/c.scv", "/music/b.scv", "/music/a.SCV"}));
    EXPECT_EQ(again.tutorialBookmark, 42);
    EXPECT_EQ(again.PicDirectory, platform::ConfigFolder());
    EXPECT_EQ(again.InkColour, 0x123456u);
    EXPECT_DOUBLE_EQ(again.DefaultStaveSize, 0.312);
    EXPECT_EQ(again.DefaultPageRecord.landscape, 1);
    EXPECT_EQ(again.DefaultTextFont.name, "Caf\xE9");
    EXPECT_EQ(again.DefaultTextFont.style, fsBold | fsUnderline);
    EXPECT_EQ(again.FavouriteFonts[1].font.charset, 2);
    EXPECT_EQ(again.FavouriteFonts[4].font.size, 12);
    EXPECT_EQ(again.FavouriteFonts[6].usedFor, "Ch\x9Cur");
    EXPECT_EQ(again.TransposeDistance, -3);
    EXPECT_DOUBLE_EQ(again.NeatenFactor, 0.25);
    EXPECT_EQ(again.Terminology, 1);
    EXPECT_EQ(again.UserLevel, 3);
    // Saved with 6 runs and read back as 7, as the save adds one.
    EXPECT_EQ(again.RunCount, 7);
    EXPECT_EQ(again.FavouriteInstruments[19], 0xFE);
    EXPECT_EQ(again.ChosenPrinter, "Print to PDF");
    EXPECT_TRUE(again.DebugOption('3'));
    EXPECT_TRUE(again.CancelledWarnings.test(1067));
    FrameSettings created;
    ReadFrameCreationSettings(created);
    // Each part of the version takes 16 bits with the first part highest, so 6, 1, 2, 3 becomes
    // 0006 0001 0002 0003.
    EXPECT_EQ(created.PreviousVersion, 0x0006000100020003);
    EXPECT_FALSE(created.maximised);
    EXPECT_EQ(created.width, 700);
}

TEST_F(FrameSettingsTest, EveryValueHasOneRow)
{
    std::set<std::string> seen;
    // The table of settings is walked directly, without reading or saving anything.
    for (const TSettingRow& row : ProgramSettings(frame, environment, 0, false)) {
        std::string key = row.section + "/" + row.name;
        // Upper case makes names that differ only in their letters' case collide. The cast is
        // needed because toupper is undefined for negative char values.
        for (char& c : key)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_TRUE(seen.insert(key).second) << key << " is listed twice";
    }
}

TEST_F(FrameSettingsTest, AFolderThatHasGoneBecomesItsStandIn)
{
    WriteSettingString("Startup", "FileDirectory", "/no/such/folder");
    WriteSettingString("Startup", "PicDirectory", "/no/such/folder");
    WriteSettingString("Startup", "MidiDirectory", platform::ConfigFolder());
    // SetUp removed this folder, so it is created again to be sure that the MIDI directory exists
    // when it is read. The other two do not exist and fall back to different folders: scores to
    // the documents, pictures to the temporary folder.
    fs::create_directories(platform::ConfigFolder());
    ReadAll();
    EXPECT_EQ(frame.FileDirectory, "/home/user/Documents");
    EXPECT_EQ(frame.PicDirectory, "/tmp/");
    EXPECT_EQ(frame.MidiDirectory, platform::ConfigFolder());
}

TEST_F(FrameSettingsTest, EmptyHistoryEntriesAreSkipped)
{
    WriteSettingString("Files", "1", "/a.scv");
    WriteSettingString("Files", "2", "");
    WriteSettingString("Files", "3", "/c.scv");
    WriteSettingString("Files", "10", "/j.scv");
    ReadAll();
    // The gap at 2 is closed, and entry 10 is not read because the history holds nine files at
    // most.
    EXPECT_EQ(frame.history, (std::vector<std::string>{"/a.scv", "/c.scv"}));
}

TEST(History, ScoreFilesGoToTheTopOnce)
{
    FrameSettings frame;
    AddToHistory(frame, "/m/a.scv");
    AddToHistory(frame, "/m/b.SCV");
    AddToHistory(frame, "/m/notes.txt");   // not a score
    EXPECT_EQ(frame.history, (std::vector<std::string>{"/m/b.SCV", "/m/a.scv"}));
    AddToHistory(frame, "/m/A.SCV");       // the same file in other letters moves up
    // The entry takes the spelling of the latest call and the older one goes, so the file is
    // listed once.
    EXPECT_EQ(frame.history, (std::vector<std::string>{"/m/A.SCV", "/m/b.SCV"}));
    EXPECT_EQ(frame.lastFileName, "/m/A.SCV");
    AddToHistory(frame, "/m/a.scv");       // already first: nothing changes
    // The file is compared without regard to case and is already on top, so even its spelling
    // stays as it was.
    EXPECT_EQ(frame.history.front(), "/m/A.SCV");
    // Twelve more files on top of the two go beyond the limit of nine, so the oldest drop off the
    // end and 11.scv, added last, is first.
    for (int i = 0; i < 12; ++i)
        AddToHistory(frame, "/m/" + std::to_string(i) + ".scv");
    EXPECT_EQ(frame.history.size(), 9u);
    EXPECT_EQ(frame.history.front(), "/m/11.scv");
}

TEST(InstrumentList, TwoHexDigitsPerInstrument)
{
    // The count fixes the length of the result. The pair "zz" is not hexadecimal and the last F
    // has no partner; each gives 0 and keeps its place, so later instruments would not shift.
    EXPECT_EQ(ParseInstrumentList("014AzzF", 4), (std::vector<std::uint8_t>{0x01, 0x4A, 0, 0}));
    EXPECT_EQ(InstrumentListText({0x01, 0xFE, 0}), "01FE00");
}

TEST(PictureFormats, TheFilterListsTheEnabledFormatsInTheirOrder)
{
    struct Case {
        int formats;
        const char* filter;
    };
    // Each format is one bit, and the filter joins name and pattern pairs with bars, none at the
    // end. 14 is 2 + 4 + 8, for BMP, PCX and GIF; 126 sets the bits of all six formats. Bits 1 and
    // 128 belong to none of them and add nothing.
    const Case cases[] = {
        {14, "Windows bitmap BMP|*.BMP|Windows Paint PCX|*.pcx|Compuserve GIF format|*.gif"},
        {2, "Windows bitmap BMP|*.BMP"},
        // Without BMP the filter still starts with a name, not a bar.
        {4 | 32, "Windows Paint PCX|*.pcx|PNG format|*.png"},
        {126, "Windows bitmap BMP|*.BMP|Windows Paint PCX|*.pcx|Compuserve GIF format|*.gif|TIFF format|*.tif|"
              "PNG format|*.png|EPS format|*.eps"},
        {1 | 128, ""},   // bits outside the formats
        {0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PictureFilterString(c.formats), c.filter) << c.formats;
}

} // namespace
