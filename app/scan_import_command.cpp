// The frame's scan import command: the scan window, and after OK the score
// it built, opened in a new score window that then runs the commands the
// window queued.

#include "app/main_form.h"

#include "dialogs/import_form.h"
#include "model/score.h"

void TMainForm::acImportExecute()
{
    if (RefuseWhileScoreOpen())
        return;
    if (!importForm_)
        importForm_ = new TImportform(TheScore, this);
    if (isMaximized()) {
        importForm_->setWindowState(importForm_->windowState() | Qt::WindowMaximized);
    } else {
        importForm_->setWindowState(importForm_->windowState() & ~Qt::WindowMaximized);
        importForm_->setGeometry(geometry());
    }
    TheScore.ScoreFileName.clear();
    if (importForm_->exec() != QDialog::Accepted || TheScore.ScoreFileName.empty())
        return;
    CreateMDIChild(TheScore.ScoreFileName, true);
}
