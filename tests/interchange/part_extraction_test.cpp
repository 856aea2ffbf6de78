#include "interchange/part_extraction.h"
#include "interchange/part_names.h"
#include "part_score_fixture.h"

#include "files/load_score.h"
#include "layout/system_tidy.h"
#include "model/blocks.h"
#include "model/measures.h"
#include "model/frame.h"
#include "model/groups.h"
#include "model/messages.h"
#include "model/musical_state.h"
#include "model/object_kinds.h"
#include "model/packing.h"
#include "model/program_settings.h"
#include "model/strings.h"
#include "model/systems.h"
#include "model/text_objects.h"
#include "playback/performance.h"
#include "playback/timed_events.h"
#include "support/field_value.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>

namespace fs = std::filesystem;
using testing::Contains;
using testing::HasSubstr;

namespace {

// Every stave record as bytes, for comparing the score before and after.
std::vector<std::string> StaveBytes(const Score& score)
{
    std::vector<std::string> bytes;
    for (int s = 0; s <= score.NStaves; ++s)
        bytes.emplace_back(reinterpret_cast<const char*>(&score.Stave(s)), sizeof(TStave));
    return bytes;
}

std::set<std::string> FilesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

std::string FileText(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// (x, position, rest) of the notes of a stave in object order.
std::vector<std::tuple<int, int, bool>> NotesOf(const Score& score, int s)
{
    std::vector<std::tuple<int, int, bool>> notes;
    for (int i = 1; i <= score.Stave(s).nobj; ++i)
        if (score.Stave(s).objects[i].typ == otNote)
            notes.emplace_back(int(score.Stave(s).objects[i].x), int(score.Stave(s).objects[i].note.p),
                               score.Stave(s).objects[i].note.rest != 0);
    return notes;
}

std::vector<std::string> TextsOf(const Score& score, int s)
{
    std::vector<std::string> texts;
    for (int i = 1; i <= score.Stave(s).nobj; ++i) {
        const TScoreObject& o = score.Stave(s).objects[i];
        if (o.typ == otFulltext)
            texts.push_back(o.fulltext.fstr.str());
        else if (o.typ == otPageText || o.typ == otHeadertext)
            texts.push_back(o.piece.text.str());
    }
    return texts;
}

std::vector<int> XsOf(const Score& score, int s, TObjectType type)
{
    std::vector<int> xs;
    for (int i = 1; i <= score.Stave(s).nobj; ++i)
        if (score.Stave(s).objects[i].typ == type)
            xs.push_back(score.Stave(s).objects[i].x);
    return xs;
}

} // namespace

TEST(PartFileNames, ScoreStemAndPartNameWithForbiddenCharactersMadeDashes)
{
    struct Case {
        const char* part;
        int voice;
        const char* file;
    } cases[] = {
        {"Flute", 0, "/parts/Score (Flute).SCV"},
        {"  Flute ", 0, "/parts/Score (Flute).SCV"},
        {"Vln 1/2", 0, "/parts/Score (Vln 1-2).SCV"},
        {"Flute", 2, "/parts/Score (Flute 2).SCV"},
        {"a\"&*+./:<=>?\\^|b", 0, "/parts/Score (a--------------b).SCV"},
        {"..", 1, "/parts/Score (-- 1).SCV"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PartFileName("/parts", "/home/me/Score.SCV", c.part, c.voice), c.file) << c.part;
}

// The wizard's own pages are prose for the user: no name from the program's
// code shows through them.
TEST(PartWizardTexts, TheIntroductionAndClosingPagesHoldNoProgramNames)
{
    for (const int first : {3001, 3201}) {
        const std::vector<std::string> lines = NumberedTexts(first);
        ASSERT_FALSE(lines.empty()) << first;
        for (const std::string& line : lines)
            EXPECT_THAT(line, testing::Not(testing::ContainsRegex("score\\.[A-Z]"))) << first;
    }
    const std::vector<std::string> intro = NumberedTexts(3001);
    EXPECT_THAT(intro, Contains(HasSubstr("\"MyMusic (Flute)\". Staves which have not been named")));
}

TEST(PartGauge, PercentOfTheTotalAndNothingForATotalOfZero)
{
    EXPECT_EQ(PartGaugePercent(0, 0), 0);
    EXPECT_EQ(PartGaugePercent(3, 0), 0);
    EXPECT_EQ(PartGaugePercent(1, 3), 33);
    EXPECT_EQ(PartGaugePercent(3, 3), 100);
    EXPECT_EQ(PartGaugePercent(4, 3), 100);
}

TEST(PartsFolder, OnlyASingleFolderNameIsCreated)
{
    const fs::path parent = fs::temp_directory_path() / ("scorvane_partsfolder_" + std::to_string(::getpid()));
    fs::create_directories(parent);
    struct Case {
        const char* name;
        bool made;
    } cases[] = {{"Parts", true}, {" Parts ", true}, {"", false}, {"..", false}, {".", false},
                 {"a/b", false}, {"../escape", false}, {"/tmp", false}};
    for (const Case& c : cases) {
        std::string path, error;
        EXPECT_EQ(CreatePartsFolder(parent.string(), c.name, path, error), c.made) << c.name;
        EXPECT_EQ(error.empty(), c.made) << c.name;
    }
    EXPECT_TRUE(fs::is_directory(parent / "Parts"));
    EXPECT_FALSE(fs::exists(parent.parent_path() / "escape"));
    std::string path, error;
    fs::remove_all(parent);
    EXPECT_FALSE(CreatePartsFolder((parent / "missing").string(), "Parts", path, error));
    EXPECT_THAT(error, HasSubstr("Unable to create folder "));
}

TEST_F(PartScoreTest, ChoicesPresetFromTheScoreAndSummarised)
{
    score.Stave(2).xt2 = 1;
    PartExtraction wizard(score, session, settings);
    ASSERT_EQ(wizard.Size(), 4);
    EXPECT_EQ(wizard.TwoFileChoice(2), 1);
    EXPECT_TRUE(wizard.WithNextChoice(3));   // braced with shared bar lines
    EXPECT_FALSE(wizard.WithNextChoice(1));
    EXPECT_EQ(wizard.Summary(), (std::vector<std::string>{
                                    "Stave 1 will be called \"Flute\":", "     Extract as one part",
                                    "Stave 2 will be called \"Vln 1/2\":", "     Extract two parts from this stave.",
                                    "Staves 3-4 will be called \"Piano\"", "    and will be extracted together."}));

    wizard.SetSkipChoice(1, true);
    wizard.SetTwoFileChoice(3, 1);   // two files: no longer with the next
    EXPECT_FALSE(wizard.WithNextChoice(3));
    wizard.SetWithNextChoice(2, true);   // with the next: one file
    EXPECT_EQ(wizard.TwoFileChoice(2), 0);
    wizard.SetWithNextChoice(4, true);   // the last stave has no next
    EXPECT_FALSE(wizard.WithNextChoice(4));
    EXPECT_EQ(wizard.Summary(), (std::vector<std::string>{
                                    "Stave 1 (\"Flute\")", "     will not be extracted this time.",
                                    "Staves 2-3 will be called \"Vln 1/2\"", "    and will be extracted together.",
                                    "Stave 4 will be called \"Piano\":", "     Extract as one part"}));
    wizard.StoreChoices();
    EXPECT_EQ(score.Stave(2).xt2, 0);
    EXPECT_EQ(score.Stave(3).xt2, 1);
}

// The bar-length check of a score of 20 staves or more asks first when it
// could take a while; a check over in a moment asks nothing ("around 0
// seconds").
TEST_F(PartScoreTest, AQuickBarLengthCheckOfManyStavesAsksNothing)
{
    FreshScore();
    MakeSystemStaves({4, 4, 4, 4, 4}, 20, 840);
    for (int s = 1; s <= score.NStaves; ++s) {
        score.Stave(s).sy = 100 + 90 * s;
        Opening(s, ckTreble, 0);
        Crotchets(s, 120);
        Barline(s, 200);
    }
    PartExtraction wizard(score, session, settings);
    RecordingMessageBoxes boxes;
    std::vector<std::string> lines;
    ASSERT_TRUE(wizard.BarLengthReport(lines));
    EXPECT_TRUE(boxes.messages().empty()) << boxes.texts().front();
    EXPECT_FALSE(lines.empty());
}

TEST_F(PartScoreTest, RenameAsksAndRenamesEveryStaveOfThatName)
{
    RecordingMessageBoxes boxes;
    PartExtraction wizard(score, session, settings);
    boxes.Answer(mrAbort);
    EXPECT_FALSE(wizard.Rename(3, "Keys"));
    EXPECT_EQ(score.Stave(7).sname.str(), "Piano");
    boxes.Answer(mrYes);
    EXPECT_TRUE(wizard.Rename(3, "Keys"));
    for (int s : {3, 4, 7, 8, 10, 11})
        EXPECT_EQ(score.Stave(s).sname.str(), "Keys") << s;
    EXPECT_EQ(score.Stave(1).sname.str(), "Flute");
    EXPECT_EQ(boxes.texts().front(), "All staves currently called Piano will be renamed Keys. Is this correct?");
    EXPECT_TRUE(session.Window().Modified());
}

TEST_F(PartScoreTest, RunWritesOneFilePerPartAndLeavesTheScoreAsItWas)
{
    RecordingMessageBoxes boxes;
    PartExtraction wizard(score, session, settings);
    wizard.SetTwoFileChoice(2, 1);
    wizard.folder = Folder();
    std::vector<std::string> progress;
    std::vector<int> gauge;
    // Grouping and the stored choices are all the run leaves in the score.
    const auto before = StaveBytes(score);
    EXPECT_EQ(wizard.Run([&](const std::string& line, int position, int total) {
        progress.push_back(line);
        gauge.push_back(PartGaugePercent(position, total));
    }),
              StartResult::Finished);

    EXPECT_EQ(FilesIn(Folder()), (std::set<std::string>{"Score (Flute).SCV", "Score (Vln 1-2 1).SCV",
                                                         "Score (Vln 1-2 2).SCV", "Score (Piano).SCV"}));
    EXPECT_EQ(progress, (std::vector<std::string>{"Preparing extraction", "Extracting \"Flute\" part",
                                                  "  ... completed", "Extracting \"Vln 1/2\" part", "  ... completed",
                                                  "Extracting \"Piano\" part", "  ... completed"}));
    EXPECT_EQ(gauge.back(), 100);
    EXPECT_EQ(score.ScoreSettings.xtst, 1);
    EXPECT_EQ(score.NStaves, 11);
    const auto after = StaveBytes(score);
    for (int s = 0; s <= 11; ++s) {
        TStave expected;
        std::memcpy(&expected, before[std::size_t(s)].data(), sizeof expected);
        expected.xt2 = score.Stave(s).xt2;
        expected.xtnl = score.Stave(s).xtnl;
        expected.systemNo = score.Stave(s).systemNo;   // the system list was made
        const char* a = reinterpret_cast<const char*>(&expected);
        const char* b = after[std::size_t(s)].data();
        std::size_t at = 0;
        while (at < sizeof expected && a[at] == b[at])
            ++at;
        EXPECT_EQ(at, sizeof expected) << "stave " << s;
    }
    EXPECT_EQ(score.FontTable[3].name, "Times") << "the fonts stay as the texts use them";
    EXPECT_EQ(score.Stave(2).xt2, 1);
    EXPECT_EQ(score.Stave(3).xtnl, 2);
    EXPECT_EQ(score.Stave(4).xtnl, 0);
    EXPECT_TRUE(boxes.messages().empty()) << boxes.texts().front();
}

TEST_F(PartScoreTest, OnePartHasAStavePerSystemAndFillerWhereItIsMissing)
{
    ASSERT_NO_FATAL_FAILURE(ExtractAndLoad("Score (Flute).SCV"));
    EXPECT_EQ(score.ScoreSettings.xtst, 2);
    ASSERT_EQ(score.NStaves, 3);
    EXPECT_EQ(TextsOf(score, 0), std::vector<std::string>{"Header"});
    EXPECT_EQ(TextsOf(score, 1), (std::vector<std::string>{"Flute", "Allegro", "pizz"}));
    for (int i = 1; i <= score.Stave(1).nobj; ++i)
        if (score.Stave(1).objects[i].typ == otFulltext && score.Stave(1).objects[i].fulltext.fstr.str() == "Allegro") {
            EXPECT_EQ(score.FontTable[score.Stave(1).objects[i].fulltext.ffnt].name, "Times");
        }
    for (int s = 1; s <= 3; ++s) {
        EXPECT_EQ(score.Stave(s).sname.str(), "Flute");
        EXPECT_EQ(Val(score.Stave(s).pagen), 1);
        EXPECT_FALSE(score.Stave(s).join);
        EXPECT_TRUE(score.Stave(s).showbn);
        if (s > 1) {
            EXPECT_GT(Val(score.Stave(s).sy), Val(score.Stave(s - 1).maxy)) << s;
        }
    }
    // System 3 has no flute: its bar lines, the flute's clef, system 3's key
    // (2 sharps) taken a tone up, and a whole-bar rest in each bar.
    EXPECT_EQ(XsOf(score, 3, otBarline), (std::vector<int>{200, 300, 400}));
    EXPECT_EQ(LastClefOfStave(score, score.Stave(3)) & 0xFF, std::uint32_t(ckTreble));
    ASSERT_EQ(XsOf(score, 3, otKeysig).size(), 1u);
    EXPECT_EQ(score.Stave(3).objects[2].keysig.ks, 4);
    const auto rests = NotesOf(score, 3);
    ASSERT_EQ(rests.size(), 3u);
    EXPECT_EQ(std::get<0>(rests[1]), 250);
    EXPECT_EQ(std::get<0>(rests[2]), 350);
    EXPECT_LT(std::get<0>(rests[0]), 200);
    for (const auto& rest : rests)
        EXPECT_TRUE(std::get<2>(rest));
    EXPECT_TRUE(TextsOf(score, 3).empty());

    // The piano pair is one file: the upper stave keeps its brace and
    // join, the lower one ends each system.
    LoadPart(score, session, PartPath("Score (Piano).SCV"));
    ASSERT_EQ(score.NStaves, 6);
    for (int s : {1, 3, 5}) {
        EXPECT_TRUE(score.Stave(s).brace && score.Stave(s).join) << s;
        EXPECT_FALSE(score.Stave(s + 1).brace || score.Stave(s + 1).join || score.Stave(s + 1).bthru) << s;
        EXPECT_EQ(XsOf(score, s + 1, otBarline), std::vector<int>{}) << s;
    }
    EXPECT_EQ(XsOf(score, 1, otBarline), (std::vector<int>{200, 300}));
    EXPECT_EQ(TextsOf(score, 1), (std::vector<std::string>{"Piano", "Allegro"}));
    EXPECT_EQ(TextsOf(score, 5), std::vector<std::string>{});   // system 3's top, the violin, has no Global text
}

// A page break after a system of the score is a page break after that
// system in every part, whichever stave of the system keeps it (the last).
TEST_F(PartScoreTest, APageBreakAfterASystemGoesIntoEveryPart)
{
    score.Stave(4).pagebreak = 1;   // after system 1, kept by its lowest stave
    ExtractEveryPart(true);

    struct Case {
        const char* file;
        std::vector<int> breaks;   // the part's page-break flag, stave by stave
    };
    const Case cases[] = {
        {"Score (Flute).SCV", {1, 0, 0}},
        {"Score (Vln 1-2 1).SCV", {1, 0, 0}},
        {"Score (Vln 1-2 2).SCV", {1, 0, 0}},
        {"Score (Piano).SCV", {0, 1, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_NO_FATAL_FAILURE(LoadPart(score, session, PartPath(c.file)));
        std::vector<int> breaks;
        for (int s = 1; s <= score.NStaves; ++s)
            breaks.push_back(score.Stave(s).pagebreak);
        EXPECT_EQ(breaks, c.breaks);
    }
}

// The staves of one part stay one system in every system of the part, also
// where the score has the upper one alone and the lower is filled in: else
// the filler would print and play as a system of its own after it.
TEST_F(PartScoreTest, APartsStavesStayOneSystemWhereOneIsFilledIn)
{
    score.Stave(7).join = 0;   // system 2 ends with the upper piano stave; the lower one stands alone
    ExtractEveryPart(false);

    LoadPart(score, session, PartPath("Score (Piano).SCV"));
    std::vector<int> joins;
    for (int s = 1; s <= score.NStaves; ++s)
        joins.push_back(score.Stave(s).join);
    EXPECT_EQ(joins, (std::vector<int>{1, 0, 1, 0, 1, 0, 1, 0}));
}

// A chord name standing high over the piano, above the violin's reach,
// keeps its distance to its stave in the piano part; the part's first stave
// comes down so that the name still stands where the score's first system
// begins, on the page, instead of above its top edge.
TEST_F(PartScoreTest, WhatStandsHighAboveALowerStaveStaysOnThePartsPage)
{
    TScoreObject& chord = FullText(3, "Gm7", false);
    chord.y = score.Stave(3).sy - 170;
    RecalcStaveExtents(score, score.Stave(3));
    const int top = score.Stave(1).miny;
    ASSERT_LT(chord.y - score.Stave(3).sy, top - score.Stave(1).sy);

    ASSERT_NO_FATAL_FAILURE(ExtractAndLoad("Score (Piano).SCV"));
    const TStave& upper = score.Stave(1);
    int found = 0;
    for (int i = 1; i <= upper.nobj; ++i) {
        const TScoreObject& o = upper.objects[i];
        if (o.typ == otFulltext && o.fulltext.fstr.str() == "Gm7") {
            ++found;
            EXPECT_EQ(o.y - upper.sy, -170);
            EXPECT_GE(int(o.y), top);
        }
        if (o.typ == otFulltext) {
            EXPECT_GE(int(o.y), top) << o.fulltext.fstr.str();
        }
    }
    EXPECT_EQ(found, 1);
    // The flute part, whose stave heads the score, stands where it did.
    LoadPart(score, session, PartPath("Score (Flute).SCV"));
    EXPECT_EQ(Val(score.Stave(1).sy), 100);
}

// Chord names typed high over the piano of a later system keep their
// distance to their stave in the piano part, and that system comes down far
// enough for them: they print below the system before, not among its notes.
TEST_F(PartScoreTest, WhatStandsHighAboveALaterSystemPrintsBelowTheSystemBefore)
{
    TScoreObject& chord = FullText(7, "Am", false);
    chord.y = score.Stave(7).sy - 120;
    RecalcStaveExtents(score, score.Stave(7));

    ASSERT_NO_FATAL_FAILURE(ExtractAndLoad("Score (Piano).SCV"));
    ASSERT_EQ(score.NStaves, 6);
    const TStave& upper = score.Stave(3);
    int found = 0;
    for (int i = 1; i <= upper.nobj; ++i) {
        const TScoreObject& o = upper.objects[i];
        if (o.typ != otFulltext || o.fulltext.fstr.str() != "Am")
            continue;
        ++found;
        EXPECT_EQ(o.y - upper.sy, -120);
        EXPECT_GT(int(Val(o.y)), Val(score.Stave(2).maxy)) << "among the notes of the system before";
    }
    EXPECT_EQ(found, 1);
}

// What the top stave of a later system carries into every part, a
// "D.C. al Fine" written high over its chord names, keeps its distance to
// the part's stave, and the part's system comes down far enough for it: it
// prints over its own system, not among the notes of the system before.
TEST_F(PartScoreTest, WhatTheTopStaveCarriesHighStaysOverItsOwnSystemInEveryPart)
{
    TScoreObject& words = FullText(5, "D.C. al Fine", false);
    words.y = score.Stave(5).sy - 120;
    RecalcStaveExtents(score, score.Stave(5));

    const struct {
        const char* file;
        int stave;   // the part's stave of system 2
    } cases[] = {{"Score (Piano).SCV", 3}, {"Score (Vln 1-2).SCV", 2}};
    ASSERT_NO_FATAL_FAILURE(ExtractAndLoad(cases[0].file));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_NO_FATAL_FAILURE(LoadPart(score, session, PartPath(c.file)));
        const TStave& own = score.Stave(c.stave);
        int found = 0;
        for (int i = 1; i <= own.nobj; ++i) {
            const TScoreObject& o = own.objects[i];
            if (o.typ != otFulltext || o.fulltext.fstr.str() != "D.C. al Fine")
                continue;
            ++found;
            EXPECT_EQ(Val(o.y) - Val(own.sy), -120);
            EXPECT_GT(Val(o.y), Val(score.Stave(c.stave - 1).maxy)) << "among the notes of the system before";
        }
        EXPECT_EQ(found, 1);
    }
}

// A tempo mark over the flute's second crotchet changes the tempo there in
// every part: in the violins' part too, whose minim is still sounding at
// that column (the part's next note comes a crotchet later).
TEST_F(PartScoreTest, ATempoMarkInsideAPartsNoteSoundsWhereTheScoreHasIt)
{
    TScoreObject& mark = Append(1, otTempo, 140);
    mark.tempo.tdur = durCrotchet;
    mark.tempo.tbpm = 50;
    ASSERT_NO_FATAL_FAILURE(ExtractEveryPart(false));
    for (const char* file : {"Score (Vln 1-2).SCV", "Score (Piano).SCV", "Score (Flute).SCV"}) {
        SCOPED_TRACE(file);
        ASSERT_NO_FATAL_FAILURE(LoadPart(score, session, PartPath(file)));
        const int top = score.Stave(1).nobj > 0 && SystemHoldsMusic(score, 1) ? 1 : 2;
        const StaveRange opening = GetStaveGroup(score, top);
        ASSERT_TRUE(BuildPerformance(score, session, PerformanceOptions::Neatening(opening.first, opening.last, 0)));
        std::vector<double> times;
        for (int i = 1; i <= PlayEventCount(); ++i)
            if (PlayEvents[std::size_t(i)].kind == pkTempo)
                times.push_back(PlayEvents[std::size_t(i)].startTime);
        EXPECT_EQ(times, std::vector<double>{1.0});
    }
}

// The stave standing in for the flute in system 3 carries what system 3's
// top stave holds for every part, though none of it is Global: its tempo
// mark, its second-time bar and number and its rehearsal letter; the
// violin's own "arco" stays behind.
TEST_F(PartScoreTest, AFillerStaveCarriesWhatEveryPartNeedsFromItsSystem)
{
    TScoreObject& tempo = Append(9, otTempo, 110);
    tempo.tempo.tdur = durCrotchet;
    tempo.tempo.tbpm = 80;
    ASSERT_TRUE(AddTimeBar(score, 9, 100, 200, 12, "Times New Roman", "2", tbSecondTime));
    FullText(9, "A", false).fulltext.fatt = 1u << tfBoxed;
    FullText(9, "arco", false);
    ASSERT_NO_FATAL_FAILURE(ExtractAndLoad("Score (Flute).SCV"));
    ASSERT_EQ(score.NStaves, 3);
    EXPECT_EQ(XsOf(score, 3, otTempo), std::vector<int>{110});
    std::vector<int> endings;
    for (int i = 1; i <= score.Stave(3).nobj; ++i)
        if (VoltaBracketX(score.Stave(3).objects[i]) >= 0)
            endings.push_back(VoltaBracketX(score.Stave(3).objects[i]));
    EXPECT_EQ(endings, std::vector<int>{102});
    std::vector<std::string> texts = TextsOf(score, 3);
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"2", "A"}));
}

