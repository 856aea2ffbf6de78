#include "window/file_commands.h"

#include "model/edit_transaction.h"

#include "files/merge_score.h"
#include "files/save_score.h"
#include "layout/bar_numbers.h"
#include "layout/pagination.h"
#include "layout/vertical_queries.h"
#include "model/edit_transaction.h"
#include "model/frame.h"
#include "model/frame_settings.h"
#include "model/groups.h"
#include "model/messages.h"
#include "model/score.h"
#include "model/utilities.h"
#include "playback/performance_timing.h"
#include "window/edit_state.h"
#include "window/placing.h"
#include "model/score_window.h"

#include <algorithm>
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

const std::string AutoSaveName = "AutoSave.SCV";
const std::string UnnamedPrefix = "NoName";

void (*g_storeTypedText)() = nullptr;

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool ShowSavedNotice()
{
    return settings::UserLevel < 4;
}

// The score has been written under its (new) name.
void TakeName(FileCommandWindow& window, const std::string& fileName)
{
    ScoreFileName = fileName;
    window.SetCaption(fileName);
    ScoreWin().SetModified(false);
}

bool ValidCurrentStave()
{
    return CurStave >= 1 && CurStave <= NStaves && Staves[CurStave];
}

} // namespace

void SetTypedTextStore(void (*store)()) { g_storeTypedText = store; }

bool CountsAsUnnamed(const std::string& scoreFileName)
{
    return scoreFileName.empty() || EndsWith(scoreFileName, AutoSaveName)
           || scoreFileName.compare(0, UnnamedPrefix.size(), UnnamedPrefix) == 0;
}

// ---------------------------------------------------------------------------
// Saving

bool SaveCommand(FileCommandWindow& window)
{
    if ((EditMode == emText || EditMode == emHeader || EditMode == emFooter) && g_storeTypedText)
        g_storeTypedText();
    // A score reopened from its automatic save copy is never saved over it.
    if (EndsWith(ScoreFileName, AutoSaveName))
        ScoreFileName.clear();

    if (!CountsAsUnnamed(ScoreFileName)) {
        const std::string name = WithScoreExtension(ScoreFileName);
        // The backup is of the file about to be replaced, which may be
        // another than the score's own when its extension was not ".scv".
        MakeBackup(name);
        if (!SaveScoreText(TheScore, TheSession, name, 0, NStaves, -1, settings::SaveFormatCode, false, ShowSavedNotice()))
            return false;
        if (name != ScoreFileName)
            TakeName(window, name);
        Frame().AddToHistoryList(name);
        ScoreWin().SetModified(false);
        return true;
    }

    const std::string proposal = WithScoreExtension(ScoreFileName.empty() ? UnnamedPrefix : ScoreFileName);
    std::string chosen;
    if (!ChooseSaveName(ScoreSaveRequest(proposal), chosen))
        return false;
    if (HasScoreExtension(chosen))
        MakeBackup(chosen);
    if (!SaveScoreText(TheScore, TheSession, chosen, 0, NStaves, -1, settings::SaveFormatCode, false, ShowSavedNotice()))
        return false;
    GetFileNameChooser()->SetOpenFileName(chosen);
    Frame().AddToHistoryList(chosen);
    RememberSaveFolder(chosen);
    TakeName(window, chosen);
    return true;
}

bool SaveAsCommand(FileCommandWindow& window)
{
    // The automatic save copy is not proposed as a name to save under.
    const std::string current = EndsWith(ScoreFileName, AutoSaveName) ? UnnamedPrefix : ScoreFileName;
    if (!SaveScoreDialog(TheScore, TheSession, current, 0, NStaves, settings::SaveFormatCode, true))
        return false;
    TakeName(window, ScoreFileName);
    SetLastFileEdited(ScoreFileName);
    return true;
}

bool SystemRangeStaves(int firstSystem, int lastSystem, int& firstStave, int& lastStave)
{
    if (firstSystem < 1 || lastSystem < firstSystem)
        return false;
    firstStave = SystemFirstStave(TheScore, firstSystem);
    const int lastSystemStart = SystemFirstStave(TheScore, lastSystem);
    if (firstStave > NStaves || lastSystemStart > NStaves)
        return false;
    lastStave = GetStaveGroup(TheScore, lastSystemStart).last;
    return firstStave <= lastStave;
}

bool SavePartOfScoreCommand(FileCommandWindow& window)
{
    int firstSystem = 0;
    int lastSystem = 0;
    if (!window.ChooseSystemRange(firstSystem, lastSystem))
        return false;
    int first = 0;
    int last = 0;
    if (!SystemRangeStaves(firstSystem, lastSystem, first, last))
        return false;
    std::string chosen;
    if (!ChooseSaveName(ScoreSaveRequest(""), chosen))
        return false;
    RememberSaveFolder(chosen);
    return SaveScoreText(TheScore, TheSession, chosen, first, last, -1, settings::SaveFormatCode, false, ShowSavedNotice());
}

