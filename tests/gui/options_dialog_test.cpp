/*
 * Checks that the options dialog carries settings from the store to its controls and back, and
 * that OK reaches the open score and the running program. Most tests follow one path: build a
 * dialog on a score, a session and frame settings, let FillOptionsDialog and Prepare load it,
 * change a control, then call ApplyOptionsDialog and look at what changed. A recording frame
 * stands in for the main window and notes which refreshes were asked for. Tests on a real score
 * window also check undo and the modified mark. The rest try single parts: the score options
 * frame, the interval box, the colour illustration and the buttons that act before OK.
 */
#include "gui/score_frame_fixture.h"

#include "dialogs/bagpipe_options_dialog.h"
#include "dialogs/options_dialog.h"
#include "dialogs/score_options_frame.h"
#include "model/frame.h"
#include "model/recording_boxes.h"
#include "model/frame_settings.h"
#include "model/settings.h"
#include "model/stave_scans.h"
#include "platform/files.h"
#include "widgets/dialog_look.h"
#include "widgets/radio_group.h"
#include "window/gui/file_commands.h"
#include "window/gui/options_command.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The frame as the options see it, with the settings it hands them: what
// they asked of it.
class RecordingOptionsFrame : public OptionsFrame {
public:
    // Keeps a reference to the caller's settings, not a copy, so what the dialog applies shows in
    // the caller's object, which must outlive this frame.
    explicit RecordingOptionsFrame(FrameSettings& settings) : settings(settings) {}
    FrameSettings& Settings() override { return settings; }
    // The requests are appended in the order they arrive and compared as a whole list, so an
    // extra, missing or reordered request fails a test.
    void UpdateMenuItems() override { calls.push_back("menus"); }
    void RecaptionPageTabs() override { calls.push_back("tabs"); }
    void LoadTutorialText() override { calls.push_back("tutorial"); }
    FrameSettings& settings;
    std::vector<std::string> calls;
};

// Looks a control up by its Qt object name and its widget class together, so one that kept its
// name but changed its class counts as missing too. The failure prints the name that was looked
// for.
template <typename T> T* Control(TOptionForm2& dialog, const char* name)
{
    T* control = dialog.findChild<T*>(name);
    EXPECT_TRUE(control) << name;
    return control;
}

bool Ticked(TOptionForm2& dialog, const char* name) { return Control<QCheckBox>(dialog, name)->isChecked(); }
void Tick(TOptionForm2& dialog, const char* name, bool on) { Control<QCheckBox>(dialog, name)->setChecked(on); }
int Number(TOptionForm2& dialog, const char* name) { return Control<QSpinBox>(dialog, name)->value(); }
void SetNumber(TOptionForm2& dialog, const char* name, int n) { Control<QSpinBox>(dialog, name)->setValue(n); }
int Item(TOptionForm2& dialog, const char* name) { return Control<TRadioGroup>(dialog, name)->ItemIndex(); }
// Clicks the radio button instead of setting the index, so that whatever the dialog attaches to a
// user's click runs as well. Items count from 0.
void ClickItem(TOptionForm2& dialog, const char* name, int item)
{
    Control<TRadioGroup>(dialog, name)->Button(item)->click();
}

} // namespace

