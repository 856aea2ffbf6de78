#include "platform/atomic_file.h"

#include "platform/files.h"
#include "platform/paths.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

// Named temporaries: a fixed prefix and six characters, so that the name
// fits wherever the destination's does and is recognised as ours. Where the
// file system makes unnamed files, a temporary takes one of a few fixed
// names (its slots), so that a write finds those a killed write left with a
// look at each slot instead of reading the whole folder; elsewhere it takes
// six random characters.
constexpr std::string_view TemporaryPrefix = ".scv-tmp-";
constexpr std::size_t TemporaryRandomChars = 6;
constexpr std::array<std::string_view, 2> TemporarySlots = {"slot01", "slot02"};
// How long a write waits for a slot while live writes hold them all.
constexpr auto SlotWait = std::chrono::seconds(5);
constexpr auto SlotPoll = std::chrono::microseconds(200);
constexpr int MaxLinksFollowed = 40;

// Whether a write may put its file in place of one that has the name.
enum class Placing { Replacing, NewOnly };

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { Reset(); }
    int Get() const { return fd_; }
    int Release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void Reset(int fd = -1)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    // Closes and reports whether the close succeeded (a late write error
    // shows up here on some file systems).
    bool Close()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

std::string FolderOf(const std::string& path)
{
    const fs::path p(path);
    return p.has_parent_path() ? p.parent_path().string() : std::string(".");
}

// The random characters come straight from the system (getrandom): seeding
// a generator from std::random_device for every write cost more than the
// rest of a small write's own work in user space on these machines.
std::string TemporaryName(const std::string& folder)
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    constexpr std::size_t LetterCount = sizeof Letters - 1;
    // Bytes at or above the last whole multiple of the letter count are
    // drawn again, so that every letter is as likely.
    constexpr unsigned Limit = 256 / LetterCount * LetterCount;
    std::string name = folder + "/" + std::string(TemporaryPrefix);
    unsigned char bytes[4 * TemporaryRandomChars];
    std::size_t used = sizeof bytes;
    for (std::size_t added = 0; added < TemporaryRandomChars;) {
        if (used == sizeof bytes) {
            if (::getrandom(bytes, sizeof bytes, 0) != ssize_t(sizeof bytes)) {
                std::random_device device;
                for (unsigned char& byte : bytes)
                    byte = static_cast<unsigned char>(device());
            }
            used = 0;
        }
        const unsigned byte = bytes[used++];
        if (byte < Limit) {
            name += Letters[byte % LetterCount];
            ++added;
        }
    }
    return name;
}

bool IsTemporaryName(std::string_view name)
{
    return name.size() == TemporaryPrefix.size() + TemporaryRandomChars && name.starts_with(TemporaryPrefix);
}

// A writer holds a lock on its temporary until the temporary is renamed
// into place, so a temporary whose lock can be taken was left by a writer
// that died (platform/files.h).
using Temporary = LockedFile;

// The folder's names are read straight from the system into a buffer on the
// stack, without a path made of every name and without the C library's
// directory stream: a folder of a tune book's scores holds hundreds of
// files. True when the whole folder was read.
bool RemoveStaleTemporariesOfFolder(const std::string& folder)
{
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
    if (dir.Get() < 0)
        return false;
    alignas(dirent64) char buffer[16384];
    for (;;) {
        const ssize_t got = ::getdents64(dir.Get(), buffer, sizeof buffer);
        if (got <= 0)
            return got == 0;
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            at += entry->d_reclen;
            if (IsTemporaryName(entry->d_name))
                RemoveIfUnlocked(folder + "/" + entry->d_name);
        }
    }
}

std::string SlotName(const std::string& folder, std::string_view slot)
{
    std::string name;
    name.reserve(folder.size() + 1 + TemporaryPrefix.size() + slot.size());
    name.append(folder).append("/").append(TemporaryPrefix).append(slot);
    return name;
}

// A folder told apart from every other one, even one made later under the
// same name with the same file number: its birth time goes with it.
struct FolderIdentity {
    std::uint32_t deviceMajor = 0;
    std::uint32_t deviceMinor = 0;
    std::uint64_t inode = 0;
    std::int64_t bornSeconds = 0;
    std::uint32_t bornNanoseconds = 0;
    bool operator==(const FolderIdentity&) const = default;
};

