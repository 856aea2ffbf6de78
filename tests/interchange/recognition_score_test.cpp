/*
 * Checks the step from recognised tables to score staves and to the score file written from them.
 * Build parses a text and converts it in memory, with ScriptedPageFit answering the page fit
 * question; ConvertRecognitionOutput goes from file to file, and its result is read back with
 * ReadBinaryScore. The tests on minimal.mro check one stave field by field and then edit that text
 * to reach single cases, while those on full.mro share the Full fixture and cover groups, chords,
 * beams, curves and words. Stave 0 is the page-level stave and object 0 a scratch slot, so music
 * counts from 1. Many expectations use object numbers, so a change in the order in which objects
 * are made breaks them.
 */
#include "interchange/recognition_score.h"
#include "platform/paths.h"

#include "files/binary_format.h"
#include "model/frame.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "model/services.h"
#include "model/strings.h"
#include "support/field_value.h"
#include "support/scripted_page_fit.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The test data is found from the resource folder: up to its parent, then down into
// tests/data/recognition.
fs::path DataFolder() { return fs::path(platform::ResourceFolder()).parent_path() / "tests" / "data" / "recognition"; }

// Read as binary so that line ends reach the parser as stored. A file that cannot be opened gives
// an empty text, which Build then reports as not read.
std::string DataText(const std::string& name)
{
    std::ifstream in(DataFolder() / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Letter paper with margins of an inch.
RecognitionBuildOptions LetterOptions()
{
    // Leaves 6.5 by 9 inches for music in portrait; the page fit expectations below rest on these
    // numbers.
    RecognitionBuildOptions options;
    options.dpiText = "300";
    options.defaultPage.width = 8.5;
    options.defaultPage.height = 11;
    options.defaultPage.topMargin = 1;
    options.defaultPage.bottomMargin = 1;
    options.defaultPage.leftMargin = 1;
    options.defaultPage.rightMargin = 1;
    return options;
}

// Keeps the tables beside the score because some tests look at both, such as the staves marked for
// deletion.
struct Built {
    RecognitionOutput out;
    RecognisedScore score;
    bool ok = false;
};

Built Build(const std::string& text, const RecognitionBuildOptions& options, PageFitAsker& asker)
{
    // An EXPECT, since an ASSERT can only be used in a function returning void; callers check ok
    // themselves before they look at the staves.
    Built b;
    EXPECT_EQ(ReadRecognitionText(text, b.out), MroReadStatus::Read);
    b.ok = BuildRecognisedScore(b.out, options, asker, b.score);
    return b;
}

// The reference points into the staves of b, so b has to outlive it. Objects are numbered from 1
// up to nobj.
const TScoreObject& Object(const Built& b, int stave, int object) { return b.score.staves[stave]->objects[object]; }

TEST(RecognitionScore, MinimalPageBecomesOneStaveFieldByField)
{
    ScriptedPageFit asker;
    const Built b = Build(DataText("minimal.mro"), LetterOptions(), asker);
    ASSERT_TRUE(b.ok);
    EXPECT_TRUE(asker.asked.empty());   // 5.6 inches of music fit 6.5 inches

    // Stave height 16 x 4 / 300 inches = 0.213; the music starts at the
    // left margin, its top system a quarter of its picture top down.
    const RecognitionPageFit& fit = b.score.fit;
    // In thousandths of an inch: 64 / 300 = 0.2133, kept as 213.
    EXPECT_EQ(fit.staveSize, 213);
    EXPECT_FALSE(fit.landscape);
    EXPECT_EQ(fit.offsetX, -90);
    EXPECT_EQ(fit.offsetY, -84);
    EXPECT_DOUBLE_EQ(fit.page.width, 8.5);
    EXPECT_DOUBLE_EQ(fit.page.height, 11);
    EXPECT_DOUBLE_EQ(fit.page.leftMargin, 1);
    EXPECT_EQ(fit.page.facing, 1);

    // One stave of music plus stave 0, which is hidden and has no objects on this page.
    ASSERT_EQ(b.score.staves.size(), 2u);
    EXPECT_EQ(b.score.staves[0]->invisible, 1);
    EXPECT_EQ(b.score.staves[0]->nobj, 0);
    const TStave& st = *b.score.staves[1];
    EXPECT_EQ(Val(st.sy), 116);
    // The stave's extents lie 32 units to either side of its centre at 116.
    EXPECT_EQ(Val(st.miny), 84);
    EXPECT_EQ(Val(st.maxy), 148);
    EXPECT_EQ(Val(st.minx), 10);
    EXPECT_EQ(Val(st.maxx), 810);
    EXPECT_EQ(st.size, 0);
    EXPECT_EQ(Val(st.pagen), 1);
    EXPECT_EQ(st.join, 0);
    EXPECT_EQ(st.brace, 0);
    ASSERT_EQ(st.nobj, 6);

    const TScoreObject& barline = Object(b, 1, 1);
    EXPECT_EQ(barline.typ, otBarline);
    // Expected places are written as the stave's left edge, 10, plus a distance, plus a shift for
    // the kind of object: 909 for this bar line, then 134 for the clef, 157 for the key and 174
    // for the time signature.
    EXPECT_EQ(Val(barline.x), 10 + 900 - 1);
    EXPECT_EQ(Val(barline.y), 116);
    EXPECT_EQ(barline.barline.btyp, blNormal);

    const TScoreObject& clef = Object(b, 1, 2);
    EXPECT_EQ(clef.typ, otClef);
    EXPECT_EQ(clef.x, 10 + 120 + 4);
    EXPECT_EQ(clef.clef.clef, ckTreble);
    EXPECT_EQ(clef.clef.csize, 0);
    EXPECT_EQ(clef.sy, 3);

    const TScoreObject& key = Object(b, 1, 3);
    EXPECT_EQ(key.typ, otKeysig);
    EXPECT_EQ(Val(key.x), 10 + 145 + 6 - 4);
    EXPECT_EQ(key.keysig.ks, -2);
    EXPECT_EQ(key.keysig.nat, 0);

    const TScoreObject& time = Object(b, 1, 4);
    EXPECT_EQ(time.typ, otTimesig);
    EXPECT_EQ(time.x, 10 + 165 - 1);
    EXPECT_EQ(time.timesig.top, 3);
    EXPECT_EQ(time.timesig.bot, 4);
    EXPECT_EQ(time.timesig.spec, 0);

    // A quaver, stem up, a step above the middle line.
    const TScoreObject& note = Object(b, 1, 5);
    EXPECT_EQ(note.typ, otNote);
    EXPECT_EQ(Val(note.x), 10 + 205);
    // A note's y is the stave's centre less 4 units for each unit of p, so p -2 gives 116 + 8 =
    // 124. The text itself says p 2: the sign is turned round in the conversion.
    EXPECT_EQ(Val(note.y), 116 + 8);
    EXPECT_EQ(note.note.d, durQuaver);
    EXPECT_EQ(note.note.p, -2);
    EXPECT_EQ(note.note.dots, 1);
    EXPECT_EQ(note.note.s, stemUp);
    EXPECT_EQ(note.note.rest, 0);
    EXPECT_EQ(note.note.b_lf, 0);
    EXPECT_EQ(note.note.b_rt, 0);
    EXPECT_EQ(note.sy, 0);

    const TScoreObject& sharp = Object(b, 1, 6);
    EXPECT_EQ(sharp.typ, otAccidental);
    // The accidental is an object of its own straight after its note, 9 units to the left (206
    // against 215) with the same y and position.
    EXPECT_EQ(sharp.x, 10 + 205 + (-30 + 12) / 2);
    EXPECT_EQ(Val(sharp.y), 124);
    EXPECT_EQ(sharp.accidental.ap, -2);
    EXPECT_EQ(sharp.accidental.atyp, 1);
    EXPECT_EQ(sharp.accidental.asz, 0);
}

TEST(RecognitionScore, ConversionWritesTheScoreTheLoaderReads)
{
    // Collects the message boxes raised during the conversion, so that the test can show there
    // were none.
    RecordingMessageBoxes boxes;
    const fs::path folder = fs::temp_directory_path() / "scorvane_recognition_convert";
    fs::remove_all(folder);
    fs::create_directories(folder);
    RecognitionBuildOptions options = LetterOptions();
    // The trailing slash is deliberate: the file name checked below must come out joined by a
    // single separator.
    options.folder = folder.string() + "/";
    options.boxedBarNumbers = true;
    RecognitionOutput out;
    ScriptedPageFit asker;
    const RecognitionBuildResult result =
        ConvertRecognitionOutput((DataFolder() / "minimal.mro").string(), options, out, asker);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.fileName, (folder / "Scanned.scv").string());
    EXPECT_TRUE(boxes.texts().empty());
    EXPECT_EQ(out.notes.count(), 1);

    // Header, page and font records, the page-level stave and the stave,
    // then the objects (each stave's scratch slot first).
    EXPECT_EQ(fs::file_size(result.fileName), (4 + 2 + 1 + 7) * OlderRecordSize);
    std::ifstream in(result.fileName, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes[0], 1);            // staves
    EXPECT_EQ(bytes[3], 4 | 2);        // made by an importer, boxed bar numbers
    EXPECT_EQ(bytes[4], 'B');
    // Two-byte numbers are stored low byte first: 601 is 89 + 2 x 256.
    EXPECT_EQ(bytes[8] | bytes[9] << 8, 601);
    EXPECT_EQ(bytes[17], 96);
    EXPECT_EQ(bytes[20], 1);           // one font
    EXPECT_EQ(bytes[22 + 19] | bytes[22 + 20] << 8, 213);   // stave size
    EXPECT_EQ(bytes[22 + 21], 0);      // portrait
    EXPECT_EQ(bytes[44], 1);
    EXPECT_EQ(std::string(bytes.begin() + 46, bytes.begin() + 61), "Times New Roman");
    EXPECT_EQ(bytes[66 + 13], 12);
    EXPECT_EQ(bytes[88 + 15], 0x81);   // the page-level stave

    Score score;
    // The loader must accept what the converter wrote and find the same note and accidental at
    // objects 5 and 6 as in the test built in memory.
    const BinaryReadResult read = ReadBinaryScore(result.fileName, score, FrameSettings{});
    ASSERT_TRUE(read.ok);
    EXPECT_TRUE(read.preprocess);
    ASSERT_EQ(score.NStaves, 1);
    EXPECT_EQ(Val(score.Stave(1).sy), 116);
    EXPECT_EQ(score.Stave(1).nobj, 6);
    EXPECT_EQ(score.Stave(1).objects[5].note.d, durQuaver);
    EXPECT_EQ(score.Stave(1).objects[6].accidental.atyp, 1);
    EXPECT_NEAR(score.StaveSize, 0.213, 1e-9);
    EXPECT_TRUE(score.ScoreSettings.boxedbarnums);
    fs::remove_all(folder);
}

TEST(RecognitionScore, MissingOrDamagedOutputWritesNothing)
{
    const fs::path folder = fs::temp_directory_path() / "scorvane_recognition_damaged";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string minimal = DataText("minimal.mro");
    // Changes the first match only. If the wanted text is missing from the data file, replace
    // throws, so a row cannot pass on unchanged text.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = minimal;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // Rows that leave out the last members take 300 dpi and the damaged message. The row without
    // staves moves the old stave into an unknown block, which keeps the braces balanced, so the
    // refusal comes from the missing staves and not from broken text. With one stave on the page,
    // offsets of 1 and -1 both point off it.
    struct Case {
        const char* what;
        std::string text;   // empty: no file at all
        std::string dpi = "300";
        const char* message = RecognitionDamagedText;
    } cases[] = {
        {"no output file", "", "300", RecognitionMissingText},
        {"cut short", minimal.substr(0, minimal.size() / 3)},
        {"no staves", replaced("staves { nof 1", "staves { nof 0 } nothing { nof 1")},
        {"a stave size of 0", replaced("size 64", "size 0")},
        {"a line spacing of 0", replaced("spacing 16384", "spacing 0")},
        {"a resolution of 0", minimal, "0"},
        {"an empty resolution", minimal, ""},
        {"a note below the last stave", replaced("staveoffset 0", "staveoffset 1")},
        {"a note above the first stave", replaced("staveoffset 0", "staveoffset -1")},
        {"an offset that is not a number", replaced("staveoffset 0", "staveoffset x")},
        {"51 staves", replaced("staves { nof 1", "staves { nof 51")},
    };
    for (const Case& c : cases) {
        RecordingMessageBoxes boxes;
        const fs::path mro = folder / "OMRout.mro";
        // Clears the file of the previous row, which the row without a file would otherwise read.
        fs::remove(mro);
        if (!c.text.empty())
            std::ofstream(mro, std::ios::binary) << c.text;
        RecognitionBuildOptions options = LetterOptions();
        options.folder = folder.string();
        options.dpiText = c.dpi;
        RecognitionOutput out;
        ScriptedPageFit asker;
        const RecognitionBuildResult result = ConvertRecognitionOutput(mro.string(), options, out, asker);
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_EQ(result.error, c.message) << c.what;
        // The user sees exactly one error box, with the same text the result carries.
        EXPECT_EQ(boxes.texts(MessageKind::Error), std::vector<std::string>{c.message}) << c.what;
        EXPECT_FALSE(fs::exists(folder / "Scanned.scv")) << c.what;
    }
    fs::remove_all(folder);
}

TEST(RecognitionScore, NotANumberForTheResolutionCountsAs300)
{
    ScriptedPageFit asker;
    RecognitionBuildOptions options = LetterOptions();
    // Unlike an empty text or 0, which are refused above, text that is no number falls back to
    // 300, hence the same 213 as before.
    options.dpiText = "?";
    const Built b = Build(DataText("minimal.mro"), options, asker);
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.score.fit.staveSize, 213);
}

