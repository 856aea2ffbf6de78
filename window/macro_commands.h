#pragma once

// The typed commands that importers queue for the score they open
// (MacroCommandList): the score window runs them once, after the bar numbers
// of the loaded score are made and before the first page is drawn. A line
// is a command word and its argument text, separated by blanks, in either
// case:
//
//     TUPLET s [a,b,...] n   a tuplet mark n over objects a, b ... of stave s
//     NEATEN k               neaten: 0 this system, 1 the page shown, 2 all
//                            but the last system, 3 the whole score
//     GHB                    the bagpipe style with every option on
//     DELSTAVE n             stave n is deleted
//     HUNTTHEPIANO           the keyboard staves are paired over the score
//     FIXUPNOTEALIGNMENT     notes close together across the staves of each
//                            system are put on one x
//
// Nothing is shown to the user: a line with an unknown word, a malformed
// argument or a stave that does not exist is skipped and the next one runs.
// Each command is one edit with its own undo step.

#include <string>
#include <vector>

struct EditSession;
struct FrameSettings;
struct Score;

// What the commands ask of the score window.
class MacroWindow {
public:
    virtual ~MacroWindow() = default;
    // Debug option "L": the line as it stands, before it runs.
    virtual void ShowMacroLine(const std::string& /*line*/) {}
    // A left-button press on the page image at (x, y) (no shift keys) makes
    // that place current; then the notes of the extent (0..3) are neatened,
    // each system justified first. False when the window cannot neaten.
    virtual bool NeatenAt(int /*x*/, int /*y*/, int /*extent*/) { return false; }
    // The leg length of the brackets TUPLET draws; a window without
    // settings of its own draws the standard legs.
    virtual int TupletLegLength() const;
};

// How a score window answers the commands, through the window of the
// session they run in: NEATEN makes the place current as a left click that
// meets no object does, then neatens the extent, each system justified
// first. The score window and the tools that open a score as it does run
// the queue through this.
class ScoreMacroWindow : public MacroWindow {
public:
    // The neatening spaces notes by the settings' NeatenFactor.
    ScoreMacroWindow(Score& score, EditSession& session, const FrameSettings& settings)
        : score_(score), session_(session), settings_(settings) {}
    bool NeatenAt(int x, int y, int extent) override;
    // The settings' TupletBracketLegLength.
    int TupletLegLength() const override;

private:
    Score& score_;
    EditSession& session_;
    const FrameSettings& settings_;
};

enum class MacroOutcome {
    Done,
    UnknownCommand,
    BadArguments,     // malformed: not a number, no brackets, a 0 in the list
    NoSuchStave,      // a stave number outside 1..NStaves
    OnlyStave,        // the score's only stave would go
    NotAvailable,     // the window cannot do it
    Incomplete,       // the command could not finish its work
};

struct MacroLineResult {
    std::string line;
    MacroOutcome outcome = MacroOutcome::Done;
    bool operator==(const MacroLineResult&) const = default;
};

// Runs one line.
MacroOutcome PlayMacroLine(Score& score, EditSession& session, const std::string& line, MacroWindow& window);

// Runs every line of the queue (the settings' MacroCommandList) in order
// and empties it. Returns the lines that were skipped, each with the reason.
std::vector<MacroLineResult> PlayMacroCommands(Score& score, EditSession& session, std::vector<std::string>& queue,
                                               MacroWindow& window);

// A short text naming why a line was skipped ("no such stave", ...).
const char* MacroOutcomeText(MacroOutcome outcome);
