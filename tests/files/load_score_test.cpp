#include "files/load_score.h"

#include "files/binary_format.h"
#include "files/line_codec.h"
#include "files/save_score.h"
#include "model/frame.h"
#include "model/report_window.h"
#include "model/packing.h"
#include "model/tempo.h"
#include "model/text_objects.h"
#include "model/score_window.h"
#include "model/undo_ring.h"
#include "model/utilities.h"

#include "score_file_fixture.h"
#include "support/field_value.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace scorefile_test {
namespace {

constexpr char FlatChar = 29;

class LoadScore : public ScoreFileTest {
protected:
    void TearDown() override
    {
        FlashWin().clear();
        ScoreFileTest::TearDown();
    }

    // The score's file as the program writes it.
    std::vector<std::string> FileLines()
    {
        ScoreFileLayout layout{PathOf("any.scv"), 0, score.NStaves, 1, false, "", "Mon 05 Feb 2024 14:03:09", ""};
        return BuildScoreFileLines(score, settings, layout);
    }

    // Writes the lines as the file `name` and opens it: whether it opened.
    bool WriteAndLoad(const char* name, const std::vector<std::string>& lines)
    {
        WriteWholeFile(PathOf(name), JoinLines(lines));
        return LoadFile(PathOf(name)).ok;
    }

    // Opens the file `good` with `edit` made to its lines, the boxes cleared
    // first: whether it opened.
    template <typename Edit> bool LoadEdited(std::vector<std::string> file, const Edit& edit)
    {
        edit(file);
        boxes.clear();
        return WriteAndLoad("damaged.scv", file);
    }

    // A small score: clef, key, time, notes tied and beamed, a bar line, a
    // chained text, a chord symbol and a curve.
    void MakeScore()
    {
        MakeStaves(score, 2);
        for (int s = 1; s <= 2; ++s) {
            Add(score, s, otClef, 30, 100 * s).clef.clef = s == 1 ? ckTreble : ckBass;
            Add(score, s, otKeysig, 50, 100 * s).keysig.ks = -2;
            TScoreObject& time = Add(score, s, otTimesig, 70, 100 * s);
            time.timesig.top = 3;
            time.timesig.bot = 4;
            for (int k = 0; k < 3; ++k) {
                TScoreObject& n = Add(score, s, otNote, 100 + 40 * k, 100 * s - 4 * k);
                n.note.d = durQuaver;
                n.note.p = std::int8_t(k);
                n.note.s = stemUp;
            }
        }
        Add(score, 1, otBarline, 240, 100);
        score.Stave(1).objects[4].note.b_rt = 5;
        score.Stave(1).objects[5].note.b_lf = 4;
        score.Stave(2).objects[5].note.t_rt = 6;
        score.Stave(2).objects[6].note.t_lf = 5;
        TScoreObject& head = Add(score, 1, otPageText, 120, 40);
        head.piece.text = "Allegro ma";
        head.piece.font = 1;
        head.piece.link = score.Stave(1).nobj + 1;
        TScoreObject& piece = Add(score, 1, otPageText, 120, 40);
        piece.piece.text = " non tanto";
        piece.piece.font = 1;
        piece.piece.tatt = 1 << tfContinuation;
        TScoreObject& chord = Add(score, 2, otPageText, 140, 150);
        chord.piece.text = "Bb7";
        chord.piece.font = 1;
        chord.piece.tatt = 1 << tfTransposable;
        const int c = score.Stave(2).nobj + 1;
        for (int k = 0; k < 3; ++k) {
            TScoreObject& point = Add(score, 2, otCurve, 180 + 20 * k, 180 - 5 * (k % 2));
            point.curve.cdep = 1;
            point.curve.c_lf = std::uint8_t(k > 0 ? c + k - 1 : 0);
            point.curve.c_rt = std::uint8_t(k < 2 ? c + k + 1 : 0);
        }
        Add(score, 0, otHeadertext, 300, 10).piece.text = "Sonata";
    }

    // The score in memory as an older-format file.
    std::string SaveOlder(const char* name, bool preprocess, std::uint16_t version = OlderFormatVersion)
    {
        OlderScoreImage image;
        for (int s = 0; s <= score.NStaves; ++s)
            image.staves.push_back(&score.Stave(s));
        image.settings = score.ScoreSettings;
        image.page = score.PageLayout;
        image.staveSize = score.StaveSize;
        image.preprocess = preprocess;
        image.version = version;
        image.screenPpi = std::uint8_t(ScreenPixelsPerInch);
        for (int slot = 0; slot <= 1; ++slot)
            image.fonts.push_back(OlderFontEntry{std::uint8_t(slot), score.FontTable[std::size_t(slot)], 0});
        const std::string path = PathOf(name);
        EXPECT_TRUE(WriteOlderScoreFile(path, image));
        return path;
    }

    // What the score window does before its load: a fresh score with its
    // page-level stave.
    LoadScoreResult LoadFile(const std::string& path, const LoadScoreOptions& options = {},
                                    const char* debugOptions = "")
    {
        ResetScore(score);
        score.FontTable.fill(TFont{"", 8, 0, 1});
        AllocateStave(score, 0);
        for (const char* c = debugOptions; *c; ++c)
            settings.DebugOptions.set(std::uint8_t(*c));
        session.Window().SetModified(true);
        return LoadScoreFile(score, session, settings, path, options);
    }

