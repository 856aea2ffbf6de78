#pragma once

// The score built from the recognition output of one scanned page: the
// picture's music fitted onto the user's default paper (with a question
// when it does not fit in portrait), one stave per recognised stave filled
// with score objects, written as "Scanned.scv" in the older binary format.
// The score window that opens it runs the follow-up commands of
// RecognitionMacroCommands.

#include "interchange/recognition_output.h"
#include "model/score.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

inline constexpr const char* RecognitionScoreName = "Scanned.scv";
inline constexpr const char* RecognitionDamagedText = "Recognition output is damaged";
inline constexpr const char* RecognitionMissingText =
    "Unable to complete operation, interpretation output not found.";

// ---------------------------------------------------------------------------
// The page-fit question

// Answers of the question: the OK button (portrait, reduced) and the other
// button, also Esc (landscape).
enum PageFitAnswer : int { pfOK = 1, pfOther = 900 };

// The texts of the question, ready for the dialog.
struct PageFitQuestion {
    bool landscapeFits = false;   // the music fits in landscape at its size
    std::string label1;
    std::string label2;
    std::string okText;           // OKBtn
    std::string otherText;        // butMeDo
};

// Asks the page-fit question; the program shows the dialog, tests answer
// from a queue.
class PageFitAsker {
public:
    virtual ~PageFitAsker() = default;
    virtual int AskPageFit(const PageFitQuestion& question) = 0;
};

// ---------------------------------------------------------------------------
// Conversion

struct RecognitionBuildOptions {
    std::string folder;            // where the score goes (LastDirectory)
    std::string dpiText;           // the scan window's DPI box: not a number counts as 300
    bool includeCurves = true;     // "Include C&urves"
    bool includeWords = true;      // "Include &Words"
    bool allowAccents = false;     // "&Allow accents"
    TPageRecord defaultPage;       // the user's default paper (DefaultPageRecord)
    std::uint8_t measureUnits = 0; // 0 inches, 1 millimetres
    bool boxedBarNumbers = false;  // the open score's setting
};

// The page and stave size the music was fitted to.
struct RecognitionPageFit {
    TPageRecord page;              // inches
    std::int32_t staveSize = 0;    // thousandths of an inch
    bool landscape = false;
    std::int32_t offsetX = 0;      // added to halved picture coordinates
    std::int32_t offsetY = 0;
};

// The built score, before it is written.
struct RecognisedScore {
    RecognitionPageFit fit;
    // [0] the page-level stave, [1..n] one per recognised stave.
    std::vector<std::unique_ptr<TStave>> staves;
};

struct RecognitionBuildResult {
    bool ok = false;
    std::string fileName;          // the score written, for the frame to open
    std::string error;             // shown already when not empty
};

// Reads the recognition output at mroPath into output (cleared first) and
// writes the score. A missing file gives the error box RecognitionMissingText; a
// damaged output, or one that cannot be fitted (no staves, a stave size,
// line spacing or resolution of 0, stave offsets outside the staves), gives
// RecognitionDamagedText; neither writes a file. The score is written
// whole through a temporary file. The caller makes fileName the score's
// name.
RecognitionBuildResult ConvertRecognitionOutput(const std::string& mroPath, const RecognitionBuildOptions& options,
                                                RecognitionOutput& output, PageFitAsker& asker,
                                                RecognitionReadWatcher* watcher = nullptr);

// The build alone, from tables already read: false (with nothing built)
// when the output is damaged or cannot be fitted.
bool BuildRecognisedScore(const RecognitionOutput& output, const RecognitionBuildOptions& options,
                          PageFitAsker& asker, RecognisedScore& score);

// Writes the built score as a file of the older format, replacing the file
// in one step. False when the format cannot hold it; throws
// std::runtime_error when the file cannot be written.
bool WriteRecognisedScore(const RecognisedScore& score, bool boxedBarNumbers, const std::string& fileName);

// The command lines the score window runs after loading the built score:
// "DELSTAVE n" for every invented stave, highest first; "HUNTTHEPIANO"
// when the program's minor version is odd and its release at most 58;
// "FIXUPNOTEALIGNMENT".
std::vector<std::string> RecognitionMacroCommands(const ByteSet& stavesToDelete,
                                                  const std::array<std::uint16_t, 4>& programVersion);
