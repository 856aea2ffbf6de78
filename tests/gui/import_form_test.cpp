// The scan window: its options, the commands it queues for the score it
// built, scanning (through the SANE frontend tester and failing scanners),
// the picture tools on the page, and the recognition engine, played by a
// stub script.

#include "gui/small_score.h"

#include "app/main_form.h"
#include "dialogs/import_form.h"
#include "files/load_score.h"
#include "support/scripted_page_fit.h"
#include "window/gui/score_window.h"
#include "model/frame.h"
#include "model/frame_settings.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "model/settings.h"
#include "platform/files.h"
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QTimer>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The tests folder is taken as a sibling of the resource folder, so "/x/resources" gives
// "/x/tests/data". parent_path() of a path with a trailing slash only strips the slash, so the
// resource folder must come without one.
const fs::path DataFolder = fs::path(platform::ResourceFolder()).parent_path() / "tests" / "data";

// Polls in steps of 10 ms. qWait runs the event loop while it waits, so timers and process signals
// reach the window; a plain sleep would hold up the very events the condition depends on. The
// limit counts steps, not clock time: 60000 means 6000 rounds, plus whatever the condition itself
// takes.
bool WaitUntil(const std::function<bool()>& condition, int ms = 60000)
{
    for (int waited = 0; waited < ms && !condition(); waited += 10)
        QTest::qWait(10);
    // Asked once more after the loop, so a condition that comes true during the last step still
    // counts. It also runs again after a success, so it should have no side effects.
    return condition();
}

// Finds a menu item by its exact text, with the ampersand that marks its shortcut letter. The
// search goes through nested children, and the first match wins.
QAction* Item(QWidget& form, const char* text)
{
    for (QAction* a : form.findChildren<QAction*>())
        if (a->text() == text)
            return a;
    ADD_FAILURE() << text;
    return nullptr;
}

// What the scanners a window made were asked (each lives for one scan).
struct ScanCalls {
    int scans = 0;
    // Resolution of the latest scan; it stays 0 when no scan was made.
    int asked = 0;
};

// A scanner that answers every scan with the outcome it was given.
class FakeScanner : public platform::Scanner {
public:
    // The outcome is the scanner's own, but the calls are kept by reference, so the ScanCalls must
    // outlive the scanner.
    FakeScanner(platform::ScanOutcome outcome, ScanCalls& calls) : outcome_(std::move(outcome)), calls_(calls) {}
    bool Available() const override { return true; }
    std::vector<platform::ScannerDevice> Devices() override { return {{"fake:0", "Fake flatbed"}}; }
    // Returns at once and leaves the watch alone, so a test sees neither progress nor a wait. The
    // outcome is copied out, so a second scan would get the same answer.
    platform::ScanOutcome Scan(const platform::ScanRequest& request, platform::ScanWatch&) override
    {
        ++calls_.scans;
        calls_.asked = request.resolution;
        return outcome_;
    }

private:
    platform::ScanOutcome outcome_;
    ScanCalls& calls_;
};

