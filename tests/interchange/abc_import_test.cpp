#include "interchange/abc_import.h"

#include "interchange/abc_book.h"
#include "interchange/abc_header.h"
#include "files/binary_format.h"
#include "files/save_score.h"
#include "files/score_reader.h"
#include "model/lookups.h"
#include "model/object_kinds.h"
#include "model/horizontal_measures.h"
#include "model/beam_links.h"
#include "model/object_creation.h"
#include "model/object_queries.h"
#include "model/packing.h"
#include "model/services.h"
#include "model/text_objects.h"
#include "interchange/abc_reflow.h"
#include "interchange/abc_writer.h"
#include "interchange/abc_export.h"
#include "render/text_measures.h"
#include "layout/layout_dump.h"
#include "layout/pagination.h"
#include "model/frame.h"
#include "model/score.h"
#include "model/strings.h"
#include "model/symbols.h"
#include "model/utilities.h"
#include "platform/paths.h"
#include "support/field_value.h"
#include "support/file_size_limit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class RecordingMessages : public AbcImportMessages {
public:
    void WarnOnce(int id) override
    {
        warnings.push_back(id);
        warningTexts.push_back(LoadStr(id));
    }
    void Warn(const std::string& text) override { texts.push_back(text); }
    void Error(const std::string& text) override { errors.push_back(text); }

    std::vector<int> warnings;
    // What each warn-once warning says.
    std::vector<std::string> warningTexts;
    std::vector<std::string> texts;
    std::vector<std::string> errors;
};

std::vector<std::uint8_t> Bytes(const std::string& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

int Word(const std::vector<std::uint8_t>& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }

class AbcImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings.DefaultPageRecord = TPageRecord{};
        settings.DefaultPageRecord.width = 8.5;
        settings.DefaultPageRecord.height = 11;
        settings.DefaultPageRecord.leftMargin = 0.75;
        settings.DefaultPageRecord.rightMargin = 0.75;
        settings.DefaultPageRecord.topMargin = 0.5;
        settings.DefaultPageRecord.bottomMargin = 0.5;
        folder_ = fs::temp_directory_path() / ("abc_import_" + std::to_string(::getpid()) + "_"
                                               + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        options.folder = folder_.string();
    }
    void TearDown() override
    {
        fs::remove_all(folder_);
    }

    AbcImportResult Import(const std::vector<std::string>& lines) { return ImportAbcTune(lines, settings, options, messages); }

    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    FrameSettings settings;
    AbcImportOptions options;
    RecordingMessages messages;
    fs::path folder_;
    // What the tests read the imported files into.
    Score score;
    EditSession session;
};

const std::vector<std::string> TwoLines = {"X:1", "T:Morning Dew", "M:4/4", "L:1/8", "Q:1/4=100", "K:D",
                                           "ABcd efga|", "gfed cBAF|]"};

TEST_F(AbcImport, WritesTheScoreBesideTheBookWithItsRecords)
{
    const AbcImportResult result = Import(TwoLines);
    EXPECT_TRUE(messages.errors.empty());
    ASSERT_EQ(result.fileName, (folder_ / "Morning Dew.SCV").string());
    EXPECT_EQ(result.title, "Morning Dew");
    EXPECT_EQ(result.staveCount, 2);

    const std::vector<std::uint8_t> b = Bytes(result.fileName);
    ASSERT_EQ(b.size() % 22, 0u);
    // Header: two staves, the format word and letter, an importer's file,
    // version 601, two fonts (title and annotation, no composer).
    EXPECT_EQ(b[0], 2);
    EXPECT_EQ(Word(b, 1), 0x5376);
    EXPECT_TRUE(b[3] & 4);
    EXPECT_EQ(b[4], 'B');
    EXPECT_EQ(Word(b, 8), 601);
    EXPECT_EQ(b[15], 0);
    EXPECT_EQ(b[17], 96);
    EXPECT_EQ(b[20], 2);
    // Page: the default page in thousandths, the tempo, the stave size.
    const std::size_t page = 22;
    EXPECT_EQ(Word(b, page + 0), 11000);
    EXPECT_EQ(Word(b, page + 2), 8500);
    EXPECT_EQ(Word(b, page + 14), 100);
    EXPECT_EQ(Word(b, page + 19), 250);
    // Font pairs: the title's role 1, then the annotation's role 3.
    EXPECT_EQ(b[44], 1);
    EXPECT_EQ(b[88], 3);
    const std::string annotation(reinterpret_cast<const char*>(&b[90]), b[89]);
    EXPECT_EQ(annotation, "Arial");
    EXPECT_EQ(Word(b, 110 + 13), 12);
    EXPECT_EQ(b[110 + 15], fsBold);
    // The closing record, then the staves: y 158 and 270, from x 25.
    const std::size_t closing = 132;
    EXPECT_EQ(b[closing + 15], 129);
    const std::size_t stave1 = closing + 22;
    const std::size_t stave2 = stave1 + 22;
    EXPECT_EQ(Word(b, stave1), 158);
    EXPECT_EQ(Word(b, stave2), 270);
    EXPECT_EQ(Word(b, stave1 + 8), 25);
    // Right ends: the page's width inside the margins at 0.25 inch a stave
    // (32 units), less 5; the last stave only reaches 5/3 of its last x.
    const int full = int(RoundHalfEven(7.0 * 32 / 0.25)) - 5;
    EXPECT_EQ(Word(b, stave1 + 10), full);
    EXPECT_LT(Word(b, stave2 + 10), full);

    // The file reads back as the score the window opens.
    ASSERT_TRUE(ReadBinaryScore(result.fileName, score, settings).ok);
    EXPECT_EQ(score.NStaves, 2);
    const TStave& last = score.Stave(2);
    EXPECT_EQ(Val(last.maxx), int(RoundHalfEven(5.0 / 3.0 * last.objects[last.nobj].x)));
    int notes = 0;
    for (int s = 1; s <= 2; ++s)
        for (int i = 1; i <= score.Stave(s).nobj; ++i)
            notes += score.Stave(s).objects[i].typ == otNote;
    EXPECT_EQ(notes, 16);
    EXPECT_EQ(score.Stave(1).objects[2].keysig.ks, 2);
    EXPECT_EQ(result.headerTexts[0], "Morning Dew");

    // Saved in the program's own format and read again, the title is still
    // a text of the first stave.
    const std::string saved = (folder_ / "saved.scv").string();
    ASSERT_TRUE(SaveScoreText(score, session, settings, saved, 0, score.NStaves, -1, 0, false, false));
    ResetScore(score);
    ReadScoreFile(saved, score, settings);
    ASSERT_EQ(score.NStaves, 2);
    bool title = false;
    for (int i = 1; i <= score.Stave(1).nobj; ++i)
        title = title || TextOf(score.Stave(1).objects[i]) == "Morning Dew";
    EXPECT_TRUE(title);
}

// The tune's first T: field is its title, which names the file and stands
// over the music; the later ones are its subtitles, kept with the other
// texts and written back after the title.
TEST_F(AbcImport, TheTuneTextFieldsComeBackInTheOpenScoresExport)
{
    std::vector<std::string> lines = TwoLines;
    lines.insert(lines.begin() + 2, {"T:The Dew of the Morning", "C:Trad.", "T:Reel", "O:Ireland", "Z:Transcribed by ear", "R:Reel", "B:The Big Book",
                                     "A:Munster", "G:Fiddle", "D:Dance Music", "F:dew.abc", "N:Played slowly",
                                     "S:Learnt from J. Fiddler", "N:Second ending optional"});
    const AbcImportResult result = Import(lines);
    ASSERT_FALSE(result.fileName.empty());
    EXPECT_EQ(result.title, "Morning Dew");
    EXPECT_EQ(fs::path(result.fileName).filename(), "Morning Dew.SCV");
    ASSERT_TRUE(ReadBinaryScore(result.fileName, score, settings).ok);
    std::vector<std::string> texts;
    for (int i = 1; i <= score.Stave(1).nobj; ++i)
        texts.push_back(JoinedObjectTextOf(score.Stave(1), i));
    // The title, its subtitles, the composer and the origin stand on the page.
    for (const char* shown : {"Morning Dew", "The Dew of the Morning", "Reel", "Trad.", "(Ireland)"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), shown), texts.end()) << shown;
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "Munster"), texts.end());
    // The file does not hold the other fields: the opened score takes them
    // from the import.
    score.ScoreSettings.ABCHeaderTextFields = result.headerTexts;
    const AbcScoreSource source = AbcSourceOfScore(score, settings);
    AbcTuneFields fields;
    fields.number = 1;
    fields.title = "Morning Dew";
    fields.key = "D";
    fields.withTempo = false;
    const std::vector<std::string> tune = WriteAbcTune(source, fields);
    // The dialog's title and composer stand for the stored T: and C:.
    const std::vector<std::string> header(tune.begin(), std::find(tune.begin(), tune.end(), "M:4/4"));
    EXPECT_EQ(header, (std::vector<std::string>{"X:1", "T:Morning Dew", "T:The Dew of the Morning", "T:Reel",
                                                "A:Munster", "Z:Transcribed by ear",
                                                "G:Fiddle", "O:Ireland", "R:Reel", "D:Dance Music",
                                                "B:The Big Book", "F:dew.abc", "N:Played slowly",
                                                "N:Second ending optional", "S:Learnt from J. Fiddler"}));
}

