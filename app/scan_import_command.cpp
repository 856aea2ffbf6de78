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
        importForm_ = new TImportform(NoScore(), settings_, this);
    if (isMaximized()) {
        importForm_->setWindowState(importForm_->windowState() | Qt::WindowMaximized);
    } else {
        importForm_->setWindowState(importForm_->windowState() & ~Qt::WindowMaximized);
        importForm_->setGeometry(geometry());
    }
    const int answer = importForm_->exec();
    const std::string built = importForm_->TakeBuiltScoreFile();
    if (answer != QDialog::Accepted || built.empty())
        return;
    CreateMDIChild(built, {.recovered = true});
}
