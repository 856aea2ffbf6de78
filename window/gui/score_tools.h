#pragma once

// The Tools menu's commands over the whole score or a range of it: tidy
// tools, hunting the piano staves, deleting objects off the paper,
// separating lyric hyphens, compacting the font list, the page's ink
// coverage and the diagnostic dots. Each takes its undo records first and
// takes them back when it changed nothing. (Reflow, strong repagination and
// note alignment are registered with their own parts.)

#include "window/gui/dialog_exec.h"

class ScoreCommands;
struct CommandContext;
struct EditSession;
struct Score;

// The tidy tools' ranges: staves first..last of the current stave, its
// system, the page shown or the whole score; first > last when there is
// no such stave.
enum TTidyRange : int { trThisStave = 0, trThisSystem = 1, trThisPage = 2, trWholeScore = 3 };
struct TidyStaves {
    int first = 1;
    int last = 0;
};
TidyStaves RangeStaves(Score& score, const EditSession& session, int range);

// The tidy operations (bits of TidyActions).
enum TTidyOperation : int {
    toFullBarRests = 1,
    toSystemStarts = 2,
    toJustify = 4,
    toNoteAlignment = 8,
    toStems = 16,
};
// "Tidy Tools": the dialog, preset with the remembered range and
// operations, then the operations over the range as one edit; a tidy that
// changed nothing leaves no undo entry. False when cancelled.
bool TidyTools(const CommandContext& context, const DialogExec& exec);
// The operations over staves first..last, as one edit; true when something
// changed. Tells the user what each counting operation did. lineLength is
// the settings' LineLengthSetting, for lining up the system starts.
bool RunTidyOperations(Score& score, EditSession& session, int operations, int first, int last, int lineLength);

// "Hunt the Piano", after the user agrees; a hunt that fails is taken back.
void HuntThePianoCommand(const CommandContext& context);
// "Delete off-screen objects" on the page shown, after the user agrees.
void DeleteOffScreenObjects(const CommandContext& context);
// "Separate Hyphens in Lyrics" over every stave, after the user agrees.
void SeparateHyphensInLyrics(const CommandContext& context);
// "Compress Font list".
void CompressFontList(const CommandContext& context);
// "Page coverage information": the share of the page inked, in percent of
// the paper.
double PageInkCoverage(const CommandContext& context);
void PageCoverage(const CommandContext& context);
// "Diagnostic": a dot at the reference point and one at the stored point
// of every object of the page shown.
void DiagnosticDots(const CommandContext& context);

// The random tune (Shift+Ctrl+M): only on an empty current stave, the
// dialog's choice written there as one edit. False when the stave is not
// empty or the dialog was cancelled.
bool GenerateRandomTune(const CommandContext& context, const DialogExec& exec);

void InstallScoreToolCommands(ScoreCommands& commands);
