#pragma once

// Putting the score, or some of its staves, on disk in the text format: the
// plain save, the save dialog behind "Save as", the backup that keeps the
// previous version of a score file, and saving a system as a template.
//
// The dialogs are reached through a FileNameChooser that the program
// installs (a Qt file dialog); without one every dialog counts as
// cancelled, so the logic runs unchanged in tests and tools.

#include "model/score.h"
#include "platform/atomic_file.h"

#include <functional>
#include <string>

struct FrameSettings;

// What a save dialog shows.
struct SaveDialogRequest {
    std::string title;
    std::string defaultExtension;   // without the dot
    std::string filter;             // "Description|*.ext"
    std::string fileName;           // preset
    std::string initialFolder;
    bool overwritePrompt = true;
    bool pathMustExist = true;
    bool noChangeDir = false;
    bool createPrompt = false;
    bool operator==(const SaveDialogRequest&) const = default;
};

// What an open dialog shows.
struct OpenDialogRequest {
    std::string title;
    std::string defaultExtension;   // without the dot
    std::string filter;             // "Description|*.ext|Other|*.x"
    int filterIndex = 1;            // 1-based, the filter shown first
    std::string initialFolder;
    bool operator==(const OpenDialogRequest&) const = default;
};

class FileNameChooser {
public:
    virtual ~FileNameChooser() = default;
    // True when the user confirmed a name; chosen is then the full name and
    // filterIndex the 1-based filter chosen.
    virtual bool ChooseSaveName(const SaveDialogRequest& request, std::string& chosen, int& filterIndex) = 0;
    // The same for an existing file to open; without an open dialog every
    // request counts as cancelled.
    virtual bool ChooseOpenName(const OpenDialogRequest& /*request*/, std::string& /*chosen*/)
    {
        return false;
    }
    // The frame's open dialog starts from this name next time.
    virtual void SetOpenFileName(const std::string& /*fileName*/) {}
};

void SetFileNameChooser(FileNameChooser* chooser);
FileNameChooser* GetFileNameChooser();

// The save dialog's initial folder, at most 144 characters; follows saves
// to fixed disks.
extern std::string LastSaveFolder;

// The score file's folder, "Backup of ", its name with the extension ".SVB".
// When no file of that name exists but one differing only in letter case
// does (say "Backup of Song.svb"), that one is the backup, so a score never
// gets a second backup beside it.
std::string BackupFileName(const std::string& scoreFileName);
// The name ends in ".SCV", in any letter case.
bool HasScoreExtension(const std::string& fileName);
// The name a score is saved under: a name ending in ".scv" in any letter
// case is kept as it is; any other extension is replaced by ".SCV" (one is
// added when there is none). A file that already exists under the new name
// in other letters ("score.scv" for "score") is taken instead.
std::string WithScoreExtension(const std::string& fileName);

// The save dialog of score files, preset with the file name.
SaveDialogRequest ScoreSaveRequest(const std::string& fileName);
// Shows a save dialog through the installed chooser; false when cancelled
// (or no chooser is installed).
bool ChooseSaveName(const SaveDialogRequest& request, std::string& chosen);
// Remembers the folder of a file on a fixed disk as the save folder.
void RememberSaveFolder(const std::string& fileName);

// What came of backing up a score file before a save replaces it.
struct BackupOutcome {
    enum class Result {
        Made,
        NotWanted,   // backups are off, or there is no file to back up
        Failed,
    };
    Result result = Result::NotWanted;
    std::string backupName;   // the backup's name, where it was made or tried
    std::string error;        // why it failed, naming the file
};

// With backups on, copies the score file to its backup name, replacing an
// older backup only once the new copy is complete. A name that is a
// symbolic link is backed up beside the file it leads to. The score file itself
// stays where it is, so a save that fails afterwards leaves the previous
// version both under its own name and as the backup. The backup has the
// score file's permission bits (and is writable for its owner). A backup
// that cannot be made (its name held by a folder, a pipe, a read-only
// file or another user's file or link, or the score unreadable) leaves
// whatever holds the name as it is and says why.
BackupOutcome MakeBackup(const FrameSettings& settings, const std::string& scoreFileName);

// The question asked when the backup could not be made.
std::string BackupFailedQuestion(const std::string& scoreFileName, const BackupOutcome& backup);

// What every save that replaces the user's score file does first: with
// backups on, a file with the score extension (in any letter case) is
// backed up; where that fails the user is told why and asked whether to
// save without a backup. False when the user says no: the save must not
// go on, and the file stays as it is.
bool BackUpBeforeSaving(const FrameSettings& settings, const std::string& fileName);

// Marks the score as saved in the text format and writes staves first..last
// (0 includes the page-level stave). A font count of -1 compacts the font
// table. A failed write leaves any existing file as it was and is reported
// in an error box. True when the file was written. With Flush::No the file
// is not forced to the disk before the call returns: for a file made from
// another that stays (a command-line import), not for the user's own saves.
bool SaveScoreText(Score& score, EditSession& session, FrameSettings& settings, const std::string& fileName, int first,
                   int last, int fontCount, int format, bool isTemplate, bool showProgress,
                   platform::Flush flush = platform::Flush::ToDisk);

// Saves the whole score in the text format as a new file, as SaveScoreText
// does, for a score whose name was chosen as one no file had (an imported
// tune's): never in place of a file, which another program may have put
// under that name since. Where the name is taken the score goes under the
// name nextFreeName gives, asked again for each name found taken; fileName
// becomes the name written. A failed write is reported as SaveScoreText
// reports it. True when the file was written.
bool SaveScoreUnderFreeName(Score& score, EditSession& session, FrameSettings& settings, std::string& fileName,
                            const std::function<std::string()>& nextFreeName,
                            platform::Flush flush = platform::Flush::ToDisk);

// "Save as": asks for a name (preset with the current name, its extension
// made ".SCV" unless it reads ".scv" already) and saves staves first..last
// there. With rename a file of that name is backed up first
// (BackUpBeforeSaving), and nothing is saved where the user declines to
// save without the backup; once the file is written the score takes the
// name, which goes to the history and the frame's open dialog, and the save
// folder follows a name on a fixed disk. A failed write changes none of
// these. True when the file was written; chosenName (when given) receives
// the name the user confirmed.
bool SaveScoreDialog(Score& score, EditSession& session, FrameSettings& settings, const std::string& currentFileName,
                     int first, int last, int format, bool rename, std::string* chosenName = nullptr);

// The program's template folder, TEMPLATE in its resource folder: the
// templates shipped with the program, read-only.
std::string TemplateFolder();

// The user's own templates, TEMPLATE in the program's data folder (not
// created here).
std::string UserTemplateFolder();

// Saves the system holding the stave as a template under a name the user
// chooses, starting in the user's template folder (created first); the
// template writer asks its questions. True when the template was written.
bool SaveTemplate(Score& score, EditSession& session, FrameSettings& settings, const std::string& currentFileName,
                  int stave);
