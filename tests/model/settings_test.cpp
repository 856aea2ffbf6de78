/*
 * Checks the settings store from the outside: values go in through the Write functions and come
 * back through the Read functions, and the ini file behind them is read or planted directly. The
 * fixture gives each test an empty configuration folder and an open store. Changes stay in memory
 * until FlushSettings or CloseSettings, so Reopen is the way to prove that something reached the
 * disk. Later tests play a second copy of the program, a file too large or not writable, a folder
 * open to other users, and a writer killed halfway. Messages meant for the user are caught by
 * RecordingMessageBoxes.
 */
#include "model/settings.h"

#include "model/recording_boxes.h"
#include "platform/paths.h"
#include "support/refused_inputs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// The last part of the key names the ini file, as StoreFile has it; the program setting test opens
// the key one level up and gets another file.
const char ProductKey[] = "\\Software\\Quorvan Software\\Scorvane 6";

// Binary mode keeps line ends as they are on the disk, because the result is compared byte for
// byte. A file that is not there gives an empty text.
std::string ReadWholeFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every test starts from an empty configuration folder with the product
// store open, as the frame leaves it.
class SettingsStore : public testing::Test {
protected:
    void SetUp() override
    {
        folder_ = platform::ConfigFolder();
        std::error_code ec;
        // The folder goes before the store is opened, so nothing from an earlier run is read in.
        // With an error code passed, a folder that is not there raises no exception.
        fs::remove_all(folder_, ec);
        OpenSettings(ProductKey, 0);
    }

    // Nothing a test wrote is left for the tests after it (the debug ini
    // file among them, which the program reads its debug options from).
    void TearDown() override
    {
        // Closing writes pending changes, so it has to come before the folder is removed; the
        // other way round it could bring the file back.
        CloseSettings();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    // Writes out what is pending and reads the file anew, so that later reads show what is on the
    // disk and not what was held in memory.
    static void Reopen()
    {
        CloseSettings();
        OpenSettings(ProductKey, 0);
    }

    fs::path StoreFile() const { return folder_ / "Scorvane 6.ini"; }

    fs::path folder_;
};

} // namespace

TEST_F(SettingsStore, LivesInTheTestsOwnConfigurationFolder)
{
    const char* configured = std::getenv("SCORVANE_CONFIG_DIR");
    ASSERT_NE(configured, nullptr);
    EXPECT_EQ(folder_, fs::path(configured));
    const char* home = std::getenv("HOME");
    // HOME may be unset. When it is set, the test folder must not lie under its .config, since the
    // fixture deletes the whole folder before and after each test.
    if (home) {
        EXPECT_EQ(folder_.string().find((fs::path(home) / ".config").string()), std::string::npos);
    }

    EXPECT_FALSE(fs::exists(StoreFile())) << "opening alone writes nothing";
    WriteSettingString("Form", "Colour", "$A66A62");
    FlushSettings();
    EXPECT_TRUE(fs::exists(StoreFile()));
    EXPECT_EQ(ReadWholeFile(StoreFile()), "[Form]\nColour=$A66A62\n");
}

TEST_F(SettingsStore, IntegersBooleansAndTextsReadBackAsWritten)
{
    const std::int32_t integers[] = {0, 1, -1, 42, -123456, INT32_MAX, INT32_MIN};
    for (std::int32_t value : integers) {
        WriteSettingInteger("Numbers", "Value", value);
        EXPECT_EQ(ReadSettingInteger("Numbers", "Value", 77), value);
    }
    WriteSettingBool("Options", "Backups", true);
    WriteSettingBool("Options", "Templates", false);
    EXPECT_TRUE(ReadSettingBool("Options", "Backups", false));
    EXPECT_FALSE(ReadSettingBool("Options", "Templates", true));
    EXPECT_EQ(ReadSettingString("Options", "Backups", ""), "1");
    EXPECT_EQ(ReadSettingString("Options", "Templates", ""), "0");

    WriteSettingString("Fonts", "Usedfor1", "Lyrics");
    EXPECT_EQ(ReadSettingString("Fonts", "Usedfor1", "x"), "Lyrics");
    WriteSettingString("Fonts", "Empty", "");
    // A stored empty text is a value, not a missing one, so the default x is not used.
    EXPECT_EQ(ReadSettingString("Fonts", "Empty", "x"), "");
}