// Gives each test an empty settings store, a SANE setup taken from the test data and a work
// folder, then puts the environment back. googletest builds a new fixture object for each test, so
// the score and the settings members start fresh too.
class ImportFormTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The value is copied into a string because setenv may invalidate the pointer getenv
        // returned. An unset variable is kept apart from an empty one, so that TearDown can unset
        // it again.
        saneSaved_ = std::getenv("SANE_CONFIG_DIR") ? std::optional<std::string>(std::getenv("SANE_CONFIG_DIR"))
                                                    : std::nullopt;
        // The last argument, 1, replaces a value that is already there. SANE looks for its
        // configuration in this folder, so it has to be set before a test scans.
        setenv("SANE_CONFIG_DIR", (DataFolder / "sane" / "grid").c_str(), 1);
        // Erased before opening, so values left by a run that never reached TearDown don't carry
        // over.
        EraseAllSettings(SettingsKey);
        OpenSettings(SettingsKey, 0);
        work_ = fs::path(platform::DataFolder()) / "import_form";
        fs::create_directories(work_);
    }
    void TearDown() override
    {
        EraseAllSettings(SettingsKey);
        CloseSettings();
        // Restores exactly what SetUp found: the old value, or no variable at all.
        if (saneSaved_)
            setenv("SANE_CONFIG_DIR", saneSaved_->c_str(), 1);
        else
            unsetenv("SANE_CONFIG_DIR");
        // Cleared here rather than in the test that sets it, because a failed ASSERT leaves that
        // test early and the mode would carry over to the next engine run in this process.
        unsetenv("SCAN_STUB_MODE");
        // With an error code, remove_all reports a failure instead of throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(work_, ec);
        // An engine output left here could be picked up by the next test's Reinterpret.
        fs::remove_all(Scratch(), ec);
    }

    // The scan's working folder in the program's own temporary folder.
    static fs::path Scratch()
    {
        std::string error;
        return ScratchFolder(platform::PrivateTempFolder(error));
    }

    // A 1-bit page of the size given, a few ink pixels on it.
    std::string PageFile(int width, int height, int bits = 1)
    {
        // A 1-bit page gets a single bit set, the top one of its first byte; an 8-bit page is
        // filled with 255.
        ScanPicture p = BlankPicture(width, height, bits);
        if (bits == 8)
            std::fill(p.pixels.begin(), p.pixels.end(), 255);
        else
            p.pixels[0] = 0x80;
        // The name carries the depth but not the size, so a second page of the same depth in one
        // test overwrites the first: both 100 x 60 and 64 x 64 at 1 bit go to "page1.bmp".
        const std::string file = (work_ / ("page" + std::to_string(bits) + ".bmp")).string();
        WriteBmpFile(file, p);
        return file;
    }

    // Must come after SetUp's erase, and the tests call it before they build the window. Without
    // an engine the Interpret button is disabled.
    void UseStubEngine() { WriteSettingString("Scanner", "Engine", (DataFolder / "scan_engine" / "stub_engine.sh").string()); }

    Score score;
    // The window writes back into this object: tests read the queued commands and the scan folder
    // from it.
    FrameSettings settings;
    // Messages pile up here during a test, so tests that go through several cases clear it before
    // each one.
    RecordingMessageBoxes boxes_;
    fs::path work_;
    std::optional<std::string> saneSaved_;
};

// Order matters because deleting a stave renumbers those below it: with 3 deleted first, the old
// stave 10 would be stave 9 and "DELSTAVE 10" would hit the wrong one. The converter lists them as
// 3, 10, so the window has to turn the order round.
TEST_F(ImportFormTest, OkQueuesTheDeletionsOfInventedStavesHighestFirstThenTheAlignment)
{
    TImportform form(score, settings);
    form.SetConverter([](const std::string&, const RecognitionOptions&) {
        RecognitionResult r;
        r.ok = true;
        r.scoreFile = "/tmp/Scanned.scv";
        r.stavesToDelete = {3, 10};
        // The counts differ so that a mix-up shows. The fourth, 1234, is the one for notes and
        // appears with a thousands separator.
        r.counts = {1, 2, 3, 1234, 5, 6, 7, 8, 9};
        return r;
    });
    ASSERT_TRUE(form.ReinterpretClick());
    EXPECT_EQ(form.TakeBuiltScoreFile(), "/tmp/Scanned.scv");
    EXPECT_EQ(form.findChild<QLineEdit*>("Ednotes")->text(), "1,234");
    EXPECT_FALSE(form.findChild<QGroupBox*>("Paninfo")->isHidden());
    settings.ProgramVersion = {6, 0, 0, 1};
    form.bbOKClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(settings.MacroCommandList, (std::vector<std::string>{"DELSTAVE 10", "DELSTAVE 3", "FIXUPNOTEALIGNMENT"}));
    EXPECT_TRUE(form.findChild<QGroupBox*>("Paninfo")->isHidden());
}

