#pragma once

// "Find Text in Files": searches the score files of one folder tree, or of
// several whole disks, for a text, lists the score files that hold it and
// lets the user load one. The search runs on the window's own thread and
// lets pending events run after every file, so "S&top!", "&Close" and the
// spinner stay alive; "S&top!" ends the folder in hand after its current
// file and enters no further folder.

#include "files/find_in_files.h"

#include <QDialog>
#include <QPixmap>

#include <functional>

#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;
class QWidget;
class TShellTree;

class TFormfind2 : public QDialog, private FindInFilesListener {
    Q_OBJECT

public:
    // The search starts in the scores' folder (FileDirectory; the home
    // folder when empty).
    explicit TFormfind2(const std::string& scoreFolder, QWidget* parent = nullptr);

    // The folder searched while one disk is chosen; the disk holding it is
    // chosen when the window is first shown.
    void SetSearchLocation(const std::string& folder);
    std::string SearchLocation() const;
    // Chooses the disks of the list by row (the list's own selection).
    void SelectDrives(const std::vector<int>& rows);
    std::vector<std::string> DriveMountPoints() const { return mountPoints_; }

    // Asks to go ahead, then searches; the status ends "Search complete"
    // or "Aborted!".
    void bbFindClick();
    // Searches the chosen folder or disks without asking.
    void RunSearch(const std::string& text, bool caseSensitive);
    // The idle state (stopped) or the busy one.
    void SetStopped(bool stopped);
    bool Stopped() const { return stopped_; }

    // The file chosen with "L&oad this file" (result 1); "" when none.
    const std::string& ResultFileName() const { return resultFileName_; }
    void LoadChosenFile();

    QLineEdit* edText() const { return edText_; }
    QCheckBox* cbCase() const { return cbCase_; }
    QPushButton* button(const char* name) const;
    QLabel* label(const char* name) const;
    QListWidget* filesFound() const { return lbfilesfound_; }
    QListWidget* drives() const { return lbsource_; }
    QLineEdit* lookingIn() const { return edLookingin_; }

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void Examining(const std::string& path) override;
    void Found(const std::string& path) override;
    bool StopRequested() override;

    void DrivesChanged();
    void ShowStatus(const QString& text);
    void Spin();
    void ShowFoundCount();

    QLineEdit* edText_ = nullptr;
    QCheckBox* cbCase_ = nullptr;
    QPushButton* bbFind_ = nullptr;
    QPushButton* bbStop_ = nullptr;
    QPushButton* bbLoad_ = nullptr;
    QPushButton* bbAbort_ = nullptr;
    QLabel* impic_ = nullptr;
    QListWidget* lbsource_ = nullptr;
    QWidget* panel1_ = nullptr;
    TShellTree* directoryListBox_ = nullptr;
    QLabel* labNomedia_ = nullptr;
    QLabel* labwhere_ = nullptr;
    QLabel* labSearchLoc_ = nullptr;
    QLineEdit* edLookingin_ = nullptr;
    QListWidget* lbfilesfound_ = nullptr;
    QLabel* labtotal_ = nullptr;
    QLabel* labfinished_ = nullptr;
    QTimer* timerspin_ = nullptr;
    std::vector<QPixmap> spinnerFrames_;
    int spinnerFrame_ = 0;
    std::vector<std::string> mountPoints_;
    std::string resultFileName_;
    bool stopped_ = true;
    bool shownBefore_ = false;
    bool closed_ = false;
    int foundCount_ = 0;
};

// Runs the window modally (tests answer it in its place; nullptr puts back
// the modal run).
using FindInFilesRunner = std::function<int(TFormfind2&)>;
void SetFindInFilesRunner(FindInFilesRunner runner);
int RunFindInFiles(TFormfind2& window);
