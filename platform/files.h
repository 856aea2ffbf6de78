#pragma once

// Files and folders: temporary files, the writable-folder test, sizes and
// line endings.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The system's folder for temporary files ($TMPDIR or /tmp), ending in "/".
// Shared with every other user: the program keeps no files of its own
// there (see PrivateTempFolder); it stands in for a chosen folder that has
// gone.
std::string GetTempDir();
// The program's own folder for its temporary files: "Scorvane 6" in the
// user's runtime folder ($XDG_RUNTIME_DIR, when that is a folder of this
// user's that nobody else may write to), else "Temporary" in DataFolder().
// Made with mode 0700 when missing. A folder of that name that is a
// symbolic link, is no folder, belongs to someone else or lets anyone else
// in is not used: "" with the reason, naming it, in `error`.
std::string PrivateTempFolder(std::string& error);
// Creates a new, empty file of mode 0600 in PrivateTempFolder(), named the
// first three characters of prefix, six random characters and suffix, and
// returns its full name. The name is created exclusively: an existing file
// or a symbolic link of that name is never opened. "" with the reason in
// `error` when none could be made.
std::string MakeTempFileName(const std::string& prefix, const std::string& suffix, std::string& error);
// Whether a file can be created and written in the folder: writes a 1024-byte
// scratch file of a fresh unique name there and removes it again, so no
// existing file is touched. An empty folder means the current one.
bool FolderWritable(const std::string& folder);
// The same test, answering why it failed: 0 when the folder can be
// written, else the system's error number (ENOSPC for a full disk, EACCES
// for a folder the user may not write to, ...).
int FolderWriteError(const std::string& folder);
// The error says there is no room left to write: the disk is full or the
// user's disk quota is used up.
bool NoRoomError(int error);

// One version of a file, told apart from every other: where it lives
// (device and file number), its size and when its content last changed. A
// file replaced whole (written under another name and renamed into place)
// has a new file number, so a version is told from the next one even when
// both were written within one tick of the clock. Symbolic links are
// followed; a name with no file behind it has the version {} (exists
// false).
struct FileVersion {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t changedSeconds = 0;
    std::int64_t changedNanoseconds = 0;
    bool operator==(const FileVersion&) const = default;
};
FileVersion VersionOf(const std::string& fileName);
// Reads a whole file handed to the program (a tune book, a picture, a
// recognition engine's output, the settings). Only an ordinary file is
// read: a folder, a pipe or a device could block or never end. A file over
// `limit` bytes is refused before it fills the memory. False, with a reason
// naming the file in `error`, when it is refused or cannot be read.
bool ReadOrdinaryFile(const std::string& fileName, std::uint64_t limit, std::string& content, std::string& error);

// The lines of a text without their endings, whichever way they end: a line
// feed, a carriage return, or the two together. A final line without an
// ending counts; an ending at the very end starts no further line.
std::vector<std::string> TextLines(std::string_view text);

// A text past the UTF-8 byte-order mark that editors on some systems put
// before the first line of a file they save; the text itself without one.
std::string_view WithoutByteOrderMark(std::string_view text);

// Files that their maker keeps locked (flock) for as long as it uses them:
// a file whose lock can be taken was left by a process that has gone.
// What a look at such a file found:
enum class LockedFile {
    Absent,    // no such name, or it went
    Removed,   // left by a process that has gone, and now removed
    Live,      // a running process holds it
    Foreign,   // something else under the name (a link, a folder, a file
               // that cannot be opened or locked): left alone
};
// Removes the file when no process holds its lock and its name still leads
// to the file whose lock was taken; never follows a symbolic link.
LockedFile RemoveIfUnlocked(const std::string& name);

// Such a file, its lock held by this process: made new, or taken over from
// a process that has gone. The lock is the open file's own (never passed to
// another program), so it holds against every other opening of the file,
// in this process too. Going, it lets go of the lock and leaves the file.
class HeldLock {
public:
    HeldLock() = default;
    ~HeldLock() { Release(); }
    HeldLock(HeldLock&& other) noexcept;
    HeldLock& operator=(HeldLock&& other) noexcept;
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

    // A new, empty file of mode 0600 in the folder, named prefix, six random
    // characters and suffix, locked before any other process can take it.
    // Not held, with the system's error number in `error`, when none could
    // be made.
    static HeldLock Create(const std::string& folder, const std::string& prefix, const std::string& suffix,
                           int& error);
    // Takes the lock of the file of that name when no process holds it; never
    // follows a symbolic link. `Live`, `Absent` or `Foreign` leave `held` as
    // it was; `Removed` is never the answer (nothing is removed).
    enum class Taken { Yes, Live, Absent, Foreign };
    static Taken Take(const std::string& name, HeldLock& held);

    bool Held() const { return fd_ >= 0; }
    const std::string& Name() const { return name_; }
    // The file's whole content, written over what it held; false when it
    // could not be written.
    bool Write(const std::string& content);
    // The file's content, at most `limit` bytes of it.
    std::string Read(std::size_t limit) const;
    // Removes the file (when its name still leads to it), then lets go;
    // true when it was removed.
    bool Remove();
    // Lets go of the lock, leaving the file.
    void Release();

private:
    int fd_ = -1;
    std::string name_;
};

// One line of a text, for readers that take a text a line at a time: the
// line that starts at `from` ends at `end` (its ending excluded) and the
// next starts at `next`. The endings are those of TextLines. A carriage
// return that is the text's last byte may be the first half of a CR LF
// whose line feed is still to come: `pendingReturn` says so, for a reader
// that holds only part of a file.
struct TextLineSpan {
    std::size_t end = 0;
    std::size_t next = 0;
    bool ended = false;           // an ending was found
    bool pendingReturn = false;   // the ending is a carriage return at the text's end
};
TextLineSpan NextTextLine(std::string_view text, std::size_t from);

// Size in bytes of a regular file; -1 when there is none of that name.
std::int64_t FileSize64(const std::string& fileName);

// The line ending of the file's first line: 1 line feeds only, 2 carriage
// returns only, 0 carriage return with line feed or undecided (no line end,
// or the first one is the last byte); -1 when the file does not exist.
// Throws std::system_error on a read error.
int DetectLineEnding(const std::string& fileName);
// Style 1 turns every line feed into carriage return + line feed, style 2
// every carriage return. The file is copied to fileName + "modx", which then
// replaces it; when it cannot replace it the copy stays beside it. Other
// styles do nothing. Throws std::system_error on read and write errors.
void ConvertLineEndings(const std::string& fileName, int style);

} // namespace platform
