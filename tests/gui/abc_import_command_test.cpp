// The frame's "Import &ABC" from the tune book to the opened score: the
// file dialog, the tune chooser and the viewer answered through their
// logic, the score written beside the book and opened with its macro
// commands run.

#include "app/main_form.h"
#include "dialogs/abc_choose_dialog.h"
#include "dialogs/abc_show_dialog.h"
#include "dialogs/export_abc_dialog.h"
#include "files/binary_format.h"
#include "files/load_score.h"
#include "files/save_score.h"
#include "interchange/abc_export.h"
#include "interchange/abc_writer.h"
#include "gui/shown_main_form.h"
#include "gui/small_score.h"
#include "model/frame.h"
#include "model/object_kinds.h"
#include "model/object_queries.h"
#include "model/text_objects.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "model/score_window.h"
#include "model/settings.h"
#include "model/stave_scans.h"
#include "model/tempo.h"
#include "model/undo_ring.h"
#include "platform/paths.h"
#include "playback/performance.h"
#include "support/midi_notes.h"
#include "support/run_program.h"
#include "window/file_commands.h"
#include "window/gui/export_abc_command.h"
#include "window/gui/score_commands.h"
#include "window/gui/score_window.h"
#include "gui/left_auto_save_copies.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

const char* const Book = "X:1\r\nT:Reel\r\nM:4/4\r\nL:1/8\r\nK:D\r\n|:defg abag|fedc d4:|\r\n\r\n"
                         "X:2\r\nT:Jig\r\nM:6/8\r\nL:1/8\r\nK:G\r\nGAG GAB|ABA ABd|\r\nedB dBA|GAG G3|\r\n"
                         "gfg gab|1 age edB:|2 age d3|]\r\n\r\n"
                         "X:3\r\nT:March\r\nK:HP\r\nA2 B2|c2 d2|\r\n\r\n"
                         "X:4\r\nT:Empty\r\nK:C\r\n";