TEST_F(SettingsStore, IntegerTextForms)
{
    struct Case {
        const char* stored;
        std::int32_t expected;
    };
    const std::int32_t def = -99;
    // The whole text must be a number, blanks around it aside: 12abc and 1.5 give the default, not
    // 12 or 1. Hex may use all 32 bits, so $FFFFFFFF is the pattern of -1, while the decimal
    // 2147483648, one above INT32_MAX, is refused. A bare prefix such as $ has no digits and is
    // refused too.
    const Case cases[] = {
        {"12345", 12345},
        {"-5", -5},
        {"+7", 7},
        {"$A66A62", 0xA66A62},
        {"$c8ffff", 0xC8FFFF},
        {"0x10", 16},
        {"0X1f", 31},
        {"$FFFFFFFF", -1},
        {"-$10", -16},
        {" 42 ", 42},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"abc", def},
        {"", def},
        {"12abc", def},
        {"1.5", def},
        {"$", def},
        {"0x", def},
        {"$1FFFFFFFF", def},
        {"2147483648", def},
        {"--1", def},
    };
    for (const Case& c : cases) {
        WriteSettingString("Colours", "Paper", c.stored);
        EXPECT_EQ(ReadSettingInteger("Colours", "Paper", def), c.expected) << '"' << c.stored << '"';
    }
}

TEST_F(SettingsStore, BooleansAreIntegersNotZero)
{
    struct Case {
        const char* stored;
        bool whenDefaultFalse;
        bool whenDefaultTrue;
    };
    // A stored text that is no integer leaves the choice to the default, which is why abc gives
    // false once and true once; 5 and -1 count as true just like 1.
    const Case cases[] = {
        {"1", true, true}, {"0", false, false}, {"5", true, true}, {"-1", true, true}, {"abc", false, true},
    };
    for (const Case& c : cases) {
        WriteSettingString("Options", "Flag", c.stored);
        EXPECT_EQ(ReadSettingBool("Options", "Flag", false), c.whenDefaultFalse) << c.stored;
        EXPECT_EQ(ReadSettingBool("Options", "Flag", true), c.whenDefaultTrue) << c.stored;
    }
    EXPECT_TRUE(ReadSettingBool("Options", "Missing", true));
    EXPECT_FALSE(ReadSettingBool("Missing", "Flag", false));
}

TEST_F(SettingsStore, MissingValuesGiveTheCallersDefault)
{
    WriteSettingInteger("Page", "Width", 8500);
    EXPECT_EQ(ReadSettingInteger("Page", "Height", 11000), 11000);
    EXPECT_EQ(ReadSettingInteger("Nowhere", "Width", 3), 3);
    EXPECT_EQ(ReadSettingString("Page", "Name", "Letter"), "Letter");
    EXPECT_EQ(ReadSettingInt64("Page", "Version", -7), -7);
}

TEST_F(SettingsStore, NamesIgnoreCaseAndKeepTheirFirstSpelling)
{
    WriteSettingInteger("Form", "Colour", 1);
    EXPECT_EQ(ReadSettingInteger("FORM", "colour", 0), 1);
    // Changes the value only; the file goes on with Form and Colour, the spelling of the first
    // write.
    WriteSettingInteger("form", "COLOUR", 2);
    EXPECT_EQ(ReadSettingInteger("Form", "Colour", 0), 2);
    FlushSettings();
    EXPECT_EQ(ReadWholeFile(StoreFile()), "[Form]\nColour=2\n");

    EraseSettingsSection("fOrM");
    EXPECT_EQ(ReadSettingInteger("Form", "Colour", 0), 0);
}

TEST_F(SettingsStore, TextsAreCutTo255Characters)
{
    std::string text(300, 'q');
    // Marks the last character that is kept, number 255; the comparison fails if the cut falls one
    // place off.
    text[254] = 'e';
    WriteSettingString("Texts", "Long", text);
    EXPECT_EQ(ReadSettingString("Texts", "Long", ""), text.substr(0, 255));
    WriteSettingString("Texts", "Exact", text.substr(0, 255));
    EXPECT_EQ(ReadSettingString("Texts", "Exact", ""), text.substr(0, 255));
}

TEST_F(SettingsStore, AwkwardTextsSurviveTheFile)
{
    struct Case {
        const char* name;
        std::string text;
    };
    // Each text holds something the file format uses for itself or cannot hold plainly: line ends,
    // backslashes followed by n and x, a header, equals signs, outer blanks, a zero byte, bytes
    // above 127. The s suffix makes the literal keep what follows the zero byte.
    const Case cases[] = {
        {"Lines", "first line\nsecond line\r\nthird"},
        {"Backslashes", "C:\\Scores\\new\\x41.svt\\"},
        {"Header", "[Debug]"},
        {"Equals", "a=b=c"},
        {"Blanks", "  padded  "},
        {"Controls", "tab\there, nul\0and bell\a"s},
        {"Latin1", "Fl\xFBte \xE0 bec"},
    };
    for (const Case& c : cases)
        WriteSettingString("Texts", c.name, c.text);
    WriteSettingString("Texts", "=odd name]", "value");
    WriteSettingString("[Odd section", "; name", "other");
    Reopen();
    for (const Case& c : cases)
        EXPECT_EQ(ReadSettingString("Texts", c.name, "missing"), c.text) << c.name;
    EXPECT_EQ(ReadSettingString("Texts", "=odd name]", "missing"), "value");
    EXPECT_EQ(ReadSettingString("[Odd section", "; name", "missing"), "other");

    // One line per value, two headers and the blank line between them.
    std::string file = ReadWholeFile(StoreFile());
    long lines = 0;
    for (char ch : file)
        lines += ch == '\n';
    // Seven cases and two odd names make nine values; with two headers and a blank line that is 12
    // lines. The line ends inside the first text must therefore not appear as such in the file.
    EXPECT_EQ(lines, long(std::size(cases)) + 1 + 1 + 1 + 1 + 1);
}