TEST_F(ImportFormTest, TheOptionsFollowEachOther)
{
    TImportform form(score, settings);
    auto* accents = form.findChild<QCheckBox*>("cbaccents");
    // Starts unchecked, so that Latin can be seen to leave the box alone and French to turn it on.
    accents->setChecked(false);
    form.SetLanguage("Latin");
    EXPECT_FALSE(accents->isChecked());
    form.SetLanguage("French");
    EXPECT_TRUE(accents->isChecked());
    EXPECT_TRUE(Item(form, "Allow accen&ts")->isChecked());

    QAction* grace = Item(form, "&Grace notes");
    QAction* thin = Item(form, "Th&in Beams");
    // setChecked only prepares the state, while trigger() toggles the item as a user's click does.
    // From on, the three triggers give off, on, off; only the step to on touches thin beams.
    grace->setChecked(true);
    grace->trigger();   // unchecked: thin beams stay
    thin->setChecked(false);
    grace->trigger();   // checked: thin beams too
    EXPECT_TRUE(thin->isChecked());
    grace->trigger();
    EXPECT_TRUE(thin->isChecked());

    // Curves start included, so one trigger turns them off in the menu, the check box and the
    // options together.
    Item(form, "Include C&urves")->trigger();
    EXPECT_FALSE(form.findChild<QCheckBox*>("cbslurs")->isChecked());
    EXPECT_FALSE(form.Options().curves);

    auto* dpi = form.findChild<QLineEdit*>("edDPI");
    dpi->clear();
    // The second key is the letter O, not a zero. The box then shows "?" and the options fall back
    // to 300.
    QTest::keyClicks(dpi, "3O");
    EXPECT_EQ(dpi->text(), "?");
    EXPECT_EQ(form.Options().dpi, 300);

    // Qt holds back the resize event of a window that isn't shown, so it is shown first for the
    // new widths to take effect.
    form.show();
    form.resize(700, 500);
    // isHidden() reads the button's own flag, not whether its parents are on screen. The tool
    // buttons give way somewhere between a width of 700 and one of 900.
    EXPECT_TRUE(form.findChild<QToolButton*>("sbrotleft")->isHidden());
    form.resize(900, 500);
    EXPECT_FALSE(form.findChild<QToolButton*>("sbCrop")->isHidden());
}

TEST_F(ImportFormTest, ScanningTheTestersGridGivesALineArtPageWrittenForTheEngine)
{
    TImportform form(score, settings);
    form.findChild<QLineEdit*>("edDPI")->setText("300");
    // The scan is over when this returns, so the page can be checked without waiting.
    form.bbScanClick();
    // The text after << is evaluated only when the check fails, which is when there is a first
    // message to show.
    EXPECT_TRUE(boxes_.messages().empty()) << boxes_.texts().front();
    const ScanPicture& page = form.Picture();
    EXPECT_EQ(page.bitsPerPixel, 1);
    // The size fits an area of 80 x 100 mm at 300 dpi, rounded down: 80 / 25.4 x 300 is 944.9 and
    // 100 / 25.4 x 300 is 1181.1.
    EXPECT_EQ(page.width, 944);
    EXPECT_EQ(page.height, 1181);
    // In these tests the state is 1 with a page ready, 2 while the engine runs and 3 once its
    // output has been built.
    EXPECT_EQ(form.InterpretState(), 1);
    EXPECT_EQ(form.CropState(), 0);
    const fs::path written = fs::path(form.ScratchFolderName()) / "OMRin.BMP";
    EXPECT_EQ(form.PictureFileName(), written.string());
    const ScanPicture file = ReadBmpFile(written.string());
    EXPECT_EQ(file.width, 944);
    // A BMP stores whole pixels per metre, so 300 dpi becomes 11811, which is 299.9994 dpi on the
    // way back; the reading has to round.
    EXPECT_EQ(PictureDpi(file), 300);
}

