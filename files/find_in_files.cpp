/*
 * Walks a folder tree depth first and reports the score files that hold the text. A folder is
 * checked, then listed and sorted as a whole; its files are tested before its subfolders are
 * entered, so hits come in a steady order. The set of visited folders lasts as long as the object
 * and is shared by its starting folders. Window events run between files, and a stop or shutdown
 * travels up the recursion as the return value.
 */
#include "files/find_in_files.h"

#include "files/search_files.h"
#include "platform/gui_hooks.h"
#include "platform/system_info.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* ScoreExtension = ".scv";

// Bytes outside A to Z, such as those of UTF-8 letters, pass through unchanged whatever the
// locale.
char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// The folder's score files and its subfolders, each sorted by name.
struct FolderEntries {
    std::vector<std::string> files;
    std::vector<std::string> folders;
};

FolderEntries ReadFolder(const std::string& folder)
{
    FolderEntries entries;
    std::error_code ec;
    // With error codes in place of exceptions, a folder that fails to open or breaks off midway
    // yields the entries read so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code kindError;
        // Both tests follow symbolic links.
        if (it->is_directory(kindError)) {
            if (!name.empty() && name[0] != '.')
                entries.folders.push_back(name);
        } else if (IsScoreFileName(name) && it->is_regular_file(kindError)) {
            entries.files.push_back(name);
        }
    }
    std::sort(entries.files.begin(), entries.files.end());
    std::sort(entries.folders.begin(), entries.folders.end());
    return entries;
}

} // namespace

bool IsScoreFileName(const std::string& name)
{
    const std::size_t n = std::char_traits<char>::length(ScoreExtension);
    // A bare ".scv" is refused: at least one character must stand before the extension. For
    // "a.SCV" the loop compares characters 1 to 4.
    if (name.size() <= n)
        return false;
    for (std::size_t k = 0; k < n; ++k)
        if (LowerAscii(name[name.size() - n + k]) != ScoreExtension[k])
            return false;
    return true;
}

FindInFiles::FindInFiles(const std::string& text, bool caseSensitive, FindInFilesListener& listener)
    : text_(text), caseSensitive_(caseSensitive), listener_(listener)
{
    if (!caseSensitive_)
        std::transform(text_.begin(), text_.end(), text_.begin(), LowerAscii);
}

FolderSearchEnd FindInFiles::SearchFolder(const std::string& folder)
{
    return Search(folder, 0, true);
}

FolderSearchEnd FindInFiles::Search(const std::string& folder, std::uint64_t parentDevice, bool top)
{
    const std::string path = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    struct stat info {};
    // A folder that cannot be read, or one met before, has nothing more to
    // give; the search goes on.
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return FolderSearchEnd::Complete;
    // The folder is recorded before its subfolders are entered, so a link below that leads back
    // here finds it already known.
    if (!visited_.insert({std::uint64_t(info.st_dev), std::uint64_t(info.st_ino)}).second)
        return FolderSearchEnd::Complete;
    // Only where a new file system begins can it be one of the kernel's.
    if ((top || std::uint64_t(info.st_dev) != parentDevice) && platform::IsVirtualFileSystem(path))
        return FolderSearchEnd::Complete;

    const FolderEntries entries = ReadFolder(path);
    listener_.Examining(path);
    bool stopped = false;
    for (const std::string& name : entries.files) {
        const std::string file = path + name;
        listener_.Examining(file);
        if (FileContainsText(file, text_, caseSensitive_))
            listener_.Found(file);
        platform::ProcessPendingEvents();
        if (listener_.StopRequested()) {
            stopped = true;
            break;
        }
    }
    // This call also serves folders without score files, so a long run of them still lets a stop
    // through. When a stop and a shutdown coincide, the stop is reported.
    const bool running = platform::ProcessPendingEvents();
    if (stopped || listener_.StopRequested())
        return FolderSearchEnd::Stopped;
    if (!running)
        return FolderSearchEnd::Closing;
    for (const std::string& name : entries.folders) {
        // Passing this folder's device down limits the file system test to places where the device
        // changes.
        const FolderSearchEnd end = Search(path + name, std::uint64_t(info.st_dev), false);
        if (end != FolderSearchEnd::Complete)
            return end;
    }
    listener_.Examining("");
    return FolderSearchEnd::Complete;
}
