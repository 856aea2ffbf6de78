#include "window/file_commands.h"

#include "model/edit_transaction.h"

#include "files/auto_save_copy.h"
#include "files/merge_score.h"
#include "files/save_score.h"
#include "files/score_writer.h"
#include "layout/bar_numbers.h"
#include "layout/pagination.h"
#include "layout/vertical_queries.h"
#include "model/edit_transaction.h"
#include "model/cp1252.h"
#include "model/frame.h"
#include "model/frame_settings.h"
#include "model/groups.h"
#include "model/messages.h"
#include "model/reserved_slot.h"
#include "model/score.h"
#include "model/time_text.h"
#include "model/utilities.h"
#include "platform/atomic_file.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "playback/performance_timing.h"
#include "window/edit_state.h"
#include "window/placing.h"
#include "model/score_window.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace {

// 967
const char* const NoMergeAfterText =
    "You cannot merge another file after this stave.\nYour cursor must be on a stave (staff) which is not "
    "joined to the one below, ie you must be on the last stave of a system.";
// 968
const char* const NoMergeBeforeText =
    "You cannot merge another file before this stave.\nYour cursor must be on a stave (staff) which is not "
    "joined to the one above, ie you must be on the first stave of a system.";
// 1037
const char* const MergeReportFormat = "File %s merged. Current page total is %s %d.";

// The question before a save replaces a file that changed on the disk.
const char* const ChangedOnDiskFormat =
    "The file %s has changed on the disk since this score was opened or last saved, perhaps by another "
    "program or by another copy of this one.\n\nDo you want to replace it with this score? The changes "
    "made there are then lost.\n\nNo leaves the file as it is; Save As can keep this score under another name.";

const std::string AutoSaveName = "AutoSave.SCV";
const std::string UnnamedPrefix = "NoName";

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool ShowSavedNotice(const ProgramOptions& options)
{
    return options.UserLevel < 4;
}

// The score has been written under its (new) name.
void TakeName(Score& score, const EditSession& session, FileCommandWindow& window, const std::string& fileName)
{
    score.ScoreFileName = fileName;
    window.SetCaption(fileName);
    session.Window().SetModified(false);
}

bool ValidCurrentStave(const Score& score, const EditSession& session)
{
    return session.CurStave >= 1 && session.CurStave <= score.NStaves && score.Staves[session.CurStave];
}

// Whether a save may replace the file: it is the one this score last read
// or wrote and has not changed since, or it is not there, or the user says
// so.
bool MayReplace(const Score& score, const std::string& fileName)
{
    const SeenFile& seen = score.ScoreFileSeen;
    if (seen.name != fileName || !seen.version.exists)
        return true;
    const platform::FileVersion now = platform::VersionOf(fileName);
    if (!now.exists || now == seen.version)
        return true;
    return AskQuestion("Warning", ChangedOnDiskQuestion(fileName), QuestionButtons::YesNo, mrNo) == mrYes;
}

// The whole score is written to the file: the file as it now is is the
// one this score has seen, and the window's automatic copy of the score,
// older now, goes; its lock file records the file as saved.
void WholeScoreSaved(Score& score, AutoSaveCopy& copy, const std::string& fileName)
{
    score.ScoreFileSeen = {fileName, platform::VersionOf(fileName)};
    std::string reason;
    copy.Saved(platform::DataFolder(), score.ScoreFileSeen, reason);
    // So do the copies of the file that programs killed while they edited it
    // left: the file is newer than any of them.
    for (AutoSaveCopy& left : AutoSaveCopy::AbandonedOf(platform::DataFolder(), fileName))
        left.Remove();
}

} // namespace

bool CountsAsUnnamed(const std::string& scoreFileName)
{
    return scoreFileName.empty() || EndsWith(scoreFileName, AutoSaveName)
           || scoreFileName.compare(0, UnnamedPrefix.size(), UnnamedPrefix) == 0;
}