bool SaveAsTemplateCommand()
{
    return SaveTemplate(TheScore, TheSession, EndsWith(ScoreFileName, AutoSaveName) ? std::string() : ScoreFileName, 1);
}

// ---------------------------------------------------------------------------
// Merging

std::string MergeReportText(bool merged, bool pageCountChanged, int pageCount)
{
    return StringPrintf(MergeReportFormat, merged ? "" : "not", pageCountChanged ? "now" : "still", pageCount);
}

bool MergeFile(FileCommandWindow& window, bool after)
{
    const int pagesBefore = PageCount;
    const int position = after ? CurStave : CurStave - 1;
    bool merged = false;
    std::string chosen;
    // The merge names its staves to the edit once it knows how many come
    // in.
    EditTransaction edit(TheScore, TheSession, UndoScope::None());
    // The dialog starts where the score is, where the files that belong
    // with it are most likely to be.
    std::error_code ec;
    const std::filesystem::path scoreFolder = std::filesystem::path(ScoreFileName).parent_path();
    const bool inScoreFolder = !scoreFolder.empty() && std::filesystem::is_directory(scoreFolder, ec);
    if (window.ChooseMergeFile(inScoreFolder ? scoreFolder.string() : LastSaveFolder, chosen)) {
        try {
            merged = ReadScoreBody(TheScore, TheSession, edit, position, chosen);
        } catch (const Ebadfile& e) {
            ErrorBox("The file " + chosen + " could not be merged.\n\n" + e.what());
        } catch (const std::system_error& e) {
            ErrorBox("The file " + chosen + " could not be merged.\n\n" + e.what());
        }
        if (merged) {
            // The merge leaves every stave on one long page.
            PaginateSystems(TheScore, TheSession, ScoreWin().PageImageHeight());
            RenumberAllBars(TheScore, TheSession, PerformanceTiming());
        }
    }
    // The page is repainted also when nothing was merged.
    if (merged) {
        edit.ChangedPage();
        edit.Commit();
    } else {
        edit.Cancel();
        ScoreWin().Repaint(EditDamage::Page());
    }
    InformationBox(MergeReportText(merged, PageCount != pagesBefore, PageCount));
    return merged;
}

bool MergeFileAfterCommand(FileCommandWindow& window)
{
    if (!ValidCurrentStave())
        return false;
    if (Stave(CurStave).join) {
        ErrorBox(NoMergeAfterText);
        return false;
    }
    return MergeFile(window, true);
}

bool MergeFileBeforeCommand(FileCommandWindow& window)
{
    if (!ValidCurrentStave())
        return false;
    if (CurStave >= 2 && Staves[CurStave - 1] && Stave(CurStave - 1).join) {
        ErrorBox(NoMergeBeforeText);
        return false;
    }
    return MergeFile(window, false);
}

bool MergeFileAtEndCommand(FileCommandWindow& window)
{
    if (NStaves < 1)
        return false;
    ScoreWin().SetCurrentStave(NStaves, true);
    return MergeFile(window, true);
}

// ---------------------------------------------------------------------------
// Automatic save

AutoSaveState CurrentAutoSaveState()
{
    AutoSaveState state;
    state.modified = ScoreWin().Modified();
    state.changing = ScoreWin().openEdits > 0;
    return state;
}

bool AutoSaveAllowed(const AutoSaveState& state) { return state.modified && !state.changing; }

int BackupIntervalMs()
{
    // Beyond about 24 days the milliseconds would not fit a timer.
    return settings::BackupInterval > 0 ? std::min(settings::BackupInterval, 35000) * 60000 : AutoSaveRetryMs;
}

bool WriteAutoSaveFile()
{
    // An object in hand is not part of the score yet.
    bool written = false;
    WithoutReservedSlot(
        [&] { written = SaveScoreText(TheScore, TheSession, AutoSaveFileName(), 0, NStaves, -1, settings::SaveFormatCode, false, false); });
    if (!written)
        return false;
    settings::AutoSaveWrittenByWindow = true;
    SetLastFileEdited(ScoreFileName);
    return true;
}

AutoSaveStep AutoSave(BackupTimer& timer)
{
    const AutoSaveState state = CurrentAutoSaveState();
    if (!state.modified)
        return AutoSaveStep::NotModified;
    if (!AutoSaveAllowed(state)) {
        timer.Rearm(AutoSaveRetryMs);
        return AutoSaveStep::PutOff;
    }
    const bool written = WriteAutoSaveFile();
    timer.Rearm(BackupIntervalMs());
    return written ? AutoSaveStep::Saved : AutoSaveStep::Failed;
}