TEST(RecognitionScore, WideMusicAsksForReductionOrLandscape)
{
    // At 150 dpi the stave is 0.427 inches high and the music needs
    // 11.302 inches: more than the 6.5 inches of portrait room; the 12
    // inches of landscape room on paper 14 inches high are enough, the 9 on
    // letter paper are not.
    struct Case {
        const char* what;
        double paperHeight;
        int answer;
        bool landscapeFits;
        bool landscape;
        int size;
        std::vector<std::string> info;
        std::uint8_t units = 0;
    } cases[] = {
        {"reduced to fit portrait", 14, pfOK, true, false, 245, {"Stave size set to 0.245\""}},
        {"reduced, in millimetres", 14, pfOK, true, false, 245, {"Stave size set to 6.2mm"}, 1},
        {"landscape at the same size", 14, pfOther, true, true, 427, {}},
        {"neither fits: portrait reduced", 11, pfOK, false, false, 245, {}},
        {"neither fits: landscape reduced", 11, pfOther, false, true, 340, {}},
    };
    for (const Case& c : cases) {
        RecordingMessageBoxes boxes;
        // One answer is scripted, and the question must be put exactly once.
        ScriptedPageFit asker({c.answer});
        RecognitionBuildOptions options = LetterOptions();
        options.dpiText = "150";
        options.defaultPage.height = c.paperHeight;
        options.measureUnits = c.units;
        const Built b = Build(DataText("minimal.mro"), options, asker);
        ASSERT_TRUE(b.ok) << c.what;
        ASSERT_EQ(asker.asked.size(), 1u) << c.what;
        const PageFitQuestion& q = asker.asked[0];
        EXPECT_EQ(q.landscapeFits, c.landscapeFits) << c.what;
        EXPECT_EQ(q.label1, LoadStr(c.landscapeFits ? 5090 : 5092)) << c.what;
        EXPECT_EQ(q.label2, LoadStr(c.landscapeFits ? 5091 : 5094)) << c.what;
        // 6.5 of the 11.302 inches needed is 57.5%, a cut of 42%, and 0.427 inches shrinks to
        // 0.245, or 6.2 mm. Landscape on letter paper has 9 inches: a cut of 20%, down to 0.340.
        EXPECT_EQ(q.okText, "Reduce stave size by 42% to make it fit in &Portrait mode") << c.what;
        EXPECT_EQ(q.otherText, c.landscapeFits ? std::string("Select &Landscape orientation")
                                               : std::string("Reduce stave size by 20% to make it fit in &Landscape mode"))
            << c.what;
        EXPECT_EQ(b.score.fit.landscape, c.landscape) << c.what;
        EXPECT_EQ(b.score.fit.staveSize, c.size) << c.what;
        // The new size is announced only in the rows where landscape would have fitted but the
        // portrait reduction was chosen; when both choices meant a reduction, no box is expected.
        EXPECT_EQ(boxes.texts(MessageKind::Information), c.info) << c.what;
        // Landscape swaps the paper's sides: the width becomes the paper height and the height
        // 8.5.
        if (c.landscape) {
            EXPECT_DOUBLE_EQ(b.score.fit.page.width, c.paperHeight) << c.what;
            EXPECT_DOUBLE_EQ(b.score.fit.page.height, 8.5) << c.what;
            EXPECT_EQ(b.score.fit.page.landscape, 1) << c.what;
        }
    }
}

