#include "files/save_score.h"

#include "files/score_writer.h"
#include "model/frame.h"
#include "model/groups.h"
#include "model/messages.h"
#include "model/score.h"
#include "platform/paths.h"
#include "platform/system_info.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::string LastSaveFolder;

namespace {

FileNameChooser* g_chooser = nullptr;

constexpr int sidTemplatesDisabled = 834;
constexpr std::size_t SaveFolderLength = 144;

std::string UpperCase(std::string text)
{
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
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

void RememberSaveFolder(const std::string& fileName)
{
    if (platform::IsFixedDrive(fileName))
        LastSaveFolder = FolderOf(fileName).substr(0, SaveFolderLength);
}

} // namespace

void SetFileNameChooser(FileNameChooser* chooser) { g_chooser = chooser; }
FileNameChooser* GetFileNameChooser() { return g_chooser; }

std::string BackupFileName(const std::string& scoreFileName)
{
    fs::path path(scoreFileName);
    fs::path name = path.filename();
    name.replace_extension(".SVB");
    return (path.parent_path() / ("Backup of " + name.string())).string();
}

bool HasScoreExtension(const std::string& fileName)
{
    return UpperCase(fs::path(fileName).extension().string()) == ".SCV";
}

bool MakeBackup(const std::string& scoreFileName)
{
    if (!BackupsOn || !FileExists(scoreFileName))
        return false;
    const std::string backup = BackupFileName(scoreFileName);
    // The copy is made beside the backup and renamed over it only when it
    // is complete, so an older backup survives a copy that fails.
    const std::string partial = backup + ".part";
    std::error_code ec;
    fs::copy_file(scoreFileName, partial, fs::copy_options::overwrite_existing, ec);
    if (!ec)
        fs::rename(partial, backup, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(partial, ignored);
        return false;
    }
    return true;
}

bool SaveScoreText(const std::string& fileName, int first, int last, int fontCount, int /*format*/,
                   bool isTemplate, bool showProgress)
{
    ScoreSettings.textFormat = true;
    std::string error;
    switch (WriteScoreFile(fileName, first, last, fontCount, isTemplate, showProgress, error)) {
    case ScoreWriteResult::Written: return true;
    case ScoreWriteResult::Abandoned: return false;
    case ScoreWriteResult::Failed: break;
    }
    ErrorBox("The score could not be saved as " + fileName + ".\n\n" + error);
    return false;
}

bool SaveScoreDialog(const std::string& currentFileName, int first, int last, int format, bool rename,
                     std::string* chosenName)
{
    SaveDialogRequest request;
    request.title = "Scorvane File Save";
    request.defaultExtension = "SCV";
    request.filter = "Scorvane 6|*.scv";
    request.fileName = currentFileName.empty() ? std::string() : WithExtension(currentFileName, ".SCV");
    request.initialFolder = LastSaveFolder;
    request.overwritePrompt = true;
    request.pathMustExist = true;

    std::string chosen;
    int filterIndex = 1;
    if (!g_chooser || !g_chooser->ChooseSaveName(request, chosen, filterIndex) || chosen.empty())
        return false;
    if (chosenName)
        *chosenName = chosen;
    if (filterIndex == 1)
        ScoreSettings.textFormat = true;

    if (rename) {
        g_chooser->SetOpenFileName(chosen);
        Frame().AddToHistoryList(chosen);
        ScoreFileName = chosen;
        // Only score files are backed up, whatever the case of their
        // extension.
        if (BackupsOn && FileExists(chosen) && HasScoreExtension(chosen))
            MakeBackup(chosen);
        RememberSaveFolder(chosen);
    }
    return SaveScoreText(chosen, first, last, -1, format, false, UserLevel < 4);
}

std::string TemplateFolder()
{
    return (fs::path(platform::ProgramFolder()) / "TEMPLATE").string();
}

bool SaveTemplate(const std::string& currentFileName, int stave)
{
    SaveDialogRequest request;
    request.title = "Scorvane Templates";
    request.defaultExtension = "SVT";
    request.filter = "SV Template (v5.1)|*.SVT";
    request.fileName = currentFileName.empty()
                           ? std::string()
                           : WithExtension(fs::path(currentFileName).filename().string(), ".SVT");
    request.initialFolder = TemplateFolder();
    request.overwritePrompt = true;
    request.noChangeDir = true;
    request.pathMustExist = true;
    request.createPrompt = true;

    std::string chosen;
    int filterIndex = 1;
    if (!g_chooser || !g_chooser->ChooseSaveName(request, chosen, filterIndex) || chosen.empty())
        return false;
    if (NStaves == 0)
        return false;
    const StaveRange system = GetStaveGroup(std::clamp(stave, 1, int(NStaves)));
    std::string error;
    switch (WriteScoreFile(chosen, system.first, system.last, -1, true, true, error)) {
    case ScoreWriteResult::Written: break;
    case ScoreWriteResult::Abandoned: return false;
    case ScoreWriteResult::Failed:
        ErrorBox("The template could not be saved as " + chosen + ".\n\n" + error);
        return false;
    }
    if (!TemplatesOn)
        ShowWarningOnce(sidTemplatesDisabled, WarnBeginnerAndStandard, false);
    return true;
}