// The header texts of an imported tune are texts of its first page: the
// first T: its title, each later T: of the header a subtitle centred under
// it, C: its composer and O: its origin "(Ireland)" under the composer, both
// ending at the staves' right end. The score saved and opened again keeps
// them, and its export writes them back in order.
TEST_F(AbcImport, TitlesComposerAndOriginStayWithTheSavedScoreAndComeBackInItsExport)
{
    struct Case {
        const char* name;
        std::vector<std::string> fields;
    } cases[] = {
        {"one title", {"T:Morning Dew"}},
        {"two titles", {"T:Morning Dew", "T:The Dew of the Morning"}},
        {"three titles and an origin", {"T:Morning Dew", "T:The Dew of the Morning", "T:Reel", "O:Ireland"}},
        {"a title and a composer", {"T:Morning Dew", "C:Trad."}},
        {"two titles, a composer and an origin", {"T:Morning Dew", "T:Reel", "C:Trad.", "O:County Clare"}},
        {"an origin without a composer", {"T:Morning Dew", "T:Reel", "O:Ireland"}},
    };
    // The texts measured as the program measures them, in the fonts it
    // draws them in.
    const FontFileTextMetrics fontFiles;
    const TextMetrics* const installed = GetTextMetrics();
    SetTextMetrics(&fontFiles);
    struct Restore {
        const TextMetrics* metrics;
        ~Restore() { SetTextMetrics(metrics); }
    } restore{installed};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines = {"X:1"};
        lines.insert(lines.end(), c.fields.begin(), c.fields.end());
        lines.insert(lines.end(), {"M:4/4", "L:1/8", "K:D", "ABcd efga|", "gfed cBAF|]"});
        const AbcImportResult result = Import(lines);
        ASSERT_FALSE(result.fileName.empty());
        EXPECT_EQ(result.title, "Morning Dew");
        ResetScore(score);
        ASSERT_TRUE(ReadBinaryScore(result.fileName, score, settings).ok);
        const std::string saved = (folder_ / "saved.scv").string();
        ASSERT_TRUE(SaveScoreText(score, session, settings, saved, 0, score.NStaves, -1, 0, false, false));
        ResetScore(score);
        ReadScoreFile(saved, score, settings);
        ASSERT_EQ(score.NStaves, 2);

        // Where each text stands on the first page, as the page is laid out.
        PaginateSystems(score, session, 1400);
        const std::vector<std::string> dump = LayoutDumpLines(score);
        const auto secondPage = std::find(dump.begin(), dump.end(), "page 2");
        const TStave& first = score.Stave(1);
        struct Placed {
            int y;
            int centre;
            int right;
        };
        std::map<std::string, Placed> placed;
        for (int i = 1; i <= first.nobj; ++i) {
            const TScoreObject& o = first.objects[i];
            const std::uint8_t* slot = TextFontSlot(o);
            if (!slot || IsContinuationPiece(o))
                continue;
            const std::string text = JoinedObjectTextOf(first, i);
            const std::string line = "  " + std::to_string(i) + " ltext x " + std::to_string(o.x) + " y " + std::to_string(o.y);
            EXPECT_NE(std::find(std::find(dump.begin(), dump.end(), "page 1"), secondPage, line), secondPage) << text;
            const int width = ScoreTextWidth(score.FontTable[*slot], text);
            placed[text] = {o.y, o.x + width / 2, o.x + width};
        }
        ASSERT_TRUE(placed.count("Morning Dew"));
        const Placed title = placed["Morning Dew"];
        int below = title.y;
        for (std::size_t k = 1; k < c.fields.size(); ++k) {
            const std::string& field = c.fields[k];
            const std::string value = field.substr(2);
            if (field[0] == 'T') {
                ASSERT_TRUE(placed.count(value)) << value;
                EXPECT_GT(placed[value].y, below) << value;
                EXPECT_NEAR(placed[value].centre, title.centre, 2) << value;
                below = placed[value].y;
            } else {
                // The composer and the origin end where the staves do.
                const std::string shown = field[0] == 'O' ? "(" + value + ")" : value;
                ASSERT_TRUE(placed.count(shown)) << shown;
                EXPECT_NEAR(placed[shown].right, first.maxx, 2) << shown;
            }
            // Above the staves, as the title is.
            const std::string shown = field[0] == 'O' ? "(" + value + ")" : value;
            if (placed.count(shown)) {
                EXPECT_LT(placed[shown].y, first.sy - 16) << shown;
            }
        }
        if (placed.count("Trad.") && placed.count("(County Clare)")) {
            EXPECT_LT(placed["Trad."].y, placed["(County Clare)"].y);
        }

        // The export of the score as opened, without anything the import
        // held beside the file.
        const AbcScoreSource source = AbcSourceOfScore(score, settings);
        const std::vector<std::string> tune = WriteAbcTune(source, ProposedAbcTuneFields(source));
        const auto meter = std::find(tune.begin(), tune.end(), "M:4/4");
        ASSERT_NE(meter, tune.end());
        EXPECT_EQ(std::vector<std::string>(tune.begin() + 1, meter), c.fields);
    }
}

TEST_F(AbcImport, StaveSizeIsCappedAndTheComposerAdded)
{
    options.staveSize = 0.5;
    std::vector<std::string> lines = TwoLines;
    lines.insert(lines.begin() + 2, "C:Trad.");
    const AbcImportResult result = Import(lines);
    const std::vector<std::uint8_t> b = Bytes(result.fileName);
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(Word(b, 22 + 19), 333);
    EXPECT_EQ(b[20], 3);
    EXPECT_EQ(b[44], 1);
    EXPECT_EQ(b[88], 2);
    EXPECT_EQ(b[132], 3);
}

// Texts as wide as their letters times their size.
class SizeWideLetters : public TextMetrics {
public:
    int TextWidth(const TFont& font, std::string_view text) const override { return font.size * int(text.size()); }
    int TextHeight(const TFont& font, std::string_view) const override { return font.size; }
};

// A title or composer wider than the staves is set smaller so that it stays
// on the paper, never started at the left edge and cut at the right.
TEST_F(AbcImport, ALongTitleAndComposerStayWithinThePage)
{
    const SizeWideLetters metrics;
    options.textMetrics = &metrics;
    const std::string title = "Niel Gow's Lamentation For James Moray Esq. Of Abercairny";
    const std::string composer = "Niel Gow, as played by the fiddlers of Perthshire and written down by his son Nathaniel";
    std::vector<std::string> lines = TwoLines;
    lines[1] = "T:" + title;
    lines.insert(lines.begin() + 2, "C:" + composer);
    const AbcImportResult result = Import(lines);
    ASSERT_FALSE(result.fileName.empty());
    ASSERT_TRUE(ReadBinaryScore(result.fileName, score, settings).ok);
    const TStave& first = score.Stave(1);
    int found = 0;
    for (int i = 1; i <= first.nobj; ++i) {
        const TScoreObject& o = first.objects[i];
        if (o.typ != otPageText || IsContinuationPiece(o))
            continue;
        const std::string text = JoinedObjectTextOf(first, i);
        if (text != title && text != composer)
            continue;
        ++found;
        SCOPED_TRACE(text);
        const int width = metrics.TextWidth(score.FontTable[o.piece.font], text);
        EXPECT_GE(o.x, 0);
        EXPECT_LE(o.x + width, Val(first.maxx));
    }
    EXPECT_EQ(found, 2);
}

TEST_F(AbcImport, NamesAreNeverTakenTwice)
{
    {
        std::ofstream existing(folder_ / "Morning Dew.SCV");
        existing << "the user's own score";
    }
    EXPECT_EQ(Import(TwoLines).fileName, (folder_ / "Morning Dew (2).SCV").string());
    EXPECT_EQ(Import(TwoLines).fileName, (folder_ / "Morning Dew (3).SCV").string());
    std::ifstream in(folder_ / "Morning Dew.SCV");
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "the user's own score");
    // Without a T: field the tune is "NO NAME".
    EXPECT_EQ(Import({"X:2", "K:C", "CDEF|"}).fileName, (folder_ / "NO NAME.SCV").string());
}

