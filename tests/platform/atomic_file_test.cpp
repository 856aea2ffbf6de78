#include "platform/atomic_file.h"

#include "platform/paths.h"
#include "support/acting_as.h"
#include "support/file_size_limit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class AtomicFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = platform::DataFolder() + "/atomic-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string PathOf(const std::string& name) const { return dir_ + "/" + name; }
    static void WriteRaw(const std::string& path, const std::string& content)
    {
        std::ofstream(path, std::ios::binary) << content;
    }
    static std::string Read(const std::string& path)
    {
        // Read through the stream buffer in one piece: the killed saves read
        // half a megabyte six hundred times.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static std::vector<std::string> Entries(const std::string& folder)
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static mode_t ModeOf(const std::string& path)
    {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return info.st_mode & 07777;
    }

    std::string dir_;
};

TEST_F(AtomicFileTest, NewAndReplacedFilesAreWholeAndKeepTheirPermissions)
{
    std::string error;
    const std::string path = PathOf("score.scv");
    ASSERT_TRUE(platform::WriteFileAtomically(path, "first", error)) << error;
    EXPECT_EQ(Read(path), "first");
    ::chmod(path.c_str(), 0640);

    ASSERT_TRUE(platform::WriteFileAtomically(path, "second", error)) << error;
    EXPECT_EQ(Read(path), "second");
    EXPECT_EQ(ModeOf(path), 0640u);
    EXPECT_EQ(Entries(dir_), std::vector<std::string>{"score.scv"});
}

// A mode given is the file's, whether the write makes the file or replaces
// one with other bits, flushed or not, and whatever the umask.
TEST_F(AtomicFileTest, AModeGivenIsTheFilesWhateverItReplaces)
{
    struct Case {
        const char* what;
        int before;   // -1: no file yet
        platform::Flush flush;
        mode_t mode;
    };
    const Case cases[] = {
        {"new, private", -1, platform::Flush::ToDisk, 0600},
        {"replacing a readable file", 0644, platform::Flush::ToDisk, 0600},
        {"replacing without flush", 0666, platform::Flush::No, 0600},
        {"new, a copy's bits", -1, platform::Flush::No, 0640},
        {"replacing a private file with a copy's bits", 0600, platform::Flush::ToDisk, 0664},
    };
    const mode_t umask = ::umask(077);
    for (const Case& c : cases) {
        const std::string path = PathOf("file.scv");
        std::error_code ec;
        fs::remove(path, ec);
        if (c.before >= 0) {
            WriteRaw(path, "old");
            ::chmod(path.c_str(), mode_t(c.before));
        }
        std::string error;
        ASSERT_TRUE(platform::WriteFileAtomically(path, "new", error, c.flush, int(c.mode))) << c.what << error;
        EXPECT_EQ(Read(path), "new") << c.what;
        EXPECT_EQ(ModeOf(path), c.mode) << c.what;
        EXPECT_EQ(Entries(dir_), std::vector<std::string>{"file.scv"}) << c.what;
    }
    ::umask(umask);
}

// A file replaced without flushing it to disk takes the place of the old
// one as a flushed one does: its name and permission bits; a second name of
// the old file (a hard link) keeps the old content; nothing else is left,
// also when another program holds a lock on the old file.
TEST_F(AtomicFileTest, AFileReplacedWithoutFlushTakesTheOldOnesPlace)
{
    constexpr platform::Flush NoFlush = platform::Flush::No;
    std::string error;
    const std::string path = PathOf("score.scv");
    ASSERT_TRUE(platform::WriteFileAtomically(path, "first", error, NoFlush)) << error;
    ::chmod(path.c_str(), 0640);
    ASSERT_EQ(::link(path.c_str(), PathOf("kept.scv").c_str()), 0);

    ASSERT_TRUE(platform::WriteFileAtomically(path, "second", error, NoFlush)) << error;
    EXPECT_EQ(Read(path), "second");
    EXPECT_EQ(ModeOf(path), 0640u);
    EXPECT_EQ(Read(PathOf("kept.scv")), "first");
    EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"kept.scv", "score.scv"}));

    const int reader = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(::flock(reader, LOCK_EX), 0);
    ASSERT_TRUE(platform::WriteFileAtomically(path, "third", error, NoFlush)) << error;
    ::close(reader);
    EXPECT_EQ(Read(path), "third");
    EXPECT_EQ(ModeOf(path), 0640u);
    EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"kept.scv", "score.scv"}));
}