bool IdentityOf(const std::string& folder, FolderIdentity& identity)
{
    struct statx info {};
    if (::statx(AT_FDCWD, folder.c_str(), AT_STATX_SYNC_AS_STAT, STATX_INO | STATX_BTIME, &info) != 0
        || (info.stx_mask & (STATX_INO | STATX_BTIME)) != (STATX_INO | STATX_BTIME))
        return false;
    identity = {info.stx_dev_major, info.stx_dev_minor, info.stx_ino, info.stx_btime.tv_sec,
                info.stx_btime.tv_nsec};
    return true;
}

// The folders this process has read whole for stale temporaries. Once a
// folder has been read, the temporaries a killed write of this program can
// have left since are in its slots; older names (of another program
// version, or made by hand) are looked for again only in the next process.
class FoldersRead {
public:
    bool Contains(const FolderIdentity& folder)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        for (const FolderIdentity& known : folders_)
            if (known == folder)
                return true;
        return false;
    }
    void Add(const FolderIdentity& folder)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (folders_.size() < Kept) {
            folders_.push_back(folder);
        } else {
            folders_[next_] = folder;
            next_ = (next_ + 1) % Kept;
        }
    }

private:
    static constexpr std::size_t Kept = 64;
    std::mutex mutex_;
    std::vector<FolderIdentity> folders_;
    std::size_t next_ = 0;
};

FoldersRead& FoldersReadWhole()
{
    static FoldersRead folders;
    return folders;
}

// Removes the temporaries that killed writes left in the folder: where the
// file system makes unnamed files, a folder read whole before by this
// process needs only a look at each slot (and is read whole again when a
// slot holds something that is not removed).
void RemoveStaleTemporaries(const std::string& folder, bool unnamedFiles)
{
    FolderIdentity identity;
    const bool known = unnamedFiles && IdentityOf(folder, identity);
    if (known && FoldersReadWhole().Contains(identity)) {
        bool occupied = false;
        for (std::string_view slot : TemporarySlots) {
            const Temporary found = RemoveIfUnlocked(SlotName(folder, slot));
            occupied = occupied || found == Temporary::Live || found == Temporary::Foreign;
        }
        if (!occupied)
            return;
    }
    if (RemoveStaleTemporariesOfFolder(folder) && known)
        FoldersReadWhole().Add(identity);
}

// Gives a temporary a random name in the folder through `take` (which makes
// the name, or fails with errno EEXIST when the name is there); the name
// goes to `name`.
template <typename Take>
bool TakeRandomName(const std::string& folder, std::string& name, Take take)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = TemporaryName(folder);
        if (take(name))
            return true;
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

// Gives a temporary a name in the folder as TakeRandomName does, but the
// first free slot, after removing what a dead writer left in it; while live
// writers hold every slot it waits a moment for one. Only when the slots
// stay held, or hold something not ours, does it take a random name: every
// write reads a folder whole while something holds one of its slots, and
// finds that name too.
template <typename Take>
bool TakeTemporaryName(const std::string& folder, std::string& name, Take take)
{
    const auto deadline = std::chrono::steady_clock::now() + SlotWait;
    for (bool live = true; live;) {
        live = false;
        for (std::string_view slot : TemporarySlots) {
            name = SlotName(folder, slot);
            if (take(name))
                return true;
            if (errno != EEXIST)
                return false;
            const Temporary found = RemoveIfUnlocked(name);
            if (found == Temporary::Live || found == Temporary::Foreign) {
                live = live || found == Temporary::Live;
                continue;
            }
            if (take(name))
                return true;
            if (errno != EEXIST)
                return false;
            live = true;   // another writer took it meanwhile
        }
        if (live && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(SlotPoll);
        else
            break;
    }
    return TakeRandomName(folder, name, take);
}

// Creates a locked named temporary in the folder, in a slot where the file
// system makes unnamed files (see TakeTemporaryName), else under a random
// name; its name goes to `name`.
int CreateNamedTemporary(const std::string& folder, bool inSlot, std::string& name)
{
    int made = -1;
    auto create = [&made](const std::string& candidate) {
        FileDescriptor fd(::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (fd.Get() < 0)
            return false;
        // A cleaner may have taken the lock and removed the name between
        // the creation and the lock: then the name counts as taken.
        struct stat opened {};
        struct stat named {};
        if (::flock(fd.Get(), LOCK_EX) != 0 || ::fstat(fd.Get(), &opened) != 0)
            return false;
        if (::lstat(candidate.c_str(), &named) != 0 || named.st_ino != opened.st_ino
            || named.st_dev != opened.st_dev) {
            errno = EEXIST;
            return false;
        }
        made = fd.Release();
        return true;
    };
    const bool taken =
        inSlot ? TakeTemporaryName(folder, name, create) : TakeRandomName(folder, name, create);
    return taken ? made : -1;
}

// Gives the unnamed file a name in the folder: the destination itself when
// it did not exist when the write began and still does not (then nothing
// remains to be done and `name` is the destination), else a slot to be
// renamed over it. A new file (Placing::NewOnly) takes only the
// destination: where that is taken the result is false with errno EEXIST.
bool LinkUnnamed(int fd, const std::string& folder, const std::string& target, bool targetExisted, Placing placing,
                 std::string& name)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    auto link = [&](const std::string& to) {
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno == EEXIST)
            return false;
        // Without /proc the descriptor itself can be linked where allowed.
        return ::linkat(fd, "", AT_FDCWD, to.c_str(), AT_EMPTY_PATH) == 0;
    };
    // A destination made meanwhile makes the link fail (EEXIST); one
    // removed meanwhile is replaced all the same.
    if (!targetExisted) {
        if (link(target)) {
            name = target;
            return true;
        }
        if (errno != EEXIST || placing == Placing::NewOnly)
            return false;
    }
    // Locked before it has a name that the removal of stale temporaries
    // looks at.
    ::flock(fd, LOCK_EX);
    return TakeTemporaryName(folder, name, link);
}

