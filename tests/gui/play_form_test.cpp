// The "Play music" dialog driven as the user drives it: the choices it
// shows and remembers, its ranges, the tempo panel, playing into nothing
// (SCORVANE_AUDIO_DRIVER=none, never a sound card), a machine without a
// sound device, Play again, Save Midi and the window's play commands.
#include "gui/score_window_fixture.h"

#include "files/save_test_doubles.h"
#include "files/templates.h"
#include "model/frame.h"
#include "model/frame_settings.h"
#include "model/settings.h"
#include "model/score.h"
#include "model/strings.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "support/midi_notes.h"
#include "widgets/dialog_help.h"
#include "widgets/radio_group.h"
#include "widgets/window_frame.h"
#include "window/gui/play_form.h"
#include "window/gui/score_commands.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QWhatsThis>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

class PlayFormTest : public ScoreWindowFileTest {
protected:
    PlayFormTest() : ScoreWindowFileTest("play_form_test", 2) {}

    void SetUp() override
    {
        ScoreWindowFileTest::SetUp();
        setenv("SCORVANE_AUDIO_DRIVER", "none", 1);
        SetFileNameChooser(&chooser_);
    }
    void TearDown() override
    {
        if (window_)
            delete window_.data();
        SetFileNameChooser(nullptr);
        unsetenv("SCORVANE_AUDIO_DRIVER");
        ScoreWindowFileTest::TearDown();
    }

