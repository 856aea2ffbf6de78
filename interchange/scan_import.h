#pragma once

// What the scan import window decides without drawing anything: where its
// working files go, the resolution box, the recognition engine's command
// line and what the engine reports, and the commands queued for the score
// window that opens the built score.

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The scan import's working folder, "Scan" in the program's own temporary
// folder (platform/files.h), where nobody else may put anything: the page
// picture "OMRin.BMP" and the recognition output "OMRout.mro" are kept
// there.
std::string ScratchFolder(const std::string& temporaryFolder);
// Creates the folder (mode 0700) when missing; whether it is a folder
// afterwards (a symbolic link in its place is not used).
bool EnsureScratchFolder(const std::string& folder);
inline constexpr const char* ScanPictureName = "OMRin.BMP";
inline constexpr const char* RecognitionOutputName = "OMRout.mro";

// The resolution box: an empty text counts as "0"; a text that is not a
// whole number is replaced by "?". Returns the text the box shows.
std::string DpiBoxText(const std::string& text);
// The resolution the box gives: its number, or 300 when it holds none
// ("?"). 0 (or less) is given back as it is, for the caller to refuse.
int DpiFromBox(const std::string& text);
inline constexpr int DefaultScanDpi = 300;

// The languages of lyrics the engine may know, in the order offered.
const std::vector<std::string>& LyricLanguages();
// Those whose folder "langs/<language>" lies beside the engine program.
std::vector<std::string> AvailableLyricLanguages(const std::string& enginePath);
// A language other than English or Latin turns accents on.
bool LanguageWantsAccents(const std::string& language);

// The recognition options the window offers.
struct RecognitionOptions {
    bool words = true;
    bool curves = true;
    bool accents = false;
    bool oldSymbols = false;
    bool symmetricOpenHeads = false;
    bool graceNotes = true;
    bool thinBeams = true;
    std::string language;   // empty: none chosen
    int dpi = DefaultScanDpi;
};

// The engine's command line, program first: the picture to read, the output
// to write and each option as an argument of its own (no shell reads it).
std::vector<std::string> EngineArguments(const std::string& enginePath, const std::string& picture,
                                         const std::string& output, const RecognitionOptions& options);

// One line of what the engine prints: "PROGRESS n" (n in 0..100) or
// "ERROR code text"; anything else says nothing.
struct EngineReport {
    enum Kind { None, Progress, Error } kind = None;
    int value = 0;        // the progress, or the error's code
    std::string text;     // the error's words
};
EngineReport ParseEngineLine(const std::string& line);
// The error box of an engine error.
std::string EngineErrorText(int code, const std::string& text);

// The commands for the score window, in order: "DELSTAVE n" for each stave
// to delete, highest first; "HUNTTHEPIANO" for program versions with an odd
// minor number and a release of at most 58; "FIXUPNOTEALIGNMENT".
std::vector<std::string> ScanImportMacroCommands(const std::set<int>& stavesToDelete,
                                                 const std::array<std::uint16_t, 4>& version);

// The gauge while the engine runs: it moves one step (100 wraps to 0) each
// tick; once it reaches the engine's last report less one, it waits a while
// before the next step. Gives the next position and whether to slow down.
struct GaugeStep {
    int position = 0;
    bool slowDown = false;
};
GaugeStep AdvanceGauge(int position, int target);