TEST(RecognitionScore, NoteValuesComeFromShapesFlagsAndBeams)
{
    // The minimal page's quaver (p 2, stem up) with its shape and flags
    // changed; x is given from the chord's.
    struct Case {
        // One flag gives a quaver and each further one halves it, up to four. Under a beam the
        // larger side counts: 3 and 1 give a demisemiquaver, not the hemidemisemiquaver their sum
        // would. Grace notes take nsize 1, or 5 when slashed. Rests move 8 units left; a semibreve
        // rest moves 10 more and drops from -2 to -4.
        const char* shape;
        const char* flags;
        int d, p, rest, nsize, dx;
    } cases[] = {
        {"solid", "nflags 0", durCrotchet, -2, 0, 0, 0},
        {"solid", "nflags 4", durHemidemisemiquaver, -2, 0, 0, 0},
        {"solid", "nflags 5", durBreve, -2, 0, 0, 0},   // more flags than any value
        {"solid", "nflags 0 beam { id 1 nofleft 3 nofnodes 2 nofright 1 }", durDemisemiquaver, -2, 0, 0, 0},
        {"grace", "nflags 2", durSemiquaver, -2, 0, 1, 0},
        {"grace", "nflags 2 stemslash t", durSemiquaver, -2, 0, 5, 0},
        {"minimgrace", "nflags 0", durMinim, -2, 0, 1, 0},
        {"breve", "nflags 0", durBreve, -2, 0, 0, 0},
        {"sbreve", "nflags 0", durSemibreve, -2, 0, 0, -10},
        {"crotchetrest", "nflags 0", durCrotchet, -2, 1, 0, -8},
        {"sbreverest", "nflags 0", durSemibreve, -4, 1, 0, -18},
        {"squaverrest", "nflags 0", durSemiquaver, -3, 1, 0, -8},
        {"hdsquaverrest", "nflags 0", durHemidemisemiquaver, -2, 1, 0, -8},
    };
    const std::string minimal = DataText("minimal.mro");
    for (const Case& c : cases) {
        std::string text = minimal;
        // The lengths 11 and 8 are those of the words searched for, so both must change together.
        // The beam block of one row simply takes the place of the flag count inside the chord.
        text.replace(text.find("shape solid"), 11, std::string("shape ") + c.shape);
        text.replace(text.find("nflags 1"), 8, c.flags);
        ScriptedPageFit asker;
        const Built b = Build(text, LetterOptions(), asker);
        ASSERT_TRUE(b.ok) << c.shape;
        const TScoreObject& o = Object(b, 1, 5);
        EXPECT_EQ(o.typ, otNote) << c.shape << " " << c.flags;
        EXPECT_EQ(o.note.d, c.d) << c.shape << " " << c.flags;
        EXPECT_EQ(o.note.p, c.p) << c.shape << " " << c.flags;
        EXPECT_EQ(o.note.rest, c.rest) << c.shape << " " << c.flags;
        EXPECT_EQ(o.note.nsize, c.nsize) << c.shape << " " << c.flags;
        EXPECT_EQ(Val(o.x), 215 + c.dx) << c.shape << " " << c.flags;
    }

    // A position beyond any stave is held to the widest a note can take.
    std::string far = minimal;
    // The sign of p is turned round, and this smallest 32-bit number has no positive partner; the
    // result must still end at the upper limit, 127.
    far.replace(far.find(" p 2 "), 5, " p -2147483648 ");
    ScriptedPageFit farAsker;
    const Built high = Build(far, LetterOptions(), farAsker);
    ASSERT_TRUE(high.ok);
    EXPECT_EQ(Object(high, 1, 5).note.p, 127);

    // An unknown shape makes no note (nor its accidental).
    std::string text = minimal;
    text.replace(text.find("shape solid"), 11, "shape blob");
    ScriptedPageFit asker;
    const Built b = Build(text, LetterOptions(), asker);
    ASSERT_TRUE(b.ok);
    // Of the page's six objects the note and its accidental are gone, leaving bar line, clef, key
    // and time signature.
    EXPECT_EQ(b.score.staves[1]->nobj, 4);
}