// A title whose name would pass the 255 bytes of a folder entry is
// shortened before a character, never inside one, and keeps the ending.
TEST_F(AbcImport, LongTitlesGiveNamesThatFitAFolderEntry)
{
    struct Case {
        std::string title;     // in the book, UTF-8
        std::string name;      // of the first import
        std::string second;    // of the second
    };
    const std::string e = "\xC3\xA9";   // two bytes in the file name
    auto times = [](const std::string& s, int n) {
        std::string all;
        for (int k = 0; k < n; ++k)
            all += s;
        return all;
    };
    const Case cases[] = {
        {std::string(252, 'a'), std::string(251, 'a') + ".SCV", std::string(247, 'a') + " (2).SCV"},
        {times(e, 126), times(e, 125) + ".SCV", times(e, 123) + " (2).SCV"},
        {"a" + times(e, 126), "a" + times(e, 125) + ".SCV", "a" + times(e, 123) + " (2).SCV"},
        {std::string(2600, 'b'), std::string(251, 'b') + ".SCV", std::string(247, 'b') + " (2).SCV"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> tune = AbcBookInCodePage({"X:1", "T:" + c.title, "K:C", "CDEF|"});
        EXPECT_EQ(fs::path(Import(tune).fileName).filename().string(), c.name);
        EXPECT_EQ(fs::path(Import(tune).fileName).filename().string(), c.second);
        EXPECT_TRUE(messages.errors.empty());
        ASSERT_TRUE(fs::exists(folder_ / c.name));
        ASSERT_TRUE(fs::exists(folder_ / c.second));
    }
    // A folder whose path is longer than any path can be: no name can be
    // asked for there, and the import says so.
    messages = RecordingMessages();
    fs::path deep = folder_;
    for (int k = 0; k < 25; ++k)
        deep /= std::string(200, 'd');
    options.folder = deep.string();
    EXPECT_EQ(Import(TwoLines).fileName, "");
    EXPECT_EQ(messages.errors, std::vector<std::string>{AbcNoFileNameText + deep.string()});
}

// A title far longer than a stave's objects: the import keeps what a score
// keeps of it, says so, and the music is all there.
TEST_F(AbcImport, ALongTitleIsCutAndTheMusicKept)
{
    const AbcImportResult result = Import({"X:1", "T:" + std::string(2600, 'a'), "C:" + std::string(2600, 'c'), "K:C", "CDEF|"});
    ASSERT_FALSE(result.fileName.empty());
    EXPECT_EQ(messages.texts, std::vector<std::string>{AbcTextsCutText});
    ASSERT_TRUE(ReadBinaryScore(result.fileName, score, settings).ok);
    const TStave& stave = score.Stave(1);
    EXPECT_LE(stave.nobj, AddLimit);
    int notes = 0;
    for (int i = 1; i <= stave.nobj; ++i)
        notes += stave.objects[i].typ == otNote;
    EXPECT_EQ(notes, 4);
}

TEST_F(AbcImport, RefusedTunesLeaveNothing)
{
    struct Case {
        std::vector<std::string> lines;
        double staveSize;
        const char* error;
    } cases[] = {
        {TwoLines, 0, AbcStaveSizeRefusedText},
        {TwoLines, -0.25, AbcStaveSizeRefusedText},
        {{"X:1", "T:Only fields", "K:G", "% a comment", ""}, 0.25, AbcNoMusicText},
        {{}, 0.25, AbcNoMusicText},
    };
    for (const Case& c : cases) {
        messages = RecordingMessages();
        options.staveSize = c.staveSize;
        EXPECT_EQ(Import(c.lines).fileName, "");
        EXPECT_EQ(messages.errors, std::vector<std::string>{c.error});
        EXPECT_TRUE(Files().empty());
    }
}

// A score file that cannot be written is told with the system's reason
// and the file, never as a tune in a bad format.
TEST_F(AbcImport, AFailedWriteNamesItsCauseAndTheFile)
{
    const fs::path file = folder_ / "a file";
    std::ofstream(file) << "not a folder";
    const fs::path readOnly = folder_ / "read-only.scv";
    std::ofstream(readOnly) << "kept";
    fs::permissions(readOnly, fs::perms(0444));
    struct Case {
        const char* what;
        std::string folder;      // the folder imported into, or
        std::string fileName;    // the file imported to
        std::string written;     // the file the message names
        std::string cause;
        bool diskFull = false;
    };
    const Case cases[] = {
        {"a folder not there", (folder_ / "no such folder").string(), "",
         (folder_ / "no such folder" / "Morning Dew.SCV").string(), "No such file or directory"},
        {"a file in place of the folder", file.string(), "", (file / "Morning Dew.SCV").string(), "Not a directory"},
        {"a full disk", folder_.string(), "", (folder_ / "Morning Dew.SCV").string(), "File too large", true},
        {"a read-only file", "", readOnly.string(), readOnly.string(), "read-only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages = RecordingMessages();
        options.folder = c.folder;
        options.fileName = c.fileName;
        AbcImportResult result;
        {
            std::optional<FileSizeLimit> limit;
            if (c.diskFull)
                limit.emplace(512);
            result = Import(TwoLines);
        }
        EXPECT_EQ(result.fileName, "");
        ASSERT_EQ(messages.errors.size(), 1u);
        const std::string& error = messages.errors[0];
        EXPECT_EQ(error.rfind(AbcWriteFailedText, 0), 0u) << error;
        EXPECT_NE(error.find(c.written), std::string::npos) << error;
        EXPECT_NE(error.find(c.cause), std::string::npos) << error;
        EXPECT_EQ(error.find("bad format"), std::string::npos) << error;
    }
    EXPECT_EQ(Files(), (std::vector<std::string>{"a file", "read-only.scv"}));
    fs::permissions(readOnly, fs::perms(0644));
}

TEST_F(AbcImport, FieldsTheScoreDoesNotTakeAreWarnedOnceEach)
{
    const AbcImportResult result =
        Import({"X:1", "T:Parts", "P:AB", "K:C", "V:1", "CDEF|", "w:la la la la", "V:2", "GABc|", "W:words",
                "V:1", "EFGA|"});
    EXPECT_EQ(messages.warnings, (std::vector<int>{1081, 1080, 10811}));
    EXPECT_EQ(messages.warningTexts,
              (std::vector<std::string>{
                  "There are 'Parts' (V:) fields in this ABC file. This version of Scorvane does not support Parts.",
                  "There are 'Lyric' (W:)fields in this ABC file. This version of Scorvane does not support "
                  "Lyrics.",
                  "There are 'Parts' (P:) fields in this ABC file. This version of Scorvane does not support Parts."}));
    EXPECT_EQ(result.staveCount, 3);
    EXPECT_EQ(result.flags.size(), 3u);
    EXPECT_FALSE(result.fileName.empty());
}

// Lyrics under the notes (w:), words after the tune (W:) or both: one
// words warning, once, in the words of its id.
TEST_F(AbcImport, TheWordsWarningIsTheSameForEitherWordsField)
{
    const std::vector<std::vector<std::string>> cases = {
        {"w:la la la la"}, {"W:Words at the end", "W:and more"}, {"W:Words first", "w:la la la la"}};
    for (const auto& words : cases) {
        SCOPED_TRACE(words.front());
        messages = RecordingMessages();
        std::vector<std::string> tune = {"X:1", "T:Song", "K:C", "CDEF|"};
        tune.insert(tune.end(), words.begin(), words.end());
        EXPECT_FALSE(Import(tune).fileName.empty());
        EXPECT_EQ(messages.warnings, std::vector<int>{1080});
    }
    EXPECT_EQ(LoadStr(1080), "There are 'Lyric' (W:)fields in this ABC file. This version of Scorvane does not "
                             "support Lyrics.");
}

// Decorations the import does not know are left out, named once each in one
// warning, and no letter of a name becomes a note. A name of notes between
// plus signs is an older tune's chord: the warning says how to read those.
TEST_F(AbcImport, DecorationsItDoesNotKnowAreNamedInOneWarning)
{
    struct Case {
        std::vector<std::string> music;
        int notes;
        std::vector<std::string> texts;
    } cases[] = {
        {{"C +nosuch+D !slide!E F|", "G !nosuch!A +fermata+B +nosuch+c|]"}, 8,
         {"This ABC tune has decorations that Scorvane does not know: +nosuch+, !slide!, !nosuch!. They were left "
          "out."}},
        {{"+CE+C +GB+D E +p+F|]"}, 4,
         {"This ABC tune has decorations that Scorvane does not know: +CE+, +GB+. They were left out. Older tunes "
          "write chords between plus signs (+CE+): to read them as chords, choose + under Chords in the tune "
          "viewer's options."}},
        {{"!fermata!C +open+D E +f+F|]"}, 4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.music.front());
        messages = RecordingMessages();
        std::vector<std::string> tune = {"X:1", "T:Old", "L:1/4", "K:C"};
        tune.insert(tune.end(), c.music.begin(), c.music.end());
        const AbcImportResult result = Import(tune);
        ASSERT_FALSE(result.fileName.empty());
        EXPECT_EQ(messages.texts, c.texts);
        ResetScore(score);
        ASSERT_TRUE(ReadBinaryScore(result.fileName, score, settings).ok);
        int notes = 0;
        for (int st = 1; st <= score.NStaves; ++st)
            for (int i = 1; i <= score.Stave(st).nobj; ++i)
                notes += score.Stave(st).objects[i].typ == otNote;
        EXPECT_EQ(notes, c.notes);
        fs::remove(result.fileName);
    }
    // Past twenty names the warning says there are more.
    messages = RecordingMessages();
    std::string many;
    for (int k = 1; k <= 25; ++k)
        many += "!u" + std::to_string(k) + "!C";
    ASSERT_FALSE(Import({"X:1", "T:Many", "L:1/4", "K:C", many + "|]"}).fileName.empty());
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_TRUE(messages.texts[0].ends_with(", !u20! and more. They were left out.")) << messages.texts[0];
}

// Two chord names written before one note both stand over it, the first
// above the second, as abcm2ps sets them, and both are kept as chord names.
TEST_F(AbcImport, ChordNamesOfOneNoteStandOneAboveTheOther)
{
    const AbcImportResult result = Import({"X:1", "T:Stack", "L:1/4", "K:G", "\"G\"\"Em\"G A \"D7\"B c|]"});
    ASSERT_TRUE(ReadBinaryScore(result.fileName, score, settings).ok);
    const TStave& stave = score.Stave(1);
    std::map<std::string, const TScoreObject*> names;
    for (int i = 1; i <= stave.nobj; ++i)
        if (IsChordSymbol(stave.objects[i]))
            names[JoinedObjectTextOf(stave, i)] = &stave.objects[i];
    ASSERT_EQ(names.size(), 3u);
    const std::int32_t g = names["G"]->y, em = names["Em"]->y, d7 = names["D7"]->y;
    EXPECT_LT(g, em);
    EXPECT_EQ(em, d7);
}

// A chord name holding "%", written "\%" (a bare "%" starts a comment):
// the name keeps its "%" and the notes after it are read.
TEST_F(AbcImport, APercentSignInAChordNameIsPartOfTheName)
{
    const AbcImportResult result = Import({"X:1", "T:Percent", "L:1/4", "K:C", "\"50\\%\"C D \"F7\"E F|]"});
    ASSERT_TRUE(ReadBinaryScore(result.fileName, score, settings).ok);
    const TStave& stave = score.Stave(1);
    std::vector<std::string> names;
    int notes = 0;
    for (int i = 1; i <= stave.nobj; ++i) {
        if (IsChordSymbol(stave.objects[i]))
            names.push_back(JoinedObjectTextOf(stave, i));
        notes += stave.objects[i].typ == otNote;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"50%", "F7"}));
    EXPECT_EQ(notes, 4);
}

