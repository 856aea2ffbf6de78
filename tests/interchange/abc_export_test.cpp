#include "interchange/abc_export.h"

#include "interchange/abc_book.h"
#include "playback/performance_fixture.h"
#include "model/frame_settings.h"
#include "model/score.h"
#include "model/text_objects.h"
#include "support/file_size_limit.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(AbcExport, KeyAlternativesShareTheKeySignature)
{
    struct Case {
        int key;
        std::vector<std::string> names;
    } cases[] = {
        {-1, {"F", "Dm", "CMix", "GDor", "APhr", "BbLyd", "ELoc"}},
        {0, {"C", "Am", "GMix", "DDor", "EPhr", "FLyd", "BLoc", "GHB"}},
        {7, {"C#", "A#m", "G#Mix", "D#Dor", "E#Phr", "F#Lyd", "B#Loc"}},
        {-7, {"Cb", "Abm", "GbMix", "DbDor", "EbPhr", "FbLyd", "BbLoc"}},
        {8, {"", "", "", "", "", "", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AbcKeyAlternatives(c.key), c.names) << c.key;
}

TEST(AbcExport, TheLastTuneNumberAndTheTitleOfATune)
{
    const std::vector<std::string> book = {"%comment", "X:1", "T:First", "T:Its subtitle", "K:G", "",
                                           "x: 7 ",    "T:Second", "K:D", ""};
    EXPECT_EQ(LastAbcTuneNumber(book), 7);
    EXPECT_EQ(LastAbcTuneNumber({"X:3", "K:C", "X:abc"}), 0);
    EXPECT_EQ(LastAbcTuneNumber({"X:3", "K:C", "X: 4 % reels"}), 4);
    EXPECT_EQ(LastAbcTuneNumber({"T:No number", "K:C"}), 0);
    EXPECT_EQ(AbcTuneTitleOf(book, 1), std::optional<std::string>(" First"));
    EXPECT_EQ(AbcTuneTitleOf(book, 7), std::optional<std::string>(" Second"));
    EXPECT_EQ(AbcTuneTitleOf(book, 2), std::nullopt);
}

// Tune books in a folder of their own, removed after each test.
class AbcBookFiles : public testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() / ("abc_export_test_" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string file = (folder_ / name).string();
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
    static std::string Read(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Tunes first..last, each an X:, T: and K: line and a music line,
    // tunes apart by an empty line.
    static std::string Book(int first, int last, const std::string& ending = "\n")
    {
        std::string text;
        for (int x = first; x <= last; ++x)
            text += "X:" + std::to_string(x) + ending + "T:Tune " + std::to_string(x) + ending + "K:G" + ending
                    + "GABc|" + ending + ending;
        return text;
    }

    const std::vector<std::string> tune_ = {"X:3", "T:New", "M:4/4", "K:C", "CDEF|"};
    fs::path folder_;
};

TEST_F(AbcBookFiles, InsertingReplacesTheTuneOfItsNumberAfterAMakingBackup)
{
    const std::string original = Book(1, 5, "\r\n");
    const std::string book = Write("book.abc", original);
    std::string error;
    ASSERT_TRUE(InsertAbcTune(book, 3, tune_, error)) << error;
    EXPECT_EQ(Read((folder_ / "Backup of book.abc").string()), original);
    EXPECT_EQ(Read(book), Book(1, 2, "\r\n") + "X:3\r\nT:New\r\nM:4/4\r\nK:C\r\nCDEF|\r\n\r\n\r\n" + Book(4, 5, "\r\n"));

    // The last tune goes up to the end of the book; a number the book
    // lacks puts the tune at its top.
    Write("book.abc", Book(1, 3));
    ASSERT_TRUE(InsertAbcTune(book, 3, tune_, error)) << error;
    EXPECT_EQ(Read(book), Book(1, 2) + "X:3\nT:New\nM:4/4\nK:C\nCDEF|\n\n\n");
    Write("book.abc", Book(1, 2));
    ASSERT_TRUE(InsertAbcTune(book, 9, tune_, error)) << error;
    EXPECT_EQ(Read(book), "X:3\nT:New\nM:4/4\nK:C\nCDEF|\n\n\n" + Book(1, 2));
}

TEST_F(AbcBookFiles, AppendingKeepsTheTuneApartFromTheBook)
{
    struct Case {
        std::string book;
        std::string expected;
    } cases[] = {
        {Book(1, 2), Book(1, 2) + "X:3\nT:New\nM:4/4\nK:C\nCDEF|\n\n"},
        // A book ending without an empty line, or without a line ending.
        {"X:1\r\nK:G\r\nGA|\r\n", "X:1\r\nK:G\r\nGA|\r\n\r\nX:3\r\nT:New\r\nM:4/4\r\nK:C\r\nCDEF|\r\n\r\n"},
        {"X:1\nK:G\nGA|", "X:1\nK:G\nGA|\n\nX:3\nT:New\nM:4/4\nK:C\nCDEF|\n\n"},
        {"", "X:3\nT:New\nM:4/4\nK:C\nCDEF|\n\n"},
    };
    for (const Case& c : cases) {
        const std::string book = Write("book.abc", c.book);
        std::string error;
        ASSERT_TRUE(AppendAbcTune(book, tune_, error)) << error;
        EXPECT_EQ(Read(book), c.expected) << c.book;
    }
}

TEST_F(AbcBookFiles, AFailedWriteLeavesTheBookAsItWasAndSaysWhy)
{
    const std::string original = Book(1, 5);
    const std::string book = Write("book.abc", original);
    std::string error;
    {
        FileSizeLimit limit(original.size() + 8);
        EXPECT_FALSE(AppendAbcTune(book, tune_, error));
        EXPECT_NE(error.find(book), std::string::npos) << error;
        error.clear();
        EXPECT_FALSE(InsertAbcTune(book, 9, tune_, error));
        EXPECT_NE(error.find(book), std::string::npos) << error;
    }
    EXPECT_EQ(Read(book), original);

    const std::string missing = (folder_ / "missing.abc").string();
    error.clear();
    EXPECT_FALSE(InsertAbcTune(missing, 1, tune_, error));
    EXPECT_NE(error.find(missing), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_FALSE(fs::exists(folder_ / "Backup of missing.abc"));
}

TEST_F(AbcBookFiles, WritingATuneFileReplacesWhatItHeld)
{
    const std::string file = Write("tune.abc", Book(1, 5));
    std::string error;
    ASSERT_TRUE(WriteAbcTuneFile(file, tune_, error)) << error;
    EXPECT_EQ(Read(file), "X:3\nT:New\nM:4/4\nK:C\nCDEF|\n");
}

// The texts of a first stave: a tempo word in a small font at the left, the
// title in the largest font, the composer furthest right, a chord symbol.
TEST(AbcExport, TheTitleIsTheLargestTextAndTheComposerTheOneFurthestRight)
{
    Score score;
    score.FontTable[1] = TFont{"Arial", 10, 0, 1};
    score.FontTable[2] = TFont{"Arial", 20, 0, 1};
    score.FontTable[3] = TFont{"Arial", 12, 0, 1};
    auto stave = std::make_unique<TStave>();
    InitStave(*stave);
    const auto text = [&stave](int x, int font, const char* words, std::uint8_t flags = 0) {
        TScoreObject& o = stave->objects[++stave->nobj];
        ClearObject(o);
        o.typ = otPageText;
        o.x = std::int16_t(x);
        o.y = -60;   // above the stave
        o.piece.font = std::uint8_t(font);
        o.piece.tatt = flags;
        o.piece.text = words;
    };
    text(30, 1, "Allegro");
    text(200, 2, "The\x1ETitle");
    text(200, 3, "Subtitle");
    text(560, 3, "J. Smith");
    text(600, 1, "Am7", 1 << tfTransposable);
    const AbcTitleComposer guess = GuessAbcTitleComposer({stave.get()}, score.FontTable, nullptr);
    EXPECT_EQ(guess.title, "The Title");
    EXPECT_EQ(guess.composer, "J. Smith");
    EXPECT_EQ(GuessAbcTitleComposer({}, score.FontTable, nullptr).title, "");
}

// The numbers of first- and second-time bars are texts of the stave too, but
// neither a title nor a composer: a score without texts of its own proposes
// neither, and one with them keeps them.
TEST(AbcExport, EndingNumbersAndChordNamesAreNeitherTitleNorComposer)
{
    Score score;
    score.FontTable[1] = TFont{"Times New Roman", 14, 0, 1};
    score.FontTable[2] = TFont{"Arial", 20, 0, 1};
    score.FontTable[3] = TFont{"Arial", 12, 0, 1};
    auto stave = std::make_unique<TStave>();
    InitStave(*stave);
    const auto ending = [&stave](int x, const char* number) {
        TScoreObject& o = stave->objects[++stave->nobj];
        ClearObject(o);
        o.typ = otFulltext;
        o.role = trRepeatNum;
        o.x = std::int16_t(x);
        o.fulltext.ffnt = 1;
        o.fulltext.fstr = number;
    };
    ending(693, "1");
    ending(775, "2");
    // Chord names above the notes, as the window's score holds them: full
    // texts marked transposable, the last one furthest right.
    const auto chord = [&stave](int x, const char* name) {
        TScoreObject& o = stave->objects[++stave->nobj];
        ClearObject(o);
        o.typ = otFulltext;
        o.role = trChordName;
        o.x = std::int16_t(x);
        o.fulltext.ffnt = 3;
        o.fulltext.fatt = std::uint8_t(1u << tfTransposable);
        o.fulltext.fstr = name;
    };
    chord(400, "E7");
    chord(817, "Am");
    AbcTitleComposer guess = GuessAbcTitleComposer({stave.get()}, score.FontTable, nullptr);
    EXPECT_EQ(guess.title, "");
    EXPECT_EQ(guess.composer, "");

    const auto text = [&stave](int x, int font, const char* words) {
        TScoreObject& o = stave->objects[++stave->nobj];
        ClearObject(o);
        o.typ = otPageText;
        o.x = std::int16_t(x);
        o.y = -60;   // above the stave
        o.piece.font = std::uint8_t(font);
        o.piece.text = words;
    };
    text(200, 2, "Walk");
    text(500, 3, "A. Walker");
    guess = GuessAbcTitleComposer({stave.get()}, score.FontTable, nullptr);
    EXPECT_EQ(guess.title, "Walk");
    EXPECT_EQ(guess.composer, "A. Walker");
}

// A score of two staves a system (stave 1 at y 200, stave 2 at y 300) with
// texts typed in the program: full texts with roles.
class ProposedFields : public testing::Test {
public:
    void SetUp() override
    {
        ResetScore(score);
        AllocateStave(score, 0);
        for (int n = 1; n <= 2; ++n) {
            AllocateStave(score, n);
            score.Stave(n).sy = std::int16_t(100 * (n + 1));
        }
        score.NStaves = 2;
        score.Stave(1).join = 1;
        score.FontTable[1] = TFont{"Arial", 12, 0, 1};
        score.FontTable[2] = TFont{"Arial", 18, 0, 1};
        score.FontTable[3] = TFont{"Arial", 24, 0, 1};
    }
    TScoreObject& Append(int n, TObjectType type, int x, int y = 0)
    {
        TStave& s = score.Stave(n);
        TScoreObject& o = s.objects[++s.nobj];
        ClearObject(o);
        o.typ = type;
        o.x = std::int16_t(x);
        o.y = std::int16_t(y);
        return o;
    }
    void Text(int n, int x, int y, int font, std::uint8_t role, const char* words)
    {
        TScoreObject& o = Append(n, otFulltext, x, y);
        o.role = role;
        o.fulltext.ffnt = std::uint8_t(font);
        o.fulltext.fstr = words;
    }
    // A key signature and a crotchet.
    void Music(int n, int key)
    {
        Append(n, otKeysig, 60).keysig.ks = std::int8_t(key);
        TScoreObject& o = Append(n, otNote, 120);
        o.note.d = durCrotchet;
        o.note.dm = 257;
    }
    AbcTuneFields Proposed() { return ProposedAbcTuneFields(AbcSourceOfScore(score, FrameSettings{})); }

    Score score;
};

// The text with the Title role is the title whatever its size; the
// Author/Composer text the composer, wherever it ends. Without them, the
// title and composer come from the texts above the first system only:
// never a lyric, a chord name or a text whose role names it something else.
// The subtitles are the texts centred under the title (or of its role), the
// origin the text in brackets that ends furthest right. (No metrics here:
// every text measures 0 wide.)
TEST_F(ProposedFields, TheTitleAndComposerAreTheTextsOfThoseRolesAndNeverALyric)
{
    struct Case {
        const char* name;
        std::function<void(ProposedFields&)> texts;
        const char* title;
        const char* composer;
        std::vector<std::string> subtitles = {};
        const char* origin = "";
    } cases[] = {
        {"a lead sheet: a style text larger than the title, a chord name furthest right",
         [](ProposedFields& f) {
             f.Text(1, 40, 120, 3, trNotAllocated, "Medium swing");
             f.Text(1, 300, 100, 2, trTitle, "Blue Road");
             f.Text(1, 20, 150, 1, trAuthor, "A. Writer");
             f.Text(1, 700, 170, 2, trChordName, "Fm7");
         },
         "Blue Road", "A. Writer"},
        {"the title stored on the second stave of the first system",
         [](ProposedFields& f) {
             f.Text(2, 300, 100, 2, trTitle, "Night Walk");
             f.Text(1, 600, 150, 1, trNotAllocated, "B. Player");
         },
         "Night Walk", "B. Player"},
        {"a song without a title text: its lyrics, below the staves, are neither",
         [](ProposedFields& f) {
             for (int k = 0; k < 6; ++k)
                 f.Text(1, 100 + 80 * k, 240, 1, k % 2 ? trLyrics : trNotAllocated, k % 2 ? "la" : "lo");
             f.Text(1, 100, 150, 2, trTempoWord, "Slowly");
         },
         "", ""},
        {"no roles: the largest text above the first system and the one ending furthest right",
         [](ProposedFields& f) {
             f.Text(1, 300, 100, 3, trNotAllocated, "Old Tune");
             f.Text(1, 600, 150, 1, trNotAllocated, "Trad.");
             f.Text(1, 650, 240, 3, trNotAllocated, "dolce");
         },
         "Old Tune", "Trad."},
        {"a heading as the ABC import places it: subtitles centred under the title, the origin under the composer",
         [](ProposedFields& f) {
             f.Text(1, 300, 20, 3, trNotAllocated, "Old Tune");
             f.Text(1, 300, 100, 2, trNotAllocated, "The Reel");
             f.Text(1, 300, 60, 2, trNotAllocated, "Second Title");
             f.Text(1, 600, 130, 1, trNotAllocated, "Trad.");
             f.Text(1, 600, 160, 1, trNotAllocated, "(Ireland)");
             f.Text(1, 40, 160, 1, trNotAllocated, "Lively");
         },
         "Old Tune", "Trad.", {"Second Title", "The Reel"}, "Ireland"},
        {"a centred text of the Author role is the composer, a text in brackets short of the right end no origin",
         [](ProposedFields& f) {
             f.Text(1, 300, 20, 3, trNotAllocated, "Old Tune");
             f.Text(1, 300, 60, 1, trAuthor, "by A. Writer");
             f.Text(1, 500, 130, 1, trNotAllocated, "(1921)");
             f.Text(1, 600, 160, 1, trNotAllocated, "Lento");
         },
         "Old Tune", "by A. Writer"},
        {"of two Title texts the larger is the title, the other its subtitle",
         [](ProposedFields& f) {
             f.Text(1, 320, 60, 2, trTitle, "A Jig");
             f.Text(1, 300, 20, 3, trTitle, "Old Tune");
         },
         "Old Tune", "", {"A Jig"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.texts(*this);
        Music(1, 0);
        const AbcTuneFields fields = Proposed();
        EXPECT_EQ(fields.title, c.title);
        EXPECT_EQ(fields.composer, c.composer);
        EXPECT_EQ(fields.subtitles, c.subtitles);
        EXPECT_EQ(fields.origin, c.origin);
    }
}

// The key (and meter) of the tune are those of the first stave with music:
// a score whose first stave is empty is in the key of the next; bagpipe
// music (the score's option, or staves in the pipes' style) is in the
// pipes' key, HP.
TEST_F(ProposedFields, TheKeyIsTheFirstStaveWithMusicsAndHPForBagpipeMusic)
{
    Append(1, otKeysig, 60);   // no sharps or flats, and no music
    Music(2, -2);
    AbcScoreSource source = AbcSourceOfScore(score, FrameSettings{});
    EXPECT_EQ(ProposedAbcTuneFields(source).key, "Bb");
    AbcTuneFields fields = ProposedAbcTuneFields(source);
    const std::vector<std::string> tune = WriteAbcTune(source, fields);
    EXPECT_NE(std::find(tune.begin(), tune.end(), "K:Bb"), tune.end());
    for (const std::string& line : tune)
        EXPECT_EQ(line.find("[K:Bb]"), std::string::npos) << line;

    score.ScoreSettings.bagpipe = true;
    EXPECT_EQ(Proposed().key, "HP");
    // A pipe tune imported from ABC: its staves in the pipes' style, the
    // score's option off.
    score.ScoreSettings.bagpipe = false;
    score.Stave(2).pipeStyle = 2;
    EXPECT_EQ(Proposed().key, "HP");
}

// The tune plays at the tempo the score's MIDI file plays at: the tempo
// marks of the systems' top staves when the score has any (a mark changes
// the tempo where it stands, a relative one from the mark before it), else
// the fixed tempo of the playback dialog; a score at the usual 120 without
// marks has no tempo of its own and gets no Q: field.
TEST_F(ProposedFields, TheTempoIsTheOneTheScorePlaysAt)
{
    const auto mark = [this](int n, int x, int d, int dots, int bpm) {
        TTempoData& t = Append(n, otTempo, x).tempo;
        t.tdur = std::uint8_t(d);
        t.tdots = std::uint8_t(dots);
        t.tbpm = bpm;
    };
    const auto relative = [this](int n, int x, int d, int d2) {
        TTempoData& t = Append(n, otTempo, x).tempo;
        t.trel = 1;
        t.tdur = std::uint8_t(d);
        t.tdur2 = std::uint8_t(d2);
    };
    struct Case {
        const char* name;
        int setting;   // the score's playback tempo
        std::function<void()> marks;
        const char* q;                      // the Q: line, "" for none
        std::vector<std::string> inlines;   // the [Q:] fields, in order
    } cases[] = {
        {"a crotchet = 80 mark in a score whose playback tempo is the usual 120", 120,
         [&] { mark(1, 100, durCrotchet, 0, 80); }, "Q:1/4=80", {}},
        {"a dotted crotchet = 60 mark: its own beat", 120, [&] { mark(1, 100, durCrotchet, 1, 60); }, "Q:3/8=60", {}},
        {"no mark, the usual 120: no tempo of its own", 120, [] {}, "", {}},
        {"no mark, a tempo never set", 0, [] {}, "", {}},
        {"no mark, the playback tempo set to 90", 90, [] {}, "Q:1/4=90", {}},
        {"a mark on the lower stave of a system plays nothing", 90, [&] { mark(2, 100, durCrotchet, 0, 60); },
         "Q:1/4=90", {}},
        {"a later mark, and a relative one: minim = crotchet doubles it", 120,
         [&] {
             mark(1, 100, durCrotchet, 0, 80);
             mark(1, 300, durMinim, 0, 50);
             relative(1, 500, durCrotchet, durMinim);
         },
         "Q:1/4=80", {"[Q:1/2=50]", "[Q:1/4=200]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        score.ScoreSettings.tempo = std::int16_t(c.setting);
        Music(1, 0);
        for (int x : {200, 400, 600}) {
            TScoreObject& o = Append(1, otNote, x);
            o.note.d = durCrotchet;
            o.note.dm = 257;
        }
        Music(2, 0);
        c.marks();
        for (int n : {1, 2}) {
            TStave& st = score.Stave(n);
            std::stable_sort(&st.objects[1], &st.objects[1] + st.nobj,
                             [](const TScoreObject& a, const TScoreObject& b) { return a.x < b.x; });
        }
        const std::vector<std::string> tune =
            WriteAbcTune(AbcSourceOfScore(score, FrameSettings{}), AbcTuneFields{});
        std::string q;
        std::vector<std::string> inlines;
        for (const std::string& line : tune) {
            if (line.rfind("Q:", 0) == 0)
                q = line;
            for (std::size_t at = line.find("[Q:"); at != std::string::npos; at = line.find("[Q:", at + 1))
                inlines.push_back(line.substr(at, line.find(']', at) + 1 - at));
        }
        EXPECT_EQ(q, c.q);
        EXPECT_EQ(inlines, c.inlines);
    }
}

} // namespace

namespace {

// The voices of a system are timed as the score plays the system: its notes
// lined up in columns (those within the score's proximity setting of each
// other as one) and each column after the one before it, across its staves.
class ExportedSystem : public PerformanceTest {
protected:
    std::vector<std::string> MusicLines()
    {
        std::vector<std::string> music;
        for (const std::string& line : WriteAbcTune(AbcSourceOfScore(score, FrameSettings{}, session), AbcTuneFields{}))
            if (line.rfind("[V:", 0) == 0)
                music.push_back(line);
        return music;
    }
};

TEST_F(ExportedSystem, EachNoteStartsWhereTheSystemsColumnsPlaceIt)
{
    struct Case {
        const char* name;
        std::vector<Spec> upper, lower;
        std::vector<std::string> music;
        bool barInTwoFour = false;   // both staves in 2/4, a bar line at 250
    } cases[] = {
        {"a quaver standing right of the upper stave's second crotchet starts after it, not after the quaver "
         "before it",
         {{.x = 200}, {.x = 300}},
         {{.x = 200, .d = durQuaver}, {.x = 320, .d = durQuaver}},
         {"[V:1] G2 G2 x", "[V:2] G x3 G"}},
        {"notes a few units apart are one column and sound together",
         {{.x = 200}, {.x = 300}},
         {{.x = 203}, {.x = 297}},
         {"[V:1] G2 G2", "[V:2] G2 G2"}},
        {"a cue note keeps its own time in the system's columns, not only after the note before it on its stave",
         {{.x = 200}, {.x = 240}},
         {{.x = 200, .d = durMinim}, {.x = 220, .d = durQuaver, .nsize = 1}, {.x = 260, .d = durQuaver, .nsize = 1}},
         {"[V:1] G2 x3 G2 x2", "[V:2] G4 z x3 z"}},
        // A bar of 2/4 that adds up on both staves: each sounds by its own
        // values, whatever the proximity setting makes of where they stand.
        {"two crotchets a few units apart in a bar that adds up follow each other, not a chord",
         {{.x = 200, .d = durMinim}, {.x = 300}},
         {{.x = 200}, {.x = 203, .p = 0}, {.x = 300}},
         {"[V:1] G4 | G2", "[V:2] G2 B2 | G2"},
         true},
        // Playback goes on after the chord at the crotchet's end: the minim
        // sounds on under the next note, held into its chord.
        {"a minim and a crotchet a few units apart are one chord whose minim sounds on under the next note",
         {{.x = 200, .d = durMinim, .p = -6, .s = stemDown}, {.x = 203}, {.x = 250, .p = -1}, {.x = 300, .p = 0}},
         {{.x = 200}, {.x = 250}, {.x = 300}},
         {"[V:1] [C2-G2] [C2A2] B2", "[V:2] G2 G2 G2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeSystems({2});
        score.ScoreSettings.proximity = 8;
        if (c.barInTwoFour)
            for (int n : {1, 2}) {
                AddTime(n, 150, 2, 4);
                AddBar(n, 250);
            }
        for (const Spec& note : c.upper)
            Add(1, note);
        for (const Spec& note : c.lower)
            Add(2, note);
        for (int n : {1, 2}) {
            TStave& st = score.Stave(n);
            std::stable_sort(&st.objects[1], &st.objects[1] + st.nobj,
                             [](const TScoreObject& a, const TScoreObject& b) { return a.x < b.x; });
        }
        const auto before = ScoreBytes();
        EXPECT_EQ(MusicLines(), c.music);
        EXPECT_TRUE(ScoreBytes() == before) << "the score changed";
    }
}

// A tie holds its note on into the next note of its voice at its pitch, as
// playback finds it on the stave lined up in its columns: a stem-down note a
// few units before the tied note stands in its column, of the other voice,
// not between the two.
TEST_F(ExportedSystem, ATieHoldsOnPastANoteOfTheOtherVoiceInItsPartnersColumn)
{
    MakeSystems({2});
    score.ScoreSettings.proximity = 8;
    const int from = Add(1, {.x = 200, .p = 0});
    Add(1, {.x = 250, .s = stemDown});
    const int to = Add(1, {.x = 253, .p = 0});
    N(1, from).t_rt = std::uint8_t(to);
    N(1, to).t_lf = std::uint8_t(from);
    Run(2, {200, 250});
    EXPECT_EQ(MusicLines(), (std::vector<std::string>{"[V:1] B2- [G2B2]", "[V:2] G2 G2"}));
}

// A note typed a few units after the one before it on its stave, in a bar
// that adds up on every stave, sounds on the beat its values give it, not
// with that note: it is written after it.
TEST_F(ExportedSystem, ANoteTypedCloseAfterAnotherInABarThatAddsUpIsWrittenAfterIt)
{
    MakeSystems({2});
    score.ScoreSettings.proximity = 8;
    for (int s : {1, 2})
        AddTime(s, 60, 4, 4);
    Run(1, {100, 120, 140, 160});
    AddBar(1, 200);
    Run(2, {100, 120, 124, 160});
    EXPECT_EQ(MusicLines(), (std::vector<std::string>{"[V:1] G2 G2 G2 G2 |", "[V:2] G2 G2 G2 G2 |"}));
}

// A bar ends where the system's columns start the music after its bar
// line: here the upper stave's semibreve rest, in a column after the lower
// stave's second crotchet, holds the bar a crotchet past the lower stave's
// last note, and the lower voice waits for it before the bar line.
TEST_F(ExportedSystem, ABarLastsUntilTheSystemsColumnsStartTheNextBar)
{
    MakeSystems({2});
    Add(1, {.x = 100, .d = durMinim, .rest = true});
    Add(1, {.x = 150, .d = durSemibreve, .rest = true});
    AddBar(1, 200);
    Add(1, {.x = 230, .d = durSemibreve});
    Run(2, {110, 140, 160});
    Add(2, {.x = 230, .d = durSemibreve});
    EXPECT_EQ(MusicLines(), (std::vector<std::string>{"[V:1] z4 x4 z8 | G8", "[V:2] x4 G2 G2 x4 G2 x2 | G8"}));
}

// A chord whose notes have lengths of their own, in the system's last
// column, is written in pieces of one length each up to its longest note:
// its line lasts until the system's music ends, not only until the chord's
// shortest note does.
TEST_F(ExportedSystem, AMixedChordEndingTheSystemLastsUntilItsLongestNoteEnds)
{
    MakeSystems({2});
    for (int n : {1, 2})
        AddTime(n, 60, 3, 4);
    Add(1, {.x = 100, .d = durMinim, .p = 2, .s = stemDown});
    Add(1, {.x = 100, .d = durMinim, .p = 0, .s = stemDown});
    Add(1, {.x = 100, .d = durMinim, .p = -2, .s = stemDown, .dots = 1});
    Add(2, {.x = 100, .d = durMinim, .dots = 1});
    AddBar(1, 200);
    EXPECT_EQ(MusicLines(), (std::vector<std::string>{"[V:1] [G4-B4d4] G2 |", "[V:2] G6 |"}));
}

// A bar that holds nothing lasts a bar of its meter as playback plays it,
// but a note at the x of its opening bar line (written before that bar
// line) keeps playback from filling it: then it takes no time.
TEST_F(ExportedSystem, AnEmptyBarLastsABarUnlessANoteStandsAtItsBarLine)
{
    struct Case {
        const char* name;
        int secondX;   // the upper stave's second crotchet
        std::vector<std::string> music;
    } cases[] = {
        {"an empty bar", 120, {"[V:1] G2 G2 | x8 | G2", "[V:2] G4 | x8 | G2"}},
        {"a note at its opening bar line", 200, {"[V:1] G2 G2 | | G2", "[V:2] G4 | | G2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeSystems({2});
        Add(1, {.x = 100});
        Add(1, {.x = c.secondX});
        AddBar(1, 200);
        AddBar(1, 300);
        Add(1, {.x = 400});
        Add(2, {.x = 100, .d = durMinim});
        Add(2, {.x = 400});
        EXPECT_EQ(MusicLines(), c.music);
    }
}

// A system that opens with a bar line before any note starts with its first
// notes, as playback plays it: the empty stretch before that bar line is
// no bar of rest.
TEST_F(ExportedSystem, ASystemOpeningWithABarLineStartsWithItsFirstNotes)
{
    MakeSystems({2});
    AddBar(1, 80);
    Add(1, {.x = 120, .d = durQuaver});
    Add(2, {.x = 170, .d = durQuaver});
    Add(2, {.x = 220, .d = durQuaver});
    AddBar(1, 300);
    Add(1, {.x = 400});
    Add(2, {.x = 400});
    EXPECT_EQ(MusicLines(), (std::vector<std::string>{"[V:1] | G x2 | G2", "[V:2] | x G G | G2"}));
}

// A tie over the end of a system holds its note on into the next system
// only where playback finds the note it is tied to there (the same pitch,
// tied from the left, on the stave of the next system, with no note of its
// voice after the tied one or before its partner): elsewhere the tune
// writes the note untied, and the next note is struck again, as the score
// plays them.
TEST_F(ExportedSystem, ATieOverASystemsEndIsWrittenWhereItReachesItsNote)
{
    struct Case {
        const char* name;
        int systems;
        int tiedTo;   // the stave of the note tied from the left
        bool tiedFromLeft;
        bool noteAfter;   // a note after the tied one on its system
        const char* first;   // the first system's line
    } cases[] = {
        {"the next system's first note, tied from the left", 2, 2, true, false, "G2- |"},
        {"the next system's first note, not tied from the left", 2, 2, false, false, "G2 |"},
        {"an empty system between: the note after it is struck again", 3, 3, true, false, "G2 |"},
        {"a note after it on its own system: both are struck", 2, 2, true, true, "G2 d2 |"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeSystems(std::vector<int>(std::size_t(c.systems), 1));
        N(1, Add(1, {.x = 200})).t_rt = CrossSystemTie;
        if (c.noteAfter)
            Add(1, {.x = 250, .p = 2});
        AddBar(1, 300);
        const int to = Add(c.tiedTo, {.x = 200});
        if (c.tiedFromLeft)
            N(c.tiedTo, to).t_lf = CrossSystemTie;
        AddBar(c.tiedTo, 300);
        std::vector<std::string> lines;
        bool music = false;
        for (const std::string& line : WriteAbcTune(AbcSourceOfScore(score, FrameSettings{}, session), AbcTuneFields{})) {
            if (music && !line.empty())
                lines.push_back(line);
            music = music || line.rfind("K:", 0) == 0;
        }
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), c.first);
    }
}

} // namespace