TEST_F(SettingsStore, SixtyFourBitValues)
{
    struct Case {
        std::int64_t value;
        bool highHalfStored;
    };
    // The low 32 bits go under the given name and the high ones under that name with 1 appended.
    // The second is left out when the value fits a signed 32-bit integer, as -1 and INT32_MIN do;
    // 3000000000 does not, though it would fit an unsigned one.
    const Case cases[] = {
        {-1, false},
        {2000000000, false},
        {6 * (std::int64_t(1) << 48) + 5, true},
        {0, false},
        {INT32_MIN, false},
        // Low halves with the top bit set: the high half makes up for them.
        {3000000000LL, true},
        {-3000000000LL, true},
        {(std::int64_t(1) << 32) + 0x80000000LL, true},
        {INT64_MAX, true},
        {INT64_MIN, true},
    };
    // All rows use the same name, so a small value coming after a large one also has to remove the
    // high half left there.
    for (const Case& c : cases) {
        WriteSettingInt64("Program", "Version", c.value);
        EXPECT_EQ(ReadSettingInt64("Program", "Version", 0), c.value);
        EXPECT_EQ(ReadSettingString("Program", "Version1", "none") != "none", c.highHalfStored) << c.value;
    }

    const std::int64_t version = 6 * (std::int64_t(1) << 48) + 5;
    WriteSettingInt64("Program", "Version", version);
    // 6 * 2^48 + 5 splits into 5 below and 6 * 2^48 / 2^32 = 6 * 65536 = 393216 above, which is 6
    // << 16.
    EXPECT_EQ(ReadSettingInteger("Program", "Version", 0), 5);
    EXPECT_EQ(ReadSettingInteger("Program", "Version1", 0), 6 << 16);

    // A smaller value written afterwards takes the old high half away.
    WriteSettingInt64("Program", "Version", 7);
    EXPECT_EQ(ReadSettingInt64("Program", "Version", 0), 7);
    EXPECT_EQ(ReadSettingString("Program", "Version1", "none"), "none");
}

TEST_F(SettingsStore, ErasingASection)
{
    WriteSettingInteger("Colours", "Paper", 1);
    WriteSettingInteger("Colours", "Ink", 2);
    WriteSettingInteger("Options", "Units", 1);
    EraseSettingsSection("Colours");
    EXPECT_EQ(ReadSettingInteger("Colours", "Paper", -1), -1);
    EXPECT_EQ(ReadSettingInteger("Colours", "Ink", -2), -2);
    EXPECT_EQ(ReadSettingInteger("Options", "Units", 0), 1);
    EraseSettingsSection("Nothing here"); // harmless

    Reopen();
    EXPECT_EQ(ReadSettingInteger("Colours", "Paper", -1), -1);
    WriteSettingInteger("Colours", "Paper", 5);
    EXPECT_EQ(ReadSettingInteger("Colours", "Paper", -1), 5);
    // Writing Paper again brings the section back, but not the other value it once had.
    EXPECT_EQ(ReadSettingInteger("Colours", "Ink", -2), -2);
}

TEST_F(SettingsStore, ChangesReachTheDiskInOnePass)
{
    WriteSettingString("Form", "Colour", "$A66A62");
    WriteSettingBool("Form", "Randomcolour", true);
    WriteSettingInt64("Program", "Version", 6 * (std::int64_t(1) << 48) + 5);
    EraseSettingsSection("Form");
    WriteSettingString("Form", "Colour", "$A66A62");
    WriteSettingBool("Form", "Randomcolour", true);
    EXPECT_FALSE(fs::exists(StoreFile())) << "each change does not write the file";

    FlushSettings();
    std::string file = ReadWholeFile(StoreFile());
    EXPECT_NE(file.find("Randomcolour=1\n"), std::string::npos);
    EXPECT_NE(file.find("Version1=393216\n"), std::string::npos);

    Reopen();
    EXPECT_EQ(ReadSettingInteger("Form", "Colour", 0), 0xA66A62);
    EXPECT_TRUE(ReadSettingBool("Form", "Randomcolour", false));
    EXPECT_EQ(ReadSettingInt64("Program", "Version", 0), 6 * (std::int64_t(1) << 48) + 5);

    // Closing writes what changed since.
    WriteSettingInteger("Options", "Units", 1);
    // The file still has the text of the last flush; the new value stays in memory until the store
    // closes.
    EXPECT_EQ(ReadWholeFile(StoreFile()), file);
    CloseSettings();
    EXPECT_NE(ReadWholeFile(StoreFile()).find("Units=1\n"), std::string::npos);
    OpenSettings(ProductKey, 0);

    // No temporary file is left beside the settings.
    for (const auto& entry : fs::directory_iterator(folder_))
        EXPECT_EQ(entry.path().extension(), ".ini") << entry.path();
}

