#pragma once

// The folder tree view used where the user picks a folder: the computer's
// disks and their folders, listed as they are opened and kept current by
// the desktop's change notifications (one watch per listed folder, all on
// the main thread). The user may make, rename and delete folders through
// its item menu, by typing over a name (F2) and through the commands below.

#include "platform/folder_tree.h"

#include <QTreeWidget>

#include <memory>
#include <vector>

class QFileSystemWatcher;

class TShellTree : public QTreeWidget {
    Q_OBJECT
public:
    // The computer's disks, following disks as they are mounted and
    // unmounted.
    explicit TShellTree(QWidget* parent = nullptr);
    // The given folders at the top.
    TShellTree(QWidget* parent, std::vector<platform::FolderTree::Top> tops,
               unsigned options = platform::TF_FOLDERS);
    ~TShellTree() override;

    // The selected folder; "" for none or the computer.
    QString Path() const;
    // Selects the folder, or the nearest existing one above it; "" selects
    // the computer.
    void SetPath(const QString& path);

    platform::FolderTree& Tree() { return *tree_; }
    QTreeWidgetItem* ItemOf(const platform::FolderNode* node) const;
    platform::FolderNode* NodeOf(const QTreeWidgetItem* item) const;

    // The user's commands on the selected folder. NewFolder asks for the
    // name of a folder to make inside it, RenameFolder for its new name,
    // DeleteFolder whether to remove it; refusals and failures are
    // explained in an error box.
    void NewFolder();
    void RenameFolder();
    void DeleteFolder();

signals:
    // The selection moved (by the user, a command or a change on disk).
    void pathChanged(const QString& path);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    class Watcher;
    void Sync(QTreeWidgetItem* item, platform::FolderNode& node);
    QTreeWidgetItem* MakeItem(platform::FolderNode& node);
    void ShowItem(QTreeWidgetItem* item, platform::FolderNode& node);
    void ShowSelection();
    void FolderChanged(const QString& folder);
    void Expanded(QTreeWidgetItem* item);
    void Edited(QTreeWidgetItem* item);
    void RunOn(platform::FolderNode* node, void (TShellTree::*command)());
    void FollowMounts();

    // The watcher outlives the tree, whose end stops every watch.
    std::unique_ptr<Watcher> watcher_;
    std::unique_ptr<platform::FolderTree> tree_;
    bool syncing_ = false;
    int mounts_ = -1; // the mounts table, which signals each mount and unmount
    class QSocketNotifier* mountsNotifier_ = nullptr;
    QString shownPath_;
};
