/*
 * Lets the user pick a folder for each of four kinds of file and writes the choice straight into
 * the shared FrameSettings. The radio group's index is the kind; FolderSetting turns it into a
 * pointer to the matching setting, which ShowFolderKind reads into the tree and UseFolder writes
 * from it. Moving about in the tree changes only the labels until "Use" is clicked.
 */
#include "dialogs/folders_page.h"

#include "model/frame.h"
#include "model/messages.h"
#include "model/number_utils.h"
#include "model/strings.h"
#include "platform/files.h"
#include "platform/system_info.h"
#include "widgets/radio_group.h"
#include "widgets/shell_tree.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <algorithm>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int SelectedFolderId = 842;   // "Selected folder for %s is"
constexpr int NotFixedDriveId = 839;
// Indexed by kind, so the order must match the cases of FolderSetting and the items of the radio
// group.
const char* const KindNames[] = {"scores", "midi files", "pictures", "scans"};

// The error_code form keeps an unreadable or malformed path from throwing; it counts as not
// existing, as does a path that names a plain file.
bool FolderExists(const std::string& folder)
{
    std::error_code ec;
    return !folder.empty() && fs::is_directory(folder, ec);
}

} // namespace

// The pointer leads into `settings` itself, so writing through it changes the setting. It is null
// outside 0 to 3, and the callers here dereference it unchecked, so they must pass a kind in that
// range.
std::string* FolderSetting(FrameSettings& settings, int kind)
{
    switch (kind) {
    case 0: return &settings.FileDirectory;
    case 1: return &settings.MidiDirectory;
    case 2: return &settings.PicDirectory;
    case 3: return &settings.ScanDirectory;
    default: return nullptr;
    }
}

TFoldersPage::TFoldersPage(FrameSettings& settings, QWidget* parent, TShellTree* tree)
    : QWidget(parent), settings_(settings)
{
    setObjectName("tsfolders");
    rgsavetype_ = new TRadioGroup("rgsavetype", " F&ile type to be saved ", {"Scores", "Sound", "Pictures", "Scans"},
                                  1, this);
    rgsavetype_->SetItemIndex(0);
    label1_ = new QLabel(this);
    label1_->setObjectName("Label1");
    labfolder_ = new QLabel(this);
    labfolder_->setObjectName("labfolder");
    labfolder_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    labdiskfree_ = new QLabel(this);
    labdiskfree_->setObjectName("labdiskfree");
    // A tree handed in is reparented to the page, which from then on owns and deletes it.
    shellTree1_ = tree ? tree : new TShellTree(this);
    shellTree1_->setParent(this);
    shellTree1_->setObjectName("ShellTree1");

    auto* buttons = new QVBoxLayout;
    auto addButton = [&](const char* name, const char* caption, auto run) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(name);
        connect(button, &QPushButton::clicked, this, run);
        buttons->addWidget(button);
    };
    addButton("bbUse", "&Use", [this] { UseFolder(); });
    addButton("bbNew", "&New", [this] { shellTree1_->NewFolder(); });
    addButton("bbDelete", "D&elete", [this] { shellTree1_->DeleteFolder(); });
    addButton("bbRename", "&Rename", [this] { shellTree1_->RenameFolder(); });
    buttons->addStretch();

    auto* layout = new QGridLayout(this);
    layout->addWidget(rgsavetype_, 0, 0);
    layout->addLayout(buttons, 1, 0);
    auto* right = new QVBoxLayout;
    right->addWidget(label1_);
    right->addWidget(labfolder_);
    right->addWidget(shellTree1_, 1);
    right->addWidget(labdiskfree_);
    layout->addLayout(right, 0, 1, 2, 1);
    layout->setColumnStretch(1, 1);

    rgsavetype_->OnClick([this] { ShowFolderKind(); });
    connect(shellTree1_, &TShellTree::pathChanged, this, [this](const QString& path) {
        labfolder_->setText(path);
        ShowDiskFree();
    });
}

QPushButton* TFoldersPage::Button(const char* name) const
{
    return findChild<QPushButton*>(name);
}

void TFoldersPage::showEvent(QShowEvent* event)
{
    // Runs at each showing, so a folder deleted in the meantime is noticed, and a tree selection
    // that was never put to use gives way to the stored folder.
    QWidget::showEvent(event);
    ShowFolderKind();
}

void TFoldersPage::ShowFolderKind()
{
    // All four settings are repaired, not just the chosen one, so merely showing the page can
    // change them.
    for (int kind = 0; kind < 4; ++kind)
        if (std::string* folder = FolderSetting(settings_, kind); !FolderExists(*folder))
            *folder = platform::GetTempDir();
    // With no item chosen the index is -1, which is taken as kind 0, the scores.
    const int kind = std::max(0, rgsavetype_->ItemIndex());
    shellTree1_->SetPath(QString::fromStdString(*FolderSetting(settings_, kind)));
    const std::string format = LoadStr(SelectedFolderId);
    // The longest kind name has 10 characters and takes the place of the two of "%s", so 32 spare
    // bytes hold it and the closing zero.
    std::vector<char> text(format.size() + 32);
    std::snprintf(text.data(), text.size(), format.c_str(), KindNames[kind]);
    label1_->setText(text.data());
    // Set here directly, so that the label and the free space do not depend on SetPath emitting
    // pathChanged.
    labfolder_->setText(shellTree1_->Path());
    ShowDiskFree();
}

void TFoldersPage::ShowDiskFree()
{
    const std::string folder = labfolder_->text().toStdString();
    std::error_code ec;
    // The error_code form reports a vanished folder or an absent disk without throwing. The
    // numbers mean nothing after a failure, so `ec` is tested before they are shown.
    const fs::space_info space = fs::space(folder, ec);
    if (folder.empty() || ec) {
        labdiskfree_->clear();
        return;
    }
    labdiskfree_->setText(
        QString::fromStdString(Int64ToCommaStr(0, std::int64_t(space.available)) + " bytes free on the disk"));
}

void TFoldersPage::UseFolder()
{
    const std::string path = shellTree1_->Path().toStdString();
    if (path.empty())
        return;
    // The question comes up only for a folder that is not on a fixed drive, and "No" is passed as
    // its default. Anything but a yes leaves the setting as it was.
    if (!platform::IsFixedDrive(path) &&
        AskQuestion("Confirm", LoadStr(NotFixedDriveId), QuestionButtons::YesNo, mrNo) != mrYes) {
        InformationBox("Folder not changed.");
        return;
    }
    *FolderSetting(settings_, std::max(0, rgsavetype_->ItemIndex())) = path;
}
