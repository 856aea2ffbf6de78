/*
 * Runs the folder tree against real folders made under a temporary top folder. A recording watcher
 * stands in for a real one: it lists what the tree watches but reports no changes, so a test
 * alters the disk and then calls FolderChanged itself. A node's children exist once Expand or
 * SetPath has listed it, so the tests open a parent before they index into it. Those indexes rest
 * on the sorted order of the names.
 */
#include "platform/folder_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using platform::FolderNode;
using platform::FolderTree;

namespace {

// Records the watches; a check can run at each unwatch.
class RecordingWatcher : public platform::FolderWatcher {
public:
    bool Watch(const std::string& folder) override
    {
        // A folder watched twice is listed twice, which lets a test count the entries to see that
        // a shared folder has one watch.
        watched.push_back(folder);
        return true;
    }
    void Unwatch(const std::string& folder) override
    {
        // The check runs before the entry is dropped, while the tree is still inside its call, so
        // it can look at the tree as it stands at that moment.
        if (onUnwatch)
            onUnwatch(folder);
        watched.erase(std::remove(watched.begin(), watched.end(), folder), watched.end());
        unwatched.push_back(folder);
    }
    std::vector<std::string> watched;
    std::vector<std::string> unwatched;
    std::function<void(const std::string&)> onUnwatch;
};

class FolderTreeTest : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/foldertreeXXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        // Links in the path are resolved here, so that paths built from top_ still compare equal
        // to resolved ones where /tmp is itself a link.
        top_ = fs::canonical(pattern).string();
    }
    // remove_all deletes a link itself and does not follow it, so the link back to the top made by
    // one test cannot send it round in circles.
    void TearDown() override { fs::remove_all(top_); }

    std::string At(const std::string& relative) const { return top_ + "/" + relative; }
    void MakeFolders(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            fs::create_directories(At(name));
    }
    // The tree does not own the watcher. Ending the tree still calls Unwatch, so a test declares
    // its watcher before the tree and it is destroyed after it. Tests that do not look at watches
    // pass null.
    std::unique_ptr<FolderTree> MakeTree(platform::FolderWatcher* watcher)
    {
        return std::make_unique<FolderTree>(std::vector<FolderTree::Top>{{"Top", top_}}, watcher);
    }
    // at() throws if the top is missing, which fails the test, where [] would be undefined
    // behaviour.
    FolderNode& TopNode(FolderTree& tree) { return *tree.Root().children.at(0); }
    static std::vector<std::string> Names(const FolderNode& node)
    {
        std::vector<std::string> names;
        for (const auto& child : node.children)
            names.push_back(child->name);
        return names;
    }
    std::vector<std::string> OnDisk(const std::string& folder) const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // A directory iterator gives entries in no set order, so they are sorted before a
        // comparison. Files and hidden names are included, unlike in the tree.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string top_;
};