TEST_F(ImportFormTest, ScanFailuresAndAResolutionOfNoneAreReported)
{
    struct Case {
        const char* dpi;
        platform::ScanStatus status;
        // Serves as both width and height of the scanned page; 0 leaves the outcome's page empty.
        int width;
        std::vector<std::string> texts;
        // 0 means the window must refuse before it asks the scanner.
        int scans;
    };
    const std::string small = "The bitmap is only 1 x 1 pixels. This is not a reasonable size.\nThe interface to the "
                              "scanner appears to be defective.";
    // A failure gives one message, an abort none. A resolution of 0 or an empty box is refused up
    // front, and a page of 1 x 1 is rejected although the scan itself was done.
    const Case cases[] = {
        {"300", platform::ScanStatus::Failed, 0, {"Scan failure."}, 1},
        {"300", platform::ScanStatus::Aborted, 0, {}, 1},
        {"0", platform::ScanStatus::Done, 0, {"Please give the resolution of the scan in dots per inch (Scan DPI)."}, 0},
        {"", platform::ScanStatus::Done, 0, {"Please give the resolution of the scan in dots per inch (Scan DPI)."}, 0},
        {"150", platform::ScanStatus::Done, 1, {small}, 1},
    };
    for (const Case& c : cases) {
        boxes_.clear();
        platform::ScanOutcome outcome;
        outcome.status = c.status;
        // Set in every case but found in none of the expected texts, so the check also shows that
        // the scanner's own reason isn't displayed.
        outcome.reason = "Document feeder jammed";
        if (c.width) {
            outcome.page.width = outcome.page.height = c.width;
            outcome.page.depth = 1;
            // One pixel at 1 bit needs one byte per line, which matches the single byte of pixels
            // below.
            outcome.page.bytesPerLine = 1;
            outcome.page.resolution = 150;
            outcome.page.pixels = {0x80};
        }
        // Declared before the form, like the outcome, because the factory and the scanners it
        // makes refer to them.
        ScanCalls calls;
        TImportform form(score, settings);
        form.SetScannerFactory([&] { return std::make_unique<FakeScanner>(outcome, calls); });
        form.findChild<QLineEdit*>("edDPI")->setText(c.dpi);
        form.bbScanClick();
        EXPECT_EQ(boxes_.texts(), c.texts) << c.dpi;
        EXPECT_EQ(calls.scans, c.scans) << c.dpi;
        if (c.scans) {
            // The box's resolution must reach the scanner unchanged. It is checked only after a
            // scan, as asked is still 0 otherwise.
            EXPECT_EQ(calls.asked, std::atoi(c.dpi));
        }
    }
}

TEST_F(ImportFormTest, PicturesAreTurnedCroppedAndRefusedAsTheyShouldBe)
{
    TImportform form(score, settings);
    form.resize(900, 700);
    ASSERT_TRUE(form.LoadPicture(PageFile(100, 60)));
    EXPECT_EQ(form.InterpretState(), 1);
    form.Rotate(true);
    // Turning 100 x 60 gives 60 x 100, and each side then loses 4 pixels: 56 x 96.
    EXPECT_EQ(form.Picture().width, 56);
    EXPECT_EQ(form.Picture().height, 96);

    form.SetCropClick();
    EXPECT_EQ(form.CropState(), 1);
    // Only 10 wide but 300 high: one short side is enough for a refusal. The crop stays open
    // afterwards, as the next rectangle is set without another SetCropClick.
    form.SetCropRectangle({0, 0, 10, 300});
    form.CropClick();
    EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{"Crop area too small, please abandon and start again"}));
    // The whole shown picture and more: the crop keeps the picture.
    form.SetCropRectangle({-50, -50, 5000, 5000});
    // A rectangle reaching past the picture is cut down to it, so the size stays 56 x 96 while the
    // crop still ends normally.
    form.CropClick();
    EXPECT_EQ(form.Picture().width, 56);
    EXPECT_EQ(form.Picture().height, 96);
    EXPECT_EQ(form.CropState(), 0);

    // A grey page is made black and white with a warning, so it can turn.
    boxes_.clear();
    // Loading counts as a success despite the warning.
    ASSERT_TRUE(form.LoadPicture(PageFile(40, 40, 8)));
    EXPECT_EQ(boxes_.texts(MessageKind::Warning).size(), 1u);
    EXPECT_TRUE(form.Picture().Monochrome());

    boxes_.clear();
    EXPECT_FALSE(form.LoadPicture((work_ / "missing.bmp").string()));
    EXPECT_EQ(boxes_.texts(MessageKind::Error).size(), 1u);
}

TEST_F(ImportFormTest, SavedPicturesReadBackAndTheirSizeIsReported)
{
    TImportform form(score, settings);
    ASSERT_TRUE(form.LoadPicture(PageFile(64, 32)));
    // The filter number alone picks the format, since the names "saved1" to "saved3" have no
    // extension.
    for (int filter : {1, 2, 3}) {
        boxes_.clear();
        const std::string file = (work_ / ("saved" + std::to_string(filter))).string();
        ASSERT_TRUE(form.SavePicture(file, filter));
        ASSERT_EQ(boxes_.texts(MessageKind::Information).size(), 1u);
        // Only the middle of the message is compared, as the text around it depends on the format
        // and the size.
        EXPECT_NE(boxes_.texts().front().find(" file has been saved.\n\nFile size is "), std::string::npos);
        std::ifstream in(file, std::ios::binary);
        char magic[2] = {};
        in.read(magic, 2);
        // The first two bytes of BMP, PCX (0x0A, then version 5) and GIF files, in the order of
        // filters 1 to 3.
        const char* expected[] = {"BM", "\x0A\x05", "GI"};
        EXPECT_EQ(std::string(magic, 2), expected[filter - 1]) << filter;
    }
    // Both the loaded page and the saved files lie in this folder, so the check doesn't tell which
    // of the two set it.
    EXPECT_EQ(settings.ScanDirectory, work_.string());
}

