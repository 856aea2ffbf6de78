#pragma once

// What the play dialog plays and how: the range of the current stave it
// names, the builder's arguments for Play and for Save MIDI, the tempo
// panel's values, the instrumental sounds it offers and the volume, from
// the score's and the program's settings. Kept apart from the dialog so it
// can be checked without one.

#include "playback/performance.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct Score;

struct PlayChoice {
    int range = 0;           // 0 one stave, 1 braced staves, 2 this system, 3 this page, 4 whole piece
    bool andOn = false;      // carry on from the range to the end of the score
    bool repeats = false;    // heard for this page and the whole piece only
    bool graceNotes = false;
    std::int32_t proximity = 0;
    std::uint8_t patch = 0;  // the instrumental sound; 0 the staves' own instruments
    bool noMBR = false;      // a multi-bar rest plays as one bar
    std::uint8_t volume = 127;
};

// The builder's arguments for the choice, around the current stave on the
// current page: Play (saveMode false, into fileName) or Save MIDI. sound:
// the default sound of staves that name none (the setting Sound).
PerformanceOptions PlayOptions(Score& score, const PlayChoice& choice, int curStave, std::uint16_t page,
                               const std::string& fileName, bool saveMode, int sound = 0);

// Builds the performance into a temporary MIDI file of its own (prefix
// "SVP"), reads it back and removes it: the synthesiser plays it from
// memory. False when nothing was built; error then holds the reason, or is
// empty when the builder has told the user itself.
bool BuildForPlaying(Score& score, EditSession& session, PerformanceOptions options, std::vector<std::uint8_t>& midi, std::string& error);

// Where the music of the last build is at each moment: the stave of every
// note that sounds, by its MIDI tick (96 a crotchet), in time order. Empty
// after a build with repeats, whose file plays passages more than once.
struct PlayedStave {
    int tick = 0;
    int stave = 0;
};
std::vector<PlayedStave> PlayedStaves(bool repeats);
// The page of the music sounding at the tick: the page of the last stave
// that started a note by then; 0 before the first note or without a list.
int PageAtTick(const Score& score, const std::vector<PlayedStave>& staves, int tick);

// Whether Save MIDI would hold the whole piece (else it asks first).
bool SavesWholePiece(const PlayChoice& choice);

// The score's playwhat: the range, + 10 with and-on.
std::uint8_t PlayWhat(int range, bool andOn);

// Whether the end of playing the range around the stave asks whether the
// playback was as expected: never for one stave, else when the stave's
// brace group (range 1) or system (ranges 2 to 4) has more than one stave.
bool WarnsAfterPlaying(const Score& score, int range, int curStave);

// ---------------------------------------------------------------------------
// Tempo

constexpr int MinPlayTempo = 30;
constexpr int MaxPlayTempo = 240;
constexpr int AutoTempoOne = 120;   // the Auto position of factor 1

// The tempo panel: Fixed plays every note at the track bar's tempo (in
// dotted crotchets while the dotted button is down), Auto plays the tempo
// marks scaled by position / 120.
struct TempoPanel {
    bool fixed = true;
    bool dotted = false;
    int position = 120;
};

// The panel the dialog shows for the open score: Fixed at the score's tempo
// when the score has no tempo mark on any system's top stave (dotted when
// its first time signature is compound), else Auto at factor 1, which it
// also makes the score's tempo.
TempoPanel ShowScoreTempo(Score& score);
// The score's tempo setting of the panel: Fixed the position (x 3/2 when
// dotted), Auto minus the position.
std::int16_t TempoSetting(const TempoPanel& panel);
// The position when the dotted button goes down (x 2/3) or up (x 3/2).
int DottedPosition(int position, bool down);
// The Auto factor as the dialog shows it: "x 0.50".
std::string TempoFactorText(int position);

// ---------------------------------------------------------------------------
// Instrumental sound and volume

// The instrumental sounds offered: "(Defined in stave)" (program 0), then
// the favourite instruments among the first four by name.
struct SoundChoice {
    std::string name;
    std::uint8_t program = 0;
};
std::vector<SoundChoice> SoundChoices(const std::array<std::uint8_t, 20>& favourites);
// The item of the program among the choices; 0, "(Defined in stave)",
// when none is.
int SoundChoiceOf(const std::vector<SoundChoice>& choices, int program);
// A General MIDI program's name without its number ("Flute" for 74).
std::string SoundName(int program);

// The volume track bar (0..8) and the volume it gives: 16 a step, 127 at
// the top.
int VolumePosition(int volume);
std::uint8_t VolumeOfPosition(int position);

// ---------------------------------------------------------------------------
// Save MIDI

// The name Save MIDI proposes: the score file's name without folder and
// extension, "NoName" when the score has none.
std::string ProposedMidiName(const std::string& scoreFileName);
// The folder remembered for the next Save MIDI: the chosen file's folder
// when it fits in 144 characters, else the one remembered before.
std::string RememberedMidiFolder(const std::string& chosenFile, const std::string& before);
// The folder Save MIDI opens in: `remembered`, the folder a MIDI file was
// last saved in, while it is there. Until one has been saved (the setting
// still empty or the temporary folder it starts as), or once that folder
// has gone, the score's own folder; for an unnamed score then none, and
// the file dialog opens where it usually does.
std::string MidiSaveFolder(const std::string& remembered, const std::string& scoreFileName,
                           const std::string& tempFolder);
