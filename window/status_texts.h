#pragma once

// The texts of the frame's status line: where the current stave lies in the
// score, where a block copy will go, and what the editing mode is doing.
// The frame shows them; nothing here draws.

#include "model/records.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct Score;
struct TEditState;

// The names of the editing modes, indexed by EditMode.
extern const std::array<const char*, 24> ModeNames;

// "System 2 of 5   Stave 3 of 9:  12 objects." for a score stave, the
// header-and-footer text for stave 0, empty in preview; nothing when the
// stave has no record.
std::optional<std::string> StaveInfoText(const Score& score, int stave, std::uint8_t mode);

// "Copy to: Page 1 of 2 System ... Stave ..." for the block's target stave.
std::string CopyTargetText(const Score& score, int target);

// What text mode types: free text, lyrics or chord names.
enum class TextSubMode { plain, lyrics, chordNames };

// The mode panel's text. In music mode the next note's value, stem and
// style (in the wording chosen, 0 British or 1 American); while selecting the selection's
// size; in text mode which of text, lyric or chord-name entry runs.
std::string ModeText(std::uint8_t mode, const TNoteData& next, int selectionCount, TextSubMode text,
                     std::uint8_t terminology);

// A word in the status line on how to go on with what is in hand or with
// the mode (an accidental's two Spaces, what Page Down placed, the keys of
// lyrics): shown until another word takes its place, or until what it
// spoke of is over and TakeBackGuidance clears it. Nothing is cleared that
// was not shown this way.
void ShowGuidance(TEditState& edit, const std::string& text);
void TakeBackGuidance(TEditState& edit);
// Clears the word only when it is the one standing.
void TakeBackGuidance(TEditState& edit, std::string_view word);