// A write without flush puts its file in place of an existing one by
// swapping the two names and removing the old file from the temporary's
// name, not by renaming over it: ext4 (auto_da_alloc) starts writing a file
// renamed over another out to the disk at once, which made such a write
// several times as long as writing a new file, the disk's time included.
// The old file is locked while it holds the temporary's name, so that a
// writer cleaning the folder leaves that name alone. False, with nothing
// changed, where the names cannot be swapped (the file system does not,
// the old file cannot be read or is locked): the temporary is then renamed.
bool SwapIntoPlace(const std::string& temporary, const std::string& destination)
{
    FileDescriptor old(::open(destination.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (old.Get() < 0 || ::flock(old.Get(), LOCK_EX | LOCK_NB) != 0
        || ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, destination.c_str(), RENAME_EXCHANGE) != 0)
        return false;
    ::unlink(temporary.c_str());
    return true;
}

// Puts the temporary in place of the destination, or, for a new file, under
// the destination's name only while nothing has it (else false with errno
// EEXIST): linked there and then unlinked from its own name, or, where the
// file system has no links, renamed where the name is free. A write killed
// between the link and the unlink leaves the temporary to the next write
// into the folder, the file whole under its name.
bool PutInPlace(const std::string& temporary, const std::string& destination, Flush flush, Placing placing)
{
    if (placing == Placing::NewOnly) {
        if (::link(temporary.c_str(), destination.c_str()) == 0) {
            ::unlink(temporary.c_str());
            return true;
        }
        if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
            return false;
        return ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) == 0;
    }
    if (flush == Flush::No && SwapIntoPlace(temporary, destination))
        return true;
    return ::rename(temporary.c_str(), destination.c_str()) == 0;
}

struct Destination {
    std::string path;     // the file to replace, links followed
    std::string folder;
    bool exists = false;
    struct stat info {};
    int mode = KeptMode;  // the permission bits asked for
};

class DescriptorSink final : public FileContentSink {
public:
    explicit DescriptorSink(int fd) : fd_(fd) {}
    bool Write(std::string_view piece) override { return WriteAll(fd_, piece.data(), piece.size()); }

private:
    int fd_;
};

using Producer = std::function<bool(FileContentSink&)>;

bool PrepareOwner(int fd, const Destination& destination)
{
    // The owner first: changing it clears the set-id bits.
    if (destination.exists && (destination.info.st_uid != ::geteuid() || destination.info.st_gid != ::getegid()))
        [[maybe_unused]] const int ignored = ::fchown(fd, destination.info.st_uid, destination.info.st_gid);
    if (destination.mode != KeptMode)
        return ::fchmod(fd, mode_t(destination.mode) & 07777) == 0;
    return !destination.exists || ::fchmod(fd, destination.info.st_mode & 07777) == 0;
}

bool PrepareContent(int fd, const Destination& destination, const Producer& produce, Flush flush)
{
    if (!PrepareOwner(fd, destination))
        return false;
    DescriptorSink sink(fd);
    errno = 0;
    if (!produce(sink)) {
        if (errno == 0)
            errno = EIO;
        return false;
    }
    return flush == Flush::No || ::fsync(fd) == 0;
}

