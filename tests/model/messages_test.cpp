/*
 * Exercises the message boxes and what hangs on them: warnings a user can switch off, the lists
 * they are saved in, the string table, prompts, debug options and the programmer's report. A
 * RecordingMessageBoxes object stands in for the screen: while it lives, box functions record
 * their texts in it and take their results from its queue of answers. An empty queue gives the
 * default result, so tests queue answers before the call they are meant for and compare the
 * recorded messages afterwards. Tests that touch settings or the ini file write them first and
 * remove them at the end.
 */
#include "model/debug_options.h"
#include "model/messages.h"
#include "model/program_settings.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "model/settings.h"
#include "model/strings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

// The settings tests share this key, so each closes and erases it when done; values left behind
// would show up in the next one.
const char* const TestSettingsKey = "\\Software\\Quorvan Software\\Messages test";

// Recorded boxes.
class Messages : public testing::Test {
protected:
    // Must stay declared before the reference below, which is bound through it when the fixture is
    // built.
    RecordingMessageBoxes boxes;
    // The warnings switched off in the recorder's own options.
    WarningSet& cancelled = boxes.WarnOnceOptions()->CancelledWarnings;
};

// Keeps empty parts: two separators in a row give an empty string between them, and an empty text
// gives one empty part. The report test relies on this to count its blank lines.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts(1);
    for (char c : text)
        if (c == separator)
            parts.emplace_back();
        else
            parts.back() += c;
    return parts;
}

} // namespace