TEST_F(ImportFormTest, WithoutAnEngineInterpretSaysSoAndStaysOff)
{
    TImportform form(score, settings);
    ASSERT_TRUE(form.LoadPicture(PageFile(64, 64)));
    EXPECT_FALSE(form.findChild<QPushButton*>("bbInterpret")->isEnabled());
    // Called directly, past the disabled button, so the handler itself has to refuse and leave the
    // state at 1.
    form.bbInterpretClick();
    ASSERT_EQ(boxes_.texts(MessageKind::Error).size(), 1u);
    EXPECT_NE(boxes_.texts().front().find("No recognition engine"), std::string::npos);
    EXPECT_EQ(form.InterpretState(), 1);
}

TEST_F(ImportFormTest, TheEngineRunsOnThePageAndItsOutputIsBuilt)
{
    UseStubEngine();
    std::string built;
    RecognitionOptions given;
    TImportform form(score, settings);
    // Stands in for the score builder and reads the engine's output during the call, so the text
    // compared below is what the builder would have been given.
    form.SetConverter([&](const std::string& output, const RecognitionOptions& options) {
        std::ifstream in(output);
        std::stringstream text;
        text << in.rdbuf();
        built = text.str();
        given = options;
        RecognitionResult r;
        r.ok = true;
        r.scoreFile = "built.scv";
        return r;
    });
    ASSERT_TRUE(form.LoadPicture(PageFile(64, 64)));
    // Set after the page is loaded; the value must travel through the options to the converter.
    form.findChild<QLineEdit*>("edDPI")->setText("600");
    ASSERT_TRUE(form.findChild<QPushButton*>("bbInterpret")->isEnabled());
    form.bbInterpretClick();
    // The click returns while the engine is still running, so the result comes only once the event
    // loop has turned.
    EXPECT_EQ(form.InterpretState(), 2);
    ASSERT_TRUE(WaitUntil([&] { return form.InterpretState() != 2; }));
    EXPECT_TRUE(boxes_.messages().empty()) << boxes_.texts().front();
    EXPECT_EQ(form.InterpretState(), 3);
    EXPECT_EQ(form.ProgressTarget(), 100);
    EXPECT_NE(built.find("fileheader { version 2011 }"), std::string::npos);
    EXPECT_EQ(given.dpi, 600);
    EXPECT_EQ(form.TakeBuiltScoreFile(), "built.scv");
}

TEST_F(ImportFormTest, EngineErrorsSilenceAndAbortEndTheRunWithoutAScore)
{
    UseStubEngine();
    struct Case {
        const char* mode;
        bool abort;
        std::vector<std::string> texts;
    };
    // A reported error is shown with its number and text, an engine that ends without a word gets
    // the hint about Reinterpret, and a run the user aborts ends without a message.
    const Case cases[] = {
        {"fail", false, {"Varnix error 7:\n\nNo staves were found on the page.\n\nCannot complete interpretation process."}},
        {"silent", false,
         {"The interpretation process has not signalled a completion for some reason. However you may be able to "
          "obtain a Scorvane file with the Reinterpret command on the Interpret menu."}},
        {"slow", true, {}},
    };
    for (const Case& c : cases) {
        // The stub runs as a child process and inherits this variable, so it must be set before
        // the click that starts it.
        setenv("SCAN_STUB_MODE", c.mode, 1);
        boxes_.clear();
        // Must stay 0: none of these endings may hand an output to the builder.
        int conversions = 0;
        TImportform form(score, settings);
        form.SetConverter([&](const std::string&, const RecognitionOptions&) {
            ++conversions;
            return RecognitionResult{};
        });
        ASSERT_TRUE(form.LoadPicture(PageFile(64, 64)));
        form.bbInterpretClick();
        if (c.abort) {
            // Waits for the first progress, so the abort meets an engine that is already at work
            // rather than one still starting.
            ASSERT_TRUE(WaitUntil([&] { return form.ProgressTarget() == 10; }));
            form.bbabortClick();
        }
        ASSERT_TRUE(WaitUntil([&] { return form.InterpretState() != 2; })) << c.mode;
        // Back to 1, with the page ready to be interpreted again.
        EXPECT_EQ(form.InterpretState(), 1) << c.mode;
        EXPECT_EQ(boxes_.texts(), c.texts) << c.mode;
        EXPECT_EQ(conversions, 0) << c.mode;
    }
}

