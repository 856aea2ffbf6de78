// Writing text score files: the layout line by line, pairs left out at
// their defaults, escapes, saving that never destroys the old file, edit
// mode, notices, templates and the machine description.
#include "save_test_doubles.h"
#include "score_file_fixture.h"

#include "files/line_codec.h"
#include "layout/stave_geometry.h"

#include "model/frame.h"
#include "platform/memory_status.h"
#include "model/score_window.h"

#include <functional>
#include <regex>

#include <unistd.h>

namespace scorefile_test {
namespace {

// The date and the memory in use are fixed as a save is given them: the
// machine's own memory use moves between two saves, and tests compare saves.
std::vector<std::string> Lines(Score& score, const FrameSettings& settings, int first, int last, bool isTemplate = false,
                               const std::string& description = "")
{
    // The path is fixed because it appears in the filename pair of the header. Nothing is written
    // to disk here: the lines are returned as they would go into the file, before any coding.
    ScoreFileLayout layout{"/scores/test.svd", first, last, 0, isTemplate, description,
                           "Mon 05 Feb 2024 14:03:09", "3% used of 24,104Mb, page file 24,104Mb"};
    return BuildScoreFileLines(score, settings, layout);
}

// Searching backwards from position 0 can match at the very start alone, so this is a test for a
// prefix. The first match wins, so a caller after a later line must give a longer start. "(none)"
// lets a test state that a line is absent.
std::string LineStarting(const std::vector<std::string>& lines, const std::string& start)
{
    for (const std::string& line : lines)
        if (line.rfind(start, 0) == 0)
            return line;
    return "(none)";
}

class ScoreWriting : public ScoreFileTest {};

TEST_F(ScoreWriting, FileLayoutLineByLine)
{
    MakeStaves(score, 1);
    TScoreObject& note = Add(score, 1, otNote, 30, 96);
    note.note.p = 1;
    note.note.d = durCrotchet;
    std::vector<std::string> lines = Lines(score, settings, 0, 1);
    // A fatal check, because the lines below index up to 12 and erase by position.
    ASSERT_EQ(lines.size(), 40u);
    // The machine description is this machine's; only its keys are fixed.
    EXPECT_EQ(lines[10].substr(0, 8), " osver \"");
    EXPECT_EQ(lines[11].substr(0, 9), " memory \"");
    EXPECT_EQ(lines[12].substr(0, 13), " screentype \"");
    // With the three machine lines gone, 37 of the 40 remain to be compared whole. The blank ones
    // count as well, since they are part of the layout.
    lines.erase(lines.begin() + 10, lines.begin() + 13);
    const std::vector<std::string> expected = {
        "SV#6C0400 data file",
        "",
        "FILEHEADER",
        " [",
        " fileversion 601;",
        " progname \"Scorvane 6\";",
        " progver \"6.0.0.1\";",
        " filename \"/scores/test.svd\";",
        "",
        " datestamp \"Mon 05 Feb 2024 14:03:09\";",
        " screenppi 96;",
        " ]",
        "",
        "SCORE 1 of 1",
        " [",
        " ",
        "  width 8268; height 11693; topm 500; botm 600; leftm 650; rightm 550; headm 300; footm 350; "
        "facing=N; landscape=N;",
        "  stavesize 300; staves 1; pages 1; startpage 1; fullbarrest 1; natks=N; preprocess=N;",
        " tempo 120; patch 0;",
        "  nfonts 0;",
        " [",
        "  FONT 0 of 0",
        "   [ fname \"Arial\"; fsize 9; ]",
        " ]",
        "STAVE 0 /1",
        " [ sy 0; miny 0; maxy 0; minx 0; maxx 0; pagen 0; sheader=Y;",
        "   lines 0; nobj 0;",
        " ]",
        "",
        "STAVE 1 /1",
        " [ sy 100; miny 60; maxy 140; minx 25; maxx 700; pagen 1;",
        "   nobj 1;",
        "Object 1 [ x 30; y 96; typ=note; p 1; s 0; d 1/4;]",
        " ]",
        "",
        "",
        "{Total 1 objects on staves 0-1}",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(ScoreWriting, LinesAreCodedAsTheyAreBuilt)
{
    // The save codes each line as it is built into a buffer that goes to the
    // file each time it fills. The text is the file the lines make when
    // coded afterwards, for plain and verbose saves, blank and long lines,
    // lines of any length modulo 4, and pieces of any size.
    MakeStaves(score, 2);
    // Notes and bar lines alternate over both staves, so the record lines differ in length.
    for (int i = 0; i < 9; ++i) {
        TScoreObject& o = Add(score, 1 + i % 2, i % 3 ? otNote : otBarline, 40 + 20 * i);
        o.note.d = durQuaver;
        o.note.p = std::int8_t(i);
    }
    score.Stave(1).sname = std::string(300, 'n');
    for (bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "verbose" : "plain");
        if (verbose)
            settings.DebugOptions.set('2');
        ScoreFileLayout layout{PathOf("x.svd"), 0, score.NStaves, 1, false, "", "now", ""};
        for (std::int32_t key : {std::int32_t('q'), std::int32_t('N')}) {
            // The reference text: all lines are built first and coded in one go. The two calls
            // below must give the same characters whatever the size of their pieces.
            const std::string whole = EncodeScoreLines(BuildScoreFileLines(score, settings, layout), key);
            int pieces = 0;
            EXPECT_EQ(BuildCodedScoreFile(score, settings, layout, key, SavePieceSize, &pieces), whole);
            // A score this small fits into one piece of the real size, so the call with pieces of
            // 100 is the one that makes lines run across the edges.
            EXPECT_EQ(pieces, 1);
            EXPECT_EQ(BuildCodedScoreFile(score, settings, layout, key, 100, &pieces), whole);
            EXPECT_GT(pieces, 10);
        }
        settings.DebugOptions.reset('2');
    }
}

// Stave 1: two pairs of beamed quavers and a three-point curve; a quaver on
// stave 2 beamed to one on stave 3.
void BeamsAndACurve(Score& score)
{
    MakeStaves(score, 3);
    // Adds a quaver 40 above its stave's sy and returns its note for the caller to link. Each
    // returned reference is used up before the next object is added, so nothing depends on objects
    // staying where they are in memory.
    auto quaver = [&score](int stave, int x, int p) -> TNoteData& {
        // Above the stave, where the beam is: a free beam point far from
        // both the note and the stave is not written.
        TScoreObject& o = Add(score, stave, otNote, x, score.Stave(stave).sy - 40);
        o.note.d = durQuaver;
        o.note.p = std::int8_t(p);
        o.note.s = stemUp;
        return o.note;
    };
    for (int pair = 0; pair < 2; ++pair) {
        // The number the next object will get. The first pair is objects 1 and 2, the second 3 and
        // 4, and in each pair b_rt of the left note and b_lf of the right one name each other.
        const int first = score.Stave(1).nobj + 1;
        quaver(1, 60 + 60 * pair, 1 + pair).b_rt = std::uint8_t(first + 1);
        quaver(1, 80 + 60 * pair, 3).b_lf = std::uint8_t(first);
    }
    for (int k = 0; k < 3; ++k) {
        TScoreObject& o = Add(score, 1, otCurve, 60 + 40 * k, 60 - (k == 1 ? 25 : 0));
        o.curve.cdep = 2;
        o.curve.cgrad = 90;
        // The curve's points follow the four quavers as objects 5, 6 and 7. The links run 0, 5, 6
        // to the left and 6, 7, 0 to the right, where 0 means no neighbour. Adding a quaver above
        // would make the fixed 5 wrong.
        o.curve.c_lf = std::uint8_t(k > 0 ? 5 + k - 1 : 0);
        o.curve.c_rt = std::uint8_t(k < 2 ? 5 + k + 1 : 0);
    }
    // These links hold object numbers on the other stave, and both notes are object 1 of their
    // own. bodn here and b_bup on the partner go with the beam that crosses between the staves.
    TNoteData& above = quaver(2, 200, 0);
    above.b_rt = 1;
    above.bodn = 1;
    TNoteData& below = quaver(3, 220, -2);
    below.b_lf = 1;
    below.b_bup = 1;
}

TEST_F(ScoreWriting, ASaveAfterAnEditStoresWhatASaveKeepingNothingWould)
{
    // A save passes over the beam points and curve extents of the staves
    // that have not changed since the save before; after each edit it must
    // write what a save with nothing kept writes.
    // A beam point moved by hand is put back where the beam puts it.
    struct Edit {
        // For one edit: its name for messages, the change itself, and whether the lines of the
        // file should differ afterwards.
        const char* what;
        std::function<void()> apply;
        bool shows;
    };
    // The object numbers come from BeamsAndACurve: 2 and 3 are quavers of the first and second
    // pair, 6 is the middle of the curve. The last edit touches stave 3 alone, although the beam
    // belongs to a note on stave 2 as well, so what is kept for a stave cannot depend on that
    // stave's own objects alone.
    const Edit edits[] = {
        {"a beamed note raised", [this] { score.Stave(1).objects[2].note.p = 6; }, true},
        {"a beam point moved by hand",
         [this] {
             // Moves the stored beam point and not the note, so the beam works out as before and
             // the lines stay the same.
             score.Stave(1).objects[3].note.fbx += 5;
             score.Stave(1).objects[3].note.fby += 3;
         },
         false},
        {"the curve's middle point moved", [this] { score.Stave(1).objects[6].y -= 20; }, true},
        {"the stave moved down", [this] { score.Stave(1).sy += 10; }, true},
        {"the stave made small", [this] { score.Stave(1).size = 1; }, true},
        {"the partner across staves raised", [this] { score.Stave(3).objects[1].note.p = 30; }, true},
    };
    for (const Edit& e : edits) {
        // Each edit starts from a newly built score, so the edits do not add up.
        ResetScore(score);
        AllocateStave(score, 0);
        BeamsAndACurve(score);
        // This first save is what leaves results to be kept. Without it the edited score would be
        // worked out in full anyway, and the comparison below would prove nothing.
        const std::vector<std::string> before = Lines(score, settings, 0, score.NStaves);
        ASSERT_EQ(Lines(score, settings, 0, score.NStaves), before) << "a second save of the same score";
        e.apply();
        const std::vector<std::string> edited = Lines(score, settings, 0, score.NStaves);
        EXPECT_EQ(edited != before, e.shows) << e.what;
        // With all kept results dropped, the next call works everything out again and serves as
        // the reference for the lines made just before.
        StaveGeometries().ForgetAll();
        EXPECT_EQ(edited, Lines(score, settings, 0, score.NStaves)) << e.what;
    }
}

TEST_F(ScoreWriting, ScoreSectionLinesFollowTheSettings)
{
    MakeStaves(score, 3);
    // The last stave moves to page 2, and the section then gives "pages 2".
    score.Stave(3).pagen = 2;
    score.ScoreSettings.description = "  ";
    score.PageLayout.gutter = 0.25;
    score.PageLayout.facing = 1;
    score.PageLayout.landscape = 2;   // Y only for exactly 1
    score.ScoreSettings.withpn = true;
    score.ScoreSettings.pnpg1 = false;
    score.ScoreSettings.pnfstyle = fsItalic;
    score.ScoreSettings.barnumtype = 3;
    score.ScoreSettings.spacing = 4;
    score.ScoreSettings.neaten1 = 0;
    score.ScoreSettings.bagpipe = true;
    std::vector<std::string> lines = Lines(score, settings, 0, 3);
    // A description made of blanks is treated as none: its line stays in place with a single
    // space. The index is 15 lines of the fixed layout plus the three of the machine.
    EXPECT_EQ(lines[18], " ");
    EXPECT_EQ(LineStarting(lines, "  width"),
              "  width 8268; height 11693; topm 500; botm 600; leftm 650; rightm 550; headm 300; footm 350; "
              "gutm 250; facing=Y; landscape=N;");
    EXPECT_EQ(LineStarting(lines, "  stavesize"),
              "  stavesize 300; staves 3; pages 2; startpage 1; withpn=Y; pnpos 4; pnfstyle \"I\"; pnpg1=N; "
              "instrument 1; neaten1 0; fullbarrest 1; natks=N; spacing 4; preprocess=N;");
    EXPECT_EQ(LineStarting(lines, "  barnumtype"), "  barnumtype 3; tempo 120; patch 1;");

    // A range: its own stave count, numbered from 1, and marked partial.
    std::vector<std::string> range = Lines(score, settings, 2, 3);
    EXPECT_NE(LineStarting(range, "  stavesize").find("staves 2; pages 2;"), std::string::npos);
    EXPECT_NE(LineStarting(range, "  stavesize").find("partial=Y;"), std::string::npos);
    EXPECT_EQ(LineStarting(range, "STAVE"), "STAVE 1 /2");
    EXPECT_EQ(range.back(), "{Total 0 objects on staves 2-3}");
}

TEST_F(ScoreWriting, PairsAtTheirDefaultsAreLeftOut)
{
    MakeStaves(score, 2);
    // Stave 1 has equal values and needs midiU alone. On stave 2 they differ, so midiD is written
    // even though it is 0; left out, it would be read back as 9.
    score.Stave(1).midiU = score.Stave(1).midiD = 9;
    score.Stave(2).midiU = 9;
    score.Stave(2).midiD = 0;
    struct Case {
        std::function<void(TScoreObject&)> make;
        const char* line;
    };
    // Each case sets one or more fields to a value the writer may drop and gives the exact record.
    // Some pairs are written even at zero, such as hwid and high of a hairpin.
    const Case cases[] = {
        {[](TScoreObject& o) { o.typ = otNote; }, "Object 1 [ x 5; y 6; typ=note; p 0; s 0; d 2;]"},
        {[](TScoreObject& o) {
             o.typ = otHairpin;
             // These two are the values a reader assumes for a hairpin, so neither pair appears in
             // the record.
             o.hairpin.deep = 1;
             o.hairpin.hvol = 127;
         },
         "Object 1 [ x 5; y 6; typ=hair; hwid 0; high 0;]"},
        {[](TScoreObject& o) {
             o.typ = otCurve;
             o.curve.cgrad = 90;
         },
         "Object 1 [ x 5; y 6; typ=curv; cdep 0; c_lf 0; c_rt 0;]"},
        {[](TScoreObject& o) {
             o.typ = otSymbolRow;
             o.row.repx = 4;   // no repeat count: no step either
         },
         "Object 1 [ x 5; y 6; typ=symb;]"},
        {[](TScoreObject& o) {
             o.typ = otSymbolRow;
             o.sy = 20;
             // With a repeat count present the step counts too, and both pairs are written.
             o.row.rep = 3;
             o.row.repx = 4;
         },
         "Object 1 [ x 5; y 6; sy 20; typ=symb; rep 3; repx 4;]"},
        {[](TScoreObject& o) {
             o.typ = otTempo;
             o.tempo.tdur = durCrotchet;
             // A second duration without trel has no meaning in this form and is not written.
             o.tempo.tdur2 = durQuaver;
         },
         "Object 1 [ x 5; y 6; typ=tempo; tdur 1/4;]"},
        {[](TScoreObject& o) {
             o.typ = otTempo;
             o.tempo.trel = 1;
             o.tempo.tdur = durCrotchet;
             // Here trel is set, so the beats per minute are dropped and the second duration is
             // written although nobody set it: a zero duration appears as "2".
             o.tempo.tbpm = 80;
         },
         "Object 1 [ x 5; y 6; typ=tempo; tdur 1/4; trel=Y; tdur2 2;]"},
        {[](TScoreObject& o) {
             o.typ = otDrawobject;
             o.gaset = 0x81;
         },
         "Object 1 [ x 5; y 6; gaset $81; typ=draw; dtyp 0; solid=N; p1x 0;]"},
        {[](TScoreObject& o) {
             o.typ = otFulltext;
             o.align = taLeft;
         },
         "Object 1 [ x 5; y 6; typ=ltext; ffnt 0;]"},
        {[](TScoreObject& o) { o.typ = otHairpinend; }, "Object 1 [ x 5; y 6; typ=hairend;]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TStave& s = score.Stave(1);
        // Dropping the count to 0 makes Add use object 1 again, so each record can be asked for by
        // the same number.
        s.nobj = 0;
        TScoreObject& o = Add(score, 1, otNothing, 5, 6);
        c.make(o);
        EXPECT_EQ(ObjectRecordLine(score, 1, 1, settings), c.line);
    }
    std::vector<std::string> lines = Lines(score, settings, 0, 2);
    // After the loop stave 1 still holds the object of the last case, hence nobj 1. The longer
    // start in the next check is needed to get past this line to that of stave 2.
    EXPECT_EQ(LineStarting(lines, "   midiU 9;"), "   midiU 9; nobj 1;");
    EXPECT_EQ(LineStarting(lines, "   midiU 9; midiD"), "   midiU 9; midiD 0; nobj 0;");
}

TEST_F(ScoreWriting, JoinedTextOfShortChains)
{
    MakeStaves(score, 0);
    struct Piece {
        const char* text;
        int link;
        int flags;
    };
    // Two chains: "Allegro ma non" (joined, short) and one of 35 characters.
    const Piece pieces[] = {{"Allegro ma", 2, 0},    {" non", 0, 0x80},       {"abcdefghij", 4, 0},
                            {"klmnopqrst", 5, 0x80}, {"uvwxyzABCD", 6, 0x80}, {"EFGHI", 0, 0x80}};
    // The pieces become objects 1 to 6, and the link numbers in the table refer to these. A piece
    // with 0x80 continues the one that links to it.
    for (const Piece& p : pieces) {
        TScoreObject& o = Add(score, 0, otPageText);
        o.piece.text = p.text;
        o.piece.link = std::uint8_t(p.link);
        o.piece.tatt = std::uint8_t(p.flags);
    }
    // The first piece of a short chain also carries the joined text, 14 characters here. The piece
    // after it does not repeat it, and the chain of 35 characters below goes without it.
    EXPECT_EQ(ObjectRecordLine(score, 0, 1, settings),
              "Object 1 [ x 10; y 20; typ=text; text \"Allegro ma\"; link 2; font 0; ftxt \"Allegro ma non\";]");
    EXPECT_EQ(ObjectRecordLine(score, 0, 2, settings),
              "Object 2 [ x 10; y 20; typ=text; text \" non\"; font 0; tatt $80;]");
    EXPECT_EQ(ObjectRecordLine(score, 0, 3, settings), "Object 3 [ x 10; y 20; typ=text; text \"abcdefghij\"; link 4; font 0;]");
}

TEST_F(ScoreWriting, TextValuesAreEscaped)
{
    MakeStaves(score, 2);
    // A quote becomes `Q and a back tick is doubled, so the quote and tick before "hi" give `Q``
    // and the tick and quote after it give ```Q. The back slash and the byte e9 are not changed.
    score.Stave(1).sname = "He said \"`hi`\" \\ \xe9";
    // Four control characters with escapes of their own: `#, `n, `b and a back tick followed by a
    // space.
    score.Stave(2).sname = "\x1b\x1c\x1d\x1e";
    std::vector<std::string> lines = Lines(score, settings, 0, 2);
    EXPECT_NE(LineStarting(lines, " [ sy 100;").find(" sname \"He said `Q``hi```Q \\ \xe9\";"), std::string::npos);
    EXPECT_NE(LineStarting(lines, " [ sy 200;").find(" sname \"`#`n`b` \";"), std::string::npos);
}

TEST_F(ScoreWriting, SavingReplacesTheFileOnlyWhenEverythingWasWritten)
{
    MakeStaves(score, 2);
    std::string path = Save();
    const std::string first = ReadWholeFile(path);
    std::string error;

    // A range that is not in the score: nothing is written.
    session.EditMode = emMusic;
    // The score ends at stave 2, so a range up to 5 is refused.
    EXPECT_EQ(WriteScoreFile(score, session, settings, path, 1, 5, -1, false, false, error), ScoreWriteResult::Failed);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadWholeFile(path), first);
    EXPECT_EQ(session.EditMode, emMusic);

    // A folder that does not exist.
    std::string nowhere = (folder / "missing" / "score.svd").string();
    EXPECT_EQ(WriteScoreFile(score, session, settings, nowhere, 0, 2, -1, false, false, error), ScoreWriteResult::Failed);
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(nowhere));

    // A destination that cannot be replaced: it stays, and no temporary
    // file is left beside it.
    fs::create_directories(folder / "taken.svd" / "inside");
    EXPECT_EQ(WriteScoreFile(score, session, settings, PathOf("taken.svd"), 0, 2, -1, false, false, error), ScoreWriteResult::Failed);
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::is_directory(folder / "taken.svd" / "inside"));
    // Removed so that the count of entries at the end of the test can be exactly one.
    fs::remove_all(folder / "taken.svd");