// Two copies of the program share one settings file, and each hands over
// every setting it holds, changed or not: a flush writes only the values this
// copy changed since it last read or wrote the file over what the other copy
// wrote meanwhile.
TEST_F(SettingsStore, AnotherCopysChangesSurviveThisCopysFlush)
{
    struct Case {
        const char* section;
        const char* name;
        std::optional<std::string> before;   // both copies started from this
        std::optional<std::string> theirs;   // the other copy wrote this since
        std::optional<std::string> ours;     // this copy hands over this
        std::optional<std::string> kept;
    };
    const std::vector<Case> cases = {
        {"Options", "Ruler", "0", "1", "0", "1"},                       // theirs alone changed
        {"Options", "ABC", "0", "1", "0", "1"},
        {"Form", "Left", "10", "10", "20", "20"},                       // ours alone changed
        {"Form", "Top", "10", "30", "40", "40"},                        // both: the later flush wins
        {"Sound", "Volume", std::nullopt, "90", std::nullopt, "90"},   // added by theirs
        {"Files", "1", "/a.scv", "/a.scv", std::nullopt, std::nullopt}, // erased by ours
    };
    for (const Case& c : cases)
        if (c.before)
            WriteSettingString(c.section, c.name, *c.before);
    // What this flush leaves is the state both copies start from, against which later changes are
    // judged.
    FlushSettings();

    std::map<std::string, std::string> theirFile;
    for (const Case& c : cases)
        if (c.theirs)
            theirFile[c.section] += std::string(c.name) + "=" + *c.theirs + "\n";
    {
        // Replaces the file behind the open store's back, as another process would; the store is
        // not told.
        std::ofstream out(StoreFile(), std::ios::binary | std::ios::trunc);
        for (const auto& [section, lines] : theirFile)
            out << "[" << section << "]\n" << lines << "\n";
    }

    EraseSettingsSection("Files");
    // Handing over Ruler as 0 is no change against the 0 of the first flush, so the 1 in the other
    // copy's file stays. Left goes from 10 to 20 here, and Top is 40 here against 30 there, so 20
    // and 40 are written.
    for (const Case& c : cases)
        if (c.ours)
            WriteSettingString(c.section, c.name, *c.ours);
    FlushSettings();

    Reopen();
    for (const Case& c : cases)
        EXPECT_EQ(ReadSettingString(c.section, c.name, "(none)"), c.kept.value_or("(none)"))
            << c.section << "/" << c.name;
    EXPECT_EQ(ReadWholeFile(StoreFile()).find("[Files]"), std::string::npos) << "an erased section goes whole";
}

TEST_F(SettingsStore, ClosedStoreReadsDefaultsAndIgnoresWrites)
{
    WriteSettingInteger("Options", "Units", 1);
    CloseSettings();
    EXPECT_EQ(ReadSettingInteger("Options", "Units", 0), 0);
    // With no store open this goes nowhere, so reopening finds the 1 that closing wrote.
    WriteSettingInteger("Options", "Units", 2);
    OpenSettings(ProductKey, 0);
    EXPECT_EQ(ReadSettingInteger("Options", "Units", 0), 1);
}

TEST_F(SettingsStore, FactoryResetErasesTheWholeProductStore)
{
    WriteSettingInteger("Options", "Units", 1);
    WriteSettingString("Form", "Colour", "$123456");
    // The frame's order: close, erase, open again.
    CloseSettings();
    EraseAllSettings(ProductKey);
    OpenSettings(ProductKey, 0);
    EXPECT_EQ(ReadSettingInteger("Options", "Units", 0), 0);
    EXPECT_EQ(ReadSettingString("Form", "Colour", "none"), "none");

    // Erasing while open empties the open store too.
    WriteSettingInteger("Options", "Units", 1);
    // The open store must forget its values as well, or the next flush would write them back; the
    // reopening below checks that Units does not return.
    EraseAllSettings(ProductKey);
    EXPECT_EQ(ReadSettingInteger("Options", "Units", 0), 0);
    WriteSettingInteger("Options", "Spacing", 3);
    Reopen();
    EXPECT_EQ(ReadSettingInteger("Options", "Units", 0), 0);
    EXPECT_EQ(ReadSettingInteger("Options", "Spacing", 0), 3);
}

TEST_F(SettingsStore, NamedIniFileKind)
{
    CloseSettings();
    OpenSettings("Scan import", 1);
    WriteSettingInteger("Scan", "Threshold", 128);
    CloseSettings();
    // With kind 1 a bare name and a full path lead to the same file in the configuration folder;
    // the folder part of this path is not used.
    OpenSettings("/some/where/Scan import.ini", 1);
    EXPECT_EQ(ReadSettingInteger("Scan", "Threshold", 0), 128);
    EXPECT_TRUE(fs::exists(folder_ / "Scan import.ini"));
    EXPECT_FALSE(fs::exists(StoreFile()));

    // The debug ini file opened by its full name is the file GetIniFileName names.
    CloseSettings();
    OpenSettings(GetIniFileName(), 1);
    WriteSettingString("Debug", "Options", "HL");
    FlushSettings();
    EXPECT_NE(ReadWholeFile(GetIniFileName()).find("Options=HL"), std::string::npos);
}

