#include "model/messages.h"

#include "model/program_settings.h"
#include "model/score.h"
#include "model/settings.h"
#include "model/strings.h"
#include "model/utilities.h"

#include <cstdio>

namespace {

// Keeps nothing but the cancel flag, so Cancelled() stays false unless the work itself calls
// SetCancelled(true).
class SilentProgress : public ProgressBox {
public:
    void SetText(const std::string&) override {}
    void SetDetail(const std::string&) override {}
    void SetPercent(int) override {}
    bool Cancelled() override { return cancelled_; }
    void SetCancelled(bool cancelled) override { cancelled_ = cancelled; }
    void EnableCancel(bool) override {}

private:
    bool cancelled_ = false;
};

// With no boxes installed: texts go to the error stream, questions take
// their default answer and nothing can be typed in.
class ConsoleBoxes : public MessageBoxes {
public:
    void Show(MessageKind, const std::string&, const std::string& text) override { Print(text); }
    int Ask(const std::string&, const std::string& text, QuestionButtons, int defaultResult) override
    {
        Print(text);
        return defaultResult;
    }
    WarnOnceAnswer WarnOnce(const WarnOnceRequest& request) override
    {
        Print(request.text);
        return {};
    }
    // False reads as cancelled, which also ends the loop of InputNumber.
    bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
    void Notice(const std::string& message, const std::string&) override { Print(message); }
    std::unique_ptr<ProgressBox> OpenProgress(ProgressKind, const std::string&) override
    {
        return std::make_unique<SilentProgress>();
    }
    void ProblemList(const std::vector<std::string>& problems) override
    {
        for (const std::string& line : problems)
            Print(line);
    }

private:
    static void Print(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }
};

ConsoleBoxes g_console;
// Not owned: nothing here deletes it, so the installer must keep the boxes alive until it installs
// others or null.
MessageBoxes* g_boxes = nullptr;

MessageBoxes& Boxes() { return g_boxes ? *g_boxes : g_console; }

// The order matters, as text i is stored under name i, and the number of names sets how many texts
// WarningListTexts may fill.
const char* const WarningListNames[] = {"Boring1", "Boring2", "Boring3"};

int WarnOnce(int id, std::int32_t level, bool withCancel, const char* caption, const std::string& text)
{
    MessageBoxes& boxes = Boxes();
    ProgramOptions* options = boxes.WarnOnceOptions();
    // A warning of level 3 is shown to user levels 1 and 2 and skipped from 3 up. The skipped box
    // answers mrOK, so the caller goes on as if the user had agreed.
    if (!options || std::int32_t(options->UserLevel) >= level)
        return mrOK;
    // A negative id has no place in the set: it is neither looked up here nor switched off below.
    if (id >= 0 && options->CancelledWarnings.test(std::size_t(id)))
        return mrOK;
    // The options are used again once the box closes, so they must outlive it.
    WarnOnceAnswer answer = boxes.WarnOnce({id, caption, text, withCancel});
    if (answer.dontShowAgain) {
        if (id >= 0)
            options->CancelledWarnings.set(std::size_t(id));
        // Told as the box closes, whichever button closed it, in the small
        // window that closes itself: it takes no key meant for the score
        // (the next Ctrl+Z undoes at once).
        ShowNotice(LoadStr(sidWarningSwitchedOff), "OK");
    }
    return answer.result;
}

} // namespace

void ProgressBox::SetProgress(double fraction)
{
    // 0.25 gives 25. Nothing is clamped, so the caller keeps the fraction within 0 to 1.
    SetPercent(int(RoundHalfEven(fraction * 100)));
}

void SetMessageBoxes(MessageBoxes* boxes) { g_boxes = boxes; }
MessageBoxes* GetMessageBoxes() { return g_boxes; }

void ShowPlainMessage(const std::string& text)
{
    Boxes().Show(MessageKind::Plain, ProductName, text);
}

void ErrorBox(const std::string& text)
{
    Boxes().Show(MessageKind::Error, "Error", text);
}

void InformationBox(const std::string& text)
{
    Boxes().Show(MessageKind::Information, "Information", text);
}

void WarningBox(const std::string& text)
{
    Boxes().Show(MessageKind::Warning, "Warning", text);
}

void ErrorBox2(const std::string& first, const std::string& second)
{
    ErrorBox(first + "\n\n" + second + "\n");
}

void ErrorBoxRes(int a, int b)
{
    ErrorBox2(LoadStr(a), LoadStr(b));
}

void ErrorBoxResNext(int id)
{
    // Relies on the two texts having neighbouring ids in the string table.
    ErrorBoxRes(id, id + 1);
}

