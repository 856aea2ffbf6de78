/*
 * Checks the steps around a recognition engine that is driven by an argument list: reading the
 * resolution typed in, building the arguments, parsing the lines the engine reports, moving the
 * gauge and choosing the commands queued for the finished score. The engine itself is not started;
 * the functions get plain values, and tables of cases pair each input with its expected result.
 * Two tests work on real folders under the system's temporary folder. They clear their own folder
 * before and after use, so leftovers from an aborted run cannot change the outcome.
 */
#include "interchange/scan_import.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

TEST(ScanImport, TheResolutionBox)
{
    struct Case {
        const char* typed;
        const char* shown;
        int dpi;
    };
    // Text that is not wholly an integer shows as "?" and falls back to 300, and a leading space
    // is enough for that. An empty box counts as 0, while "-5" keeps its text but yields 0 dpi.
    const Case cases[] = {
        {"300", "300", 300}, {"600", "600", 600}, {"", "0", 0},   {"0", "0", 0},
        {"3OO", "?", 300},   {"abc", "?", 300},   {"?", "?", 300}, {"12.5", "?", 300},
        {"-5", "-5", 0},     {" 300", "?", 300},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DpiBoxText(c.typed), c.shown) << c.typed;
        EXPECT_EQ(DpiFromBox(c.typed), c.dpi) << c.typed;
    }
}