// The content already written to the unnamed file `from`, copied into `to`.
bool CopyContent(int from, int to, const Destination& destination, Flush flush)
{
    if (!PrepareOwner(to, destination) || ::lseek(from, 0, SEEK_SET) != 0)
        return false;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t n = ::read(from, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (!WriteAll(to, buffer.data(), std::size_t(n)))
            return false;
    }
    return flush == Flush::No || ::fsync(to) == 0;
}

void SyncFolder(const std::string& folder)
{
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() >= 0)
        ::fsync(fd.Get());
}

// Whether the user lets this file be changed: a write into it would be
// allowed. Checked by its permission bits, not by access(), which lets the
// superuser write anything: a file nobody may write stays as it is for
// root too.
bool MarkedWritable(const std::string& path, const struct stat& info)
{
    if ((info.st_mode & 0222) == 0)
        return false;
    if (::geteuid() == 0)
        return true;
    if (info.st_uid == ::geteuid())
        return (info.st_mode & S_IWUSR) != 0;
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

// Whether the system lets this user follow the link (whose own lstat is
// `link`) in `folder`, which holds it: in a folder that everyone may write
// to and whose sticky bit is set, only a link of the user's own or of the
// folder's owner. The system applies the same rule itself when it follows
// links, where it is switched on; every link of a name is followed here, so
// the rule holds whatever the machine's setting.
bool MayFollow(const std::string& folder, const struct stat& link)
{
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0)
        return false;
    constexpr mode_t Shared = S_ISVTX | S_IWOTH;
    return (info.st_mode & Shared) != Shared || link.st_uid == ::geteuid() || link.st_uid == info.st_uid;
}

// The user's login name, or his number where the password database does
// not know him.
std::string UserName(uid_t uid)
{
    std::string name = PasswordEntryOf(uid).name;
    return !name.empty() ? name : "user " + std::to_string(uid);
}

// Why a file of another user in `folder` is left as it is: in a folder
// whose sticky bit keeps each user's names his own (as /tmp), only the
// file's owner, the folder's owner and the superuser may replace a file.
// The superuser is held to the system's own rule for such folders open to
// everyone (protected regular files): a file there that belongs neither to
// him nor to the folder's owner may have been left for his write, and a
// replacement would keep its owner and its mode, handing what he wrote to
// that user. "" when the file may be replaced.
std::string ForeignFileProblem(const std::string& path, const std::string& folder, const struct stat& file)
{
    const uid_t me = ::geteuid();
    struct stat dir {};
    if (file.st_uid == me || ::stat(folder.c_str(), &dir) != 0 || (dir.st_mode & S_ISVTX) == 0)
        return {};
    const bool openToAll = (dir.st_mode & S_IWOTH) != 0;
    const bool planted = openToAll && file.st_uid != dir.st_uid;
    if (!planted && (me == 0 || dir.st_uid == me))
        return {};
    const std::string owner = UserName(file.st_uid);
    if (planted)
        return "Cannot write " + path + ": the file belongs to another user (" + owner
               + ") and lies in a folder open to everyone (" + folder
               + "); written into, it would stay that user's to change, so it was left as it is; save under another "
                 "name";
    return "Cannot write " + path + ": the file belongs to another user (" + owner + "), and in its folder (" + folder
           + ") only a file's owner may replace it, so it was left as it is; save under another name";
}

// The parts of a name, in order; empty parts and "." left out.
void PushParts(std::string_view name, std::vector<std::string>& parts)
{
    std::vector<std::string> given;
    for (std::size_t at = 0; at <= name.size();) {
        std::size_t end = name.find('/', at);
        if (end == std::string_view::npos)
            end = name.size();
        const std::string_view part = name.substr(at, end - at);
        if (!part.empty() && part != ".")
            given.emplace_back(part);
        at = end + 1;
    }
    // The parts still to walk are kept last first.
    parts.insert(parts.end(), given.rbegin(), given.rend());
}

std::string Failure(const std::string& path, int error)
{
    return "Cannot write " + path + ": " + std::strerror(error);
}

} // namespace