TEST_F(SettingsStore, HandWrittenFilesAreRead)
{
    CloseSettings();
    fs::create_directories(folder_);
    // Covers what a person's editor may leave: a byte order mark, comment lines with ; and #,
    // blanks around names, values and section names, CRLF ends, and a line before any section,
    // which is dropped. The path has plain single backslashes, and they must come through
    // unchanged although the store also has to keep line ends and control characters apart from
    // them.
    std::ofstream(StoreFile(), std::ios::binary) << "\xEF\xBB\xBF; written by hand\r\n"
                                                    "stray=before any section\r\n"
                                                    "[Form]\r\n"
                                                    "  Colour = $A66A62\r\n"
                                                    "# a comment\r\n"
                                                    "Colour=$000000\r\n"
                                                    "\r\n"
                                                    "[ Options ]\r\n"
                                                    "Path=C:\\Scores\\bach.svt\r\n";
    OpenSettings(ProductKey, 0);
    EXPECT_EQ(ReadSettingInteger("Form", "Colour", 0), 0xA66A62) << "the first of two equal names counts";
    EXPECT_EQ(ReadSettingString("Options", "Path", ""), "C:\\Scores\\bach.svt");
    EXPECT_EQ(ReadSettingString("", "stray", "none"), "none");
}

// A settings file grown large (a tool that fills a section, many sections)
// is read in time that grows with its size, not with its square: 80,000
// keys in one section and 20,000 sections once took most of a minute. The
// names still ignore case, the first of two equal names still counts, and
// a change writes the file back in the order it was read.
TEST_F(SettingsStore, ALargeFileIsReadInTimeLinearInItsSize)
{
    constexpr int Keys = 80000;
    constexpr int Sections = 20000;
    CloseSettings();
    fs::create_directories(folder_);
    std::string text = "[Big]\n";
    for (int i = 0; i < Keys; ++i)
        text += "Key" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    for (int i = 0; i < Sections; ++i)
        text += "\n[Section" + std::to_string(i) + "]\nValue=" + std::to_string(i) + "\n";
    std::ofstream(StoreFile(), std::ios::binary) << text;
    // Repeated names, read as the file's first spelling has them.
    std::ofstream(StoreFile(), std::ios::binary | std::ios::app) << "\n[BIG]\nkey7=repeated\nExtra=1\n";
    // The second [BIG] section folds into the first: its key7 loses to the Key7 already read, and
    // Extra joins the end of [Big], just before [Section0].
    const std::string expected = text.substr(0, text.find("\n[Section0]")) + "Extra=1\n"
                                 + text.substr(text.find("\n[Section0]"));

    // Processor time, not the clock on the wall: a loaded machine must not
    // fail a read that is linear.
    const std::clock_t start = std::clock();
    OpenSettings(ProductKey, 0);
    const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
    // Read in well under a tenth of this here; the quadratic read took
    // far longer.
    EXPECT_LT(seconds, 3.0);

    EXPECT_EQ(ReadSettingInteger("big", "KEY7", 0), 7);
    EXPECT_EQ(ReadSettingInteger("Big", "Key79999", 0), 79999);
    EXPECT_EQ(ReadSettingInteger("Big", "Extra", 0), 1);
    EXPECT_EQ(ReadSettingInteger("section19999", "value", 0), 19999);
    EXPECT_EQ(ReadSettingInteger("Big", "Key80000", -1), -1);

    WriteSettingInteger("Section5", "VALUE", 55);
    WriteSettingInteger("Big", "Added", 2);
    WriteSettingInteger("New", "Value", 3);
    CloseSettings();
    std::string changed = expected;
    // 19 is the length of the text sought, line ends included: 10 + 1 + 7 + 1. The name stays
    // Value, as first read, although the write spelled it VALUE.
    changed.replace(changed.find("[Section5]\nValue=5\n"), 19, "[Section5]\nValue=55\n");
    // A new key goes at the end of its section, after Extra; a new section goes at the end of the
    // file after a blank line.
    changed.insert(changed.find("\n[Section0]"), "Added=2\n");
    changed += "\n[New]\nValue=3\n";
    // Compared inside EXPECT_TRUE, so a failure prints the message and not two texts of well over
    // a megabyte each.
    EXPECT_TRUE(ReadWholeFile(StoreFile()) == changed) << "the file's order was not kept";

    // Erased values and sections go without disturbing the others.
    OpenSettings(ProductKey, 0);
    WriteSettingInt64("Big", "Key3", 1);   // removes a high half there is none of
    // Taking a section out must not make the names after it lead to the wrong one, which is why
    // Section2 is looked up below.
    EraseSettingsSection("section0");
    WriteSettingInt64("Section1", "Wide", std::int64_t(1) << 40);
    // 2^40 needed Wide1 for its high half; 1 fits the low half, so Wide1 must go.
    WriteSettingInt64("Section1", "Wide", 1);
    EXPECT_EQ(ReadSettingInteger("Big", "Key4", 0), 4);
    EXPECT_EQ(ReadSettingInteger("Section0", "Value", -1), -1);
    EXPECT_EQ(ReadSettingInteger("Section2", "Value", -1), 2);
    EXPECT_EQ(ReadSettingInt64("Section1", "Wide", 0), 1);
    EXPECT_EQ(ReadSettingInteger("Section1", "Wide1", -1), -1);
    WriteSettingInteger("Section0", "Value", 9);
    EXPECT_EQ(ReadSettingInteger("section0", "value", -1), 9);
}

