/*
 * Tests the search that walks a folder tree for scores whose text holds a given string. The
 * walking tests build a tree on disk, run FindInFiles with a Recorder as its listener, and then
 * compare the folders, files and hits it gathered, in the order they came. SearchFolder's result
 * tells a complete walk from one the listener stopped or one ended by the closing program. The
 * expected lists depend on the exact contents of MakeTree, so a file added there changes several
 * tests.
 */
#include "files/find_in_files.h"

#include "platform/gui_hooks.h"
#include "platform/system_info.h"

#include "score_file_fixture.h"

#include <sys/stat.h>

namespace scorefile_test {
namespace {

// Records what the walk reports; stops after a given number of files.
class Recorder : public FindInFilesListener {
public:
    // Folders and files arrive through this one call, and only the trailing slash tells them
    // apart: "tree/sub/" goes to folders, "tree/a.scv" to files.
    void Examining(const std::string& path) override
    {
        if (!path.empty() && path.back() == '/')
            folders.push_back(path);
        else if (!path.empty())
            files.push_back(path);
    }
    void Found(const std::string& path) override { found.push_back(path); }
    // Counts files examined, not hits. With stopAfter at 2 the answer turns true once the second
    // file is announced, before any hit in it is reported. The default of -1 never stops the walk.
    bool StopRequested() override { return stopAfter >= 0 && int(files.size()) >= stopAfter; }

    std::vector<std::string> folders;
    std::vector<std::string> files;
    std::vector<std::string> found;
    int stopAfter = -1;
};

class FindInFilesTest : public ScoreFileTest {
protected:
    // A score with one page text.
    void WriteScore(const fs::path& path, const char* text)
    {
        ResetScore(score);
        AllocateStave(score, 0);
        MakeStaves(score, 1);
        Add(score, 1, otPageText, 100, 40).piece.text = text;
        fs::create_directories(path.parent_path());
        std::string error;
        // A failed ASSERT leaves only this helper: the test is marked as failed, but MakeTree goes
        // on to the next file.
        ASSERT_EQ(WriteScoreFile(score, session, settings, path.string(), 0, score.NStaves, -1, false, false, error), ScoreWriteResult::Written);
    }

    // Ends in a slash because the walk reports folders that way, and because In() appends its
    // relative name directly.
    std::string Root() const { return (folder / "tree").string() + "/"; }
    std::string In(const char* relative) const { return Root() + relative; }

