/*
 * Checks a folder tree against a real temporary directory, from both sides: changes made on disk
 * must reach the view, and commands given to the view must reach the disk. The fixture builds a
 * small directory and a view whose one top is that directory, and the tests compare paths and item
 * names with what the filesystem holds. Changes that the view picks up by itself are awaited with
 * the QTRY macros, which run the event loop while they poll. Questions and errors go to a message
 * box recorder, whose answer is set before the command that asks. The last test hands the view to
 * the folders page and follows the settings that the page changes.
 */
#include "widgets/shell_tree.h"

#include "dialogs/folders_page.h"
#include "model/frame.h"
#include "platform/files.h"
#include "widgets/radio_group.h"

#include "model/messages.h"
#include "model/recording_boxes.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class ShellTreeView : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name into this buffer, so it has to be a writable array and not
        // a string literal pointer.
        char pattern[] = "/tmp/shelltreeXXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        // Canonical, because the tests compare paths as text: if /tmp were a symbolic link, the
        // same folder could be spelt in two ways.
        top_ = fs::canonical(pattern).string();
        fs::create_directories(top_ + "/scores/old");
        view_ = std::make_unique<TShellTree>(nullptr, std::vector<platform::FolderTree::Top>{{"Top", top_}});
    }
    void TearDown() override
    {
        // The view goes before its folders, so that it doesn't see them vanish. After a test that
        // released the view, this reset does nothing.
        view_.reset();
        fs::remove_all(top_);
    }

    // The names shown under the item of a folder.
    std::vector<std::string> Shown(const std::string& folder)
    {
        // The names come in the order shown, so a comparison with this list checks the sorting
        // too. A folder without an item gives "(no item)", which keeps it apart from a folder that
        // has an item and no children.
        std::vector<std::string> names;
        QTreeWidgetItem* item = view_->ItemOf(view_->Tree().FindNode(folder));
        if (!item)
            return {"(no item)"};
        for (int i = 0; i < item->childCount(); ++i)
            names.push_back(item->child(i)->text(0).toStdString());
        return names;
    }

    std::string top_;
    std::unique_ptr<TShellTree> view_;
};

TEST_F(ShellTreeView, AFolderMadeOnDiskAppearsAndOneRemovedGoes)
{
    // Set up before the first SetPath, so that the count of 1 covers exactly that one selection.
    QSignalSpy changed(view_.get(), &TShellTree::pathChanged);
    view_->SetPath(QString::fromStdString(top_ + "/scores"));
    EXPECT_EQ(view_->Path().toStdString(), top_ + "/scores");
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString().toStdString(), top_ + "/scores");
    EXPECT_EQ(Shown(top_ + "/scores"), (std::vector<std::string>{"old"}));

    // Made behind the view's back: nothing is called on the view, which has to notice the change
    // while the macro below runs the event loop.
    fs::create_directory(top_ + "/scores/new");
    QTRY_COMPARE_WITH_TIMEOUT(Shown(top_ + "/scores"), (std::vector<std::string>{"new", "old"}), 60000);
    fs::rename(top_ + "/scores/old", top_ + "/scores/older");
    QTRY_COMPARE_WITH_TIMEOUT(Shown(top_ + "/scores"), (std::vector<std::string>{"new", "older"}), 60000);

    // The selected folder goes: the selection moves up to its parent.
    view_->SetPath(QString::fromStdString(top_ + "/scores/new"));
    // remove takes only an empty folder or a file, and this folder has had nothing put in it.
    fs::remove(top_ + "/scores/new");
    QTRY_COMPARE_WITH_TIMEOUT(view_->Path().toStdString(), top_ + "/scores", 60000);
    EXPECT_EQ(Shown(top_ + "/scores"), (std::vector<std::string>{"older"}));
}

TEST_F(ShellTreeView, NewAndRenameTakeASingleNameAndDeleteAsksFirst)
{
    view_->SetPath(QString::fromStdString(top_ + "/scores"));
    RecordingMessageBoxes boxes;
    // An empty name, the parent folder and two names holding a slash: none of them is a single new
    // name inside the selected folder.
    for (const char* refused : {"", "..", "a/b", "../../escape"}) {
        boxes.clear();
        boxes.AnswerText(refused);
        view_->NewFolder();
        ASSERT_EQ(boxes.texts(MessageKind::Error).size(), 1u) << refused;
        // rfind from position 0 compares only the start of the message, so whatever follows the
        // path in it is left open. For the empty name the expected start ends in "/scores/".
        EXPECT_EQ(boxes.texts(MessageKind::Error)[0].rfind("Unable to create folder " + top_ + "/scores/" + refused, 0), 0u)
            << refused;
    }
    EXPECT_FALSE(fs::exists(top_ + "/escape"));
    EXPECT_EQ(Shown(top_ + "/scores"), (std::vector<std::string>{"old"}));

    boxes.clear();
    boxes.AnswerText("Marches");
    view_->NewFolder();
    EXPECT_TRUE(boxes.texts(MessageKind::Error).empty());
    EXPECT_TRUE(fs::is_directory(top_ + "/scores/Marches"));
    EXPECT_EQ(view_->Path().toStdString(), top_ + "/scores/Marches") << "the new folder is selected";

    // The rename asks for a name, preset with the folder's own.
    boxes.clear();
    // A name with a path in it is refused for a rename too, and the folder stays where it is under
    // its old name.
    boxes.AnswerText("../Marches");
    view_->RenameFolder();
    EXPECT_EQ(boxes.texts(MessageKind::Error).size(), 1u);
    EXPECT_TRUE(fs::is_directory(top_ + "/scores/Marches"));
    boxes.clear();
    boxes.AnswerText("Waltzes");
    view_->RenameFolder();
    EXPECT_TRUE(fs::is_directory(top_ + "/scores/Waltzes"));
    EXPECT_EQ(view_->Path().toStdString(), top_ + "/scores/Waltzes");
    // "old" comes before "Waltzes", so the order ignores case; by character code the capital W
    // would come first.
    EXPECT_EQ(Shown(top_ + "/scores"), (std::vector<std::string>{"old", "Waltzes"}));

    // No: nothing is removed. Yes: the empty folder goes.
    boxes.clear();
    boxes.Answer(mrNo);
    view_->DeleteFolder();
    EXPECT_TRUE(fs::is_directory(top_ + "/scores/Waltzes"));
    ASSERT_EQ(boxes.messages().size(), 1u);
    EXPECT_EQ(boxes.messages()[0].text, "Delete the folder " + top_ + "/scores/Waltzes?");
    boxes.clear();
    // After Yes the deleted folder can't stay selected, so the path moves up to its parent, as it
    // does for a folder removed on disk.
    boxes.Answer(mrYes);
    view_->DeleteFolder();
    EXPECT_FALSE(fs::exists(top_ + "/scores/Waltzes"));
    EXPECT_EQ(view_->Path().toStdString(), top_ + "/scores");
    EXPECT_EQ(Shown(top_ + "/scores"), (std::vector<std::string>{"old"}));
}