TEST_F(Messages, WarnOnceIsShownOnlyBelowItsLevelAndWhileNotSwitchedOff)
{
    struct Case {
        const char* what;
        int userLevel;
        std::int32_t level;
        bool switchedOff;
        bool setExists;
        bool shown;
    };
    // A warning is shown while the user level is below the warning's own: at level 3, users 1 and
    // 2 see it and user 3 does not. The last two rows show that a low user level is not enough by
    // itself.
    const Case cases[] = {
        {"beginner, level 3", 1, WarnBeginnerAndStandard, false, true, true},
        {"standard, level 3", 2, WarnBeginnerAndStandard, false, true, true},
        {"advanced, level 3", 3, WarnBeginnerAndStandard, false, true, false},
        {"advanced without tooltips, level 3", 4, WarnBeginnerAndStandard, false, true, false},
        {"advanced, level 4", 3, WarnAllButLevel4, false, true, true},
        {"advanced without tooltips, level 4", 4, WarnAllButLevel4, false, true, false},
        {"advanced without tooltips, everyone", 4, WarnEveryone, false, true, true},
        {"switched off", 1, WarnEveryone, true, true, false},
        {"no set before the frame's activation", 1, WarnEveryone, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets its own recorder, so a warning switched off in one row cannot hide the box
        // in the next. It takes over from the fixture's recorder until the end of the row.
        RecordingMessageBoxes local;
        local.WarnOnceOptions()->UserLevel = std::uint8_t(c.userLevel);
        if (c.switchedOff)
            local.WarnOnceOptions()->CancelledWarnings.set(713);
        // Comes after the level and the switched-off bit, since both are set through the options
        // that this call takes away.
        if (!c.setExists)
            local.SetWarnOnceOptions(nullptr);
        // Cancel differs from the mrOK that a skipped warning returns, so the result alone tells
        // whether the queued answer was used.
        local.Answer(mrCancel);

        int result = ShowWarningOnce(713, c.level, true);

        if (c.shown) {
            EXPECT_EQ(result, mrCancel);
            EXPECT_EQ(local.messages(), (std::vector<RecordedMessage>{
                                            {MessageKind::WarnOnce, "Warning",
                                             "I am about to delete this complete stave!\nPlease confirm.", ""}}));
        } else {
            // A skipped confirmation counts as confirmed.
            EXPECT_EQ(result, mrOK);
            EXPECT_TRUE(local.messages().empty());
            // The queued Cancel is still waiting, which proves that no box took it.
            EXPECT_EQ(local.pendingAnswers(), 1u);
        }
    }
}

TEST_F(Messages, TickedBoxSwitchesTheWarningOffWhicheverButtonClosedIt)
{
    boxes.WarnOnceOptions()->UserLevel = 1;
    // The second argument ticks the "don't show again" box. Cancel is chosen here because the tick
    // has to count even when the user refuses.
    boxes.Answer(mrCancel, true);
    EXPECT_EQ(ShowWarningOnce(1086, WarnBeginnerAndStandard, true), mrCancel);
    EXPECT_TRUE(cancelled.test(1086));
    // The order matters: the warning comes first, then the notice that tells how to get it back.
    const std::vector<RecordedMessage> expected = {
        {MessageKind::WarnOnce, "Warning", "I am about to delete this complete system!\nPlease confirm.", ""},
        {MessageKind::Notice, "Information",
         "You have chosen not to see this message again.\n\nBut you can resurrect it with Options | Reinstate "
         "warnings.",
         "OK"},
    };
    EXPECT_EQ(boxes.messages(), expected);

    // Switched off: not shown, answered OK, whatever is queued.
    boxes.clear();
    // This answer outlasts the next call, which shows no box. The first call after reinstating
    // takes it and returns mrCancel; the second finds the queue empty and returns the default
    // mrOK.
    boxes.Answer(mrCancel);
    EXPECT_EQ(ShowWarningOnce(1086, WarnBeginnerAndStandard, true), mrOK);
    EXPECT_TRUE(boxes.messages().empty());

    // Reinstated: shown again; OK with the box left unticked changes nothing.
    cancelled.clear();
    EXPECT_EQ(ShowWarningOnce(1086, WarnBeginnerAndStandard, true), mrCancel);
    EXPECT_EQ(ShowWarningOnce(1086, WarnBeginnerAndStandard, true), mrOK);
    EXPECT_EQ(boxes.texts(MessageKind::WarnOnce).size(), 2u);
    EXPECT_FALSE(cancelled.test(1086));
    EXPECT_TRUE(boxes.texts(MessageKind::Information).empty());
}

TEST_F(Messages, WarningBeyondTheSetGrowsItOnceSwitchedOff)
{
    // The highest user level used in these tests, so the warning appears only because it is meant
    // for everyone.
    boxes.WarnOnceOptions()->UserLevel = 4;
    const std::string abcParts = "There are 'Parts' (P:) fields in this ABC file. This version of Scorvane does not "
                                 "support Parts.";
    ASSERT_EQ(cancelled.size(), 2000u);

    // Nothing is queued, so the box closes with OK and no tick. Merely showing a warning with a
    // high number leaves the set at its first size.
    EXPECT_EQ(ShowWarningOnce2(10811, WarnEveryone, false), mrOK);
    EXPECT_EQ(cancelled.size(), 2000u);
    boxes.Answer(mrOK, true);
    EXPECT_EQ(ShowWarningOnce2(10811, WarnEveryone, false), mrOK);
    // Grown just far enough to hold the id: 10811 + 1. The ids passed over on the way stay off, as
    // 10810 shows.
    EXPECT_EQ(cancelled.size(), 10812u);
    EXPECT_TRUE(cancelled.test(10811));
    EXPECT_FALSE(cancelled.test(10810));
    // Now switched off, so it adds no third text to the two compared below.
    EXPECT_EQ(ShowWarningOnce2(10811, WarnEveryone, false), mrOK);

    ASSERT_EQ(boxes.texts(MessageKind::WarnOnce), (std::vector<std::string>{abcParts, abcParts}));
    EXPECT_EQ(boxes.messages()[0].caption, "Information");

    // Reinstating keeps the grown size.
    cancelled.clear();
    EXPECT_EQ(cancelled.size(), 10812u);
    EXPECT_TRUE(cancelled.members().empty());
}

TEST(StringTable, TextsAreWholeAndMissingIdsEmpty)
{
    // The part wizard's hint runs past 255 characters and keeps its end.
    const std::string hint = LoadStr(3004);
    EXPECT_GT(hint.size(), 255u);
    EXPECT_TRUE(hint.ends_with("wizard to rename them!")) << hint;
    EXPECT_EQ(LoadStr(818), "Score saved as %s");
    // An id without a text, negative or too large, gives an empty string and no failure.
    EXPECT_EQ(LoadStr(-1), "");
    EXPECT_EQ(LoadStr(99999), "");
}

TEST(WarningList, ReadsWholeGroupsOfThreeHexDigits)
{
    struct Case {
        const char* text;
        std::vector<std::size_t> ids;
    };
    // Three hex digits make one id, in either case: 42B is 4*256 + 2*16 + 11 = 1067. 7CF is 1999,
    // the last id that fits the first size of 2000.
    const Case cases[] = {
        {"", {}},
        {"42B", {1067}},
        {"00A42b", {10, 1067}},
        {"42B0", {1067}},         // a shorter remainder is passed over
        {"42B0A", {1067}},
        {"XYZ2C8", {712}},        // so is a group that is not hex
        {"7CF", {1999}},
        {"FFF", {4095}},          // beyond the first size: the set grows
    };
    for (const Case& c : cases) {
        // A fresh set for each row, because parsing adds to what the set already holds.
        WarningSet set;
        ParseWarningList(c.text, set);
        EXPECT_EQ(set.members(), c.ids) << '"' << c.text << '"';
    }
}

TEST(WarningList, WritesThreeTextsOf74IdsAtMost)
{
    WarningSet set;
    // There are three texts even for an empty set, one for each settings value they are stored in.
    EXPECT_EQ(WarningListTexts(set), (std::vector<std::string>{"", "", ""}));

    // Set out of order on purpose: the text lists ids in ascending order, so 10 (00A) comes before
    // 1067 (42B).
    set.set(1067);
    set.set(10);
    // 10811 is 2A3B in hex. Three digits end at FFF, or 4095, so the id is left out of the text
    // and not cut short.
    set.set(10811);   // does not fit in three digits
    EXPECT_EQ(WarningListTexts(set), (std::vector<std::string>{"00A42B", "", ""}));

    // 230 ids: 74 in each text, the last 8 do not fit.
    WarningSet many;
    // Ids 100 to 329. Three texts of 74 hold 222 of them, 100 to 321, and 322 to 329 are dropped.
    for (std::size_t id = 100; id < 330; ++id)
        many.set(id);
    const std::vector<std::string> texts = WarningListTexts(many);
    ASSERT_EQ(texts.size(), 3u);
    // 74 ids of three digits each make 222 characters.
    for (const std::string& text : texts)
        EXPECT_EQ(text.size(), 222u);
    // 064 and 065 are ids 100 and 101. The second text starts 74 ids later, at 174, and offset 219
    // is where the last group of a full text begins.
    EXPECT_EQ(texts[0].substr(0, 6), "064065");
    EXPECT_EQ(texts[1].substr(0, 3), "0AE");   // id 174
    EXPECT_EQ(texts[2].substr(219), "141");    // id 321

    // The three texts are parsed into one set, each adding its ids, which gives back what was
    // written except the eight that did not fit.
    WarningSet back;
    for (const std::string& text : texts)
        ParseWarningList(text, back);
    std::vector<std::size_t> expected;
    for (std::size_t id = 100; id < 322; ++id)
        expected.push_back(id);
    EXPECT_EQ(back.members(), expected);
}

TEST(WarningList, FrameKeepsTheSwitchedOffWarningsInItsSettings)
{
    OpenSettings(TestSettingsKey, 0);
    // Only the second of the three values is filled, so the read has to look beyond the first and
    // cope with absent ones.
    WriteSettingString("User", "Boring2", "42B");
    WarningSet cancelled;
    // Has to be gone after the read: reading replaces the contents of the set, unlike
    // ParseWarningList, which adds to them.
    cancelled.set(5);
    ReadCancelledWarnings(cancelled);
    EXPECT_EQ(cancelled.members(), (std::vector<std::size_t>{1067}));

    cancelled.set(1106);
    cancelled.set(214);
    WriteCancelledWarnings(cancelled);
    // 214, 1067 and 1106 are 0D6, 42B and 452, and all fit in the first value. The old 42B in the
    // second must be overwritten with an empty text, or it would be read back later even once
    // reinstated. The "?" default tells an empty value from a missing one.
    EXPECT_EQ(ReadSettingString("User", "Boring1", "?"), "0D642B452");
    EXPECT_EQ(ReadSettingString("User", "Boring2", "?"), "");
    EXPECT_EQ(ReadSettingString("User", "Boring3", "?"), "");

    WarningSet again;
    ReadCancelledWarnings(again);
    EXPECT_EQ(again.members(), (std::vector<std::size_t>{214, 1067, 1106}));
    EXPECT_EQ(again.size(), 2000u);
    CloseSettings();
    EraseAllSettings(TestSettingsKey);
}

TEST_F(Messages, ErrorAndWarningBoxesJoinTheirTexts)
{
    // Takes the given id and the one after it. The error boxes put a blank line between their two
    // texts and a line break at the end; WarningBoxRes2 joins its two with nothing between, hence
    // "saved.Undo" below.
    ErrorBoxResNext(1092);
    ErrorBox2("First", "Second");
    WarningBoxRes2(957, 981);
    InfoBoxRes(12345);   // no such text: an empty message
    const std::vector<RecordedMessage> expected = {
        {MessageKind::Error, "Error", LoadStr(1092) + "\n\n" + LoadStr(1093) + "\n", ""},
        {MessageKind::Error, "Error", "First\n\nSecond\n", ""},
        {MessageKind::Warning, "Warning", "No favourite font chosen. Not saved.Undo depth exceeded. Cannot undo.", ""},
        {MessageKind::Information, "Information", "", ""},
    };
    EXPECT_EQ(boxes.messages(), expected);
}

TEST_F(Messages, StringTableHoldsBothWordings)
{
    EXPECT_EQ(LoadStr(818), "Score saved as %s");
    EXPECT_EQ(LoadStr(1058), "Selecting is not allowed at the moment because editing of objects is not allowed. To "
                             "allow editing press F10, or press the \"Padlock\" shortcut or choose Mode | Unlock for "
                             "editing from the menu.");
    EXPECT_EQ(LoadStr(0), "");
    // The last argument picks between the two ids: 0 takes the first, with the "stave" wording,
    // and 1 the second, with "staff".
    EXPECT_EQ(LoadStr(TermId(1092, 1093, 0)), "Warning: current stave is not top of system. On playback only tempo "
                                           "markings for top stave are used.");
    EXPECT_EQ(LoadStr(TermId(1092, 1093, 1)), "Warning: current staff is not top of system. On playback only tempo "
                                           "markings for top staff are used.");
}

TEST_F(Messages, InputNumberAsksAgainFromTheDefaultUntilAWholeNumber)
{
    int value = 7;
    // "12a" is refused as a whole, not read as 12, while the leading blank and the sign of " -12"
    // are accepted.
    boxes.AnswerText("12a").AnswerText(" -12");
    EXPECT_TRUE(InputNumber("Bars", "How many?", "4", value));
    EXPECT_EQ(value, -12);
    // The second prompt offers "4" again, not the refused "12a".
    const std::vector<RecordedMessage> expected = {
        {MessageKind::Input, "Bars", "How many?", "4"},
        {MessageKind::Input, "Bars", "How many?", "4"},
    };
    EXPECT_EQ(boxes.messages(), expected);

    // A refused text followed by Cancel: the call fails and the number from the earlier prompt
    // stays as it was.
    boxes.AnswerText("x").Answer(mrCancel);
    EXPECT_FALSE(InputNumber("Bars", "How many?", "4", value));
    EXPECT_EQ(value, -12);

    // Unanswered, the preset text is taken.
    EXPECT_TRUE(InputNumber("Bars", "How many?", "4", value));
    EXPECT_EQ(value, 4);
}

TEST_F(Messages, RecorderAnswersInQueueOrderThenWithTheDefault)
{
    // Buttons and typed texts wait in one queue and are used strictly in this order, whichever
    // kind of box asks.
    boxes.Answer(mrNo).Answer(mrCancel).AnswerText("typed");
    ShowPlainMessage("Plain boxes take no answer");
    EXPECT_EQ(AskQuestion("Question", "Go on?", QuestionButtons::YesNo, mrYes), mrNo);
    EXPECT_EQ(AskQuestion("Question", "Really?", QuestionButtons::YesNoCancel, mrYes), mrCancel);
    std::string text = "preset";
    EXPECT_TRUE(InputQuery("Name", "Enter a name", text));
    EXPECT_EQ(text, "typed");
    EXPECT_EQ(boxes.pendingAnswers(), 0u);

    // The queue is empty from here on, so the question returns the default passed as its last
    // argument and the input box keeps the text it was given.
    EXPECT_EQ(AskQuestion("Question", "Once more?", QuestionButtons::OKCancel, mrOK), mrOK);
    EXPECT_TRUE(InputQuery("Name", "Enter a name", text));
    EXPECT_EQ(text, "typed");
    boxes.Answer(mrCancel);
    EXPECT_FALSE(InputQuery("Name", "Enter a name", text));
    EXPECT_EQ(text, "typed");

    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"Plain boxes take no answer", "Go on?", "Really?",
                                                        "Enter a name", "Once more?", "Enter a name",
                                                        "Enter a name"}));
    EXPECT_EQ(boxes.texts(MessageKind::Question).size(), 3u);
}

