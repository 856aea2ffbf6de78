/*
 * Shows a FolderTree as tree items and keeps the two in step; each item stores the address of its
 * node. A change to the folders goes to the FolderTree first, then Sync brings the items in line,
 * and ShowSelection comes last to restore the current item and report a new path. While code
 * alters the items, syncing_ makes the handlers ignore the signals this raises, so they are not
 * taken for the user's actions.
 */
#include "widgets/shell_tree.h"

#include "model/messages.h"

#include <QContextMenuEvent>
#include <QFileSystemWatcher>
#include <QHeaderView>
#include <QMenu>
#include <QSocketNotifier>

#include <map>

#include <fcntl.h>
#include <unistd.h>

using platform::FolderNode;
using platform::FolderTree;

// Hands the desktop's change notifications of each watched folder to the
// tree, on the main thread.
class TShellTree::Watcher : public platform::FolderWatcher {
public:
    // The QFileSystemWatcher is a child of the view, so Qt deletes it with the view's other
    // children, after watcher_ and tree_ have gone; the plain pointer here owns nothing.
    explicit Watcher(TShellTree* view) : qt_(new QFileSystemWatcher(view))
    {
        QObject::connect(qt_, &QFileSystemWatcher::directoryChanged, view,
                         [view](const QString& folder) { view->FolderChanged(folder); });
    }
    bool Watch(const std::string& folder) override { return qt_->addPath(QString::fromStdString(folder)); }
    void Unwatch(const std::string& folder) override
    {
        // A folder that vanished has already left the watcher's list.
        const QString name = QString::fromStdString(folder);
        if (qt_->directories().contains(name))
            qt_->removePath(name);
    }

private:
    QFileSystemWatcher* qt_;
};

namespace {

constexpr int NodeRole = Qt::UserRole + 1;

// "/srv/maps" gives "maps". "/" is kept as it is, since cutting after its slash would leave
// nothing.
std::string LastPart(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos || path.size() == 1 ? path : path.substr(slash + 1);
}

} // namespace

// The watcher is declared before the tree and so exists when the tree takes its plain pointer. The
// root item enters the view before Sync, because setExpanded has no effect outside one.
TShellTree::TShellTree(QWidget* parent, std::vector<FolderTree::Top> tops, unsigned options)
    : QTreeWidget(parent), watcher_(std::make_unique<Watcher>(this)),
      tree_(std::make_unique<FolderTree>(std::move(tops), watcher_.get(), options))
{
    setObjectName("ShellTree");
    setHeaderHidden(true);
    setColumnCount(1);
    setIndentation(19);
    setMinimumSize(170, 270);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    header()->setStretchLastSection(true);
    connect(this, &QTreeWidget::itemExpanded, this, &TShellTree::Expanded);
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
        if (FolderNode* node = NodeOf(item); node && !syncing_)
            tree_->Collapse(*node);
    });
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) { Edited(item); });
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item, QTreeWidgetItem*) {
        if (syncing_)
            return;
        tree_->Select(NodeOf(item));
        ShowSelection();
    });

    QTreeWidgetItem* root = MakeItem(tree_->Root());
    addTopLevelItem(root);
    Sync(root, tree_->Root());
    ShowSelection();
}

// This form alone follows the mounts; tops given by a caller would otherwise be replaced by
// ComputerTops at the first mount.
TShellTree::TShellTree(QWidget* parent) : TShellTree(parent, FolderTree::ComputerTops())
{
    FollowMounts();
}

void TShellTree::FollowMounts()
{
    mounts_ = ::open("/proc/self/mounts", O_RDONLY | O_CLOEXEC);
    if (mounts_ < 0)
        return;
    mountsNotifier_ = new QSocketNotifier(mounts_, QSocketNotifier::Exception, this);
    connect(mountsNotifier_, &QSocketNotifier::activated, this, [this] {
        // Reading the table to its end arms the next signal.
        char buffer[4096];
        ::lseek(mounts_, 0, SEEK_SET);
        while (::read(mounts_, buffer, sizeof buffer) > 0) {
        }
        tree_->SetTops(FolderTree::ComputerTops());
        Sync(topLevelItem(0), tree_->Root());
        ShowSelection();
    });
}

TShellTree::~TShellTree()
{
    // The notifier goes before its descriptor is closed, so it never watches a closed or reused
    // number.
    delete mountsNotifier_;
    if (mounts_ >= 0)
        ::close(mounts_);
    // The items go quietly, then the tree stops its watches while its nodes
    // are still there; the watcher goes last.
    blockSignals(true);
    syncing_ = true;
    clear();
    tree_.reset();
}

// Null for a null item. The stored address is not checked, so the result may be used only while
// that node exists.
FolderNode* TShellTree::NodeOf(const QTreeWidgetItem* item) const
{
    return item ? reinterpret_cast<FolderNode*>(item->data(0, NodeRole).value<quintptr>()) : nullptr;
}