    // A second save replaces the file and leaves nothing else behind.
    Add(score, 1, otClef);
    ASSERT_EQ(WriteScoreFile(score, session, settings, path, 0, 2, -1, false, false, error), ScoreWriteResult::Written) << error;
    EXPECT_NE(ReadWholeFile(path), first);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    EXPECT_EQ(session.EditMode, emMusic);
}

TEST_F(ScoreWriting, FailedWriteLeavesTheOldFile)
{
    MakeStaves(score, 1);
    std::string path = Save();
    const std::string first = ReadWholeFile(path);
    Add(score, 1, otClef);
    std::string error;
    {
        // A write that fails part way, for every user.
        FileSizeLimit limit(first.size() / 2);
        EXPECT_EQ(WriteScoreFile(score, session, settings, path, 0, 1, -1, false, false, error), ScoreWriteResult::Failed);
    }
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_EQ(ReadWholeFile(path), first);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

    // A score the user marked read-only, in a folder that can be written,
    // for every user.
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(WriteScoreFile(score, session, settings, path, 0, 1, -1, false, false, error), ScoreWriteResult::Failed);
    EXPECT_NE(error.find(path + " is read-only"), std::string::npos) << error;
    EXPECT_EQ(ReadWholeFile(path), first);
    // Writing is allowed again, so that the next failure can come from the folder alone.
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);