TEST_F(FolderTreeTest, ListsFoldersOnlySortedAndWatchesWhatItListed)
{
    MakeFolders({"beta/inner", "Alpha", "gamma", ".hidden"});
    std::ofstream(At("file.txt")) << "x";
    RecordingWatcher watcher;
    auto tree = MakeTree(&watcher);
    FolderNode& top = TopNode(*tree);
    // The top already knows that it has subfolders although it has not been listed, so an expand
    // button can be shown without a watch.
    EXPECT_TRUE(top.hasChildren);
    EXPECT_TRUE(watcher.watched.empty()) << "nothing is watched before it is listed";

    tree->Expand(top);
    EXPECT_EQ(Names(top), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    EXPECT_FALSE(top.children[0]->hasChildren);
    EXPECT_TRUE(top.children[1]->hasChildren);
    EXPECT_EQ(watcher.watched, (std::vector<std::string>{top_}));

    tree->Expand(*top.children[1]);
    EXPECT_EQ(watcher.watched, (std::vector<std::string>{top_, At("beta")}));

    // The computer itself is no folder: never watched, path "".
    tree->Select(&tree->Root());
    EXPECT_EQ(tree->Path(), "");
}

TEST_F(FolderTreeTest, RefusedNamesMakeNothingAndRenameNothing)
{
    MakeFolders({"parent/child", "other"});
    auto tree = MakeTree(nullptr);
    tree->Expand(TopNode(*tree));
    FolderNode& parent = *TopNode(*tree).children.at(1);
    ASSERT_EQ(parent.name, "parent");
    tree->Expand(parent);
    FolderNode& child = *parent.children.at(0);

    // The length 8 keeps the zero byte in the name; without it the string would end at "nul", a
    // valid name. 256 characters is one more than the longest name accepted below.
    const std::string refused[] = {"", ".", "..", "a/b", "../other/x", "..", "/tmp/elsewhere",
                                   std::string("nul\0byte", 8), std::string(256, 'n')};
    for (const std::string& name : refused) {
        // An empty string means the name is accepted; otherwise the text is the refusal. NewFolder
        // and Rename answer in the same way.
        EXPECT_NE(platform::FolderNameRefusal(name), "") << name;
        EXPECT_NE(tree->NewFolder(parent, name), "") << name;
        EXPECT_NE(tree->Rename(child, name), "") << name;
        EXPECT_EQ(child.name, "child") << name;
    }
    EXPECT_EQ(OnDisk(At("parent")), (std::vector<std::string>{"child"}));
    EXPECT_EQ(OnDisk(top_), (std::vector<std::string>{"other", "parent"}));

    // Names that only look odd are single names.
    for (const std::string& name : std::vector<std::string>{"a..b", "Songs & Dances", "...", std::string(255, 'n')}) {
        EXPECT_EQ(tree->NewFolder(parent, name), "") << name;
        EXPECT_TRUE(fs::is_directory(At("parent/" + name))) << name;
    }
}

TEST_F(FolderTreeTest, NewRenameAndDeleteShowAtOnce)
{
    MakeFolders({"scores/old/deep", "scores/zzz"});
    RecordingWatcher watcher;
    auto tree = MakeTree(&watcher);
    tree->Expand(TopNode(*tree));
    FolderNode& scores = *TopNode(*tree).children.at(0);
    tree->Expand(scores);
    // The parent holds its children through pointers, so this address stays good when the rename
    // below sorts the list again.
    FolderNode* old = scores.children.at(0).get();
    // Listing the folder gives it a child node and a watch of its own, both of which the rename
    // has to carry along.
    tree->Expand(*old);

    FolderNode* made = nullptr;
    EXPECT_EQ(tree->NewFolder(scores, "Marches", &made), "");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->path, At("scores/Marches"));
    EXPECT_EQ(Names(scores), (std::vector<std::string>{"Marches", "old", "zzz"}));
    EXPECT_NE(tree->NewFolder(scores, "zzz"), "") << "an existing folder is not made again";

    // A rename stays in the parent folder; the node, its descendants and
    // their watches follow, and the node moves to its sorted place.
    EXPECT_EQ(tree->Rename(*old, "new"), "");
    EXPECT_TRUE(fs::is_directory(At("scores/new/deep")));
    EXPECT_EQ(old->path, At("scores/new"));
    EXPECT_EQ(old->children.at(0)->path, At("scores/new/deep"));
    EXPECT_EQ(Names(scores), (std::vector<std::string>{"Marches", "new", "zzz"}));
    EXPECT_NE(std::find(watcher.watched.begin(), watcher.watched.end(), At("scores/new")), watcher.watched.end());
    EXPECT_EQ(std::find(watcher.watched.begin(), watcher.watched.end(), At("scores/old")), watcher.watched.end());

    // Renaming onto an existing (empty) sibling would replace it.
    EXPECT_NE(tree->Rename(*old, "zzz"), "");
    EXPECT_TRUE(fs::is_directory(At("scores/new/deep")));
    EXPECT_TRUE(fs::is_directory(At("scores/zzz")));

    // Only an empty folder is deleted.
    EXPECT_NE(tree->Delete(*old), "");
    EXPECT_TRUE(fs::is_directory(At("scores/new/deep")));
    // The folder is selected first so that deleting it has a selection to move. The made pointer
    // is not used after the delete.
    tree->Select(made);
    EXPECT_EQ(tree->Delete(*made), "");
    EXPECT_FALSE(fs::exists(At("scores/Marches")));
    EXPECT_EQ(Names(scores), (std::vector<std::string>{"new", "zzz"}));
    EXPECT_EQ(tree->Path(), At("scores")) << "the selection moves to the parent";

    // The tops themselves are not changed.
    EXPECT_FALSE(FolderTree::CanChange(TopNode(*tree)));
    EXPECT_NE(tree->Rename(TopNode(*tree), "x"), "");
    EXPECT_NE(tree->Delete(TopNode(*tree)), "");
}

