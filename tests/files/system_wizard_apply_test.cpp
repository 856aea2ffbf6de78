/*
 * Tests what the system wizard does to a score once the user has left its dialog: replacing the
 * current system, changing start clefs, appending a system, saving one, and refusing when staves
 * run out. The fixture lays out a small score, and a callback fills in the wizard in place of the
 * dialog. Message boxes, the file chooser and the window are test doubles that record requests and
 * give scripted answers. Most checks compare a byte snapshot of the staves taken before a command
 * with one taken after undo, refusal or saving, so the snapshot must come after the layout is
 * finished.
 */
#include "files/system_wizard_apply.h"

#include "files/save_test_doubles.h"
#include "layout/pagination.h"
#include "layout/stave_structure.h"
#include "model/frame.h"
#include "model/groups.h"
#include "model/notes_fixture.h"
#include "model/primitives.h"
#include "model/recording_boxes.h"
#include "model/score_window.h"
#include "model/stave_bytes.h"
#include "model/symbols.h"
#include "model/undo_ring.h"
#include "platform/paths.h"
#include "support/field_value.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Given to the window as its page height and to the direct PaginateSystems calls alike. Pagination
// after an undo must work to the same page as the first layout, or the byte comparisons would fail
// on stave positions alone.
constexpr int PageLength = 1000;

// Fields other than the name and clef keep the defaults of TStaveDefinition. With ckNone no start
// clef is asked for, so a stave appended from such a definition has no objects.
TStaveDefinition Definition(const std::string& name, std::uint8_t clef = ckNone)
{
    TStaveDefinition d;
    d.name = name;
    d.clef = clef;
    return d;
}

class SystemWizardApply : public NotesTest {
protected:
    // The frame and the chooser are registered by address, so they must be members that live as
    // long as the test, and TearDown has to take them out again.
    void SetUp() override
    {
        NotesTest::SetUp();
        window_.SetPageImageSize(800, PageLength);
        SetFrame(&frame_);
        SetFileNameChooser(&chooser_);
        // The largest value, so that the depth setting does not get in the way of the undo checks.
        UndoDepth = INT32_MAX;
        UndoOpen();
        session.CurStave = 1;
        folder_ = fs::path(platform::DataFolder()) / "system_wizard_apply_test";
        fs::create_directories(folder_);
    }
    void TearDown() override
    {
        // The undo ring and the registered pointers go before the base class is torn down. The
        // error code passed to remove_all keeps a file system failure from throwing out of
        // TearDown.
        UndoClose();
        SetFileNameChooser(nullptr);
        SetFrame(nullptr);
        std::error_code ec;
        fs::remove_all(folder_, ec);
        NotesTest::TearDown();
    }

    // Systems of the given sizes, staves 100 pixels apart and systems 150,
    // named as given (in order), each system's first stave with a bar line.
    void MakeScore(const std::vector<int>& sizes, const std::vector<std::string>& names = {})
    {
        MakeSystemStaves(sizes, 10, 700);
        // Sizes {4, 2} give staves at 100, 200, 300 and 400, then 550 and 650: the last stave of a
        // system has join 0, so the wider step follows it.
        int y = 100;
        for (int n = 1; n <= score.NStaves; ++n) {
            TStave& s = score.Stave(n);
            s.sy = y;
            s.miny = y - 38;
            s.maxy = y + 25;
            y += s.join ? 100 : 150;
            // There may be fewer names than staves; the staves left over are not given one. Staves
            // count from 1 and names from 0.
            if (std::size_t(n) <= names.size())
                s.sname = names[std::size_t(n - 1)];
            // A stave starts a system when the one before it is not joined to it. Testing n == 1
            // first means stave 0 is not consulted.
            if (n == 1 || !score.Stave(n - 1).join)
                AddBar(n, 300);
            AddNote(n, 200, 0);
        }
        // A second pass, so that each stave is refreshed only after the whole score has its
        // positions, names and objects. Pagination comes last.
        for (int n = 1; n <= score.NStaves; ++n)
            StaveRefresh(score, session, n);
        PaginateSystems(score, session, PageLength);
    }