    // A folder that cannot be written, where permissions bind.
    if (geteuid() != 0) {
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_EQ(WriteScoreFile(score, session, settings, path, 0, 1, -1, false, false, error), ScoreWriteResult::Failed);
        // The rights are given back before the checks, so the file can be read and the folder
        // cleared whatever they find.
        fs::permissions(folder, fs::perms::owner_all);
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_EQ(ReadWholeFile(path), first);
    }
}

class RecordingWindow : public ScoreWindow {
public:
    using ScoreWindow::ScoreWindow;
    // Notes the mode and then passes it on to the real window, so the save goes on as it would
    // without the recording.
    void SetMode(std::uint8_t mode) override
    {
        modes.push_back(mode);
        ScoreWindow::SetMode(mode);
    }
    std::vector<int> modes;
};

TEST_F(ScoreWriting, SavingModeAndNotices)
{
    MakeStaves(score, 3);
    RecordingWindow window{session};
    // Set on the session directly and not through the window, so the record holds just the two
    // changes the save makes: to saving, and back to this mode.
    session.EditMode = emBlock;
    std::string error;
    const std::string path = PathOf("score.svd");
    // The flag before error asks for the notice; the tests above pass false there and get no
    // message.
    ASSERT_EQ(WriteScoreFile(score, session, settings, path, 0, 3, -1, false, true, error), ScoreWriteResult::Written);
    EXPECT_EQ(window.modes, (std::vector<int>{emSaving, emBlock}));
    EXPECT_TRUE(score.ScoreSettings.savedText);
    // The notice names what was saved: 0 to 3 is the whole score, 2 to 2 a single stave, and 0 to
    // 2 "Staves 1-2", since the page-level stave is not counted.
    ASSERT_EQ(WriteScoreFile(score, session, settings, path, 2, 2, -1, false, true, error), ScoreWriteResult::Written);
    ASSERT_EQ(WriteScoreFile(score, session, settings, path, 0, 2, -1, false, true, error), ScoreWriteResult::Written);
    EXPECT_EQ(boxes.texts(MessageKind::Notice),
              (std::vector<std::string>{"Score saved as " + path, "Stave 2 saved as " + path,
                                        "Staves 1-2 saved as " + path}));
    for (const RecordedMessage& m : boxes.messages())
        EXPECT_EQ(m.detail, "OK");
}

