#include "platform/files.h"

#include "platform/paths.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

[[noreturn]] void ThrowIoError(const std::string& what)
{
    throw std::system_error(errno ? errno : EIO, std::generic_category(), what);
}

// Writes all of data; false on a write error.
bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

} // namespace

std::string GetTempDir()
{
    std::error_code ec;
    std::string dir = fs::temp_directory_path(ec).string();
    if (ec || dir.empty())
        dir = "/tmp";
    if (dir.back() != '/')
        dir += '/';
    return dir;
}

namespace {

// Whether the folder may hold the program's own temporaries: a real folder
// (not a link to one), this user's, which nobody else may enter.
bool PrivateFolder(const std::string& folder, std::string& error)
{
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) {
        error = "The folder for temporary files, " + folder + ", cannot be used: " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 07777) != 0700) {
        error = "The folder for temporary files, " + folder
                + ", is not the program's own (a folder of this user's that only this user may use); "
                  "no temporary file was made there";
        return false;
    }
    return true;
}

// The user's runtime folder, when it is one only this user may write into.
std::string RuntimeFolder()
{
    const char* value = std::getenv("XDG_RUNTIME_DIR");
    if (!value || value[0] != '/')
        return {};
    struct stat info {};
    if (::stat(value, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()
        || (info.st_mode & 022) != 0)
        return {};
    return value;
}

} // namespace

std::string PrivateTempFolder(std::string& error)
{
    const std::string runtime = RuntimeFolder();
    const OwnFolder data = runtime.empty() ? FindDataFolder() : OwnFolder{};
    if (runtime.empty() && !data.problem.empty()) {
        // The problem names no folder when the folder could not be made.
        error = "No folder for temporary files can be used"
                + (data.path.empty() ? std::string() : " in the data folder " + data.path) + ": " + data.problem;
        return {};
    }
    const std::string folder = runtime.empty() ? data.path + "/Temporary" : runtime + "/Scorvane 6";
    // Made with no rights for anyone else from the start; the umask may
    // have taken some of the owner's, which are then given back.
    if (::mkdir(folder.c_str(), 0700) == 0)
        ::chmod(folder.c_str(), 0700);
    if (!PrivateFolder(folder, error))
        return {};
    return folder;
}

std::string MakeTempFileName(const std::string& prefix, const std::string& suffix, std::string& error)
{
    const std::string folder = PrivateTempFolder(error);
    if (folder.empty())
        return {};
    std::string stem = prefix.substr(0, 3);
    for (char& c : stem)
        if (c == '/')
            c = '_';
    std::string name = folder + "/" + stem + "XXXXXX" + suffix;
    // O_CREAT | O_EXCL underneath: a name that is there, a link included,
    // is never opened.
    const int fd = ::mkostemps(name.data(), int(suffix.size()), O_CLOEXEC);
    if (fd < 0) {
        error = "No temporary file could be made in " + folder + ": " + std::strerror(errno);
        return {};
    }
    ::close(fd);
    return name;
}

bool FolderWritable(const std::string& folder) { return FolderWriteError(folder) == 0; }

int FolderWriteError(const std::string& folder)
{
    std::string name = folder.empty() ? "./" : folder;
    if (name.back() != '/')
        name += '/';
    // A unique name: a fixed one could overwrite a file of the user's.
    name += "Test0123-XXXXXX";
    int fd = ::mkstemp(name.data());
    if (fd < 0)
        return errno ? errno : EIO;
    const char block[1024] = {};
    int error = 0;
    errno = 0;
    if (!WriteAll(fd, block, sizeof block))
        error = errno ? errno : EIO;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    ::unlink(name.c_str());
    return error;
}

bool NoRoomError(int error) { return error == ENOSPC || error == EDQUOT; }

FileVersion VersionOf(const std::string& fileName)
{
    struct stat info {};
    if (::stat(fileName.c_str(), &info) != 0)
        return {};
    FileVersion version;
    version.exists = true;
    version.device = std::uint64_t(info.st_dev);
    version.inode = std::uint64_t(info.st_ino);
    version.size = std::int64_t(info.st_size);
    version.changedSeconds = std::int64_t(info.st_mtim.tv_sec);
    version.changedNanoseconds = std::int64_t(info.st_mtim.tv_nsec);
    return version;
}

