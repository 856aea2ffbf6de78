#pragma once

// Writing the score, or a range of its staves, as a text score file of
// version 601: signature, file header, score section, fonts, one section
// per stave with one line per object, and the closing total line. Each
// plain line is coded as it is built into one buffer, which goes to the file
// each time it fills; the file is replaced in one step that never leaves a
// partly written file.

#include "model/score.h"
#include "platform/atomic_file.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct FrameSettings;

inline constexpr int ScoreFileVersion = 601;
inline constexpr const char* ScoreSignature = "SV#6C0400 data file";
inline constexpr const char* ProgramName = "Scorvane 6";

enum class ScoreWriteResult {
    Written,
    Abandoned,   // a template save that the user declined; nothing written
    Failed,      // nothing written, an existing file left as it was
};

// Writes staves first..last (0 includes the page-level stave). A font count
// of -1 compacts the font table and writes its fonts; any other value is
// the last font index written. The template form leaves out the machine
// description and asks for a description, which joins the settings'
// template list; showProgress shows the "saved" notice. The file header
// names the program and its maker from the settings, and font 0 falls back
// to their default text font. The score window is in edit mode 23 (saving) for the duration.
// Side effects on the score: the font table is compacted, font 0 is set
// from the bar-number font, and notes may lose their free beam points.
// On failure the reason is put in `error`. With Flush::No the file is not
// forced to the disk before the call returns; a mode given is the file's
// permission bits (platform/atomic_file.h).
ScoreWriteResult WriteScoreFile(Score& score, EditSession& session, FrameSettings& settings, const std::string& fileName,
                                int first, int last, int fontCount, bool isTemplate, bool showProgress, std::string& error,
                                platform::Flush flush = platform::Flush::ToDisk, int mode = platform::KeptMode);

// The whole score written as WriteScoreFile writes it (its font table
// compacted), but as a new file: where anything holds the name, before the
// write or by another program since, that stays and the result is NameTaken
// (platform::WriteNewFileAtomically).
platform::NewFileWrite WriteNewScoreFile(Score& score, EditSession& session, FrameSettings& settings,
                                         const std::string& fileName, std::string& error,
                                         platform::Flush flush = platform::Flush::ToDisk);

// The plain lines that WriteScoreFile codes and writes, built after its
// questions and font compaction (lastFont is the last font index written).
struct ScoreFileLayout {
    std::string fileName;
    int first = 0;
    int last = 0;
    int lastFont = 0;
    bool isTemplate = false;
    std::string description;   // a template's description
    std::string dateStamp;     // the file header's date and time
    std::string memory;        // the memory in use, read once per save
};
std::vector<std::string> BuildScoreFileLines(Score& score, const FrameSettings& settings, const ScoreFileLayout& layout);
// Those lines coded under the key as WriteScoreFile writes them, in pieces
// of about pieceSize bytes (their number goes to *pieces): the same text as
// EncodeScoreLines(BuildScoreFileLines(settings, layout), key).
inline constexpr std::size_t SavePieceSize = 256 * 1024;
std::string BuildCodedScoreFile(Score& score, const FrameSettings& settings, const ScoreFileLayout& layout, std::int32_t key,
                                std::size_t pieceSize = SavePieceSize, int* pieces = nullptr);

// The record line of object i of stave s (without its line end). A note's
// free beam point is cleared in the score first when it is unset or no
// longer fits the stave.
std::string ObjectRecordLine(Score& score, int s, int i, const ProgramOptions& options);

// For listings: the pairs of object i of stave s as its record holds them,
// without the head and the type pair, and the pairs of a stave's header on
// one line. Nothing in the score changes.
std::string ObjectPairsText(const Score& score, int s, int i);
std::string StavePairsText(const Score& score, int s);

// The file header's machine description.
std::string OSVersionText();
// "37% used of 15,936Mb, page file 17,984Mb".
std::string MemoryText();
