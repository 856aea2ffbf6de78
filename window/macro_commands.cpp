/*
 * Runs typed command lines against a score. The queue is taken as a whole, each line is turned to
 * upper case, its first word picks a handler, and the handler parses the text that remains.
 * Handlers that open an EditTransaction check their arguments first, so a malformed line leaves
 * neither a change nor an undo step. NEATEN goes through the MacroWindow instead, which decides
 * whether and how it can be done. Each line ends in a MacroOutcome, and those other than Done are
 * handed back with their line.
 */
#include "window/macro_commands.h"
#include "platform/ascii.h"

#include "model/edit_transaction.h"
#include "model/frame.h"
#include "model/hit_tests.h"
#include "model/note_columns.h"
#include "model/number_utils.h"
#include "model/object_creation.h"
#include "model/score.h"
#include "model/score_window.h"
#include "model/stave_deletion.h"
#include "model/stave_scans.h"
#include "playback/hunt_the_piano.h"
#include "playback/performance_timing.h"
#include "window/neaten_commands.h"

#include <cctype>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace {

// Cuts the first blank-delimited word off the text: leading blanks are
// skipped, the word runs to the next blank, and the blanks after it go too.
std::string CutWord(std::string& text)
{
    // Only the space character separates words; a tab stays part of its word. "  TUPLET 2 [1,3] 3"
    // returns "TUPLET" and leaves "2 [1,3] 3", ready for the next cut.
    std::size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) {
        text.clear();
        return {};
    }
    std::size_t end = text.find(' ', start);
    std::string word = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::size_t next = end == std::string::npos ? std::string::npos : text.find_first_not_of(' ', end);
    text = next == std::string::npos ? std::string() : text.substr(next);
    return word;
}

// The range test has to come first, as it keeps n from indexing outside Staves. The slot must also
// be filled, because callers go on to use score.Stave(n) without another check.
bool ValidStaveNumber(const Score& score, int n) { return n >= 1 && n <= score.NStaves && score.Staves[n]; }

// TUPLET s [a,b,...] n. The numbers are read leniently: anything that is
// not a whole number counts as 0, and a 0 drops the line.
MacroOutcome CmdTuplet(Score& score, EditSession& session, std::string rest, int legLength)
{
    // The cuts depend on their order, since each shortens rest. What is left after two words is
    // read whole as n, so extra text behind the number spoils it.
    const int stave = ShortStrToIntDef(CutWord(rest), 0);
    const std::string list = CutWord(rest);
    const int n = ShortStrToIntDef(rest, 0);
    if (stave == 0 || n == 0)
        return MacroOutcome::BadArguments;
    if (!ValidStaveNumber(score, stave))
        return MacroOutcome::NoSuchStave;
    // A blank inside the brackets would have ended the word early, so the list must be written
    // without blanks: [1,3], not [1, 3].
    if (list.size() < 2 || list.front() != '[' || list.back() != ']')
        return MacroOutcome::BadArguments;

    ByteSet members;
    std::string entries = list.substr(1, list.size() - 2);
    // With "1,3" the first pass finds the comma at 1, takes "1" and moves from to 2; the second
    // finds no comma, takes "3" and stops. One bad entry rejects the whole line, and a trailing
    // comma counts as one because an empty entry follows it.
    for (std::size_t from = 0;;) {
        const std::size_t comma = entries.find(',', from);
        const std::string entry = entries.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        const int index = ShortStrToIntDef(entry, 0);
        if (index == 0)
            return MacroOutcome::BadArguments;
        // Only the low eight bits of an index are kept, so 258 would mark object 2.
        members.set(std::size_t(index & 0xFF));
        if (comma == std::string::npos)
            break;
        from = comma + 1;
    }

    EditTransaction edit(score, session, UndoScope::Stave(stave));
    AddTupletMark(score.Stave(stave), members, n, legLength);
    edit.Changed(stave);
    return MacroOutcome::Done;
}

MacroOutcome CmdNeaten(const Score& score, const EditSession& session, const std::string& rest, MacroWindow& window)
{
    int value = 0;
    // The extent is judged by its low byte: 258 counts as 2 and passes, while -1 becomes 255 and
    // is refused.
    if (!ParseWholeNumber(rest, value) || (value & 0xFF) > 3)
        return MacroOutcome::BadArguments;
    if (score.NStaves < 1 || !score.Staves[1])
        return MacroOutcome::NoSuchStave;
    // The place to press is the insertion x at the height of stave 1. The base MacroWindow answers
    // false, which becomes NotAvailable.
    return window.NeatenAt(session.InsertX, score.Stave(1).sy, value & 0xFF) ? MacroOutcome::Done : MacroOutcome::NotAvailable;
}

MacroOutcome CmdGhb(Score& score, EditSession& session)
{
    SetGhbStyle(score, session, true, true, true, true, true, true, true, false);
    return MacroOutcome::Done;
}