    TMDIChild& Open(int systems = 1)
    {
        const std::string file = WriteScore("tune.scv", systems);
        window_ = OpenScoreWindow(nullptr, settings_, file, file, {});
        // Three favourites to offer and no stepwise unfolding.
        settings_.FavouriteInstruments.fill(0);
        settings_.FavouriteInstruments[0] = 1;
        settings_.FavouriteInstruments[1] = 74;
        settings_.FavouriteInstruments[2] = 41;
        settings_.ExpandSpeed = 0;
        EXPECT_TRUE(WaitFor([this] { return window_.isNull() || window_->Loaded(); }));
        window_->SetModified(false);
        boxes_.clear();
        return *window_;
    }
    // The string quartet, with the tempo marks of the systems named kept
    // (1, 2) and the others taken away.
    TMDIChild& OpenQuartet(std::initializer_list<int> tempoSystems = {1, 2})
    {
        Score score;
        EditSession session;
        small_score::BuildQuartet(score, session);
        for (const int top : {1, 5}) {
            if (std::find(tempoSystems.begin(), tempoSystems.end(), top == 1 ? 1 : 2) != tempoSystems.end())
                continue;
            TStave& st = score.Stave(top);
            for (int i = 1; i <= st.nobj; ++i)
                if (st.objects[i].typ == otTempo)
                    st.objects[i].typ = otNothing;
        }
        window_ = &OpenScoreInMemory(score, session, "quartet.scv");
        settings_.ExpandSpeed = 0;
        return *window_;
    }
    // The dialog as F2 shows it.
    TPlayForm& Show()
    {
        EXPECT_TRUE(window_->Commands().Run("acsound"));
        TPlayForm* form = FindPlayForm(window_->Context());
        EXPECT_NE(form, nullptr);
        EXPECT_TRUE(form->isVisible());
        return *form;
    }
    template <class Widget>
    static Widget* Control(TPlayForm& form, const char* name)
    {
        Widget* widget = form.findChild<Widget*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    static bool Enabled(TPlayForm& form, const char* name) { return Control<QWidget>(form, name)->isEnabled(); }
    // The whole piece saved through the dialog as the file name of the
    // folder, with grace notes or without; the notes read back from it.
    MidiNotes SaveWholePiece(const std::string& name, bool graceNotes = false)
    {
        const std::string midi = (folder_ / name).string();
        chooser_.answer = midi;
        TPlayForm& form = Show();
        form.SelectExtent(4);
        Control<QCheckBox>(form, "cbwithgrace")->setChecked(graceNotes);
        Control<QPushButton>(form, "bbsavemidi")->click();
        MidiNotes played = ReadMidiNotesFile(midi);
        EXPECT_EQ(played.error, "") << name;
        return played;
    }

    scorefile_test::ScriptedChooser chooser_;
};

TEST_F(PlayFormTest, TheDialogShowsTheRememberedChoicesAndKeepsThemWhenHidden)
{
    const struct {
        bool useStave;
        int lastPatch;
        bool continuing, full;
        std::uint8_t volume, playwhat;
        int sound;       // the item shown
        int range;
        int volumePosition;
    } cases[] = {
        {false, 74, true, true, 127, 2, 2, 2, 7},
        {true, 74, false, false, 64, 13, 0, 3, 4},    // Usestave wins over the instrument
        {false, 99, false, true, 0, 4, 0, 4, 0},      // not a favourite: the staves' own
    };
    for (const auto& c : cases) {
        Open();
        Score& score = window_->EditedScore();
        settings_.UseStave = c.useStave;
        settings_.LastPatch = c.lastPatch;
        settings_.ContinuingPlay = c.continuing;
        settings_.FullPlayMenu = c.full;
        settings_.SoundVolume = c.volume;
        score.ScoreSettings.playwhat = c.playwhat;
        TPlayForm& form = Show();
        const std::string what = "case of range " + std::to_string(c.range);
        EXPECT_EQ(form.windowTitle(), "Play music");
        auto* sounds = Control<TRadioGroup>(form, "rgInstrument");
        EXPECT_EQ(sounds->Items(), QStringList({"(Defined in stave)", "Acoustic Grand Piano", "Flute", "Violin"}));
        EXPECT_EQ(sounds->ItemIndex(), c.sound) << what;
        EXPECT_EQ(form.Range(), c.range) << what;
        EXPECT_EQ(Control<QCheckBox>(form, "cbcontinuing")->isChecked(), c.continuing) << what;
        EXPECT_EQ(form.DetailsShown(), c.full) << what;
        EXPECT_EQ(Control<QWidget>(form, "panLower")->isVisible(), c.full) << what;
        EXPECT_EQ(Control<QSlider>(form, "tbVolume")->value(), c.volumePosition) << what;
        EXPECT_FALSE(Control<QWidget>(form, "panVolume")->isVisible());

        // The user picks Violin and flips and-on; Close keeps the choices.
        sounds->SetItemIndex(3);
        Control<QCheckBox>(form, "cbcontinuing")->setChecked(!c.continuing);
        Control<QPushButton>(form, "bbexit")->click();
        EXPECT_FALSE(form.isVisible());
        EXPECT_FALSE(settings_.UseStave);
        EXPECT_EQ(settings_.LastPatch, 41);
        EXPECT_EQ(settings_.ContinuingPlay, !c.continuing);
        EXPECT_EQ(form.InstrumentalSound(), 41);

        // The close box keeps what to play too; the window going keeps
        // whether the staves' own sound was chosen.
        form.show();
        sounds->SetItemIndex(0);
        form.close();
        EXPECT_EQ(settings_.SoundWhat, score.ScoreSettings.playwhat);
        delete window_.data();
        EXPECT_TRUE(settings_.SoundStave);
    }
}

// Closing the score window leaves the play dialog's proximity and grace
// note choice in the settings (Sound: Proximity, Gracenotes), as the
// dialog last showed them, or the score's own when it never showed.
TEST_F(PlayFormTest, ClosingTheWindowStoresTheProximityAndGraceNoteChoice)
{
    const struct {
        bool shown;
        int proximity;
        bool grace;
    } cases[] = {{true, 17, true}, {true, 0, false}, {false, 9, true}};
    for (const auto& c : cases) {
        EraseAllSettings(SettingsKey);
        OpenSettings(SettingsKey, 0);
        Open();
        if (c.shown) {
            TPlayForm& form = Show();
            Control<QSpinBox>(form, "segranularity")->setValue(c.proximity);
            Control<QCheckBox>(form, "cbwithgrace")->setChecked(c.grace);
            Control<QPushButton>(form, "bbexit")->click();
        } else {
            window_->EditedScore().ScoreSettings.proximity = std::uint8_t(c.proximity);
            window_->EditedScore().ScoreSettings.playgracenotes = c.grace;
        }
        window_->SetModified(false);
        ASSERT_TRUE(window_->Commands().Run("acClose"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(ReadSettingInteger("Sound", "Proximity", -1), c.proximity);
        EXPECT_EQ(ReadSettingString("Sound", "Gracenotes", "(missing)"), c.grace ? "1" : "0");
        CloseSettings();
        EraseAllSettings(SettingsKey);
    }
}

TEST_F(PlayFormTest, EachRangeEnablesItsBoxesAndIsKeptInTheScore)
{
    Open();
    Score& score = window_->EditedScore();
    TPlayForm& form = Show();
    Control<QCheckBox>(form, "cbcontinuing")->setChecked(false);
    const struct {
        const char* button;
        int range;
        bool andOn, repeats;
    } cases[] = {
        {"rbOnestave", 0, true, false},  {"rbbracedstaves", 1, true, false}, {"rbThissystem", 2, true, false},
        {"rbthispage", 3, true, true},   {"rbWholepiece", 4, false, true},
    };
    for (const auto& c : cases) {
        Control<QRadioButton>(form, c.button)->click();
        EXPECT_EQ(form.Range(), c.range) << c.button;
        EXPECT_EQ(Enabled(form, "cbcontinuing"), c.andOn) << c.button;
        EXPECT_EQ(Enabled(form, "cbrepeats"), c.repeats) << c.button;
        // The small score holds no multi-bar rest.
        EXPECT_FALSE(Enabled(form, "cbNoMBR")) << c.button;
        EXPECT_EQ(score.ScoreSettings.playwhat, c.range) << c.button;
    }
    form.SelectExtent(2);
    Control<QCheckBox>(form, "cbcontinuing")->setChecked(true);
    EXPECT_EQ(score.ScoreSettings.playwhat, 12);
    form.SelectExtent(9);
    EXPECT_EQ(form.Range(), 0);
}

TEST_F(PlayFormTest, TheTempoPanelSetsTheScoresTempo)
{
    Open();
    Score& score = window_->EditedScore();
    score.ScoreSettings.tempo = 90;
    TPlayForm& form = Show();
    auto* slider = Control<QSlider>(form, "tbTempo");
    auto* spin = Control<QSpinBox>(form, "setempo");
    auto* dotted = Control<QToolButton>(form, "sbdottime");
    auto* type = Control<TRadioGroup>(form, "rgtempotype");
    // No tempo mark: Fixed at the score's tempo, in crotchets for 4/4.
    EXPECT_EQ(type->ItemIndex(), 0);
    EXPECT_EQ(slider->value(), 90);
    EXPECT_FALSE(dotted->isChecked());
    EXPECT_TRUE(spin->isVisible());
    EXPECT_FALSE(Control<QLineEdit>(form, "edTempofactor")->isVisible());
    EXPECT_FALSE(window_->Modified());

    // Dotted crotchets at 90 are crotchets at 135; up again shows 135.
    dotted->click();
    EXPECT_EQ(slider->value(), 60);
    EXPECT_EQ(score.ScoreSettings.tempo, 90);
    slider->setValue(90);
    EXPECT_EQ(spin->value(), 90);
    EXPECT_EQ(score.ScoreSettings.tempo, 135);
    EXPECT_TRUE(window_->Modified());
    dotted->click();
    EXPECT_EQ(slider->value(), 135);
    EXPECT_EQ(score.ScoreSettings.tempo, 135);
    spin->setValue(100);
    EXPECT_EQ(slider->value(), 100);
    EXPECT_EQ(score.ScoreSettings.tempo, 100);

    // Auto starts at factor 1; 60 plays the marks at half speed; x1 again.
    type->SetItemIndex(1);
    EXPECT_EQ(slider->value(), 120);
    EXPECT_EQ(score.ScoreSettings.tempo, -120);
    EXPECT_FALSE(spin->isVisible());
    slider->setValue(60);
    EXPECT_EQ(Control<QLineEdit>(form, "edTempofactor")->text(), "x 0.50");
    EXPECT_EQ(score.ScoreSettings.tempo, -60);
    Control<QPushButton>(form, "butx1")->click();
    EXPECT_EQ(score.ScoreSettings.tempo, -120);
}

TEST_F(PlayFormTest, PlayingSoundsStopsAndEndsWithTheWarningOnce)
{
    Open();
    TPlayForm& form = Show();
    form.SelectExtent(2);   // a system of two staves
    auto* play = Control<QPushButton>(form, "bbPlay");
    auto* stop = Control<QPushButton>(form, "bbstop");
    EXPECT_FALSE(stop->isEnabled());
    play->click();
    ASSERT_TRUE(WaitFor([&] { return form.Sounded(); })) << boxes_.texts().size();
    EXPECT_TRUE(form.IsPlaying());
    EXPECT_FALSE(play->isEnabled());
    EXPECT_TRUE(stop->isEnabled());
    // The options are out of the way while the music plays.
    EXPECT_FALSE(Control<QWidget>(form, "panLower")->isVisible());
    stop->click();
    EXPECT_FALSE(form.IsPlaying());
    EXPECT_TRUE(play->isEnabled());
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_TRUE(Control<QWidget>(form, "panLower")->isVisible());
    EXPECT_TRUE(boxes_.texts().empty()) << "a stop is not the end of the music";

    // Played to its end at 240 (two bars: two seconds) the system asks
    // whether it sounded as expected, once.
    Control<QSlider>(form, "tbTempo")->setValue(240);
    play->click();
    ASSERT_TRUE(WaitFor([&] { return play->isEnabled(); }));
    EXPECT_EQ(boxes_.texts(MessageKind::WarnOnce), std::vector<std::string>{LoadStr(1072)});

    // One stave never asks; Esc in the dialog stops the music, then closes.
    boxes_.clear();
    form.SelectExtent(0);
    play->click();
    ASSERT_TRUE(WaitFor([&] { return form.Sounded(); }));
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.IsPlaying());
    EXPECT_TRUE(form.isVisible());
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(boxes_.texts().empty());
}

TEST_F(PlayFormTest, WithoutASoundDevicePlayingSaysSoAndNothingHangs)
{
    setenv("SCORVANE_AUDIO_DRIVER", "no-such-device", 1);
    Open();
    TPlayForm& form = Show();
    form.SelectExtent(4);
    EXPECT_TRUE(form.PlayScore());
    ASSERT_TRUE(WaitFor([&] { return !boxes_.texts().empty(); }));
    ASSERT_EQ(boxes_.texts(MessageKind::Error).size(), 1u);
    EXPECT_NE(boxes_.texts(MessageKind::Error)[0].find("no sound device"), std::string::npos);
    EXPECT_FALSE(form.IsPlaying());
    EXPECT_TRUE(Enabled(form, "bbPlay"));
    EXPECT_FALSE(Enabled(form, "bbstop"));
}

TEST_F(PlayFormTest, PlayAgainNeedsAPlayFirst)
{
    TMDIChild& window = Open();
    const ScoreCommand* again = window.Commands().Find("miPlayagain");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->caption, "Play &again");
    EXPECT_EQ(again->shortcut, "Shift+F2");
    EXPECT_TRUE(window.Commands().Run("miPlayagain"));
    EXPECT_EQ(boxes_.texts(MessageKind::Error),
              std::vector<std::string>{"This is a \"play again\" command. Please use the normal \"play\" first."});
    TPlayForm* form = FindPlayForm(window.Context());
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->IsPlaying());

