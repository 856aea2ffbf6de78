#pragma once

// The open and save dialogs of the score files over Qt's file dialog.

#include "files/save_score.h"

#include <QString>

#include <string>

class QFileDialog;
class QWidget;

// Sizes a file dialog so that its list shows names, sizes, kinds and dates
// whole (Qt's own first size cuts them), within the screen it opens on.
void GiveFileDialogRoom(QFileDialog& dialog);

// Opens a file dialog in the folder when it exists, else in the user's
// documents folder (or home): never in the folder the program happened to
// be started from, which may be the program's own.
void OpenFileDialogIn(QFileDialog& dialog, const std::string& folder);
// Where a file dialog opens when it has no folder of its own: the user's
// documents folder, or home when there is none.
QString UsualFileFolder();

class QtFileNameChooser : public FileNameChooser {
public:
    explicit QtFileNameChooser(QWidget* parent) : parent_(parent) {}

    bool ChooseSaveName(const SaveDialogRequest& request, std::string& chosen, int& filterIndex) override;
    bool ChooseOpenName(const OpenDialogRequest& request, std::string& chosen) override;
    void SetOpenFileName(const std::string& fileName) override { openFileName_ = fileName; }
    const std::string& OpenFileName() const { return openFileName_; }

    // "Scorvane 6|*.scv|Other|*.x" as Qt's name filters, one per pair.
    static QStringList NameFilters(const std::string& filter);
    // The same, each pattern also in the other letter case ("*.SCV *.scv"),
    // for dialogs that match names letter for letter.
    static QStringList AnyCaseNameFilters(const std::string& filter);

private:
    QWidget* parent_;
    std::string openFileName_;
};
