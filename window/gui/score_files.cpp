#include "window/gui/score_files.h"

#include "window/gui/file_commands.h"
#include "window/gui/print_commands.h"
#include "window/gui/print_preview.h"

#include <QWidget>

#include <utility>

ScoreFiles::ScoreFiles(QWidget& window, TPageImage& pages, std::function<CommandContext()> context,
                       std::function<void(const std::string& name)> rename)
    : window_(window), pages_(pages), context_(std::move(context)), rename_(std::move(rename))
{
}

ScoreFiles::~ScoreFiles() = default;

FileCommandWindow& ScoreFiles::FileCommands()
{
    if (!fileCommands_)
        fileCommands_ = std::make_unique<QtFileCommandWindow>(context_(), rename_, autoSaveCopy_);
    return *fileCommands_;
}

void ScoreFiles::Close() { window_.close(); }

void ScoreFiles::Print() { acPrintExecute(context_(), pages_); }

void ScoreFiles::PrintSetup() { PrintOptionsClick(context_()); }

void ScoreFiles::Preview() { acPreviewExecute(context_()); }