std::string Contents(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class OpenAnswer : public FileNameChooser {
public:
    bool ChooseSaveName(const SaveDialogRequest&, std::string&, int&) override { return false; }
    bool ChooseOpenName(const OpenDialogRequest& r, std::string& chosen) override
    {
        request = r;
        chosen = answer;
        return !answer.empty();
    }
    OpenDialogRequest request;
    std::string answer;
};

class AbcImportCommand : public testing::Test {
protected:
    void SetUp() override
    {
        EraseAllSettings(SettingsKey);
        OpenSettings(SettingsKey, 0);
        WriteSettingString("User", "Level", "2");
        WriteSettingBool("Options", "ABC", true);
        CloseSettings();
        SetScoreWindowHooks({});
        folder_ = fs::path(platform::DataFolder()) / "abc_import_command";
        std::error_code ec;
        fs::remove_all(folder_, ec);
        fs::create_directories(folder_);
        book_ = (folder_ / "tunes.abc").string();
        std::ofstream(book_, std::ios::binary) << Book;
        chooser_.answer = book_;
    }
    void TearDown() override
    {
        delete frame_.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetAbcChooseRunner(nullptr);
        SetAbcShowRunner(nullptr);
        SetFileNameChooser(nullptr);
        SetScoreWindowHooks({});
        std::error_code ec;
        RemoveLeftAutoSaveCopies();
        fs::remove_all(folder_, ec);
        EraseAllSettings(SettingsKey);
    }

    TMainForm& StartFrame()
    {
        frame_ = NewShownMainForm();
        SetFileNameChooser(&chooser_);
        SetStaveSizeQuestion(nullptr);
        boxes_.clear();
        return *frame_;
    }

    // The chooser picks the entry of that row (-1: cancelled); the viewer
    // loads its text and answers OK at the stave size given (0: Abort; less
    // than 0: the size it proposes).
    void Answer(int row, double staveSize)
    {
        SetAbcChooseRunner([this, row](TABCchoose& chooser) {
            ++chooserRuns_;
            if (row < 0)
                return int(QDialog::Rejected);
            chooser.tuneList()->setCurrentRow(row);
            chooser.bbOKClick();
            return chooser.result();
        });
        SetAbcShowRunner([this, staveSize](Tabcshow& viewer) {
            viewer.LoadTuneText();
            shownText_ = viewer.TuneLines();
            shownCompilation_ = viewer.compilationLabel()->text().toStdString();
            if (staveSize == 0)
                return int(QDialog::Rejected);
            if (staveSize > 0)
                viewer.SetStaveSize(staveSize);
            return int(QDialog::Accepted);
        });
    }

    TMDIChild* ScoreWindow() { return frame_ ? frame_->findChild<TMDIChild*>() : nullptr; }

    bool WaitLoaded()
    {
        for (int waited = 0; waited < 5000 && !(ScoreWindow() && ScoreWindow()->Loaded()); waited += 10)
            QTest::qWait(10);
        return ScoreWindow() && ScoreWindow()->LoadSucceeded();
    }

    Lines ScoreFiles() const
    {
        Lines files;
        for (const auto& entry : fs::directory_iterator(folder_))
            if (entry.path().extension() != ".abc")
                files.push_back(entry.path().filename().string());
        return files;
    }

    fs::path folder_;
    std::string book_;
    OpenAnswer chooser_;
    RecordingMessageBoxes boxes_;
    QPointer<TMainForm> frame_;
    int chooserRuns_ = 0;
    Lines shownText_;
    std::string shownCompilation_;
};

TEST_F(AbcImportCommand, TheChosenTuneOpensAsANeatenedScoreBesideTheBook)
{
    struct Case {
        int row;
        const char* fileName;
        int staves;
        bool bagpipe;
        const char* compilation;
    } cases[] = {
        {1, "Jig.SCV", 3, false, "Tunebook: tunes.abc tune 2"},
        {2, "March.SCV", 1, true, "Tunebook: tunes.abc tune 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        TMainForm& frame = StartFrame();
        ASSERT_TRUE(frame.FrameAction("miImportABC")->isVisible());
        Answer(c.row, 0.3);
        frame.FrameAction("miImportABC")->trigger();

        EXPECT_EQ(chooser_.request.filter, "ABC files|*.ABC|Text files|*.TXT|All files|*.*");
        EXPECT_EQ(chooser_.request.filterIndex, 1);
        EXPECT_EQ(frame.Settings().FileDirectory, folder_.string());
        EXPECT_EQ(shownCompilation_, c.compilation);
        // The tune's file is written once, whole, when the opened score is:
        // until then nothing stands under its name, which a program killed
        // meanwhile would leave half made.
        EXPECT_FALSE(fs::exists(folder_ / c.fileName));
        ASSERT_TRUE(WaitLoaded());
        EXPECT_EQ(ScoreWindow()->Files()->FileName(), (folder_ / c.fileName).string());
        EXPECT_TRUE(FileKindIsText(ScoreFileKind((folder_ / c.fileName).string(), false)));
        for (const std::string& name : ScoreFiles())
            EXPECT_FALSE(name.starts_with(".")) << name << " left beside the score";
        EXPECT_EQ(ScoreWindow()->EditedScore().NStaves, c.staves);
        // The queued commands ran: the score was neatened as an undoable
        // step, and bagpipe music took the pipes' style.
        EXPECT_TRUE(frame.Settings().MacroCommandList.empty());
        EXPECT_TRUE(UndoAvailable());
        EXPECT_EQ(ScoreWindow()->EditedScore().Stave(1).pipeStyle == BagpipePipeStyle, c.bagpipe);
        EXPECT_EQ(Contents(book_), Book);

        ScoreWindow()->Commands().Run("acClose");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete frame_.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(chooserRuns_, 2);
}

// The plain lines of a text score file without those that say when, where,
// on which screen and with how much memory in use it was saved, or how its
// lines are coded.
std::string PlainScoreLines(const fs::path& file)
{
    const ProgramRun run = RunProgram({SCVTOOL_PATH, "decode", file.string()});
    std::istringstream lines(run.output);
    std::string kept;
    for (std::string line; std::getline(lines, line);)
        if (!line.starts_with("SV#6") && !line.starts_with("filename ") && !line.starts_with("datestamp ")
            && !line.starts_with("memory ") && !line.starts_with("screentype "))
            kept += line + '\n';
    return kept;
}

// scvtool abc-import gives the score the program gives: the tune imported
// at the stave size the viewer proposes, opened as the score window opens it
// and saved.
TEST_F(AbcImportCommand, TheToolGivesTheScoreTheProgramGives)
{
    // A title and composer that stand where their widths put them, chord
    // names over a beamed line, and a tune for the bagpipes.
    std::ofstream(book_, std::ios::binary)
        << "X:1\nT:The Kesh Jig\nC:Trad., arr. Hamish\nM:6/8\nL:1/8\nK:G\n"
           "|:\"G\"GAG GAB|\"D\"ABA ABd|\"Em\"edd gdd|\"D7\"edB dBA|\n"
           "\"G\"GAG GAB|\"C\"ABA ABd|\"D\"edd gdB|\"G\"AGF G3:|\n\n"
           "X:2\nT:Scotland the Brave\nC:Trad.\nM:4/4\nL:1/8\nK:HP\n"
           "A2 A>B c2 A>c|e2 e>f e2 A2|f2 f>e f2 a2|e2 c>A B3 A|\n\n";
    const struct {
        int row;
        const char* number;
        const char* fileName;
    } cases[] = {{0, "1", "The Kesh Jig.SCV"}, {1, "2", "Scotland the Brave.SCV"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        TMainForm& frame = StartFrame();
        Answer(c.row, -1);
        frame.acImportABCExecute();
        ASSERT_TRUE(WaitLoaded());
        const fs::path program = folder_ / "program.scv";
        TMDIChild& window = *ScoreWindow();
        ASSERT_TRUE(SaveScoreText(window.EditedScore(), window.Session(), window.ChangeSettings(), program.string(), 0,
                                  window.EditedScore().NStaves, -1, 1, false, false));
        ScoreWindow()->Commands().Run("acClose");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete frame_.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        const fs::path tool = folder_ / "tool.scv";
        const ProgramRun run = RunProgram({SCVTOOL_PATH, "abc-import", book_, c.number, tool.string()});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(PlainScoreLines(tool), PlainScoreLines(program)) << run.output;
        fs::remove(folder_ / c.fileName);
    }
}

TEST_F(AbcImportCommand, ABookOfOneTuneSkipsTheChooser)
{
    const std::string single = (folder_ / "single.ABC").string();
    std::ofstream(single, std::ios::binary) << "X:7\nT:Air\nK:F\nFGAB|c4|\n";
    chooser_.answer = single;
    TMainForm& frame = StartFrame();
    Answer(0, 0.3);
    frame.acImportABCExecute();
    EXPECT_EQ(chooserRuns_, 0);
    EXPECT_EQ(shownText_, (Lines{"X:7", "T:Air", "K:F", "FGAB|c4|"}));
    ASSERT_TRUE(WaitLoaded());
    EXPECT_EQ(ScoreWindow()->Files()->FileName(), (folder_ / "Air.SCV").string());
}

// The window shows the tune neatened and unmodified: the file beside the
// book holds what the window shows, so that it reopens as it was shown.
TEST_F(AbcImportCommand, TheFileBesideTheBookHoldsTheNeatenedTune)
{
    TMainForm& frame = StartFrame();
    Answer(1, 0.3);
    frame.acImportABCExecute();
    ASSERT_TRUE(WaitLoaded());
    TMDIChild& window = *ScoreWindow();
    EXPECT_FALSE(window.Modified());
    const std::string file = window.Files()->FileName();
    auto places = [](const Score& score) {
        std::vector<std::vector<int>> xs;
        for (int s = 1; s <= score.NStaves; ++s) {
            xs.emplace_back();
            for (int i = 1; i <= score.Stave(s).nobj; ++i)
                if (score.Stave(s).objects[i].typ == otNote)
                    xs.back().push_back(score.Stave(s).objects[i].x);
        }
        return xs;
    };
    const std::vector<std::vector<int>> shown = places(window.EditedScore());
    window.Commands().Run("acClose");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    Score reopened;
    const EditSession session;
    ASSERT_TRUE(LoadScoreFile(reopened, session, FrameSettings{}, file).ok);
    EXPECT_EQ(places(reopened), shown);
}

// Endings in one part and a plain repeat in the next: once the score is
// opened (and neatened) it plays each part as it is read, the second part
// twice from the bar line that ends the first part's second ending.
TEST_F(AbcImportCommand, EndingsThenAPlainRepeatPlayOnceTheScoreIsOpened)
{
    const struct {
        const char* music;
        const char* played;   // upper case an octave below lower case
    } cases[] = {
        {"|:C D E F|[1 G4:|[2 A4||\nc d e f:|", "CDEFG CDEFA cdef cdef"},
        {"|:C D E F|1 G4:|2 A4||\nc d e f:|", "CDEFG CDEFA cdef cdef"},
        {"|:C D E F|[1 G4:|[2 A4||\nc d e f|[1 g4:|[2 a4|]", "CDEFG CDEFA cdefg cdefa"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.music);
        std::ofstream(book_, std::ios::binary | std::ios::trunc)
            << "X:1\nT:Repeats\nM:4/4\nL:1/4\nK:C\n" << c.music << "\n";
        TMainForm& frame = StartFrame();
        Answer(0, -1);
        frame.FrameAction("miImportABC")->trigger();
        ASSERT_TRUE(WaitLoaded());
        TMDIChild& window = *ScoreWindow();
        const std::string midi = (folder_ / "repeats.mid").string();
        EXPECT_TRUE(BuildPerformance(window.EditedScore(), window.Session(),
                                     PerformanceOptions::WholeScore(window.EditedScore(), midi, true)));
        EXPECT_EQ(boxes_.texts(MessageKind::Error), Lines{});
        std::string played;
        for (const MidiNote& n : ReadMidiNotesFile(midi).notes)
            played += char("C?D?EF?G?A?B"[n.key % 12] + (n.key >= 72 ? 'a' - 'A' : 0));
        std::string expected = c.played;
        std::erase(expected, ' ');
        EXPECT_EQ(played, expected);

        window.Commands().Run("acClose");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete frame_.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fs::remove(folder_ / "Repeats.SCV");
    }
}

// A tune typed on one long line, its phrases parted by a lone "!" as older
// books print their line breaks, or with no break at all: opened at the
// stave size the viewer proposes, it keeps every note it was written with
// (none is found off the paper and removed) and plays as the same tune
// typed on lines of its own.
TEST_F(AbcImportCommand, ATuneTypedOnOneLineKeepsEveryNoteOnceOpened)
{
    // Eight bars of eight quavers a phrase, four phrases.
    const std::vector<std::string> phrases = {
        "|:DFAF DFAF|GBdB GBdB|AFDF AFDF|E2EF GFED|", "DFAF DFAF|GBdB GBdB|AFdc BAGF|E2D2 D4:|",
        "|:afdf afdf|bgeg bgeg|afdf afdf|gfed cdeg|", "afdf afdf|bgeg bgeg|afdf edcB|A2d2 d4:|"};
    std::string banged, plain, lines;
    for (std::size_t k = 0; k < phrases.size(); ++k) {
        banged += (k ? "!" : "") + phrases[k];
        plain += phrases[k];
        lines += phrases[k] + "\n";
    }
    const auto openAndPlay = [this](const std::string& music, int& staves) {
        std::ofstream(book_, std::ios::binary | std::ios::trunc)
            << "X:1\nT:Long Line\nM:4/4\nL:1/8\nK:D\n" << music << "\n";
        TMainForm& frame = StartFrame();
        boxes_.clear();
        Answer(0, -1);
        frame.FrameAction("miImportABC")->trigger();
        std::string played;
        if (!WaitLoaded())
            return played;
        TMDIChild& window = *ScoreWindow();
        staves = window.EditedScore().NStaves;
        const std::string midi = (folder_ / "long.mid").string();
        EXPECT_TRUE(BuildPerformance(window.EditedScore(), window.Session(),
                                     PerformanceOptions::WholeScore(window.EditedScore(), midi, true)));
        for (const MidiNote& n : ReadMidiNotesFile(midi).notes)
            played += std::to_string(n.key) + " ";
        window.Commands().Run("acClose");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete frame_.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fs::remove(folder_ / "Long Line.SCV");
        return played;
    };
    int lineStaves = 0;
    const std::string expected = openAndPlay(lines, lineStaves);
    EXPECT_EQ(lineStaves, 4);
    // Each part twice: 31 + 27 notes, then 32 + 27.
    EXPECT_EQ(std::count(expected.begin(), expected.end(), ' '), 2 * (31 + 27) + 2 * (32 + 27));
    const struct {
        const char* what;
        std::string music;
        int staves;   // 0: as many as the page needs
        bool warned;  // the stave size the line asks for takes a large page image
        std::string played;
    } cases[] = {
        {"phrases parted by a lone !", banged, 4, false, expected},
        {"the tune twice over with no break at all", plain + plain, 0, true, expected + expected},
        {"the tune three times over with no break: more notes than a stave takes", plain + plain + plain, 0, true,
         expected + expected + expected},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int staves = 0;
        EXPECT_EQ(openAndPlay(c.music, staves), c.played);
        if (c.staves) {
            EXPECT_EQ(staves, c.staves);
        } else {
            EXPECT_GT(staves, 1);
        }
        EXPECT_EQ(boxes_.texts(MessageKind::Information), Lines{});
        if (!c.warned) {
            EXPECT_EQ(boxes_.texts(MessageKind::Warning), Lines{});
        }
    }
}

// The highland pipes' key: the chanter's c and f are sharp. In the pipes'
// own key (K:HP) the opened score is marked as bagpipe music and takes the
// pipes' style, whose staves imply the two sharps and sound a semitone up;
// K:Hp is two sharps on a plain stave. Saved and opened again, the score
// plays and exports as it did.
TEST_F(AbcImportCommand, ThePipesKeyPlaysTheChantersSharps)
{
    const struct {
        const char* key;
        std::vector<int> keys;
        bool bagpipe;
        const char* exported;
    } cases[] = {
        {"HP", {70, 72, 74, 75, 77, 79, 80, 82}, true, "HP"},
        {"Hp", {69, 71, 73, 74, 76, 78, 79, 81}, false, "D"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        std::ofstream(book_, std::ios::binary | std::ios::trunc)
            << "X:1\nT:Chanter\nM:4/4\nL:1/8\nK:" << c.key << "\nA2 B2 c2 d2|e2 f2 g2 a2|]\n";
        TMainForm& frame = StartFrame();
        Answer(0, -1);
        frame.FrameAction("miImportABC")->trigger();
        ASSERT_TRUE(WaitLoaded());
        const std::string file = ScoreWindow()->Files()->FileName();
        const auto expectThePipes = [&](const char* when) {
            SCOPED_TRACE(when);
            TMDIChild& window = *ScoreWindow();
            const Score& score = window.EditedScore();
            const std::string midi = (folder_ / "chanter.mid").string();
            EXPECT_TRUE(BuildPerformance(window.EditedScore(), window.Session(),
                                         PerformanceOptions::WholeScore(window.EditedScore(), midi, true)));
            std::vector<int> keys;
            for (const MidiNote& n : ReadMidiNotesFile(midi).notes)
                keys.push_back(n.key);
            EXPECT_EQ(keys, c.keys);
            EXPECT_EQ(score.ScoreSettings.bagpipe, c.bagpipe);
            EXPECT_EQ(score.Stave(1).pipeStyle == BagpipePipeStyle, c.bagpipe);
            EXPECT_EQ(ProposedAbcTuneFields(AbcSourceOfScore(window.EditedScore(), frame.Settings(), window.Session())).key,
                      c.exported);
        };
        expectThePipes("imported");
        ASSERT_TRUE(ScoreWindow()->Commands().Run("acSave"));
        ScoreWindow()->Commands().Run("acClose");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(frame.OpenScore(file));
        ASSERT_TRUE(WaitLoaded());
        expectThePipes("saved and opened again");
        TMDIChild& window = *ScoreWindow();
        window.Commands().Run("acClose");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete frame_.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fs::remove(folder_ / "Chanter.SCV");
    }
}

// The window writes the opened tune to its file itself: that file is the
// one the score last wrote, and saving the score again replaces it without
// a question about changes made to it on the disk.
TEST_F(AbcImportCommand, TheOpenedTuneSavesWithoutAQuestionAboutItsFile)
{
    const struct {
        int row;
        const char* fileName;
    } cases[] = {{1, "Jig.SCV"}, {2, "March.SCV"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        TMainForm& frame = StartFrame();
        Answer(c.row, 0.3);
        frame.FrameAction("miImportABC")->trigger();
        ASSERT_TRUE(WaitLoaded());
        TMDIChild& window = *ScoreWindow();
        boxes_.clear();
        window.Commands().Run("acSave");
        EXPECT_EQ(boxes_.texts(MessageKind::Question), Lines{});
        EXPECT_FALSE(window.Modified());
        window.Commands().Run("acClose");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete frame_.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Another program (a second copy importing from the same book) may take
// the tune's name after the import chose it and before the opened score is
// written there: its file stays as it is, and the tune goes under the next
// free name, which the window and its caption take. Saving again writes
// there without a question.
TEST_F(AbcImportCommand, ATuneWhoseNameAnotherProgramTookMeanwhileGoesUnderTheNextFreeOne)
{
    const struct {
        int row;
        Lines taken;
        const char* fileName;
    } cases[] = {
        {1, {"Jig.SCV"}, "Jig (2).SCV"},
        {2, {"March.SCV", "March (2).SCV"}, "March (3).SCV"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        TMainForm& frame = StartFrame();
        Answer(c.row, 0.3);
        frame.FrameAction("miImportABC")->trigger();
        for (const std::string& name : c.taken)
            std::ofstream(folder_ / name, std::ios::binary) << "the other program's " << name;
        ASSERT_TRUE(WaitLoaded());
        TMDIChild& window = *ScoreWindow();
        for (const std::string& name : c.taken)
            EXPECT_EQ(Contents((folder_ / name).string()), "the other program's " + name);
        const std::string written = (folder_ / c.fileName).string();
        EXPECT_TRUE(FileKindIsText(ScoreFileKind(written, false)));
        EXPECT_EQ(window.Files()->FileName(), written);
        EXPECT_EQ(window.EditedScore().ScoreFileName, written);
        EXPECT_NE(window.windowTitle().toStdString().find(c.fileName), std::string::npos)
            << window.windowTitle().toStdString();
        EXPECT_FALSE(window.Modified());
        EXPECT_EQ(boxes_.texts(MessageKind::Error), Lines{});
        boxes_.clear();
        window.Commands().Run("acSave");
        EXPECT_EQ(boxes_.texts(MessageKind::Question), Lines{});
        for (const std::string& name : c.taken)
            EXPECT_EQ(Contents((folder_ / name).string()), "the other program's " + name);
        window.Commands().Run("acClose");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete frame_.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const std::string& name : c.taken)
            fs::remove(folder_ / name);
        fs::remove(written);
    }
}

// A tune in the pipes' own key opens as bagpipe music, and opened again
// from its file it still is: it plays the chanter's sharps a semitone up.
TEST_F(AbcImportCommand, APipeTuneIsStillBagpipeMusicWhenOpenedAgain)
{
    std::ofstream(book_, std::ios::binary | std::ios::trunc)
        << "X:1\nT:Chanter\nM:4/4\nL:1/8\nK:HP\nA2 B2 c2 d2|e2 f2 g2 a2|]\n";
    TMainForm& frame = StartFrame();
    Answer(0, -1);
    frame.FrameAction("miImportABC")->trigger();
    ASSERT_TRUE(WaitLoaded());
    const std::string file = ScoreWindow()->Files()->FileName();
    ScoreWindow()->Commands().Run("acClose");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    Score reopened;
    const EditSession session;
    ASSERT_TRUE(LoadScoreFile(reopened, session, FrameSettings{}, file).ok);
    EXPECT_TRUE(reopened.ScoreSettings.bagpipe);
    const std::string midi = (folder_ / "chanter.mid").string();
    ASSERT_TRUE(BuildPerformance(reopened, session, PerformanceOptions::WholeScore(reopened, midi, true)));
    std::vector<int> keys;
    for (const MidiNote& n : ReadMidiNotesFile(midi).notes)
        keys.push_back(n.key);
    EXPECT_EQ(keys, (std::vector<int>{70, 72, 74, 75, 77, 79, 80, 82}));
}

// The title (the first T: line; later ones are subtitles) survives the save
// and the next opening whole, a hyphen where a piece of ten letters ends
// included, and nothing of it is found damaged.
TEST_F(AbcImportCommand, TheTitleSurvivesTheSaveAndTheNextOpening)
{
    struct Case {
        Lines written;
        Lines shown;
    };
    const std::vector<Case> cases = {
        {{"Long road-to the mill"}, {"Long road-to the mill"}},
        {{"Long road-to the mill", "Over the Hills"}, {"Long road-to the mill"}},
        {{"Fiddle tunes - second set"}, {"Fiddle tunes - second set"}},
    };
    for (const auto& [titles, shown] : cases) {
        SCOPED_TRACE(titles.front());
        std::ofstream book(book_, std::ios::binary | std::ios::trunc);
        book << "X:1\n";
        for (const std::string& title : titles)
            book << "T:" << title << "\n";
        book << "M:4/4\nL:1/4\nK:G\nGABc|dcBA|]\n";
        book.close();
        TMainForm& frame = StartFrame();
        Answer(0, -1);
        frame.FrameAction("miImportABC")->trigger();
        ASSERT_TRUE(WaitLoaded());
        const std::string file = ScoreWindow()->Files()->FileName();
        // The texts in the title's font, from the top down.
        const auto shownTitles = [](const Score& score) {
            std::vector<std::pair<int, std::string>> placed;
            const TStave& stave = score.Stave(1);
            for (int i = 1; i <= stave.nobj; ++i)
                if (ObjectKind(stave.objects[i].typ).staveText && !IsContinuationPiece(stave.objects[i])
                    && *TextFontSlot(stave.objects[i]) == 1)
                    placed.emplace_back(stave.objects[i].y, JoinedObjectTextOf(stave, i));
            std::sort(placed.begin(), placed.end());
            Lines texts;
            for (const auto& [y, text] : placed)
                texts.push_back(text);
            return texts;
        };
        EXPECT_EQ(shownTitles(ScoreWindow()->EditedScore()), shown);
        ASSERT_TRUE(ScoreWindow()->Commands().Run("acSave"));
        ScoreWindow()->Commands().Run("acClose");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        boxes_.clear();
        ASSERT_TRUE(frame.OpenScore(file));
        ASSERT_TRUE(WaitLoaded());
        EXPECT_EQ(boxes_.texts(MessageKind::Error), Lines{});
        EXPECT_EQ(shownTitles(ScoreWindow()->EditedScore()), shown);
        ScoreWindow()->Commands().Run("acClose");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete frame_.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fs::remove(file);
    }
}

// Lyrics under the notes give the words warning in its own words, which
// name the words field W:.
TEST_F(AbcImportCommand, LyricsUnderTheNotesGiveTheWordsWarning)
{
    std::ofstream(book_, std::ios::binary | std::ios::trunc) << "X:1\nT:Song\nK:C\nCDEF|\nw:la la la la\n";
    TMainForm& frame = StartFrame();
    Answer(0, -1);
    frame.FrameAction("miImportABC")->trigger();
    ASSERT_TRUE(WaitLoaded());
    EXPECT_EQ(boxes_.texts(MessageKind::WarnOnce),
              Lines{"There are 'Lyric' (W:)fields in this ABC file. This version of Scorvane does not support Lyrics."});
    ScoreWindow()->Commands().Run("acClose");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Books exported from tune sites number every tune 1: each is still a tune
// of its own, listed, shown and imported alone.
TEST_F(AbcImportCommand, TunesThatShareANumberAreEachATuneOfTheirOwn)
{
    std::ofstream(book_, std::ios::binary | std::ios::trunc)
        << "X:1\nT:First\nK:G\nGABc|\n\nX:1\nT:Second\nK:D\nDEFG|\n\nX:1\nT:Third\nK:A\nABcd|\ncdef|\n";
    const struct {
        int row;
        Lines text;
        const char* fileName;
        int staves;
    } cases[] = {
        {1, {"X:1", "T:Second", "K:D", "DEFG|"}, "Second.SCV", 1},
        {2, {"X:1", "T:Third", "K:A", "ABcd|", "cdef|"}, "Third.SCV", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        TMainForm& frame = StartFrame();
        Answer(c.row, 0.3);
        frame.FrameAction("miImportABC")->trigger();
        EXPECT_EQ(shownText_, c.text);
        ASSERT_TRUE(WaitLoaded());
        EXPECT_EQ(ScoreWindow()->Files()->FileName(), (folder_ / c.fileName).string());
        EXPECT_EQ(ScoreWindow()->EditedScore().NStaves, c.staves);
        ScoreWindow()->Commands().Run("acClose");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete frame_.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The tune's text fields belong to the score made of it: its export writes
// them back, and the export of any score opened or made after it does not.
// The origin is a text of the score, which its file keeps.
TEST_F(AbcImportCommand, TheTunesTextFieldsAreExportedWithItsScoreOnly)
{
    std::ofstream(book_, std::ios::binary | std::ios::trunc)
        << "X:1\nT:Kitchen Reel\nZ:A. Transcriber\nO:Ireland\nR:reel\nM:4/4\nL:1/8\nK:D\ndefg abag|fedc d4|]\n";
    TMainForm& frame = StartFrame();
    // The stored text fields the window's export writes of its score.
    const auto exportedTextFields = [this] {
        Lines fields;
        ExportAsAbc(ScoreWindow()->Context(), [&fields](QDialog& dialog) {
            for (const std::string& line : static_cast<TfrmExportABC&>(dialog).TuneLines())
                if (line.size() >= 2 && line[1] == ':' && std::string("GZAORDBF").find(line[0]) != std::string::npos)
                    fields.push_back(line);
            return int(QDialog::Rejected);
        });
        return fields;
    };
    const auto closeWindow = [this] {
        ScoreWindow()->SetModified(false);
        ScoreWindow()->Commands().Run("acClose");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    Answer(0, -1);
    frame.FrameAction("miImportABC")->trigger();
    ASSERT_TRUE(WaitLoaded());
    const std::string imported = ScoreWindow()->Files()->FileName();
    EXPECT_EQ(exportedTextFields(), (Lines{"Z:A. Transcriber", "O:Ireland", "R:reel"}));
    closeWindow();

    const std::string other = (fs::path(platform::ResourceFolder()).parent_path() / "tests" / "data" / "notation.scv").string();
    const struct {
        const char* what;
        std::function<bool()> open;
        Lines fields;
    } cases[] = {
        {"another score", [&] { return frame.OpenScore(other); }, {}},
        {"a new score",
         [&] {
             // No template is chosen: the empty score.
             ScoreWindowHooks hooks;
             hooks.chooseTemplate = [](const CommandContext&) { return -1; };
             SetScoreWindowHooks(hooks);
             frame.acNewfileExecute();
             return true;
         },
         {}},
        // The score file keeps the origin's text, not the other fields.
        {"the imported score's file opened again", [&] { return frame.OpenScore(imported); }, {"O:Ireland"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.open());
        ASSERT_TRUE(WaitLoaded());
        EXPECT_EQ(exportedTextFields(), c.fields);
        closeWindow();
    }
}

TEST_F(AbcImportCommand, NothingIsWrittenQueuedOrOpenedWhenTheImportDoesNotGoThrough)
{
    const std::string missing = (folder_ / "missing.abc").string();
    const std::string pipe = (folder_ / "pipe.abc").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    struct Case {
        const char* what;
        std::string book;
        int row;
        double staveSize;
        Lines errors;
    } cases[] = {
        {"the file dialog cancelled", "", 0, 0.3, {}},
        {"a book that cannot be read", missing, 0, 0.3,
         {"Error opening or reading file\n\nCannot read " + missing + ": No such file or directory"}},
        // A pipe would hold the read for ever; it is refused by name.
        {"a pipe named as a book", pipe, 0, 0.3,
         {"Error opening or reading file\n\n" + pipe +
          " is not an ordinary file (it is a folder, a device or a pipe); it was not read"}},
        {"the chooser cancelled", book_, -1, 0.3, {}},
        {"the viewer aborted", book_, 0, 0, {}},
        {"a tune without music", book_, 3, 0.3, {"This ABC tune has no music lines: there is nothing to import."}},
    };
    TMainForm& frame = StartFrame();
    for (const Case& c : cases) {
        chooser_.answer = c.book;
        shownText_.clear();
        Answer(c.row, c.staveSize);
        boxes_.clear();
        frame.acImportABCExecute();
        EXPECT_EQ(boxes_.texts(MessageKind::Error), c.errors) << c.what;
        EXPECT_EQ(ScoreWindow(), nullptr) << c.what;
        EXPECT_TRUE(ScoreFiles().empty()) << c.what;
        EXPECT_TRUE(frame.Settings().MacroCommandList.empty()) << c.what;
        // The viewer never shows after the chooser was cancelled.
        if (c.row < 0) {
            EXPECT_TRUE(shownText_.empty());
        }
    }
    EXPECT_EQ(Contents(book_), Book);
}

TEST_F(AbcImportCommand, TheItemShowsWhileTheAbcOptionIsOn)
{
    OpenSettings(SettingsKey, 0);
    WriteSettingBool("Options", "ABC", false);
    CloseSettings();
    TMainForm& frame = StartFrame();
    QAction* item = frame.FrameAction("miImportABC");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "Import &ABC");
    QAction* separator = frame.FileMenu()->findChild<QAction*>("N8");
    ASSERT_NE(separator, nullptr);
    EXPECT_FALSE(item->isVisible());
    EXPECT_FALSE(separator->isVisible());
    frame.ShowABCItems(true);
    EXPECT_TRUE(item->isVisible());
    EXPECT_TRUE(separator->isVisible());
}

} // namespace