TEST_F(AtomicFileTest, ALinkIsKeptAndTheFileItLeadsToReplaced)
{
    fs::create_directories(PathOf("real"));
    fs::create_directories(PathOf("links"));
    const std::string real = PathOf("real/score.scv");
    WriteRaw(real, "old");
    ::chmod(real.c_str(), 0604);
    // A relative link, reached through a second link.
    fs::create_symlink("../real/score.scv", PathOf("links/score.scv"));
    fs::create_symlink("links/score.scv", PathOf("again.scv"));
    std::string target;
    std::string error;
    ASSERT_TRUE(platform::FinalTarget(PathOf("again.scv"), target, error)) << error;
    // Every link on the way followed: the name holds none.
    EXPECT_EQ(target, PathOf("real/score.scv"));

    ASSERT_TRUE(platform::WriteFileAtomically(PathOf("again.scv"), "new", error)) << error;
    EXPECT_TRUE(fs::is_symlink(PathOf("again.scv")));
    EXPECT_TRUE(fs::is_symlink(PathOf("links/score.scv")));
    EXPECT_EQ(Read(real), "new");
    EXPECT_EQ(ModeOf(real), 0604u);
    EXPECT_EQ(Entries(PathOf("real")), std::vector<std::string>{"score.scv"});
    EXPECT_EQ(Entries(PathOf("links")), std::vector<std::string>{"score.scv"});

    // A link to a file not made yet makes the file.
    fs::create_symlink("real/later.scv", PathOf("later.scv"));
    ASSERT_TRUE(platform::WriteFileAtomically(PathOf("later.scv"), "made", error)) << error;
    EXPECT_TRUE(fs::is_symlink(PathOf("later.scv")));
    EXPECT_EQ(Read(PathOf("real/later.scv")), "made");
}

