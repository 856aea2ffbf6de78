#include "files/auto_save_copy.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string CopyEnding = ".AutoSave.SCV";
const std::string LockEnding = ".AutoSave.lock";
const std::string RecordHeading = "Scorvane 6 automatic copy";
// Far beyond any record written: a file name and a line of numbers.
constexpr std::size_t RecordLimit = 16384;

std::string CopyOfLock(const std::string& lockName)
{
    return lockName.substr(0, lockName.size() - LockEnding.size()) + CopyEnding;
}

// The record: a heading, the file name after its length in bytes (a name
// may hold any byte but the null), and the file's version as numbers.
std::string RecordText(const SeenFile& score)
{
    const platform::FileVersion& v = score.version;
    std::ostringstream text;
    text << RecordHeading << '\n'
         << score.name.size() << ' ' << score.name << '\n'
         << (v.exists ? 1 : 0) << ' ' << v.device << ' ' << v.inode << ' ' << v.size << ' ' << v.changedSeconds
         << ' ' << v.changedNanoseconds << '\n';
    return text.str();
}

// What a record says; an unreadable one names no score.
SeenFile ParseRecord(const std::string& text)
{
    SeenFile score;
    std::istringstream in(text);
    std::string heading;
    std::size_t length = 0;
    if (!std::getline(in, heading) || heading != RecordHeading || !(in >> length) || in.get() != ' '
        || length > text.size())
        return {};
    std::string name(length, '\0');
    if (!in.read(name.data(), std::streamsize(length)) || in.get() != '\n')
        return {};
    platform::FileVersion v;
    int exists = 0;
    if (!(in >> exists >> v.device >> v.inode >> v.size >> v.changedSeconds >> v.changedNanoseconds))
        return {name, {}};
    v.exists = exists == 1;
    return {name, v};
}

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() > tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Two names of one file: the same name once "." and "..", links and the
// folder they were given from are resolved.
bool SameFile(const std::string& a, const std::string& b)
{
    if (a.empty() || b.empty())
        return false;
    std::error_code ec;
    const fs::path x = fs::weakly_canonical(a, ec);
    if (ec)
        return a == b;
    const fs::path y = fs::weakly_canonical(b, ec);
    return ec ? a == b : x == y;
}

} // namespace

bool AutoSaveCopy::Record(const SeenFile& score)
{
    if (!lock_.Write(RecordText(score)))
        return false;
    score_ = score;
    return true;
}

std::string AutoSaveCopy::Prepare(const std::string& folder, const SeenFile& score, std::string& error)
{
    if (!lock_.Held()) {
        if (folder.empty()) {
            error = "No automatic copy can be kept: the program has no data folder it may use";
            return {};
        }
        int number = 0;
        lock_ = platform::HeldLock::Create(folder, std::to_string(::getpid()) + "-", LockEnding, number);
        if (!lock_.Held()) {
            error = "No automatic copy can be kept in the folder " + folder + ": " + std::strerror(number);
            return {};
        }
        written_ = false;
        score_ = {};
    }
    if ((score.name != score_.name || !(score.version == score_.version)) && !Record(score)) {
        error = "The automatic copy's record " + lock_.Name() + " cannot be written: " + std::strerror(errno);
        return {};
    }
    return FileName();
}

std::string AutoSaveCopy::FileName() const
{
    return lock_.Held() ? CopyOfLock(lock_.Name()) : std::string();
}

// When the copy was last written, to the nanosecond; zero when it is not
// there.
static timespec WrittenAt(const AutoSaveCopy& copy)
{
    struct stat info {};
    if (!copy.Exists() || ::stat(copy.FileName().c_str(), &info) != 0)
        return {};
    return info.st_mtim;
}

std::time_t AutoSaveCopy::MadeAt() const { return WrittenAt(*this).tv_sec; }