bool ReadOrdinaryFile(const std::string& fileName, std::uint64_t limit, std::string& content, std::string& error)
{
    content.clear();
    // Opened without waiting, so that a pipe with no writer cannot hold the
    // open; the descriptor's own type then decides.
    struct Descriptor {
        int fd;
        ~Descriptor()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } file{::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    auto failed = [&](const std::string& reason) {
        content.clear();
        error = reason;
        return false;
    };
    if (file.fd < 0)
        return failed("Cannot read " + fileName + ": " + std::strerror(errno));
    struct stat info {};
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode))
        return failed(fileName + " is not an ordinary file (it is a folder, a device or a pipe); it was not read");
    const std::string tooLarge =
        fileName + " is too large to be read (more than " + std::to_string(limit) + " bytes); it was not read";
    if (std::uint64_t(info.st_size) > limit)
        return failed(tooLarge);
    content.resize(std::size_t(info.st_size));
    std::size_t got = 0;
    for (;;) {
        // Room beyond the size finds a file that grew meanwhile.
        if (got == content.size()) {
            if (got > limit)
                return failed(tooLarge);
            content.resize(std::size_t(std::min<std::uint64_t>(limit + 1, got + std::max<std::size_t>(got, 4096))));
        }
        const ssize_t n = ::read(file.fd, content.data() + got, content.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failed("Cannot read " + fileName + ": " + std::strerror(errno));
        if (n == 0)
            break;
        got += std::size_t(n);
    }
    if (got > limit)
        return failed(tooLarge);
    content.resize(got);
    return true;
}

TextLineSpan NextTextLine(std::string_view text, std::size_t from)
{
    TextLineSpan span;
    // Eight bytes at a time until a word holds a line ending: a large score
    // has hundreds of thousands of lines. Only a word with a byte below 14
    // (line endings, tabs and other control bytes) is looked at closely.
    std::size_t i = from;
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t highs = 0x8080808080808080u;
    // The high bit of each byte equal to `repeated`'s, exact up to the
    // first such byte (the byte of the lowest bit set).
    auto bytesEqual = [](std::uint64_t word, std::uint64_t repeated) {
        const std::uint64_t x = word ^ repeated;
        return (x - ones) & ~x & highs;
    };
    auto hasByteBelow14 = [](std::uint64_t word) { return ((word - ones * 14) & ~word & highs) != 0; };
    bool found = false;
    for (std::uint64_t word; i + 8 <= text.size(); i += 8) {
        std::memcpy(&word, text.data() + i, 8);
        if (!hasByteBelow14(word))
            continue;
        const std::uint64_t endings = bytesEqual(word, ones * '\n') | bytesEqual(word, ones * '\r');
        if (endings != 0) {
            // The first byte of the word is the lowest: the file's order.
            if constexpr (std::endian::native == std::endian::little) {
                i += std::size_t(std::countr_zero(endings) / 8);
                found = true;
            }
            break;
        }
    }
    while (!found && i < text.size() && text[i] != '\r' && text[i] != '\n')
        ++i;
    span.end = i;
    if (i == text.size()) {
        span.next = i;
        return span;
    }
    span.ended = true;
    span.next = i + 1;
    if (text[i] == '\r') {
        if (i + 1 < text.size() && text[i + 1] == '\n')
            span.next = i + 2;
        else if (i + 1 == text.size())
            span.pendingReturn = true;
    }
    return span;
}

std::string_view WithoutByteOrderMark(std::string_view text)
{
    constexpr std::string_view Mark = "\xEF\xBB\xBF";
    return text.starts_with(Mark) ? text.substr(Mark.size()) : text;
}

std::vector<std::string> TextLines(std::string_view text)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const TextLineSpan line = NextTextLine(text, start);
        lines.emplace_back(text.substr(start, line.end - start));
        start = line.next;
    }
    return lines;
}

namespace {

// The name still leads to the open file (not a link, not another file put
// in its place).
bool NameLeadsTo(const std::string& name, int fd)
{
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(name.c_str(), &named) == 0 && named.st_dev == opened.st_dev
           && named.st_ino == opened.st_ino;
}

} // namespace

LockedFile RemoveIfUnlocked(const std::string& name)
{
    HeldLock held;
    switch (HeldLock::Take(name, held)) {
    case HeldLock::Taken::Live: return LockedFile::Live;
    case HeldLock::Taken::Absent: return LockedFile::Absent;
    case HeldLock::Taken::Foreign: return LockedFile::Foreign;
    case HeldLock::Taken::Yes: break;
    }
    return held.Remove() ? LockedFile::Removed : LockedFile::Absent;
}

HeldLock::HeldLock(HeldLock&& other) noexcept : fd_(other.fd_), name_(std::move(other.name_))
{
    other.fd_ = -1;
    other.name_.clear();
}

HeldLock& HeldLock::operator=(HeldLock&& other) noexcept
{
    if (this != &other) {
        Release();
        fd_ = other.fd_;
        name_ = std::move(other.name_);
        other.fd_ = -1;
        other.name_.clear();
    }
    return *this;
}