void InfoBoxRes(int id)
{
    InformationBox(LoadStr(id));
}

void WarningBoxRes2(int id1, int id2)
{
    Boxes().Show(MessageKind::Warning, "Warning", LoadStr(id1) + LoadStr(id2));
}

int AskQuestion(const std::string& caption, const std::string& text, QuestionButtons buttons, int defaultResult)
{
    return Boxes().Ask(caption, text, buttons, defaultResult);
}

bool InputQuery(const std::string& caption, const std::string& prompt, std::string& text)
{
    return Boxes().InputQuery(caption, prompt, text);
}

bool InputNumber(const std::string& caption, const std::string& prompt, const std::string& defaultText, int& value)
{
    for (;;) {
        // Each round starts from the default again, so a rejected entry is not offered back.
        std::string text = defaultText;
        if (!InputQuery(caption, prompt, text))
            return false;
        int number = 0;
        if (ParseWholeNumber(text, number)) {
            value = number;
            return true;
        }
    }
}

// ---------------------------------------------------------------------------

void WarningSet::set(std::size_t id)
{
    // Indexing a vector<bool> does not check the range, so the set grows first: id 2000 takes a
    // set of 2000 to 2001.
    if (id >= bits_.size())
        bits_.resize(id + 1, false);
    bits_[id] = true;
}

void WarningSet::clear()
{
    bits_.assign(bits_.size(), false);
}

std::vector<std::size_t> WarningSet::members() const
{
    std::vector<std::size_t> ids;
    for (std::size_t i = 0; i < bits_.size(); ++i)
        if (bits_[i])
            ids.push_back(i);
    return ids;
}

int ShowWarningOnce(int id, std::int32_t level, bool withCancel)
{
    return WarnOnce(id, level, withCancel, "Warning", LoadStr(id));
}

int ShowWarningOnce2(int id, std::int32_t level, bool withCancel)
{
    return WarnOnce(id, level, withCancel, "Information", LoadStr(id));
}

int ShowWarningOnce2(int id, const std::string& text, std::int32_t level, bool withCancel)
{
    return WarnOnce(id, level, withCancel, "Information", text);
}

void ParseWarningList(const std::string& text, WarningSet& set)
{
    // "07B0C8" sets 123 and 200. The step is 3 even after a bad group, so later groups stay
    // aligned. Bits are only added, never cleared.
    for (std::size_t i = 0; i + 3 <= text.size(); i += 3) {
        int a = TryHexDigitValue(text[i]), b = TryHexDigitValue(text[i + 1]), c = TryHexDigitValue(text[i + 2]);
        if (a >= 0 && b >= 0 && c >= 0)
            set.set(std::size_t(a * 256 + b * 16 + c));
    }
}

std::vector<std::string> WarningListTexts(const WarningSet& set)
{
    std::vector<std::string> texts(std::size(WarningListNames));
    std::size_t current = 0;
    for (std::size_t id : set.members()) {
        // The ids ascend, so all that follow are too large as well.
        if (id > 0xFFF)
            break;
        // The length is tested before appending: 219 characters still take another id and make
        // 222, and the next id moves on to the following text. Stopping when current reaches the
        // count keeps the index below in range.
        if (texts[current].size() > 220 && ++current == texts.size())
            break;
        // Three digits and the closing zero; the limit of $FFF above makes them fit. 123 becomes
        // "07B".
        char digits[4];
        std::snprintf(digits, sizeof digits, "%03zX", id);
        texts[current] += digits;
    }
    return texts;
}

void ReadCancelledWarnings(WarningSet& set)
{
    // A fresh set is needed because parsing only adds bits; it also brings the size back to
    // InitialSize.
    set = WarningSet();
    for (const char* name : WarningListNames)
        ParseWarningList(ReadSettingString("User", name, ""), set);
}

void WriteCancelledWarnings(const WarningSet& set)
{
    std::vector<std::string> texts = WarningListTexts(set);
    // Empty texts are written too, so a list that has shrunk also replaces the later names.
    for (std::size_t i = 0; i < texts.size(); ++i)
        WriteSettingString("User", WarningListNames[i], texts[i]);
}

// ---------------------------------------------------------------------------

void ShowNotice(const std::string& message, const std::string& activity)
{
    Boxes().Notice(message, activity);
}

std::unique_ptr<ProgressBox> OpenProgressBox(ProgressKind kind, const std::string& caption)
{
    // With nothing installed this is a SilentProgress rather than null, so the work can poll it as
    // usual.
    return Boxes().OpenProgress(kind, caption);
}

void ShowProblemList(const std::vector<std::string>& problems)
{
    Boxes().ProblemList(problems);
}