bool AutoSaveCopy::ScoreFileChanged() const
{
    if (score_.name.empty())
        return false;
    const platform::FileVersion now = platform::VersionOf(score_.name);
    if (!now.exists)
        return false;
    if (score_.version.exists)
        return !(now == score_.version);
    // A score that had not seen its file: the file is newer when it was
    // written after the copy.
    const timespec made = WrittenAt(*this);
    return now.changedSeconds != made.tv_sec ? now.changedSeconds > made.tv_sec
                                             : now.changedNanoseconds > made.tv_nsec;
}

void AutoSaveCopy::Remove()
{
    if (lock_.Held()) {
        std::error_code ec;
        fs::remove(FileName(), ec);
    }
    lock_.Remove();
    written_ = false;
    score_ = {};
}

bool AutoSaveCopy::Saved(const std::string& folder, const SeenFile& score, std::string& error)
{
    if (lock_.Held()) {
        std::error_code ec;
        fs::remove(FileName(), ec);
    }
    written_ = false;
    return !Prepare(folder, score, error).empty();
}

void AutoSaveCopy::Release()
{
    lock_.Release();
    written_ = false;
    score_ = {};
}

std::vector<AutoSaveCopy> AutoSaveCopy::Abandoned(const std::string& folder) { return Collect(folder, nullptr); }

std::vector<AutoSaveCopy> AutoSaveCopy::AbandonedOf(const std::string& folder, const std::string& scoreFile)
{
    return Collect(folder, &scoreFile);
}

std::vector<int> AutoSaveCopy::HoldersOf(const std::string& folder, const std::string& scoreFile,
                                         const AutoSaveCopy& own)
{
    std::vector<int> holders;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string file = it->path().filename().string();
        const std::string name = it->path().string();
        if (!EndsWith(file, LockEnding) || (own.lock_.Held() && name == own.lock_.Name()))
            continue;
        // Only a lock that a running program holds: one that can be taken
        // was left by a program that has gone.
        platform::HeldLock taken;
        if (platform::HeldLock::Take(name, taken) != platform::HeldLock::Taken::Live)
            continue;
        const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        std::string record(RecordLimit, '\0');
        const ssize_t n = ::pread(fd, record.data(), record.size(), 0);
        ::close(fd);
        record.resize(n > 0 ? std::size_t(n) : 0);
        if (!SameFile(ParseRecord(record).name, scoreFile))
            continue;
        // "<process>-<six characters>.AutoSave.lock"
        int process = 0;
        for (const char c : file.substr(0, file.find('-')))
            process = c >= '0' && c <= '9' && process < 100'000'000 ? process * 10 + (c - '0') : process;
        holders.push_back(process);
    }
    return holders;
}

// The abandoned copies, or those of them that hold the score of the file;
// the others are let go again as they were found.
std::vector<AutoSaveCopy> AutoSaveCopy::Collect(const std::string& folder, const std::string* scoreFile)
{
    std::vector<AutoSaveCopy> copies;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().string();
        if (!EndsWith(it->path().filename().string(), LockEnding))
            continue;
        AutoSaveCopy copy;
        if (platform::HeldLock::Take(name, copy.lock_) != platform::HeldLock::Taken::Yes)
            continue;
        std::error_code missing;
        if (!fs::is_regular_file(fs::symlink_status(copy.FileName(), missing))) {
            if (!fs::exists(fs::symlink_status(copy.FileName(), missing)))
                copy.lock_.Remove();
            continue;
        }
        copy.score_ = ParseRecord(copy.lock_.Read(RecordLimit));
        if (scoreFile && !SameFile(copy.score_.name, *scoreFile))
            continue;
        copy.written_ = true;
        copies.push_back(std::move(copy));
    }
    std::stable_sort(copies.begin(), copies.end(), [](const AutoSaveCopy& a, const AutoSaveCopy& b) {
        const timespec x = WrittenAt(a);
        const timespec y = WrittenAt(b);
        return x.tv_sec != y.tv_sec ? x.tv_sec > y.tv_sec : x.tv_nsec > y.tv_nsec;
    });
    return copies;
}