// A backslash written "\\" is the text's own: it escapes nothing after it,
// so a chord name ending in one closes at its quote and the notes after it
// are read, whatever letter follows ("\"E" alone would be an E with umlaut).
TEST_F(AbcImport, AnEscapedBackslashEndsNoChordNameEarly)
{
    const char* lines[] = {"\"C\\\\\"E F G A|]", "\"C\\\\\"a b c d|]", "\"C\\\\%\"E F G A|]"};
    for (const char* line : lines) {
        const AbcImportResult result = Import({"X:1", "T:Backslash", "L:1/4", "K:C", line});
        ASSERT_TRUE(ReadBinaryScore(result.fileName, score, settings).ok) << line;
        const TStave& stave = score.Stave(1);
        int notes = 0;
        for (int i = 1; i <= stave.nobj; ++i)
            notes += stave.objects[i].typ == otNote;
        EXPECT_EQ(notes, 4) << line;
    }
    EXPECT_EQ(DecodeAbcTextEscapes("C\\\\\"E \\\"E"), "C\\\"E \xCB");
}

// A UTF-8 book read into the code page: the title shows its letters on the
// page, and the file name keeps them (in the file system's UTF-8).
TEST_F(AbcImport, ATitleBeyondAsciiKeepsItsLetters)
{
    const AbcImportResult result =
        Import(AbcBookInCodePage({"X:1", "T:W\xC3\xA4r \xC3\x9C" "ber % not the title", "K:C", "CDEF|"}));
    EXPECT_EQ(result.title, "W\xC3\xA4r \xC3\x9C" "ber");
    EXPECT_EQ(fs::path(result.fileName).filename().string(), "W\xC3\xA4r \xC3\x9C" "ber.SCV");
    ASSERT_TRUE(ReadBinaryScore(result.fileName, score, settings).ok);
    std::string title;
    for (int i = 1; i <= score.Stave(1).nobj; ++i)
        if (score.Stave(1).objects[i].typ == otPageText && score.Stave(1).objects[i].piece.font == 1)
            title += score.Stave(1).objects[i].piece.text.str();
    EXPECT_EQ(title, "W\xE4r \xDC" "ber");
}

// A tune of one stave has its stave shortened to its music; a title and a
// composer wider than that music still start on the paper, placed by the
// right end the staves take on the page.
TEST_F(AbcImport, TextsOfATuneOfOneShortStaveStayOnThePaper)
{
    const AbcImportResult result = Import({"X:1", "T:A title very much wider than the four notes of its only line",
                                           "C:Traditional, arranged for the occasion by somebody", "K:C", "CDEF|"});
    ASSERT_EQ(result.staveCount, 1);
    ASSERT_TRUE(ReadBinaryScore(result.fileName, score, settings).ok);
    // A text is a chain of pieces; the first piece, which no link names,
    // holds the text's place.
    std::vector<bool> linked(std::size_t(score.Stave(1).nobj) + 1);
    for (int i = 1; i <= score.Stave(1).nobj; ++i)
        if (score.Stave(1).objects[i].typ == otPageText && score.Stave(1).objects[i].piece.link)
            linked[score.Stave(1).objects[i].piece.link] = true;
    int texts = 0;
    for (int i = 1; i <= score.Stave(1).nobj; ++i)
        if (score.Stave(1).objects[i].typ == otPageText && !linked[std::size_t(i)]) {
            ++texts;
            EXPECT_GT(Val(score.Stave(1).objects[i].x), 0) << score.Stave(1).objects[i].piece.text.str() << "... starts off the paper";
        }
    EXPECT_EQ(texts, 2);
}

// A music line may open with a double repeat ("::" or ":|"): it is music,
// not a field.
TEST_F(AbcImport, ALineOpeningWithARepeatIsMusic)
{
    const AbcImportResult result = Import({"X:1", "T:t", "M:4/4", "L:1/8", "K:G", "|: GABc dedB|BGAF G2 G2",
                                           ":: dcBA GFED|AGFG A2 A2 ::", ":| DEFG ABAG|DEFG G4 |]"});
    EXPECT_EQ(result.staveCount, 3);
}

// A comment is gone before a line is read: a field keeps its value, and a
// line continued before its comment goes on in the next.
TEST_F(AbcImport, ACommentEndsTheLineBeforeItIsRead)
{
    const AbcImportResult result =
        Import({"X:1", "T:new fea\\\t% strange continuation", "tures", "L:1/4 % crotchets", "K:C", "CDEF|"});
    EXPECT_EQ(result.title, "new features");
    EXPECT_EQ(result.staveCount, 1);
    ASSERT_TRUE(ReadBinaryScore(result.fileName, score, settings).ok);
    int crotchets = 0;
    for (int i = 1; i <= score.Stave(1).nobj; ++i)
        crotchets += score.Stave(1).objects[i].typ == otNote && score.Stave(1).objects[i].note.d == durCrotchet;
    EXPECT_EQ(crotchets, 4);
}