// In a folder that everyone may write to and whose sticky bit keeps each
// user's names his own (as /tmp), a link is followed only when it belongs
// to the user or to the folder's owner: another user's link there is a trap
// that would have the save replace or create a file of that user's choosing.
// Every link of a chain is held to this, in the folder that holds it, and
// so is every folder link on the way to the file, not the last part of its
// name only.
TEST_F(AtomicFileTest, ALinkAnotherUserPlantedInASharedFolderIsNotFollowed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "links owned by another user can be made here only by the superuser";
    constexpr uid_t Me = 0;
    constexpr uid_t Owner = 4242;   // owns some of the shared folders
    constexpr uid_t Other = 4343;
    struct Case {
        const char* name;
        mode_t folderMode;
        uid_t folderOwner;
        uid_t linkOwner;
        bool followed;
    };
    const Case cases[] = {
        {"another user's link in a shared folder", 01777, Me, Other, false},
        {"another user's link in someone's shared folder", 01777, Owner, Other, false},
        {"the folder owner's link", 01777, Owner, Owner, true},
        {"the user's own link", 01777, Owner, Me, true},
        {"another user's link, no sticky bit", 0777, Me, Other, true},
        {"another user's link, sticky but not writable by all", 01775, Me, Other, true},
    };
    fs::create_directories(PathOf("victim"));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string shared = PathOf("shared" + std::to_string(++n));
        fs::create_directories(shared);
        ASSERT_EQ(::chown(shared.c_str(), c.folderOwner, 0), 0);
        ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
        const std::string victim = PathOf("victim/notes" + std::to_string(n) + ".txt");
        const std::string created = PathOf("victim/created" + std::to_string(n) + ".scv");
        WriteRaw(victim, "the victim's notes");
        // A link to an existing file, a dangling one and one reached
        // through a link of the user's own outside the shared folder.
        const std::string song = shared + "/song.scv";
        const std::string fresh = shared + "/new.scv";
        const std::string via = PathOf("via" + std::to_string(n) + ".scv");
        fs::create_symlink(victim, song);
        fs::create_symlink(created, fresh);
        fs::create_symlink(song, via);
        ASSERT_EQ(::lchown(song.c_str(), c.linkOwner, 0), 0);
        ASSERT_EQ(::lchown(fresh.c_str(), c.linkOwner, 0), 0);

        for (const std::string& name : {song, via}) {
            std::string error;
            EXPECT_EQ(platform::WriteFileAtomically(name, "score", error), c.followed) << name << ": " << error;
            EXPECT_EQ(Read(victim), c.followed ? "score" : "the victim's notes");
            if (!c.followed) {
                EXPECT_NE(error.find(name), std::string::npos) << error;
            }
            WriteRaw(victim, "the victim's notes");
        }
        std::string error;
        EXPECT_EQ(platform::WriteFileAtomically(fresh, "score", error), c.followed) << error;
        EXPECT_EQ(fs::exists(created), c.followed);
        if (!c.followed) {
            EXPECT_NE(error.find(fresh), std::string::npos) << error;
            std::string target;
            EXPECT_FALSE(platform::FinalTarget(song, target, error));
            EXPECT_NE(error.find(song), std::string::npos) << error;
        }

        // A folder link ("dir", relative) to a folder of the victim's:
        // passed through directly, through a link of the user's own outside
        // the shared folder, and on to a folder beyond it.
        const std::string folder = PathOf("victim/folder" + std::to_string(n));
        fs::create_directories(folder + "/sub");
        const std::string dir = shared + "/dir";
        fs::create_symlink("../victim/folder" + std::to_string(n), dir);
        ASSERT_EQ(::lchown(dir.c_str(), c.linkOwner, 0), 0);
        const std::string mine = PathOf("mine" + std::to_string(n));
        fs::create_symlink(dir, mine);
        const std::pair<std::string, std::string> throughFolder[] = {
            {dir + "/keep.scv", folder + "/keep.scv"},
            {mine + "/keep.scv", folder + "/keep.scv"},
            {dir + "/sub/../new.scv", folder + "/new.scv"},
            {dir + "/sub/new.scv", folder + "/sub/new.scv"},
        };
        WriteRaw(folder + "/keep.scv", "the victim's notes");
        for (const auto& [name, lands] : throughFolder) {
            SCOPED_TRACE(name);
            const bool existed = fs::exists(lands);
            EXPECT_EQ(platform::WriteFileAtomically(name, "score", error), c.followed) << error;
            if (c.followed) {
                EXPECT_EQ(Read(lands), "score");
            } else {
                EXPECT_EQ(fs::exists(lands), existed);
                if (existed) {
                    EXPECT_EQ(Read(lands), "the victim's notes");
                }
                EXPECT_NE(error.find(name), std::string::npos) << error;
                EXPECT_NE(error.find(dir), std::string::npos) << error;
                std::string target;
                EXPECT_FALSE(platform::FinalTarget(name, target, error));
            }
            WriteRaw(folder + "/keep.scv", "the victim's notes");
        }
        EXPECT_TRUE(fs::is_symlink(song));
        EXPECT_TRUE(fs::is_symlink(fresh));
        EXPECT_TRUE(fs::is_symlink(dir));
        EXPECT_EQ(Entries(shared), (std::vector<std::string>{"dir", "new.scv", "song.scv"}));
    }
}