// Letter paper with margins of an inch.
void UseLetterPaper(FrameSettings& settings)
{
    // Resets the record first, so fields not set below have their defaults. The margins leave 6.5
    // inches of width upright and 9 inches in landscape.
    settings.DefaultPageRecord = TPageRecord{};
    settings.DefaultPageRecord.width = 8.5;
    settings.DefaultPageRecord.height = 11;
    settings.DefaultPageRecord.topMargin = settings.DefaultPageRecord.bottomMargin = 1;
    settings.DefaultPageRecord.leftMargin = settings.DefaultPageRecord.rightMargin = 1;
}

// The order of the box names is the order of the expected lists: systems, staves, bars, notes,
// slurs, clefs, key signatures, lyric elements, time signatures.
std::vector<std::string> SummaryTexts(TImportform& form)
{
    std::vector<std::string> texts;
    for (const char* box : {"EdSystems", "Edstaves", "Edbars", "Ednotes", "edslurs", "edclefs", "Edkeysigs",
                            "Edlyricelements", "edTimesigs"})
        texts.push_back(form.findChild<QLineEdit*>(box)->text().toStdString());
    return texts;
}

// The whole run with the window's own builder: the engine's output becomes
// "Scanned.scv" in the score folder, and the music, 10.5 inches wide at 300
// dpi, asks the page-fit question, answered here in place of the dialog.
TEST_F(ImportFormTest, TheEnginesOutputIsBuiltIntoScannedScvInTheScoreFolder)
{
    UseStubEngine();
    UseLetterPaper(settings);
    settings.FileDirectory = work_.string();
    // Holds one answer for the one question expected, and is declared before the form because the
    // form is given a pointer to it.
    ScriptedPageFit asker({pfOK});
    TImportform form(score, settings);
    form.SetPageFitAsker(&asker);
    ASSERT_TRUE(form.LoadPicture(PageFile(64, 64)));
    form.findChild<QLineEdit*>("edDPI")->setText("300");
    form.bbInterpretClick();
    ASSERT_TRUE(WaitUntil([&] { return form.InterpretState() != 2; }));
    EXPECT_TRUE(boxes_.messages().empty()) << boxes_.texts().front();
    EXPECT_EQ(form.InterpretState(), 3);
    ASSERT_EQ(asker.asked.size(), 1u);
    // Music 10.5 inches wide is too much even for the 9 inches left between the margins of a
    // landscape page.
    EXPECT_FALSE(asker.asked[0].landscapeFits);

    const fs::path built = work_ / "Scanned.scv";
    EXPECT_EQ(form.TakeBuiltScoreFile(), built.string());
    ASSERT_TRUE(fs::is_regular_file(built));
    EXPECT_FALSE(form.findChild<QGroupBox*>("Paninfo")->isHidden());
    // One system of one stave: a bar with a clef, a time signature and a note.
    EXPECT_EQ(SummaryTexts(form), (std::vector<std::string>{"1", "1", "1", "1", "0", "1", "0", "0", "1"}));

    Score reread;
    const EditSession rereadSession;
    // Read back with default frame settings and a new session, so the file has to stand on its
    // own.
    const LoadScoreResult loaded = LoadScoreFile(reread, rereadSession, FrameSettings{}, built.string());
    ASSERT_TRUE(loaded.ok);
    EXPECT_TRUE(loaded.olderFormat);
    EXPECT_TRUE(loaded.importerFile);
}