TEST_F(SettingsStore, LinesEndAsAnySystemEndsThem)
{
    // A lone carriage return has to end a line too; otherwise the whole file would be one line.
    // The last line has no end at all and must still be taken.
    for (const char* end : {"\n", "\r", "\r\n"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(end)));
        CloseSettings();
        fs::create_directories(folder_);
        std::ofstream(StoreFile(), std::ios::binary)
            << "[Form]" << end << "Colour=$A66A62" << end << "[Options]" << end << "Path=bach.svt";
        OpenSettings(ProductKey, 0);
        EXPECT_EQ(ReadSettingInteger("Form", "Colour", 0), 0xA66A62);
        EXPECT_EQ(ReadSettingString("Options", "Path", ""), "bach.svt");
    }
}

TEST_F(SettingsStore, PipesDevicesFoldersAndHugeFilesAreRefusedWithAMessage)
{
    CloseSettings();
    // 16 << 20 is 16 MiB, 16777216 bytes. The inputs lie beside the configuration folder and not
    // in it, as that folder is wiped before each round.
    const RefusedInputs bad(folder_.parent_path() / "refused-settings", ".ini", std::uint64_t(16) << 20);
    for (const RefusedInput& input : bad.inputs()) {
        SCOPED_TRACE(input.what);
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // The store's own file name becomes a link to the bad input, so opening the settings runs
        // into it by the usual route.
        fs::create_symlink(input.path, StoreFile());
        EXPECT_EQ(RunRefusal([&] {
                      RecordingMessageBoxes boxes;
                      OpenSettings(ProductKey, 0);
                      const bool defaults = ReadSettingString("Form", "Colour", "none") == "none";
                      const std::vector<std::string> errors = boxes.texts(MessageKind::Error);
                      // Three things must hold at once: defaults apply, there is exactly one error
                      // message, and that message gives the path of the settings file.
                      return defaults && errors.size() == 1 && errors[0].find("settings were not read") != std::string::npos &&
                             errors[0].find(StoreFile().string()) != std::string::npos;
                  }),
                  "refused");
    }
    fs::remove_all(folder_.parent_path() / "refused-settings");
    fs::remove_all(folder_);
    OpenSettings(ProductKey, 0);
}

// The settings file written by a child process that is killed at a random
// moment: what is left is the old file or the new one, never a part of
// one, and no temporary piles up.
TEST_F(SettingsStore, KilledWritesLeaveTheOldOrTheNewFile)
{
    int trials = 60;
    // The number of trials can be set from the environment; atoi gives 0 for a text that does not
    // start with a number, and max turns that into one trial.
    if (const char* given = std::getenv("SCORVANE_KILL_TRIALS"))
        trials = std::max(1, std::atoi(given));
    // The store is closed before any fork, so the children inherit no pending changes and the
    // parent does not write the file while they do.
    CloseSettings();
    // Two versions of the store, large enough to take a while to write.
    auto writeVersion = [&](char letter) {
        OpenSettings(ProductKey, 0);
        for (int row = 0; row < 3000; ++row)
            WriteSettingString("Rows", "Row" + std::to_string(row), std::string(60, letter));
        CloseSettings();
    };
    // Runs one write to its end in a child and returns the time from before the fork to after the
    // exit. The child leaves through _exit, so it neither runs on into the rest of the test nor
    // calls the exit handlers it inherited.
    auto timedChild = [&](char letter) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = ::fork();
        if (child == 0) {
            writeVersion(letter);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return std::chrono::steady_clock::now() - start;
    };
    // Two undisturbed runs give the exact bytes of both versions, the only contents accepted after
    // a kill.
    timedChild('a');
    const std::string versionA = ReadWholeFile(StoreFile());
    const auto writeTime = timedChild('b');
    const std::string versionB = ReadWholeFile(StoreFile());
    ASSERT_NE(versionA, versionB);
    ASSERT_NE(versionB.find(std::string(60, 'b')), std::string::npos);
    // Five quarters of the measured time, but at least 200 microseconds: a write of 8000 gives
    // delays from 0 to 10000, so a kill can fall before, during or after the write.
    const long long spreadMicros =
        std::max<long long>(200, std::chrono::duration_cast<std::chrono::microseconds>(writeTime).count() * 5 / 4);

    std::mt19937 random(4242);
    std::uniform_int_distribution<long long> delay(0, spreadMicros);
    int keptOld = 0;
    int becameNew = 0;
    std::string current = versionB;
    for (int trial = 0; trial < trials; ++trial) {
        // The child writes the version that is not on the disk, so old and new can be told apart
        // afterwards.
        const char next = current == versionA ? 'b' : 'a';
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            writeVersion(next);
            ::_exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(child, SIGKILL);
        // Waiting makes sure the child is gone before the file is read; until then it might still
        // be writing.
        int status = 0;
        ::waitpid(child, &status, 0);
        const std::string now = ReadWholeFile(StoreFile());
        ASSERT_TRUE(now == versionA || now == versionB) << "trial " << trial << ": neither the old settings nor the new";
        if (now == current) {
            ++keptOld;
        } else {
            ++becameNew;
            current = now;
        }
        // Room for the settings file and one more: a temporary from a killed write may stay
        // behind, but further trials must not add to it.
        const auto entries = std::distance(fs::directory_iterator(folder_), fs::directory_iterator());
        ASSERT_LE(entries, 2) << "trial " << trial << ": temporaries pile up";
    }
    std::printf("killed settings writes: %d trials over %lld us, %d kept the old file, %d had the new one\n", trials,
                spreadMicros, keptOld, becameNew);
    OpenSettings(ProductKey, 0);
}