    boxes_.clear();
    Show();
    form->hide();
    EXPECT_TRUE(window.Commands().Run("miPlayagain"));
    EXPECT_TRUE(form->IsPlaying());
    EXPECT_TRUE(boxes_.texts().empty());
    form->StopPlaying();
}

TEST_F(PlayFormTest, TheWindowsPlayCommandsPlayTheirRanges)
{
    TMDIChild& window = Open(2);
    const struct {
        const char* command;
        int range;
    } cases[] = {{"acPlaystave", 0}, {"acPlaysystem", 2}, {"acPageplay", 3}, {"acPlayAll", 4}};
    for (const auto& c : cases) {
        ASSERT_TRUE(window.Commands().Run(c.command)) << c.command;
        TPlayForm* form = FindPlayForm(window.Context());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Range(), c.range) << c.command;
        EXPECT_TRUE(form->IsPlaying()) << c.command;
        form->StopPlaying();
    }
    // F2 shows the dialog, plays, and stops what plays.
    TPlayForm& form = Show();
    EXPECT_FALSE(form.IsPlaying());
    EXPECT_TRUE(window.Commands().Run("acsound"));
    EXPECT_TRUE(form.IsPlaying());
    EXPECT_TRUE(window.Commands().Run("acsound"));
    EXPECT_FALSE(form.IsPlaying());
    EXPECT_EQ(DialogTopicOf("TPlayForm"), 37100);
}