    // tree/ a.scv (Allegro), B.SCV (allegro vivace), c.Scv (Andante),
    // notes.txt and fake.scv holding "Allegro" as plain text, a pipe named
    // like a score; sub/ d.scv (Allegro) with a link back to the tree;
    // .hidden/ e.scv (Allegro); a link to /proc.
    void MakeTree()
    {
        WriteScore(folder / "tree" / "a.scv", "Allegro");
        WriteScore(folder / "tree" / "B.SCV", "allegro vivace");
        WriteScore(folder / "tree" / "c.Scv", "Andante");
        WriteScore(folder / "tree" / "sub" / "d.scv", "Allegro");
        WriteScore(folder / "tree" / ".hidden" / "e.scv", "Allegro");
        WriteWholeFile(folder / "tree" / "notes.txt", "Allegro");
        WriteWholeFile(folder / "tree" / "fake.scv", "Allegro, not a score");
        // Opening a pipe that has no writer blocks, so a search that tried to read this one would
        // hang instead of failing.
        ASSERT_EQ(::mkfifo((folder / "tree" / "pipe.scv").c_str(), 0600), 0);
        // The target is resolved from the folder holding the link, so sub/up leads back to tree
        // and makes a loop.
        fs::create_directory_symlink("..", folder / "tree" / "sub" / "up");
        fs::create_directory_symlink("/proc", folder / "tree" / "proc");
    }
};

TEST_F(FindInFilesTest, ScoreNamesEndInScvInAnyCase)
{
    for (const char* name : {"a.scv", "A.SCV", "x.Scv", "long name.sCv"})
        EXPECT_TRUE(IsScoreFileName(name)) << name;
    // A bare ".scv" is refused: the extension needs a name before it.
    for (const char* name : {".scv", "a.scv.txt", "a.svb", "scv", "a.sc"})
        EXPECT_FALSE(IsScoreFileName(name)) << name;
}

TEST_F(FindInFilesTest, WalksTheTreeOnceFollowingLinksButNotIntoLoopsOrTheKernelsFiles)
{
    MakeTree();
    Recorder recorder;
    FindInFiles search("ALLEGRO", false, recorder);
    EXPECT_EQ(search.SearchFolder((folder / "tree").string()), FolderSearchEnd::Complete);

    // The folder's hits first, then its subfolder's; any letter case of
    // ".scv"; the hidden folder, the text file and the fake score are no
    // hits, and the loop back up does not find the tree's files again.
    EXPECT_EQ(recorder.found, (std::vector<std::string>{In("B.SCV"), In("a.scv"), In("sub/d.scv")}));
    EXPECT_EQ(recorder.folders, (std::vector<std::string>{Root(), In("sub/")}));
    // c.Scv and fake.scv are examined without giving a hit, while notes.txt and pipe.scv are not
    // reported at all. B.SCV leads because a capital B sorts before a small a.
    EXPECT_EQ(recorder.files, (std::vector<std::string>{In("B.SCV"), In("a.scv"), In("c.Scv"), In("fake.scv"),
                                                        In("sub/d.scv")}));
}

TEST_F(FindInFilesTest, CaseSensitiveSearchKeepsTheTextAsTyped)
{
    MakeTree();
    Recorder recorder;
    FindInFiles search("allegro", true, recorder);
    search.SearchFolder(Root());
    EXPECT_EQ(recorder.found, std::vector<std::string>{In("B.SCV")});
}

TEST_F(FindInFilesTest, AFolderReachedFromTwoStartingFoldersIsSearchedOnce)
{
    MakeTree();
    Recorder recorder;
    FindInFiles search("Allegro", false, recorder);
    search.SearchFolder(Root());
    search.SearchFolder(In("sub"));
    // Both calls go to the same search object, which has to remember the folders it has visited.
    // The three hits come from the first call; searching sub again would make them four.
    EXPECT_EQ(recorder.found.size(), 3u);
}

TEST_F(FindInFilesTest, StopEndsTheFolderAfterTheFileInHandAndEntersNoSubfolder)
{
    MakeTree();
    Recorder recorder;
    recorder.stopAfter = 2;
    FindInFiles search("Allegro", false, recorder);
    EXPECT_EQ(search.SearchFolder(Root()), FolderSearchEnd::Stopped);
    EXPECT_EQ(recorder.files, (std::vector<std::string>{In("B.SCV"), In("a.scv")}));
    // The file in hand is still searched after the stop is due, so a.scv counts as the second hit.
    EXPECT_EQ(recorder.found.size(), 2u);
    EXPECT_EQ(recorder.folders, std::vector<std::string>{Root()});
}

TEST_F(FindInFilesTest, AProgramShuttingDownEndsTheSearch)
{
    MakeTree();
    platform::GuiHooks hooks;
    hooks.processEvents = [] { return false; };
    platform::SetGuiHooks(hooks);
    Recorder recorder;
    FindInFiles search("Allegro", false, recorder);
    const FolderSearchEnd end = search.SearchFolder(Root());
    // The hooks outlive this test, so they are cleared here; left in place, they would end later
    // searches as Closing too.
    platform::SetGuiHooks({});
    EXPECT_EQ(end, FolderSearchEnd::Closing);
    EXPECT_EQ(recorder.folders, std::vector<std::string>{Root()});
}

TEST_F(FindInFilesTest, TheKernelsFileSystemsAreNotSearched)
{
    EXPECT_TRUE(platform::IsVirtualFileSystem("/proc"));
    EXPECT_TRUE(platform::IsVirtualFileSystem("/sys"));
    EXPECT_FALSE(platform::IsVirtualFileSystem(folder.string()));
    Recorder recorder;
    FindInFiles search("a", false, recorder);
    EXPECT_EQ(search.SearchFolder("/proc"), FolderSearchEnd::Complete);
    // /proc is refused as a starting folder as well, before it is even announced, and the walk
    // still counts as complete.
    EXPECT_TRUE(recorder.folders.empty());
}

TEST_F(FindInFilesTest, AMissingFolderFindsNothing)
{
    Recorder recorder;
    FindInFiles search("a", false, recorder);
    EXPECT_EQ(search.SearchFolder(In("nowhere")), FolderSearchEnd::Complete);
    EXPECT_TRUE(recorder.found.empty());
}

} // namespace
} // namespace scorefile_test