std::string NamedScoreFolder(const std::string& scoreFileName)
{
    return CountsAsUnnamed(scoreFileName) ? std::string() : std::filesystem::path(scoreFileName).parent_path().string();
}

// ---------------------------------------------------------------------------
// Saving

bool SaveCommand(Score& score, EditSession& session, FileCommandWindow& window)
{
    if (session.EditMode == emText || session.EditMode == emHeader || session.EditMode == emFooter)
        session.Window().StoreTypedText();
    // A score reopened from its automatic save copy is never saved over it.
    if (EndsWith(score.ScoreFileName, AutoSaveName))
        score.ScoreFileName.clear();

    if (!CountsAsUnnamed(score.ScoreFileName)) {
        const std::string name = WithScoreExtension(score.ScoreFileName);
        if (!MayReplace(score, name))
            return false;
        // The backup is of the file about to be replaced, which may be
        // another than the score's own when its extension was not ".scv".
        if (!BackUpBeforeSaving(window.Settings(), name))
            return false;
        if (!SaveScoreText(score, session, window.Settings(), name, 0, score.NStaves, -1, window.Settings().SaveFormatCode,
                           false, ShowSavedNotice(window.Settings())))
            return false;
        WholeScoreSaved(score, window.AutomaticCopy(), name);
        if (name != score.ScoreFileName)
            TakeName(score, session, window, name);
        Frame().AddToHistoryList(name);
        session.Window().SetModified(false);
        return true;
    }

    const std::string proposal = WithScoreExtension(score.ScoreFileName.empty() ? UnnamedPrefix : score.ScoreFileName);
    std::string chosen;
    if (!ChooseSaveName(ScoreSaveRequest(proposal), chosen))
        return false;
    if (!BackUpBeforeSaving(window.Settings(), chosen))
        return false;
    if (!SaveScoreText(score, session, window.Settings(), chosen, 0, score.NStaves, -1, window.Settings().SaveFormatCode,
                       false, ShowSavedNotice(window.Settings())))
        return false;
    WholeScoreSaved(score, window.AutomaticCopy(), chosen);
    GetFileNameChooser()->SetOpenFileName(chosen);
    Frame().AddToHistoryList(chosen);
    RememberSaveFolder(chosen);
    TakeName(score, session, window, chosen);
    return true;
}

bool SaveAsCommand(Score& score, EditSession& session, FileCommandWindow& window)
{
    // The automatic save copy is not proposed as a name to save under.
    const std::string current = EndsWith(score.ScoreFileName, AutoSaveName) ? UnnamedPrefix : score.ScoreFileName;
    if (!SaveScoreDialog(score, session, window.Settings(), current, 0, score.NStaves, window.Settings().SaveFormatCode, true))
        return false;
    WholeScoreSaved(score, window.AutomaticCopy(), score.ScoreFileName);
    TakeName(score, session, window, score.ScoreFileName);
    SetLastFileEdited(score.ScoreFileName);
    return true;
}

std::string OpenElsewhereText(const std::string& fileName, const std::vector<int>& processes)
{
    std::string which;
    for (std::size_t k = 0; k < processes.size(); ++k)
        which += (k == 0 ? "" : k + 1 == processes.size() ? " and " : ", ") + std::to_string(processes[k]);
    return "The score " + Utf8ToCp1252(fileName) + " is open in another copy of Scorvane 6 as well (process "
           + which + ").\n\nWhat one copy saves replaces what the other saved: save your changes in one of them "
                     "only, or keep them under another name with Save As.";
}

void ScoreFileOpened(const Score& score, AutoSaveCopy& copy)
{
    const std::string folder = platform::DataFolder();
    if (folder.empty() || CountsAsUnnamed(score.ScoreFileName))
        return;
    const std::vector<int> holders = AutoSaveCopy::HoldersOf(folder, score.ScoreFileName, copy);
    std::string reason;
    copy.Prepare(folder,
                 score.ScoreFileSeen.name == score.ScoreFileName ? score.ScoreFileSeen
                                                                 : SeenFile{score.ScoreFileName, {}},
                 reason);
    if (!holders.empty())
        WarningBox(OpenElsewhereText(score.ScoreFileName, holders));
}

