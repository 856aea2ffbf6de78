#include "platform/files.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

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

std::string MakeTempFileName(const std::string& prefix)
{
    std::string stem = prefix.substr(0, 3);
    for (char& c : stem)
        if (c == '/')
            c = '_';
    std::string name = GetTempDir() + stem + "XXXXXX";
    int fd = ::mkstemp(name.data());
    if (fd < 0)
        return {};
    ::close(fd);
    return name;
}

bool FolderWritable(const std::string& folder)
{
    std::string name = folder.empty() ? "./" : folder;
    if (name.back() != '/')
        name += '/';
    // A unique name: a fixed one could overwrite a file of the user's.
    name += "Test0123-XXXXXX";
    int fd = ::mkstemp(name.data());
    if (fd < 0)
        return false;
    const char block[1024] = {};
    bool ok = WriteAll(fd, block, sizeof block);
    if (::close(fd) != 0)
        ok = false;
    ::unlink(name.c_str());
    return ok;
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