TEST_F(Messages, RecorderKeepsNoticesProgressAndProblems)
{
    ShowNotice("Score saved as a.scv", "OK");
    ShowProblemList({"Bar 3 is short", "Bar 9 is long"});
    // Counts the calls of Cancelled(): the first two return false and the third true.
    boxes.CancelProgressAfter(3);
    {
        // Opening the box records a message with an empty text and SetText records another;
        // SetProgress changes only lastPercent, so two entries are expected below.
        auto progress = OpenProgressBox(ProgressKind::Printing, "Printing");
        progress->SetText("Page 1");
        // 12.5 percent becomes 12 and 13.5 becomes 14: a half is rounded to the even number, so
        // plain rounding up would fail here.
        progress->SetProgress(0.125);
        EXPECT_EQ(boxes.lastPercent(), 12);
        progress->SetProgress(0.135);
        EXPECT_EQ(boxes.lastPercent(), 14);
        EXPECT_FALSE(progress->Cancelled());
        EXPECT_FALSE(progress->Cancelled());
        EXPECT_TRUE(progress->Cancelled());
    }
    const std::vector<RecordedMessage> expected = {
        {MessageKind::Notice, "Information", "Score saved as a.scv", "OK"},
        {MessageKind::ProblemList, "Possible problems", "Bar 3 is short\nBar 9 is long", ""},
        {MessageKind::Progress, "Printing", "", ""},
        {MessageKind::Progress, "Printing", "Page 1", ""},
    };
    EXPECT_EQ(boxes.messages(), expected);
}

