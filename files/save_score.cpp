#include "files/save_score.h"
#include "platform/ascii.h"

#include "files/score_writer.h"
#include "model/frame.h"
#include "model/groups.h"
#include "model/messages.h"
#include "model/score.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "platform/system_info.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

std::string LastSaveFolder;

namespace {

FileNameChooser* g_chooser = nullptr;

constexpr int sidTemplatesDisabled = 834;
constexpr std::size_t SaveFolderLength = 144;
constexpr std::size_t BackupPieceSize = 256 * 1024;

std::string UpperCase(std::string text)
{
    for (char& c : text)
        c = AsciiUpper(c);
    return text;
}

std::string WithExtension(const std::string& fileName, const std::string& extension)
{
    fs::path path(fileName);
    path.replace_extension(extension);
    return path.string();
}

std::string FolderOf(const std::string& fileName)
{
    return fs::path(fileName).parent_path().string();
}

bool FileExists(const std::string& fileName)
{
    std::error_code ec;
    return !fileName.empty() && fs::is_regular_file(fileName, ec);
}

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && UpperCase(a) == UpperCase(b);
}

// The file's own name when it exists; else the name of a file in the same
// folder that differs from it only in letter case, when there is one (the
// first in name order); else the name itself. A bare name (no folder) is
// only a proposal and is left alone.
std::string ExistingNameIgnoringCase(const std::string& fileName)
{
    std::error_code ec;
    const fs::path path(fileName);
    if (!path.has_parent_path() || fs::exists(path, ec))
        return fileName;
    const fs::path folder = path.parent_path();
    const std::string wanted = path.filename().string();
    std::string found;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (SameIgnoringCase(name, wanted) && (found.empty() || name < found))
            found = name;
    }
    return found.empty() ? fileName : (folder / found).string();
}

} // namespace

void RememberSaveFolder(const std::string& fileName)
{
    if (platform::IsFixedDrive(fileName))
        LastSaveFolder = FolderOf(fileName).substr(0, SaveFolderLength);
}

void SetFileNameChooser(FileNameChooser* chooser) { g_chooser = chooser; }
FileNameChooser* GetFileNameChooser() { return g_chooser; }

std::string BackupFileName(const std::string& scoreFileName)
{
    fs::path path(scoreFileName);
    fs::path name = path.filename();
    name.replace_extension(".SVB");
    return ExistingNameIgnoringCase((path.parent_path() / ("Backup of " + name.string())).string());
}

bool HasScoreExtension(const std::string& fileName)
{
    return UpperCase(fs::path(fileName).extension().string()) == ".SCV";
}

std::string WithScoreExtension(const std::string& fileName)
{
    if (fileName.empty() || HasScoreExtension(fileName))
        return fileName;
    fs::path path(fileName);
    path.replace_extension(".SCV");
    return ExistingNameIgnoringCase(path.string());
}

SaveDialogRequest ScoreSaveRequest(const std::string& fileName)
{
    SaveDialogRequest request;
    request.title = "Scorvane File Save";
    request.defaultExtension = "SCV";
    request.filter = "Scorvane 6|*.scv";
    request.fileName = fileName;
    request.initialFolder = LastSaveFolder;
    request.overwritePrompt = true;
    request.pathMustExist = true;
    return request;
}

bool ChooseSaveName(const SaveDialogRequest& request, std::string& chosen)
{
    int filterIndex = 1;
    chosen.clear();
    return g_chooser && g_chooser->ChooseSaveName(request, chosen, filterIndex) && !chosen.empty();
}

BackupOutcome MakeBackup(const FrameSettings& settings, const std::string& scoreFileName)
{
    BackupOutcome outcome;
    if (!settings.BackupsOn || !FileExists(scoreFileName))
        return outcome;
    outcome.result = BackupOutcome::Result::Failed;
    outcome.backupName = BackupFileName(scoreFileName);
    // A score reached through a symbolic link is backed up beside the file
    // the link leads to, where the save puts the new version.
    std::string scoreFile;
    if (!platform::FinalTarget(scoreFileName, scoreFile, outcome.error))
        return outcome;
    outcome.backupName = BackupFileName(scoreFile);
    std::ifstream in(scoreFile, std::ios::binary);
    struct stat info {};
    if (!in || ::stat(scoreFile.c_str(), &info) != 0) {
        outcome.error = "Cannot read " + scoreFile + ": " + std::strerror(errno);
        return outcome;
    }
    // Copied a piece at a time: a large score's file is never held whole.
    // An older backup survives a copy that fails.
    bool unreadable = false;
    auto copy = [&in, &unreadable](platform::FileContentSink& out) {
        std::string piece(BackupPieceSize, '\0');
        for (;;) {
            in.read(piece.data(), std::streamsize(piece.size()));
            const std::size_t got = std::size_t(in.gcount());
            if (got > 0 && !out.Write(std::string_view(piece.data(), got)))
                return false;
            if (!in) {
                unreadable = !in.eof() || in.bad();
                return !unreadable;
            }
        }
    };
    // Whoever may read the score may read its backup, and no one else; the
    // backup stays writable for its owner, so that the next one can replace
    // it. Others may write to it as they may to the user's own score, never
    // to the backup of another user's (one left open to everyone in a
    // shared folder): that backup is the user's alone.
    mode_t mode = (info.st_mode & 07777) | S_IWUSR;
    if (info.st_uid != ::geteuid())
        mode &= ~mode_t(S_IWGRP | S_IWOTH);
    if (platform::WriteFileAtomically(outcome.backupName, copy, outcome.error, platform::Flush::ToDisk, int(mode)))
        outcome.result = BackupOutcome::Result::Made;
    else if (unreadable)
        outcome.error = "Cannot read " + scoreFile;
    return outcome;
}

