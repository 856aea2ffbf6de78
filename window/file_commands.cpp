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

void (*g_storeTypedText)(EditSession& session) = nullptr;

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool ShowSavedNotice()
{
    return settings::UserLevel < 4;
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

} // namespace

void SetTypedTextStore(void (*store)(EditSession& session)) { g_storeTypedText = store; }

bool CountsAsUnnamed(const std::string& scoreFileName)
{
    return scoreFileName.empty() || EndsWith(scoreFileName, AutoSaveName)
           || scoreFileName.compare(0, UnnamedPrefix.size(), UnnamedPrefix) == 0;
}

// ---------------------------------------------------------------------------
// Saving

bool SaveCommand(Score& score, EditSession& session, FileCommandWindow& window)
{
    if ((session.EditMode == emText || session.EditMode == emHeader || session.EditMode == emFooter) && g_storeTypedText)
        g_storeTypedText(session);
    // A score reopened from its automatic save copy is never saved over it.
    if (EndsWith(score.ScoreFileName, AutoSaveName))
        score.ScoreFileName.clear();

    if (!CountsAsUnnamed(score.ScoreFileName)) {
        const std::string name = WithScoreExtension(score.ScoreFileName);
        // The backup is of the file about to be replaced, which may be
        // another than the score's own when its extension was not ".scv".
        MakeBackup(name);
        if (!SaveScoreText(score, session, name, 0, score.NStaves, -1, settings::SaveFormatCode, false, ShowSavedNotice()))
            return false;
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
    if (HasScoreExtension(chosen))
        MakeBackup(chosen);
    if (!SaveScoreText(score, session, chosen, 0, score.NStaves, -1, settings::SaveFormatCode, false, ShowSavedNotice()))
        return false;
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
    if (!SaveScoreDialog(score, session, current, 0, score.NStaves, settings::SaveFormatCode, true))
        return false;
    TakeName(score, session, window, score.ScoreFileName);
    SetLastFileEdited(score.ScoreFileName);
    return true;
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
    return SaveScoreText(score, session, chosen, first, last, -1, settings::SaveFormatCode, false, ShowSavedNotice());
}

bool SaveAsTemplateCommand(Score& score, EditSession& session)
{
    return SaveTemplate(score, session, EndsWith(score.ScoreFileName, AutoSaveName) ? std::string() : score.ScoreFileName, 1);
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
            merged = ReadScoreBody(score, session, edit, position, chosen);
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

int BackupIntervalMs()
{
    // Beyond about 24 days the milliseconds would not fit a timer.
    return settings::BackupInterval > 0 ? std::min(settings::BackupInterval, 35000) * 60000 : AutoSaveRetryMs;
}

bool WriteAutoSaveFile(Score& score, EditSession& session)
{
    // An object in hand is not part of the score yet.
    bool written = false;
    WithoutReservedSlot(score, session, 
        [&] { written = SaveScoreText(score, session, AutoSaveFileName(), 0, score.NStaves, -1, settings::SaveFormatCode, false, false); });
    if (!written)
        return false;
    settings::AutoSaveWrittenByWindow = true;
    SetLastFileEdited(score.ScoreFileName);
    return true;
}

AutoSaveStep AutoSave(Score& score, EditSession& session, BackupTimer& timer)
{
    const AutoSaveState state = CurrentAutoSaveState(session);
    if (!state.modified)
        return AutoSaveStep::NotModified;
    if (!AutoSaveAllowed(state)) {
        timer.Rearm(AutoSaveRetryMs);
        return AutoSaveStep::PutOff;
    }
    const bool written = WriteAutoSaveFile(score, session);
    timer.Rearm(BackupIntervalMs());
    return written ? AutoSaveStep::Saved : AutoSaveStep::Failed;
}