std::string ChangedOnDiskQuestion(const std::string& fileName)
{
    return StringPrintf(ChangedOnDiskFormat, fileName.c_str());
}

bool SystemRangeStaves(const Score& score, int firstSystem, int lastSystem, int& firstStave, int& lastStave)
{
    if (firstSystem < 1 || lastSystem < firstSystem)
        return false;
    firstStave = SystemFirstStave(score, firstSystem);
    const int lastSystemStart = SystemFirstStave(score, lastSystem);
    if (firstStave > score.NStaves || lastSystemStart > score.NStaves)
        return false;
    lastStave = GetStaveGroup(score, lastSystemStart).last;
    return firstStave <= lastStave;
}

bool SavePartOfScoreCommand(Score& score, EditSession& session, FileCommandWindow& window)
{
    int firstSystem = 0;
    int lastSystem = 0;
    if (!window.ChooseSystemRange(firstSystem, lastSystem))
        return false;
    int first = 0;
    int last = 0;
    if (!SystemRangeStaves(score, firstSystem, lastSystem, first, last))
        return false;
    std::string chosen;
    if (!ChooseSaveName(ScoreSaveRequest(""), chosen))
        return false;
    RememberSaveFolder(chosen);
    return SaveScoreText(score, session, window.Settings(), chosen, first, last, -1, window.Settings().SaveFormatCode,
                         false, ShowSavedNotice(window.Settings()));
}

bool SaveAsTemplateCommand(Score& score, EditSession& session, FileCommandWindow& window)
{
    return SaveTemplate(score, session, window.Settings(),
                        EndsWith(score.ScoreFileName, AutoSaveName) ? std::string() : score.ScoreFileName, 1);
}

// ---------------------------------------------------------------------------
// Merging

std::string MergeReportText(bool merged, bool pageCountChanged, int pageCount)
{
    return StringPrintf(MergeReportFormat, merged ? "" : "not", pageCountChanged ? "now" : "still", pageCount);
}

bool MergeFile(Score& score, EditSession& session, FileCommandWindow& window, bool after)
{
    const int pagesBefore = score.PageCount;
    const int position = after ? session.CurStave : session.CurStave - 1;
    bool merged = false;
    std::string chosen;
    // The merge names its staves to the edit once it knows how many come
    // in.
    EditTransaction edit(score, session, UndoScope::None());
    // The dialog starts where the score is, where the files that belong
    // with it are most likely to be.
    std::error_code ec;
    const std::filesystem::path scoreFolder = std::filesystem::path(score.ScoreFileName).parent_path();
    const bool inScoreFolder = !scoreFolder.empty() && std::filesystem::is_directory(scoreFolder, ec);
    if (window.ChooseMergeFile(inScoreFolder ? scoreFolder.string() : LastSaveFolder, chosen)) {
        try {
            merged = ReadScoreBody(score, session, window.Settings(), edit, position, chosen);
        } catch (const Ebadfile& e) {
            ErrorBox("The file " + chosen + " could not be merged.\n\n" + e.what());
        } catch (const std::system_error& e) {
            ErrorBox("The file " + chosen + " could not be merged.\n\n" + e.what());
        }
        if (merged) {
            // The merge leaves every stave on one long page.
            PaginateSystems(score, session, session.Window().PageImageHeight());
            RenumberAllBars(score, session, PerformanceTiming());
        }
    }
    // The page is repainted also when nothing was merged.
    if (merged) {
        edit.ChangedPage();
        edit.Commit();
    } else {
        edit.Cancel();
        session.Window().Repaint(EditDamage::Page());
    }
    InformationBox(MergeReportText(merged, score.PageCount != pagesBefore, score.PageCount));
    return merged;
}

