/*
 * Binds the file commands to a score window's menus, dialogs and backup timer. Most menu entries
 * are wrapped so that a command runs on the score and session of the context it is called with,
 * while the window's FileCommands object answers its questions about names, files and settings.
 * The two dialogs among those questions go through replaceable functions and fall back on the Qt
 * dialogs when these are empty. The backup timer reads the settings afresh at each tick and passes
 * itself to AutoSave, which can rearm it or show a status text through it.
 */
#include "window/gui/file_commands.h"

#include "dialogs/choose_part_dialog.h"
#include "dialogs/template_select_dialog.h"
#include "files/gui/qt_file_chooser.h"
#include "model/frame.h"
#include "model/score.h"
#include "window/edit_state.h"
#include "window/gui/score_commands.h"

#include <QDir>
#include <QFileDialog>

namespace {
namespace file_commands_detail {

const char* const SaveHint = "Save score to disk";
const char* const FileMenu = "&File";

// Shared by the whole program rather than kept per window: a function set here answers for every
// score window until it is replaced.
SystemRangeDialog g_systemRange;
MergeFileDialog g_mergeFile;

// Gives the first selected path with the platform's own separators. When the user cancels, or no
// file comes back, it returns false and leaves chosen as it was.
bool RealMergeFileDialog(QWidget* parent, const std::string& folder, std::string& chosen)
{
    QFileDialog dialog(parent, "Merge File");
    GiveFileDialogRoom(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({"Scorvane 6 (*.scv *.SCV)", "All files (*)"});
    OpenFileDialogIn(dialog, folder);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    chosen = QDir::toNativeSeparators(dialog.selectedFiles().first()).toStdString();
    return true;
}

// Runs a command on the window's score and session, with the window as
// the commands see it.
template <typename Command>
std::function<void(CommandContext&)> OnWindow(Command command)
{
    // The command is copied into the lambda, so the registered function outlives this call; score,
    // session and window are taken from the context each time it runs.
    return [command](CommandContext& context) { command(context.score, context.session, context.view.Files()->FileCommands()); };
}

} // namespace file_commands_detail
} // namespace

void QtFileCommandWindow::SetCaption(const std::string& caption) { rename_(caption); }

bool QtFileCommandWindow::ChooseSystemRange(int& firstSystem, int& lastSystem)
{
    QWidget* parent = context_.view.DialogParent();
    if (file_commands_detail::g_systemRange)
        return file_commands_detail::g_systemRange(parent, firstSystem, lastSystem);
    return ChooseSystemsToSave(context_.score, context_.session, parent, firstSystem, lastSystem);
}

bool QtFileCommandWindow::ChooseMergeFile(const std::string& folder, std::string& chosen)
{
    QWidget* parent = context_.view.DialogParent();
    if (file_commands_detail::g_mergeFile)
        return file_commands_detail::g_mergeFile(parent, folder, chosen);
    return file_commands_detail::RealMergeFileDialog(parent, folder, chosen);
}

FrameSettings& QtFileCommandWindow::Settings() { return context_.view.ChangeSettings(); }

void SetFileCommandDialogs(SystemRangeDialog systemRange, MergeFileDialog mergeFile)
{
    file_commands_detail::g_systemRange = std::move(systemRange);
    file_commands_detail::g_mergeFile = std::move(mergeFile);
}

// ---------------------------------------------------------------------------
// The backup timer

TBackupTimer::TBackupTimer(const CommandContext& context) : QTimer(context.view.DialogParent()), context_(context)
{
    // BackupTimerOf finds the timer by this name among the window's direct children, so name and
    // parent must stay in step with it. Nothing is started here: the timer first runs after Rearm
    // or ApplySettings.
    setObjectName("timerbackup");
    connect(this, &QTimer::timeout, this, &TBackupTimer::timerbackupTimer);
}

void TBackupTimer::Rearm(int milliseconds)
{
    // The wait begins anew in full, whatever was left of the running one: Rearm(60000) after 50
    // seconds of a minute still waits another 60.
    stop();
    setInterval(milliseconds);
    start();
}

void TBackupTimer::ShowStatus(const std::string& text) { context_.view.FlashMessage(text); }

void TBackupTimer::ApplySettings()
{
    const FrameSettings& settings = context_.view.Settings();
    // Calling this again restarts the wait from zero even when the interval is the same as before.
    if (settings.AutoBackupOn)
        Rearm(BackupIntervalMs(settings.BackupInterval));
    else
        stop();
}

void TBackupTimer::timerbackupTimer()
{
    // Without a writable data folder there is nowhere to save to.
    FrameSettings& settings = context_.view.ChangeSettings();
    // Tested at every tick because either setting can change while the timer runs. The timer is
    // not stopped here, so saving resumes by itself at a later tick once both allow it.
    if (settings.FolderNotWritable || !settings.AutoBackupOn)
        return;
    AutoSave(context_.score, context_.session, settings, context_.view.Files()->FileCommands().AutomaticCopy(), *this);
}

TBackupTimer* BackupTimerOf(QWidget* window)
{
    // A null window gives nullptr. Only direct children are searched, so the timer of a window
    // nested deeper is not taken for this one.
    return window ? window->findChild<TBackupTimer*>("timerbackup", Qt::FindDirectChildrenOnly) : nullptr;
}

void SaveScore(CommandContext& context) { file_commands_detail::OnWindow(&SaveCommand)(context); }

int ChooseTemplate(const CommandContext& context)
{
    TTemplateSelect chooser(context.score, context.session, context.view.ChangeSettings(), context.view.DialogParent());
    const int result = chooser.exec();
    if (result == QDialog::Rejected)
        return NewScoreCancelled;
    // A third kind of result besides accepted and rejected: no line of the list is to be used. The
    // -1 keeps it apart from the -2 of a cancelled chooser and from a real index.
    if (result != QDialog::Accepted)
        return -1;
    return chooser.SelectedIndex();
}

// ---------------------------------------------------------------------------

void InstallFileCommands(ScoreCommands& commands)
{
    using namespace file_commands_detail;
    const std::function<void(CommandContext&)> save = SaveScore;
    // The menu item carries Ctrl+S, which text entry takes over while it
    // runs; the tool button's action shares the command.
    commands.Add({"FileSaveItem", "&Save", "Ctrl+S", FileMenu, save, HasFiles, false, SaveHint});
    commands.Add({"acSave", "&Save", "", "", save, HasFiles, false, SaveHint});
    commands.Add({"FileSaveAsItem", "Save &As...", "", FileMenu,
                  OnWindow(&SaveAsCommand), HasFiles, false,
                  "Save score to disk under a new name"});
    commands.Add({"Savepartofscore", "Save part of sco&re...", "", FileMenu,
                  OnWindow(&SavePartOfScoreCommand), HasFiles, false,
                  "Save some systems of the score as a score of their own"});
    commands.Add({"SaveasTemplate", "Save as &Template", "", FileMenu,
                  OnWindow(&SaveAsTemplateCommand), HasFiles, false,
                  "Save the first system as a template for new scores"});
    commands.Add({"MergeFileAfter", "&Merge File After this stave...", "", FileMenu,
                  OnWindow(&MergeFileAfterCommand), HasFiles, false,
                  "Insert the staves of another score after this system"});
    commands.Add({"MergeFileBefore", "Merge File &Before this stave...", "", FileMenu,
                  OnWindow(&MergeFileBeforeCommand), HasFiles, false,
                  "Insert the staves of another score before this system"});
    // No enabling rule of the window names this one: it checks for itself.
    commands.Add({"miMergeFileatEnd", "Merge File at End of this score", "", FileMenu,
                  [](CommandContext& context) {
                      // Outside music mode, or while something is being placed, the choice is
                      // dropped without a message.
                      Score& score = context.score;
                      EditSession& session = context.session;
                      if (session.EditMode == emMusic && !PlacingNow(session, context.view.Edit()))
                          MergeFileAtEndCommand(score, session, context.view.Files()->FileCommands());
                  },
                  HasFiles, false, "Append the staves of another score"});

    // From the preview, music mode comes first.
    commands.Add({"acClose", "&Close", "", FileMenu,
                  [](CommandContext& context) {
                      if (context.session.EditMode == emPreview)
                          context.view.SetMode(emMusic);
                      context.view.Files()->Close();
                  },
                  HasFiles, false, "Close this score"});
    // Exit is the frame's: closing the window that holds this one asks about
    // the score first.
    commands.Add({"FileExitItem", "E&xit", "", FileMenu, [](CommandContext& context) { context.view.DialogParent()->window()->close(); }, HasFiles, false,
                  "Close the score and end the program"});
}
