/*
 * Takes the place of the program's message boxes, recording what would be shown and answering from
 * a queue filled beforehand. Construction installs the object and destruction puts the earlier
 * boxes back. Questions, warnings and input queries draw on the same queue, one answer each in the
 * order they are asked, so answers must be queued in that order. Progress boxes report into the
 * same message list.
 */
#include "model/recording_boxes.h"

#include <stdexcept>

// Keeps a reference to its owner, so it must not outlive it. The poll count and limit belong to
// the owner and are shared by its progress boxes; the cancelled state is each box's own.
class RecordingMessageBoxes::Progress : public ProgressBox {
public:
    Progress(RecordingMessageBoxes& owner, std::string caption)
        : owner_(owner)
        , caption_(std::move(caption))
    {
    }
    void SetText(const std::string& text) override { owner_.Record(MessageKind::Progress, caption_, text); }
    void SetDetail(const std::string& text) override
    {
        owner_.Record(MessageKind::Progress, caption_, {}, text);
    }
    // Only the latest percentage is kept; it adds no message.
    void SetPercent(int percent) override { owner_.lastPercent_ = percent; }
    bool Cancelled() override
    {
        // With a limit of 3, the first two polls leave the state alone and the third cancels. A
        // limit of 0 or less never cancels by itself.
        ++owner_.polls_;
        if (owner_.cancelAfterPolls_ > 0 && owner_.polls_ >= owner_.cancelAfterPolls_)
            cancelled_ = true;
        return cancelled_;
    }
    void SetCancelled(bool cancelled) override { cancelled_ = cancelled; }
    void EnableCancel(bool) override {}

private:
    RecordingMessageBoxes& owner_;
    std::string caption_;
    bool cancelled_ = false;
};

// The current boxes are fetched in the initializer, before the body replaces them; fetched later,
// previous_ would point to this object.
RecordingMessageBoxes::RecordingMessageBoxes()
    : previous_(GetMessageBoxes())
{
    SetWarnOnceOptions(&ownOptions_);
    SetMessageBoxes(this);
}

RecordingMessageBoxes::~RecordingMessageBoxes()
{
    // If other boxes were installed since, they stay in place.
    if (GetMessageBoxes() == this)
        SetMessageBoxes(previous_);
}

RecordingMessageBoxes& RecordingMessageBoxes::Answer(int result, bool dontShowAgain)
{
    answers_.push_back({result, dontShowAgain, std::nullopt});
    return *this;
}

RecordingMessageBoxes& RecordingMessageBoxes::AnswerText(const std::string& text)
{
    answers_.push_back({mrOK, false, text});
    return *this;
}

void RecordingMessageBoxes::CancelProgressAfter(int polls)
{
    cancelAfterPolls_ = polls;
    // Restarting the count makes the limit run from this call, whatever was polled before.
    polls_ = 0;
}

std::vector<std::string> RecordingMessageBoxes::texts() const
{
    std::vector<std::string> result;
    for (const RecordedMessage& m : messages_)
        result.push_back(m.text);
    return result;
}

std::vector<std::string> RecordingMessageBoxes::texts(MessageKind kind) const
{
    std::vector<std::string> result;
    for (const RecordedMessage& m : messages_)
        if (m.kind == kind)
            result.push_back(m.text);
    return result;
}

ScriptedAnswer RecordingMessageBoxes::NextAnswer(int defaultResult)
{
    // With nothing queued the caller's own default applies, so only the answers that matter need
    // scripting.
    if (answers_.empty())
        return {defaultResult, false, std::nullopt};
    ScriptedAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
}

void RecordingMessageBoxes::Record(MessageKind kind, const std::string& caption, const std::string& text,
                                   const std::string& detail)
{
    messages_.push_back({kind, caption, text, detail});
}

void RecordingMessageBoxes::Show(MessageKind kind, const std::string& caption, const std::string& text)
{
    Record(kind, caption, text);
}

int RecordingMessageBoxes::Ask(const std::string& caption, const std::string& text, QuestionButtons buttons,
                               int defaultResult)
{
    Record(MessageKind::Question, caption, text);
    // Grows only for questions, so its indexes match the Question entries, not the whole message
    // list.
    buttons_.push_back(buttons);
    return NextAnswer(defaultResult).result;
}

WarnOnceAnswer RecordingMessageBoxes::WarnOnce(const WarnOnceRequest& request)
{
    Record(MessageKind::WarnOnce, request.caption, request.text);
    ScriptedAnswer answer = NextAnswer(mrOK);
    return {answer.result, answer.dontShowAgain};
}

bool RecordingMessageBoxes::InputQuery(const std::string& caption, const std::string& prompt, std::string& text)
{
    Record(MessageKind::Input, caption, prompt, text);
    // Without a queued answer the preset text is accepted as it stands. The hundred-and-first such
    // query in a row throws; a queued answer restarts the count.
    if (answers_.empty()) {
        // A caller that asks again until the answer suits it would never
        // stop on the preset text alone.
        if (++unansweredInputs_ > 100)
            throw std::logic_error("RecordingMessageBoxes: input query repeated without a scripted answer");
        return true;
    }
    unansweredInputs_ = 0;
    ScriptedAnswer answer = NextAnswer(mrOK);
    if (answer.result != mrOK)
        return false;
    // An answer queued with Answer(mrOK) carries no text and keeps the preset, whereas
    // AnswerText("") empties it.
    if (answer.text)
        text = *answer.text;
    return true;
}

void RecordingMessageBoxes::Notice(const std::string& message, const std::string& activity)
{
    Record(MessageKind::Notice, "Information", message, activity);
}

std::unique_ptr<ProgressBox> RecordingMessageBoxes::OpenProgress(ProgressKind, const std::string& caption)
{
    Record(MessageKind::Progress, caption, {});
    return std::make_unique<Progress>(*this, caption);
}

void RecordingMessageBoxes::ProblemList(const std::vector<std::string>& problems)
{
    std::string text;
    for (const std::string& line : problems)
        text += (text.empty() ? "" : "\n") + line;
    Record(MessageKind::ProblemList, "Possible problems", text);
}
