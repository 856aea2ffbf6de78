#pragma once

// The score window's file commands without their widgets: Save, Save as,
// saving part of the score, saving as a template, merging another score
// file after or before the current stave or at the end, and the automatic
// save that the backup timer drives. They decide names, folders, backups,
// the recent-files list and the modified flag; the writing itself is the
// score writer's, which never leaves a half-written file.
//
// A save that fails leaves the score marked modified, its name and the
// recent-files list as they were, and the file on disk whole; the writer
// has told the user why.

#include <ctime>
#include <string>
#include <vector>

class AutoSaveCopy;
struct EditSession;
struct FrameSettings;
struct Score;

// What the commands ask of the window and its dialogs.
class FileCommandWindow {
public:
    virtual ~FileCommandWindow() = default;
    // The window takes the score's (new) name: its caption and the name
    // its dialogs show.
    virtual void SetCaption(const std::string& caption) = 0;
    // "Save Part of Score": true, with the first and last system number,
    // when the user chose OK.
    virtual bool ChooseSystemRange(int& firstSystem, int& lastSystem) = 0;
    // The open dialog for the score file to merge, starting in the folder;
    // true with the chosen file.
    virtual bool ChooseMergeFile(const std::string& folder, std::string& chosen) = 0;
    // The frame's settings the window works with (the format a save writes
    // in).
    virtual FrameSettings& Settings() = 0;
    // The window's automatic copy of its score, which a save of the whole
    // score removes.
    virtual AutoSaveCopy& AutomaticCopy() = 0;
};

// Names ending "AutoSave.SCV" (automatic copies, never saved over), an
// empty name and names beginning "NoName" (new scores) count as unnamed:
// saving them asks for a name.
bool CountsAsUnnamed(const std::string& scoreFileName);
// The folder a named score's file lies in, where what is made of the score
// is offered to go; empty for an unnamed score.
std::string NamedScoreFolder(const std::string& scoreFileName);

// Save (acSave, Ctrl+S): a named score is written under its name (backed up
// first); an unnamed one under a name chosen in the save dialog. True when
// the score was written; the modified flag is then clear.
//
// When the score's file has changed on the disk since this score was read
// from it or last written to it (another program, or another copy of this
// one, saved it meanwhile), the user is asked first whether to replace it;
// No saves nothing.
//
// Every save of the whole score removes the window's automatic copy of it
// (and that copy only): the file now holds newer work, and a recovery must
// never offer the older copy in its place.
bool SaveCommand(Score& score, EditSession& session, FileCommandWindow& window);
// The question asked before a save replaces a file changed on the disk.
std::string ChangedOnDiskQuestion(const std::string& fileName);
// Save As: the save dialog for the whole score; the score takes the name.
bool SaveAsCommand(Score& score, EditSession& session, FileCommandWindow& window);
// Save part of the score: the systems chosen, written under a chosen name;
// the score's name and modified flag stay.
bool SavePartOfScoreCommand(Score& score, EditSession& session, FileCommandWindow& window);
// Save as template: the first system as a template, whose description
// joins the window's template list.
bool SaveAsTemplateCommand(Score& score, EditSession& session, FileCommandWindow& window);

// The staves from the first stave of system firstSystem through the last
// stave of system lastSystem; false when the range holds no stave.
bool SystemRangeStaves(const Score& score, int firstSystem, int lastSystem, int& firstStave, int& lastStave);

// The merges: after the current stave (refused unless it ends its system),
// before it (refused unless it begins its system) and after the last stave.
// A merge that went through is paginated, its bars renumbered and the page
// redrawn; every merge that got as far as the open dialog ends with the
// report of the page count. True when staves were merged.
bool MergeFileAfterCommand(Score& score, EditSession& session, FileCommandWindow& window);
bool MergeFileBeforeCommand(Score& score, EditSession& session, FileCommandWindow& window);
bool MergeFileAtEndCommand(Score& score, EditSession& session, FileCommandWindow& window);
bool MergeFile(Score& score, EditSession& session, FileCommandWindow& window, bool after);
// "File %s merged. Current page total is %s %d." filled in.
std::string MergeReportText(bool merged, bool pageCountChanged, int pageCount);

// ---------------------------------------------------------------------------
// Automatic save