// A file another user left, mode 666, in a folder whose sticky bit keeps
// each user's names his own (as /tmp): the save never writes into it nor
// replaces it, where a replacement would keep that user as its owner and
// the mode that lets him change it, or where the system would refuse it
// anyway with no more than "Operation not permitted". The refusal names the
// file and its owner. The superuser may still replace a file of the
// folder's owner, and any file of a folder without the sticky bit, as
// before; a file of the user's own is his to replace.
TEST_F(AtomicFileTest, AFileAnotherUserLeftInAStickyFolderIsNeitherWrittenNorReplaced)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "files of other users can be made here only by the superuser";
    constexpr uid_t Root = 0;
    constexpr uid_t Nobody = ActingAs::Nobody;
    constexpr uid_t Owner = 4242;     // owns some of the folders
    constexpr uid_t Other = 4343;
    struct Case {
        const char* name;
        mode_t folderMode;
        uid_t folderOwner;
        uid_t fileOwner;
        uid_t writer;
        bool hardLink;   // the name is a second link to a file elsewhere
        bool replaced;
    };
    const Case cases[] = {
        {"another user's file in a folder open to all, the superuser writing", 01777, Root, Other, Root, false, false},
        {"the same in someone's folder open to all", 01777, Owner, Other, Root, false, false},
        {"a hard link to another user's file", 01777, Root, Other, Root, true, false},
        {"another user's file, a plain user writing", 01777, Root, Other, Nobody, false, false},
        {"a hard link, a plain user writing", 01777, Root, Other, Nobody, true, false},
        {"the folder owner's file, a plain user writing", 01777, Owner, Owner, Nobody, false, false},
        {"the folder owner's file, the superuser writing", 01777, Owner, Owner, Root, false, true},
        {"the writer's own file", 01777, Root, Nobody, Nobody, false, true},
        {"another user's file in a folder without the sticky bit", 0777, Root, Other, Root, false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path shared = PathOf("shared" + std::to_string(++n));
        fs::create_directories(shared);
        ASSERT_EQ(::chown(shared.c_str(), c.folderOwner, 0), 0);
        ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
        const std::string path = (shared / "score.scv").string();
        const std::string kept = PathOf("kept" + std::to_string(n) + ".scv");
        WriteRaw(c.hardLink ? kept : path, "the other user's file");
        if (c.hardLink)
            fs::create_hard_link(kept, path);
        ASSERT_EQ(::chown(path.c_str(), c.fileOwner, c.fileOwner), 0);
        ASSERT_EQ(::chmod(path.c_str(), 0666), 0);

        std::string error;
        bool written = false;
        bool mayReplace = false;
        {
            ActingAs as(c.writer, shared);
            ASSERT_TRUE(c.writer == Root || as.Acting());
            std::string asked;
            mayReplace = platform::MayReplaceFile(path, asked);
            written = platform::WriteFileAtomically(path, "the writer's score", error);
        }
        EXPECT_EQ(mayReplace, c.replaced);
        EXPECT_EQ(written, c.replaced) << error;
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        if (!c.replaced) {
            EXPECT_EQ(Read(path), "the other user's file");
            EXPECT_EQ(info.st_uid, c.fileOwner);
            EXPECT_NE(error.find(path), std::string::npos) << error;
            const std::string owner = c.fileOwner == Nobody ? "nobody" : "user " + std::to_string(c.fileOwner);
            EXPECT_NE(error.find(owner), std::string::npos) << error;
            EXPECT_EQ(error.find("Operation not permitted"), std::string::npos) << error;
        } else {
            EXPECT_EQ(Read(path), "the writer's score");
        }
        if (c.hardLink) {
            EXPECT_EQ(Read(kept), "the other user's file");
        }
        fs::remove_all(shared);
    }
}

TEST_F(AtomicFileTest, WhatIsNotAnOrdinaryFileIsRefusedAndLeftAlone)
{
    fs::create_directories(PathOf("folder.scv/inside"));
    ASSERT_EQ(::mkfifo(PathOf("pipe.scv").c_str(), 0644), 0);
    fs::create_symlink("/dev/null", PathOf("device.scv"));
    for (const char* name : {"folder.scv", "pipe.scv", "device.scv"}) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(platform::WriteFileAtomically(PathOf(name), "score", error));
        EXPECT_NE(error.find(PathOf(name)), std::string::npos) << error;
        EXPECT_NE(error.find("not an ordinary file"), std::string::npos) << error;
    }
    EXPECT_TRUE(fs::is_directory(PathOf("folder.scv/inside")));
    EXPECT_TRUE(fs::is_fifo(PathOf("pipe.scv")));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"device.scv", "folder.scv", "pipe.scv"}));
}

