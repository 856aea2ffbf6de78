#pragma once

// What every reader's fuzz program shares: message boxes that say nothing
// and take each question's default, and a scratch file for the readers that
// read from a file.

#include "model/messages.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace fuzz {

class QuietBoxes : public MessageBoxes {
public:
    void Show(MessageKind, const std::string&, const std::string&) override {}
    int Ask(const std::string&, const std::string&, QuestionButtons, int defaultResult) override
    {
        return defaultResult;
    }
    WarnOnceAnswer WarnOnce(const WarnOnceRequest&) override { return {}; }
    bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
    void Notice(const std::string&, const std::string&) override {}
    std::unique_ptr<ProgressBox> OpenProgress(ProgressKind, const std::string&) override { return nullptr; }
    void ProblemList(const std::vector<std::string>&) override {}
};

inline void InstallQuietBoxes()
{
    static QuietBoxes boxes;
    SetMessageBoxes(&boxes);
}

// A folder of this process's own, in memory where the machine has one.
inline const std::string& ScratchFolder()
{
    static const std::string folder = [] {
        std::string pattern = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/scvfuzz-XXXXXX");
        if (!mkdtemp(pattern.data()))
            std::abort();
        return pattern;
    }();
    return folder;
}

// Writes the input to the scratch file of that name and gives its path.
inline std::string WriteScratchFile(const char* name, const std::uint8_t* data, std::size_t size)
{
    const std::string path = ScratchFolder() + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || (size > 0 && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0)
        std::abort();
    return path;
}

} // namespace fuzz