// Each setting as the store holds it is shown on its control; the user's
// change goes back into the store's file in the store's own form.
TEST(OptionsDialog, EveryControlIsReadChangedAndWrittenBack)
{
    // One setting's round trip: the text put into the store, a check that the control shows it,
    // the user's change, and the text expected in the store afterwards.
    struct Case {
        const char* section;
        const char* name;
        const char* stored;
        std::function<bool(TOptionForm2&)> shows;
        std::function<void(TOptionForm2&)> change;
        const char* written;
    };
    using D = TOptionForm2;
    // Stored text and control value often differ in form. Level is stored from 1 but its items
    // count from 0, so "2" shows as item 1 and a click on item 3 writes "4". Units runs the other
    // way round: "1" is item 0 and item 1 writes "0". Screeninfo writes 255 for a ticked box, not
    // 1.
    const Case cases[] = {
        {"User", "Level", "2", [](D& d) { return Item(d, "rgUser") == 1; }, [](D& d) { ClickItem(d, "rgUser", 3); }, "4"},
        {"Options", "Backups", "1", [](D& d) { return Ticked(d, "cbBackup"); }, [](D& d) { Tick(d, "cbBackup", false); }, "0"},
        {"Options", "Autobackup", "1", [](D& d) { return Ticked(d, "cbAutobackup"); }, [](D& d) { Tick(d, "cbAutobackup", false); }, "0"},
        {"Options", "Backupinterval", "10", [](D& d) { return Number(d, "sebackupmins") == 10; }, [](D& d) { SetNumber(d, "sebackupmins", 3); }, "3"},
        {"Options", "Scrollbars", "0", [](D& d) { return !Ticked(d, "cbScrollbars"); }, [](D& d) { Tick(d, "cbScrollbars", true); }, "1"},
        {"Options", "Ruler", "0", [](D& d) { return !Ticked(d, "cbRulers"); }, [](D& d) { Tick(d, "cbRulers", true); }, "1"},
        {"Options", "Scrollspeed", "10", [](D& d) { return Number(d, "seScrollSpeed") == 10; }, [](D& d) { SetNumber(d, "seScrollSpeed", 25); }, "25"},
        {"Options", "Lock", "1", [](D& d) { return Ticked(d, "cbStartLocked"); }, [](D& d) { Tick(d, "cbStartLocked", false); }, "0"},
        // Shown inverted: "Without templates".
        {"Options", "Templates", "1", [](D& d) { return !Ticked(d, "cbNotemplates"); }, [](D& d) { Tick(d, "cbNotemplates", true); }, "0"},
        {"Options", "Screeninfo", "0", [](D& d) { return !Ticked(d, "cbAnnotation"); }, [](D& d) { Tick(d, "cbAnnotation", true); }, "255"},
        {"Options", "ABC", "0", [](D& d) { return !Ticked(d, "cbABC"); }, [](D& d) { Tick(d, "cbABC", true); }, "1"},
        {"Options", "CClef", "1", [](D& d) { return Ticked(d, "cbTenor"); }, [](D& d) { Tick(d, "cbTenor", false); }, "0"},
        {"Options", "3-Dot", "1", [](D& d) { return Ticked(d, "cbDot"); }, [](D& d) { Tick(d, "cbDot", false); }, "0"},
        {"Options", "Linewidth", "1", [](D& d) { return Number(d, "seLine") == 1; }, [](D& d) { SetNumber(d, "seLine", 4); }, "4"},
        {"Options", "Curvedepth", "2", [](D& d) { return Number(d, "seCurve") == 2; }, [](D& d) { SetNumber(d, "seCurve", 0); }, "0"},
        {"Options", "Hardspace", "1", [](D& d) { return Ticked(d, "cbhardspace"); }, [](D& d) { Tick(d, "cbhardspace", false); }, "0"},
        {"Options", "Units", "1", [](D& d) { return Item(d, "rgMeasure") == 0; }, [](D& d) { ClickItem(d, "rgMeasure", 1); }, "0"},
        {"Options", "Language", "0", [](D& d) { return Control<QRadioButton>(d, "rbUK")->isChecked(); },
         [](D& d) { Control<QRadioButton>(d, "rbUS")->click(); }, "1"},
        {"Options", "PrintAlgo2", "1", [](D& d) { return Ticked(d, "cbprintalgo2"); }, [](D& d) { Tick(d, "cbprintalgo2", false); }, "0"},
        {"Options", "DIB", "1", [](D& d) { return Ticked(d, "cbDIB"); }, [](D& d) { Tick(d, "cbDIB", false); }, "0"},
        {"Options", "PrinterResets", "0", [](D& d) { return !Ticked(d, "cbWithresets"); }, [](D& d) { Tick(d, "cbWithresets", true); }, "1"},
        {"Options", "Outlineblock", "1", [](D& d) { return Ticked(d, "cbBLockoutline"); }, [](D& d) { Tick(d, "cbBLockoutline", false); }, "0"},
        {"Options", "NaturalsInKeyChange", "1", [](D& d) { return Ticked(d, "cbwithnat"); }, [](D& d) { Tick(d, "cbwithnat", false); }, "0"},
        {"Options", "Cursorthickness", "2", [](D& d) { return Item(d, "rgcursorthick") == 1; }, [](D& d) { ClickItem(d, "rgcursorthick", 2); }, "3"},
        // The Colours page's shape is the one the user sees and sets.
        {"Options", "Cursortype", "0", [](D& d) { return Item(d, "rgcursorshape6") == 0; }, [](D& d) { ClickItem(d, "rgcursorshape6", 2); }, "2"},
        {"Colours", "Warning", "$0080FF", [](D& d) { return d.WorkColours[ctWarning] == 0x0080FF; },
         [](D& d) {
             // The change button works on the colour type selected at that moment, so the type has
             // to be selected first. The colour it gets is the fixed 0x123456 from the
             // chooseColour service set up below, hence "$123456".
             d.SelectColourType(ctWarning);
             Control<QPushButton>(d, "bbChangeColour")->click();
         },
         "$123456"},
        {"Colours", "Paper", "$F0F0F0", [](D& d) { return d.WorkColours[ctPaper] == 0xF0F0F0; },
         [](D& d) {
             // Reset also works on the selected type: the stored $F0F0F0 gives way to white, which
             // differs from it, so a button that did nothing would be noticed.
             d.SelectColourType(ctPaper);
             Control<QPushButton>(d, "bbReset")->click();
         },
         "$FFFFFF"},
        // Confirming without touching the scheme keeps the stored colour exact.
        {"Form", "Colour", "$A66A62", [](D& d) { return d.GetSchemeColour() == 0xA66A62; }, [](D&) {}, "10906210"},
        {"Form", "Randomcolour", "0", [](D& d) { return !d.GetRandomScheme(); }, [](D& d) { ClickItem(d, "rgSchemes", 8); }, "1"},
    };

    TSettingsEnvironment environment;
    environment.tempFolder = fs::temp_directory_path().string();
    environment.documentsFolder = environment.tempFolder;
    Score score;
    EditSession session;
    // Settings, frame and dialog are built anew for each row, so one row's change cannot help or
    // spoil the next. Only the score and the session are shared.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.name);
        RecordingMessageBoxes boxes;
        FrameSettings settings;
        RecordingOptionsFrame frame(settings);
        // The store stays open from here until the dialog's result has been written, since both
        // transfers of the setting go through it.
        OpenSettings(SettingsKey, 0);
        WriteSettingString(c.section, c.name, c.stored);
        // The rows are built over this frame's settings, so the row found below serves both ways:
        // Read fills the settings from the store, Write puts them back after OK. The list has to
        // stay alive as long as the row iterator is used.
        const std::vector<TSettingRow> rows = ProgramSettings(frame.settings, environment, 0, false);
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [&](const TSettingRow& r) { return r.section == c.section && r.name == c.name; });
        // A section or name in the table that matches no program setting stops the test here,
        // before the end iterator would be dereferenced.
        ASSERT_NE(row, rows.end());
        TransferSetting(*row, SettingDirection::Read);

        TOptionForm2 dialog(score, session, frame.settings);
        OptionsDialogServices services;
        // Answers the colour choice at once with a fixed value, so no colour dialog waits for a
        // user.
        services.chooseColour = [](Colour) { return std::optional<Colour>(0x123456); };
        dialog.SetServices(services);
        FillOptionsDialog(score, dialog, frame.settings, nullptr);
        dialog.Prepare();
        // Checked before the change is made: otherwise a control that ignored the stored value
        // could still write the expected text.
        EXPECT_TRUE(c.shows(dialog));
        c.change(dialog);
        ApplyOptionsDialog(score, session, dialog, frame, nullptr, frame.settings.Terminology);
        TransferSetting(*row, SettingDirection::Write);
        CloseSettings();

        // Closing and opening again makes the check read what was really stored. The default
        // "(missing)" equals none of the expected texts, so a setting that was never written fails
        // too.
        OpenSettings(SettingsKey, 0);
        EXPECT_EQ(ReadSettingString(c.section, c.name, "(missing)"), c.written);
        CloseSettings();
        // Clears the store so that the next row starts with nothing but the one value it writes
        // itself.
        EraseAllSettings(SettingsKey);
    }
}