MacroOutcome CmdDelStave(Score& score, EditSession& session, const std::string& rest)
{
    int n = 0;
    if (!ParseWholeNumber(rest, n))
        return MacroOutcome::BadArguments;
    // This comes before the test for the last stave, so in a score of one stave "DELSTAVE 5" gives
    // NoSuchStave and "DELSTAVE 1" gives OnlyStave.
    if (!ValidStaveNumber(score, n))
        return MacroOutcome::NoSuchStave;
    // A score keeps at least one stave.
    if (score.NStaves == 1)
        return MacroOutcome::OnlyStave;
    EditTransaction edit(score, session, UndoScope::WholeScore(score));
    DeleteStave(score, session, n);
    edit.ChangedPage();
    return MacroOutcome::Done;
}

MacroOutcome CmdHuntThePiano(Score& score, EditSession& session)
{
    if (score.NStaves < 1)
        return MacroOutcome::Incomplete;
    // The braces set before a lost track stay, as the hunt leaves them.
    EditTransaction edit(score, session, UndoScope::AllStaves(score));
    const int result = HuntThePiano(score, 1, score.NStaves);
    // These two results drop the edit. Any other result keeps what the hunt changed, so Incomplete
    // does not mean that the score is as it was.
    if (result == hrNoBraceInFirstSystem || result == hrOneSystem)
        edit.Cancel();
    else
        edit.ChangedPage();
    return result == hrDone ? MacroOutcome::Done : MacroOutcome::Incomplete;
}

MacroOutcome CmdFixupNoteAlignment(Score& score, EditSession& session)
{
    if (score.NStaves < 1)
        return MacroOutcome::Done;
    // Every stave's system in turn; a system is aligned once, from its first
    // stave (aligning it again from its other staves changes nothing).
    EditTransaction edit(score, session, UndoScope::AllStaves(score));
    // Called with a proximity of 3, the mean x rather than the leftmost, and grace notes left out.
    for (int s = 1; s <= score.NStaves; ++s)
        AlignNoteColumnsInSystem(score, session, s, 3, true, false, false);
    edit.ChangedPage();
    return MacroOutcome::Done;
}

} // namespace

int MacroWindow::TupletLegLength() const { return StandardTupletLegLength; }

int ScoreMacroWindow::TupletLegLength() const { return settings_.TupletBracketLegLength; }

// NeatenNotes picks its staves from the session's current stave and page, so the place must be
// made current before the call. Its result is not passed on: a range without notes also counts as
// done.
bool ScoreMacroWindow::NeatenAt(int x, int y, int extent)
{
    // (A click on an object would start a drag that no release ever ends.)
    session_.InsertX = x;
    session_.Window().SetCurrentStave(NearestStaveToPoint(score_, session_.CurrentPage(), x, y), false);
    NeatenNotes(score_, session_, PerformanceTiming(), extent, true, settings_.NeatenFactor);
    return true;
}

MacroOutcome PlayMacroLine(Score& score, EditSession& session, const std::string& line, MacroWindow& window)
{
    // The window gets the line as typed; only the copy below is turned to upper case.
    if (session.Window().Options().DebugOption('L'))
        window.ShowMacroLine(line);
    std::string rest = line;
    for (char& c : rest)
        c = AsciiUpper(c);
    const std::string command = CutWord(rest);
    // The whole word must match, so an empty line ends as UnknownCommand. GHB, HUNTTHEPIANO and
    // FIXUPNOTEALIGNMENT are not given rest, and text after them is ignored.
    if (command == "TUPLET")
        return CmdTuplet(score, session, rest, window.TupletLegLength());
    if (command == "NEATEN")
        return CmdNeaten(score, session, rest, window);
    if (command == "GHB")
        return CmdGhb(score, session);
    if (command == "DELSTAVE")
        return CmdDelStave(score, session, rest);
    if (command == "HUNTTHEPIANO")
        return CmdHuntThePiano(score, session);
    if (command == "FIXUPNOTEALIGNMENT")
        return CmdFixupNoteAlignment(score, session);
    return MacroOutcome::UnknownCommand;
}

std::vector<MacroLineResult> PlayMacroCommands(Score& score, EditSession& session, std::vector<std::string>& queue,
                                               MacroWindow& window)
{
    // The list is taken first: a command may queue nothing for this load.
    const std::vector<std::string> lines = std::exchange(queue, {});
    std::vector<MacroLineResult> skipped;
    for (const std::string& line : lines) {
        // A line that fails does not stop the ones after it, and they run on the score as the
        // earlier lines left it.
        const MacroOutcome outcome = PlayMacroLine(score, session, line, window);
        if (outcome != MacroOutcome::Done)
            skipped.push_back({line, outcome});
    }
    return skipped;
}

const char* MacroOutcomeText(MacroOutcome outcome)
{
    // There is no default label, so a compiler that checks switches over enums can point out a new
    // outcome without a text. The empty text after the switch serves values outside the enum.
    switch (outcome) {
    case MacroOutcome::Done: return "done";
    case MacroOutcome::UnknownCommand: return "unknown command";
    case MacroOutcome::BadArguments: return "malformed arguments";
    case MacroOutcome::NoSuchStave: return "no such stave";
    case MacroOutcome::OnlyStave: return "the only stave cannot be deleted";
    case MacroOutcome::NotAvailable: return "not available";
    case MacroOutcome::Incomplete: return "not completed";
    }
    return "";
}