// F2 shows the window first at the top right corner of the screen, title
// bar and all; closed and shown again it comes back where it was, not
// centred on the score.
TEST_F(PlayFormTest, TheWindowOpensAtTheTopRightThenWhereItWasLeft)
{
    Open();
    TPlayForm& form = Show();
    // A loaded machine may take a while to place the window.
    (void)QTest::qWaitFor([&] { return form.frameGeometry().topLeft() == ScreenTopRight(form); }, 60000);
    EXPECT_EQ(form.frameGeometry().topLeft(), ScreenTopRight(form));
    EXPECT_EQ(form.frameGeometry().right(), form.screen()->availableGeometry().right());
    const QPoint left = form.frameGeometry().topLeft() - QPoint(200, -100);
    form.move(left);
    Control<QPushButton>(form, "bbexit")->click();
    ASSERT_FALSE(form.isVisible());
    Show();
    (void)QTest::qWaitFor([&] { return form.frameGeometry().topLeft() == left; }, 60000);
    EXPECT_EQ(form.frameGeometry().topLeft(), left);
}

// The Explain button reads "Explain", as in every other dialog, and starts
// the help mode; playing carries on untouched.
TEST_F(PlayFormTest, ExplainReadsExplainAndStartsTheHelpMode)
{
    Open();
    TPlayForm& form = Show();
    auto* explain = Control<QPushButton>(form, "sbexplain");
    ASSERT_NE(explain, nullptr);
    EXPECT_EQ(explain->text(), "Explain");
    EXPECT_FALSE(explain->autoDefault());
    explain->click();
    EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
    QWhatsThis::leaveWhatsThisMode();
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.IsPlaying());
}