std::string BackupFailedQuestion(const std::string& scoreFileName, const BackupOutcome& backup)
{
    std::string reason = backup.error;
    if (!reason.empty() && reason.back() != '.')
        reason += '.';
    return "The backup file " + backup.backupName + " could not be made, so the version of " + scoreFileName
           + " that this save replaces would not be kept.\n\n" + reason
           + "\n\nSave without a backup? That version is then lost.\n\nNo leaves the file as it is and the score "
             "unsaved.";
}

bool BackUpBeforeSaving(const FrameSettings& settings, const std::string& fileName)
{
    // Only score files are backed up, whatever the case of their extension.
    if (!HasScoreExtension(fileName))
        return true;
    const BackupOutcome backup = MakeBackup(settings, fileName);
    if (backup.result != BackupOutcome::Result::Failed)
        return true;
    return AskQuestion("Warning", BackupFailedQuestion(fileName, backup), QuestionButtons::YesNo, mrNo) == mrYes;
}

namespace {

void ReportSaveFailure(const std::string& fileName, const std::string& error)
{
    ErrorBox("The score could not be saved as " + fileName + ".\n\n" + error);
}

} // namespace

bool SaveScoreText(Score& score, EditSession& session, FrameSettings& settings, const std::string& fileName, int first,
                   int last, int fontCount, int /*format*/, bool isTemplate, bool showProgress, platform::Flush flush)
{
    score.ScoreSettings.textFormat = true;
    std::string error;
    switch (WriteScoreFile(score, session, settings, fileName, first, last, fontCount, isTemplate, showProgress, error,
                           flush)) {
    case ScoreWriteResult::Written: return true;
    case ScoreWriteResult::Abandoned: return false;
    case ScoreWriteResult::Failed: break;
    }
    ReportSaveFailure(fileName, error);
    return false;
}

bool SaveScoreUnderFreeName(Score& score, EditSession& session, FrameSettings& settings, std::string& fileName,
                            const std::function<std::string()>& nextFreeName, platform::Flush flush)
{
    score.ScoreSettings.textFormat = true;
    std::string error;
    // Each name found taken is one another program took since it was
    // chosen: the next free one is chosen as the first was, a bounded
    // number of times, so that a name that stays taken ends the save.
    constexpr int Attempts = 100;
    for (int attempt = 1;; ++attempt) {
        const platform::NewFileWrite written = WriteNewScoreFile(score, session, settings, fileName, error, flush);
        if (written == platform::NewFileWrite::Written)
            return true;
        if (written != platform::NewFileWrite::NameTaken || attempt == Attempts)
            break;
        std::string next = nextFreeName ? nextFreeName() : std::string();
        if (next.empty() || next == fileName)
            break;
        fileName = std::move(next);
    }
    ReportSaveFailure(fileName, error);
    return false;
}

bool SaveScoreDialog(Score& score, EditSession& session, FrameSettings& settings, const std::string& currentFileName,
                     int first, int last, int format, bool rename, std::string* chosenName)
{
    const SaveDialogRequest request = ScoreSaveRequest(WithScoreExtension(currentFileName));
    std::string chosen;
    int filterIndex = 1;
    if (!g_chooser || !g_chooser->ChooseSaveName(request, chosen, filterIndex) || chosen.empty())
        return false;
    if (chosenName)
        *chosenName = chosen;
    if (rename && !BackUpBeforeSaving(settings, chosen))
        return false;
    if (filterIndex == 1)
        score.ScoreSettings.textFormat = true;
    if (!SaveScoreText(score, session, settings, chosen, first, last, -1, format, false, settings.UserLevel < 4))
        return false;
    // The score takes the name only once it is really there.
    if (rename) {
        g_chooser->SetOpenFileName(chosen);
        Frame().AddToHistoryList(chosen);
        score.ScoreFileName = chosen;
        RememberSaveFolder(chosen);
    }
    return true;
}

std::string TemplateFolder()
{
    return (fs::path(platform::ResourceFolder()) / "TEMPLATE").string();
}

std::string UserTemplateFolder()
{
    const std::string data = platform::DataFolder();
    return data.empty() ? std::string() : (fs::path(data) / "TEMPLATE").string();
}

bool SaveTemplate(Score& score, EditSession& session, FrameSettings& settings, const std::string& currentFileName,
                  int stave)
{
    SaveDialogRequest request;
    request.title = "Scorvane Templates";
    request.defaultExtension = "SVT";
    request.filter = "SV Template (v5.1)|*.SVT";
    request.fileName = currentFileName.empty()
                           ? std::string()
                           : WithExtension(fs::path(currentFileName).filename().string(), ".SVT");
    request.initialFolder = UserTemplateFolder();
    std::error_code ec;
    fs::create_directories(request.initialFolder, ec);
    request.overwritePrompt = true;
    request.noChangeDir = true;
    request.pathMustExist = true;
    request.createPrompt = true;

    std::string chosen;
    int filterIndex = 1;
    if (!g_chooser || !g_chooser->ChooseSaveName(request, chosen, filterIndex) || chosen.empty())
        return false;
    if (score.NStaves == 0)
        return false;
    const StaveRange system = GetStaveGroup(score, std::clamp(stave, 1, int(score.NStaves)));
    std::string error;
    switch (WriteScoreFile(score, session, settings, chosen, system.first, system.last, -1, true, true, error)) {
    case ScoreWriteResult::Written: break;
    case ScoreWriteResult::Abandoned: return false;
    case ScoreWriteResult::Failed:
        ErrorBox("The template could not be saved as " + chosen + ".\n\n" + error);
        return false;
    }
    if (!settings.TemplatesOn)
        ShowWarningOnce(sidTemplatesDisabled, WarnBeginnerAndStandard, false);
    return true;
}