TEST_F(ShellTreeView, TypingOverANameRenamesTheFolderInItsParent)
{
    view_->SetPath(QString::fromStdString(top_ + "/scores/old"));
    QTreeWidgetItem* item = view_->currentItem();
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->flags() & Qt::ItemIsEditable);
    // The one top is the child of top level item 0, so the tree has an item of its own above the
    // tops.
    EXPECT_FALSE(view_->topLevelItem(0)->child(0)->flags() & Qt::ItemIsEditable) << "a top is not renamed";
    RecordingMessageBoxes boxes;
    // Setting the item's text stands in for typing over the name. The slash makes it a refused
    // name, so one error is awaited and the folder keeps its name.
    item->setText(0, "a/b");
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts(MessageKind::Error).size(), 1u, 60000);
    EXPECT_EQ(Shown(top_ + "/scores"), (std::vector<std::string>{"old"}));
    // Fetched again, since the refused rename may have rebuilt the items and the earlier pointer
    // is not relied on.
    item = view_->currentItem();
    item->setText(0, "Reels");
    QTRY_VERIFY_WITH_TIMEOUT(fs::is_directory(top_ + "/scores/Reels"), 60000);
    EXPECT_FALSE(fs::exists(top_ + "/scores/old"));
    EXPECT_EQ(Shown(top_ + "/scores"), (std::vector<std::string>{"Reels"}));
    EXPECT_EQ(view_->Path().toStdString(), top_ + "/scores/Reels");
}

TEST_F(ShellTreeView, TheFoldersPageShowsAndSetsTheFolderOfEachKind)
{
    FrameSettings settings;
    fs::create_directories(top_ + "/pictures");
    // One existing folder, one that is missing and one empty setting: the last two are both
    // replaced by the temporary folder below. The settings are declared outside the page's block
    // because the page writes to them and must go first.
    settings.FileDirectory = top_ + "/scores/old";
    settings.MidiDirectory = top_ + "/gone";
    settings.PicDirectory = top_ + "/pictures";
    settings.ScanDirectory = "";
    {
        // release leaves the fixture without a view, so from here the tree is reached through
        // page.Tree() only.
        TFoldersPage page(settings, nullptr, view_.release());
        page.ShowFolderKind();
        EXPECT_EQ(settings.MidiDirectory, platform::GetTempDir()) << "a folder that went becomes the temporary folder";
        EXPECT_EQ(settings.ScanDirectory, platform::GetTempDir());
        EXPECT_EQ(page.Heading()->text().toStdString(), "Selected folder for scores is");
        EXPECT_EQ(page.FolderLabel()->text().toStdString(), top_ + "/scores/old");
        // Only the wording is compared, as the number of free bytes depends on the machine.
        EXPECT_NE(page.DiskFreeLabel()->text().toStdString().find(" bytes free"), std::string::npos);

        // Item 2 is the pictures' kind; choosing it changes the heading and moves the tree to that
        // kind's folder.
        page.Kinds()->SetItemIndex(2);
        EXPECT_EQ(page.Heading()->text().toStdString(), "Selected folder for pictures is");
        EXPECT_EQ(page.Tree()->Path().toStdString(), top_ + "/pictures");

        // Choosing a folder in the tree and Use make it the pictures' folder.
        page.Tree()->SetPath(QString::fromStdString(top_ + "/scores"));
        EXPECT_EQ(page.FolderLabel()->text().toStdString(), top_ + "/scores");
        {
            // In a block of its own, so that this recorder is gone before the next one is made.
            RecordingMessageBoxes boxes;
            boxes.Answer(mrYes); // asked only where the folder is not on a fixed disk
            page.Button("bbUse")->click();
            EXPECT_EQ(settings.PicDirectory, top_ + "/scores");
        }

        // New works in the folder shown.
        RecordingMessageBoxes boxes;
        boxes.AnswerText("Prints");
        page.Button("bbNew")->click();
        EXPECT_TRUE(fs::is_directory(top_ + "/scores/Prints"));
        EXPECT_EQ(page.FolderLabel()->text().toStdString(), top_ + "/scores/Prints");
    }
}

} // namespace