TEST_F(PlayFormTest, SaveMidiAsksUnlessTheWholePieceAndRemembersTheFolder)
{
    Open();
    TPlayForm& form = Show();
    const std::string midi = (folder_ / "out" / "tune.MID").string();
    std::filesystem::create_directories(folder_ / "out");
    settings_.MidiDirectory = folder_.string();
    chooser_.answer = midi;

    // This system without and-on: the question; No ends there.
    form.SelectExtent(2);
    Control<QCheckBox>(form, "cbcontinuing")->setChecked(false);
    boxes_.Answer(mrNo);
    Control<QPushButton>(form, "bbsavemidi")->click();
    EXPECT_EQ(boxes_.messages().size(), 1u);
    EXPECT_TRUE(chooser_.requests.empty());

    // With and-on there is no question.
    Control<QCheckBox>(form, "cbcontinuing")->setChecked(true);
    boxes_.clear();
    Control<QPushButton>(form, "bbsavemidi")->click();
    EXPECT_TRUE(boxes_.messages().empty());
    ASSERT_EQ(chooser_.requests.size(), 1u);
    EXPECT_EQ(chooser_.requests[0].fileName, "tune");
    EXPECT_EQ(chooser_.requests[0].initialFolder, folder_.string());
    EXPECT_EQ(chooser_.requests[0].defaultExtension, "MID");
    EXPECT_EQ(chooser_.requests[0].filter, "Midi|*.MID");
    std::ifstream in(midi, std::ios::binary);
    std::string head(4, '\0');
    in.read(head.data(), 4);
    EXPECT_EQ(head, "MThd");
    EXPECT_EQ(settings_.MidiDirectory, (folder_ / "out").string());
}

