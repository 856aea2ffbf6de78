#pragma once

// How the model speaks to the user. Every error, warning and notice goes
// through one installed MessageBoxes: the program installs its windows, tests
// and scvtool install a RecordingMessageBoxes (model/recording_boxes.h). With
// nothing installed, texts go to the standard error stream and every question
// takes its default answer.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct ProgramOptions;

// The answers of modal boxes, with the values the program has always used.
enum ModalResult : int { mrNone = 0, mrOK = 1, mrCancel = 2, mrAbort = 3, mrYes = 6, mrNo = 7 };

enum class MessageKind {
    Plain,        // no icon, the product name as caption
    Error,
    Information,
    Warning,
    Question,
    WarnOnce,     // the box that the user can switch off
    Input,        // a one-line text query
    Notice,       // the small self-closing information window
    Progress,
    ProblemList,
};

// YesDontCloseNo: the close question, Yes, No and a Cancel that reads
// "Don't close". The ...Abort sets end in an Abort button (mrAbort).
enum class QuestionButtons { OKCancel, YesNo, YesNoCancel, YesDontCloseNo, OKAbort, YesAbort, YesNoAbort };

// The warn-once box: the text of a string-table id, OK and optionally
// Cancel, and the "don't show again" check box.
struct WarnOnceRequest {
    int id = 0;
    std::string caption;
    std::string text;
    bool withCancel = false;
};

struct WarnOnceAnswer {
    int result = mrOK;
    bool dontShowAgain = false;   // the check box was ticked as the box closed
};

enum class ProgressKind {
    Printing,   // message, gauge and Cancel
    Checking,   // text, detail line, gauge and "Abort!"
};

// A progress window open for one piece of work. The work polls Cancelled()
// between steps; the window closes when the box is destroyed.
class ProgressBox {
public:
    virtual ~ProgressBox() = default;
    virtual void SetText(const std::string& text) = 0;
    virtual void SetDetail(const std::string& text) = 0;
    // 0 to 100.
    virtual void SetPercent(int percent) = 0;
    // True once the user pressed Cancel (or "Abort!").
    virtual bool Cancelled() = 0;
    virtual void SetCancelled(bool cancelled) = 0;
    virtual void EnableCancel(bool enabled) = 0;

    // The gauge at fraction x 100, rounded.
    void SetProgress(double fraction);
};

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // A modal box with an OK button (Plain, Error, Information or Warning).
    virtual void Show(MessageKind kind, const std::string& caption, const std::string& text) = 0;
    // A modal question; answers the ModalResult of the button pressed.
    virtual int Ask(const std::string& caption, const std::string& text, QuestionButtons buttons,
                    int defaultResult) = 0;
    virtual WarnOnceAnswer WarnOnce(const WarnOnceRequest& request) = 0;
    // Asks for a line of text, preset with text; false when cancelled (text
    // is then left as it was).
    virtual bool InputQuery(const std::string& caption, const std::string& prompt, std::string& text) = 0;
    // The small modeless information window: a message and an activity
    // line. An activity beginning with "OK" shows a tick and closes the
    // window after two seconds; any other stays until a key or a close.
    virtual void Notice(const std::string& message, const std::string& activity) = 0;
    virtual std::unique_ptr<ProgressBox> OpenProgress(ProgressKind kind, const std::string& caption) = 0;
    virtual void ProblemList(const std::vector<std::string>& problems) = 0;

    // The options warn-once boxes go by: the user's level and which warnings
    // are switched off (and where a ticked box switches one off). The frame points its boxes
    // at its settings once it has read them, a recorder starts with options
    // of its own; with none, warn-once boxes are not shown.
    ProgramOptions* WarnOnceOptions() const { return warnOnceOptions_; }
    void SetWarnOnceOptions(ProgramOptions* options) { warnOnceOptions_ = options; }

private:
    ProgramOptions* warnOnceOptions_ = nullptr;
};

void SetMessageBoxes(MessageBoxes* boxes);
MessageBoxes* GetMessageBoxes();

// The caption of plain boxes and of the print progress box.
inline constexpr const char* ProductName = "Scorvane";

