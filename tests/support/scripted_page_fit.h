#pragma once

// Answers the page-fit question from a queue, "Other" once it runs out, and
// keeps what it was asked, in place of the dialog.

#include "interchange/recognition_score.h"

#include <deque>
#include <utility>
#include <vector>

class ScriptedPageFit : public PageFitAsker {
public:
    explicit ScriptedPageFit(std::deque<int> answers = {}) : answers_(std::move(answers)) {}
    int AskPageFit(const PageFitQuestion& question) override
    {
        asked.push_back(question);
        if (answers_.empty())
            return pfOther;
        const int answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    std::vector<PageFitQuestion> asked;

private:
    std::deque<int> answers_;
};