TEST(ScanImport, TheCommandsQueuedForTheScoreDeleteInventedStavesHighestFirst)
{
    struct Case {
        std::set<int> staves;
        std::array<std::uint16_t, 4> version;
        Lines lines;
    };
    const Case cases[] = {
        {{3, 10}, {6, 0, 0, 1}, {"DELSTAVE 10", "DELSTAVE 3", "FIXUPNOTEALIGNMENT"}},
        {{}, {6, 1, 58, 0}, {"HUNTTHEPIANO", "FIXUPNOTEALIGNMENT"}},
        {{}, {6, 1, 59, 0}, {"FIXUPNOTEALIGNMENT"}},
        {{255, 1, 0, 300}, {6, 2, 1, 0}, {"DELSTAVE 255", "DELSTAVE 1", "FIXUPNOTEALIGNMENT"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScanImportMacroCommands(c.staves, c.version), c.lines);
}

TEST(ScanImport, WhatTheEngineReports)
{
    struct Case {
        const char* line;
        EngineReport::Kind kind;
        int value;
        const char* text;
    };
    // A trailing carriage return is stripped, keywords are case-sensitive and progress must lie
    // within 0 to 100. A number too large for an int must give None instead of an exception or a
    // wrapped value.
    const Case cases[] = {
        {"PROGRESS 40", EngineReport::Progress, 40, ""},
        {"PROGRESS 100\r", EngineReport::Progress, 100, ""},
        {"PROGRESS 101", EngineReport::None, 0, ""},
        {"PROGRESS -1", EngineReport::None, 0, ""},
        {"PROGRESS", EngineReport::None, 0, ""},
        {"ERROR 7 No staves were found on the page.\r", EngineReport::Error, 7, "No staves were found on the page."},
        {"ERROR x words", EngineReport::None, 0, ""},
        {"ERROR 99999999999999999999 overflow", EngineReport::None, 0, ""},
        {"progress 10", EngineReport::None, 0, ""},
        {"Reading staves...", EngineReport::None, 0, ""},
        {"", EngineReport::None, 0, ""},
    };
    for (const Case& c : cases) {
        const EngineReport r = ParseEngineLine(c.line);
        EXPECT_EQ(r.kind, c.kind) << c.line;
        EXPECT_EQ(r.value, c.value) << c.line;
        EXPECT_EQ(r.text, c.text) << c.line;
    }
    EXPECT_EQ(EngineErrorText(7, "No staves."), "Varnix error 7:\n\nNo staves.\n\nCannot complete interpretation process.");
}

TEST(ScanImport, TheEngineGetsEachOptionAsAnArgumentOfItsOwn)
{
    RecognitionOptions options;
    options.accents = true;
    options.curves = false;
    options.graceNotes = false;
    options.thinBeams = false;
    options.language = "French";
    options.dpi = 600;
    // Spaces and shell characters must reach the engine unchanged and unquoted, as a single
    // element of the list.
    const std::string picture = "/home/a user/.cache/x; rm -rf ~/OMRin.BMP";
    EXPECT_EQ(EngineArguments("/opt/engine/omr", picture, "/tmp/OMRout.mro", options),
              (Lines{"/opt/engine/omr", "--input", picture, "--output", "/tmp/OMRout.mro", "--dpi", "600", "--words",
                     "--accents", "--language", "French"}));
    // Whatever is not set here shows its default: 300 dpi, grace notes and thin beams on, accents
    // off.
    RecognitionOptions all;
    all.oldSymbols = all.symmetricOpenHeads = true;
    all.words = all.curves = false;
    EXPECT_EQ(EngineArguments("e", "p", "o", all), (Lines{"e", "--input", "p", "--output", "o", "--dpi", "300",
                                                          "--old-symbols", "--symmetric-open-heads", "--grace-notes",
                                                          "--thin-beams"}));
}

TEST(ScanImport, LyricLanguagesAreThoseBesideTheEngineAndSomeWantAccents)
{
    const fs::path engine = fs::temp_directory_path() / "scan_import_languages";
    fs::remove_all(engine);
    // Latin is made before English, yet the result must come back sorted, and a folder with an
    // unknown name such as Klingon is left out. The path passed in names the engine's executable,
    // so langs is looked up in its parent folder.
    fs::create_directories(engine / "langs" / "Latin");
    fs::create_directories(engine / "langs" / "English");
    fs::create_directories(engine / "langs" / "Klingon");
    EXPECT_EQ(AvailableLyricLanguages((engine / "omr").string()), (Lines{"English", "Latin"}));
    EXPECT_TRUE(AvailableLyricLanguages("").empty());
    fs::remove_all(engine);

    EXPECT_TRUE(LanguageWantsAccents("French"));
    EXPECT_TRUE(LanguageWantsAccents("Danish"));
    EXPECT_FALSE(LanguageWantsAccents("English"));
    EXPECT_FALSE(LanguageWantsAccents("Latin"));
    EXPECT_FALSE(LanguageWantsAccents(""));
}

TEST(ScanImport, TheScratchFolderIsMadeInTheTemporaryFolderForTheUserAlone)
{
    const fs::path temporary = fs::temp_directory_path() / "scan_import_temporary";
    fs::remove_all(temporary);
    fs::create_directories(temporary);
    const std::string folder = ScratchFolder(temporary.string());
    EXPECT_EQ(fs::path(folder).parent_path(), temporary);
    EXPECT_TRUE(EnsureScratchFolder(folder));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::mask, fs::perms::owner_all);
    // A file, or a link to a folder, where the folder should be.
    fs::remove_all(folder);
    { std::ofstream(folder) << "x"; }
    EXPECT_FALSE(EnsureScratchFolder(folder));
    fs::remove(folder);
    // The link leads to a real folder, so a check that follows links would accept it; the link
    // itself has to be examined.
    fs::create_directory_symlink(temporary, folder);
    EXPECT_FALSE(EnsureScratchFolder(folder));
    // The link inside points back at this folder, which is harmless because remove_all deletes
    // links without following them.
    fs::remove_all(temporary);
}

TEST(ScanImport, TheGaugeWrapsAndSlowsAtTheEnginesLastReport)
{
    // The gauge moves by one and asks to slow down once the new position reaches the last report:
    // 49 becomes 50 against a report of 50, whereas 11 is still short of it.
    EXPECT_EQ(AdvanceGauge(10, 50).position, 11);
    EXPECT_FALSE(AdvanceGauge(10, 50).slowDown);
    EXPECT_TRUE(AdvanceGauge(49, 50).slowDown);
    EXPECT_EQ(AdvanceGauge(100, 50).position, 0);
    EXPECT_TRUE(AdvanceGauge(0, 0).slowDown);
}

} // namespace