// Save MIDI opens in the folder a MIDI file was last saved in; until one
// has been (the setting still the temporary folder it starts as, or a folder
// since taken away), beside the score. A score without a name leaves the
// file dialog to its usual start.
TEST_F(PlayFormTest, SaveMidiOpensBesideTheScoreUntilAMidiFileHasBeenSaved)
{
    std::filesystem::create_directories(folder_ / "midi");
    struct Case {
        const char* what;
        std::string remembered;   // MidiDirectory
        bool named;
        std::string opensIn;
    };
    const Case cases[] = {
        {"the setting as it starts", platform::GetTempDir(), true, folder_.string()},
        {"no setting", "", true, folder_.string()},
        {"a folder saved in before", (folder_ / "midi").string(), true, (folder_ / "midi").string()},
        {"a folder since taken away", (folder_ / "gone").string(), true, folder_.string()},
        {"a score without a name", platform::GetTempDir(), false, ""},
        {"a score without a name, a folder saved in before", (folder_ / "midi").string(), false,
         (folder_ / "midi").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.named) {
            Open();
        } else {
            OpenNewScoreFromTemplate("Lead sheet");
            TypeKey(Qt::Key_C, "c");   // something to play
            TypeKey(Qt::Key_Space, " ");
        }
        settings_.MidiDirectory = c.remembered;
        chooser_.requests.clear();
        TPlayForm& form = Show();
        form.SelectExtent(4);
        Control<QPushButton>(form, "bbsavemidi")->click();
        ASSERT_EQ(chooser_.requests.size(), 1u);
        EXPECT_EQ(chooser_.requests[0].initialFolder, c.opensIn);
        EXPECT_EQ(settings_.MidiDirectory, c.remembered) << "nothing saved, nothing remembered";
        window_->SetModified(false);
        delete window_.data();
    }
}

// A hymn begun from the SATB choir template: a note typed on the tenor
// stave, whose treble clef has an 8 below, is saved an octave below where
// it is written; the soprano's plays as written.
TEST_F(PlayFormTest, TheTenorOfTheChoirTemplateSoundsAnOctaveBelowTheWrittenNote)
{
    OpenNewScoreFromTemplate("SATB choir");
    ASSERT_FALSE(window_.isNull());
    const auto key = [this](int k, const QString& text = {}) { TypeKey(k, text); };
    // The soprano's C in the third space, then the tenor's.
    key(Qt::Key_C, "c");
    key(Qt::Key_Space, " ");
    key(Qt::Key_PageDown);
    key(Qt::Key_PageDown);
    ASSERT_EQ(window_->Session().CurStave, 3);
    key(Qt::Key_C, "c");
    key(Qt::Key_Space, " ");

    const MidiNotes played = SaveWholePiece("hymn.MID");
    std::vector<int> keys;
    for (const MidiNote& n : played.notes)
        keys.push_back(n.key);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<int>{60, 72})) << "the tenor's C is middle C, the soprano's the C above";
}