HeldLock HeldLock::Create(const std::string& folder, const std::string& prefix, const std::string& suffix, int& error)
{
    HeldLock held;
    error = 0;
    // Another process may take the lock of a file just made before this one
    // does, find it empty and remove it: then another name is tried.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = folder + "/" + prefix + "XXXXXX" + suffix;
        const int fd = ::mkostemps(name.data(), int(suffix.size()), O_CLOEXEC);
        if (fd < 0) {
            error = errno;
            return held;
        }
        if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
            error = errno;
            ::close(fd);
            ::unlink(name.c_str());
            return held;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && NameLeadsTo(name, fd)) {
            held.fd_ = fd;
            held.name_ = std::move(name);
            return held;
        }
        ::close(fd);
    }
    error = EEXIST;
    return held;
}

HeldLock::Taken HeldLock::Take(const std::string& name, HeldLock& held)
{
    int fd = ::open(name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // A file that cannot be written to can still be locked and removed.
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? Taken::Absent : Taken::Foreign;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return Taken::Foreign;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? Taken::Live : Taken::Foreign;
    }
    // Its maker may have removed it between the opening and the lock.
    if (!NameLeadsTo(name, fd)) {
        ::close(fd);
        return Taken::Absent;
    }
    held.Release();
    held.fd_ = fd;
    held.name_ = name;
    return Taken::Yes;
}

bool HeldLock::Write(const std::string& content)
{
    // One write from the start: a process killed meanwhile leaves the
    // old content or the new one, and readers stop at what they expect.
    if (fd_ < 0 || ::pwrite(fd_, content.data(), content.size(), 0) != ssize_t(content.size()))
        return false;
    return ::ftruncate(fd_, off_t(content.size())) == 0;
}

std::string HeldLock::Read(std::size_t limit) const
{
    std::string content(limit, '\0');
    const ssize_t n = fd_ < 0 ? -1 : ::pread(fd_, content.data(), limit, 0);
    content.resize(n > 0 ? std::size_t(n) : 0);
    return content;
}

bool HeldLock::Remove()
{
    const bool removed = fd_ >= 0 && NameLeadsTo(name_, fd_) && ::unlink(name_.c_str()) == 0;
    Release();
    return removed;
}

void HeldLock::Release()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    name_.clear();
}

std::int64_t FileSize64(const std::string& fileName)
{
    struct stat info {};
    if (::stat(fileName.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return std::int64_t(info.st_size);
}

int DetectLineEnding(const std::string& fileName)
{
    if (FileSize64(fileName) < 0)
        return -1;
    errno = 0;
    FileHandle file(std::fopen(fileName.c_str(), "rb"));
    if (!file)
        ThrowIoError("cannot open " + fileName);
    int c;
    while ((c = std::fgetc(file.get())) != EOF && c != '\r' && c != '\n') {
    }
    if (c == EOF) {
        if (std::ferror(file.get()))
            ThrowIoError("cannot read " + fileName);
        return 0;
    }
    int next = std::fgetc(file.get());
    if (next == EOF && std::ferror(file.get()))
        ThrowIoError("cannot read " + fileName);
    if (next == EOF)
        return 0;
    if (c == '\r' && next != '\n')
        return 2;
    if (c == '\n' && next != '\r')
        return 1;
    return 0;
}

void ConvertLineEndings(const std::string& fileName, int style)
{
    if (style != 1 && style != 2)
        return;
    const int bare = style == 1 ? '\n' : '\r';
    const std::string copyName = fileName + "modx";
    errno = 0;
    FileHandle in(std::fopen(fileName.c_str(), "rb"));
    if (!in)
        ThrowIoError("cannot open " + fileName);
    FileHandle out(std::fopen(copyName.c_str(), "wb"));
    if (!out)
        ThrowIoError("cannot create " + copyName);
    try {
        int c;
        while ((c = std::fgetc(in.get())) != EOF) {
            bool ok = c == bare ? std::fputs("\r\n", out.get()) != EOF
                                : std::fputc(c, out.get()) != EOF;
            if (!ok)
                ThrowIoError("cannot write " + copyName);
        }
        if (std::ferror(in.get()))
            ThrowIoError("cannot read " + fileName);
        if (std::fclose(out.release()) != 0)
            ThrowIoError("cannot write " + copyName);
    } catch (...) {
        out.reset();
        std::remove(copyName.c_str());
        throw;
    }
    in.reset();
    // Renaming over the file replaces it in one step, so there is no moment
    // at which neither the old nor the new contents exist; when that fails
    // the copy stays beside the file.
    std::rename(copyName.c_str(), fileName.c_str());
}

} // namespace platform