namespace {

class OptionsWithScore : public ScoreFrameTest {};

} // namespace

// After OK the open score and the program follow each change at once, and
// only what changed asks for a redraw.
TEST_F(OptionsWithScore, TheRunningProgramFollowsEachChange)
{
    // Each case names the change made in the dialog, the check on the window after OK, the exact
    // list of requests the frame must have received, and whether a redraw is expected.
    struct Case {
        const char* what;
        std::function<void(TOptionForm2&)> change;
        std::function<void(TMDIChild&)> check;
        std::vector<std::string> frameCalls;
        bool redraw;
    };
    // "menus" is expected in every case, even when nothing was changed. "tabs" is added only for a
    // new first page number and "tutorial" only for new wording; only the paper colour asks for a
    // redraw.
    const Case cases[] = {
        {"user level 2 to 4", [](TOptionForm2& d) { d.SetUserLevel(4); }, [](TMDIChild& w) { EXPECT_EQ(w.Settings().UserLevel, 4); },
         {"menus"}, false},
        {"paper colour", [](TOptionForm2& d) { d.WorkColours[ctPaper] = 0xEEFFEE; },
         [](TMDIChild& w) { EXPECT_EQ(w.Settings().PaperColour, 0xEEFFEEu); }, {"menus"}, true},
        {"first page number 1 to 3", [](TOptionForm2& d) { d.SetFirstPageNumber(3); },
         [](TMDIChild& w) {
             EXPECT_EQ(w.EditedScore().ScoreSettings.startpage, 3);
             EXPECT_TRUE(w.Modified());
         },
         {"menus", "tabs"}, false},
        {"automatic save off",
         [](TOptionForm2& d) { d.SetAutoSave(false); },
         [](TMDIChild& w) { EXPECT_FALSE(BackupTimerOf(&w)->isActive()); }, {"menus"}, false},
        {"automatic save every 3 minutes",
         [](TOptionForm2& d) {
             // Automatic save has to be on as well as timed: the check wants a running timer, and
             // 3 minutes as 3 * 60000 = 180000 milliseconds.
             d.SetAutoSave(true);
             d.SetBackupMinutes(3);
         },
         [](TMDIChild& w) {
             EXPECT_TRUE(BackupTimerOf(&w)->isActive());
             EXPECT_EQ(BackupTimerOf(&w)->interval(), 3 * 60000);
         },
         {"menus"}, false},
        {"American wording", [](TOptionForm2& d) { d.SetBritish(false); }, [](TMDIChild& w) { EXPECT_EQ(w.Settings().Terminology, 1); },
         {"menus", "tutorial"}, false},
        {"score options", [](TOptionForm2& d) {
             // These four belong to the score itself, not to the program, so this case expects the
             // score to be marked as modified.
             d.SetPulse(4);
             d.SetSpacing(5);
             d.SetFullBarRestSemibreve(0);
             d.SetQuarterTones(true);
         },
         [](TMDIChild& w) {
             EXPECT_TRUE(w.Modified());
             const TScoreSettings& options = w.EditedScore().ScoreSettings;
             EXPECT_EQ(options.pulse, 4);
             EXPECT_EQ(options.spacing, 5);
             EXPECT_EQ(options.fullbarrest, 0);
             EXPECT_TRUE(options.quartertones);
         },
         {"menus"}, false},
        {"program options only",
         [](TOptionForm2& d) {
             // These live in the program's settings, so OK must store them and still leave the
             // score unmodified.
             d.SetAllClefs(true);
             d.SetHardSpace(true);
             d.SetBlockOutline(true);
         },
         [](TMDIChild& w) {
             EXPECT_TRUE(w.Settings().AllClefs);
             EXPECT_FALSE(w.Modified());
         },
         {"menus"}, false},
        // "(modified)" says that the score changed.
        {"nothing changed", [](TOptionForm2&) {}, [](TMDIChild& w) { EXPECT_FALSE(w.Modified()); }, {"menus"}, false},
    };
    TMDIChild* window = OpenScore();
    Score& score = window->EditedScore();
    ASSERT_TRUE(window);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts back what earlier cases may have changed and gives each case a value to move away
        // from: page 1 before 3, level 2 before 4, British before American, automatic save on
        // before off. The paper colour is not put back, but each dialog is filled from the current
        // settings, so later cases see no colour change and expect no redraw.
        score.ScoreSettings.startpage = 1;
        window->ChangeSettings().UserLevel = 2;
        window->ChangeSettings().Terminology = 0;
        window->ChangeSettings().AutoBackupOn = true;
        // Cleared last, after the set-up, so that a modified mark found later comes from applying
        // the dialog.
        window->SetModified(false);
        // The frame works on the window's own settings, which is why the checks can read the
        // outcome through the window.
        RecordingOptionsFrame frame(window->ChangeSettings());
        TOptionForm2 dialog(score, window->Session(), frame.settings);
        FillOptionsDialog(window->EditedScore(), dialog, frame.settings, window);
        dialog.Prepare();
        // With a window passed to FillOptionsDialog the document page is offered; without one it
        // is hidden, as the last test in this group checks.
        EXPECT_TRUE(dialog.pages()->isTabVisible(TOptionForm2::tsDocument));
        c.change(dialog);
        // The final 0 is the wording in force before OK, as set at the top of the loop. The
        // American case ends with 1, and that difference goes with its "tutorial" request.
        const OptionsOutcome outcome = ApplyOptionsDialog(window->EditedScore(), window->Session(), dialog, frame, window, 0);
        c.check(*window);
        EXPECT_EQ(frame.calls, c.frameCalls);
        EXPECT_EQ(outcome.redraw, c.redraw);
    }
}

