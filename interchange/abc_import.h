#pragma once

// One tune of an ABC tune book imported as a score file of the older binary
// format: its header fields and music lines are read in order, every music
// line becomes a stave, the staves are fitted to the page for the chosen
// stave size and the file is written beside the tune book. The score window
// that opens the file neatens it ("NEATEN 3") and, for a tune in the
// highland pipes' key, applies the pipes' style ("GHB").
//
// The file is written to a temporary name and renamed when it is complete:
// a failed import leaves nothing behind. A score of the same name already
// in the folder is never replaced: the import takes the first free name of
// "Title.SCV", "Title (2).SCV", "Title (3).SCV" ..., a long title shortened
// so that the name fits in a folder entry. A caller that opens the file and
// saves the score under that name itself (the score window, scvtool) has
// the file held under a temporary name beside it instead, so that the
// score's name holds nothing until the score is saved there, whole.

#include "model/services.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class HeldTemporaryFile;
}

struct FrameSettings;

struct AbcImportOptions {
    // 15 units of room per note (high) or 22 (low).
    bool highDensity = true;
    // The viewer's forced end-of-line character; the import breaks staves
    // only at the ends of the tune's lines and does not use it.
    char endOfLineChar = 0;
    // The stave size in inches; 0 or less is refused (no page width left).
    double staveSize = 0.25;
    // What opens a chord in the music lines: "[" or "+".
    char chordChar = '[';
    // "~" marks a roll rather than a turn.
    bool tildeIsRoll = false;
    // The folder the score file goes to; empty for the folder of the file
    // last used (the tune book the import command has just opened).
    std::string folder;
    // A file name to write instead, replaced when it exists (the command
    // line's explicit output); empty to form the name from the title.
    std::string fileName;
    // The caller opens the imported file and saves the score under the
    // name the import chose (AbcImportResult::scoreFileName): the file is
    // then written under a temporary name beside it and held there for the
    // caller (AbcImportResult::importerFile), so that a program killed
    // before the score is saved leaves no half-made tune under its name.
    bool heldForSaving = false;
    // What the title, the composer and the chord names are measured with;
    // null for the font files the page image draws them from, so that an
    // import places its texts alike with or without a window.
    const TextMetrics* textMetrics = nullptr;
};

// What the import tells the user. The standard one shows the warnings
// through the warn-once box (which the user can switch off) and the error
// in an error box; tests record them.
class AbcImportMessages {
public:
    virtual ~AbcImportMessages() = default;
    // A warn-once warning by its string id, in the words of that id: 1080
    // words (W: and w:), 1081 voices (V:), 10811 parts (P:).
    virtual void WarnOnce(int id) = 0;
    // A warning in a box of its own: the import goes on.
    virtual void Warn(const std::string& text) = 0;
    // An error that stopped the import.
    virtual void Error(const std::string& text) = 0;
};

AbcImportMessages& StandardAbcImportMessages();

// The message of a failed conversion.
inline constexpr const char* AbcImportFailedText = "Unable to open file: bad format";
// Followed by the reason, naming the file: the score file could not be
// written.
inline constexpr const char* AbcWriteFailedText = "The tune could not be written as a score file:\n\n";
// Followed by the folder: no free name could be asked for there.
inline constexpr const char* AbcNoFileNameText = "No file name can be made for this tune in the folder ";
inline constexpr const char* AbcStaveSizeRefusedText =
    "The stave size must be greater than 0 to import an ABC tune.";
inline constexpr const char* AbcNoMusicText = "This ABC tune has no music lines: there is nothing to import.";
// Notes that need more room than a whole stave has (a chord of more notes
// than a stave holds objects), by the line of the tune text they stand in
// (the first line numbered 1).
struct AbcLeftOutNotes {
    int line = 0;
    int notes = 0;
};
// What the import says of them: how many of each line.
std::string AbcNotesLeftOutText(const std::vector<AbcLeftOutNotes>& leftOut);
// The decorations a tune names that the import does not know ("!slide!",
// "+GB+"), each once, as written, and with more that there were others: they
// were left out. A name of notes between plus signs is an older tune's
// chord, and the text says how to read such chords.
std::string AbcDecorationsLeftOutText(const std::vector<std::string>& names, bool more = false);
// The title and composer share the first stave with its music.
inline constexpr const char* AbcTextsCutText =
    "The title or composer of this ABC tune is longer than a score keeps (255 characters). It was cut short.";
// The tune went on below the lowest stave a score file holds (about 290
// music lines).
inline constexpr const char* AbcLinesLeftOutText =
    "This ABC tune has more lines than a score file can take. The lines beyond were left out.";

struct AbcImportResult {
    // The written score file; empty when nothing was written.
    std::string fileName;
    // The name the import chose for the score: the written file's, or,
    // with AbcImportOptions::heldForSaving, the name the caller saves the
    // score under. Empty when nothing was written.
    std::string scoreFileName;
    // Where the import chose scoreFileName as a name no file had (none was
    // given in AbcImportOptions::fileName): the name it would choose now,
    // for a save that finds that another program took the chosen one
    // meanwhile and must not replace it (SaveScoreUnderFreeName). Empty for
    // a given name, which the save replaces.
    std::function<std::string()> nextFreeFileName;
    // With AbcImportOptions::heldForSaving, the written file (fileName),
    // held beside scoreFileName until the last holder lets it go.
    std::shared_ptr<const platform::HeldTemporaryFile> importerFile;
    // The tune's title made fit for a file name, in UTF-8 ("NO NAME"
    // without a T: field).
    std::string title;
    // "W", "V" and "P" for the words, voices and parts the tune has but the
    // score does not take.
    std::string flags;
    // The tune opens in the highland pipes' key (its header's K:HP): the
    // caller applies the pipes' style to the opened score.
    bool bagpipeMode = false;
    int staveCount = 0;
    // The tune's text fields (T, C, G, Z, A, O, R, D, B, F, N and S, in
    // that order), which the score file does not hold: the caller gives them
    // to the opened score (TScoreSettings::ABCHeaderTextFields), whose ABC
    // export writes them back.
    std::array<std::string, ABCHeaderTextCount> headerTexts;
};

// The commands the score window runs on the imported score when it opens
// it (window/macro_commands.h): "NEATEN 3", and "GHB" for bagpipe music.
std::vector<std::string> AbcImportOpeningCommands(const AbcImportResult& result);

// Imports the tune of lines (the text the user confirmed in the viewer).
// The title is the tune's first T: field (the later ones are its
// subtitles, kept in the header texts). The result's
// file name is empty, with the reason told through messages, when nothing
// was written. The page, the favourite fonts of the title and composer and
// the folder last used are the frame's settings.
AbcImportResult ImportAbcTune(const std::vector<std::string>& lines, const FrameSettings& settings,
                              const AbcImportOptions& options, AbcImportMessages& messages);
