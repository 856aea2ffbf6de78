#pragma once

// Replacing a file so that it is never seen half-written and never leaves
// stray temporaries behind. Every file the program writes for the user or
// for itself (scores, backups, settings, pictures) goes through here.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// The file a name finally refers to: symbolic links are followed (a
// relative link from the folder that holds it) until a name that is not a
// link, which need not exist yet. A loop, or more than 40 links, leaves the
// name as it is given. False, with the reason naming the file in `error`,
// where a link is one the system would not follow for this user in a
// folder shared with others (see WriteFileAtomically).
bool FinalTarget(const std::string& path, std::string& target, std::string& error);

// Writes a whole file so that it is never seen half-written. The name's
// symbolic links are followed and the file they lead to is replaced; the
// links stay. A link in a folder that everyone may write to and that has
// its sticky bit set (as /tmp) is followed only when it belongs to the user
// or to the folder's owner, as the system's own rule for such folders has
// it: otherwise another user could have the write replace or create a file
// of his choosing. Such a link is refused and nothing is written. In a
// folder with its sticky bit set a file of another user is refused too,
// where the system lets only its owner, the folder's owner or the superuser
// replace it; and in such a folder open to everyone, a file that belongs
// neither to the user nor to the folder's owner is refused to the superuser
// as well, as the system's rule for protected regular files has it: a
// replacement keeps the file's owner and mode, so whoever left it there
// would own what was written. The content goes to an unnamed file in that
// file's folder (O_TMPFILE), which is flushed to disk and linked into place
// only when complete (a replaced file through a temporary name, which the
// file then holds only for the moment of its renaming); where the file
// system has no unnamed files a temporary of a short fixed pattern is used.
// The temporaries that a killed write left behind are removed by the next
// write into that folder (a temporary of that pattern made otherwise, say
// by an older version of the program, by the first write into the folder
// in each run of the program). A replaced file keeps its permission bits
// (and, where allowed, its owner); a new one gets 0666 less the umask; a
// mode given (not KeptMode) is the file's permission bits in either case. A
// destination that is not a regular file (a folder, a device, a pipe) is
// refused and left alone, and so is a file the user may not write to (its
// permission bits say so, also for the superuser). On any error nothing is
// left behind, an existing destination is untouched, the reason (naming
// the file) is put in `error` and the result is false.
//
// With flush the new file and its folder entry are on the disk before the
// call returns; without, a killed program still leaves the old or the new
// file, but a machine that loses power may not, and the write is quicker: a
// replaced file then swaps names with its temporary, and the old file is
// removed from the temporary's name (a write killed in between leaves it
// there for the next write to remove).
enum class Flush { ToDisk, No };
// Whether WriteFileAtomically would take on the name at all: false, with
// the reason naming the file, for a name it refuses before writing
// anything (a link or file left by another user as above, not an ordinary
// file, a file marked read-only).
bool MayReplaceFile(const std::string& path, std::string& error);
inline constexpr int KeptMode = -1;
bool WriteFileAtomically(const std::string& path, const std::string& content, std::string& error,
                         Flush flush = Flush::ToDisk, int mode = KeptMode);

// Where content made piece by piece goes: each piece is written to the file
// as it comes, so the whole never has to be held in memory. False (with
// errno set) when the write failed; the content is then abandoned.
class FileContentSink {
public:
    virtual bool Write(std::string_view piece) = 0;

protected:
    ~FileContentSink() = default;
};

// The same with the content made by `produce`, which is called once and
// returns false (leaving nothing behind) when it could not make it all.
bool WriteFileAtomically(const std::string& path, const std::function<bool(FileContentSink&)>& produce,
                         std::string& error, Flush flush = Flush::ToDisk, int mode = KeptMode);

// A file written under a name that nothing had: written as
// WriteFileAtomically writes a new file, but never in place of anything.
// Where the name is taken (by a file, a folder, a link, even one that leads
// nowhere), before the write or by another program while the content is
// made, nothing is written, what took the name stays as it is and the
// result is NameTaken (the reason, naming the file, in `error`). A write
// killed at any point leaves the whole file under the name or nothing.
enum class NewFileWrite { Written, NameTaken, Failed };
NewFileWrite WriteNewFileAtomically(const std::string& path, const std::function<bool(FileContentSink&)>& produce,
                                    std::string& error, Flush flush = Flush::ToDisk, int mode = KeptMode);

// A file the program writes for its own use beside a file of the user's and
// reads back at once (an importer's output, which the score window opens
// and then saves as the user's score, whole, under the user's name): an
// unnamed file of the folder that holds the file `beside` finally names
// (its links held to the rule of shared folders, as FinalTarget says),
// read through the name the system gives the open file, so that a program
// killed while it holds the file leaves nothing behind. Where the file
// system makes no unnamed files it takes a temporary name of the folder
// instead, locked for as long as the object lives, so that no write into
// the folder takes it for one that a killed write left; a program killed
// meanwhile leaves that one for the next write into the folder to remove.
// The file goes when the object goes.
class HeldTemporaryFile {
public:
    // Null, with the reason (naming the file `beside`) in `error`, when it
    // could not be written; nothing is left behind then.
    static std::shared_ptr<const HeldTemporaryFile> Write(const std::string& beside, std::string_view content,
                                                          std::string& error);
    HeldTemporaryFile(std::string name, int fd, bool named) : name_(std::move(name)), fd_(fd), named_(named) {}
    HeldTemporaryFile(const HeldTemporaryFile&) = delete;
    HeldTemporaryFile& operator=(const HeldTemporaryFile&) = delete;
    ~HeldTemporaryFile();

    const std::string& Name() const { return name_; }

private:
    std::string name_;
    int fd_;
    bool named_;   // the file has a name in the folder, removed as the object goes
};

} // namespace platform