// The rests of a filler stave are the score's whole-bar rests, whatever
// value the score gives them (here a minim rest): each lasts its bar, as
// the silent bars of the score do, and no longer than it.
TEST_F(PartScoreTest, AFillerStavesRestsAreTheScoresWholeBarRests)
{
    score.ScoreSettings.fullbarrest = durMinim;
    ExtractEveryPart(false);

    LoadPart(score, session, PartPath("Score (Flute).SCV"));
    ASSERT_EQ(score.NStaves, 3);
    int rests = 0;
    for (int i = 1; i <= score.Stave(3).nobj; ++i)
        if (const TScoreObject& o = score.Stave(3).objects[i]; o.typ == otNote) {
            EXPECT_TRUE(IsFullBarRest(score, o.note)) << "x " << o.x;
            ++rests;
        }
    EXPECT_EQ(rests, 3);
}

// A voice that comes in after the others in the score waits there without
// a rest of its own; alone in its part it would play at once, early. The
// part takes rests for the wait, at the score's column where it starts,
// unless another stave of the part keeps the time.
TEST_F(PartScoreTest, APartWaitsWithRestsWhereTheScoreHoldsItBack)
{
    struct Case {
        const char* name;
        std::vector<int> emptied;   // staves of system 1 losing their first crotchet
        bool barlineFirst;   // a bar line before the system's first notes
        const char* file;
        std::vector<std::pair<int, int>> rests;   // (x, value) on the part's first stave
    };
    const Case cases[] = {
        {"the flute comes in on the second beat", {1}, false, "Score (Flute).SCV", {{120, durCrotchet}}},
        {"the right hand waits while the left hand plays", {3}, false, "Score (Piano).SCV", {}},
        {"both hands wait", {3, 4}, false, "Score (Piano).SCV", {{120, durCrotchet}}},
        {"an empty bar before every stave's first notes", {}, true, "Score (Piano).SCV", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetScore(score);
        ResetSession(session);
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        BuildScore();
        for (int s : c.emptied)
            for (int i = 1; i <= score.Stave(s).nobj; ++i)
                if (TScoreObject& o = score.Stave(s).objects[i]; o.typ == otNote && o.x == 120)
                    o.typ = otNothing;
        if (c.barlineFirst) {
            // In x order: after the time signature, before the first notes.
            TStave& top = score.Stave(1);
            int at = 1;
            while (at <= top.nobj && top.objects[at].x < 100)
                ++at;
            for (int i = top.nobj; i >= at; --i)
                top.objects[i + 1] = top.objects[i];
            top.nobj = std::uint8_t(top.nobj + 1);
            top.objects[at] = TScoreObject{};
            top.objects[at].typ = otBarline;
            top.objects[at].x = 100;
            top.objects[at].y = top.sy;
        }
        ASSERT_NO_FATAL_FAILURE(ExtractEveryPart(false));
        ASSERT_NO_FATAL_FAILURE(LoadPart(score, session, PartPath(c.file)));
        std::vector<std::pair<int, int>> rests;   // before the second beat's column
        for (int i = 1; i <= score.Stave(1).nobj; ++i)
            if (const TScoreObject& o = score.Stave(1).objects[i]; o.typ == otNote && o.note.rest && o.x < 140)
                rests.emplace_back(Val(o.x), int(o.note.d));
        EXPECT_EQ(rests, c.rests);
    }
}

// A note typed just after the one before it (within the score's proximity)
// sounds in the score on the beat its stave's values give it, where every
// stave of the bar adds up; the part, timed alone by where its notes
// stand, has it stand on that beat's column, so that it does not sound
// with the note before it.
TEST_F(PartScoreTest, ANoteTypedCloseAfterAnotherSoundsOnItsOwnBeatInThePart)
{
    score.ScoreSettings.proximity = 4;
    for (int i = 1; i <= score.Stave(1).nobj; ++i)
        if (TScoreObject& o = score.Stave(1).objects[i]; o.typ == otNote && o.x == 160)
            o.x = 142;
    ExtractEveryPart(false);

    LoadPart(score, session, PartPath("Score (Flute).SCV"));
    PerformanceOptions o = PerformanceOptions::WholeScore(score, "", false);
    o.timingOnly = true;
    o.proximity = score.ScoreSettings.proximity;
    ASSERT_TRUE(BuildPerformance(score, session, o));
    std::vector<double> starts;   // of the first bar
    for (int k = 1; k <= PlayEventCount(); ++k)
        if (const TPlayEvent& e = PlayEvents[std::size_t(k)];
            e.kind == pkNote && e.stave == 1 && !e.repeatMarker && e.startTime < 4)
            starts.push_back(e.startTime);
    std::sort(starts.begin(), starts.end());
    EXPECT_EQ(starts, (std::vector<double>{0, 1, 2, 3}));
}

// A bar where the part rests while the others play stands empty on its
// stave in the score; in the part, alone on its system, an empty bar before
// the first bar line would be no bar at all and the music after it would
// come a bar early. That bar gets the score's whole-bar rest.
TEST_F(PartScoreTest, ThePartsEmptyOpeningBarGetsAWholeBarRest)
{
    // The piano rests in the first bar of system 2 and plays in the second.
    for (int s : {7, 8})
        for (int i = 1; i <= score.Stave(s).nobj; ++i)
            if (score.Stave(s).objects[i].typ == otNote)
                score.Stave(s).objects[i].typ = otNothing;
    Crotchets(7, 220);
    Crotchets(8, 220);
    ExtractEveryPart(false);

    LoadPart(score, session, PartPath("Score (Piano).SCV"));
    ASSERT_EQ(score.NStaves, 6);
    for (const int s : {1, 3}) {
        std::vector<int> rests;   // in the opening bar
        for (int i = 1; i <= score.Stave(s).nobj; ++i)
            if (const TScoreObject& o = score.Stave(s).objects[i]; o.typ == otNote && o.note.rest && o.x < 200) {
                EXPECT_TRUE(IsFullBarRest(score, o.note));
                rests.push_back(Val(o.x));
            }
        if (s == 1) {
            EXPECT_TRUE(rests.empty()) << "system 1 plays its first bar";
        } else {
            ASSERT_EQ(rests.size(), 1u);
            EXPECT_LT(rests[0], 200) << "system 2 rests in its first bar";
        }
        const std::vector<std::tuple<int, int, bool>> lower = NotesOf(score, s + 1);
        EXPECT_EQ(std::count_if(lower.begin(), lower.end(), [](const auto& n) { return !std::get<2>(n); }), 4)
            << "the lower stave shares the bars and keeps its notes";
    }
}

// Two bar lines close together with nothing between them on any stave make
// a bar the score plays as a bar of rest, of the time signature in force or
// of 4/4 where there is none. The piano, whose staves hold no bar lines of
// their own, waits there; its part takes the score's whole-bar rest in that
// bar on each stave, which plays there, and plays the bar after it where
// the score does.
TEST_F(PartScoreTest, AWaitOverAnEmptyNarrowBarRestsInsideThatBar)
{
    for (const bool timeSignatures : {true, false}) {
        SCOPED_TRACE(timeSignatures ? "in 4/4" : "without a time signature");
        ResetScore(score);
        ResetSession(session);
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        BuildScore();
        Barline(1, 205);
        PackStave(score, session, 1, true);
        for (int s = 1; s <= score.NStaves; ++s)
            for (int i = 1; i <= score.Stave(s).nobj; ++i)
                if (TScoreObject& o = score.Stave(s).objects[i];
                    (o.typ == otTimesig && !timeSignatures) || (s == 2 && o.typ == otNote && o.note.rest))
                    o.typ = otNothing;
        Crotchets(3, 220);
        Crotchets(4, 220);
        ASSERT_NO_FATAL_FAILURE(ExtractEveryPart(false));

        ASSERT_NO_FATAL_FAILURE(LoadPart(score, session, PartPath("Score (Piano).SCV")));
        for (int s : {1, 2})
            for (int i = 1; i <= score.Stave(s).nobj; ++i)
                if (const TScoreObject& o = score.Stave(s).objects[i]; o.typ == otNote && o.note.rest) {
                    EXPECT_TRUE(IsFullBarRest(score, o.note)) << "stave " << s << ", a rest at x " << Val(o.x);
                    EXPECT_GT(Val(o.x), 200) << "stave " << s;
                    EXPECT_LT(Val(o.x), 205) << "stave " << s;
                }
        PerformanceOptions o = PerformanceOptions::WholeScore(score, "", false);
        o.timingOnly = true;
        o.proximity = score.ScoreSettings.proximity;
        ASSERT_TRUE(BuildPerformance(score, session, o));
        for (int s : {1, 2}) {
            std::vector<double> starts;   // of the notes of the first system's stave
            for (int k = 1; k <= PlayEventCount(); ++k)
                if (const TPlayEvent& e = PlayEvents[std::size_t(k)];
                    e.kind == pkNote && e.stave == s && !e.repeatMarker && !e.note.rest)
                    starts.push_back(e.startTime);
            std::sort(starts.begin(), starts.end());
            EXPECT_EQ(starts, (std::vector<double>{0, 1, 2, 3, 8, 9, 10, 11})) << "stave " << s;
        }
    }
}

TEST_F(PartScoreTest, TwoVoicePartsSplitTheStaveAndKeepThePageTexts)
{
    RecordingMessageBoxes boxes;
    PartExtraction wizard(score, session, settings);
    wizard.SetTwoFileChoice(2, 1);
    wizard.folder = Folder();
    ASSERT_EQ(wizard.Run({}), StartResult::Finished);

    struct Case {
        const char* file;
        const char* partName;
        std::vector<std::tuple<int, int, bool>> notes;
    } cases[] = {
        {"Score (Vln 1-2 1).SCV", "Vln 1/2 1", {{120, 4, false}, {160, 3, false}, {180, 2, false}, {250, 0, true}}},
        {"Score (Vln 1-2 2).SCV", "Vln 1/2 2", {{120, 1, false}, {160, -3, false}, {180, 2, false}, {250, 0, true}}},
    };
    for (const Case& c : cases) {
        LoadPart(score, session, PartPath(c.file));
        ASSERT_EQ(score.NStaves, 3) << c.file;
        EXPECT_EQ(TextsOf(score, 0), std::vector<std::string>{"Header"}) << c.file;
        EXPECT_EQ(TextsOf(score, 1), (std::vector<std::string>{c.partName, "Allegro"})) << c.file;
        for (int s = 1; s <= 3; ++s)
            EXPECT_EQ(NotesOf(score, s), c.notes) << c.file << " stave " << s;
        EXPECT_EQ(XsOf(score, 1, otBarline), (std::vector<int>{200, 300})) << c.file;
        EXPECT_EQ(XsOf(score, 3, otBarline), (std::vector<int>{200, 300, 400})) << c.file;
        EXPECT_EQ(score.ScoreSettings.xtst, 2);
    }
}

TEST_F(PartScoreTest, AFailedWriteRestoresTheScoreAndStops)
{
    RecordingMessageBoxes boxes;
    PartExtraction wizard(score, session, settings);
    wizard.folder = (fs::path(Folder()) / "no such folder").string();
    std::vector<std::string> progress;
    const auto before = StaveBytes(score);
    EXPECT_EQ(wizard.Run([&](const std::string& line, int, int) { progress.push_back(line); }), StartResult::Stopped);
    EXPECT_EQ(progress.back(), "  ... failed");
    EXPECT_EQ(progress.size(), 3u);   // nothing after the first part
    ASSERT_EQ(boxes.texts(MessageKind::Error).size(), 1u);
    EXPECT_THAT(boxes.texts(MessageKind::Error)[0], HasSubstr("could not be saved as"));
    ASSERT_EQ(score.NStaves, 11);
    const auto after = StaveBytes(score);
    for (int s = 0; s <= 11; ++s)
        EXPECT_EQ(std::memcmp(before[std::size_t(s)].data(), after[std::size_t(s)].data(), offsetof(TStave, xt2)), 0)
            << "stave " << s;
    EXPECT_EQ(score.ScoreSettings.xtst, 1);
    EXPECT_EQ(FilesIn(Folder()), std::set<std::string>{});
}

TEST_F(PartScoreTest, OverwriteQuestionNoKeepsTheFileAbortStopsTheRun)
{
    const std::string flute = PartPath("Score (Flute).SCV");
    for (int answer : {int(mrNo), int(mrAbort)}) {
        for (const auto& entry : fs::directory_iterator(Folder()))
            fs::remove(entry.path());
        std::ofstream(flute) << "keep";
        RecordingMessageBoxes boxes;
        boxes.Answer(answer);
        PartExtraction wizard(score, session, settings);
        wizard.folder = Folder();
        const StartResult result = wizard.Run({});
        EXPECT_EQ(FileText(flute), "keep");
        EXPECT_THAT(boxes.texts()[0], HasSubstr("The file " + flute + " exists. Is it OK to overwrite it?"));
        if (answer == mrNo) {
            EXPECT_EQ(result, StartResult::Finished);
            EXPECT_EQ(FilesIn(Folder()).size(), 3u);
        } else {
            EXPECT_EQ(result, StartResult::Stopped);
            EXPECT_EQ(boxes.texts(MessageKind::Information),
                      std::vector<std::string>{"Part extraction aborted. No further files produced."});
            EXPECT_EQ(FilesIn(Folder()), std::set<std::string>{"Score (Flute).SCV"});
        }
        EXPECT_EQ(score.NStaves, 11);
    }
}

TEST_F(PartScoreTest, StartRefusesWhatTheNameReportForbidsAndAsksOfTheRest)
{
    RecordingMessageBoxes boxes;
    {
        // Two staves named Piano apart from each other in system 1.
        score.Stave(1).sname = "Piano";
        PartExtraction wizard(score, session, settings);
        wizard.folder = Folder();
        std::vector<std::string> lines;
        EXPECT_EQ(wizard.Start({}, lines), StartResult::Refused);
        EXPECT_EQ(wizard.NameCheckResult(), nrRepeatedName);
        EXPECT_EQ(boxes.texts(MessageKind::Error), std::vector<std::string>{LoadStr(3018)});
        EXPECT_FALSE(lines.empty());
        score.Stave(1).sname = "Flute";
    }
    boxes.clear();
    {
        // Characters made dashes are announced (Abort stops); nothing on
        // stave 1 that parts carry (no Global object, and the tempo word
        // made a title) asks again (No stops).
        PartExtraction wizard(score, session, settings);
        wizard.folder = Folder();
        std::vector<std::string> lines;
        boxes.Answer(mrAbort);
        EXPECT_EQ(wizard.Start({}, lines), StartResult::Declined);
        EXPECT_THAT(boxes.texts()[0], HasSubstr("found in the stave names:\r/\r"));
        for (int i = 1; i <= score.Stave(1).nobj; ++i) {
            TScoreObject& o = score.Stave(1).objects[i];
            o.set(oaGlobal, false);
            if (o.typ == otFulltext && o.fulltext.fstr.str() == "Allegro")
                o.fulltext.fstr = "Sonata";
        }
        boxes.Answer(mrOK).Answer(mrNo);
        EXPECT_EQ(wizard.Start({}, lines), StartResult::Declined);
        EXPECT_EQ(boxes.texts().back(), LoadStr(3020));
        EXPECT_EQ(FilesIn(Folder()), std::set<std::string>{});
    }
}

TEST_F(PartScoreTest, WithNextAcrossTwoNamesAsksAndRenamesTheLowerStave)
{
    RecordingMessageBoxes boxes;
    PartExtraction wizard(score, session, settings);
    wizard.folder = Folder();
    wizard.SetWithNextChoice(1, true);
    boxes.Answer(mrAbort);
    EXPECT_EQ(wizard.Run({}), StartResult::Stopped);
    EXPECT_EQ(score.Stave(2).sname.str(), "Vln 1/2");
    EXPECT_EQ(FilesIn(Folder()), std::set<std::string>{});
    boxes.Answer(mrOK);
    EXPECT_EQ(wizard.Run({}), StartResult::Finished);
    EXPECT_EQ(boxes.texts(MessageKind::Question)[1].substr(0, 50),
              "Making staves 1 and 2 have the same name, ie \"Flut");
    EXPECT_EQ(score.Stave(2).sname.str(), "Flute");
    EXPECT_EQ(FilesIn(Folder()), (std::set<std::string>{"Score (Flute).SCV", "Score (Piano).SCV"}));
}

TEST_F(PartScoreTest, CopiesBeyondTheObjectLimitAreReported)
{
    // The violin stave of system 2 is nearly full; the flute above it has
    // more Global lines than fit.
    while (score.Stave(6).nobj < 245)
        Append(6, otSymbol, 500).sy = 10;
    for (int k = 0; k < 8; ++k)
        Append(5, otLine, 400 + k).set(oaGlobal);
    RecordingMessageBoxes boxes;
    PartExtraction wizard(score, session, settings);
    wizard.folder = Folder();
    ASSERT_EQ(wizard.Run({}), StartResult::Finished);
    EXPECT_GT(wizard.Dropped(), 0);
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_THAT(boxes.texts()[0], HasSubstr("did not fit on the staves of the parts"));
    LoadPart(score, session, PartPath("Score (Vln 1-2).SCV"));
    EXPECT_LE(score.Stave(2).nobj, AddLimit);
}

// ---------------------------------------------------------------------------
// The stave-name report

class StaveNameReportTest : public ScoreTest {
protected:
    void TearDown() override
    {
        session.Window().SetModified(false);
        ScoreTest::TearDown();
    }
    // Systems of the given names, each joined within its system.
    void Systems(const std::vector<std::vector<std::string>>& systems)
    {
        std::vector<int> sizes;
        for (const auto& system : systems)
            sizes.push_back(int(system.size()));
        MakeSystemStaves(sizes, 20, 800);
        int s = 1;
        for (const auto& system : systems)
            for (const std::string& name : system)
                score.Stave(s++).sname = name;
    }
};

TEST_F(StaveNameReportTest, ResultsAndTheirLines)
{
    struct Case {
        const char* what;
        std::vector<std::vector<std::string>> systems;
        int result;
        std::vector<std::string> lines;
    } cases[] = {
        {"perfect",
         {{"Oboe", "Horn"}, {"Oboe", "Horn"}},
         nrPerfect,
         {"The stave names used are:", "Oboe", "Horn", "", "",
          "No problems. All systems are the same size and all the staves are in the correct order. Perfect!"}},
        {"differing sizes",
         {{"Oboe", "Horn"}, {"Horn"}},
         nrClear,
         {"The stave names used are:", "Oboe", "Horn", "", "",
          "No problems. While systems are differing sizes, system 1 contains all parts and all stave names are "
          "recognised. Clear to proceed!"}},
        {"first not largest",
         {{"A", "B", "C", "D"}, {"A", "B", "C", "D", "E"}},
         nrFirstNotLargest,
         {"ERROR: System 1 MUST have the largest number of staves and contain staves whose \"names\" will define "
          "which other staves are going to take part in the part extraction process and name them.",
          "", "Before part extraction you MUST add to the first system the staves which are used in all the later "
              "systems."}},
        {"repeated apart",
         {{"Violin", "Viola", "Violin"}},
         nrRepeatedName,
         {"The stave names used are:", "Violin", "Viola", "Violin", "",
          "Problem. There are duplicate stave names in at least one system. Details follow. DO NOT extract parts.",
          "ERROR: repeated name in unbraced stave at stave 3:Violin", ""}},
        {"out of order",
         {{"Oboe", "Flute"}, {"Flute", "Oboe"}},
         nrOutOfOrder,
         {"The stave names used are:", "Oboe", "Flute", "",
          "WARNING: Stave 4 (\"Oboe\") is out of order compared to system 1.",
          "WARNING. Staves are not in the same order in each system. But there is enough information to proceed "
          "if you wish.",
          ""}},
        {"unknown name",
         {{"Oboe", "Flute"}, {"Cello"}},
         nrClear,
         {"The stave names used are:", "Oboe", "Flute", "Cello", "",
          "WARNING: Stave 3 (named \"Cello\") does not appear as a Stave name in the first system.", "",
          "No problems. While systems are differing sizes, system 1 contains all parts and all stave names are "
          "recognised. Clear to proceed!"}},
        {"unnamed",
         {{"", " "}, {"", ""}},
         nrUnnamed,
         {"The stave names used are:", "Stave 1", "Stave 2", "", "WARNING: Some or all staves have not been named.",
          "", "But since all the systems are the same size then you can proceed to extract the parts if you wish."}},
    };
    for (const Case& c : cases) {
        FreshScore();
        Systems(c.systems);
        std::vector<std::string> lines;
        EXPECT_EQ(StaveNameReport(score, session, 1, score.NStaves, lines), c.result) << c.what;
        EXPECT_EQ(lines, c.lines) << c.what;
    }
}

TEST_F(StaveNameReportTest, NamesRepeatedOnConnectedStavesAreCounted)
{
    for (int systems : {12, 1}) {
        FreshScore();
        Systems(std::vector<std::vector<std::string>>(std::size_t(systems), {"Piano", "Piano"}));
        for (int s = 1; s <= score.NStaves; s += 2)
            score.Stave(s).brace = 1;
        std::vector<std::string> lines;
        EXPECT_EQ(StaveNameReport(score, session, 1, score.NStaves, lines), nrRepeatedConnected);
        const std::string count = systems == 12 ? "12 occurrences " : "1 occurrence ";
        EXPECT_THAT(lines, Contains("WARNING: stave name \"Piano\" is repeated on " + count
                                    + "but refers in each case to connected staves."));
    }
}

TEST_F(StaveNameReportTest, UnnamedStavesGetTheirPlaceInTheirSystemInTheUsersWording)
{
    session.Window().ownOptions.Terminology = 1;
    Systems({{"", "Horn", ""}, {"", "Horn", " "}});
    std::vector<std::string> lines;
    NameReportSizes sizes;
    StaveNameReport(score, session, 1, score.NStaves, lines, &sizes);
    const std::vector<std::string> names = {"Staff 1", "Horn", "Staff 3", "Staff 1", "Horn", "Staff 3"};
    for (int s = 1; s <= 6; ++s)
        EXPECT_EQ(score.Stave(s).sname.str(), names[std::size_t(s - 1)]);
    EXPECT_TRUE(session.Window().Modified());
    EXPECT_EQ(sizes.largest, 3);
    EXPECT_EQ(sizes.smallest, 3);
    EXPECT_EQ(sizes.first, 3);
    EXPECT_EQ(lines[0], "The staff names used are:");
}

TEST_F(StaveNameReportTest, BadCharactersOfTheSystemAreListedInCodeOrder)
{
    Systems({{"Vln 1:2", "Vla/Vc", "Horn"}, {"Oboe?"}});
    std::vector<std::string> lines;
    const ByteSet bad = StaveNameBadCharacters(score, 2, &lines);
    EXPECT_EQ(CharacterList(bad, ""), "/:");
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "ILLEGAL CHARACTER WARNING");
    EXPECT_EQ(lines[3], "  /  :");
    lines.clear();
    EXPECT_EQ(CharacterList(StaveNameBadCharacters(score, 4, &lines), ""), "?");
    score.Stave(4).sname = "Oboe";
    lines.clear();
    EXPECT_TRUE(StaveNameBadCharacters(score, 4, &lines).empty());
    EXPECT_TRUE(lines.empty());
}