// A text block is words to print and a PostScript or SVG block is drawing
// code, not music: the lines from "%%begintext", "%%beginps" or "%%beginsvg"
// to the "%%end" line of the same name (a block left open runs to the end)
// make no stave, and leave the stave size the viewer proposes alone.
TEST_F(AbcImport, TextAndCodeBlocksAreNotMusic)
{
    const std::vector<std::string> music = {"X:1", "T:t", "M:4/4", "L:1/8", "K:G", "GABc dedB|"};
    const std::vector<std::string> blocks[] = {
        {"%%begintext", "Each note of the tune is a crotchet", "%%endtext"},
        {"", "%%begintext obeylines", "%%A second part follows", "then back to the start", "%%endtext", "dcBA GFED|"},
        {"%%begintext justify", "and so to the end of the tune"},
        {"%%beginps", "/hn{ 1 1 1 setrgbcolor 1 SLW", "\t3 sub M /Helvetica-Bold 8 selectfont show}!", "%%endps"},
        {"%%beginps nosvg", "/accordb{", "\t0 eq{20 add M 0 barh RL stroke}", "\t{pop pop}ifelse pop}!", "%%endps",
         "dcBA GFED|"},
        {"%%beginsvg", "<defs>", "%%endtext",
         "  <text id=\"tclef\" x=\"-12\" y=\"0\" font-family=\"FreeSerif\" font-size=\"36\">&#x1d11e;</text>",
         "</defs>", "%%endsvg", "dcBA GFED|"},
    };
    const int staves[] = {1, 2, 1, 1, 2, 2};
    for (std::size_t k = 0; k < std::size(blocks); ++k) {
        std::vector<std::string> tune = music;
        tune.insert(tune.end(), blocks[k].begin(), blocks[k].end());
        EXPECT_EQ(Import(tune).staveCount, staves[k]) << k;
        EXPECT_EQ(ProposeAbcStaveSize(tune, true, settings.DefaultPageRecord),
                  ProposeAbcStaveSize(music, true, settings.DefaultPageRecord))
            << k;
    }
}

// Appends the key in force at each sounding note of stave s, from `key`
// at its start.
void AppendKeysAtNotes(const Score& score, int s, int key, std::vector<int>& keys)
{
    for (int i = 1; i <= score.Stave(s).nobj; ++i) {
        const TScoreObject& o = score.Stave(s).objects[i];
        if (o.typ == otKeysig)
            key = o.keysig.ks;
        else if (o.typ == otNote && !o.note.rest)
            keys.push_back(key);
    }
}

// A stave's clefs (kind and small size) and notes (stave position), in
// object order.
struct Seen {
    int type, kind, small, p;
    bool operator==(const Seen&) const = default;
};

std::vector<Seen> ClefsAndNotes(const Score& score, int s)
{
    std::vector<Seen> objects;
    for (int i = 1; i <= score.Stave(s).nobj; ++i) {
        const TScoreObject& o = score.Stave(s).objects[i];
        if (o.typ == otClef)
            objects.push_back({otClef, o.clef.clef, o.clef.csize, 0});
        else if (o.typ == otNote)
            objects.push_back({otNote, 0, 0, o.note.p});
    }
    return objects;
}

// The clef a K: field names starts the staves, an inline one changes the
// clef within the line and for the staves after it; the notes keep their
// pitch, so their places move with the clef.
TEST_F(AbcImport, ClefsOfTheKeyFieldsAndTheNotesUnderThem)
{
    const AbcImportResult result = Import({"X:1", "T:Clefs", "K:C bass", "C,C [K:alto] C|", "CD|"});
    ASSERT_TRUE(ReadBinaryScore(result.fileName, score, settings).ok);
    EXPECT_EQ(ClefsAndNotes(score, 1), (std::vector<Seen>{{otClef, ckBass, 0, 0}, {otNote, 0, 0, -1}, {otNote, 0, 0, 6},
                                                        {otClef, ckAlto, 1, 0}, {otNote, 0, 0, 0}}));
    EXPECT_EQ(ClefsAndNotes(score, 2), (std::vector<Seen>{{otClef, ckAlto, 0, 0}, {otNote, 0, 0, 0}, {otNote, 0, 0, 1}}));
    EXPECT_EQ(score.Stave(1).objects[1].sy, ClefCode(score.Stave(1).objects[1].clef));
    EXPECT_EQ(score.Stave(1).xpose, 0);
    ResetScore(score);

    // An octave clef keeps its 8, which sounds its notes an octave away from
    // where they stand; the stave itself is not transposed as well.
    const AbcImportResult octave = Import({"X:1", "T:Tenor voice", "K:G treble-8", "GABc|"});
    ASSERT_TRUE(ReadBinaryScore(octave.fileName, score, settings).ok);
    EXPECT_EQ(score.Stave(1).objects[1].clef.clef, ckTreble);
    EXPECT_TRUE(score.Stave(1).objects[1].clef.oct8dn);
    EXPECT_EQ(ClefOctaveSemitones(score.Stave(1).objects[1].clef), -12);
    EXPECT_EQ(score.Stave(1).xpose, 0);
}