    std::string TextOf(int s, int i) { return score.Stave(s).objects[i].piece.text.str(); }
    bool HasChordSymbolWithFlat()
    {
        for (int i = 1; i <= score.Stave(2).nobj; ++i)
            if (score.Stave(2).objects[i].typ == otPageText && TextOf(2, i) == std::string("B") + FlatChar + "7")
                return true;
        return false;
    }
};

TEST_F(LoadScore, BinaryScoreSavedAsTextReadsBackTheSame)
{
    MakeScore();
    const std::string older = SaveOlder("older.scv", false);

    LoadScoreResult fromOlder = LoadFile(older);
    ASSERT_TRUE(fromOlder.ok);
    EXPECT_TRUE(fromOlder.olderFormat);
    EXPECT_EQ(fromOlder.fileVersion, 601);
    EXPECT_EQ(fromOlder.fileKind, 0);
    ASSERT_EQ(score.NStaves, 2);
    // Text files keep page texts as full texts, and every text load turns
    // them so; the score read from the older file is turned the same way.
    for (int s = 0; s <= score.NStaves; ++s) {
        UpdateTextChains(score, s);
        if (s > 0)
            PackStave(score, session, s, true);
    }
    // Saving sets the beam and curve fields from the layout first; the
    // score as saved is what must read back.
    const std::string text = PathOf("text.scv");
    ASSERT_TRUE(SaveScoreText(score, session, settings, text, 0, score.NStaves, -1, 1, false, false));
    const ScoreCopy loaded = ScoreCopy::Take(score);
    LoadScoreResult fromText = LoadFile(text);
    ASSERT_TRUE(fromText.ok);
    EXPECT_FALSE(fromText.olderFormat);
    EXPECT_LE(fromText.fileKind, -1);
    ExpectStavesEqual(loaded);
    EXPECT_EQ(score.PageLayout, loaded.page);
    EXPECT_EQ(score.StaveSize, loaded.staveSize);
    EXPECT_EQ(score.ScoreSettings.tempo, loaded.settings.tempo);
    EXPECT_EQ(score.FontTable[1].name, loaded.fonts[1].name);
    EXPECT_TRUE(boxes.messages().empty()) << boxes.texts().front();
}

TEST_F(LoadScore, LoadLeavesAFreshUnmodifiedScore)
{
    MakeScore();
    // Objects out of order and a badly linked curve: the load packs the one
    // and removes the other.
    std::swap(score.Stave(1).objects[4], score.Stave(1).objects[6]);
    score.Stave(1).objects[4].note.b_rt = 0;
    score.Stave(1).objects[6].note.b_rt = 0;
    score.Stave(1).objects[4].note.b_lf = score.Stave(1).objects[6].note.b_lf = 0;
    TScoreObject& bad = Add(score, 1, otCurve, 200, 90);
    bad.curve.c_rt = 4;   // a note
    const std::string path = Save("fresh.scv");
    // The load has the window put its session's current stave back to the
    // first.
    ScoreWindow window(session);
    session.CurStave = 2;

    LoadScoreResult result = LoadFile(path);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(boxes.texts(MessageKind::Error),
              std::vector<std::string>{"There are some curves which are badly linked. Please check the file after "
                                       "loading to make sure that the curves are OK."});
    EXPECT_FALSE(session.Window().Modified());
    EXPECT_FALSE(UndoAvailable());
    EXPECT_EQ(session.CurStave, 1);
    EXPECT_EQ(session.CurrentPage(), 1);
    EXPECT_TRUE(score.ScoreSettings.textFormat);
    EXPECT_TRUE(score.ScoreSettings.savedText);
    for (int i = 2; i <= score.Stave(1).nobj; ++i) {
        EXPECT_NE(score.Stave(1).objects[i].typ, otCurve);
        EXPECT_LE(Val(score.Stave(1).objects[i - 1].x), Val(score.Stave(1).objects[i].x));
    }
}

// A file the program saved reads back packed, and the load then packs no
// stave a second time; a stave its text-chain check changes is packed again,
// as is every stave after it.
TEST_F(LoadScore, AStaveTheChainCheckChangesIsPackedAgain)
{
    MakeScore();
    ASSERT_TRUE(LoadFile(Save("packed.scv")).ok);
    std::vector<TStave> loaded;
    for (int s = 0; s <= score.NStaves; ++s)
        loaded.push_back(score.Stave(s));

    auto expectAsLoaded = [this, &loaded] {
        for (int s = 1; s <= score.NStaves; ++s) {
            ASSERT_EQ(score.Stave(s).nobj, loaded[std::size_t(s)].nobj) << "stave " << s;
            for (int i = 1; i <= score.Stave(s).nobj; ++i) {
                const TScoreObject& o = score.Stave(s).objects[i];
                const TScoreObject& before = loaded[std::size_t(s)].objects[i];
                EXPECT_EQ(o.typ, before.typ) << s << "/" << i;
                EXPECT_EQ(Val(o.x), Val(before.x)) << s << "/" << i;
                EXPECT_EQ(Val(o.y), Val(before.y)) << s << "/" << i;
            }
        }
    };

    // Saved and read back as it is.
    ASSERT_TRUE(LoadFile(Save("again.scv")).ok);
    expectAsLoaded();

    // A continuation piece that no chain reaches, last on stave 1: the
    // chain check clears it and the packing takes its slot away.
    TScoreObject& orphan = Add(score, 1, otPageText, 600, 40);
    orphan.piece.text = " senza";
    orphan.piece.font = 1;
    orphan.piece.tatt = 1 << tfContinuation;
    ASSERT_TRUE(LoadFile(Save("orphan.scv")).ok);
    expectAsLoaded();
}

// Editors on other systems put the UTF-8 byte-order mark before the first
// line of a text file they save. The kind test and the reader read past it,
// in a coded file and in a plain one; a plain file with the mark holds its
// texts in UTF-8, the editor's encoding, and they come back as the score's
// own characters.
TEST_F(LoadScore, AByteOrderMarkBeforeTheSignatureIsReadPast)
{
    const std::string mark = "\xEF\xBB\xBF";
    MakeScore();
    score.Stave(1).sname = "Fl\xFBte";
    const std::string coded = ReadWholeFile(Save("coded.scv"));
    ScoreFileLayout layout{PathOf("plain.scv"), 0, score.NStaves, 1, false, "", "Mon 05 Feb 2024 14:03:09", ""};
    std::string plain = JoinLines(BuildScoreFileLines(score, settings, layout));
    const std::size_t name = plain.find("Fl\xFBte");
    ASSERT_NE(name, std::string::npos);
    plain.replace(name, 5, "Fl\xC3\xBBte");
    ASSERT_TRUE(LoadFile(PathOf("coded.scv")).ok);
    const ScoreCopy asWritten = ScoreCopy::Take(score);
    ASSERT_EQ(score.Stave(1).sname.str(), "Fl\xFBte");

    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"coded", mark + coded},
        {"plain, its texts in UTF-8", mark + plain},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        const std::string path = PathOf("marked.scv");
        WriteWholeFile(path, c.file);
        EXPECT_TRUE(FileKindIsText(ScoreFileKind(path, false)));
        const LoadScoreResult result = LoadFile(path);
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(boxes.texts(), std::vector<std::string>{});
        ExpectStavesEqual(asWritten);
    }
}