// A lead sheet whose music opens below an invisible title system, with
// crotchet = 132 at its start and a one-crotchet upbeat: the dialog plays
// the tempo marks, and Save MIDI starts at 132 with the upbeat three
// crotchets in, as the bar lines stand.
TEST_F(PlayFormTest, ATempoMarkBelowATitleSystemIsHeard)
{
    const std::filesystem::path data = std::filesystem::path(platform::ResourceFolder()).parent_path() / "tests" / "data";
    const std::string file = (folder_ / "lead.scv").string();
    std::filesystem::copy_file(data / "title_system.scv", file);
    window_ = OpenScoreWindow(nullptr, settings_, file, file, {});
    ASSERT_TRUE(WaitFor([this] { return window_.isNull() || window_->Loaded(); }));
    ASSERT_EQ(window_->EditedScore().ScoreSettings.tempo, 120) << "saved as a new score has it: Fixed 120";
    EXPECT_EQ(Control<TRadioGroup>(Show(), "rgtempotype")->ItemIndex(), 1) << "Auto: the score's tempo marks";

    const MidiNotes played = SaveWholePiece("lead.MID");
    ASSERT_FALSE(played.notes.empty()) << (boxes_.messages().empty() ? "" : boxes_.messages()[0].text);
    EXPECT_DOUBLE_EQ(played.notes.front().onset, 3.0);
    std::ifstream in((folder_ / "lead.MID").string(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t tempo = bytes.find("\xFF\x51\x03");
    ASSERT_NE(tempo, std::string::npos);
    EXPECT_EQ(bytes.substr(tempo + 3, 3), "\x06\xEF\x91") << "454,545 microseconds a crotchet: 132 a minute";
}

// A 2/4 tune with grace notes saved with "Include grace notes" ticked:
// every grace note sounds, in time its note gives up, and every bar still
// lasts two crotchets.
TEST_F(PlayFormTest, GraceNotesSoundWithoutLengtheningTheBars)
{
    Score built;
    EditSession builtSession;
    small_score::Build(built, builtSession, 1);
    for (int s = 1; s <= 2; ++s) {
        built.Stave(s).nobj = 0;
        small_score::Append(built, s, otClef, 45).clef.clef = s == 1 ? ckTreble : ckBass;
        TScoreObject& time = small_score::Append(built, s, otTimesig, 80);
        time.timesig.top = 2;
        time.timesig.bot = 4;
    }
    const auto grace = [&built](int x, int p) {
        small_score::AddNote(built, 1, x, p, durDemisemiquaver);
        TScoreObject& o = built.Stave(1).objects[built.Stave(1).nobj];
        o.note.nsize = 1;
        o.note.s = stemUp;
    };
    // | {g}A {g}B | {GdG}c d e | f2 |]
    grace(120, 4);
    small_score::AddNote(built, 1, 135, -3, durCrotchet);
    grace(190, 4);
    small_score::AddNote(built, 1, 205, -2, durCrotchet);
    small_score::Append(built, 1, otBarline, 260);
    grace(280, -4);
    grace(290, 1);
    grace(300, -4);
    small_score::AddNote(built, 1, 315, -1, durQuaver);
    small_score::AddNote(built, 1, 350, 0, durQuaver);
    small_score::AddNote(built, 1, 385, 1, durCrotchet);
    small_score::Append(built, 1, otBarline, 450);
    small_score::AddNote(built, 1, 480, 2, durMinim);
    small_score::Append(built, 1, otBarline, 600).barline.btyp = blFinal;
    for (int s = 1; s <= 2; ++s)
        RecalcStaveExtents(built, built.Stave(s));
    OpenScoreInMemory(built, builtSession, "march.scv");

    const MidiNotes played = SaveWholePiece("march.MID", true);
    std::vector<double> onsets;
    for (const MidiNote& n : played.notes)
        onsets.push_back(n.onset);
    // Three grace notes before a quaver take half of it between them.
    const std::vector<double> expected = {0, 0.125, 1, 1.125,                          // {g}A {g}B
                                          2, 2 + 1.0 / 12, 2 + 2.0 / 12, 2.25, 2.5, 3,   // {GdG}c d e
                                          4};                                        // f2
    ASSERT_EQ(onsets.size(), expected.size());
    for (std::size_t k = 0; k < onsets.size(); ++k)
        EXPECT_NEAR(onsets[k], expected[k], 1e-6) << "note " << k;
}

TEST_F(PlayFormTest, MoreAndLessShowAndHideTheOptions)
{
    Open();
    settings_.FullPlayMenu = true;
    TPlayForm& form = Show();
    auto* details = Control<QPushButton>(form, "bbDetails");
    EXPECT_EQ(details->text(), "Less &>>");
    details->click();
    EXPECT_FALSE(Control<QWidget>(form, "panLower")->isVisible());
    EXPECT_EQ(details->text(), "More &>>");
    EXPECT_FALSE(settings_.FullPlayMenu);

    // Stepwise, Expandspeed pixels at a time.
    settings_.ExpandSpeed = 40;
    details->click();
    EXPECT_TRUE(settings_.FullPlayMenu);
    ASSERT_TRUE(WaitFor([&] { return Control<QWidget>(form, "panLower")->maximumHeight() == QWIDGETSIZE_MAX; }));
    EXPECT_TRUE(Control<QWidget>(form, "panLower")->isVisible());
    details->click();
    ASSERT_TRUE(WaitFor([&] { return !Control<QWidget>(form, "panLower")->isVisible(); }));
}

// Showing first, the dialog ticks Repeats, for the ranges that play them,
// and plays the tempo marks of the score wherever they stand: Auto when a
// system's top stave holds one, Fixed at the score's tempo when none does.
// What the Play settings keep is shown as they keep it: with fresh
// settings, the stave of the insertion point alone, on the first favourite
// instrument.
TEST_F(PlayFormTest, TheFirstShowingTicksRepeatsAndFollowsTheTempoMarks)
{
    const struct {
        const char* what;
        std::initializer_list<int> tempoSystems;
        bool fixed;
    } cases[] = {
        {"marks in both systems", {1, 2}, false},
        {"a mark in system 2 only", {2}, false},
        {"no mark", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The settings of a new installation, as the frame reads them.
        EraseAllSettings(SettingsKey);
        OpenSettings(SettingsKey, 0);
        settings_ = FrameSettings{};
        ReadAllSettings(settings_, CurrentSettingsEnvironment());
        CloseSettings();
        OpenQuartet(c.tempoSystems);
        TPlayForm& form = Show();
        auto* repeats = Control<QCheckBox>(form, "cbrepeats");
        EXPECT_TRUE(repeats->isChecked());
        EXPECT_EQ(form.Range(), 0);
        EXPECT_FALSE(repeats->isEnabled());
        EXPECT_EQ(Control<TRadioGroup>(form, "rgInstrument")->ItemIndex(), 1);
        EXPECT_EQ(form.InstrumentalSound(), 1);
        EXPECT_EQ(Control<TRadioGroup>(form, "rgtempotype")->ItemIndex(), c.fixed ? 0 : 1);
        EXPECT_EQ(Control<QSlider>(form, "tbTempo")->value(), 120);
        form.SelectExtent(4);
        EXPECT_TRUE(repeats->isEnabled());
        EXPECT_TRUE(form.Choice().repeats);
        // Unticked, it stays so while the window lives.
        repeats->setChecked(false);
        Control<QPushButton>(form, "bbexit")->click();
        Show();
        EXPECT_FALSE(repeats->isChecked());
        delete window_.data();
    }
}

// Showing the dialog, saving the whole piece as a MIDI file and closing it
// change nothing the score keeps: the score stays unmodified.
TEST_F(PlayFormTest, SaveMidiLeavesTheScoreUnmodified)
{
    TMDIChild& window = OpenQuartet();
    const std::string midi = (folder_ / "quartet.MID").string();
    chooser_.answer = midi;
    TPlayForm& form = Show();
    form.SelectExtent(4);
    Control<QPushButton>(form, "bbsavemidi")->click();
    ASSERT_TRUE(std::filesystem::exists(midi));
    Control<QPushButton>(form, "bbexit")->click();
    EXPECT_FALSE(window.Modified());
}

} // namespace