// Walks the items with a stack of its own, comparing addresses, so the cost grows with their
// number. Null when the node has no item.
QTreeWidgetItem* TShellTree::ItemOf(const FolderNode* node) const
{
    if (!node)
        return nullptr;
    std::vector<QTreeWidgetItem*> pending;
    for (int i = 0; i < topLevelItemCount(); ++i)
        pending.push_back(topLevelItem(i));
    while (!pending.empty()) {
        QTreeWidgetItem* item = pending.back();
        pending.pop_back();
        if (NodeOf(item) == node)
            return item;
        for (int i = 0; i < item->childCount(); ++i)
            pending.push_back(item->child(i));
    }
    return nullptr;
}

QTreeWidgetItem* TShellTree::MakeItem(FolderNode& node)
{
    auto* item = new QTreeWidgetItem;
    item->setData(0, NodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(&node)));
    ShowItem(item, node);
    return item;
}

// Setting the data of an item already in the view raises itemChanged; Sync holds syncing_
// meanwhile, so that Edited does not take these changes for typing.
void TShellTree::ShowItem(QTreeWidgetItem* item, FolderNode& node)
{
    item->setData(0, NodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(&node)));
    item->setText(0, QString::fromStdString(node.name));
    item->setToolTip(0, QString::fromStdString(node.path));
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (FolderTree::CanChange(node))
        flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    item->setIcon(0, style()->standardIcon(node.isFolder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon));
    // A folder may have children that are not listed yet and so have no items; the forced
    // indicator lets the user open it, and opening it is what lists them.
    item->setChildIndicatorPolicy(node.hasChildren ? QTreeWidgetItem::ShowIndicator
                                                   : QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

// Brings an item's children in line with its node's, keeping the items of
// nodes that stay (and so what the user opened below them).
void TShellTree::Sync(QTreeWidgetItem* item, FolderNode& node)
{
    // Sync calls itself, so the old value is put back at the end; setting false would let signals
    // through while the outer call is still working.
    const bool wasSyncing = syncing_;
    syncing_ = true;
    ShowItem(item, node);
    // Node addresses serve as keys here and are not followed, so it does not matter whether a node
    // still exists. With items A, B, C and nodes A, C, D, the items A and C return, D is made, and
    // B stays in kept to be deleted.
    std::map<FolderNode*, QTreeWidgetItem*> kept;
    for (QTreeWidgetItem* child : item->takeChildren())
        kept.emplace(NodeOf(child), child);
    if (node.listed) {
        for (auto& childNode : node.children) {
            QTreeWidgetItem* child = nullptr;
            if (auto found = kept.find(childNode.get()); found != kept.end()) {
                child = found->second;
                kept.erase(found);
            } else {
                child = MakeItem(*childNode);
            }
            // The child joins the view before its own Sync, since setExpanded has no effect on an
            // item outside one.
            item->addChild(child);
            if (childNode->listed)
                Sync(child, *childNode);
            else {
                ShowItem(child, *childNode);
                qDeleteAll(child->takeChildren());
            }
        }
    }
    for (auto& [unused, child] : kept)
        delete child;
    // Taking items out of the view loses their open state, so it is set again from the node. A
    // folder opened and found empty closes again here.
    item->setExpanded(node.expanded && node.listed && !node.children.empty());
    syncing_ = wasSyncing;
}

// Sync may have moved the current item by taking items out, so it is put back on the selected node
// with the handlers off. shownPath_ is stored before the signal, so a slot that calls back in does
// not report the same path again.
void TShellTree::ShowSelection()
{
    const bool wasSyncing = syncing_;
    syncing_ = true;
    QTreeWidgetItem* item = ItemOf(tree_->Selected());
    if (item && currentItem() != item) {
        setCurrentItem(item);
        scrollToItem(item);
    }
    syncing_ = wasSyncing;
    const QString path = Path();
    if (path != shownPath_) {
        shownPath_ = path;
        emit pathChanged(path);
    }
}

QString TShellTree::Path() const
{
    return QString::fromStdString(tree_->Path());
}

void TShellTree::SetPath(const QString& path)
{
    // An empty path goes on even when Path() is empty too, because "" stands for both no selection
    // and the computer.
    if (!path.isEmpty() && platform::NormaliseFolderPath(path.toStdString()) == tree_->Path())
        return;
    tree_->SetPath(path.toStdString());
    Sync(topLevelItem(0), tree_->Root());
    ShowSelection();
}

void TShellTree::Expanded(QTreeWidgetItem* item)
{
    FolderNode* node = NodeOf(item);
    if (!node || syncing_)
        return;
    tree_->Expand(*node);
    Sync(item, *node);
    ShowSelection();
}

void TShellTree::FolderChanged(const QString& folder)
{
    const std::vector<FolderNode*> refreshed = tree_->FolderChanged(folder.toStdString());
    // The item is looked up afresh for each node, because the Sync before it may have deleted or
    // added items.
    for (FolderNode* node : refreshed)
        if (QTreeWidgetItem* item = ItemOf(node))
            Sync(item, *node);
    if (!refreshed.empty())
        ShowSelection();
}

void TShellTree::Edited(QTreeWidgetItem* item)
{
    FolderNode* node = NodeOf(item);
    if (syncing_ || !node || item->text(0).toStdString() == node->name)
        return;
    // The item is still inside the editor's commit: the rename runs once
    // that is over, on the folder as it is found then.
    const std::string path = node->path;
    const std::string typed = item->text(0).toStdString();
    // Path and text are captured by value, since the node or the item may be gone when the call
    // runs. With the view as context, Qt drops the call if the view is deleted first.
    QMetaObject::invokeMethod(
        this,
        [this, path, typed] {
            FolderNode* node = tree_->FindNode(path);
            if (!node)
                return;
            const std::string oldName = node->name;
            const std::string failure = tree_->Rename(*node, typed);
            // Either way the item shows what is on disk now.
            Sync(ItemOf(node->parent), *node->parent);
            ShowSelection();
            if (!failure.empty())
                ErrorBox2("Unable to rename folder " + oldName, failure + "\nNot changed.");
        },
        Qt::QueuedConnection);
}

void TShellTree::NewFolder()
{
    FolderNode* parent = tree_->Selected();
    if (!parent || parent->path.empty())
        return;
    std::string name;
    if (!InputQuery("Create new folder in " + parent->path, "Name of new folder", name))
        return;
    FolderNode* made = nullptr;
    const std::string failure = tree_->NewFolder(*parent, name, &made);
    if (!failure.empty()) {
        ErrorBox2("Unable to create folder " + parent->path + "/" + name, failure);
        return;
    }
    Sync(ItemOf(parent), *parent);
    if (made)
        tree_->Select(made);
    ShowSelection();
}

void TShellTree::RenameFolder()
{
    FolderNode* node = tree_->Selected();
    if (!node || !FolderTree::CanChange(*node))
        return;
    std::string name = node->name;
    if (!InputQuery("Rename folder", "New name: ", name) || name == node->name)
        return;
    const std::string oldName = node->name;
    const std::string failure = tree_->Rename(*node, name);
    if (!failure.empty()) {
        ErrorBox2("Unable to rename folder " + oldName, failure + "\nNot changed.");
        return;
    }
    Sync(ItemOf(node->parent), *node->parent);
    ShowSelection();
}

void TShellTree::DeleteFolder()
{
    FolderNode* node = tree_->Selected();
    if (!node || !FolderTree::CanChange(*node))
        return;
    const std::string path = node->path;
    if (AskQuestion("Confirm", "Delete the folder " + path + "?", QuestionButtons::YesNo, mrNo) != mrYes)
        return;
    // Path and parent are read before Delete, because the node may not outlive it; the parent is
    // what Sync must then redraw.
    FolderNode* parent = node->parent;
    const std::string failure = tree_->Delete(*node);
    if (!failure.empty()) {
        ErrorBox2("Unable to remove folder " + LastPart(path),
                  failure + "\nNote that the folder must be emptied first.");
        return;
    }
    Sync(ItemOf(parent), *parent);
    ShowSelection();
}

// The commands work on the tree's selected node, so the menu's node is selected first; otherwise
// they could act on another folder.
void TShellTree::RunOn(FolderNode* node, void (TShellTree::*command)())
{
    tree_->Select(node);
    ShowSelection();
    (this->*command)();
}

// The folder's menu: make a folder inside it, rename or delete it.
void TShellTree::contextMenuEvent(QContextMenuEvent* event)
{
    // The mouse asks for the item under the pointer, the keyboard for the current one. Over empty
    // space there is no item, so no menu opens.
    QTreeWidgetItem* item = event->reason() == QContextMenuEvent::Mouse
                                ? itemAt(viewport()->mapFrom(this, event->pos()))
                                : currentItem();
    FolderNode* node = NodeOf(item);
    if (!node)
        return;
    QMenu menu(this);
    QAction* make = menu.addAction("&New folder...");
    make->setEnabled(!node->path.empty() && !node->loop);
    QAction* rename = menu.addAction("&Rename");
    QAction* remove = menu.addAction("&Delete");
    rename->setEnabled(FolderTree::CanChange(*node));
    remove->setEnabled(FolderTree::CanChange(*node));
    const QPoint at = event->reason() == QContextMenuEvent::Mouse
                          ? event->globalPos()
                          : viewport()->mapToGlobal(visualItemRect(item).center());
    QAction* chosen = menu.exec(at);
    if (chosen == make)
        RunOn(node, &TShellTree::NewFolder);
    else if (chosen == rename)
        RunOn(node, &TShellTree::RenameFolder);
    else if (chosen == remove)
        RunOn(node, &TShellTree::DeleteFolder);
}
