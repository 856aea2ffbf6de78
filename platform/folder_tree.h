#pragma once

// The folder tree behind the folder pickers: the computer's disks at the
// top, each folder's subfolders listed when it is first opened, kept current
// by a watch on every listed folder, and the user's new, renamed and deleted
// folders. It holds no window: the view shows its nodes and hands it the
// watcher's reports.

#include <memory>
#include <string>
#include <vector>

namespace platform {

// What the tree lists besides folders.
enum FolderTreeOptions : unsigned {
    TF_FOLDERS = 1,    // folders
    TF_NONFOLDERS = 2, // other files
    TF_HIDDEN = 4,     // names beginning with "."
};

// Watches a folder's entries (added, removed, renamed, changed). The view
// implements it with the desktop's change notifications and calls
// FolderTree::FolderChanged with the folder named here.
class FolderWatcher {
public:
    virtual ~FolderWatcher() = default;
    // false: the folder cannot be watched (the tree then works without
    // following its changes).
    virtual bool Watch(const std::string& folder) = 0;
    virtual void Unwatch(const std::string& folder) = 0;
};

struct FolderNode {
    std::string name;              // as shown
    std::string path;              // the folder's path; "" for the computer
    FolderNode* parent = nullptr;
    std::vector<std::unique_ptr<FolderNode>> children;
    bool isFolder = true;
    bool hasChildren = false;      // shows an expand button
    bool listed = false;           // children have been read
    bool expanded = false;
    bool monitorStarted = false;   // a watch was tried (once per node)
    std::string watched;           // the real folder watched for it; "" none
    bool loop = false;             // a link back to a folder above it: never opened
};

// Why a name typed for a new or renamed folder is refused; "" when it is a
// single usable name (not empty, no "/", not "." or "..", no zero byte, at
// most 255 bytes).
std::string FolderNameRefusal(const std::string& name);

// The folder a path names, or the nearest existing folder above it when it
// does not exist: absolute, without a trailing "/" (except "/" itself); ""
// for an empty path or when nothing along it exists.
std::string NormaliseFolderPath(const std::string& path);

class FolderTree {
public:
    struct Top {
        std::string name;  // as shown
        std::string path;
    };
    // The computer's disks as the top folders: the home folder, the file
    // system's root and every other mounted disk.
    static std::vector<Top> ComputerTops();

    // The root stands for the computer and holds the tops. watcher may be
    // null: the tree then does not follow changes on disk.
    FolderTree(std::vector<Top> tops, FolderWatcher* watcher, unsigned options = TF_FOLDERS);
    // Stops every watch before any node goes.
    ~FolderTree();
    FolderTree(const FolderTree&) = delete;
    FolderTree& operator=(const FolderTree&) = delete;

    FolderNode& Root() { return *root_; }
    // A disk was mounted or unmounted: the tops become these, the ones that
    // stay keep what was opened below them, and a top that went takes its
    // watches with it.
    void SetTops(std::vector<Top> tops);
    unsigned Options() const { return options_; }
    // Re-lists every listed folder with the new choice.
    void SetOptions(unsigned options);
    // Changes reported by the watcher refresh the tree (on by default).
    bool updAutoThread = true;
    // Opening a folder lists it again every time (on by default).
    bool updAuto = true;

    // Opens a node: lists it when updAuto is set or it was never listed.
    void Expand(FolderNode& node);
    void Collapse(FolderNode& node) { node.expanded = false; }
    // Lists the node's children again, and when recursive those of its
    // open descendants.
    void RefreshNodeChildren(FolderNode& node, bool recursive);

    // The watcher reports a change of folder: every node watched through it
    // is listed again (once, not its descendants). Answers the nodes that
    // were listed again.
    std::vector<FolderNode*> FolderChanged(const std::string& folder);

    // The selected node's path; "" with nothing selected or the computer.
    const std::string& Path() const;
    FolderNode* Selected() const { return selected_; }
    void Select(FolderNode* node) { selected_ = node; }
    // Selects the folder, or the deepest listed-or-listable folder along it
    // (opening the folders on the way); an empty path selects the root.
    // Answers the node selected.
    FolderNode* SetPath(const std::string& path);
    // The node showing exactly this path, among those listed; null if none.
    FolderNode* FindNode(const std::string& path);

    // The user's changes. Each answers "" on success or the reason it
    // failed; on success the tree shows the change at once.
    std::string NewFolder(FolderNode& parent, const std::string& name, FolderNode** created = nullptr);
    // Within the node's own folder.
    std::string Rename(FolderNode& node, const std::string& newName);
    // Only an empty folder is removed.
    std::string Delete(FolderNode& node);
    // A node the user may rename or delete: a folder below a top.
    static bool CanChange(const FolderNode& node);

    // Every folder being watched, as handed to the watcher.
    std::vector<std::string> WatchedFolders() const;

private:
    void List(FolderNode& node);
    void StartMonitor(FolderNode& node);
    void StopMonitors(FolderNode& node);
    void RemoveChild(FolderNode& parent, FolderNode* child);
    void Sort(FolderNode& node);
    bool IsLoop(const FolderNode& parent, const std::string& childPath) const;
    bool ChildHasChildren(const std::string& path) const;
    bool Wanted(const std::string& name, bool isFolder) const;
    void Repath(FolderNode& node, const std::string& path);
    std::unique_ptr<FolderNode> MakeTop(Top top);

    std::unique_ptr<FolderNode> root_;
    FolderWatcher* watcher_;
    unsigned options_;
    FolderNode* selected_ = nullptr;
    // Real folder -> the nodes watched through it (a link shows one folder
    // in several places; it is watched once).
    std::vector<std::pair<std::string, std::vector<FolderNode*>>> watches_;
};

} // namespace platform
