// "Import &ABC": a tune of an ABC tune book becomes a new score. The book is
// chosen in the open dialog, its tune in the tune chooser (skipped when the
// book lists only one), the tune's text is shown for editing in the tune
// viewer, and the text the viewer holds on OK is converted into a score
// that opens neatened (and in the bagpipe style for bagpipe music) and is
// saved as a file beside the book. The book is only ever read.

#include "app/main_form.h"

#include "dialogs/abc_choose_dialog.h"
#include "dialogs/abc_show_dialog.h"
#include "files/save_score.h"
#include "interchange/abc_import.h"
#include "model/frame.h"
#include "model/messages.h"
#include "model/score_window.h"

#include <QAction>
#include <QMenu>
#include <QDialog>

#include <filesystem>

namespace {
namespace abc_import_command_detail {

const char* const OpenTitle = "Import ABC file";
const char* const OpenFilter = "ABC files|*.ABC|Text files|*.TXT|All files|*.*";
const char* const UnreadableText = "Error opening or reading file";

} // namespace abc_import_command_detail
} // namespace

void TMainForm::ShowABCItems(bool visible)
{
    // The separator belongs to the File menu, the item to the frame.
    QAction* separator = fileMenu_ ? fileMenu_->findChild<QAction*>("N8") : nullptr;
    for (QAction* item : {separator, FrameAction("miImportABC")})
        if (item)
            item->setVisible(visible);
}

void TMainForm::acImportABCExecute()
{
    using namespace abc_import_command_detail;
    if (RefuseWhileScoreOpen())
        return;
    FileNameChooser* files = GetFileNameChooser();
    OpenDialogRequest request;
    request.title = OpenTitle;
    request.defaultExtension = "ABC";
    request.filter = OpenFilter;
    request.filterIndex = 1;
    request.initialFolder = settings_.FileDirectory;
    std::string book;
    if (!files || !files->ChooseOpenName(request, book) || book.empty())
        return;
    settings_.FileDirectory = std::filesystem::path(book).parent_path().string();

    std::string number;
    std::string title;
    int tune = -1;
    {
        TABCchoose chooser(this);
        chooser.setWindowTitle(QString::fromStdString(book));
        std::string error;
        if (!chooser.LoadTunes(book, error)) {
            ErrorBox(std::string(UnreadableText) + "\n\n" + error);
            return;
        }
        if (chooser.TuneCount() == 1) {
            chooser.ChooseEntry(0);
        } else if (RunAbcChoose(chooser) != QDialog::Accepted) {
            return;
        }
        number = chooser.ChosenNumber();
        title = chooser.ChosenTitle();
        tune = chooser.ChosenTune();
    }

    Tabcshow viewer(settings_, this);
    viewer.SetTuneNumber(number);
    viewer.SetTuneIndex(tune);
    viewer.SetTuneTitle(title);
    viewer.SetTunebookFile(book);
    if (RunAbcShow(viewer) != QDialog::Accepted)
        return;

    AbcImportOptions options;
    options.highDensity = viewer.GetDensityHigh();
    options.endOfLineChar = viewer.GetEndLineChar();
    options.staveSize = viewer.GetStaveSize();
    options.chordChar = viewer.GetChordChar();
    options.tildeIsRoll = viewer.GetTildeIsRoll();
    // The score window saves the score under the tune's name once it has
    // opened it: until then that name holds nothing.
    options.heldForSaving = true;
    const AbcImportResult imported = ImportAbcTune(viewer.TuneLines(), settings_, options, StandardAbcImportMessages());
    // Nothing written: nothing is queued for the next score to open.
    if (imported.fileName.empty())
        return;
    for (const std::string& command : AbcImportOpeningCommands(imported))
        settings_.MacroCommandList.push_back(command);
    CreateMDIChild(imported.scoreFileName, {.abcHeaderTexts = imported.headerTexts,
                                            .importerFile = imported.importerFile,
                                            .nextFreeFileName = imported.nextFreeFileName});
}