    // The wizard as the user leaves it: these definitions and this choice.
    static WizardShower Choose(std::vector<TStaveDefinition> definitions, int result,
                               WizardSource source = WizardSource::CurrentSystem)
    {
        // Captures by value, because the returned callback runs after the parameters of Choose are
        // gone. It sets the stave count before it puts in the definitions, which the wizard
        // numbers from 1.
        return [=](SystemWizard& wizard) {
            wizard.SetStaveCount(int(definitions.size()));
            for (std::size_t k = 0; k < definitions.size(); ++k)
                wizard.PutDefinition(int(k) + 1, definitions[k]);
            wizard.source = source;
            wizard.result = result;
        };
    }

    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (int n = 1; n <= score.NStaves; ++n)
            names.push_back(score.Stave(n).sname.str());
        return names;
    }
    // A joined stave shows 1 and the last stave of each system 0, so systems of 4 and 1 read 1, 1,
    // 1, 0, 0.
    std::vector<int> Joins()
    {
        std::vector<int> joins;
        for (int n = 1; n <= score.NStaves; ++n)
            joins.push_back(score.Stave(n).join);
        return joins;
    }

    // UndoStep brings back the staves. Only when that changes their number are the systems
    // paginated again, since the others then have to move; a replacement with as many staves skips
    // this.
    void UndoAsTheWindowDoes()
    {
        const int before = score.NStaves;
        int stave = 0;
        bool restored = false;
        UndoStep(score, session, stave, restored, true, {});
        if (score.NStaves != before)
            PaginateSystems(score, session, session.Window().PageImageHeight());
    }

    // Supplies the transaction for commands that expect one from their caller. A command that
    // returns false has its transaction cancelled, after which the tests demand unchanged staves
    // and an empty undo ring.
    bool Run(const std::function<bool(EditTransaction&)>& command)
    {
        EditTransaction edit(score, session, UndoScope::None());
        const bool done = command(edit);
        if (!done)
            edit.Cancel();
        return done;
    }

    RecordingMessageBoxes boxes_;
    RepaintRecorder window_{session};
    FrameServices frame_;
    // Its answer is the path the save dialog returns, an empty one standing for a cancelled
    // dialog. Its requests show whether the dialog was opened at all.
    scorefile_test::ScriptedChooser chooser_;
    fs::path folder_;
    FrameSettings settings_;   // the frame's settings the saves go by
};

// ---------------------------------------------------------------------------
// Replacing the current system

TEST_F(SystemWizardApply, ASystemOfAsManyStavesTakesTheDefinitionsFieldByFieldAndUndoesByteForByte)
{
    MakeScore({4, 2}, {"Flute", "Oboe", "Horn", "Tuba"});
    std::vector<TStaveDefinition> wanted(4);
    // The values go in by position, in the order TStaveDefinition declares its fields. Several
    // neighbours are of type bool, so reordering that struct could change their meaning here
    // without a compile error.
    wanted[0] = {"Clarinet in Bb", false, false, true, true, false, true, ckTreble, false, -2, 72, 72, 5};
    wanted[1] = {"Horn in F", false, false, true, false, true, false, ckTreble, true, -7, 61, 62, 5};
    wanted[2] = {"Piano", true, true, false, false, true, false, ckTreble, false, 0, 1, 1, 5};
    wanted[3] = {"Piano left", false, false, false, false, false, false, ckBass, false, 0, 1, 1, 5};
    const auto before = StaveBytes(score);
    // The current stave is the second, yet the checks begin at stave 1: the command has to find
    // the start of the system that holds it.
    session.CurStave = 2;
    ASSERT_TRUE(RunSystemWizard(score, session, settings_, 2, Choose(wanted, wrReplace)));
    ASSERT_EQ(score.NStaves, 6);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k + 1);
        const TStave& s = score.Stave(k + 1);
        const TStaveDefinition& d = wanted[std::size_t(k)];
        EXPECT_EQ(s.sname.str(), d.name);
        EXPECT_EQ(s.brace, d.brace);
        EXPECT_EQ(s.sqbrace, d.squareBrace);
        EXPECT_EQ(s.bracket, d.bracket);
        EXPECT_EQ(s.brackdown, d.bracketToNext);
        EXPECT_EQ(s.bthru, d.barlinesThrough);
        EXPECT_EQ(s.showbn, d.barNumbers);
        EXPECT_EQ(s.xpose, d.transposition);
        EXPECT_EQ(s.midiU, d.patchUp);
        EXPECT_EQ(s.midiD, d.patchDown);
        EXPECT_EQ(s.lines, d.lines);
        EXPECT_EQ(s.join, k < 3);
        // A start clef, ahead of the note: the staves had none.
        ASSERT_GE(s.nobj, 2);
        // Objects count from 1. The ASSERT above stops the test before this index could refer to
        // an object the stave does not have.
        const TScoreObject& clef = s.objects[1];
        EXPECT_EQ(clef.typ, otClef);
        EXPECT_EQ(clef.clef.clef, d.clef);
        EXPECT_EQ(bool(clef.clef.oct8dn), d.clefOctave);
        EXPECT_EQ(clef.sy, ClefCode(clef.clef));
        EXPECT_EQ(Val(clef.x), s.minx + 25);
    }
    EXPECT_TRUE(window_.Modified());
    UndoAsTheWindowDoes();
    EXPECT_EQ(StaveBytes(score), before);
}