// A score begun from a template keeps no first bar number (0), which the
// dialog shows as 1: OK with nothing of the score changed, as when only
// Allow ABC is ticked, leaves its bar numbers as they were and the score
// unmodified.
TEST_F(OptionsWithScore, OkWithoutAChangeKeepsTheBarNumbersOfAScoreWithoutAFirstBarNumber)
{
    TMDIChild* window = OpenScore();
    ASSERT_TRUE(window);
    Score& score = window->EditedScore();
    // Lowers the number on every stave by one, so a first stave numbered 1 becomes 0 while the
    // steps between staves stay the same. The cast brings the int result back to the field's 16
    // bits.
    for (int s = 1; s <= score.NStaves; ++s)
        score.Stave(s).sbarn = std::uint16_t(score.Stave(s).sbarn - 1);
    // The numbers before OK, kept for every stave, so that a shift on any of them shows, not only
    // one on the first.
    std::vector<int> numbers;
    for (int s = 1; s <= score.NStaves; ++s)
        numbers.push_back(score.Stave(s).sbarn);
    // The case only exists if the first number really is 0, so a score that starts otherwise stops
    // the test here.
    ASSERT_EQ(numbers.front(), 0);
    score.ScoreSettings.startpage = 1;
    window->SetModified(false);
    RecordingOptionsFrame frame(window->ChangeSettings());
    TOptionForm2 dialog(score, window->Session(), frame.settings);
    FillOptionsDialog(score, dialog, frame.settings, window);
    dialog.Prepare();
    // The stored 0 appears as 1. Applying must not take that difference between the shown and the
    // stored number for a change by the user.
    EXPECT_EQ(dialog.GetFirstBarNumber(), 1);
    // A program option, so a modified score or a moved bar number after OK could not be explained
    // by this tick.
    dialog.SetAllowABC(true);
    ApplyOptionsDialog(score, window->Session(), dialog, frame, window, frame.settings.Terminology);
    std::vector<int> after;
    for (int s = 1; s <= score.NStaves; ++s)
        after.push_back(score.Stave(s).sbarn);
    EXPECT_EQ(after, numbers);
    EXPECT_FALSE(window->Modified());
}

