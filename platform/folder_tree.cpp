/*
 * Builds a tree of nodes from the folders on disk, reading a folder's entries into nodes only when
 * its node is opened, refreshed or reported as changed. Below the tops, List does that work: it
 * drops nodes whose entries went, adds new ones, sorts them and starts the folder's watch. The
 * user's changes go to the disk first and reach the tree only once the system has accepted them.
 * Parents own their child nodes, while selected_ and watches_ hold plain pointers to them, so
 * watches must stop and the selection must move before a node is destroyed; RemoveChild does both.
 */
#include "platform/folder_tree.h"
#include "platform/ascii.h"

#include "platform/paths.h"
#include "platform/system_info.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace platform {

namespace {

bool IsFolder(const fs::path& path)
{
    // The error_code form answers false for a missing or unreachable path, where the other form
    // would throw.
    std::error_code ec;
    return fs::is_directory(path, ec); // follows links
}

// The real folder behind a path (links resolved); "" when it cannot be
// resolved.
std::string RealFolder(const std::string& path)
{
    std::error_code ec;
    fs::path real = fs::canonical(path, ec);
    return ec ? std::string() : real.string();
}

std::string Reason(const std::error_code& ec)
{
    return ec.message();
}

// Case-blind order with the exact spelling as the tie-break.
bool NameBefore(const std::string& a, const std::string& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Going through unsigned char puts bytes above 127 after the ASCII letters even where char
        // is signed.
        const int ca = static_cast<unsigned char>(AsciiLower(a[i]));
        const int cb = static_cast<unsigned char>(AsciiLower(b[i]));
        if (ca != cb)
            return ca < cb;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    // Names that differ only in case still get a fixed order: "Tunes" comes before "tunes", since
    // "T" is the smaller byte.
    return a < b;
}

// Avoids a doubled slash below the root: "/" and "home" give "/home", not "//home". FindNode and
// SetPath compare paths as text, so one folder must not be spelled two ways.
std::string Join(const std::string& folder, const std::string& name)
{
    if (!folder.empty() && folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

} // namespace

std::string FolderNameRefusal(const std::string& name)
{
    if (name.empty())
        return "No name was given.";
    if (name == "." || name == "..")
        return "\"" + name + "\" is not a folder name.";
    if (name.find('/') != std::string::npos)
        return "A folder name cannot contain \"/\".";
    // The system calls take names that end at the first zero byte, so the rest of such a name
    // would be lost without notice.
    if (name.find('\0') != std::string::npos)
        return "A folder name cannot contain a zero character.";
    if (name.size() > 255)
        return "The name is too long.";
    return {};
}

std::string NormaliseFolderPath(const std::string& path)
{
    if (path.empty())
        return {};
    std::error_code ec;
    fs::path full = fs::absolute(fs::path(path), ec);
    if (ec)
        return {};
    // Resolves "." and ".." by text alone, without looking at links: "/a/link/../b" becomes "/a/b"
    // wherever the link leads.
    full = full.lexically_normal();
    // Climbs until something exists. With only "/a" on disk, "/a/b/c" goes to "/a/b" and then to
    // "/a". Reaching "/" without finding a folder gives "".
    while (!IsFolder(full)) {
        if (!full.has_relative_path())
            return {};
        fs::path up = full.parent_path();
        // "/a/b/" has the parent "/a/b": drop the trailing separator first.
        if (up == full)
            return {};
        full = up;
    }
    std::string text = full.string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

std::vector<FolderTree::Top> FolderTree::ComputerTops()
{
    std::vector<Top> tops;
    std::set<std::string> seen;
    // A path is taken once, under the name it was first added with, so the order of the calls
    // below decides which name is shown.
    auto add = [&](const std::string& name, const std::string& path) {
        if (!path.empty() && IsFolder(path) && seen.insert(path).second)
            tops.push_back({name, path});
    };
    if (const char* home = std::getenv("HOME"); home && *home)
        add(std::string("Home (") + home + ")", NormaliseFolderPath(home));
    add("File System (/)", "/");
    std::vector<std::string> entries;
    std::vector<std::string> mountPoints;
    FillDriveList(false, entries, &mountPoints);
    // entries[i] is the shown name for mountPoints[i], so the two lists must run in step. A mount
    // point at "/" is dropped here because "/" was added above.
    for (std::size_t i = 0; i < mountPoints.size(); ++i)
        add(entries[i], mountPoints[i]);
    return tops;
}

// The root has no folder of its own: its path stays "" and it counts as listed from the start, so
// List never runs for it. The watcher is not owned and must outlive the tree, whose destructor may
// still call Unwatch.
FolderTree::FolderTree(std::vector<Top> tops, FolderWatcher* watcher, unsigned options)
    : root_(std::make_unique<FolderNode>()), watcher_(watcher), options_(options)
{
    root_->name = "Computer";
    root_->listed = true;
    root_->expanded = true;
    for (Top& top : tops)
        root_->children.push_back(MakeTop(std::move(top)));
    root_->hasChildren = !root_->children.empty();
    selected_ = root_.get();
}

std::unique_ptr<FolderNode> FolderTree::MakeTop(Top top)
{
    auto node = std::make_unique<FolderNode>();
    node->name = std::move(top.name);
    node->path = std::move(top.path);
    node->parent = root_.get();
    // Only looks for a first entry to show, to decide on the expand button; the children
    // themselves are read when the top is opened.
    node->hasChildren = ChildHasChildren(node->path);
    return node;
}

void FolderTree::SetTops(std::vector<Top> tops)
{
    std::vector<std::unique_ptr<FolderNode>> kept;
    for (Top& top : tops) {
        auto same = std::find_if(root_->children.begin(), root_->children.end(),
                                 [&](const auto& node) { return node && node->path == top.path; });
        if (same == root_->children.end()) {
            kept.push_back(MakeTop(std::move(top)));
        } else {
            (*same)->name = std::move(top.name);
            // Only the owning pointer moves, so the node keeps its address, and its children's
            // parent pointers, watches_ and selected_ stay right. It leaves a null in the old
            // list, which the search above and the loop below must pass over.
            kept.push_back(std::move(*same));
        }
    }
    // What is left went away.
    std::vector<FolderNode*> gone;
    for (const auto& node : root_->children)
        if (node)
            gone.push_back(node.get());
    // Done while the old list is still in place, so that watches end and a selection below a lost
    // top moves to the root before the nodes go.
    for (FolderNode* node : gone)
        RemoveChild(*root_, node);
    root_->children = std::move(kept);
    root_->hasChildren = !root_->children.empty();
}

FolderTree::~FolderTree()
{
    // The watches end while every node they serve is still there.
    StopMonitors(*root_);
    selected_ = nullptr;
}

void FolderTree::SetOptions(unsigned options)
{
    if (options == options_)
        return;
    options_ = options;
    RefreshNodeChildren(*root_, true);
}

bool FolderTree::Wanted(const std::string& name, bool isFolder) const
{
    // TF_HIDDEN only lifts this test; it selects nothing by itself. With TF_FOLDERS alone,
    // ".config" fails here, "notes.txt" fails below and a folder "Music" passes.
    if (!(options_ & TF_HIDDEN) && !name.empty() && name[0] == '.')
        return false;
    return isFolder ? (options_ & TF_FOLDERS) != 0 : (options_ & TF_NONFOLDERS) != 0;
}

// Stops at the first wanted entry, so a large folder is seldom read to its end. An unreadable
// folder answers false.
bool FolderTree::ChildHasChildren(const std::string& path) const
{
    std::error_code ec;
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // A separate error code: a failure on one entry, such as a broken link, must not end the
        // loop over the rest.
        std::error_code ec2;
        if (Wanted(name, it->is_directory(ec2)))
            return true;
    }
    return false;
}

// Compares real folders up the chain of parents. If "/a/b/back" links to "/a", its real folder
// matches the node "/a" and it is a loop; without this the tree could be opened downwards without
// end. A link to a folder that is not above it is no loop.
bool FolderTree::IsLoop(const FolderNode& parent, const std::string& childPath) const
{
    const std::string real = RealFolder(childPath);
    if (real.empty())
        return false;
    for (const FolderNode* up = &parent; up && !up->path.empty(); up = up->parent)
        if (RealFolder(up->path) == real)
            return true;
    return false;
}

void FolderTree::List(FolderNode& node)
{
    if (node.path.empty() || node.loop)
        return;
    std::error_code ec;
    fs::directory_iterator it(node.path, ec);
    if (ec)
        return; // an unreadable folder lists nothing and keeps what it showed
    struct Entry {
        std::string name;
        bool isFolder;
    };
    std::vector<Entry> entries;
    for (fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code ec2;
        const bool isFolder = it->is_directory(ec2);
        if (Wanted(name, isFolder))
            entries.push_back({name, isFolder});
    }

    // Collected first, because RemoveChild erases from the list being walked. The kind is compared
    // as well as the name, so a file replaced by a folder of the same name gets a new node.
    std::vector<FolderNode*> gone;
    for (const auto& child : node.children)
        if (std::none_of(entries.begin(), entries.end(),
                         [&](const Entry& e) { return e.name == child->name && e.isFolder == child->isFolder; }))
            gone.push_back(child.get());
    for (FolderNode* child : gone)
        RemoveChild(node, child);

    for (const Entry& entry : entries) {
        auto found = std::find_if(node.children.begin(), node.children.end(), [&](const auto& child) {
            return child->name == entry.name && child->isFolder == entry.isFolder;
        });
        // An entry already shown keeps its node, and with it its open state, children and watch.
        FolderNode* child = found == node.children.end() ? nullptr : found->get();
        if (!child) {
            auto made = std::make_unique<FolderNode>();
            made->name = entry.name;
            made->path = Join(node.path, entry.name);
            made->parent = &node;
            made->isFolder = entry.isFolder;
            child = made.get();
            node.children.push_back(std::move(made));
        }
        // Worked out afresh on each listing, since a link may have been pointed elsewhere. It
        // comes before hasChildren, which a loop never has.
        child->loop = entry.isFolder && IsLoop(node, child->path);
        child->hasChildren = entry.isFolder && !child->loop && ChildHasChildren(child->path);
        if (!child->hasChildren && child->listed) {
            // Its last subfolder went: it shows no expand button.
            while (!child->children.empty())
                RemoveChild(*child, child->children.back().get());
            child->listed = false;
        }
    }
    Sort(node);
    node.hasChildren = !node.children.empty();
    node.listed = true;
    StartMonitor(node);
}

void FolderTree::Sort(FolderNode& node)
{
    std::stable_sort(node.children.begin(), node.children.end(), [](const auto& a, const auto& b) {
        if (a->isFolder != b->isFolder)
            return a->isFolder;
        return NameBefore(a->name, b->name);
    });
}

void FolderTree::RemoveChild(FolderNode& parent, FolderNode* child)
{
    StopMonitors(*child);
    // Walks up from the selection: if the child is the selected node or lies above it, the
    // selection falls back to the parent, which stays.
    for (FolderNode* up = selected_; up; up = up->parent)
        if (up == child) {
            selected_ = &parent;
            break;
        }
    auto it = std::find_if(parent.children.begin(), parent.children.end(),
                           [&](const auto& c) { return c.get() == child; });
    if (it != parent.children.end())
        parent.children.erase(it);
}

void FolderTree::StartMonitor(FolderNode& node)
{
    if (node.monitorStarted)
        return;
    // Set before the attempt, so a folder that cannot be watched is not tried again on every
    // listing. StopMonitors clears it.
    node.monitorStarted = true;
    if (!watcher_ || node.path.empty() || node.loop)
        return;
    const std::string real = RealFolder(node.path);
    if (real.empty())
        return;
    auto found = std::find_if(watches_.begin(), watches_.end(), [&](const auto& w) { return w.first == real; });
    if (found == watches_.end()) {
        if (!watcher_->Watch(real))
            return; // works on without following this folder's changes
        watches_.push_back({real, {}});
        // push_back may move the vector's storage, so the iterator is taken anew.
        found = watches_.end() - 1;
    }
    found->second.push_back(&node);
    node.watched = real;
}

// Stops the whole branch, children first. The entry is found by the name stored in `watched`, not
// by resolving the path again, as the folder may already be gone or renamed. The watcher is told
// only when the last node using that folder leaves.
void FolderTree::StopMonitors(FolderNode& node)
{
    for (auto& child : node.children)
        StopMonitors(*child);
    node.monitorStarted = false;
    if (node.watched.empty())
        return;
    auto found = std::find_if(watches_.begin(), watches_.end(),
                              [&](const auto& w) { return w.first == node.watched; });
    if (found != watches_.end()) {
        auto& nodes = found->second;
        nodes.erase(std::remove(nodes.begin(), nodes.end(), &node), nodes.end());
        if (nodes.empty()) {
            if (watcher_)
                watcher_->Unwatch(found->first);
            watches_.erase(found);
        }
    }
    node.watched.clear();
}

std::vector<std::string> FolderTree::WatchedFolders() const
{
    std::vector<std::string> folders;
    for (const auto& w : watches_)
        folders.push_back(w.first);
    return folders;
}

void FolderTree::Expand(FolderNode& node)
{
    if (node.loop)
        return;
    if (updAuto || !node.listed)
        List(node);
    node.expanded = true;
}

void FolderTree::RefreshNodeChildren(FolderNode& node, bool recursive)
{
    if (&node != root_.get())
        List(node);
    if (!recursive)
        return;
    for (auto& child : node.children) {
        // Closed children are not read now; clearing `listed` makes Expand read them at the next
        // opening even when updAuto is off.
        if (child->expanded && child->hasChildren)
            RefreshNodeChildren(*child, true);
        else
            child->listed = false;
    }
}

std::vector<FolderNode*> FolderTree::FolderChanged(const std::string& folder)
{
    std::vector<FolderNode*> refreshed;
    if (!updAutoThread)
        return refreshed;
    // Returns a copy, because List can change watches_ while the result is being walked.
    auto nodesOf = [&]() -> std::vector<FolderNode*> {
        for (const auto& w : watches_)
            if (w.first == folder)
                return w.second;
        return {};
    };
    // Listing one node may remove another watched through the same folder:
    // each is looked up again before it is listed.
    for (FolderNode* node : nodesOf()) {
        const std::vector<FolderNode*> current = nodesOf();
        if (std::find(current.begin(), current.end(), node) == current.end())
            continue;
        List(*node);
        refreshed.push_back(node);
    }
    return refreshed;
}

const std::string& FolderTree::Path() const
{
    static const std::string none;
    return selected_ ? selected_->path : none;
}

// Searches with its own stack, last child first, so a path shown below two tops is found in the
// later one. An empty path finds nothing, although the root's own path is empty.
FolderNode* FolderTree::FindNode(const std::string& path)
{
    std::vector<FolderNode*> pending{root_.get()};
    while (!pending.empty()) {
        FolderNode* node = pending.back();
        pending.pop_back();
        if (!path.empty() && node->path == path)
            return node;
        for (auto& child : node->children)
            pending.push_back(child.get());
    }
    return nullptr;
}

FolderNode* FolderTree::SetPath(const std::string& path)
{
    const std::string wanted = NormaliseFolderPath(path);
    // Only a truly empty path selects the root; one that cannot be resolved leaves the selection
    // alone.
    if (wanted.empty()) {
        if (path.empty())
            selected_ = root_.get();
        return selected_;
    }
    // The top holding it most closely (the home folder before "/").
    FolderNode* node = nullptr;
    for (auto& top : root_->children) {
        const std::string& p = top->path;
        // The "/" after the prefix matters: "/home/u" holds "/home/u/music" but not "/home/user2".
        const bool holds = wanted == p || p == "/" ||
                           (wanted.size() > p.size() && wanted.compare(0, p.size(), p) == 0 && wanted[p.size()] == '/');
        if (holds && (!node || p.size() > node->path.size()))
            node = top.get();
    }
    if (!node) {
        selected_ = root_.get();
        return selected_;
    }
    // For "/home/u/music/reels" below the top "/home/u" the rest is "/music/reels", and the loop
    // takes "music", then "reels".
    std::string rest = wanted.substr(std::min(wanted.size(), node->path.size()));
    std::size_t start = 0;
    while (start < rest.size()) {
        if (rest[start] == '/') {
            ++start;
            continue;
        }
        const std::size_t end = std::min(rest.find('/', start), rest.size());
        const std::string part = rest.substr(start, end - start);
        start = end;
        Expand(*node);
        auto found = std::find_if(node->children.begin(), node->children.end(),
                                  [&](const auto& c) { return c->name == part && c->isFolder; });
        // The part may be filtered out by the options, or the node may be a loop; the walk then
        // ends at the deepest folder reached.
        if (found == node->children.end())
            break;
        node = found->get();
    }
    if (node->hasChildren)
        Expand(*node);
    selected_ = node;
    return node;
}

bool FolderTree::CanChange(const FolderNode& node)
{
    // The root has no parent and a top's parent has none, so both are refused.
    return node.parent && node.parent->parent && !node.path.empty();
}

std::string FolderTree::NewFolder(FolderNode& parent, const std::string& name, FolderNode** created)
{
    if (created)
        *created = nullptr;
    if (std::string refusal = FolderNameRefusal(name); !refusal.empty())
        return refusal;
    if (parent.path.empty() || parent.loop)
        return "No folder can be made here.";
    const std::string path = Join(parent.path, name);
    std::error_code ec;
    // symlink_status looks at the name itself, so a link that leads nowhere also counts as taken.
    if (fs::exists(fs::symlink_status(path, ec)))
        return "\"" + name + "\" already exists.";
    // create_directory answers false without an error when the folder is already there, so a
    // reason is supplied for that case.
    if (!fs::create_directory(path, ec) || ec)
        return Reason(ec ? ec : std::make_error_code(std::errc::file_exists));
    List(parent);
    parent.expanded = true;
    // Stays null when the new folder is not listed, as with a name beginning with "." without
    // TF_HIDDEN.
    if (created)
        *created = FindNode(path);
    return {};
}

void FolderTree::Repath(FolderNode& node, const std::string& path)
{
    node.path = path;
    for (auto& child : node.children)
        Repath(*child, Join(path, child->name));
}

std::string FolderTree::Rename(FolderNode& node, const std::string& newName)
{
    if (!CanChange(node))
        return "This folder cannot be renamed.";
    if (newName == node.name)
        return {};
    if (std::string refusal = FolderNameRefusal(newName); !refusal.empty())
        return refusal;
    FolderNode& parent = *node.parent;
    const std::string target = Join(parent.path, newName);
    std::error_code ec;
    // Renaming onto an existing empty folder would replace it.
    if (fs::exists(fs::symlink_status(target, ec)))
        return "\"" + newName + "\" already exists.";
    fs::rename(node.path, target, ec);
    if (ec)
        return Reason(ec);
    // The watches follow the new name.
    StopMonitors(node);
    node.name = newName;
    Repath(node, target);
    // Only listed nodes had a watch to restore; each resolves its new path to a real folder again.
    std::vector<FolderNode*> pending{&node};
    while (!pending.empty()) {
        FolderNode* n = pending.back();
        pending.pop_back();
        if (n->listed)
            StartMonitor(*n);
        for (auto& child : n->children)
            pending.push_back(child.get());
    }
    Sort(parent);
    return {};
}

std::string FolderTree::Delete(FolderNode& node)
{
    if (!CanChange(node))
        return "This folder cannot be deleted.";
    std::error_code ec;
    // Looks at a link itself, not its target: a link to a folder is no directory here, so the link
    // is removed and the target keeps its content.
    const auto status = fs::symlink_status(node.path, ec);
    if (ec)
        return Reason(ec);
    if (fs::is_directory(status) && !fs::is_empty(node.path, ec))
        return "The folder is not empty.";
    if (!fs::remove(node.path, ec) || ec)
        return Reason(ec ? ec : std::make_error_code(std::errc::no_such_file_or_directory));
    // Taken before RemoveChild, which destroys `node`; nothing may use `node` after that.
    FolderNode& parent = *node.parent;
    RemoveChild(parent, &node);
    parent.hasChildren = !parent.children.empty();
    return {};
}

} // namespace platform
