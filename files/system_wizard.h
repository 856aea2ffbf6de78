#pragma once

// The system construction wizard's model: one definition per stave of a
// system (name, brackets and braces, bar lines, bar numbers, clef, lines,
// transposition and instruments), the rules that keep them consistent, and
// the wizard's source and finish choices. The dialog only maps its controls
// to these values; what a caller does with the system (a new score's first
// system, replacing or appending a system, saving it) works from them.
//
// Stave indexes are 1-based, as the dialog's tabs count them.

#include "model/records.h"
#include "model/score.h"

#include <cstdint>
#include <string>
#include <vector>

struct FrameSettings;

// One stave of the wizard's system.
struct TStaveDefinition {
    std::string name;
    bool brace = false;             // brace to the next stave
    bool squareBrace = false;       // the brace is square (only with brace)
    bool bracket = false;
    bool bracketToNext = false;     // the bracket continues to the next stave
    bool barlinesThrough = false;   // bar lines drawn through to the next stave
    bool barNumbers = false;
    std::uint8_t clef = 4;          // TClefKind; 4 none
    bool clefOctave = false;        // treble clef with the octave mark below
    std::int32_t transposition = 0; // semitones
    std::uint8_t patchUp = 0;       // General MIDI program for all notes; 0 none
    std::uint8_t patchDown = 0;     // for stems-down notes; 0 none
    std::uint8_t lines = 5;         // 1 or 5

    bool operator==(const TStaveDefinition&) const = default;
};

// Where the wizard's system comes from (the items of " Start with ").
enum class WizardSource : int {
    EmptySystem = 0,
    CurrentSystem = 1,
    Template = 2,
    File = 3,
};

// What the user chose to do with the system.
enum WizardResult : int {
    wrUndecided = -1,   // the output page is shown, nothing chosen yet
    wrCancelled = 0,
    wrReplace = 1,      // replace the current system
    wrAppend = 2,       // append the system at the end of the score
    wrSaveTemplate = 3,
    wrSaveScore = 4,
    wrStartingSystem = 99,   // the first system of a new score is finished
};

class SystemWizard {
public:
    // One reset definition; new staves are named in the wording chosen
    // (terminology 0 British, 1 American).
    explicit SystemWizard(std::uint8_t terminology);

    int StaveCount() const { return int(definitions_.size()); }
    // Grows or shrinks the system to n staves (at least 1); new definitions
    // are reset ones, and a stave left last carries nothing on.
    void SetStaveCount(int n);
    const TStaveDefinition& Definition(int i) const { return definitions_.at(std::size_t(i - 1)); }
    TStaveDefinition& Definition(int i) { return definitions_.at(std::size_t(i - 1)); }
    void PutDefinition(int i, const TStaveDefinition& definition) { Definition(i) = definition; }

    // A new definition for stave i: all clear but clef none, 5 lines and
    // the name "Stave i" ("Staff i" in American wording).
    static TStaveDefinition ResetDefinition(int i, std::uint8_t terminology);
    std::uint8_t Terminology() const { return terminology_; }

    // Setters that keep the bracket rules. Switching the bracket off also
    // ends this stave's bracket to the next and the previous stave's;
    // bracketing to the next switches the bracket on for this stave and the
    // next one (not for the last stave).
    void SetBracket(int i, bool on);
    void SetBracketToNext(int i, bool on);
    // Switching the brace off clears the square brace too.
    void SetBrace(int i, bool on);

    // Restores the invariants before the system is drawn or used: lines 1
    // or 5 (anything else 5); a bracket carried to the next stave brackets
    // both; no bracket, no bracket to the next; no brace, no square brace.
    void Normalise();

    // The first definition whose upper-cased, trimmed name equals the name
    // treated the same way; 0 when none.
    int FindDefinition(const std::string& name) const;

    // A new stave after stave i (0: before the first), named "Insertion n"
    // by the insertion counter. It takes its bracketing and bar lines
    // through from the stave above and has bar numbers only when it is the
    // first stave.
    void InsertStaveAfter(int i);
    // Removes stave i; the only stave stays.
    void DeleteStave(int i);

    // The last stave has nothing to carry on to: its bracket to the next,
    // brace and bar lines through are cleared.
    void ClearLastStaveLinks();

    // The definitions become those of the staves of the system that holds
    // the score's stave s.
    void TakeSystem(const Score& score, int s);

    bool startingMode = false;   // building the first system of a new score
    int result = wrCancelled;
    WizardSource source = WizardSource::EmptySystem;
    std::string sourceFile;
    int insertionCounter = 0;

private:
    std::uint8_t terminology_;
    std::vector<TStaveDefinition> definitions_;
};

// The definition of an existing stave: its fields, and the clef and octave
// mark of its first clef (clef none when it has none).
TStaveDefinition StaveDefinitionOf(const TStave& stave);

// The number of staves of the system that holds the stave.
int SystemStaveCount(const Score& score, int stave);
// The stave's name, or "<no name>" when it is empty.
std::string StaveNameOrNone(const TStave& stave);

// A new score made of the wizard's system (the template chooser's wizard
// button): the page and stave size of new scores, the new-score settings,
// and one stave per definition, 50 pixels apart, joined into one system,
// from the left end 25 to the page image's width less 5. A stave whose
// definition has a clef starts with that clef.
void BuildStartingSystem(Score& score, const FrameSettings& frame, const SystemWizard& wizard, int pageImageWidth);

// Reads the first system of a text score file or template into the wizard's
// definitions (the file's page-level stave is passed over). False, after
// telling the user, when the file is no text score file or cannot be read;
// the definitions are then left as they were. The file's header goes to
// the score's settings, as a score file's reading puts it there.
bool LoadWizardSource(Score& score, const FrameSettings& frame, SystemWizard& wizard, const std::string& fileName);