TEST_F(StaveNameReportTest, GlobalObjectsThatPartsCarry)
{
    MakeStaves(1);
    EXPECT_FALSE(StaveHasGlobalObject(score.Stave(1)));
    Append(1, otNote).set(oaGlobal);   // a note is never carried
    EXPECT_FALSE(StaveHasGlobalObject(score.Stave(1)));
    Append(1, otPageText).piece.tatt = 1u << tfGlobal;
    EXPECT_TRUE(StaveHasGlobalObject(score.Stave(1)));
    FreshScore();
    MakeStaves(1);
    Append(1, otTempo).set(oaGlobal);
    EXPECT_TRUE(StaveHasGlobalObject(score.Stave(1)));
}

// Besides Global objects, parts carry from a system's top stave whatever
// tells the players how the music goes, however it was placed.
TEST_F(StaveNameReportTest, WhatTellsHowTheMusicGoesIsCarriedWithoutGlobal)
{
    struct Case {
        const char* what;
        std::function<void(TScoreObject&)> make;
        bool carried;
    };
    const auto text = [](const char* words, std::uint8_t role = 0, std::uint8_t flags = 0) {
        return [=](TScoreObject& o) {
            o.typ = otFulltext;
            o.fulltext.fstr = words;
            o.fulltext.fatt = flags;
            o.role = role;
        };
    };
    const auto line = [](int wend, int legdir, int ltyp) {
        return [=](TScoreObject& o) {
            o.typ = otLine;
            o.line.relx = 80;
            o.line.wend = std::uint8_t(wend);
            o.line.legdir = std::uint8_t(legdir);
            o.line.ltyp = std::uint8_t(ltyp);
        };
    };
    const Case cases[] = {
        {"a tempo mark", [](TScoreObject& o) { o.typ = otTempo; }, true},
        {"a first-time bar", line(6, 1, 0), true},
        {"a second-time bar", line(2, 1, 0), true},
        {"a dashed line with a leg", line(6, 1, 1), false},
        {"a line without legs", line(0, 0, 0), false},
        {"an ending's number", text("1", trRepeatNum), true},
        {"a text given the music flow role", text("to bar 12", trMusicFlow), true},
        {"a tempo word", text("Allegro"), true},
        {"D.C. al Fine", text("D.C. al Fine"), true},
        {"D. S. al Coda", text("D. S. al Coda"), true},
        {"Fine", text("fine"), true},
        {"To Coda", text("To Coda"), true},
        {"a boxed rehearsal letter", text("B", 0, 1u << tfBoxed), true},
        {"pizz.", text("pizz."), false},
        {"a chord name", text("Dmaj7"), false},
        {"a continuation piece of a boxed text", text("B", 0, (1u << tfBoxed) | ContinuationFlag), false},
        {"a hairpin", [](TScoreObject& o) { o.typ = otHairpin; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshScore();
        MakeStaves(1);
        TScoreObject& o = Append(1, otNothing, 100);
        c.make(o);
        EXPECT_EQ(CarriedIntoParts(o), c.carried);
        EXPECT_EQ(StaveHasGlobalObject(score.Stave(1)), c.carried);
    }
}