TEST_F(ScoreWriting, TemplatesAskAndLeaveOutTheMachine)
{
    MakeStaves(score, 1);
    Add(score, 1, otClef);
    // A name is set on purpose: the maker line must be missing because this is a template, and not
    // because there was nothing to write.
    settings.CreatorName = "Someone";
    std::string error;
    const std::string path = PathOf("strings.svt");
    settings.TemplateList.clear();

    // Only staves, clefs and keys: no question, but a description is needed.
    boxes.AnswerText("").AnswerText("String quartet");
    ASSERT_EQ(WriteScoreFile(score, session, settings, path, 1, 1, -1, true, true, error), ScoreWriteResult::Written);
    EXPECT_TRUE(boxes.texts(MessageKind::Question).empty());
    EXPECT_EQ(boxes.texts(MessageKind::Error),
              std::vector<std::string>{"Description cannot be blank. Please enter correctly."});
    EXPECT_EQ(boxes.texts(MessageKind::Notice), std::vector<std::string>{"Template saved as strings.svt"});
    ASSERT_EQ(settings.TemplateList.size(), 1u);
    EXPECT_EQ(settings.TemplateList[0].substr(0, 14), "String quartet");
    // The path starts at column 80 of the entry, after the description and its filling. Code that
    // takes an entry apart depends on this width.
    EXPECT_EQ(settings.TemplateList[0].size(), 80 + path.size());

    std::vector<std::string> lines = Lines(score, settings, 1, 1, true, "String quartet");
    EXPECT_EQ(LineStarting(lines, "  description"), "  description \"String quartet\";");
    EXPECT_NE(LineStarting(lines, "  stavesize").find("template=Y; partial=Y;"), std::string::npos);
    for (const char* key : {" maker", " osver", " memory", " screentype"})
        EXPECT_EQ(LineStarting(lines, key), "(none)") << key;
    settings.CreatorName.clear();

    // More than clefs and keys: declined, or the description cancelled.
    Add(score, 1, otNote);
    // The file from the first part is removed, or the check at the end that no file exists would
    // fail whatever the two attempts did.
    fs::remove(path);
    boxes.clear();
    boxes.Answer(mrNo);
    EXPECT_EQ(WriteScoreFile(score, session, settings, path, 1, 1, -1, true, true, error), ScoreWriteResult::Abandoned);
    EXPECT_EQ(boxes.texts(MessageKind::Question),
              std::vector<std::string>{"The score has more than simply staves, clefs and key signatures. Are "
                                       "you sure you want to include these in the template?"});
    // Yes or Abort: no answer reads as "save the template without them".
    EXPECT_EQ(boxes.buttonsAsked(), std::vector<QuestionButtons>{QuestionButtons::YesAbort});
    // The first answer is for the question and the second for the description, so this attempt
    // gets one step further than the one before and is given up there.
    boxes.Answer(mrYes).Answer(mrCancel);
    EXPECT_EQ(WriteScoreFile(score, session, settings, path, 1, 1, -1, true, true, error), ScoreWriteResult::Abandoned);
    EXPECT_EQ(boxes.texts(MessageKind::Plain), std::vector<std::string>{"Template not saved."});
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(boxes.texts(MessageKind::Notice).empty());
}

