#include "platform/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string_view>
#include <system_error>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

// Named temporaries: a fixed prefix and six random characters, so that the
// name fits wherever the destination's does and is recognised as ours.
constexpr std::string_view TemporaryPrefix = ".scv-tmp-";
constexpr std::size_t TemporaryRandomChars = 6;
constexpr int MaxLinksFollowed = 40;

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

// The generator of temporary names, seeded only when a first name is
// needed: most writes link their unnamed file straight into place and need
// none, and seeding from the system's entropy is not free.
class TemporaryNameRandom {
public:
    std::mt19937& Get()
    {
        if (!engine_)
            engine_.emplace(std::random_device{}());
        return *engine_;
    }

private:
    std::optional<std::mt19937> engine_;
};

std::string TemporaryName(const std::string& folder, TemporaryNameRandom& randomNames)
{
    std::mt19937& random = randomNames.Get();
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name = folder + "/" + std::string(TemporaryPrefix);
    std::uniform_int_distribution<std::size_t> pick(0, sizeof Letters - 2);
    for (std::size_t i = 0; i < TemporaryRandomChars; ++i)
        name += Letters[pick(random)];
    return name;
}

bool IsTemporaryName(std::string_view name)
{
    return name.size() == TemporaryPrefix.size() + TemporaryRandomChars && name.starts_with(TemporaryPrefix);
}

// A writer holds a lock on its temporary until the temporary is renamed
// into place, so a temporary whose lock can be taken was left by a writer
// that died; it is removed when its name still leads to the locked file.
// The folder is read entry by entry as the system gives the names, without
// making a path of every name: it runs before every write, and a folder of
// a tune book's scores holds hundreds of files.
void RemoveStaleTemporaries(const std::string& folder)
{
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (!IsTemporaryName(entry->d_name))
            continue;
        const std::string name = folder + "/" + entry->d_name;
        FileDescriptor fd(::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat opened {};
        struct stat named {};
        if (fd.Get() < 0 || ::fstat(fd.Get(), &opened) != 0 || !S_ISREG(opened.st_mode)
            || ::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        if (::lstat(name.c_str(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
            ::unlink(name.c_str());
    }
}

// Creates a locked named temporary in the folder; its name goes to `name`.
int CreateNamedTemporary(const std::string& folder, TemporaryNameRandom& random, std::string& name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = TemporaryName(folder, random);
        FileDescriptor fd(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (fd.Get() < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        // A cleaner may have taken the lock and removed the name between
        // the creation and the lock: then start again.
        struct stat opened {};
        struct stat named {};
        if (::flock(fd.Get(), LOCK_EX) != 0 || ::fstat(fd.Get(), &opened) != 0)
            return -1;
        if (::lstat(name.c_str(), &named) != 0 || named.st_ino != opened.st_ino || named.st_dev != opened.st_dev)
            continue;
        return fd.Release();
    }
    errno = EEXIST;
    return -1;
}

// Gives the unnamed file a name in the folder: the destination itself when
// it does not exist (then nothing remains to be done and `name` is the
// destination), else a temporary name to be renamed over it.
bool LinkUnnamed(int fd, const std::string& folder, const std::string& target, TemporaryNameRandom& random,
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
    struct stat existing {};
    if (::lstat(target.c_str(), &existing) != 0 && errno == ENOENT) {
        if (link(target)) {
            name = target;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = TemporaryName(folder, random);
        if (link(name))
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

struct Destination {
    std::string path;     // the file to replace, links followed
    std::string folder;
    bool exists = false;
    struct stat info {};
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
    if (destination.exists) {
        // The owner first: changing it clears the set-id bits.
        if (destination.info.st_uid != ::geteuid() || destination.info.st_gid != ::getegid())
            [[maybe_unused]] const int ignored = ::fchown(fd, destination.info.st_uid, destination.info.st_gid);
        if (::fchmod(fd, destination.info.st_mode & 07777) != 0)
            return false;
    }
    return true;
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

std::string Failure(const std::string& path, int error)
{
    return "Cannot write " + path + ": " + std::strerror(error);
}

} // namespace

std::string FinalTarget(const std::string& path)
{
    fs::path current(path);
    for (int links = 0; links < MaxLinksFollowed; ++links) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(current, ec)))
            return current.string();
        const fs::path next = fs::read_symlink(current, ec);
        if (ec)
            return current.string();
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return path;
}

bool WriteFileAtomically(const std::string& path, const std::string& content, std::string& error, Flush flush)
{
    return WriteFileAtomically(
        path, [&content](FileContentSink& sink) { return sink.Write(content); }, error, flush);
}

bool WriteFileAtomically(const std::string& path, const std::function<bool(FileContentSink&)>& produce,
                         std::string& error, Flush flush)
{
    Destination destination;
    destination.path = FinalTarget(path);
    destination.folder = FolderOf(destination.path);
    if (::stat(destination.path.c_str(), &destination.info) == 0) {
        if (!S_ISREG(destination.info.st_mode)) {
            error = path + " is not an ordinary file (it is a folder, a device or a pipe); it was left as it is";
            return false;
        }
        destination.exists = true;
    } else if (errno != ENOENT) {
        error = Failure(path, errno);
        return false;
    }

    TemporaryNameRandom random;
    RemoveStaleTemporaries(destination.folder);

    // An unnamed file first: a write killed at any point leaves nothing.
    // Open for reading too: a file system that cannot link it gets its
    // content copied from it.
    FileDescriptor unnamed(::open(destination.folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666));
    if (unnamed.Get() >= 0) {
        ::flock(unnamed.Get(), LOCK_EX);
        std::string name;
        if (!PrepareContent(unnamed.Get(), destination, produce, flush)) {
            error = Failure(path, errno);
            return false;
        }
        if (LinkUnnamed(unnamed.Get(), destination.folder, destination.path, random, name)) {
            if (name != destination.path && ::rename(name.c_str(), destination.path.c_str()) != 0) {
                const int saved = errno;
                ::unlink(name.c_str());
                error = Failure(path, saved);
                return false;
            }
            if (flush == Flush::ToDisk)
                SyncFolder(destination.folder);
            return true;
        }
        // A file system that makes unnamed files but cannot link them:
        // the content goes again through a named temporary.
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        error = Failure(path, errno);
        return false;
    }

    std::string name;
    FileDescriptor fd(CreateNamedTemporary(destination.folder, random, name));
    if (fd.Get() < 0) {
        error = Failure(path, errno);
        return false;
    }
    bool ok = unnamed.Get() >= 0 ? CopyContent(unnamed.Get(), fd.Get(), destination, flush)
                                 : PrepareContent(fd.Get(), destination, produce, flush);
    int saved = errno;
    if (ok && ::rename(name.c_str(), destination.path.c_str()) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        ::unlink(name.c_str());
        error = Failure(path, saved);
        return false;
    }
    fd.Close();
    if (flush == Flush::ToDisk)
        SyncFolder(destination.folder);
    return true;
}

} // namespace platform