TEST(RecordingMessageBoxes, PutsBackWhatItFound)
{
    RecordingMessageBoxes outer;
    outer.WarnOnceOptions()->CancelledWarnings.set(5);
    {
        // Becomes the current recorder on construction and hands back to the outer one when the
        // block ends, so recorders must be destroyed in reverse order of creation.
        RecordingMessageBoxes inner;
        EXPECT_EQ(GetMessageBoxes(), &inner);
        EXPECT_FALSE(inner.WarnOnceOptions()->CancelledWarnings.test(5))
            << "each recorder starts with nothing switched off";
        // Goes to the inner recorder alone; the outer one must still be empty at the end.
        ShowPlainMessage("inner");
    }
    EXPECT_EQ(GetMessageBoxes(), &outer);
    EXPECT_TRUE(outer.WarnOnceOptions()->CancelledWarnings.test(5));
    EXPECT_TRUE(outer.messages().empty());
}

TEST_F(Messages, DebugOptionsPromptReplacesTheOptionsFromTheAnswer)
{
    struct Case {
        const char* before;
        std::optional<std::string> answer;   // nullopt: cancelled
        const char* after;
        bool memoryTimer;
    };
    // Options come out in capitals and in character order, digits before letters: "l9x" gives
    // "9LX". Blanks and control characters, 7F among them, are dropped. An empty answer clears the
    // options, whereas Cancel keeps them.
    const Case cases[] = {
        {"", "l9x", "9LX", true},
        {"9LX", "", "", false},
        {"A", "b c", "BC", false},              // the blank is passed over
        {"2H", std::nullopt, "2H", false},      // cancelled: unchanged
        {"", "!~\x7f\x1f", "!~", false},
    };
    ProgramOptions options;
    for (const Case& c : cases) {
        // One options object serves all rows, so its starting text is set again each time.
        SetDebugOptionsText(options, c.before);
        boxes.clear();
        if (c.answer)
            boxes.AnswerText(*c.answer);
        else
            boxes.Answer(mrCancel);
        // The result follows the options as they stand after the prompt: the second row starts
        // with "9LX" but is emptied, and returns false.
        EXPECT_EQ(DebugOptionsPrompt(options), c.memoryTimer) << c.before;
        EXPECT_EQ(DebugOptionsText(options), c.after) << c.before;
        EXPECT_EQ(boxes.messages(), (std::vector<RecordedMessage>{{MessageKind::Input,
                                                                   "Warning: debug options - enter here at your risk!",
                                                                   "Enter the code from Quorvan Software", c.before}}));
    }
    SetDebugOptionsText(options, "l");
    // Stored as a capital, and the lookup does not convert its argument, so asking for the small
    // letter finds nothing.
    EXPECT_TRUE(options.DebugOption('L'));
    EXPECT_FALSE(options.DebugOption('l'));
}