TEST(RecognitionScore, FollowUpCommandsDeleteInventedStavesHighestFirst)
{
    // Highest first, so that deleting one stave cannot shift the number of another still to be
    // deleted. The alignment command comes last, after any other.
    ByteSet staves;
    staves.set(3);
    staves.set(10);
    EXPECT_EQ(RecognitionMacroCommands(staves, {6, 0, 0, 1}),
              (std::vector<std::string>{"DELSTAVE 10", "DELSTAVE 3", "FIXUPNOTEALIGNMENT"}));
    EXPECT_EQ(RecognitionMacroCommands({}, {6, 1, 58, 0}),
              (std::vector<std::string>{"HUNTTHEPIANO", "FIXUPNOTEALIGNMENT"}));
    // Differs from the call before only in the third number: 58 still asks for HUNTTHEPIANO, 59 no
    // longer does.
    EXPECT_EQ(RecognitionMacroCommands({}, {6, 1, 59, 0}), (std::vector<std::string>{"FIXUPNOTEALIGNMENT"}));
}

} // namespace

namespace {

// Ten pixels a character, twenty high; remembers the fonts it measured.
class FixedTextMetrics : public TextMetrics {
public:
    // Installs itself as the metrics in use and puts the previous ones back when destroyed, so
    // objects of this class must be nested in scope.
    FixedTextMetrics() : previous_(GetTextMetrics()) { SetTextMetrics(this); }
    ~FixedTextMetrics() override { SetTextMetrics(previous_); }
    int TextWidth(const TFont& font, std::string_view text) const override
    {
        // Only width requests are recorded, so the list shows how often a text was measured and in
        // which font.
        fonts.push_back(font);
        return 10 * int(text.size());
    }
    int TextHeight(const TFont&, std::string_view) const override { return 20; }
    // Mutable because TextWidth is const in the interface.
    mutable std::vector<TFont> fonts;

private:
    const TextMetrics* previous_;
};

// Each test gets a new fixture, so the fixed metrics are in place before Make runs and their font
// list starts empty.
struct Full : testing::Test {
    Built Make(bool accents)
    {
        RecognitionBuildOptions options = LetterOptions();
        options.allowAccents = accents;
        return Build(DataText("full.mro"), options, asker);
    }
    FixedTextMetrics metrics;
    ScriptedPageFit asker;
};

TEST_F(Full, StavesTakeTheirSystemsGroupsAndSizes)
{
    const Built b = Make(true);
    ASSERT_TRUE(b.ok);
    ASSERT_EQ(b.score.staves.size(), 4u);
    struct Row {
        int sy, join, brace, size, nobj;
    } rows[] = {
        {116, 1, 1, 0, 25},   // braced to the next stave of its system
        {216, 0, 0, 1, 11},   // size 51 is four fifths of 64: small; the next stave is in another system
        {516, 0, 0, 0, 2},
    };
    for (int s = 1; s <= 3; ++s) {
        const TStave& st = *b.score.staves[s];
        const Row& r = rows[s - 1];
        // The first two staves lie 100 units apart in one system; the third is 300 further down in
        // the next.
        EXPECT_EQ(Val(st.sy), Val(r.sy)) << s;
        EXPECT_EQ(st.join, r.join) << s;
        EXPECT_EQ(st.brace, r.brace) << s;
        EXPECT_EQ(st.size, r.size) << s;
        EXPECT_EQ(st.nobj, r.nobj) << s;
        EXPECT_EQ(Val(st.minx), 10) << s;
        EXPECT_EQ(Val(st.maxx), 810) << s;
    }
    // The invented stave is converted like the others and only marked here; the follow-up command
    // is what removes it.
    EXPECT_TRUE(b.out.stavesToDelete.test(3));
    EXPECT_EQ(RecognitionMacroCommands(b.out.stavesToDelete, {6, 0, 0, 1}),
              (std::vector<std::string>{"DELSTAVE 3", "FIXUPNOTEALIGNMENT"}));
}

TEST_F(Full, BarLinesClefsAndSignatures)
{
    const Built b = Make(true);
    ASSERT_TRUE(b.ok);
    // On a stave the bar lines come first, then the clefs, then the signatures, whatever their
    // place across the page; the object numbers below follow from that.
    struct Expected {
        int stave, object, type, x, y, glyph;
        std::array<int, 4> data;   // the first type-data bytes
    } rows[] = {
        {1, 1, otBarline, 510, 116, 0, {blRepeatEnd, 0, 0, 0}},   // "left" repeat: the dots on its left
        {1, 2, otBarline, 911, 116, 0, {blDouble, 0, 0, 0}},      // double: one to the right
        {1, 3, otClef, 134, 116, 3, {ckTreble, 0, 0, 0}},
        {1, 4, otClef, 514, 116, 5, {ckTenor, 1, 0, 0}},          // a C clef at -2, small as the second
        {1, 5, otTimesig, 174, 116, 0, {4, 4, 0, 1}},             // 4/4 shown as a letter: common time
        {1, 6, otTimesig, 524, 116, 0, {3, 4, 0, 0}},             // 3/4 has no letter
        {2, 1, otClef, 134, 216, 2, {ckBass, 0, 0, 0}},
        {2, 2, otKeysig, 158, 216, 0, {3, 0, 0, 0}},
        {3, 1, otBarline, 509, 516, 0, {blNormal, 0, 0, 0}},      // single: one to the left
    };
    for (const Expected& e : rows) {
        const TScoreObject& o = Object(b, e.stave, e.object);
        const std::string where = std::to_string(e.stave) + ":" + std::to_string(e.object);
        EXPECT_EQ(o.typ, e.type) << where;
        EXPECT_EQ(Val(o.x), Val(e.x)) << where;
        EXPECT_EQ(Val(o.y), Val(e.y)) << where;
        EXPECT_EQ(o.sy, e.glyph) << where;
        // Compares the raw bytes of the type data, so fields the row expects to stay 0 are checked
        // as well.
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(o.data[k], e.data[std::size_t(k)]) << where << " byte " << k;
    }
}

TEST_F(Full, DynamicsHairpinsTextsAndLyrics)
{
    const Built b = Make(true);
    ASSERT_TRUE(b.ok);
    const TScoreObject& piano = Object(b, 2, 3);
    EXPECT_EQ(piano.typ, otSymbolRow);
    EXPECT_EQ(piano.sy, 139);
    EXPECT_EQ(Val(piano.x), 160);
    EXPECT_EQ(Val(piano.y), 250);
    const TScoreObject& cresc = Object(b, 2, 4);
    EXPECT_EQ(cresc.typ, otHairpin);
    EXPECT_EQ(cresc.x, 210);
    // It starts at 210 and runs 100 units right, to 310.
    EXPECT_EQ(Val(cresc.hairpin.hwid), 100);
    EXPECT_EQ(Val(cresc.hairpin.high), 5);
    EXPECT_EQ(cresc.hairpin.deep, 1);
    EXPECT_EQ(cresc.hairpin.hvol, 127);
    // A diminuendo is drawn from its right end.
    const TScoreObject& dim = Object(b, 2, 5);
    EXPECT_EQ(Val(dim.x), 410);
    // The negative width runs left from 410, so the hairpin covers 360 to 410.
    EXPECT_EQ(dim.hairpin.hwid, -50);
    // fp has no glyph: the note of the lower stave comes next.
    EXPECT_EQ(Object(b, 2, 6).typ, otNote);

    // 23 characters: three pieces of 10, 10 and 3, chained.
    const char* pieces[] = {"Allegro ma", " non tropp", "o!!"};
    for (int k = 0; k < 3; ++k) {
        const TScoreObject& o = Object(b, 1, 7 + k);
        EXPECT_EQ(o.typ, otPageText) << k;
        EXPECT_EQ(o.piece.text.str(), pieces[k]) << k;
        EXPECT_EQ(o.piece.font, 1) << k;
        // The link holds the object number of the next piece: object 7 points to 8, 8 to 9, and 0
        // ends the chain. The pieces after the first carry 128 in tatt as well, and all three
        // share the same x and y.
        EXPECT_EQ(o.piece.link, k < 2 ? 8 + k : 0) << k;
        EXPECT_EQ(o.piece.tatt, (k == 0 ? 0 : 128) | 4) << k;   // transposable: its type is 1
        EXPECT_EQ(Val(o.x), 120) << k;
        EXPECT_EQ(Val(o.y), 150 + 116 - 16 - 20) << k;
    }
    // The lyric is centred on its middle; the extender makes nothing.
    const TScoreObject& lyric = Object(b, 2, 11);
    EXPECT_EQ(lyric.typ, otPageText);
    EXPECT_EQ(lyric.piece.text.str(), "Glo-");
    // "Glo-" is 40 units wide at ten a character, so half of it, 20, is taken off the middle at
    // 210. The 20 taken off y is the fixed text height.
    EXPECT_EQ(Val(lyric.x), 10 + 200 - 20);
    EXPECT_EQ(Val(lyric.y), 400 + 216 - 16 - 20);
    EXPECT_EQ(lyric.piece.tatt, 0);

    // Times New Roman bold at 60 / 3 points for the text; the lyric in the
    // line's style (Arial) at its height 40 / 3.
    ASSERT_EQ(metrics.fonts.size(), 2u);
    EXPECT_EQ(metrics.fonts[0].name, "Times New Roman");
    EXPECT_EQ(metrics.fonts[0].style, fsBold);
    EXPECT_EQ(metrics.fonts[0].size, 20);
    EXPECT_EQ(metrics.fonts[1].name, "Arial");
    // 40 / 3 is 13.33 and comes out as 13.
    EXPECT_EQ(metrics.fonts[1].size, 13);
}

TEST_F(Full, NotesRestsAndOrnaments)
{
    const Built b = Make(true);
    ASSERT_TRUE(b.ok);
    // The gaps in the object numbers are the trills (13, 15, 17), the symbol row at 20 and the
    // accidental at 22, each made next to the notes. Again y is 116 less four times p: p 6 gives
    // 92 and p -4 gives 132.
    struct Expected {
        int object, x, y, d, p, rest, stem;
    } notes[] = {
        {10, 215, 124, durQuaver, -2, 0, stemUp},     // beamed: its beam count is its value
        {11, 265, 116, durQuaver, 0, 0, stemUp},
        {12, 325, 92, durCrotchet, 6, 0, stemDown},
        {14, 325, 116, durCrotchet, 0, 0, stemDown},
        {16, 325, 124, durCrotchet, -2, 0, stemDown},
        {18, 557, 124, durCrotchet, -2, 1, stemDown},    // a rest at -3 moves to -2, 8 to the left
        {19, 597, 124, durSemibreve, -2, 1, stemDown},   // a semibreve rest hangs a step lower, 10 more left
        {21, 705, 132, durQuaver, -4, 0, stemUp},
        {23, 755, 116, durMinim, 0, 0, stemUp},
    };
    for (const Expected& e : notes) {
        const TScoreObject& o = Object(b, 1, e.object);
        EXPECT_EQ(o.typ, otNote) << e.object;
        EXPECT_EQ(Val(o.x), Val(e.x)) << e.object;
        EXPECT_EQ(Val(o.y), Val(e.y)) << e.object;
        EXPECT_EQ(o.note.d, e.d) << e.object;
        EXPECT_EQ(o.note.p, e.p) << e.object;
        EXPECT_EQ(o.note.rest, e.rest) << e.object;
        EXPECT_EQ(o.note.s, e.stem) << e.object;
    }
    // Tenuto wins over the accent; staccato only on the head at the end.
    EXPECT_EQ(Object(b, 1, 10).note.emp, 1);
    // Objects 12, 14 and 16 are the heads of one chord, and only the last of them carries the
    // staccato.
    EXPECT_EQ(Object(b, 1, 12).note.stac, 0);
    EXPECT_EQ(Object(b, 1, 16).note.stac, 1);
    // One trill per note of the chord, never nearer than two line gaps.
    for (int k : {13, 15, 17}) {
        EXPECT_EQ(Object(b, 1, k).typ, otSymbolRow) << k;
        EXPECT_EQ(Object(b, 1, k).sy, 166) << k;
        EXPECT_EQ(Val(Object(b, 1, k).x), 325) << k;
    }
    // The head at p 6 lies 24 units above the centre, which gives 95. The heads at p 0 and -2
    // would start from 0 and +8, so both are held at -16 and give 103.
    EXPECT_EQ(Val(Object(b, 1, 13).y), -24 + 19 + 116 - 16);
    EXPECT_EQ(Val(Object(b, 1, 15).y), -16 + 19 + 116 - 16);
    EXPECT_EQ(Val(Object(b, 1, 17).y), -16 + 19 + 116 - 16);

    const TScoreObject& multi = Object(b, 1, 20);
    EXPECT_EQ(multi.typ, otSymbolRow);
    EXPECT_EQ(multi.sy, 137);
    EXPECT_EQ(multi.x, 665);
    EXPECT_EQ(multi.y, 100);
    EXPECT_EQ(multi.row.spare, 8);

    const TScoreObject& grace = Object(b, 1, 21);
    EXPECT_EQ(grace.note.nsize, 5);   // slashed: an acciaccatura
    const TScoreObject& flat = Object(b, 1, 22);
    EXPECT_EQ(flat.typ, otAccidental);
    EXPECT_EQ(flat.x, 10 + 695 + 5);
    EXPECT_EQ(flat.accidental.atyp, -1);
    EXPECT_EQ(flat.accidental.ap, -4);
    // The accidental of a grace note is marked small, where the ordinary one on the minimal page
    // has 0.
    EXPECT_EQ(flat.accidental.asz, 1);

    const TScoreObject& minim = Object(b, 1, 23);
    EXPECT_EQ(minim.note.btrem, 1);
    EXPECT_EQ(minim.note.tbars, 2);
    // Two numbers share this field, 2 in the low byte and 3 in the high one: 2 + 768 = 770.
    EXPECT_EQ(minim.note.dm, 2 | 3 << 8);

    // Without accents allowed the tenuto and accent are left out.
    const Built plain = Make(false);
    // Accents are fields of the note and not objects, so leaving them out does not shift the
    // object numbers and 10 is still the same note.
    EXPECT_EQ(Object(plain, 1, 10).note.emp, 0);
}

TEST_F(Full, BeamsLinkOnOneStaveAndToTheNextButNotFurther)
{
    const Built b = Make(true);
    ASSERT_TRUE(b.ok);
    // Beam links are object numbers: 10 points right to 11 and 11 left to 10. A link of 0 means
    // none, which works because object 0 is the scratch slot.
    const TNoteData& first = Object(b, 1, 10).note;
    const TNoteData& second = Object(b, 1, 11).note;
    EXPECT_EQ(first.b_rt, 11);
    EXPECT_EQ(second.b_lf, 10);
    EXPECT_EQ(first.b_lf, 0);
    EXPECT_EQ(second.b_rt, 0);
    // Summed in one check: with both notes on one stave, none of the four marks for a neighbouring
    // stave may be set.
    EXPECT_EQ(second.b_bup + second.b_bdn + first.boup + first.bodn, 0);

    // The left note of this beam lies on the stave below.
    const TNoteData& lower = Object(b, 2, 6).note;
    const TNoteData& upper = Object(b, 1, 24).note;
    // Across staves the link is an object number on the other stave, and a mark tells which one: 6
    // is on the stave below because b_bdn is set, and 24 is on the stave above because boup is
    // set. Number and mark must be changed together.
    EXPECT_EQ(upper.b_lf, 6);
    EXPECT_EQ(lower.b_rt, 24);
    EXPECT_EQ(upper.b_bdn, 1);
    EXPECT_EQ(upper.b_bup, 0);
    EXPECT_EQ(lower.boup, 1);
    EXPECT_EQ(lower.bodn, 0);

    // Two staves apart: no link.
    EXPECT_EQ(Object(b, 3, 2).typ, otNote);
    // Both notes exist, on staves 1 and 3, but neither end may keep half a link.
    EXPECT_EQ(Object(b, 3, 2).note.b_rt, 0);
    EXPECT_EQ(Object(b, 1, 25).note.b_lf, 0);
}

TEST_F(Full, SlurBecomesACurveOnTheStaveAboveIt)
{
    const Built b = Make(true);
    ASSERT_TRUE(b.ok);
    // 120 units long: four points, the inner two on the arc of radius 100.
    const std::array<std::array<int, 2>, 4> points = {{{220, 290}, {242, 303}, {318, 303}, {340, 290}}};
    for (int k = 0; k < 4; ++k) {
        const TScoreObject& o = Object(b, 2, 7 + k);
        EXPECT_EQ(o.typ, otCurve) << k;
        EXPECT_EQ(Val(o.x), points[std::size_t(k)][0]) << k;
        EXPECT_EQ(Val(o.y), points[std::size_t(k)][1]) << k;
        EXPECT_EQ(o.sy, NoSymbol) << k;
        EXPECT_EQ(o.curve.cdep, 2) << k;
        EXPECT_EQ(o.curve.cgrad, 90) << k;
        // The four points are objects 7 to 10, chained both ways by object number: the first has
        // no left link, the last no right link, and the second holds 7 and 9.
        EXPECT_EQ(o.curve.c_lf, k == 0 ? 0 : 6 + k) << k;
        EXPECT_EQ(o.curve.c_rt, k == 3 ? 0 : 8 + k) << k;
    }

    // Without curves and words the stave ends with its note.
    RecognitionBuildOptions options = LetterOptions();
    options.includeCurves = false;
    options.includeWords = false;
    const Built bare = Build(DataText("full.mro"), options, asker);
    // The stave had 11 objects with everything included; four curve points and one lyric fewer
    // leave 6.
    EXPECT_EQ(bare.score.staves[2]->nobj, 6);
}

} // namespace