TEST_F(FolderTreeTest, ChangesOnDiskReachTheTreeThroughTheWatchedFolder)
{
    MakeFolders({"music/a"});
    RecordingWatcher watcher;
    auto tree = MakeTree(&watcher);
    tree->Expand(TopNode(*tree));
    FolderNode& music = *TopNode(*tree).children.at(0);
    tree->Expand(music);

    fs::create_directory(At("music/b"));
    // The nodes listed again are returned, here the one node that shows this folder.
    std::vector<FolderNode*> refreshed = tree->FolderChanged(At("music"));
    EXPECT_EQ(refreshed, std::vector<FolderNode*>{&music});
    EXPECT_EQ(Names(music), (std::vector<std::string>{"a", "b"}));

    // Renamed and deleted outside the program.
    tree->Expand(*music.children.at(0));
    fs::rename(At("music/a"), At("music/c"));
    fs::remove(At("music/b"));
    // One report covers both changes: "a" and "b" are gone and "c" is found as a folder of its
    // own.
    tree->FolderChanged(At("music"));
    EXPECT_EQ(Names(music), (std::vector<std::string>{"c"}));
    EXPECT_EQ(std::find(watcher.watched.begin(), watcher.watched.end(), At("music/a")), watcher.watched.end())
        << "a vanished folder's watch ends with its node";

    // With automatic update off the report changes nothing.
    tree->updAutoThread = false;
    fs::create_directory(At("music/d"));
    EXPECT_TRUE(tree->FolderChanged(At("music")).empty());
    EXPECT_EQ(Names(music), (std::vector<std::string>{"c"}));

    // The top lost its last folder: no expand button.
    tree->updAutoThread = true;
    fs::remove_all(At("music"));
    // The report names the parent, since that is the folder whose contents changed. The music node
    // goes with this call, so its reference is not used again.
    tree->FolderChanged(top_);
    EXPECT_TRUE(TopNode(*tree).children.empty());
    EXPECT_FALSE(TopNode(*tree).hasChildren);
}

TEST_F(FolderTreeTest, LinkLoopsAreNeverOpenedNorWatchedAndSharedFoldersAreWatchedOnce)
{
    MakeFolders({"real/sub"});
    fs::create_directory_symlink(top_, At("real/up"));       // back to the top
    fs::create_directory_symlink(At("real"), At("again"));  // the same folder twice
    RecordingWatcher watcher;
    auto tree = MakeTree(&watcher);
    tree->Expand(TopNode(*tree));
    FolderNode& real = *TopNode(*tree).children.at(1);
    FolderNode& again = *TopNode(*tree).children.at(0);
    ASSERT_EQ(real.name, "real");
    // The order matters: "real" is opened first, so the shared folder is watched under that path,
    // and opening "again" must not add a second watch.
    tree->Expand(real);
    tree->Expand(again);

    FolderNode& up = *real.children.at(1);
    ASSERT_EQ(up.name, "up");
    EXPECT_TRUE(up.loop);
    EXPECT_FALSE(up.hasChildren);
    tree->Expand(up);
    EXPECT_TRUE(up.children.empty());
    EXPECT_EQ(std::count(watcher.watched.begin(), watcher.watched.end(), At("real")), 1);
    EXPECT_EQ(std::count(watcher.watched.begin(), watcher.watched.end(), top_), 1);

    // A change of the shared folder lists both places.
    fs::create_directory(At("real/new"));
    // Two nodes, "real" and "again", show the one folder that changed.
    EXPECT_EQ(tree->FolderChanged(At("real")).size(), 2u);
    EXPECT_EQ(Names(again), (std::vector<std::string>{"new", "sub", "up"}));

    // Setting a path through the loop stops at the loop.
    tree->SetPath(At("real/up/real/up/real"));
    // The walk goes from the top to "real" and then "up", which is a loop and cannot be opened, so
    // the remaining "real/up/real" is dropped.
    EXPECT_EQ(tree->Path(), At("real/up"));
}

