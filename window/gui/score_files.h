#pragma once

// The score window's file as a part of it: the name of the file its score
// is read from and the caption that shows it, its automatic copy, the file
// commands' side of it, closing, printing and the preview.

#include "files/auto_save_copy.h"
#include "window/gui/command_context.h"

#include <functional>
#include <memory>
#include <string>

class QWidget;
class QtFileCommandWindow;
class TPageImage;

class ScoreFiles : public FileActions {
public:
    // The file of the window `window`, whose page image `pages` prints;
    // context is what the commands run on, and rename gives the window a
    // name the file commands chose.
    ScoreFiles(QWidget& window, TPageImage& pages, std::function<CommandContext()> context,
               std::function<void(const std::string& name)> rename);
    ~ScoreFiles() override;

    // The file the load reads (the frame's open dialog's name).
    void SetFileName(const std::string& fileName) { fileName_ = fileName; }
    const std::string& FileName() const override { return fileName_; }
    // The name the window's caption shows; the modified mark is added to it
    // while the score is modified.
    void SetCaption(const std::string& caption);
    std::string Caption() const;
    // The caption follows the modified flag.
    void UpdateCaption();
    // The window's automatic copy of its score: the backup timer writes it,
    // a save removes it, and the window's end removes it once the score is
    // saved or its changes given up (else it stays for the next start).
    AutoSaveCopy& AutomaticCopy() { return autoSaveCopy_; }

    FileCommandWindow& FileCommands() override;
    // Closes the window (asking about a modified score).
    void Close() override;
    void Print() override;
    void PrintSetup() override;
    void Preview() override;

private:
    QWidget& window_;
    TPageImage& pages_;
    std::function<CommandContext()> context_;
    std::function<void(const std::string& name)> rename_;
    std::string fileName_;
    std::string caption_;
    AutoSaveCopy autoSaveCopy_;
    std::unique_ptr<QtFileCommandWindow> fileCommands_;
};