// The bagpipe switch and the first bar number change the staves: one undo
// step takes them back.
TEST_F(OptionsWithScore, BagpipeMusicAndFirstBarNumberAreUndoneInOneStep)
{
    TMDIChild* window = OpenScore();
    Score& score = window->EditedScore();
    ASSERT_TRUE(window);
    ASSERT_FALSE(score.ScoreSettings.bagpipe);
    // Read before the dialog is applied, because both the new number and the check after the undo
    // are reckoned from it.
    const int firstBar = score.Stave(1).sbarn;
    RecordingOptionsFrame frame(window->ChangeSettings());
    TOptionForm2 dialog(score, window->Session(), frame.settings);
    FillOptionsDialog(window->EditedScore(), dialog, frame.settings, window);
    // The dialog shows at least 1: a stored 0 appears as 1, while a stored 5 appears as 5.
    EXPECT_EQ(dialog.GetFirstBarNumber(), std::max(1, firstBar));
    dialog.SetBagpipeMusic(1);
    // Four more than the stored number also differs from the shown one. From 1 it becomes 5; from
    // 0, shown as 1, it becomes 4.
    dialog.SetFirstBarNumber(firstBar + 4);
    const OptionsOutcome outcome = ApplyOptionsDialog(window->EditedScore(), window->Session(), dialog, frame, window, frame.settings.Terminology);
    EXPECT_TRUE(outcome.redraw);
    EXPECT_TRUE(score.ScoreSettings.bagpipe);
    EXPECT_EQ(score.Stave(1).sbarn, firstBar + 4);
    // The bagpipe switch reaches every stave of the score, not only the current one.
    for (int s = 1; s <= score.NStaves; ++s) {
        EXPECT_EQ(score.Stave(s).pipeStyle, 2) << s;
        EXPECT_EQ(score.Stave(s).xpose, 1) << s;
    }
    // Run once only: the bar number and the pipe settings of all staves have to come back
    // together, so two separate undo steps would fail the checks below.
    ASSERT_TRUE(Commands().Run("acUndo"));
    EXPECT_EQ(score.Stave(1).sbarn, firstBar);
    for (int s = 1; s <= score.NStaves; ++s) {
        EXPECT_EQ(score.Stave(s).pipeStyle, 0) << s;
        EXPECT_EQ(score.Stave(s).xpose, 0) << s;
    }
    // Put back by hand; the checks after the undo look at the staves only.
    score.ScoreSettings.bagpipe = false;
}