bool FinalTarget(const std::string& path, std::string& target, std::string& error)
{
    target = path;
    if (path.empty())
        return true;
    // The name is walked a part at a time from its start (the current
    // folder for a relative name): each part that is a link is replaced by
    // what it leads to, so that every link on the way, not the last one
    // only, is held to the rule of shared folders.
    std::string walked = path.front() == '/' ? "" : ".";
    std::vector<std::string> parts;
    PushParts(path, parts);
    int links = 0;
    while (!parts.empty()) {
        const std::string part = std::move(parts.back());
        parts.pop_back();
        if (part == "..") {
            // What is walked holds no link: its parent is its own. The
            // root is its own parent.
            if (walked.empty())
                continue;
            const std::size_t slash = walked.rfind('/');
            const std::string_view last =
                slash == std::string::npos ? std::string_view(walked) : std::string_view(walked).substr(slash + 1);
            if (last == "." || last == "..")
                walked += "/..";
            else
                walked.erase(slash);
            continue;
        }
        const std::string folder = walked.empty() ? "/" : walked;
        const std::string next = walked + "/" + part;
        struct stat info {};
        if (::lstat(next.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            walked = next;
            continue;
        }
        if (!MayFollow(folder, info)) {
            const bool last = parts.empty() && links == 0;
            error = "Cannot write " + path + ": " + (last ? std::string("it") : next)
                    + " is a link that another user left in a folder open to everyone, so it was not followed";
            return false;
        }
        std::error_code ec;
        const fs::path to = fs::read_symlink(next, ec);
        // A loop, or a link that cannot be read, leaves the name as it is
        // given: the write itself then fails on it.
        if (ec || ++links > MaxLinksFollowed)
            return true;
        if (to.is_absolute())
            walked = "";
        PushParts(to.string(), parts);
    }
    target = walked.empty() ? "/" : walked;
    if (path.front() != '/' && target.rfind("./", 0) == 0)
        target.erase(0, 2);
    return true;
}

bool WriteFileAtomically(const std::string& path, const std::string& content, std::string& error, Flush flush,
                         int mode)
{
    return WriteFileAtomically(
        path, [&content](FileContentSink& sink) { return sink.Write(content); }, error, flush, mode);
}

namespace {

// The file the name leads to, and whether the user may replace it there.
bool ExamineDestination(const std::string& path, Destination& destination, std::string& error)
{
    // Every link of the name followed: what lstat says of the file it
    // leads to is what stat would.
    if (!FinalTarget(path, destination.path, error))
        return false;
    const int looked = ::lstat(destination.path.c_str(), &destination.info);
    const int lookError = looked == 0 ? 0 : errno;
    destination.folder = FolderOf(destination.path);
    if (looked == 0) {
        if (!S_ISREG(destination.info.st_mode)) {
            error = path + " is not an ordinary file (it is a folder, a device or a pipe); it was left as it is";
            return false;
        }
        if (!MarkedWritable(destination.path, destination.info)) {
            error = path + " is read-only; it was left as it is";
            return false;
        }
        if (std::string problem = ForeignFileProblem(path, destination.folder, destination.info); !problem.empty()) {
            error = std::move(problem);
            return false;
        }
        destination.exists = true;
    } else if (lookError != ENOENT) {
        error = Failure(path, lookError);
        return false;
    }
    return true;
}

// Why putting the temporary in place failed: a file of another user that
// took the name meanwhile is told as such.
std::string PlacingFailure(const std::string& path, const Destination& destination, int error)
{
    struct stat now {};
    if ((error == EPERM || error == EACCES) && ::lstat(destination.path.c_str(), &now) == 0) {
        std::string problem = ForeignFileProblem(path, destination.folder, now);
        if (!problem.empty())
            return problem;
    }
    return Failure(path, error);
}

} // namespace

bool MayReplaceFile(const std::string& path, std::string& error)
{
    Destination destination;
    return ExamineDestination(path, destination, error);
}

namespace {

// A write of either kind; a new file's taken name is told apart from a
// failure.
NewFileWrite WriteWhole(const std::string& path, const Producer& produce, std::string& error, Flush flush, int mode,
                        Placing placing)
{
    auto taken = [&]() {
        error = Failure(path, EEXIST);
        return NewFileWrite::NameTaken;
    };
    // A new file's name holds nothing, not even a link: none is followed.
    struct stat named {};
    if (placing == Placing::NewOnly && ::lstat(path.c_str(), &named) == 0)
        return taken();
    Destination destination;
    destination.mode = mode;
    if (!ExamineDestination(path, destination, error))
        return NewFileWrite::Failed;
    if (placing == Placing::NewOnly && destination.exists)
        return taken();

    // An unnamed file first: a write killed at any point leaves nothing.
    // Open for reading too: a file system that cannot link it gets its
    // content copied from it.
    FileDescriptor unnamed(::open(destination.folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666));
    const bool unnamedFiles = unnamed.Get() >= 0;
    if (!unnamedFiles && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        error = Failure(path, errno);
        return NewFileWrite::Failed;
    }
    RemoveStaleTemporaries(destination.folder, unnamedFiles);

    if (unnamedFiles) {
        std::string name;
        if (!PrepareContent(unnamed.Get(), destination, produce, flush)) {
            error = Failure(path, errno);
            return NewFileWrite::Failed;
        }
        if (LinkUnnamed(unnamed.Get(), destination.folder, destination.path, destination.exists, placing, name)) {
            if (name != destination.path && !PutInPlace(name, destination.path, flush, placing)) {
                const int saved = errno;
                ::unlink(name.c_str());
                error = PlacingFailure(path, destination, saved);
                return NewFileWrite::Failed;
            }
            if (flush == Flush::ToDisk)
                SyncFolder(destination.folder);
            return NewFileWrite::Written;
        }
        if (placing == Placing::NewOnly && errno == EEXIST)
            return taken();
        // A file system that makes unnamed files but cannot link them:
        // the content goes again through a named temporary.
    }

    std::string name;
    FileDescriptor fd(CreateNamedTemporary(destination.folder, unnamedFiles, name));
    if (fd.Get() < 0) {
        error = Failure(path, errno);
        return NewFileWrite::Failed;
    }
    bool ok = unnamed.Get() >= 0 ? CopyContent(unnamed.Get(), fd.Get(), destination, flush)
                                 : PrepareContent(fd.Get(), destination, produce, flush);
    int saved = errno;
    bool placed = true;
    if (ok && !PutInPlace(name, destination.path, flush, placing)) {
        ok = placed = false;
        saved = errno;
    }
    if (!ok) {
        ::unlink(name.c_str());
        if (!placed && placing == Placing::NewOnly && saved == EEXIST)
            return taken();
        error = placed ? Failure(path, saved) : PlacingFailure(path, destination, saved);
        return NewFileWrite::Failed;
    }
    fd.Close();
    if (flush == Flush::ToDisk)
        SyncFolder(destination.folder);
    return NewFileWrite::Written;
}

} // namespace

bool WriteFileAtomically(const std::string& path, const std::function<bool(FileContentSink&)>& produce,
                         std::string& error, Flush flush, int mode)
{
    return WriteWhole(path, produce, error, flush, mode, Placing::Replacing) == NewFileWrite::Written;
}

NewFileWrite WriteNewFileAtomically(const std::string& path, const std::function<bool(FileContentSink&)>& produce,
                                    std::string& error, Flush flush, int mode)
{
    return WriteWhole(path, produce, error, flush, mode, Placing::NewOnly);
}

std::shared_ptr<const HeldTemporaryFile> HeldTemporaryFile::Write(const std::string& beside, std::string_view content,
                                                                 std::string& error)
{
    std::string target;
    if (!FinalTarget(beside, target, error))
        return nullptr;
    const std::string folder = FolderOf(target);
    // An unnamed file of the folder where the file system makes them, read
    // through the name the system gives the open file: a program killed
    // while it holds the file leaves nothing in the folder.
    FileDescriptor unnamed(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (unnamed.Get() >= 0) {
        if (!WriteAll(unnamed.Get(), content.data(), content.size())) {
            error = Failure(beside, errno);
            return nullptr;
        }
        const std::string name = "/proc/self/fd/" + std::to_string(unnamed.Get());
        if (::access(name.c_str(), R_OK) == 0)
            return std::make_shared<const HeldTemporaryFile>(name, unnamed.Release(), false);
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        error = Failure(beside, errno);
        return nullptr;
    }
    std::string name;
    FileDescriptor fd(CreateNamedTemporary(folder, false, name));
    if (fd.Get() < 0 || !WriteAll(fd.Get(), content.data(), content.size())) {
        const int saved = errno;
        if (fd.Get() >= 0)
            ::unlink(name.c_str());
        error = Failure(beside, saved);
        return nullptr;
    }
    return std::make_shared<const HeldTemporaryFile>(name, fd.Release(), true);
}

HeldTemporaryFile::~HeldTemporaryFile()
{
    // Removed while still locked: no other writer can have taken the name.
    if (named_)
        ::unlink(name_.c_str());
    ::close(fd_);
}

} // namespace platform