// What decides whether an automatic save may run now.
struct AutoSaveState {
    bool modified = false;
    bool changing = false;   // a command is changing the records
};
// The state of the open score and window.
AutoSaveState CurrentAutoSaveState(const EditSession& session);
// Modified, and no command in the middle of changing the records. The mode,
// the focus, a selection or an object in hand do not matter: the copy holds
// the score as stored.
bool AutoSaveAllowed(const AutoSaveState& state);

// The backup timer as the automatic save sees it.
class BackupTimer {
public:
    virtual ~BackupTimer() = default;
    // Starts the timer afresh with the interval.
    virtual void Rearm(int milliseconds) = 0;
    // Puts a short message on the status line.
    virtual void ShowStatus(const std::string& /*text*/) {}
    // The user has been told that the automatic save fails, and it has not
    // worked since.
    bool failureTold = false;
};

// How soon a put-off automatic save is tried again.
inline constexpr int AutoSaveRetryMs = 5000;
// The backup timer's interval: the backup interval setting in minutes, or
// 5 seconds when it is 0.
int BackupIntervalMs(int minutes);

enum class AutoSaveStep {
    NotModified,   // nothing to save; the timer runs on
    PutOff,        // the window is busy; tried again in 5 seconds
    Saved,         // written to the window's automatic copy; the timer re-armed
    Failed,        // nothing written; the timer re-armed
};
// Writes the whole score to the window's automatic copy in the data folder,
// readable and writable by the user alone (mode 0600), without a word, the
// copy's record naming the score; and records the score as the last file
// edited. False when it could not be written: the reason goes to `error`
// when given.
bool WriteAutoSaveFile(Score& score, EditSession& session, FrameSettings& settings, AutoSaveCopy& copy,
                       std::string* error = nullptr);
// The backup timer's tick: writes the whole score to the automatic save
// file without a notice, records the score as the last file edited, and
// leaves the score's name and modified flag alone. A failure is told (on
// the status line and in a message, with the reason) the first time, and
// again only after a save has worked once more: a tick that fails as the
// last one did says nothing. The interval is the settings' backup interval.
AutoSaveStep AutoSave(Score& score, EditSession& session, FrameSettings& settings, AutoSaveCopy& copy,
                      BackupTimer& timer);
// What the status line and the message say of a failed automatic save.
extern const char* const AutoSaveFailedStatus;
std::string AutoSaveFailedText(const std::string& reason);

// The line the recovery question adds: which score the automatic copy holds
// (its file name, as the copy records it; a name that counts as unnamed
// gives none) and when the copy was made, in local time, to the minute; to
// the second where the copy's file was saved again (savedAgainAt, 0 when
// it was not) in the same minute.
std::string AutoSaveCopyLine(const std::string& scoreFileName, std::time_t madeAt, std::time_t savedAgainAt = 0);
// The line it adds when the copy's file was saved after the copy was made
// (AutoSaveCopy::ScoreFileChanged): when (to the second where the copy was
// made, madeAt, in the same minute), and the name the copy opens under
// instead of the file's.
std::string AutoSaveCopyChangedLine(std::time_t changedAt, const std::string& openedAs, std::time_t madeAt);

// A score read from its file into a window: from now on the window's lock
// file (beside its automatic copy) records the file, so that another copy
// of the program opening it can tell. Where another copy of the program has
// the file open already, the user is told so.
void ScoreFileOpened(const Score& score, AutoSaveCopy& copy);
// What the user is told then: the file and the process number of each copy
// of the program that has it open.
std::string OpenElsewhereText(const std::string& fileName, const std::vector<int>& processes);

// The name a recovered copy's score opens under: its file name (the copy's
// record), or "NoName1" when it has none. When the file was saved after the
// copy was made, a free name beside it ("NAME (recovered).scv"), so that
// both are kept.
std::string RecoveredScoreName(const AutoSaveCopy& copy);
// The score a recovered copy holds, as the window takes it up: under the
// name it was opened as (RecoveredScoreName), and, when that is the copy's
// own file, with that file as the score last saw it, so that Save writes it
// back there and asks first when the file has changed since.
void TakeUpRecoveredScore(Score& score, const AutoSaveCopy& copy, const std::string& openedAs);