// "Scottish Pipes": what the user leaves ticked goes onto every stave as one
// undoable step; "Remove" then OK takes the conventions off.
TEST_F(OptionsWithScore, BagpipeFormatAppliesTheTickedConventionsWithUndo)
{
    TMDIChild* window = OpenScore();
    Score& score = window->EditedScore();
    ASSERT_TRUE(window);
    // Kept for two uses: to show that an unticked Temper box leaves the value alone, and to
    // restore it at the end.
    const std::uint8_t temperament = score.ScoreSettings.temperament;
    // Has to be called before the command it answers. The command opens a modal dialog and does
    // not return until it closes, so a zero timer queued beforehand fires inside the dialog's own
    // event loop, runs the given action and clicks OK. The action is captured by value because
    // this call has returned long before the timer fires.
    auto answer = [](std::function<void(TGHBopts&)> act) {
        QTimer::singleShot(0, [act] {
            auto* dialog = qobject_cast<TGHBopts*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            act(*dialog);
            dialog->okButton()->click();
        });
    };

    // With only the temperament unticked, the staves must still take on the other conventions
    // while the score's temperament stays as it was.
    answer([](TGHBopts& d) { d.box(TGHBopts::Temper)->setChecked(false); });
    ASSERT_TRUE(Commands().Run("FormatforGHB1"));
    EXPECT_EQ(score.ScoreSettings.temperament, temperament);
    for (int s = 1; s <= score.NStaves; ++s) {
        EXPECT_EQ(score.Stave(s).pipeStyle, BagpipePipeStyle) << s;
        EXPECT_EQ(score.Stave(s).xpose, 1) << s;
        EXPECT_EQ(score.Stave(s).midiU, BagpipeInstrument) << s;
    }
    // Takes the staves back to plain ones, so that the next run does not start from staves already
    // formatted.
    ASSERT_TRUE(Commands().Run("acUndo"));
    for (int s = 1; s <= score.NStaves; ++s)
        EXPECT_EQ(score.Stave(s).pipeStyle, 0) << s;

    // OK without touching a box: the temperament is applied this time, so its box is ticked when
    // the dialog opens.
    answer([](TGHBopts&) {});
    ASSERT_TRUE(Commands().Run("FormatforGHB1"));
    EXPECT_EQ(score.ScoreSettings.temperament, BagpipeTemperament);
    // The remove button clears the choices but leaves the dialog open; the OK that follows from
    // the helper is what takes the conventions off the score.
    answer([](TGHBopts& d) {
        d.removeButton()->click();
        EXPECT_TRUE(d.NothingChosen());
    });
    ASSERT_TRUE(Commands().Run("FormatforGHB1"));
    EXPECT_EQ(score.ScoreSettings.temperament, 0);
    for (int s = 1; s <= score.NStaves; ++s) {
        EXPECT_EQ(score.Stave(s).pipeStyle, 0) << s;
        EXPECT_EQ(score.Stave(s).xpose, 0) << s;
        EXPECT_EQ(score.Stave(s).midiU, 0) << s;
    }
    score.ScoreSettings.temperament = temperament;
}

// The wording changes the captions, never the choices.
TEST(ScoreOptionsFrame, WordingKeepsTheChoices)
{
    TFrameScoreOpts frame;
    frame.SetPulseIndex(4);
    // The stored value and the item run in opposite directions here: 0 selects item 1, the
    // "Double" or "Breve" rest.
    frame.SetFullBarRest(0);
    // False selects the American captions, true the British ones. The choices are made before the
    // first switch, so the checks show that replacing the captions keeps the selection.
    frame.SetTerminology(false);
    EXPECT_EQ(frame.GetPulseIndex(), 4);
    EXPECT_EQ(frame.pulseGroup()->Item(4), "Sixteenth note");
    EXPECT_EQ(frame.fullBarRestGroup()->ItemIndex(), 1);
    EXPECT_EQ(frame.fullBarRestGroup()->Item(1), "Double");
    EXPECT_EQ(frame.fullBarRestGroup()->title(), " Full measure rest is ");
    frame.SetTerminology(true);
    EXPECT_EQ(frame.pulseGroup()->Item(4), "Semiquaver");
    EXPECT_EQ(frame.fullBarRestGroup()->Item(1), "Breve");

    // A score without a spacing shows none and reads 0 back.
    frame.SetSpacing(0);
    // An index of -1 means that no button is selected. Reading 0 back from that state lets a score
    // without a spacing pass through the frame unchanged.
    EXPECT_EQ(frame.spacingGroup()->ItemIndex(), -1);
    EXPECT_EQ(frame.GetSpacing(), 0);
}

// The interval box steps by 1 up to 9, by 5 to 25 and by 10 beyond.
TEST(OptionsDialog, BackupIntervalStepsByItsSize)
{
    Score score;
    EditSession session;
    FrameSettings settings;
    TOptionForm2 dialog(score, session, settings);
    QSpinBox* box = dialog.backupMinutesBox();
    // Starts from the lowest value, so the list built below covers the whole way up.
    dialog.SetBackupMinutes(1);
    std::vector<int> up{1};
    // The step depends on the value it starts from: 9 goes to 10, 10 to 15, 25 to 30 and 30 to 40.
    // Each value is recorded, so a wrong step shows where it happened.
    while (box->value() < 60) {
        box->stepBy(1);
        up.push_back(box->value());
    }
    EXPECT_EQ(up, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 20, 25, 30, 40, 50, 60}));
    std::vector<int> down{60};
    // The way down is not the way up reversed. From 10 the box goes straight to 5, leaving out 6
    // to 9, and from 30 it goes to 20, leaving out 25.
    while (box->value() > 1) {
        box->stepBy(-1);
        down.push_back(box->value());
    }
    EXPECT_EQ(down, (std::vector<int>{60, 50, 40, 30, 20, 15, 10, 5, 4, 3, 2, 1}));
}