TEST_F(AtomicFileTest, AFileMarkedReadOnlyIsRefusedByNameAndLeftAlone)
{
    // Whoever runs the test, the superuser included: the bits decide.
    struct Case {
        const char* name;
        mode_t mode;
        bool replaced;
    };
    const Case cases[] = {
        {"all-read.scv", 0444, false},
        {"owner-read.scv", 0400, false},
        {"read-exec.scv", 0555, false},
        {"owner-write.scv", 0644, true},
    };
    fs::create_directories(PathOf("real"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = PathOf(c.name);
        WriteRaw(path, "old");
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        std::string error;
        EXPECT_EQ(platform::WriteFileAtomically(path, "new", error), c.replaced) << error;
        EXPECT_EQ(Read(path), c.replaced ? "new" : "old");
        EXPECT_EQ(ModeOf(path), c.mode);
        if (!c.replaced) {
            EXPECT_NE(error.find(path), std::string::npos) << error;
            EXPECT_NE(error.find("read-only"), std::string::npos) << error;
        }
    }
    // Reached through a link, the file it leads to decides.
    WriteRaw(PathOf("real/locked.scv"), "old");
    ::chmod(PathOf("real/locked.scv").c_str(), 0444);
    fs::create_symlink("real/locked.scv", PathOf("locked.scv"));
    std::string error;
    EXPECT_FALSE(platform::WriteFileAtomically(PathOf("locked.scv"), "new", error));
    EXPECT_EQ(Read(PathOf("real/locked.scv")), "old");
    EXPECT_EQ(Entries(PathOf("real")), std::vector<std::string>{"locked.scv"});
}

TEST_F(AtomicFileTest, LongestNameSavesAndALongerOneIsRefusedByName)
{
    const std::string longest(255, 'n');
    std::string error;
    ASSERT_TRUE(platform::WriteFileAtomically(PathOf(longest), "x", error)) << error;
    ASSERT_TRUE(platform::WriteFileAtomically(PathOf(longest), "y", error)) << error;
    EXPECT_EQ(Read(PathOf(longest)), "y");
    EXPECT_EQ(Entries(dir_), std::vector<std::string>{longest});

    const std::string tooLong = PathOf(std::string(256, 'n'));
    EXPECT_FALSE(platform::WriteFileAtomically(tooLong, "x", error));
    EXPECT_EQ(error.rfind("Cannot write " + tooLong + ": ", 0), 0u) << error;
}

TEST_F(AtomicFileTest, AFailedWriteLeavesTheOldFileAndNothingElse)
{
    const std::string path = PathOf("score.scv");
    WriteRaw(path, "old");
    std::string error;
    {
        // Binds the super-user too, where permissions would not.
        FileSizeLimit limit(1000);
        EXPECT_FALSE(platform::WriteFileAtomically(path, std::string(5000, 'n'), error));
    }
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_EQ(Read(path), "old");
    EXPECT_EQ(Entries(dir_), std::vector<std::string>{"score.scv"});
}

TEST_F(AtomicFileTest, ContentMadeInPiecesIsWholeOrNotThereAtAll)
{
    const std::string path = PathOf("score.scv");
    WriteRaw(path, "old");
    ::chmod(path.c_str(), 0640);
    std::string error;
    auto pieces = [](int count, bool failAtEnd) {
        return [count, failAtEnd](platform::FileContentSink& sink) {
            for (int i = 0; i < count; ++i)
                if (!sink.Write(std::string(1000, char('a' + i % 26))))
                    return false;
            return !failAtEnd;
        };
    };

    // A maker that gives up after writing leaves the old file alone.
    EXPECT_FALSE(platform::WriteFileAtomically(path, pieces(50, true), error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_EQ(Read(path), "old");
    {
        // So does a write that fails part way.
        FileSizeLimit limit(20000);
        EXPECT_FALSE(platform::WriteFileAtomically(path, pieces(50, false), error));
    }
    EXPECT_EQ(Read(path), "old");
    EXPECT_EQ(Entries(dir_), std::vector<std::string>{"score.scv"});

    ASSERT_TRUE(platform::WriteFileAtomically(path, pieces(50, false), error)) << error;
    const std::string written = Read(path);
    ASSERT_EQ(written.size(), 50'000u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(written.substr(std::size_t(i) * 1000, 1000), std::string(1000, char('a' + i % 26))) << i;
    EXPECT_EQ(ModeOf(path), 0640u);
    EXPECT_EQ(Entries(dir_), std::vector<std::string>{"score.scv"});
}

TEST_F(AtomicFileTest, TemporariesOfDeadWritersGoAndThoseOfLiveOnesStay)
{
    WriteRaw(PathOf(".scv-tmp-dead01"), "left by a killed save");
    WriteRaw(PathOf(".scv-tmp-live01"), "being written");
    WriteRaw(PathOf(".scv-tmp-other"), "not ours: another pattern");
    const int live = ::open(PathOf(".scv-tmp-live01").c_str(), O_RDONLY);
    ASSERT_GE(live, 0);
    // A writer in another process holds its lock; a second descriptor of
    // this process stands in for it.
    ASSERT_EQ(::flock(live, LOCK_EX), 0);

    std::string error;
    ASSERT_TRUE(platform::WriteFileAtomically(PathOf("score.scv"), "score", error)) << error;
    EXPECT_EQ(Entries(dir_), (std::vector<std::string>{".scv-tmp-live01", ".scv-tmp-other", "score.scv"}));
    ::close(live);
}

// A replaced file passes through one of a few fixed temporary names (its
// folder's slots). A write into a folder written before looks only at those
// while they are free, and reads the folder whole while one holds something
// it cannot remove.
TEST_F(AtomicFileTest, TemporariesInSlotsGoWithTheNextWriteIntoAFolderWrittenBefore)
{
    const std::string path = PathOf("score.scv");
    std::string error;
    ASSERT_TRUE(platform::WriteFileAtomically(path, "first", error)) << error;
    WriteRaw(PathOf(".scv-tmp-slot02"), "left by a killed save");
    ASSERT_TRUE(platform::WriteFileAtomically(path, "second", error)) << error;
    EXPECT_EQ(Read(path), "second");
    EXPECT_EQ(Entries(dir_), std::vector<std::string>{"score.scv"});

    // Every slot taken by something not ours: the write still replaces the
    // file, leaves those alone and reads the folder for older temporaries.
    fs::create_directories(PathOf(".scv-tmp-slot01"));
    fs::create_symlink("score.scv", PathOf(".scv-tmp-slot02"));
    WriteRaw(PathOf(".scv-tmp-dead02"), "left by an older version");
    ASSERT_TRUE(platform::WriteFileAtomically(path, "third", error)) << error;
    EXPECT_EQ(Read(path), "third");
    EXPECT_EQ(Entries(dir_), (std::vector<std::string>{".scv-tmp-slot01", ".scv-tmp-slot02", "score.scv"}));
    EXPECT_TRUE(fs::is_symlink(PathOf(".scv-tmp-slot02")));
}

TEST_F(AtomicFileTest, AWriteWhileLiveWritesHoldEverySlotReplacesTheFileAndLeavesTheirs)
{
    const std::string path = PathOf("score.scv");
    std::string error;
    ASSERT_TRUE(platform::WriteFileAtomically(path, "old", error)) << error;
    std::vector<int> held;
    for (const char* slot : {"slot01", "slot02"}) {
        const std::string name = PathOf(std::string(".scv-tmp-") + slot);
        WriteRaw(name, "being written");
        held.push_back(::open(name.c_str(), O_RDONLY));
        ASSERT_GE(held.back(), 0);
        ASSERT_EQ(::flock(held.back(), LOCK_EX), 0);
    }
    // One of the other writes ends meanwhile: its temporary becomes its file.
    std::thread ending([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        ::rename(PathOf(".scv-tmp-slot02").c_str(), PathOf("other.scv").c_str());
        ::close(held[1]);
    });
    const bool written = platform::WriteFileAtomically(path, "new", error);
    ending.join();
    ::close(held[0]);
    ASSERT_TRUE(written) << error;
    EXPECT_EQ(Read(path), "new");
    EXPECT_EQ(Read(PathOf("other.scv")), "being written");
    EXPECT_EQ(Entries(dir_), (std::vector<std::string>{".scv-tmp-slot01", "other.scv", "score.scv"}));
}

// A new file goes only under a name that nothing has: whatever holds the
// name, before the write or since another program took it while the
// content was being made, stays as it is and the write says the name is
// taken, leaving nothing of its own behind.
TEST_F(AtomicFileTest, ANewFileNeverTakesThePlaceOfWhatHoldsItsName)
{
    std::string error;
    const std::string path = PathOf("tune.scv");
    ASSERT_EQ(platform::WriteNewFileAtomically(path, [](platform::FileContentSink& sink) { return sink.Write("tune"); },
                                               error),
              platform::NewFileWrite::Written)
        << error;
    EXPECT_EQ(Read(path), "tune");

    struct Holder {
        const char* what;
        std::function<void(const std::string&)> make;
    };
    const std::vector<Holder> before = {
        {"a file", [](const std::string& name) { WriteRaw(name, "other"); }},
        {"a folder", [](const std::string& name) { fs::create_directory(name); }},
        {"a link that leads nowhere", [](const std::string& name) { fs::create_symlink("nowhere.scv", name); }},
        {"a link to a file", [this](const std::string& name) { fs::create_symlink(PathOf("tune.scv"), name); }},
    };
    for (const Holder& holder : before) {
        const std::string taken = PathOf("taken.scv");
        holder.make(taken);
        bool made = false;
        EXPECT_EQ(platform::WriteNewFileAtomically(taken,
                                                   [&made](platform::FileContentSink& sink) {
                                                       made = true;
                                                       return sink.Write("new");
                                                   },
                                                   error),
                  platform::NewFileWrite::NameTaken)
            << holder.what;
        EXPECT_FALSE(made) << holder.what;
        EXPECT_NE(error.find(taken), std::string::npos) << error;
        EXPECT_EQ(Read(path), "tune") << holder.what;
        fs::remove_all(taken);
    }

    for (platform::Flush flush : {platform::Flush::ToDisk, platform::Flush::No}) {
        const std::string raced = PathOf("raced.scv");
        auto takenMeanwhile = [&raced](platform::FileContentSink& sink) {
            WriteRaw(raced, "the other program's tune");
            return sink.Write("this tune");
        };
        EXPECT_EQ(platform::WriteNewFileAtomically(raced, takenMeanwhile, error, flush),
                  platform::NewFileWrite::NameTaken);
        EXPECT_NE(error.find(raced), std::string::npos) << error;
        EXPECT_EQ(Read(raced), "the other program's tune");
        EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"raced.scv", "tune.scv"}));
        fs::remove(raced);
    }
}

// A file held beside a score for a moment (an importer's output that the
// score window reads and then saves as the score): written whole as a file
// of the score's folder that has no name there, read as long as it is held,
// whatever is written into the folder meanwhile, and gone with its holder.
// The folder shows nothing of it: a program killed while it holds the file
// leaves nothing behind.
TEST_F(AtomicFileTest, AHeldTemporaryStaysWhileHeldAndGoesWithItsHolder)
{
    std::string error;
    std::shared_ptr<const platform::HeldTemporaryFile> held =
        platform::HeldTemporaryFile::Write(PathOf("tune.scv"), "older format", error);
    ASSERT_NE(held, nullptr) << error;
    EXPECT_EQ(Read(held->Name()), "older format");
    EXPECT_EQ(Entries(dir_), std::vector<std::string>{});
    ASSERT_TRUE(platform::WriteFileAtomically(PathOf("other.scv"), "another score", error)) << error;
    ASSERT_TRUE(platform::WriteFileAtomically(PathOf("tune.scv"), "the score", error)) << error;
    EXPECT_EQ(Read(held->Name()), "older format");
    EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"other.scv", "tune.scv"}));
    held.reset();
    EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"other.scv", "tune.scv"}));

    // Killed while it holds the file, a program leaves nothing in the folder.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string childError;
        const auto kept = platform::HeldTemporaryFile::Write(PathOf("tune.scv"), "older format", childError);
        const char done = kept ? 'y' : 'n';
        [[maybe_unused]] const ssize_t told = ::write(ready[1], &done, 1);
        ::pause();
        ::_exit(0);
    }
    char done = 0;
    ASSERT_EQ(::read(ready[0], &done, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(done, 'y');
    EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"other.scv", "tune.scv"}));

    // Beside a file in a folder that is not there: nothing is made, and the
    // reason names the file.
    EXPECT_EQ(platform::HeldTemporaryFile::Write(PathOf("gone/tune.scv"), "older format", error), nullptr);
    EXPECT_NE(error.find(PathOf("gone/tune.scv")), std::string::npos) << error;
}