// Each of the reader's counts lands in its own box of the summary; curves
// and words count only while they are included.
TEST_F(ImportFormTest, TheSummaryShowsEachCountInItsOwnBox)
{
    UseLetterPaper(settings);
    settings.FileDirectory = work_.string();
    const fs::path scratch = Scratch();
    fs::create_directories(scratch);
    // Put where the window looks for the engine's output, so Reinterpret can build from it without
    // an engine run.
    fs::copy_file(DataFolder / "recognition" / "full.mro", scratch / "OMRout.mro",
                  fs::copy_options::overwrite_existing);
    ScriptedPageFit asker({pfOK});
    TImportform form(score, settings);
    form.SetPageFitAsker(&asker);
    ASSERT_TRUE(form.ReinterpretClick());
    EXPECT_EQ(SummaryTexts(form), (std::vector<std::string>{"2", "2", "5", "14", "1", "3", "1", "3", "2"}));

    form.findChild<QCheckBox*>("cbslurs")->setChecked(false);
    form.findChild<QCheckBox*>("cbWords")->setChecked(false);
    ASSERT_TRUE(form.ReinterpretClick());
    // Only the slurs (1 to 0) and the lyric elements (3 to 0) change. The other seven match the
    // first pass, so leaving something out doesn't shift a count into another box.
    EXPECT_EQ(SummaryTexts(form), (std::vector<std::string>{"2", "2", "5", "14", "0", "3", "1", "0", "2"}));
}

TEST_F(ImportFormTest, ReinterpretWithoutAnOutputSaysItIsMissing)
{
    TImportform form(score, settings);
    // remove() just returns false when there is no such file, so this works whether or not an
    // output was left behind.
    fs::remove(fs::path(form.ScratchFolderName()) / "OMRout.mro");
    EXPECT_FALSE(form.ReinterpretClick());
    EXPECT_EQ(boxes_.texts(),
              (std::vector<std::string>{"Unable to complete operation, interpretation output not found."}));
    EXPECT_TRUE(form.findChild<QGroupBox*>("Paninfo")->isHidden());
}

} // namespace

namespace {

// The frame's command end to end: OK in the scan window opens the score it
// built in a new score window, marked modified, which runs the queued
// commands and so deletes the invented stave.
TEST_F(ImportFormTest, TheFramesImportOpensTheBuiltScoreAndItRunsTheQueuedCommands)
{
    const std::string file = (work_ / "Scanned.scv").string();
    EditSession session;
    small_score::Build(score, session, 2);
    const int staves = score.NStaves;
    ASSERT_GE(staves, 3);
    ASSERT_TRUE(small_score::Write(score, session, settings, file));
    {
        TMainForm frame;
        frame.FormActivate();
        QAction* import = frame.FrameAction("acImport");
        ASSERT_NE(import, nullptr);
        EXPECT_EQ(import->text(), "Import from scanner (Simulation only)");
        bool seen = false;
        // Queued before the trigger because the scan window runs its own event loop inside
        // trigger(); the lambda fires there, while the window is open, and plays the user.
        QTimer::singleShot(0, [&] {
            TImportform* form = frame.ImportForm();
            if (!form)
                return;
            seen = form->isVisible();
            form->SetConverter([&](const std::string&, const RecognitionOptions&) {
                RecognitionResult r;
                r.ok = true;
                r.scoreFile = file;
                // Staves count from 1, so the count is also the number of the last one.
                r.stavesToDelete = {staves};
                return r;
            });
            form->ReinterpretClick();
            // Closes the scan window, which lets trigger() return.
            form->bbOKClick();
        });
        import->trigger();
        EXPECT_TRUE(seen);
        ASSERT_TRUE(frame.Opened().has_value());
        EXPECT_EQ(frame.Opened()->fileName, file);
        EXPECT_TRUE(frame.Opened()->recover);
        TMDIChild* window = frame.findChild<TMDIChild*>();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return window->Loaded(); }));
        // Loading and running the commands both happen in the event loop. The stave count means
        // something only once the queue is empty.
        ASSERT_TRUE(WaitUntil([&] { return frame.Settings().MacroCommandList.empty(); }));
        EXPECT_EQ(window->EditedScore().NStaves, staves - 1);
        // The import opens the score as modified; the mark is cleared before the frame is
        // destroyed.
        window->SetModified(false);
    }
    // Objects given to deleteLater() are freed only when the event loop delivers the event. The
    // test body has no loop of its own here, so the events are sent by hand, for all receivers.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