// An interval typed below 1 minute is refused with a word, the
// dialog stays open for one more OK, and the interval the box held is
// kept; one inside is taken without a word.
TEST(OptionsDialog, AnIntervalOutsideItsRangeIsRefusedWithAMessage)
{
    // What is typed over an interval of 10, whether it is refused, and the interval the box must
    // hold afterwards: the old 10 after a refusal, the typed 5 otherwise.
    struct Case {
        const char* typed;
        bool refused;
        int kept;
    };
    for (const Case& c : {Case{"0", true, 10}, Case{"5", false, 5}}) {
        SCOPED_TRACE(c.typed);
        RecordingMessageBoxes boxes;
        Score score;
        EditSession session;
        FrameSettings settings;
        TOptionForm2 dialog(score, session, settings);
        dialog.SetAutoSave(true);
        dialog.SetBackupMinutes(10);
        dialog.show();
        dialog.activateWindow();
        // Keyboard focus follows the active window, so the focus changes below mean nothing until
        // the dialog is active. The wait gives up after 60 seconds.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, 60000));
        QSpinBox* box = dialog.backupMinutesBox();
        // A widget on a hidden tab page cannot take the focus, so the page holding the box is
        // looked up and brought to the front first.
        for (int page = 0; page < dialog.pages()->count(); ++page)
            if (dialog.pages()->widget(page)->isAncestorOf(box))
                dialog.pages()->setCurrentIndex(page);
        box->setFocus();
        // Selecting the old text makes the typed digit replace it instead of being added to the 10
        // already there.
        box->selectAll();
        QTest::keyClicks(box, c.typed);
        EXPECT_EQ(box->text(), c.typed);
        auto* ok = dialog.findChild<QPushButton*>("bbOK");
        ASSERT_NE(ok, nullptr);
        // QPushButton::click() does not move the focus by itself. Moving it first makes the spin
        // box finish its edit, as it does when a user clicks elsewhere.
        ok->setFocus();   // as a click on OK takes the focus
        ok->click();
        EXPECT_EQ(dialog.backupMinutesBox()->value(), c.kept);
        if (c.refused) {
            // Fatal if the count is wrong, because the next line reads the first message.
            ASSERT_EQ(boxes.texts().size(), 1u);
            EXPECT_NE(boxes.texts()[0].find("from 1 to 60 minutes"), std::string::npos) << boxes.texts()[0];
            EXPECT_TRUE(dialog.isVisible());
            // The first OK must neither close the dialog nor leave it accepted, so the user can
            // still see which interval was kept.
            EXPECT_NE(dialog.result(), QDialog::Accepted);
            // The next OK takes the interval the box holds.
            QCoreApplication::processEvents();
            ok->click();
            EXPECT_EQ(dialog.result(), QDialog::Accepted);

            // A click on OK that the message swallowed: the next OK takes
            // the interval.
            dialog.setResult(0);
            // Accepting has hidden the dialog, so it is shown and activated again before the
            // second round of typing.
            dialog.show();
            dialog.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, 60000));
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, c.typed);
            // Here the focus leaves the box and the pending events run before OK is clicked. The
            // refusal therefore comes with the focus change alone, and the click afterwards counts
            // as the next OK.
            ok->setFocus();
            QCoreApplication::processEvents();
            ok->click();
            // One message for each of the two refusals; the accepting clicks added none.
            EXPECT_EQ(boxes.texts().size(), 2u);
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
        } else {
            EXPECT_TRUE(boxes.texts().empty());
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
        }
    }
}

// A click on the illustration picks the colour type drawn under it.
TEST(OptionsDialog, ClickOnTheIllustrationPicksItsColourType)
{
    Score score;
    EditSession session;
    FrameSettings settings;
    TOptionForm2 dialog(score, session, settings);
    // The picture is drawn by this call, so it has to come before the image is searched.
    dialog.DrawColourIllustration();
    const QImage& image = dialog.Illustration();
    for (int type : {ctTranspose, ctEdit, ctUniversal, ctWarning, ctModnote}) {
        SCOPED_TRACE(type);
        // Converted the same way as a drawn colour, to an opaque RGB value that can be compared
        // directly with a pixel of the image.
        const QRgb wanted = QColor(ToQColor(dialog.WorkColours[std::size_t(type)])).rgb();
        // A negative x means not found yet. Both loops test it, so the search ends at the first
        // matching pixel, taken row by row from the top.
        QPoint at(-1, -1);
        for (int y = 0; y < image.height() && at.x() < 0; ++y)
            for (int x = 0; x < image.width() && at.x() < 0; ++x)
                if (image.pixel(x, y) == wanted)
                    at = QPoint(x, y);
        // Stops if the colour appears nowhere in the picture, as there would be no point to click.
        ASSERT_GE(at.x(), 0);
        EXPECT_EQ(dialog.PickIllustrationColour(at.x(), at.y()), type);
    }
    // Far from everything: paper.
    EXPECT_EQ(dialog.PickIllustrationColour(2, image.height() / 2), -1);
}