TEST_F(SettingsStore, ProgramSettingLiesBesideTheStore)
{
    CloseSettings();
    // Works without an open store. The value goes to the file named after the level above the
    // product, in a section named after the program, as the reads below confirm.
    WriteProgramSetting("LastFileEdited", "/home/me/Scores/Fugue.scv");
    EXPECT_TRUE(fs::exists(folder_ / "Quorvan Software.ini"));

    OpenSettings("\\Software\\Quorvan Software", 0);
    EXPECT_EQ(ReadSettingString(platform::ProgramName(), "LastFileEdited", ""), "/home/me/Scores/Fugue.scv");
    // Written through the open store when it holds the same file.
    WriteProgramSetting("LastFileEdited", "/tmp/Other.scv");
    // A change of the store's own, so that closing has something to write; the program setting
    // made just before must survive it.
    WriteSettingInteger("Else", "Value", 1);
    CloseSettings();
    OpenSettings("\\Software\\Quorvan Software", 0);
    EXPECT_EQ(ReadSettingString(platform::ProgramName(), "LastFileEdited", ""), "/tmp/Other.scv");
    EXPECT_EQ(ReadSettingInteger("Else", "Value", 0), 1);

    // Read back with the store holding that file, another one, or none.
    EXPECT_EQ(ReadProgramSetting("LastFileEdited"), "/tmp/Other.scv");
    CloseSettings();
    EXPECT_EQ(ReadProgramSetting("LastFileEdited"), "/tmp/Other.scv");
    EXPECT_EQ(ReadProgramSetting("Missing"), "");
    OpenSettings(ProductKey, 0);
    EXPECT_EQ(ReadProgramSetting("LastFileEdited"), "/tmp/Other.scv");
}

TEST(SettingsIniFile, AlwaysInTheConfigurationFolder)
{
    const fs::path expected = fs::path(platform::ConfigFolder()) / "SCORVANE6.INI";
    // A global that outlives this test, so its value is put back at the end.
    const bool saved = ProgramFolderReadOnly;
    for (bool readOnly : {false, true}) {
        ProgramFolderReadOnly = readOnly;
        EXPECT_EQ(GetIniFileName(), expected.string()) << readOnly;
    }
    ProgramFolderReadOnly = saved;
}

