#pragma once

// Stand-ins for the saving tests: a save dialog answering with a name the
// test prepares, and a file size limit that makes a save fail part way.

#include "files/save_score.h"
#include "support/file_size_limit.h"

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

} // namespace scorefile_test