TEST_F(Messages, DebugOptionsComeFromTheSettingsAndTheDebugIni)
{
    OpenSettings(TestSettingsKey, 0);
    WriteSettingString("Debug", "Options", "h2 g");
    ProgramOptions options;
    ReadDebugOptions(options);
    EXPECT_EQ(DebugOptionsText(options), "2GH");
    CloseSettings();
    EraseAllSettings(TestSettingsKey);

    const std::filesystem::path ini = GetIniFileName();
    std::filesystem::create_directories(ini.parent_path());
    // With no ini file there are no options and no error; this needs the file to be absent when
    // the test starts.
    EXPECT_EQ(IniDebugOptions(), "");
    {
        // The inner block closes the stream, so the text is on disk before it is read.
        std::ofstream out(ini);
        // Options under [Other] must be ignored. Under [debug], the blanks and carriage returns
        // around name and value are dropped, so "3l" is read and turned into "3L".
        out << "[Other]\nOptions=zz\n\n[debug]\r\n options = 3l \r\n";
    }
    EXPECT_EQ(IniDebugOptions(), "3L");
    std::filesystem::remove(ini);
}

TEST_F(Messages, ProgrammerInfoListsTheBuildAndTheScreen)
{
    Score score;
    // Screen, window and build figures are passed in and not measured, so the report reads the
    // same on every machine.
    ProgrammerInfoValues values;
    values.versionText = "6.0";
    values.version = {6, 0, 0, 1};
    values.buildDate = "Jan  2 2025";
    values.screenPixelsPerInch = 96;
    values.screenWidth = 1920;
    values.screenHeight = 1080;
    values.mainSize = {1024, 768};
    values.mainClientSize = {1020, 700};
    values.screenBitsPerPixel = 24;
    values.backupIntervalMs = 600000;
    score.ScoreSettings.savedText = true;

    ProgrammerInfo(score, values);

    ASSERT_EQ(boxes.messages().size(), 1u);
    EXPECT_EQ(boxes.messages()[0].kind, MessageKind::Plain);
    const std::vector<std::string> lines = Split(boxes.messages()[0].text, '\r');
    // Stops the test if the count is wrong, because the checks below index straight into the
    // lines.
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0], "Version 6.0 (6.0.0.1)");
    EXPECT_EQ(lines[1], "File version 601:1");
    EXPECT_EQ(lines[2], "Compiled: Jan  2 2025");
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], "256 symbols");
    // Taken from sizeof, so the check keeps up when the record changes. The stave's size is tested
    // only by its frame and its thousands comma.
    EXPECT_EQ(lines[5], "Each object = " + std::to_string(sizeof(TScoreObject)) + " bytes");
    EXPECT_EQ(lines[6].substr(0, 14), "Each  stave = ");
    EXPECT_NE(lines[6].find(','), std::string::npos) << "a stave record is thousands of bytes";
    EXPECT_EQ(lines[6].substr(lines[6].size() - 7), " bytes.");
    EXPECT_EQ(lines[8], "Screen ppi=96 and is 1920x1080");
    EXPECT_EQ(lines[10], "Main = (1024,768)");
    EXPECT_EQ(lines[11], "Main.client = (1020,700)");
    EXPECT_EQ(lines[12], "Bits ppx = 24");
    EXPECT_EQ(lines[13], "Backup=600000");
}