bool MergeFileAfterCommand(Score& score, EditSession& session, FileCommandWindow& window)
{
    if (!ValidCurrentStave(score, session))
        return false;
    if (score.Stave(session.CurStave).join) {
        ErrorBox(NoMergeAfterText);
        return false;
    }
    return MergeFile(score, session, window, true);
}

bool MergeFileBeforeCommand(Score& score, EditSession& session, FileCommandWindow& window)
{
    if (!ValidCurrentStave(score, session))
        return false;
    if (session.CurStave >= 2 && score.Staves[session.CurStave - 1] && score.Stave(session.CurStave - 1).join) {
        ErrorBox(NoMergeBeforeText);
        return false;
    }
    return MergeFile(score, session, window, false);
}

bool MergeFileAtEndCommand(Score& score, EditSession& session, FileCommandWindow& window)
{
    if (score.NStaves < 1)
        return false;
    session.Window().SetCurrentStave(score.NStaves, true);
    return MergeFile(score, session, window, true);
}

// ---------------------------------------------------------------------------
// Automatic save

AutoSaveState CurrentAutoSaveState(const EditSession& session)
{
    AutoSaveState state;
    state.modified = session.Window().Modified();
    state.changing = session.Window().openEdits > 0;
    return state;
}

bool AutoSaveAllowed(const AutoSaveState& state) { return state.modified && !state.changing; }

int BackupIntervalMs(int minutes)
{
    // Beyond about 24 days the milliseconds would not fit a timer.
    return minutes > 0 ? std::min(minutes, 35000) * 60000 : AutoSaveRetryMs;
}

const char* const AutoSaveFailedStatus = "Automatic save failed";

std::string AutoSaveFailedText(const std::string& reason)
{
    return "The automatic save did not work:\n\n" + reason
           + "\n\nUntil it works again, the latest changes to the score are kept nowhere but in the program. "
             "Save the score yourself (Ctrl+S), and make room on the disk if it is full. "
             "This is said again only if the automatic save works once more and then fails.";
}

// "15:03 on 16 Dec 2026", or with seconds "15:03:27 on 16 Dec 2026", in
// local time. The lines below are of the program's own single-byte texts:
// file names, the system's in UTF-8, and the month's name in the user's
// language are converted to them.
static std::string LocalTimeText(std::time_t at, bool seconds = false)
{
    std::tm local{};
    localtime_r(&at, &local);
    char time[16];
    std::strftime(time, sizeof time, seconds ? "%H:%M:%S" : "%H:%M", &local);
    return std::string(time) + " on " + std::to_string(local.tm_mday) + " " + MonthNameText(local, MonthForm::Short)
           + " " + std::to_string(local.tm_year + 1900);
}

// Two times that the recovery question sets side by side are given to the
// second where they fall in one minute: to the minute they would read as
// one time.
static bool InOneMinute(std::time_t a, std::time_t b)
{
    return a != 0 && b != 0 && LocalTimeText(a) == LocalTimeText(b);
}

std::string AutoSaveCopyLine(const std::string& scoreFileName, std::time_t madeAt, std::time_t savedAgainAt)
{
    const std::string score = CountsAsUnnamed(scoreFileName) ? "a score without a name" : Utf8ToCp1252(scoreFileName);
    return "It holds " + score + " as it was at " + LocalTimeText(madeAt, InOneMinute(madeAt, savedAgainAt)) + ".";
}

std::string AutoSaveCopyChangedLine(std::time_t changedAt, const std::string& openedAs, std::time_t madeAt)
{
    return "That file was saved again after this copy was made, at "
           + LocalTimeText(changedAt, InOneMinute(changedAt, madeAt)) + ". Yes opens the copy as "
           + Utf8ToCp1252(openedAs) + ", so that the newer file stays as it is.";
}

