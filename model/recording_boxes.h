#pragma once

// Message boxes for tests and the command-line tool: every box is recorded
// and nothing is shown. Questions, warn-once boxes and input queries take
// their answers from a queue of scripted answers, or the default button
// when the queue is empty.
//
//     RecordingMessageBoxes boxes;          // installed until it goes
//     boxes.Answer(mrCancel).AnswerText("12");
//     RunTheCommand();
//     EXPECT_EQ(boxes.texts(), (std::vector<std::string>{...}));
//
// Its warn-once boxes go by options of its own, with nothing switched off,
// so they behave as in the running program and nothing switched off leaks
// from one test into the next; a fixture may point it at its own settings
// instead (SetWarnOnceOptions).

#include "model/messages.h"
#include "model/program_settings.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

struct RecordedMessage {
    MessageKind kind = MessageKind::Plain;
    std::string caption;
    std::string text;
    // The preset text of an input query, the activity of a notice, the
    // detail line of a progress box; empty otherwise.
    std::string detail;
    bool operator==(const RecordedMessage&) const = default;
};

struct ScriptedAnswer {
    int result = mrOK;
    bool dontShowAgain = false;           // warn-once boxes
    std::optional<std::string> text;      // input queries: the text typed
};

class RecordingMessageBoxes : public MessageBoxes {
public:
    // Installs itself, going by its own options; the destructor puts back
    // the boxes it found.
    RecordingMessageBoxes();
    ~RecordingMessageBoxes() override;
    RecordingMessageBoxes(const RecordingMessageBoxes&) = delete;
    RecordingMessageBoxes& operator=(const RecordingMessageBoxes&) = delete;

    // Queue the answer to the next question, warn-once box or input query.
    // An input query answered mrOK without a text keeps its preset text;
    // answered mrCancel it is cancelled.
    RecordingMessageBoxes& Answer(int result, bool dontShowAgain = false);
    RecordingMessageBoxes& AnswerText(const std::string& text);
    std::size_t pendingAnswers() const { return answers_.size(); }

    // Opening a progress box records its caption with an empty text, and
    // each SetText and SetDetail records a message. The boxes report
    // Cancelled from the polls-th poll on (counted over all boxes from now;
    // 1 = the first poll); they must not outlive the recorder.
    void CancelProgressAfter(int polls);
    int lastPercent() const { return lastPercent_; }

    const std::vector<RecordedMessage>& messages() const { return messages_; }
    std::vector<std::string> texts() const;
    std::vector<std::string> texts(MessageKind kind) const;
    // The buttons each question offered, in order.
    const std::vector<QuestionButtons>& buttonsAsked() const { return buttons_; }
    void clear()
    {
        messages_.clear();
        buttons_.clear();
    }

    void Show(MessageKind kind, const std::string& caption, const std::string& text) override;
    int Ask(const std::string& caption, const std::string& text, QuestionButtons buttons,
            int defaultResult) override;
    WarnOnceAnswer WarnOnce(const WarnOnceRequest& request) override;
    bool InputQuery(const std::string& caption, const std::string& prompt, std::string& text) override;
    void Notice(const std::string& message, const std::string& activity) override;
    std::unique_ptr<ProgressBox> OpenProgress(ProgressKind kind, const std::string& caption) override;
    void ProblemList(const std::vector<std::string>& problems) override;

private:
    class Progress;
    friend class Progress;

    ScriptedAnswer NextAnswer(int defaultResult);
    void Record(MessageKind kind, const std::string& caption, const std::string& text,
                const std::string& detail = {});

    std::vector<RecordedMessage> messages_;
    std::vector<QuestionButtons> buttons_;
    std::deque<ScriptedAnswer> answers_;
    int cancelAfterPolls_ = 0;
    int polls_ = 0;
    int lastPercent_ = 0;
    int unansweredInputs_ = 0;
    MessageBoxes* previous_ = nullptr;
    ProgramOptions ownOptions_;
};
