#pragma once

// Stand-ins for the saving tests: a save dialog answering with a name the
// test prepares, and a file size limit that makes a save fail part way.

#include "files/save_score.h"

#include <sys/resource.h>

#include <csignal>
#include <string>
#include <vector>

namespace scorefile_test {

// A save dialog that answers with a name prepared by the test.
class ScriptedChooser : public FileNameChooser {
public:
    bool ChooseSaveName(const SaveDialogRequest& request, std::string& chosen, int& filterIndex) override
    {
        requests.push_back(request);
        if (answer.empty())
            return false;
        chosen = answer;
        filterIndex = 1;
        return true;
    }
    void SetOpenFileName(const std::string& fileName) override { openName = fileName; }

    std::string answer;
    std::string openName;
    std::vector<SaveDialogRequest> requests;
};

// Files may not grow beyond the limit while the object lives, so that a
// save really fails in the middle of writing.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

} // namespace scorefile_test