// "transpose=" of a K: field moves the sound of the tune's notes, of a V:
// field that of the voice's, as abc2midi plays them: the staves they are
// written on take the transposition, and the notes keep their written
// places. The program's export writes a clarinet's or a horn's music so.
TEST_F(AbcImport, TheTranspositionOfAKeyOrVoiceFieldIsTheStavesOwn)
{
    struct Case {
        const char* name;
        std::vector<std::string> tune;
        std::vector<int> transpositions;   // of each stave
        int firstNote;                     // the stave position of the first
    } cases[] = {
        {"a clarinet in B flat, the tune's key field", {"X:1", "T:Clarinet", "L:1/4", "K:G transpose=-2", "GA|", "Bc|"},
         {-2, -2}, -2},
        {"a horn in F and a double bass by their voices; the first voice a tone down from an inline field on",
         {"X:1", "T:Page", "L:1/4", "K:C", "V:1 transpose=-7", "V:2 clef=bass transpose=-12", "[V:1] cd|",
          "[V:2] C,D,|", "[V:1] [K:C transpose=-2] cd|", "[V:2] C,D,|"},
         {-7, -12, -2, -12}, 1},
        {"no transposition, and one that is not a number", {"X:1", "T:Plain", "L:1/4", "K:C transpose=x", "cd|"}, {0},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AbcImportResult result = Import(c.tune);
        ASSERT_TRUE(ReadBinaryScore(result.fileName, score, settings).ok);
        std::vector<int> transpositions;
        for (int s = 1; s <= score.NStaves; ++s)
            transpositions.push_back(score.Stave(s).xpose);
        EXPECT_EQ(transpositions, c.transpositions);
        EXPECT_EQ(ClefsAndNotes(score, 1)[1].p, c.firstNote) << "written where it stands";
        ResetScore(score);
    }
}

// The voices of a tune are played one after another, each line a stave,
// with the warning; each voice is read in the clef its V: field names (the
// K: fields' clef for a voice that names none), from the line that chooses
// it, inline or as a field line. A voice chosen inside a line changes the
// clef there; a voice's field line ends a line continued before it. Music before any voice is chosen belongs to the first voice
// the header declares.
TEST_F(AbcImport, EachVoiceIsReadInItsOwnClef)
{
    struct Case {
        const char* name;
        std::vector<std::string> tune;
        std::vector<std::vector<Seen>> staves;
    };
    constexpr Seen Treble{otClef, ckTreble, 0, 0}, Bass{otClef, ckBass, 0, 0};
    const auto note = [](int p) { return Seen{otNote, 0, 0, p}; };
    const std::vector<Case> cases = {
        {"the program's own export of a piano piece",
         {"X:1", "T:Piano", "M:2/4", "L:1/8", "%%score {1 | 2}", "V:1 clef=treble", "V:2 clef=bass", "K:C",
          "[V:1] c2 e2 |", "[V:2] C,2 E,2 |", "[V:1] g2 c2 |]", "[V:2] G,2 C2 |]"},
         {{Treble, note(1), note(3)}, {Bass, note(-1), note(1)}, {Treble, note(5), note(1)}, {Bass, note(3), note(6)}}},
        {"voices chosen by field lines, the first naming no clef",
         {"X:1", "T:Duet", "L:1/4", "K:C", "V:1", "cd|", "V:2 clef=bass", "C,D,|", "V:1", "ef|"},
         {{Treble, note(1), note(2)}, {Bass, note(-1), note(0)}, {Treble, note(3), note(4)}}},
        {"a line continued up to another voice's field",
         {"X:1", "T:Score", "L:1/4", "K:C", "V:1", "cd\\", "V:2 clef=bass", "C,D,\\", "V:1", "ef|"},
         {{Treble, note(1), note(2)}, {Bass, note(-1), note(0)}, {Treble, note(3), note(4)}}},
        {"a voice chosen inside a line",
         {"X:1", "T:Both", "L:1/4", "V:1", "V:2 bass", "K:C", "[V:1] c [V:2] C, |"},
         {{Treble, note(1), {otClef, ckBass, 1, 0}, note(-1)}}},
        {"music before any voice is chosen",
         {"X:1", "T:Low", "L:1/4", "V:1 clef=bass", "V:2 clef=treble", "K:C", "C,D,|"},
         {{Bass, note(-1), note(0)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AbcImportResult result = Import(c.tune);
        EXPECT_EQ(result.flags, "V") << "played in sequence, with the warning";
        ASSERT_TRUE(ReadBinaryScore(result.fileName, score, settings).ok);
        ASSERT_EQ(score.NStaves, int(c.staves.size()));
        for (int s = 1; s <= score.NStaves; ++s)
            EXPECT_EQ(ClefsAndNotes(score, s), c.staves[std::size_t(s - 1)]) << "stave " << s;
        ResetScore(score);
    }
}

// A key change, inline or in a K: field between the lines, holds from the
// note that follows it: the key signature stands left of that note, naturals
// and all, so that it stays before it once the staves are packed (as any
// edit packs them, objects in the order of their places) or neatened. An
// inline change opening a line is the key its stave opens in.
TEST_F(AbcImport, AKeyChangeHoldsFromTheNextNote)
{
    struct Case {
        const char* name;
        std::vector<std::string> music;   // after K:C#, L:1/16
        std::vector<int> keys;            // the key in force at each note
    };
    const std::vector<Case> cases = {
        {"inline, to a key without sharps or flats", {"CEGc|[K:C]CEGc|"}, {7, 7, 7, 7, 0, 0, 0, 0}},
        {"inline, from sharps to flats", {"CEGc|[K:Cb]CEGc|"}, {7, 7, 7, 7, -7, -7, -7, -7}},
        {"inline, in crotchets", {"[L:1/4]CEGc|[K:C]CEGc|"}, {7, 7, 7, 7, 0, 0, 0, 0}},
        {"inline, before an accidental", {"CEGc|[K:C]^CEGc|"}, {7, 7, 7, 7, 0, 0, 0, 0}},
        {"a field between lines", {"CEGc|", "K:C", "CEGc|"}, {7, 7, 7, 7, 0, 0, 0, 0}},
        {"a field between continued lines", {"CEGc|\\", "K:C", "CEGc|"}, {7, 7, 7, 7, 0, 0, 0, 0}},
        {"inline, to no key at all", {"CEGc|[K:none]CEGc|"}, {7, 7, 7, 7, 0, 0, 0, 0}},
        {"a field of no key between lines", {"CEGc|", "K:none", "CEGc|"}, {7, 7, 7, 7, 0, 0, 0, 0}},
        {"inline, opening the next line", {"[K:G]CEGc|", "[K:F]cEGc|"}, {1, 1, 1, 1, -1, -1, -1, -1}},
        {"inline, opening the next line with a chord", {"[K:G]CEGc|", "[K:F][ce]EGc|"}, {1, 1, 1, 1, -1, -1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = {"X:1", "T:Keys", "L:1/16", "K:C#"};
        lines.insert(lines.end(), c.music.begin(), c.music.end());
        const AbcImportResult result = Import(lines);
        ResetScore(score);
        ASSERT_TRUE(ReadBinaryScore(result.fileName, score, settings).ok) << c.name;
        std::vector<int> keys;
        for (int s = 1; s <= score.NStaves; ++s) {
            int changeRight = 0;
            bool noteSeen = false;
            for (int i = 1; i <= score.Stave(s).nobj; ++i) {
                const TScoreObject& o = score.Stave(s).objects[i];
                if (o.typ == otKeysig && i > 2)
                    changeRight = ObjectRightEdge(score, s, i, true);
                // Neatening places a stave's first note after its opening
                // signatures: a change before that note would end up under it.
                EXPECT_FALSE(o.typ == otKeysig && i > 2 && !noteSeen) << c.name << ": a key change opens stave " << s;
                noteSeen = noteSeen || o.typ == otNote;
                if (o.typ != otNote && o.typ != otAccidental)
                    continue;
                EXPECT_GT(ObjectLeftEdge(score, s, i, true), changeRight) << c.name << ": the key change overlaps it";
                changeRight = 0;
            }
            PackStave(score, session, s, false);
            AppendKeysAtNotes(score, s, 0, keys);
        }
        EXPECT_EQ(keys, c.keys) << c.name;
    }
}

// A time signature stands where a meter was given: at the first stave of a
// tune with an M: field, where an inline meter changes it; a tune without
// one (or with M:none) shows none.
TEST_F(AbcImport, ATimeSignatureOnlyWhereTheTuneGivesAMeter)
{
    struct Case {
        const char* name;
        std::vector<std::string> lines;   // after X: and T:
        std::vector<std::string> meters;  // per stave, "" none
    };
    const std::vector<Case> cases = {
        {"no M: field", {"L:1/8", "K:G", "GABc|", "dBAG|"}, {"", ""}},
        {"M:none", {"M:none", "L:1/8", "K:G", "GABc|", "dBAG|"}, {"", ""}},
        {"M:3/4", {"M:3/4", "L:1/8", "K:G", "GABcde|", "dBAGAB|"}, {"3/4", ""}},
        {"no M: field, then an inline meter", {"L:1/8", "K:G", "GABc|[M:3/4]GAB|", "dBA|"}, {"3/4", ""}},
        // Books that end their printed lines with a lone "!" end field lines
        // with one too, and set fields between two of them.
        {"M: ending in a lone \"!\"", {"M:4/4", "L:1/8", "K:G", "GABc dBAG|!", "M:6/8!", "GAB cBA|"},
         {"4/4", "6/8"}},
        {"M: between lone \"!\"", {"M:4/4", "L:1/8", "K:G", "GABc dBAG|!M:6/8!GAB cBA|"}, {"4/4", "6/8"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = {"X:1", "T:Meters"};
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        const AbcImportResult result = Import(lines);
        ResetScore(score);
        ASSERT_TRUE(ReadBinaryScore(result.fileName, score, settings).ok) << c.name;
        std::vector<std::string> meters;
        for (int s = 1; s <= score.NStaves; ++s) {
            std::string meter;
            for (int i = 1; i <= score.Stave(s).nobj; ++i) {
                const TScoreObject& o = score.Stave(s).objects[i];
                if (o.typ == otTimesig)
                    meter += std::to_string(o.timesig.top) + "/" + std::to_string(o.timesig.bot);
            }
            meters.push_back(meter);
        }
        EXPECT_EQ(meters, c.meters) << c.name;
        fs::remove(result.fileName);
    }
}

// The score plays at the tempo the tune opens at: a Q: field once the music
// has begun changes nothing, wherever it stands.
TEST_F(AbcImport, TheScorePlaysAtTheTempoTheTuneOpensAt)
{
    struct Case {
        const char* name;
        std::vector<std::string> lines;   // after X: and T:
    };
    const std::vector<Case> cases = {
        {"in the header", {"Q:1/4=100", "L:1/8", "K:C", "CDEF GABc|", "cBAG FEDC|"}},
        {"after the key, before the music", {"L:1/8", "K:C", "Q:1/4=100", "CDEF GABc|", "cBAG FEDC|"}},
        {"a field line between music lines", {"Q:1/4=100", "L:1/8", "K:C", "CDEF GABc|", "Q:1/4=132", "cBAG FEDC|"}},
        {"a field between lone \"!\"", {"Q:1/4=100", "L:1/8", "K:C", "CDEF GABc|!Q:1/4=132!cBAG FEDC|"}},
        {"an inline field", {"Q:1/4=100", "L:1/8", "K:C", "CDEF GABc|[Q:1/4=132]cBAG FEDC|"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = {"X:1", "T:Tempo"};
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        const AbcImportResult result = Import(lines);
        ResetScore(score);
        ASSERT_TRUE(ReadBinaryScore(result.fileName, score, settings).ok) << c.name;
        EXPECT_EQ(score.ScoreSettings.tempo, 100) << c.name;
        fs::remove(result.fileName);
    }
}

// Bagpipe music is a tune whose opening key field is the pipes' (K:HP): it
// opens in the pipes' style, every stave taking their two sharps without a
// key signature. A key field after it changes the key only, as abc2midi
// plays it: another key holds from there, and the pipes' key in a tune
// that opened in another is their two sharps.
TEST_F(AbcImport, TheTuneIsBagpipeMusicWhenItOpensInThePipesKey)
{
    struct Case {
        const char* name;
        std::vector<std::string> music;   // after X:, T: and L:1/4
        bool bagpipeMode;
        std::vector<int> keys;   // the key in force at each note
    };
    const std::vector<Case> cases = {
        {"the pipes' key alone", {"K:HP", "ABcd|"}, true, {2, 2, 2, 2}},
        {"another key between lines", {"K:HP", "ABcd|", "K:G", "ABcd|"}, true, {2, 2, 2, 2, 1, 1, 1, 1}},
        {"no sharps inline at the end", {"K:HP", "ABcd|[K:C]"}, true, {2, 2, 2, 2}},
        {"no sharps inline", {"K:HP", "ABcd|[K:C]ABcd|"}, true, {2, 2, 2, 2, 0, 0, 0, 0}},
        {"back to the pipes' key inline", {"K:HP", "AB[K:G]cd|[K:HP]ABcd|"}, true, {2, 2, 1, 1, 2, 2, 2, 2}},
        {"the pipes' key later", {"K:G", "ABcd|", "K:HP", "ABcd|"}, false, {1, 1, 1, 1, 2, 2, 2, 2}},
        {"the pipes' key later inline", {"K:C", "AB[K:HP]cd|"}, false, {0, 0, 2, 2}},
        {"a voice's own key", {"K:HP", "V:1", "ABcd|", "K:G", "ABcd|"}, true, {2, 2, 2, 2, 1, 1, 1, 1}},
        {"a voice's own key inline, held on its next line",
         {"V:1", "V:2", "K:HP", "[V:1] [K:F] ABcd|", "[V:2] [K:G] ABcd|", "[V:1] ABcd|", "[V:2] ABcd|"},
         true,
         {-1, -1, -1, -1, 1, 1, 1, 1, -1, -1, -1, -1, 1, 1, 1, 1}},
        {"the pipes' key on every line", {"K:HP", "cf|", "cf|"}, true, {2, 2, 2, 2}},
        {"a voice's key on its next line", {"K:HP", "V:1", "[K:G]cf|", "cf|"}, true, {1, 1, 1, 1}},
        {"a voice's key without sharps on its next line", {"K:HP", "V:1", "[K:C]cf|", "cf|"}, true, {0, 0, 0, 0}},
        {"a voice back in the pipes' key", {"K:HP", "V:1", "[K:G]cf|[K:HP]cf|", "cf|"}, true, {1, 1, 2, 2, 2, 2}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = {"X:1", "T:Pipes", "L:1/4"};
        lines.insert(lines.end(), c.music.begin(), c.music.end());
        const AbcImportResult result = Import(lines);
        EXPECT_EQ(result.bagpipeMode, c.bagpipeMode) << c.name;
        ResetScore(score);
        ASSERT_TRUE(ReadBinaryScore(result.fileName, score, settings).ok) << c.name;
        // Opened as bagpipe music, every stave is in the pipes' style: it
        // starts in their key.
        std::vector<int> keys;
        for (int s = 1; s <= score.NStaves; ++s)
            AppendKeysAtNotes(score, s, result.bagpipeMode ? AbcPipesKey : 0, keys);
        EXPECT_EQ(keys, c.keys) << c.name;
        fs::remove(result.fileName);
    }
}

TEST_F(AbcImport, FieldsBetweenLinesAndContinuedLines)
{
    const AbcImportResult result =
        Import({"X:1", "T:First", "K:HP", "L:1/4", "AB\\", "cd|", "T:Second", "K:G", "L:1/8", "ef|"});
    EXPECT_EQ(result.title, "First");
    EXPECT_EQ(result.staveCount, 2);
    // The tune opens in the pipes' key: the K:G after it changes the key.
    EXPECT_TRUE(result.bagpipeMode);
    ASSERT_TRUE(ReadBinaryScore(result.fileName, score, settings).ok);
    // The continued line is one stave of four crotchets; the key of K:G
    // starts the stave after it.
    int crotchets = 0;
    for (int i = 1; i <= score.Stave(1).nobj; ++i)
        crotchets += score.Stave(1).objects[i].typ == otNote && score.Stave(1).objects[i].note.d == durCrotchet;
    EXPECT_EQ(crotchets, 4);
    EXPECT_EQ(score.Stave(2).objects[2].keysig.ks, 1);

    EXPECT_TRUE(Import({"X:1", "T:Pipes", "K:HP", "ABcd|"}).bagpipeMode);
}

// A chord of more notes than a stave holds objects is the one thing a
// stave cannot take whole: what does not fit is left out, the import says
// how much of which line, and the music after it goes on in the next staves.
TEST_F(AbcImport, NotesThatNoStaveHoldsAreLeftOutAndNamed)
{
    std::string chord = "[";
    for (int k = 0; k < 43; ++k)
        chord += "CDEFGAB";
    chord += "]4";
    const AbcImportResult result = Import({"X:1", "T:Cluster", "L:1/4", "K:C", "CDEF|", chord + "|GABc|]"});
    ASSERT_FALSE(result.fileName.empty());
    ASSERT_TRUE(ReadBinaryScore(result.fileName, score, settings).ok);
    std::string letters;
    int notes = 0;
    for (int s = 1; s <= score.NStaves; ++s) {
        EXPECT_LE(score.Stave(s).nobj, AddLimit);
        for (int i = 1; i <= score.Stave(s).nobj; ++i) {
            const TScoreObject& o = score.Stave(s).objects[i];
            if (o.typ != otNote)
                continue;
            ++notes;
            // The crotchets before and after the chord of semibreves.
            if (o.note.d == durCrotchet)
                letters += "CDEFGAB"[(o.note.p + 6 + 70) % 7];
        }
    }
    EXPECT_EQ(letters, "CDEFGABC");
    const int leftOut = 4 + 301 + 4 - notes;
    EXPECT_GT(leftOut, 0);
    EXPECT_LT(leftOut, 301);
    EXPECT_EQ(messages.texts, std::vector<std::string>{AbcNotesLeftOutText({{6, leftOut}})});
    EXPECT_EQ(AbcNotesLeftOutText({{6, 52}, {9, 1}}),
              "Some notes of this ABC tune need more room than a whole stave has. They were left out: 52 in line 6, "
              "1 in line 9.");
}

// A music line wider than the stave at the chosen size goes on in further
// staves, broken at bar lines, rather than leaving notes past the stave's
// right end (off the paper, where the opened score would lose them).
TEST_F(AbcImport, ALineWiderThanTheStaveGoesOnInFurtherStaves)
{
    struct Case {
        const char* name;
        std::vector<std::string> music;
        int notes;
        int rests;
    };
    std::string bars;
    for (int k = 0; k < 12; ++k)
        bars += "^C^D^E^F ^G^A^B^c|";
    std::string unbarred, manyBars;
    for (int k = 0; k < 12; ++k)
        unbarred += "^C^D^E^F ^G^A^B^c ";
    for (int k = 0; k < 40; ++k)
        manyBars += "CDEF GABc|";
    const std::vector<Case> cases = {
        {"one long line", {bars + "z8|]"}, 96, 1},
        {"a line continued over several", {"^C^D^E^F ^G^A^B^c|\\", bars + "\\", bars + "|]"}, 200, 0},
        {"a line that fits", {"^C^D^E^F ^G^A^B^c|z8|]"}, 8, 1},
        {"a bar wider than a stave, broken between its notes", {unbarred + "z8|]"}, 96, 1},
        {"a line of more notes than a stave takes", {manyBars + "z8|]"}, 320, 1},
        {"whole bars of rest wider than a stave", {"CDEF GABc|Z40|CDEF GABc|]"}, 16, 40},
        // The last stave reaches as far as its music, though its tuplets
        // are marked after the notes.
        {"a last line with tuplets", {"(3CDE F4 G|A8|]"}, 6, 0},
        {"a last line with a tuplet over notes not beamed", {"(3C D E F4 G|A8|]"}, 6, 0},
    };
    options.staveSize = 0.3;
    for (const Case& c : cases) {
        std::vector<std::string> lines = {"X:1", "T:Wide", "M:4/4", "L:1/8", "K:C"};
        lines.insert(lines.end(), c.music.begin(), c.music.end());
        messages = RecordingMessages();
        const AbcImportResult result = Import(lines);
        EXPECT_TRUE(messages.texts.empty()) << c.name;
        ResetScore(score);
        ASSERT_TRUE(ReadBinaryScore(result.fileName, score, settings).ok) << c.name;
        int notes = 0, rests = 0, lastNote = 0;
        for (int s = 1; s <= score.NStaves; ++s) {
            const TStave& stave = score.Stave(s);
            for (int i = 1; i <= stave.nobj; ++i) {
                const TScoreObject& o = stave.objects[i];
                if (o.typ == otPageText)
                    continue;
                EXPECT_LE(Val(o.x), Val(stave.maxx)) << c.name << ": stave " << s << " object " << i;
                if (o.typ == otNote && o.note.rest) {
                    ++rests;
                } else if (o.typ == otNote) {
                    // The notes climb the scale in each bar, as written.
                    EXPECT_TRUE(notes % 8 == 0 || o.note.p == lastNote + 1) << c.name << ": note " << notes;
                    lastNote = o.note.p;
                    ++notes;
                }
            }
        }
        EXPECT_EQ(notes, c.notes) << c.name;
        EXPECT_EQ(rests, c.rests) << c.name;
        EXPECT_EQ(score.NStaves > 1, c.notes > 8) << c.name;
    }
}

// A tie over a break that the import makes in a line of the tune (where
// the line is wider than a stave, or at a lone "!") ties the last note of
// the one stave to the first of the next as the score ties notes across
// systems: one note, struck once. So does a tie at the end of a line of the
// tune, grace notes after the tied note or before its partner or not.
TEST_F(AbcImport, ATieOverAStaveBreakTheImportMakesStaysOneNote)
{
    struct Case {
        const char* name;
        std::vector<std::string> music;
        int struck;   // notes not tied from the one before
        int across;   // ties across systems; -1 one at every break
    };
    std::string tiedBars;
    for (int k = 0; k < 12; ++k)
        tiedBars += "BABc dedB-|";
    const std::vector<Case> cases = {
        {"a line wider than a stave", {tiedBars + "B8|]"}, 12 * 8 + 1 - 12, -1},
        {"lone \"!\"", {"GABc dedB-|! B2AG E4-|! E8|]"}, 13 - 2, 2},
        {"a chord at a lone \"!\"", {"[GBd]4 [GB]4-|! [GB]8|]"}, 7 - 2, 2},
        {"the end of a line of the tune", {"GABc dedB-|", "B8|]"}, 8, 1},
        {"the end of a line, a field line between", {"GABc dedB-|", "K:D", "B8|]"}, 8, 1},
        {"the end of a line, a chord", {"GABc [dB]4-|", "[dB]8|]"}, 6, 2},
        {"the end of a line, the next opening with inline fields", {"GABc dedB-|", "[K:D] [M:3/4] | B6|]"}, 8, 1},
        {"an inline key field between the notes", {"GABc dedB- [K:D] | B8|]"}, 8, 0},
        {"a tie to no note of its pitch", {"GABc dedB-|! c8|]"}, 9, 0},
        {"the end of a line, tied grace notes after the tied note", {"GABc dedB- {/G-}|", "[GB]8|]"}, 9, 2},
        {"the end of a line, the next opening with grace notes", {"GABc dedB-|", "{/A}B8|]"}, 9, 1},
    };
    options.staveSize = 0.3;
    for (const Case& c : cases) {
        std::vector<std::string> lines = {"X:1", "T:Tied", "M:4/4", "L:1/8", "K:G"};
        lines.insert(lines.end(), c.music.begin(), c.music.end());
        const AbcImportResult result = Import(lines);
        ResetScore(score);
        ASSERT_TRUE(ReadBinaryScore(result.fileName, score, settings).ok) << c.name;
        int struck = 0, out = 0, in = 0;
        for (int s = 1; s <= score.NStaves; ++s) {
            const TStave& stave = score.Stave(s);
            for (int i = 1; i <= stave.nobj; ++i) {
                const TNoteData& n = stave.objects[i].note;
                if (stave.objects[i].typ != otNote || n.rest)
                    continue;
                struck += n.t_lf == 0;
                in += n.t_lf == CrossSystemTie;
                if (n.t_rt != CrossSystemTie)
                    continue;
                ++out;
                // The next stave opens with the note it is tied to.
                ASSERT_LT(s, score.NStaves) << c.name;
                const TiePartner partner = FindTiePartnerNextSystem(score, s, i);
                EXPECT_EQ(partner.stave, s + 1) << c.name;
                EXPECT_EQ(partner.data.p, n.p) << c.name;
            }
        }
        EXPECT_EQ(struck, c.struck) << c.name;
        EXPECT_EQ(out, c.across < 0 ? score.NStaves - 1 : c.across) << c.name;
        EXPECT_EQ(in, out) << c.name;
        if (c.across < 0) {
            EXPECT_GT(score.NStaves, 2) << c.name;
        }
    }
}

// Every music line is a stave 112 units below the one before, and a score
// file holds stave positions up to 32767: the lines beyond are left out with
// a warning, and the staves that fit are imported and load.
TEST_F(AbcImport, LinesBeyondTheLowestStaveAFileHoldsAreLeftOutWithAWarning)
{
    std::vector<std::string> lines = {"X:1", "T:Very long", "K:G"};
    for (int k = 0; k < 320; ++k)
        lines.push_back("GABc dedB|c2ec B2dB|");
    lines.push_back("T:A subtitle at the end");
    const AbcImportResult result = Import(lines);
    EXPECT_TRUE(messages.errors.empty());
    EXPECT_EQ(messages.texts, std::vector<std::string>{AbcLinesLeftOutText});
    EXPECT_GT(result.staveCount, 250);
    EXPECT_LT(result.staveCount, 320);
    // Fields after the left-out lines are still read.
    EXPECT_EQ(result.headerTexts[0], "Very long\nA subtitle at the end");
    ASSERT_TRUE(ReadBinaryScore(result.fileName, score, settings).ok);
    EXPECT_EQ(score.NStaves, result.staveCount);
    EXPECT_LE(Val(score.Stave(score.NStaves).sy), 32767);

    // A tune that fits gets no such warning.
    messages = RecordingMessages();
    lines.resize(3 + 200);
    EXPECT_EQ(Import(lines).staveCount, 200);
    EXPECT_TRUE(messages.texts.empty());
}

// What a score holds, to tell whether anything touched it: its records
// byte for byte, its settings, page, fonts and font renumbering.
struct ScoreImage {
    std::vector<std::vector<unsigned char>> staves;
    std::uint16_t count = 0;
    std::string title;
    TPageRecord page;
    double staveSize = 0;
    std::uint8_t natks = 0;
    std::vector<std::string> fonts;
    std::array<std::uint8_t, FontTableSize> remap{};
    bool operator==(const ScoreImage&) const = default;
};

ScoreImage ImageOf(const Score& score)
{
    ScoreImage image;
    for (int s = 0; s <= MaxStaves; ++s) {
        std::vector<unsigned char> bytes;
        if (score.Staves[s]) {
            bytes.resize(sizeof(TStave));
            std::memcpy(bytes.data(), score.Staves[s].get(), sizeof(TStave));
        }
        image.staves.push_back(std::move(bytes));
    }
    image.count = score.NStaves;
    image.title = score.ScoreSettings.title;
    image.page = score.PageLayout;
    image.staveSize = score.StaveSize;
    image.natks = score.natks;
    for (const TFont& f : score.FontTable)
        image.fonts.push_back(f.name + "/" + std::to_string(f.size));
    image.remap = score.FontRemap;
    return image;
}

// A score file and an imported tune read into scores of their own, while
// another score holds something else: the readers fill the score they are
// handed and leave the other one as it was, down to a page text the reading
// of text chains would turn into a full text.
TEST_F(AbcImport, ReadersFillTheScoreTheyAreGivenAndLeaveTheOpenOneAlone)
{
    score.NStaves = 1;
    AllocateStave(score, 0).invisible = 1;
    TStave& open = AllocateStave(score, 1);
    open.sy = 100;
    open.nobj = 1;
    TScoreObject& text = open.objects[1];
    ClearObject(text);
    text.typ = otPageText;
    text.piece.text = "Open";
    score.ScoreSettings.title = "The open score";
    score.PageLayout.width = 5;
    score.StaveSize = 0.4;
    score.natks = 1;
    score.FontTable[1] = TFont{"Courier", 9, 0, 1};
    score.FontRemap[1] = 7;
    const ScoreImage before = ImageOf(score);

    const fs::path data = fs::path(platform::ResourceFolder()).parent_path() / "tests" / "data";
    const auto read = std::make_unique<Score>();
    ASSERT_EQ(ReadScoreFile((data / "texts.scv").string(), *read, settings).code, ScoreReadCode::Read);
    EXPECT_EQ(read->NStaves, 4);
    EXPECT_DOUBLE_EQ(read->PageLayout.width, 8.27);
    EXPECT_DOUBLE_EQ(read->StaveSize, 0.27);
    EXPECT_EQ(read->FontTable[1].name, "Times New Roman");
    for (int s = 0; s <= read->NStaves; ++s)
        EXPECT_TRUE(read->Staves[s]) << s;

    const AbcImportResult tune = Import(TwoLines);
    ASSERT_FALSE(tune.fileName.empty());
    const auto imported = std::make_unique<Score>();
    ASSERT_TRUE(ReadBinaryScore(tune.fileName, *imported, settings).ok);
    EXPECT_EQ(imported->NStaves, 2);
    EXPECT_EQ(imported->Stave(1).objects[2].keysig.ks, 2);
    EXPECT_DOUBLE_EQ(imported->StaveSize, 0.25);

    EXPECT_TRUE(ImageOf(score) == before);
    EXPECT_EQ(score.Stave(1).objects[1].typ, otPageText);
}

} // namespace