// Settings that cannot be written are told once (and again only after a
// write has worked once more); a file that was not read is never written
// over; a link that leads nowhere is a file not there yet.
TEST_F(SettingsStore, SettingsThatCannotBeKeptAreToldAndAFileNotReadIsLeftAsItIs)
{
    const std::string written = "[Form]\nColour=1\n";
    struct Case {
        const char* what;
        std::function<void()> make;
        int errorsAtOpen;        // the file was not read
        int warningsAtWrite;     // over two writes
        std::function<bool()> left;   // what is on the disk afterwards is right
    };
    const fs::path elsewhere = folder_.parent_path() / "settings-elsewhere";
    // Replacing a read-only file by a rename would succeed in a writable folder, so the first case
    // shows that the file's own mode is respected. Through a link the target is created and the
    // link stays a link. The oversized file, one byte above 16 MiB, has been reported at opening,
    // so the writes add no warning.
    const Case cases[] = {
        {"a read-only file",
         [&] {
             std::ofstream(StoreFile()) << written;
             fs::permissions(StoreFile(), fs::perms(0444));
         },
         0, 1, [&] { return ReadWholeFile(StoreFile()) == written; }},
        {"a link to a file not there yet", [&] { fs::create_symlink(elsewhere / "target.ini", StoreFile()); }, 0, 0,
         [&] {
             return fs::is_symlink(StoreFile()) && ReadWholeFile(elsewhere / "target.ini").find("Value=2") != std::string::npos;
         }},
        {"a link into a folder not there", [&] { fs::create_symlink(elsewhere / "gone" / "target.ini", StoreFile()); },
         0, 1, [&] { return fs::is_symlink(StoreFile()) && !fs::exists(elsewhere / "gone"); }},
        {"a file too large to read",
         [&] {
             std::ofstream(StoreFile()) << written;
             fs::resize_file(StoreFile(), (std::uint64_t(16) << 20) + 1);
         },
         1, 0,
         [&] {
             return fs::file_size(StoreFile()) == (std::uint64_t(16) << 20) + 1
                    && ReadWholeFile(StoreFile()).compare(0, written.size(), written) == 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CloseSettings();
        fs::remove_all(folder_);
        fs::remove_all(elsewhere);
        fs::create_directories(folder_);
        fs::create_directories(elsewhere);
        c.make();
        RecordingMessageBoxes boxes;
        OpenSettings(ProductKey, 0);
        EXPECT_EQ(boxes.texts(MessageKind::Error).size(), std::size_t(c.errorsAtOpen));
        // Two different values, so the second flush has a change to write as well; the count of
        // warnings then shows whether the message is repeated.
        for (int value : {1, 2}) {
            WriteSettingInteger("Options", "Value", value);
            FlushSettings();
        }
        CloseSettings();
        const std::vector<std::string> warnings = boxes.texts(MessageKind::Warning);
        ASSERT_EQ(warnings.size(), std::size_t(c.warningsAtWrite));
        for (const std::string& warning : warnings) {
            EXPECT_EQ(warning.rfind("The settings could not be written", 0), 0u) << warning;
            EXPECT_NE(warning.find(StoreFile().string()), std::string::npos) << warning;
        }
        for (const std::string& error : boxes.texts(MessageKind::Error))
            EXPECT_NE(error.find("not kept"), std::string::npos) << error;
        EXPECT_TRUE(c.left());
    }

    // Told again once a write has worked in between.
    CloseSettings();
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    std::ofstream(StoreFile()) << written;
    fs::permissions(StoreFile(), fs::perms(0444));
    RecordingMessageBoxes boxes;
    OpenSettings(ProductKey, 0);
    int value = 0;
    // The first write fails and warns, the second works, the third fails and warns again, which
    // makes two warnings in three writes.
    for (unsigned mode : {0444u, 0644u, 0444u}) {
        fs::permissions(StoreFile(), fs::perms(mode));
        WriteSettingInteger("Options", "Value", ++value);
        FlushSettings();
    }
    EXPECT_EQ(boxes.texts(MessageKind::Warning).size(), 2u);
    fs::permissions(StoreFile(), fs::perms(0644));
    fs::remove_all(elsewhere);
}

// A settings folder another user could write into is neither read (what
// was planted there is not taken) nor written.
TEST_F(SettingsStore, SettingsInAFolderOthersMayWriteToAreNeitherReadNorWritten)
{
    CloseSettings();
    // Copied into a string, because the setenv below may invalidate the pointer that getenv
    // returned.
    const std::string configured = std::getenv("SCORVANE_CONFIG_DIR");
    const fs::path open = folder_.parent_path() / "open-to-all";
    fs::remove_all(open);
    fs::create_directories(open);
    // Set outright after creation, since the umask can take the write bits for others off a new
    // folder.
    fs::permissions(open, fs::perms::all, fs::perm_options::replace);
    const std::string planted = "[Scanner]\nEngine=/tmp/someone-elses-program\n";
    std::ofstream(open / "Scorvane 6.ini") << planted;
    // From here the store looks in the open folder until the variable is put back; folder_ goes on
    // naming the fixture's own.
    setenv("SCORVANE_CONFIG_DIR", open.c_str(), 1);
    {
        RecordingMessageBoxes boxes;
        OpenSettings(ProductKey, 0);
        EXPECT_EQ(ReadSettingString("Scanner", "Engine", "none"), "none");
        WriteSettingString("Scanner", "Engine", "mine");
        CloseSettings();
        const std::vector<std::string> warnings = boxes.texts(MessageKind::Warning);
        // One warning covers both the refused read and the refused write.
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("other users may write to the folder " + open.string()), std::string::npos)
            << warnings[0];
    }
    EXPECT_EQ(ReadWholeFile(open / "Scorvane 6.ini"), planted);
    // Put back before the last OpenSettings, so that TearDown closes a store that lies in the
    // fixture's own folder.
    setenv("SCORVANE_CONFIG_DIR", configured.c_str(), 1);
    fs::remove_all(open);
    OpenSettings(ProductKey, 0);
}