bool WriteAutoSaveFile(Score& score, EditSession& session, FrameSettings& settings, AutoSaveCopy& copy,
                       std::string* error)
{
    // An object in hand is not part of the score yet. The copy lives in the
    // program's own folder, for the user alone.
    score.ScoreSettings.textFormat = true;
    std::string reason;
    const bool named = !CountsAsUnnamed(score.ScoreFileName);
    const SeenFile held = !named                                      ? SeenFile{}
                          : score.ScoreFileSeen.name == score.ScoreFileName ? score.ScoreFileSeen
                                                                              : SeenFile{score.ScoreFileName, {}};
    const std::string copyName = copy.Prepare(platform::DataFolder(), held, reason);
    ScoreWriteResult result = ScoreWriteResult::Failed;
    if (!copyName.empty())
        WithoutReservedSlot(score, session, [&] {
            result = WriteScoreFile(score, session, settings, copyName, 0, score.NStaves, -1, false, false, reason,
                                    platform::Flush::ToDisk, 0600);
        });
    if (result != ScoreWriteResult::Written) {
        if (error)
            *error = reason;
        return false;
    }
    copy.Written();
    // A score opened from an automatic copy keeps the name recorded for it.
    if (!EndsWith(score.ScoreFileName, AutoSaveName))
        SetLastFileEdited(score.ScoreFileName);
    return true;
}

// "NAME (recovered).EXT" beside the file, or "(recovered 2)" and on when
// that is taken; "" when the folder cannot be looked into.
static std::string FreeNameBeside(const std::string& fileName)
{
    const std::filesystem::path file(fileName);
    for (int n = 1;; ++n) {
        const std::string mark = n == 1 ? " (recovered)" : " (recovered " + std::to_string(n) + ")";
        std::filesystem::path name = file;
        name.replace_filename(file.stem().string() + mark + file.extension().string());
        std::error_code ec;
        const std::filesystem::file_status status = std::filesystem::symlink_status(name, ec);
        if (status.type() == std::filesystem::file_type::not_found)
            return name.string();
        if (ec)
            return {};
    }
}

std::string RecoveredScoreName(const AutoSaveCopy& copy)
{
    const std::string& name = copy.Score().name;
    if (CountsAsUnnamed(name))
        return UnnamedPrefix + "1";
    if (!copy.ScoreFileChanged())
        return name;
    const std::string beside = FreeNameBeside(name);
    return beside.empty() ? UnnamedPrefix + "1" : beside;
}

void TakeUpRecoveredScore(Score& score, const AutoSaveCopy& copy, const std::string& openedAs)
{
    score.ScoreFileName = openedAs;
    score.ScoreFileSeen = openedAs == copy.Score().name && !CountsAsUnnamed(openedAs) ? copy.Score() : SeenFile{};
}

AutoSaveStep AutoSave(Score& score, EditSession& session, FrameSettings& settings, AutoSaveCopy& copy,
                      BackupTimer& timer)
{
    const AutoSaveState state = CurrentAutoSaveState(session);
    if (!state.modified)
        return AutoSaveStep::NotModified;
    if (!AutoSaveAllowed(state)) {
        timer.Rearm(AutoSaveRetryMs);
        return AutoSaveStep::PutOff;
    }
    std::string reason;
    const bool written = WriteAutoSaveFile(score, session, settings, copy, &reason);
    timer.Rearm(BackupIntervalMs(settings.BackupInterval));
    if (written) {
        timer.failureTold = false;
        return AutoSaveStep::Saved;
    }
    // Told before the message shows: a tick while it is up finds it told.
    // The status line follows the message, where the user then looks.
    if (!timer.failureTold) {
        timer.failureTold = true;
        WarningBox(AutoSaveFailedText(reason));
        timer.ShowStatus(AutoSaveFailedStatus);
    }
    return AutoSaveStep::Failed;
}
