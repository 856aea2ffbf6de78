#pragma once

// The options' Folders page: where scores, sound files, pictures and scans
// are saved, chosen in the folder tree, with commands to make, rename and
// delete folders there. Every change applies at once.

#include <QWidget>

#include <string>

class QLabel;
class QPushButton;
class TRadioGroup;
class TShellTree;
struct FrameSettings;

// The four folder settings of `settings`, in the order of the page's kinds.
std::string* FolderSetting(FrameSettings& settings, int kind);

class TFoldersPage : public QWidget {
    Q_OBJECT
public:
    // Shows and changes the folders of `settings`, which outlives the page.
    // The tree shows the computer's disks unless given one.
    explicit TFoldersPage(FrameSettings& settings, QWidget* parent = nullptr, TShellTree* tree = nullptr);

    // Every folder setting that names no existing folder becomes the
    // temporary folder; then the tree shows the folder of the chosen kind.
    void ShowFolderKind();
    // "&Use": the selected folder becomes the chosen kind's.
    void UseFolder();

    TShellTree* Tree() const { return shellTree1_; }
    TRadioGroup* Kinds() const { return rgsavetype_; }
    QLabel* Heading() const { return label1_; }
    QLabel* FolderLabel() const { return labfolder_; }
    QLabel* DiskFreeLabel() const { return labdiskfree_; }
    QPushButton* Button(const char* name) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowDiskFree();

    FrameSettings& settings_;
    TRadioGroup* rgsavetype_ = nullptr;
    QLabel* label1_ = nullptr;
    QLabel* labfolder_ = nullptr;
    QLabel* labdiskfree_ = nullptr;
    TShellTree* shellTree1_ = nullptr;
};