void ShowPlainMessage(const std::string& text);
void ErrorBox(const std::string& text);
void InformationBox(const std::string& text);
// A box captioned "Warning".
void WarningBox(const std::string& text);

// An error box of the first text, an empty line, the second text and a line
// break.
void ErrorBox2(const std::string& first, const std::string& second);
// ErrorBox2 of the string-table texts a and b.
void ErrorBoxRes(int a, int b);
// ErrorBox2 of the texts id and id + 1.
void ErrorBoxResNext(int id);
void InfoBoxRes(int id);
// A box captioned "Warning": text id1 followed directly by text id2.
void WarningBoxRes2(int id1, int id2);

int AskQuestion(const std::string& caption, const std::string& text, QuestionButtons buttons,
                int defaultResult);
bool InputQuery(const std::string& caption, const std::string& prompt, std::string& text);

// Asks for a whole number, asking again (from the default text) until the
// answer is one. False when cancelled; value is then unchanged.
bool InputNumber(const std::string& caption, const std::string& prompt, const std::string& defaultText,
                 int& value);

// ---------------------------------------------------------------------------
// Warnings the user can switch off

// Competence levels of warnings: a warning is shown only to users below its
// level (ProgramOptions::UserLevel 1 beginner .. 4 advanced without tooltips).
inline constexpr std::int32_t WarnBeginnerAndStandard = 3;
inline constexpr std::int32_t WarnAllButLevel4 = 4;
inline constexpr std::int32_t WarnEveryone = 0x7FFFFFFF;

// The string-table ids of switched-off warnings. Setting an id beyond the
// size grows the set to hold it.
class WarningSet {
public:
    static constexpr std::size_t InitialSize = 2000;

    WarningSet() : WarningSet(InitialSize) {}
    explicit WarningSet(std::size_t size) : bits_(size, false) {}
    std::size_t size() const { return bits_.size(); }
    bool test(std::size_t id) const { return id < bits_.size() && bits_[id]; }
    void set(std::size_t id);
    // Every warning reinstated; the size stays.
    void clear();
    // The ids that are set, in ascending order.
    std::vector<std::size_t> members() const;

private:
    std::vector<bool> bits_;
};

// The warn-once box captioned "Warning" (ShowWarningOnce) or "Information"
// (ShowWarningOnce2) with text id. Skipped, answering mrOK, for users at or
// above the level and for switched-off warnings; otherwise answers the
// button pressed, and a ticked check box switches the warning off (telling
// the user how to bring it back). The user's level and the switched-off
// warnings are those of the installed boxes' WarnOnceOptions.
int ShowWarningOnce(int id, std::int32_t level, bool withCancel);
int ShowWarningOnce2(int id, std::int32_t level, bool withCancel);
// The same box saying text instead of the words of id (which still switches
// it off).
int ShowWarningOnce2(int id, const std::string& text, std::int32_t level, bool withCancel);

// The stored list of switched-off warnings: three hexadecimal digits per id,
// no separators. Reading sets the bit of every whole group of three hex
// digits; a shorter remainder or a group that is not hex is passed over.
void ParseWarningList(const std::string& text, WarningSet& set);
// The ids in ascending order as up to three stored texts, each ended once
// it is longer than 220 characters (74 ids). Ids above $FFF do not fit in
// three digits and are left out, as are ids beyond the third text.
std::vector<std::string> WarningListTexts(const WarningSet& set);

// The frame's start and close: the switched-off warnings from the settings
// User/Boring1 to Boring3 (replacing those of the set), and back there.
void ReadCancelledWarnings(WarningSet& set);
void WriteCancelledWarnings(const WarningSet& set);

// ---------------------------------------------------------------------------
// Other windows

// The small information window; the score writer's "saved" notices pass
// the activity "OK" so that the window closes by itself.
void ShowNotice(const std::string& message, const std::string& activity);
std::unique_ptr<ProgressBox> OpenProgressBox(ProgressKind kind, const std::string& caption);
void ShowProblemList(const std::vector<std::string>& problems);