TEST(MachineDescription, ShapesOfTheHeaderTexts)
{
    // The figures depend on the machine, so only the shape is checked: a percentage and two sizes
    // with commas between the digits.
    EXPECT_TRUE(std::regex_match(MemoryText(), std::regex(R"(\d+% used of [\d,]+Mb, page file [\d,]+Mb)")))
        << MemoryText();
    EXPECT_NE(OSVersionText().find(" (Build "), std::string::npos) << OSVersionText();

    platform::MemoryStatus m = platform::ParseMemInfo("MemTotal:       16000000 kB\n"
                                                      "MemFree:         1000000 kB\n"
                                                      "MemAvailable:    4000000 kB\n"
                                                      "SwapTotal:       2000000 kB\n");
    EXPECT_EQ(m.totalPhysical, 16000000ull * 1024);
    EXPECT_EQ(m.availablePhysical, 4000000ull * 1024);
    EXPECT_EQ(m.totalPageFile, 18000000ull * 1024);
    // The load comes from the available memory and not from the free: (16000000 - 4000000) /
    // 16000000 is 75 per cent, where MemFree would give about 94. The page file total above is
    // physical memory and swap together, 16000000 + 2000000.
    EXPECT_EQ(m.loadPercent, 75);
    EXPECT_EQ(platform::ParseMemInfo("").totalPhysical, 0u);
}

} // namespace
} // namespace scorefile_test