// The buttons that act at once: their change stands before OK, and Cancel
// does not take it back.
TEST(OptionsDialog, ImmediateButtonsActBeforeOk)
{
    RecordingMessageBoxes boxes;
    FrameSettings settings;
    // A copy of the default page with only the width altered, so the comparison at the end can
    // tell whether the whole record was taken over.
    TPageRecord narrow = settings.DefaultPageRecord;
    narrow.width = 5.5;
    TFont font;
    font.name = "Courier New";
    font.size = 14;
    OptionsDialogServices services;
    // Answers in place of the page layout dialog: it checks the caption and that no score is
    // loaded, writes the page and the stave size through its references, and returns true as OK
    // would.
    services.pageLayout = [&](const std::string& caption, bool scoreLoaded, TPageRecord& page, double& size, int&) {
        EXPECT_EQ(caption, "Default page layout");
        EXPECT_FALSE(scoreLoaded);
        page = narrow;
        size = 0.3;
        return true;
    };
    services.chooseFont = [&](const TFont&) { return std::optional<TFont>(font); };
    // Instrument 41 is the violin when General MIDI programs are counted from 1, and the dialog's
    // sound box is expected to show that name.
    services.chooseInstrument = [](int) { return std::optional<int>(41); };

    Score score;
    EditSession session;
    TOptionForm2 dialog(score, session, settings);
    dialog.SetServices(services);
    // Marks one warning as switched off beforehand, so that the button which brings warnings back
    // has something to clear.
    settings.CancelledWarnings.set(700);
    Control<QPushButton>(dialog, "bbDefPage")->click();
    Control<QPushButton>(dialog, "bbbarnumberfont")->click();
    Control<QPushButton>(dialog, "bbChangesound")->click();
    Control<QPushButton>(dialog, "bbBoreMe")->click();
    // Cancels after all four buttons have acted; everything checked below must have survived it.
    dialog.reject();

    EXPECT_EQ(settings.DefaultPageRecord, narrow);
    // Unlike the other results, the chosen stave size is read from the dialog and not from the
    // settings.
    EXPECT_EQ(dialog.DialogDefaultStaveSize, 0.3);
    EXPECT_EQ(settings.BarNumberFont.name, "Courier New");
    EXPECT_EQ(settings.BarNumberFont.size, 14);
    EXPECT_EQ(settings.SoundSetting, 41);
    EXPECT_EQ(Control<QLineEdit>(dialog, "edDefaultSound")->text(), "Violin");
    EXPECT_FALSE(settings.CancelledWarnings.test(700));
}

// Where the program cannot write its own files there is no automatic save
// to offer, whatever the settings say; a folder setting that names a folder
// that has gone becomes the temporary folder as soon as the dialog shows.
TEST(OptionsDialog, ShowingFollowsTheMachine)
{
    FrameSettings shown;
    RecordingOptionsFrame frame(shown);
    // The two settings contradict each other on purpose: automatic save is asked for, but the
    // folder cannot be written, and the folder must win.
    shown.FolderNotWritable = true;
    shown.AutoBackupOn = true;
    // The folder is removed as well as named, so one left over from an earlier run cannot make the
    // path valid.
    shown.PicDirectory = (fs::temp_directory_path() / "options_gone_folder").string();
    fs::remove_all(shown.PicDirectory);
    Score score;
    EditSession session;
    TOptionForm2 dialog(score, session, frame.settings);
    FillOptionsDialog(score, dialog, frame.settings, nullptr);
    // The dialog is never actually shown here; filling and preparing it is enough to bring about
    // what is checked below.
    dialog.Prepare();
    dialog.reject();
    EXPECT_FALSE(dialog.GetAutoSave());
    EXPECT_FALSE(dialog.autoSaveBox()->isEnabled());
    EXPECT_FALSE(dialog.backupMinutesBox()->isEnabled());
    EXPECT_EQ(frame.settings.PicDirectory, platform::GetTempDir());
    // No window was passed when the dialog was filled, so there is no document whose options could
    // be offered.
    EXPECT_FALSE(dialog.pages()->isTabVisible(TOptionForm2::tsDocument));
}