// Saves killed at random points, spread over the time a save takes: the file
// is always either the previous version or the new one, whole, and a killed
// save leaves at most one temporary, which the next save removes. Saves
// flushed to disk and saves that are not (which swap the file's name with
// their temporary's and then remove the old file) alike.
// SCORVANE_KILL_TRIALS sets the number of trials of each (100 unless given).
TEST_F(AtomicFileTest, KilledSavesLeaveTheOldOrTheNewFileAndNoTemporaries)
{
    int trials = 100;
    if (const char* given = std::getenv("SCORVANE_KILL_TRIALS"))
        trials = std::max(1, std::atoi(given));
    for (const platform::Flush flush : {platform::Flush::ToDisk, platform::Flush::No}) {
        const bool flushed = flush == platform::Flush::ToDisk;
        SCOPED_TRACE(flushed ? "flushed to disk" : "not flushed");
        const std::string path = PathOf("score.scv");
        const std::string versions[2] = {std::string(1 << 19, 'a') + "end a", std::string(1 << 19, 'b') + "end b"};
        std::string error;
        ASSERT_TRUE(platform::WriteFileAtomically(path, versions[0], error, flush)) << error;

        // How long a save in a child of this process takes here, from the
        // fork to its end.
        const auto start = std::chrono::steady_clock::now();
        const pid_t timing = ::fork();
        ASSERT_GE(timing, 0);
        if (timing == 0) {
            std::string childError;
            ::_exit(platform::WriteFileAtomically(PathOf("timing.scv"), versions[1], childError, flush) ? 0 : 1);
        }
        int timingStatus = 0;
        ::waitpid(timing, &timingStatus, 0);
        const auto saveTime = std::chrono::steady_clock::now() - start;
        ASSERT_TRUE(WIFEXITED(timingStatus) && WEXITSTATUS(timingStatus) == 0);
        fs::remove(PathOf("timing.scv"));
        const long long spreadMicros = std::max<long long>(
            200, std::chrono::duration_cast<std::chrono::microseconds>(saveTime).count() * 5 / 4);

        std::mt19937 random(12345);
        std::uniform_int_distribution<long long> delay(0, spreadMicros);
        int current = 0;
        int keptOld = 0;
        int becameNew = 0;
        int leftTemporary = 0;
        for (int trial = 0; trial < trials; ++trial) {
            const int next = 1 - current;
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                std::string childError;
                platform::WriteFileAtomically(path, versions[next], childError, flush);
                ::_exit(0);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
            ::kill(child, SIGKILL);
            int status = 0;
            ::waitpid(child, &status, 0);

            const std::string now = Read(path);
            if (now == versions[current]) {
                ++keptOld;
            } else {
                ASSERT_EQ(now.size(), versions[next].size()) << "trial " << trial;
                ASSERT_TRUE(now == versions[next]) << "trial " << trial << ": neither the old file nor the new one";
                ++becameNew;
                current = next;
            }
            const std::size_t others = Entries(dir_).size() - 1;
            ASSERT_LE(others, 1u) << "trial " << trial << ": temporaries pile up";
            leftTemporary += int(others);
        }
        // A save that completes clears what the last kill left.
        ASSERT_TRUE(platform::WriteFileAtomically(path, versions[0], error, flush)) << error;
        EXPECT_EQ(Entries(dir_), std::vector<std::string>{"score.scv"});
        std::printf("killed saves (%s): %d trials over %lld us, %d kept the old file, %d had the new one, "
                    "%d left a temporary for the next save\n",
                    flushed ? "flushed" : "not flushed", trials, spreadMicros, keptOld, becameNew, leftTemporary);
    }
}

} // namespace