TEST_F(FolderTreeTest, EndingTheTreeStopsEveryWatchWhileItsNodesRemain)
{
    MakeFolders({"a/b/c", "d"});
    RecordingWatcher watcher;
    auto tree = MakeTree(&watcher);
    tree->SetPath(At("a/b/c"));
    tree->Expand(*TopNode(*tree).children.at(1));
    // The four are the top, "a", "a/b" and "d". The selected "c" is not listed, so it has no
    // watch.
    ASSERT_EQ(watcher.watched.size(), 4u);
    // reset() clears the smart pointer before it destroys the tree, so the callback needs a plain
    // pointer to reach the tree during its destruction.
    FolderTree* alive = tree.get();
    int checked = 0;
    watcher.onUnwatch = [&](const std::string& folder) {
        // The node must still be found while its watch is being stopped, so the tree has to end
        // its watches before it frees its nodes.
        EXPECT_NE(alive->FindNode(folder), nullptr) << folder;
        ++checked;
    };
    tree.reset();
    // The count shows that the check really ran, once for each of the four watches.
    EXPECT_EQ(checked, 4);
    EXPECT_TRUE(watcher.watched.empty());
}

TEST_F(FolderTreeTest, PathSelectsTheNearestExistingFolder)
{
    MakeFolders({"one/two"});
    auto tree = MakeTree(nullptr);
    struct Case {
        std::string given;
        std::string selected;
    };
    const Case cases[] = {
        {At("one/two"), At("one/two")},
        {At("one/two/"), At("one/two")},
        {At("one/missing/deeper"), At("one")},
        {At("one/two/../two"), At("one/two")},
        {"", ""},
        {"/", ""}, // outside the tops: the computer
    };
    // The cases share one tree, so each starts from the selection the last one left.
    // "one/missing/deeper" must therefore move it up from "one/two" to "one".
    for (const Case& c : cases) {
        tree->SetPath(c.given);
        EXPECT_EQ(tree->Path(), c.selected) << c.given;
    }
    // Missing parts are cut from the end until a folder exists: "one/x/y/z" becomes "one". A
    // relative path is taken from the current folder.
    EXPECT_EQ(platform::NormaliseFolderPath(At("one/x/y/z")), At("one"));
    EXPECT_EQ(platform::NormaliseFolderPath(""), "");
    const std::string here = fs::current_path().string();
    EXPECT_EQ(platform::NormaliseFolderPath("."), here);
}

TEST_F(FolderTreeTest, AMountedDiskAppearsAndAnUnmountedOneTakesItsWatchesAndSelectionAway)
{
    MakeFolders({"disk1/music", "disk2/scans"});
    RecordingWatcher watcher;
    FolderTree tree({{"One", At("disk1")}}, &watcher);
    tree.SetPath(At("disk1/music"));
    FolderNode* kept = tree.FindNode(At("disk1/music"));
    ASSERT_NE(kept, nullptr);

    // SetTops takes the whole new list, not just the additions. A top that is in both lists keeps
    // its nodes, which the unchanged pointer shows.
    tree.SetTops({{"One", At("disk1")}, {"Two", At("disk2")}});
    EXPECT_EQ(Names(tree.Root()), (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(tree.FindNode(At("disk1/music")), kept) << "what was open stays";
    EXPECT_TRUE(tree.Root().children[1]->hasChildren);
    // Selecting inside the second disk opens it and so starts a watch there, giving its removal
    // both a watch and a selection to take away.
    tree.SetPath(At("disk2/scans"));
    EXPECT_EQ(tree.Path(), At("disk2/scans"));

    tree.SetTops({{"One", At("disk1")}});
    EXPECT_EQ(Names(tree.Root()), (std::vector<std::string>{"One"}));
    EXPECT_EQ(tree.Path(), "") << "the selection went with its disk";
    EXPECT_EQ(watcher.watched, (std::vector<std::string>{At("disk1")}));
}

} // namespace