TEST_F(LoadScore, KindsThatCannotBeReadOnlySayWhy)
{
    struct Case {
        const char* name;
        std::string content;   // "" with dir: a folder; "-" no file
        bool folder;
        const char* message;
    };
    const Case cases[] = {
        {"missing.scv", "-", false, "File cannot be found: %s"},
        {"folder.scv", "", true, "File has wrong attributes: %s"},
        {"empty.scv", "", false, "File has zero size: %s"},
        {"odd.scv", std::string(23, 'x'), false, "File has impossible size: %s"},
        {"other.scv", std::string(44, 'x'), false, "File is not a valid Scorvane file: %s"},
        {"tunes.abc", "X:1\r\nT:Reel\r\nK:D\r\nDEFG|\r\n", false,
         "%s is an ABC tune book: use File > Import ABC (shown once Allow ABC is ticked under Options > Configure)"},
        {"tunes.scv", "%abc\rX:2\rK:G\rGABc|\r", false,
         "%s is an ABC tune book: use File > Import ABC (shown once Allow ABC is ticked under Options > Configure)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        const std::string path = PathOf(c.name);
        if (c.folder)
            fs::create_directory(path);
        else if (c.content != "-")
            WriteWholeFile(path, c.content);
        ResetScore(score);
        MakeStaves(score, 3);
        score.ScoreSettings.description = "kept";

        LoadScoreResult result = LoadScoreFile(score, session, settings, path);
        EXPECT_FALSE(result.ok);
        std::string expected = c.message;
        expected.replace(expected.find("%s"), 2, path);
        EXPECT_EQ(boxes.texts(), std::vector<std::string>{expected});
        EXPECT_EQ(score.NStaves, 3);
        EXPECT_EQ(score.ScoreSettings.description, "kept");
    }
}

// A score file whose first line is damaged, plain or coded, is not taken
// for a file of another kind: the load says that its first line is damaged
// and what that line reads.
TEST_F(LoadScore, AScoreFileWhoseFirstLineIsDamagedSaysSo)
{
    MakeScore();
    const std::vector<std::string> lines = FileLines();
    struct Case {
        const char* name;
        std::int32_t key;        // 0: a plain file
        std::string firstLine;   // what the damage left of it
        std::string reads;       // what the message says of it
    };
    const Case cases[] = {
        {"a character gone", 0, "SV6C0400 data file", "it reads \"SV6C0400 data file\""},
        {"a character changed in a coded file", 'q', "S\x01#6q0400 data file", "it reads \"S?#6q0400 data file\""},
        {"a line of its own put before it", 'N', "% edited", "it reads \"% edited\""},
        {"blank", 0, "", "it is blank"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.key == 0 ? JoinLines(lines) : EncodeScoreLines(lines, c.key);
        text.replace(0, text.find("\r\n"), c.firstLine);
        const std::string path = PathOf("damaged.scv");
        WriteWholeFile(path, text);
        boxes.clear();
        ResetScore(score);
        MakeStaves(score, 3);
        EXPECT_FALSE(LoadScoreFile(score, session, settings, path).ok);
        EXPECT_EQ(boxes.texts(), std::vector<std::string>{"The first line of " + path + " is damaged: " + c.reads
                                                          + ", where a score file's first line begins \"SV#5\" or "
                                                            "\"SV#6\" and says how the lines after it are written. The "
                                                            "rest of the file is a score's, but it cannot be read "
                                                            "without that line."});
        EXPECT_EQ(score.NStaves, 3);
    }
}

// What the load tells of a file that placed objects beyond what the
// drawing can hold, and of one it refused as a whole.
TEST_F(LoadScore, ObjectsLeftOutAndFilesRefusedAreToldAsTheyAre)
{
    MakeStaves(score, 2);
    for (int s = 1; s <= 2; ++s)
        for (int k = 0; k < 2; ++k)
            Add(score, s, otNote, 100 + 40 * k, 100 * s).note.d = durCrotchet;
    ScoreFileLayout layout{PathOf("far.scv"), 0, score.NStaves, 0, false, "", "Mon 05 Feb 2024 14:03:09", ""};
    std::vector<std::string> lines = BuildScoreFileLines(score, settings, layout);
    std::vector<std::string> refused = lines;
    int edited = 0;
    for (std::string& line : lines)
        if (line.rfind("Object 2 [ x 140; y ", 0) == 0)
            line.replace(0, line.find(" typ"), ++edited == 1 ? "Object 2 [ x 2147483648; y 200;" : "Object 2 [ x 140; y 1e20;");
    ASSERT_EQ(edited, 2);
    WriteWholeFile(PathOf("far.scv"), JoinLines(lines));
    LoadScoreResult result = LoadFile(PathOf("far.scv"));
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(boxes.texts(MessageKind::Error),
              std::vector<std::string>{"2 objects of this file lie beyond what the page can hold, on staves 1,2. They "
                                       "have been left out."});
    EXPECT_EQ(score.Stave(1).nobj, 1);
    EXPECT_EQ(score.Stave(2).nobj, 1);

    for (std::string& line : refused)
        if (std::size_t at = line.find("staves 2;"); at != std::string::npos)
            line.replace(at, 9, "staves 20000;");
    WriteWholeFile(PathOf("refused.scv"), JoinLines(refused));
    boxes.clear();
    result = LoadFile(PathOf("refused.scv"));
    EXPECT_FALSE(result.ok);
    ASSERT_EQ(boxes.texts(MessageKind::Error).size(), 1u);
    EXPECT_EQ(boxes.texts(MessageKind::Error).front().rfind("The file " + PathOf("refused.scv") + " was not loaded", 0),
              0u);
}

// One stray character in a stave's count key, or a count that is wrong:
// the stave keeps what its count says, and the load says which staves and
// how many objects, once.
TEST_F(LoadScore, StavesWhoseObjectsAndCountDifferAreToldOnce)
{
    MakeStaves(score, 3);
    for (int s = 1; s <= 3; ++s)
        for (int k = 0; k < 3; ++k)
            Add(score, s, otNote, 100 + 40 * k, 100 * s).note.d = durCrotchet;
    ScoreFileLayout layout{PathOf("counts.scv"), 0, score.NStaves, 0, false, "", "Mon 05 Feb 2024 14:03:09", ""};
    std::vector<std::string> lines = BuildScoreFileLines(score, settings, layout);
    int edited = 0;
    for (std::string& line : lines)
        if (std::size_t at = line.find("nobj 3;"); at != std::string::npos && edited < 2)
            line.replace(at, 7, ++edited == 1 ? "nobj\" 3;" : "nobj 5;");
    ASSERT_EQ(edited, 2);
    WriteWholeFile(PathOf("counts.scv"), JoinLines(lines));

    EXPECT_TRUE(LoadFile(PathOf("counts.scv")).ok);
    const std::vector<std::string> errors = boxes.texts(MessageKind::Error);
    ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
    EXPECT_EQ(errors[0].rfind("The object counts in this file do not match the objects it holds:\nstave 1: 3 objects "
                              "in the file, counted as 0\nstave 2: 3 objects in the file, counted as 5\n\n",
                              0),
              0u)
        << errors[0];
    EXPECT_EQ(score.Stave(1).nobj, 0);
    EXPECT_EQ(score.Stave(3).nobj, 3);
}

// Whatever the load does not keep as the file wrote it, it names the stave
// and says how many, also where the object count agrees with the records:
// a damaged stave line, a stray quote, a number used twice, a kind the
// program does not know (never taken for a clef), a record of the empty
// kind, a text longer than its object holds, a stave name longer than a
// stave holds, a note outside the stave's ends (kept where it is), a
// section the stave count leaves out, repeated objects.
TEST_F(LoadScore, WhatALoadDoesNotKeepAsWrittenIsToldStaveByStave)
{
    MakeStaves(score, 3);
    for (int s = 1; s <= 3; ++s) {
        Add(score, s, otClef, 30, 100 * s).clef.clef = ckTreble;
        for (int k = 0; k < 2; ++k) {
            TScoreObject& n = Add(score, s, otNote, 100 + 40 * k, 100 * s);
            n.note.d = durCrotchet;
            n.note.s = stemUp;
        }
        TScoreObject& text = Add(score, s, otPageText, 220, 100 * s - 30);
        text.piece.text = "Allegro";
        text.piece.font = 1;
    }
    ScoreFileLayout layout{PathOf("good.scv"), 0, score.NStaves, 1, false, "", "Mon 05 Feb 2024 14:03:09", ""};
    const std::vector<std::string> good = BuildScoreFileLines(score, settings, layout);
    // Line k of stave 2's section (0 is its "STAVE" line), and a text
    // replaced in it.
    auto line = [](std::vector<std::string>& file, int k) -> std::string& {
        const auto at = std::find(file.begin(), file.end(), "STAVE 2 /3");
        return *(at + k);
    };
    auto replace = [&line](std::vector<std::string>& file, int k, const std::string& from, const std::string& to) {
        std::string& text = line(file, k);
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from << " in " << text;
        text.replace(at, from.size(), to);
    };
    struct Case {
        const char* name;
        std::function<void(std::vector<std::string>&)> edit;
        int stave;          // the stave the load tells of
        int objects;        // the objects it holds after the load (-1: not loaded)
        const char* told;   // its line in the load's message
    };
    const Case cases[] = {
        {"the stave's first line missing", [&](auto& file) { file.erase(file.begin() + (&line(file, 1) - file.data())); },
         2, 0, "stave 2: 4 objects left out (damaged lines)"},
        {"a stray quote before the stave's bracket", [&](auto& file) { replace(file, 1, "[", "\"["); }, 2, 0,
         "stave 2: 4 objects left out (damaged lines)"},
        {"a number used twice", [&](auto& file) { replace(file, 5, "Object 3 [", "Object 2 ["); }, 2, 3,
         "stave 2: 1 object left out (a number used again)"},
        {"a kind the program does not know", [&](auto& file) { replace(file, 4, "typ=note", "typ=nte"); }, 2, 3,
         "stave 2: 1 object left out (a kind the program does not know)"},
        {"a record naming no kind", [&](auto& file) { replace(file, 4, "typ=note;", ""); }, 2, 3,
         "stave 2: 1 object left out (a kind the program does not know)"},
        {"a record of the empty kind", [&](auto& file) { replace(file, 4, "typ=note", "typ=null"); }, 2, 3,
         "stave 2: 1 object left out (the empty kind null)"},
        {"a text longer than its object holds", [&](auto& file) { replace(file, 6, "Allegro", "Allegro con brio"); }, 2,
         4, "stave 2: 1 text cut to the length its object holds"},
        {"a stave name longer than a stave holds",
         [&](auto& file) { replace(file, 1, "[", "[ sname \"" + std::string(300, 'n') + "\";"); }, 2, 4,
         "stave 2: its name cut to 255 characters"},
        {"a note past the stave's right end", [&](auto& file) { replace(file, 1, "maxx 700", "maxx 120"); }, 2, 4,
         "stave 2: 1 note outside the stave's ends, kept where it is"},
        {"a stave count that leaves a section out", [&](auto& file) {
             for (std::string& text : file)
                 if (const std::size_t at = text.find(" staves 3;"); at != std::string::npos)
                     text.replace(at, 10, " staves 2;");
         },
         3, -1, "stave 3: 4 objects left out (a section that was not read)"},
        {"an object repeated", [&](auto& file) { line(file, 5) = "Object 3 " + line(file, 4).substr(9); }, 2, 3,
         "stave 2: 1 object removed as damaged or repeated"},
    };
    WriteWholeFile(PathOf("good.scv"), JoinLines(good));
    ASSERT_TRUE(LoadFile(PathOf("good.scv")).ok);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(LoadEdited(good, c.edit));
        if (c.objects < 0) {
            EXPECT_LT(score.NStaves, c.stave);
        } else {
            ASSERT_GE(score.NStaves, c.stave);
            EXPECT_EQ(score.Stave(c.stave).nobj, c.objects);
            for (int i = 2; i <= score.Stave(c.stave).nobj; ++i)
                EXPECT_NE(score.Stave(c.stave).objects[i].typ, otClef) << "object " << i;
        }
        const std::vector<std::string> errors = boxes.texts(MessageKind::Error);
        const std::string told = std::string("\n") + c.told + "\n";
        EXPECT_TRUE(std::any_of(errors.begin(), errors.end(),
                                [&](const std::string& text) {
                                    return text.rfind("Not everything in this file could be loaded as it was written:",
                                                      0) == 0
                                           && text.find(told) != std::string::npos;
                                }))
            << testing::PrintToString(errors);
    }
}

// A stave section written twice, as a hand edit or a careless merge of two
// versions leaves it, is told as a copy and passed over: the staves after
// it are read as written, and nothing is said to be damaged.
TEST_F(LoadScore, AStaveSectionWrittenTwiceIsToldAndTheStavesAfterItAreRead)
{
    MakeScore();
    const std::vector<std::string> good = FileLines();
    ASSERT_TRUE(WriteAndLoad("good.scv", good));
    const ScoreCopy whole = ScoreCopy::Take(score);
    // The lines of section k: from its "STAVE" line to the next section's,
    // or to the closing line.
    auto section = [&](int k) {
        const auto from = std::find(good.begin(), good.end(), StringPrintf("STAVE %d /2", k));
        auto to = from + 1;
        while (to + 1 != good.end() && to->rfind("STAVE ", 0) != 0)
            ++to;
        return std::vector<std::string>(from, to);
    };
    struct Case {
        const char* name;
        int copied;   // the section written again
        int after;    // the section the copy follows
        const char* stave;
    };
    const Case cases[] = {
        {"the headers and footers' section doubled", 0, 0, "headers and footers"},
        {"stave 1's section doubled", 1, 1, "stave 1"},
        {"the last stave's section doubled", 2, 2, "stave 2"},
        {"stave 1's section copied after the last", 1, 2, "stave 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> copy = section(c.copied);
        const std::vector<std::string> follows = section(c.after);
        std::vector<std::string> file = good;
        const auto at = std::find(file.begin(), file.end(), follows.front()) + std::ptrdiff_t(follows.size());
        const int copyLine = int(at - file.begin()) + 1;
        file.insert(at, copy.begin(), copy.end());
        const int records = int(std::count_if(copy.begin(), copy.end(),
                                               [](const std::string& line) { return line.rfind("Object ", 0) == 0; }));
        WriteWholeFile(PathOf("twice.scv"), JoinLines(file));
        boxes.clear();
        const LoadScoreResult result = LoadFile(PathOf("twice.scv"));
        ASSERT_TRUE(result.ok);
        EXPECT_FALSE(result.damaged);
        ExpectStavesEqual(whole);
        std::string told = StringPrintf("%s: its section is written a second time, at line %d; that copy was not read",
                                        c.stave, copyLine);
        if (records > 0)
            told += StringPrintf(" (%d object%s)", records, records == 1 ? "" : "s");
        EXPECT_EQ(boxes.texts(MessageKind::Error),
                  std::vector<std::string>{"Not everything in this file could be loaded as it was written:\n" + told
                                           + "\n\nSaving the score keeps it as it is now."});
    }
}

// Where damage stops the reading, the load says at which line and what it
// found there: the file's end, a section of another number, a value the
// program cannot use. A file whose
// staves are there but were not read says why instead of that it has none.
TEST_F(LoadScore, ADamagedFileSaysWhereTheReadingStoppedAndWhatWasThere)
{
    MakeScore();
    const std::vector<std::string> good = FileLines();
    auto lineOf = [&](const std::vector<std::string>& file, const std::string& start) {
        for (std::size_t i = 0; i < file.size(); ++i)
            if (file[i].rfind(start, 0) == 0)
                return int(i) + 1;
        ADD_FAILURE() << "no line " << start;
        return 0;
    };
    const int stave0 = lineOf(good, "STAVE 0 /2");
    const int stave1 = lineOf(good, "STAVE 1 /2");
    const int stave2 = lineOf(good, "STAVE 2 /2");
    const std::string readError = "An error was encountered reading this file. ";
    const std::string notAll = ". Not all the data was recovered.\r\rYou are advised to check the later staves in the file.";
    const std::string emptyOne = ".\rI am creating one empty one";
    struct Case {
        const char* name;
        std::function<void(std::vector<std::string>&)> edit;
        int staves;                        // kept
        std::vector<std::string> told;     // the first error boxes, in order
    };
    const Case cases[] = {
        {"broken off inside stave 2",
         [&](auto& file) {
             file.resize(std::size_t(stave2 + 3));
             file.push_back("the last line");
         },
         2,
         {readError + "Reading stopped at line " + std::to_string(stave2 + 4)
          + ", where the file ends inside the section of stave 2, which begins at line " + std::to_string(stave2)
          + notAll}},
        {"a section numbered wrongly", [&](auto& file) { file[std::size_t(stave2 - 1)] = "STAVE 7 /2"; }, 1,
         {readError + "Reading stopped at line " + std::to_string(stave2)
          + ", where the section of stave 7 begins in place of that of stave 2" + notAll}},
        {"an object number past 251",
         [&](auto& file) {
             std::string& line = file[std::size_t(stave2 + 2)];
             line.replace(0, line.find('['), "Object 252 ");
         },
         1,
         {readError + "Reading stopped at line " + std::to_string(stave2 + 3) + ", in the section of stave 2, which "
          "begins at line " + std::to_string(stave2) + ": it holds a value the program cannot use (Object number 252 "
          "at line " + std::to_string(stave2 + 3) + ")" + notAll}},
        {"the headers and footers' section without its \"STAVE\" line",
         [&](auto& file) { file.erase(file.begin() + (stave0 - 1)); }, 1,
         {readError + "Reading stopped at line " + std::to_string(stave1 - 1)
              + ", where the section of stave 1 begins in place of that of the headers and footers (stave 0)" + notAll,
          "No stave of this file could be read. Reading stopped at line " + std::to_string(stave1 - 1)
              + ", where the section of stave 1 begins in place of that of the headers and footers (stave 0)"
              + emptyOne}},
        {"no stave count",
         [&](auto& file) {
             std::string& line = file[std::size_t(lineOf(file, "  stavesize") - 1)];
             line.erase(line.find(" staves 2;"), 10);
         },
         1,
         {"No stave of this file was read: its score section, as read, gives it no staves, but a stave section "
          "begins at line "
          + std::to_string(stave1) + emptyOne}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(LoadEdited(good, c.edit));
        EXPECT_EQ(score.NStaves, c.staves);
        std::vector<std::string> errors = boxes.texts(MessageKind::Error);
        errors.resize(std::min(errors.size(), c.told.size()));
        EXPECT_EQ(errors, c.told);
    }
}

TEST_F(LoadScore, TextFileWithoutStavesGetsOneEmptyStave)
{
    MakeStaves(score, 0);
    const std::string path = Save("none.scv");
    LoadScoreResult result = LoadFile(path);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(score.NStaves, 1);
    EXPECT_EQ(boxes.texts(MessageKind::Error),
              std::vector<std::string>{
                  "There are no staves at all in the file you have read.\rI am creating one empty one"});
}

// A file whose header gives more staves than it holds, every one of them
// whole, loads all it holds; the message says what was found, not that
// data was lost. A file that loses a stave section on the way still says
// that not all was recovered.
TEST_F(LoadScore, AStaveCountAboveTheStavesHeldSaysWhatWasFound)
{
    MakeScore();
    std::vector<std::string> lines = FileLines();
    ASSERT_TRUE(WriteAndLoad("whole.scv", lines));
    const ScoreCopy whole = ScoreCopy::Take(score);
    for (std::string& line : lines)
        if (const std::size_t at = line.find("staves 2;"); at != std::string::npos)
            line.replace(at, 9, "staves 5;");
    WriteWholeFile(PathOf("short.scv"), JoinLines(lines));
    boxes.clear();
    const LoadScoreResult result = LoadFile(PathOf("short.scv"));
    ASSERT_TRUE(result.ok);
    ExpectStavesEqual(whole);
    EXPECT_EQ(boxes.texts(MessageKind::Error),
              std::vector<std::string>{"This file says it holds 5 staves, but it ends at line "
                                       + std::to_string(lines.size()) + " after stave 2. The 2 staves it holds "
                                       "were all read."});
    settings.Terminology = 1;
    boxes.clear();
    ASSERT_TRUE(LoadFile(PathOf("short.scv")).ok);
    ASSERT_EQ(boxes.texts(MessageKind::Error).size(), 1u);
    EXPECT_EQ(boxes.texts(MessageKind::Error)[0].rfind("This file says it holds 5 staffs, but", 0), 0u)
        << boxes.texts(MessageKind::Error)[0];
}

TEST_F(LoadScore, DeclinedOrDamagedHeaderOpensNothing)
{
    MakeStaves(score, 2);
    const std::vector<std::string> lines = FileLines();
    auto lineStarting = [&](const char* start) {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind(start, 0) == 0)
                return i;
        ADD_FAILURE() << "no line " << start;
        return std::size_t(0);
    };
    // A damaged file is refused with the line where the reading stopped
    // and what it did not find there.
    const std::string header = std::to_string(lineStarting("FILEHEADER") + 1);
    struct Case {
        const char* name;
        std::function<void(std::vector<std::string>&)> edit;
        std::string told;   // why the file was not read; empty: declined, nothing said
    };
    const Case cases[] = {
        {"later.scv", [&](auto& file) { file[lineStarting(" fileversion")] = " fileversion 602;"; }, ""},
        {"noheader.scv", [&](auto& file) { file.resize(lineStarting("FILEHEADER")); },
         "The file ends at line " + std::to_string(lineStarting("FILEHEADER")) + " without its file header."},
        {"openheader.scv", [&](auto& file) { file.resize(lineStarting(" fileversion") + 1); },
         "The file ends at line " + std::to_string(lineStarting(" fileversion") + 1)
             + " inside its file header, which begins at line " + header + "."},
        {"nosection.scv", [&](auto& file) { file.resize(lineStarting("SCORE")); },
         "The file ends at line " + std::to_string(lineStarting("SCORE")) + " without its score section."},
        // The "[" that opens a section is missing: the words after it are
        // not read as another section's.
        {"noopening.scv", [&](auto& file) { file[lineStarting("FILEHEADER") + 1] = ""; },
         "Reading stopped at line " + std::to_string(lineStarting(" fileversion") + 1)
             + ", where \"fileversion\" stands in place of the \"[\" that opens the file header (line " + header
             + ")."},
        {"noclosing.scv", [&](auto& file) { file[lineStarting(" ]")] = ""; },
         "Reading stopped at line " + std::to_string(lineStarting("SCORE") + 1)
             + ", where the score section begins before the \"]\" that closes the file header (line " + header
             + ")."},
        {"nosectionopening.scv", [&](auto& file) { file[lineStarting("SCORE") + 1] = ""; },
         "Reading stopped at line " + std::to_string(lineStarting("  width") + 1)
             + ", where \"width\" stands in place of the \"[\" that opens the score section (line "
             + std::to_string(lineStarting("SCORE") + 1) + ")."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> file = lines;
        c.edit(file);
        WriteWholeFile(PathOf(c.name), JoinLines(file));
        boxes.clear();
        boxes.Answer(mrCancel);
        LoadScoreResult result = LoadFile(PathOf(c.name));
        EXPECT_FALSE(result.ok);
        // No stave is made for a file that is not opened.
        EXPECT_EQ(score.NStaves, 0);
        EXPECT_EQ(boxes.texts(MessageKind::Error),
                  !c.told.empty() ? std::vector<std::string>{"File read error in " + PathOf(c.name) + "\n\n" + c.told}
                                  : std::vector<std::string>{});
    }
}

// The line of a section's word written twice is passed over, as it always
// was: only a word of the section's own before its "[" refuses the file.
TEST_F(LoadScore, ASectionsFirstLineWrittenTwiceReadsAsBefore)
{
    MakeScore();
    const std::vector<std::string> lines = FileLines();
    ASSERT_TRUE(WriteAndLoad("good.scv", lines));
    const ScoreCopy whole = ScoreCopy::Take(score);
    for (const char* doubled : {"FILEHEADER", "SCORE 1 of 1"}) {
        SCOPED_TRACE(doubled);
        std::vector<std::string> file = lines;
        const auto at = std::find(file.begin(), file.end(), doubled);
        ASSERT_NE(at, file.end());
        file.insert(at, doubled);
        WriteWholeFile(PathOf("doubled.scv"), JoinLines(file));
        boxes.clear();
        ASSERT_TRUE(LoadFile(PathOf("doubled.scv")).ok);
        ExpectStavesEqual(whole);
        EXPECT_EQ(boxes.texts(), std::vector<std::string>{});
    }
}

TEST_F(LoadScore, Version600MovesRepeatEndsRight)
{
    MakeStaves(score, 1);
    Add(score, 1, otBarline, 200, 100).barline.btyp = blRepeatEnd;
    Add(score, 1, otBarline, 300, 100).barline.btyp = blNormal;
    ScoreFileLayout layout{PathOf("v.scv"), 0, score.NStaves, 1, false, "", "Mon 05 Feb 2024 14:03:09", ""};
    const std::vector<std::string> lines = BuildScoreFileLines(score, settings, layout);
    for (const char* version : {"600", "601"}) {
        SCOPED_TRACE(version);
        std::vector<std::string> file = lines;
        for (std::string& line : file)
            if (line.rfind(" fileversion", 0) == 0)
                line = std::string(" fileversion ") + version + ";";
        WriteWholeFile(PathOf("v.scv"), JoinLines(file));

        ASSERT_TRUE(LoadFile(PathOf("v.scv")).ok);
        EXPECT_EQ(Val(score.Stave(1).objects[1].x), std::string(version) == "600" ? 205 : 200);
        EXPECT_EQ(score.Stave(1).objects[2].x, 300);
    }
}

// With the file checks off a missing name may still be found with the
// extension of a score.
TEST_F(LoadScore, MissingExtensionIsResolvedWithoutFileChecks)
{
    MakeScore();
    SaveOlder("tune.SCV", false);
    LoadScoreResult found = LoadFile(PathOf("tune"), {}, "F");
    EXPECT_TRUE(found.ok);
    EXPECT_EQ(found.fileName, PathOf("tune.SCV"));
    EXPECT_EQ(score.NStaves, 2);

    boxes.clear();
    LoadScoreResult missing = LoadFile(PathOf("other"), {}, "F");
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"File not found: 'other'"});
}

// The importers' files (older format, preprocess flag) are finished on
// loading; only the importer that wrote one may have it deleted.
TEST_F(LoadScore, ImportersFilesAreFinishedAndOnlyTheirsAreDeleted)
{
    struct Case {
        const char* name;
        bool preprocess;
        bool importerAsks;
        bool deleted;
    };
    const Case cases[] = {
        {"users.scv", true, false, false},     // a user's file with the flag: kept
        {"import.scv", true, true, true},      // the importer's own output
        {"plain.scv", false, true, false},     // no flag: never deleted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AllocateStave(score, 0);
        MakeScore();
        const std::string path = SaveOlder(c.name, c.preprocess);
        LoadScoreOptions options;
        options.deleteImporterFile = c.importerAsks;

        LoadScoreResult result = LoadFile(path, options);
        ASSERT_TRUE(result.ok);
        EXPECT_EQ(result.importerFile, c.preprocess);
        EXPECT_EQ(result.fileDeleted, c.deleted);
        EXPECT_EQ(fs::exists(path), !c.deleted);
        // Finishing turns the chord symbol's "b" into the flat sign.
        EXPECT_EQ(HasChordSymbolWithFlat(), c.preprocess);
    }
    // A text file is never an importer's, whatever the caller says.
    MakeScore();
    const std::string text = Save("text.scv");
    LoadScoreOptions asks;
    asks.deleteImporterFile = true;
    EXPECT_TRUE(LoadFile(text, asks).ok) << testing::PrintToString(boxes.texts());
    EXPECT_TRUE(fs::exists(text));
}

TEST_F(LoadScore, OlderVersionsAreConvertedWithANoticeUnlessTemplates)
{
    struct Case {
        const char* name;
        std::uint16_t version;
        bool converted;
        bool notice;
    };
    const Case cases[] = {
        {"old.scv", 450, true, true},
        {"old.SVT", 450, true, false},
        {"new.scv", 500, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AllocateStave(score, 0);
        MakeScore();
        FlashWin().clear();
        const std::string path = SaveOlder(c.name, false, c.version);
        LoadScoreResult result = LoadFile(path);
        ASSERT_TRUE(result.ok);
        EXPECT_EQ(result.converted, c.converted);
        EXPECT_EQ(FlashWin().flashes().size(), c.notice ? 1u : 0u);
    }
}

class FixedStaveSize : public StaveSizeQuestion {
public:
    bool Ask(int, std::uint8_t, double& size) override
    {
        ++asked;
        preset = size;
        if (answer > 0)
            size = answer;
        return true;
    }
    int asked = 0;
    double preset = 0;
    double answer = 0.4;   // 0: OK on what the question shows
};

TEST_F(LoadScore, TemplateTakesTheDefaultPageAndAsksTheStaveSize)
{
    MakeScore();
    const std::string path = Save("tune.SVT");
    settings.DefaultPageRecord = TPageRecord{8.5, 11, 1, 1, 0.5, 0.5, 0, 0.25, 0.25, 0, 0};
    FixedStaveSize question;
    SetStaveSizeQuestion(&question);
    settings.UserLevel = 3;

    LoadScoreOptions options;
    options.isTemplate = true;
    LoadScoreResult result = LoadFile(path, options);
    SetStaveSizeQuestion(nullptr);
    const TPageRecord page = score.PageLayout;

    ASSERT_TRUE(result.ok);
    EXPECT_TRUE(result.isTemplate);
    EXPECT_EQ(page.width, 8.5);
    EXPECT_EQ(page.topMargin, 1);
    EXPECT_EQ(question.asked, 1);
    EXPECT_EQ(score.StaveSize, 0.4);
    for (int s = 1; s <= score.NStaves; ++s)
        EXPECT_EQ(Val(score.Stave(s).maxx), session.Window().PageImageWidth() - 5);
}

// A template keeps the stave size its music was laid out for: the question
// shows it (not the size of new scores), and a user who is not asked gets
// it.
TEST_F(LoadScore, TemplateOffersItsOwnStaveSize)
{
    MakeScore();
    score.StaveSize = 0.25;
    const std::string path = Save("own.SVT");
    settings.DefaultStaveSize = 0.27;
    for (const std::uint8_t userLevel : {std::uint8_t(3), std::uint8_t(1)}) {
        SCOPED_TRACE(int(userLevel));
        FixedStaveSize question;
        question.answer = 0;
        SetStaveSizeQuestion(&question);
        settings.UserLevel = userLevel;
        LoadScoreOptions options;
        options.isTemplate = true;
        const LoadScoreResult result = LoadFile(path, options);
        SetStaveSizeQuestion(nullptr);
        ASSERT_TRUE(result.ok);
        EXPECT_EQ(question.asked, userLevel > 1 ? 1 : 0);
        if (userLevel > 1) {
            EXPECT_DOUBLE_EQ(question.preset, 0.25);
        }
        EXPECT_DOUBLE_EQ(score.StaveSize, 0.25);
    }
}

TEST_F(LoadScore, EmergencyOptionsLeaveTypesOut)
{
    MakeScore();
    const std::string path = Save("damaged.scv");
    boxes.AnswerText("nt").AnswerText("2");

    ASSERT_TRUE(LoadFile(path, {}, "C").ok);
    auto count = [this](int s, TObjectType type) {
        int n = 0;
        for (int i = 1; i <= score.Stave(s).nobj; ++i)
            n += score.Stave(s).objects[i].typ == type;
        return n;
    };
    EXPECT_EQ(count(1, otNote), 3);
    EXPECT_EQ(count(1, otFulltext), 1);   // text files hold page texts as full texts
    EXPECT_EQ(count(2, otNote), 0);
    EXPECT_EQ(count(2, otFulltext), 0);
    EXPECT_EQ(count(2, otClef), 1);
}

} // namespace
} // namespace scorefile_test
