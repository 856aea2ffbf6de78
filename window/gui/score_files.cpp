/*
 * Builds the window's title from a stored caption and the modified flag, and passes printing,
 * print setup and preview on with a context fetched anew for each call.
 */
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

// Defaulted here because the header only declares QtFileCommandWindow, and unique_ptr needs the
// complete type to delete it.
ScoreFiles::~ScoreFiles() = default;

void ScoreFiles::SetCaption(const std::string& caption)
{
    caption_ = caption;
    UpdateCaption();
}

// Reads the title back, so a modified score's mark is included, unlike in caption_.
std::string ScoreFiles::Caption() const { return window_.windowTitle().toStdString(); }

void ScoreFiles::UpdateCaption()
{
    // The mark follows the flag alone, so a name that itself ends with ")"
    // is marked and unmarked like any other.
    std::string shown = caption_;
    // An empty caption stays empty even when modified; "Suite" becomes "Suite (modified)".
    if (!shown.empty() && context_().view.Modified())
        shown += " (modified)";
    window_.setWindowTitle(QString::fromStdString(shown));
}

FileCommandWindow& ScoreFiles::FileCommands()
{
    // Made on first use and then kept, so its context is the one fetched at that first call.
    if (!fileCommands_)
        fileCommands_ = std::make_unique<QtFileCommandWindow>(context_(), rename_, autoSaveCopy_);
    return *fileCommands_;
}

void ScoreFiles::Close() { window_.close(); }

void ScoreFiles::Print() { acPrintExecute(context_(), pages_); }

void ScoreFiles::PrintSetup() { PrintOptionsClick(context_()); }

void ScoreFiles::Preview() { acPreviewExecute(context_()); }