// When the counts differ, staves are paired by name. Survivors keep the score's order, not the
// wizard's: asking for Violin, Flute leaves Flute, Violin. The system that follows must stay as it
// was in every case.
TEST_F(SystemWizardApply, StavesMatchedByNameComeAndGoOnlyWhenTheUserAgrees)
{
    struct Case {
        const char* name;
        std::vector<int> systems;
        std::vector<std::string> staves;
        std::vector<std::string> wizard;
        int answer;                          // to the one question, 0: none asked
        std::vector<std::string> messages;   // as the boxes show them
        std::vector<std::string> names;      // afterwards
        std::vector<int> joins;
    };
    // The number is part of the expected text: four staves, of which two names are wanted, leave
    // two to delete. The refused case spells one name "violin " and must get the same count, so
    // letter case and a trailing space make no difference.
    const std::string fewer2 =
        "On the basis of the matching of stave names, 2 staves will be deleted in constructing this system.\n\n"
        "Is this OK?";
    const std::string without =
        "There are one or more staves in the source file which do not have names in the Wizard system (ie "
        "\"Flute\", \"<no name>\").\n\nShall I just delete these?\n\nSelect Yes to override them, or No to abort and "
        "keep these staves and contents.";
    const std::vector<Case> cases = {
        {"fewer staves, agreed",
         {4, 1},
         {"Flute", "Oboe", "Violin", "Cello", "Solo"},
         {"Violin", "Flute"},
         mrYes,
         {fewer2},
         {"Flute", "Violin", "Solo"},
         {1, 0, 0}},
        {"fewer staves, refused",
         {4, 1},
         {"Flute", "Oboe", "Violin", "Cello", "Solo"},
         {"violin ", "Flute"},
         mrNo,
         {fewer2, "Change aborted."},
         {"Flute", "Oboe", "Violin", "Cello", "Solo"},
         {1, 1, 1, 0, 0}},
        {"fewer staves, none of them named",
         {3},
         {"Flute", "Oboe", "Horn"},
         {"Harp", "Lute"},
         0,
         {"No changes can be made because there are no stave names in the selected stave which have the same "
          "name as staves given in the system wizard."},
         {"Flute", "Oboe", "Horn"},
         {1, 1, 0}},
        {"more staves, every one named",
         {2, 1},
         {"Flute", "Cello", "Solo"},
         {"Flute", "Oboe", "Cello", "Bass"},
         0,
         {},
         {"Flute", "Oboe", "Cello", "Bass", "Solo"},
         {1, 1, 1, 0, 0}},
        {"more staves, some unnamed, agreed",
         {2},
         {"Flute", ""},
         {"A", "B", "C"},
         mrYes,
         {without},
         {"A", "B", "C"},
         {1, 1, 0}},
        {"more staves, some unnamed, refused", {2}, {"Flute", ""}, {"A", "B", "C"}, mrNo, {without}, {"Flute", ""},
         {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new score and a newly opened undo ring, because a refused case must end
        // with an UndoCount of 0.
        FreshScore();
        UndoOpen();
        MakeScore(c.systems, c.staves);
        // Cleared after the score is built, so that the flag compared below can come only from the
        // wizard command.
        window_.SetModified(false);
        boxes_.clear();
        if (c.answer)
            boxes_.Answer(c.answer);
        std::vector<TStaveDefinition> wizard;
        for (const std::string& name : c.wizard)
            wizard.push_back(Definition(name));
        const auto before = StaveBytes(score);
        session.CurStave = 1;
        const bool changed = RunSystemWizard(score, session, settings_, 1, Choose(wizard, wrReplace));
        // The whole list is compared, in order, so a refusal must show both the question and the
        // "Change aborted." that follows it, and a case without a question must show no box it
        // does not list.
        EXPECT_EQ(boxes_.texts(), c.messages);
        EXPECT_EQ(Names(), c.names);
        EXPECT_EQ(Joins(), c.joins);
        EXPECT_EQ(window_.Modified(), changed);
        // The system keeps its bar line on its first stave.
        EXPECT_EQ(score.Stave(1).objects[1].typ == otBarline || score.Stave(1).objects[2].typ == otBarline, true);
        if (!changed) {
            EXPECT_EQ(StaveBytes(score), before);
            EXPECT_EQ(UndoCount, 0);
            continue;
        }
        UndoAsTheWindowDoes();
        EXPECT_EQ(StaveBytes(score), before);
    }
}

TEST_F(SystemWizardApply, AStartClefChangesWhenTheUserAgreesAndIsAddedWhereThereIsNone)
{
    struct Case {
        const char* name;
        int clef;            // the stave's clef before its note; -1 none
        bool clefOctave;
        std::uint8_t wanted;
        bool wantedOctave;
        int answer;          // 0: nothing asked
        std::vector<std::pair<int, bool>> clefs;   // kind and octave mark, in order
    };
    // A question comes up when the existing clef differs in kind or in octave mark. Refusing keeps
    // the old clef and puts the wanted one after it, giving treble, then bass. A mark asked for on
    // a bass clef is dropped, so bass against bass counts as no difference and asks nothing.
    const Case cases[] = {
        {"treble to bass, agreed", ckTreble, false, ckBass, false, mrYes, {{ckBass, false}}},
        {"treble to bass, refused: one more goes in", ckTreble, false, ckBass, false, mrNo,
         {{ckTreble, false}, {ckBass, false}}},
        {"no clef before the note", -1, false, ckBass, false, 0, {{ckBass, false}}},
        {"the clef already", ckAlto, false, ckAlto, false, 0, {{ckAlto, false}}},
        {"treble gains its octave mark", ckTreble, false, ckTreble, true, mrYes, {{ckTreble, true}}},
        {"an octave mark only on a treble", ckBass, false, ckBass, true, 0, {{ckBass, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScore();
        MakeOneStave(100, 10, 700);
        score.Stave(1).sname = "Viola";
        if (c.clef >= 0) {
            TScoreObject& o = score.Stave(1).objects[AddClef(1, 30, c.clef)];
            o.clef.oct8dn = c.clefOctave;
            // The octave mark was set after AddClef had made the object, so sy is worked out again
            // from the finished clef.
            o.sy = ClefCode(o.clef);
        }
        AddNote(1, 200, 0);
        boxes_.clear();
        if (c.answer)
            boxes_.Answer(c.answer);
        TStaveDefinition d = Definition("Viola", c.wanted);
        d.clefOctave = c.wantedOctave;
        // Called directly on one stave, with no transaction and no undo check, which is why this
        // test does not reopen the ring.
        ApplyWizardStave(score, session, d, 1);
        EXPECT_EQ(boxes_.texts().size(), c.answer ? 1u : 0u);
        if (c.answer && c.clef == ckTreble && c.wanted == ckBass) {
            EXPECT_EQ(boxes_.texts().at(0),
                      "The stave named 'Viola' has a clef which you have asked to be changed from Treble to Bass. "
                      "Please confirm.\n\nNote that any subsequent notes would NOT be changed.");
        }
        std::vector<std::pair<int, bool>> clefs;
        for (int i = 1; i <= score.Stave(1).nobj; ++i) {
            const TScoreObject& o = score.Stave(1).objects[i];
            if (o.typ != otClef)
                continue;
            clefs.emplace_back(o.clef.clef, bool(o.clef.oct8dn));
            EXPECT_EQ(o.sy, ClefCode(o.clef));
            // The position is checked only for a clef added to a stave that had none before its
            // note.
            if (c.clef < 0) {
                EXPECT_EQ(Val(o.x), score.Stave(1).minx + 25);
            }
        }
        EXPECT_EQ(clefs, c.clefs);
    }
}

// ---------------------------------------------------------------------------
// Appending

TEST_F(SystemWizardApply, AnAppendedSystemIsSpacedAsTheLastSystemAndUndoesByteForByte)
{
    struct Case {
        const char* name;
        std::vector<int> systems;
        int lastGap;                  // between the last system's last two staves, 0 to keep 100
        int staves;                   // in the wizard
        std::vector<int> gaps;        // between the new staves
    };
    // In the first case the last system has gaps of 100 and 120, and the new one repeats them. In
    // the second, two staves 100 apart are followed by three staves 50 apart, spanning the same
    // 100.
    const Case cases[] = {
        {"as many staves: stave for stave", {1, 3}, 120, 3, {100, 120}},
        {"more staves: the even gap", {2}, 0, 3, {50, 50}},
        {"after a single stave: the wizard's own gap", {2, 1}, 0, 2, {50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshScore();
        UndoOpen();
        MakeScore(c.systems);
        // MakeScore has already paginated with gaps of 100. The moved stave therefore needs its
        // extent set again, with the same offsets of 38 and 25, and the score a new pagination
        // before the snapshot.
        if (c.lastGap) {
            score.Stave(score.NStaves).sy = score.Stave(score.NStaves - 1).sy + c.lastGap;
            score.Stave(score.NStaves).miny = score.Stave(score.NStaves).sy - 38;
            score.Stave(score.NStaves).maxy = score.Stave(score.NStaves).sy + 25;
            PaginateSystems(score, session, PageLength);
        }
        const auto before = StaveBytes(score);
        const int m = score.NStaves;
        std::vector<TStaveDefinition> wizard;
        for (int k = 1; k <= c.staves; ++k)
            wizard.push_back(Definition("New " + std::to_string(k), k == 1 ? ckTreble : ckNone));
        ASSERT_TRUE(RunSystemWizard(score, session, settings_, 1, Choose(wizard, wrAppend, WizardSource::EmptySystem)));
        ASSERT_EQ(score.NStaves, m + c.staves);
        // Pagination moves the new system as a whole.
        for (std::size_t k = 0; k < c.gaps.size(); ++k)
            EXPECT_EQ(score.Stave(m + 2 + int(k)).sy - score.Stave(m + 1 + int(k)).sy, c.gaps[k]) << k;
        for (int k = 1; k <= c.staves; ++k) {
            const TStave& s = score.Stave(m + k);
            EXPECT_EQ(s.sname.str(), "New " + std::to_string(k));
            EXPECT_EQ(s.join, k < c.staves);
            // The new staves take their left and right edges from stave m, the last one before the
            // append.
            EXPECT_EQ(Val(s.minx), Val(score.Stave(m).minx));
            EXPECT_EQ(Val(s.maxx), Val(score.Stave(m).maxx));
        }
        const TStave& first = score.Stave(m + 1);
        ASSERT_EQ(first.nobj, 1);
        EXPECT_EQ(first.objects[1].clef.clef, ckTreble);
        // The distance is 20 on an empty new stave, against the 25 used when a clef goes in ahead
        // of existing notes.
        EXPECT_EQ(Val(first.objects[1].x), first.minx + 20);
        EXPECT_EQ(first.objects[1].sy, ClefCode(first.objects[1].clef));
        EXPECT_EQ(score.Stave(m + 2).nobj, 0);
        UndoAsTheWindowDoes();
        EXPECT_EQ(StaveBytes(score), before);
    }
}

// ---------------------------------------------------------------------------
// The limit of staves

TEST_F(SystemWizardApply, NoSystemIsAppliedOrCopiedThatCouldPassTheStaveLimit)
{
    MakeScore({2, 1}, {"Flute", "Oboe", "Solo"});
    const auto before = StaveBytes(score);
    SystemWizard wizard(0);
    wizard.SetStaveCount(2);
    wizard.PutDefinition(1, Definition("Flute"));
    wizard.PutDefinition(2, Definition("Oboe"));
    struct Case {
        const char* name;
        std::function<bool()> command;
    };
    // Replacing two staves by two of the same names would add none, but it is refused as well: the
    // check goes by the present count plus the wizard's, here MaxStaves - 1 + 2.
    const std::vector<Case> cases = {
        {"replace", [&] { return Run([&](EditTransaction& e) { return MatchWizardStaves(score, session, e, wizard) != SystemMatch::Unchanged; }); }},
        {"append", [&] { return Run([&](EditTransaction& e) { return AppendWizardSystem(score, e, wizard); }); }},
        {"save", [&] { return SaveWizardSystem(score, session, settings_, wizard, false); }},
        {"duplicate", [&] { return Run([&](EditTransaction& e) { return DuplicateSystem(score, session, e, 1, 2, false); }); }},
    };
    // A usable path is ready, so a save that fails here fails because of the limit. That no
    // request is recorded shows the check comes before the dialog.
    chooser_.answer = (folder_ / "never.scv").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes_.clear();
        // Two staves more than the score has would pass the limit.
        score.NStaves = std::uint16_t(MaxStaves - 1);
        const bool done = c.command();
        // Only the count was raised; there are still three real staves. It must be put back before
        // StaveBytes goes over the score.
        score.NStaves = 3;
        EXPECT_FALSE(done);
        EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{"Not enough staves available to complete this operation."}));
        EXPECT_EQ(StaveBytes(score), before);
        EXPECT_EQ(UndoCount, 0);
    }
    EXPECT_TRUE(chooser_.requests.empty());
    // At the limit itself the system goes in.
    score.NStaves = std::uint16_t(MaxStaves - 2);
    session.CurStave = 1;
    // MaxStaves - 2 and the wizard's two make exactly MaxStaves, which is still allowed.
    EXPECT_TRUE(Run([&](EditTransaction& e) { return MatchWizardStaves(score, session, e, wizard) != SystemMatch::Unchanged; }));
    score.NStaves = 3;
}

// ---------------------------------------------------------------------------
// Saving

TEST_F(SystemWizardApply, SavingLeavesTheScoreAsItWasWhateverBecomesOfTheSave)
{
    MakeScore({2, 1}, {"Flute", "Oboe", "Solo"});
    const auto before = StaveBytes(score);
    // Stave 3 lies outside the first system, so a save that left the current stave at 1 would be
    // noticed.
    session.CurStave = 3;
    SystemWizard wizard(0);
    wizard.SetStaveCount(3);
    for (int k = 1; k <= 3; ++k)
        wizard.PutDefinition(k, Definition("Voice " + std::to_string(k), ckTreble));
    struct Case {
        const char* name;
        bool asTemplate;
        std::string file;    // "": the dialog is cancelled
        bool failWrite;
        bool written;
    };
    const std::vector<Case> cases = {
        {"score written", false, "voices.scv", false, true},
        {"template written", true, "voices.SVT", false, true},
        {"dialog cancelled", false, "", false, false},
        {"score write fails", false, "full.scv", true, false},
        {"template write fails", true, "full.SVT", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes_.clear();
        const fs::path file = folder_ / c.file;
        chooser_.answer = c.file.empty() ? std::string() : file.string();
        // Saving a template also asks for a description, so that answer is queued beforehand,
        // including for the write that is going to fail.
        if (c.asTemplate && !c.file.empty())
            boxes_.AnswerText("Four voices");   // its description
        bool written = false;
        if (c.failWrite) {
            // The limit stands in a block of its own, so that it ends with this save and does not
            // hamper the next case.
            FileSizeLimit limit(200);
            written = SaveWizardSystem(score, session, settings_, wizard, c.asTemplate);
        } else {
            written = SaveWizardSystem(score, session, settings_, wizard, c.asTemplate);
        }
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(score.NStaves, 3);
        EXPECT_EQ(StaveBytes(score), before);
        EXPECT_EQ(session.CurStave, 3);
        EXPECT_EQ(UndoCount, 0);
        EXPECT_FALSE(window_.Modified());
        if (c.written) {
            EXPECT_GT(fs::file_size(file), 0u);
        } else if (!c.file.empty()) {
            // A failed write must show the user some message, whatever its wording. Cancelling the
            // dialog is exempt, since nothing went wrong there.
            EXPECT_FALSE(boxes_.texts().empty());
        }
    }
}

} // namespace
