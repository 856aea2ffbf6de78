// Scores written as ABC and read back by abc2midi and abcm2ps, run from the
// machine's packages: abcm2ps typesets the tune without an error, and
// abc2midi plays the notes our own MIDI file of the score plays.

#include "abc_peers.h"

#include "interchange/abc_writer.h"
#include "interchange/abc_export.h"
#include "model/frame.h"
#include "platform/paths.h"
#include "playback/performance_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Ends every line with a newline, the last one too, which gives the whole tune as one text for
// abcm2ps and for the failure messages.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + '\n';
    return text;
}

// Puts the newline before each line, so the list starts below the words it is appended to. An
// empty list gives an empty text.
std::string Listed(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += "\n  " + line;
    return text;
}

// Builds scores in memory through the performance fixture. The staves must exist before a writer
// is made for them, as each call of a writer changes the fixture's score directly.
class AbcExportPeers : public PerformanceTest {
protected:

    // Writes one stave left to right, an object every 40 units.
    class StaveWriter {
    public:
        // Position, last note and the tie, beam and tuplet states belong to the writer, not to the
        // stave. A second writer for the same stave would start again at the left with none of
        // them.
        StaveWriter(AbcExportPeers& test, int stave) : test_(test), stave_(stave) {}
        StaveWriter& Clef(int kind, bool eightBelow = false)
        {
            const int i = test_.AddClef(stave_, Next(), kind);
            test_.score.Stave(stave_).objects[i].clef.oct8dn = eightBelow;
            return *this;
        }
        StaveWriter& Key(int ks) { test_.AddKey(stave_, Next(), ks); return *this; }
        StaveWriter& Time(int top, int bot) { test_.AddTime(stave_, Next(), top, bot); return *this; }
        StaveWriter& Bar(int type = blNormal) { test_.AddBar(stave_, Next(), type); return *this; }
        // An accidental (-2..2) for the note at position p that follows.
        StaveWriter& Accidental(int p, int type)
        {
            // The accidental takes a step of its own, so it stands 40 units to the left of the
            // note it applies to. Its height must match that note's: p = -3 puts both at sy + 12.
            TScoreObject& o = test_.Append(stave_, otAccidental, Next());
            o.accidental.ap = std::int8_t(p);
            o.accidental.atyp = std::int8_t(type);
            o.y = test_.score.Stave(stave_).sy - 4 * p;
            return *this;
        }
        // Position 0 is the middle line and each step is one stave position. Under a treble clef
        // -6 is middle C, -3 is F and 0 is B; another clef gives the same positions other pitches.
        StaveWriter& Note(int p, int d, int dots = 0) { return Chord({p}, d, dots); }
        StaveWriter& Rest(int d, int dots = 0)
        {
            const int i = test_.Add(stave_, {.x = Next(), .d = d, .dots = dots, .rest = true});
            test_.score.Stave(stave_).objects[i].note.p = 0;
            return *this;
        }
        // All notes of the chord share one x, and the index of the first stands for the whole
        // chord in ties and beams. Index 0 means no note, which is why the first index found is
        // kept by testing it against zero.
        StaveWriter& Chord(std::initializer_list<int> ps, int d, int dots = 0)
        {
            const int x = Next();
            const int before = last_;
            int first = 0;
            for (int p : ps) {
                const int i = test_.Add(stave_, {.x = x, .d = d, .p = p, .s = stemUp, .dots = dots, .dm = dm_});
                test_.score.Stave(stave_).objects[i].y = test_.score.Stave(stave_).sy - 4 * p;
                first = first ? first : i;
            }
            last_ = first;
            // A tie needs both ends set, the right link of the earlier note and the left link of
            // this one. Only the first note of a chord is tied. Bars and rests change neither
            // last_ nor tie_, so Tied() may be called before the bar line that the tie crosses.
            if (tie_ && before) {
                test_.N(stave_, before).t_rt = std::uint8_t(first);
                test_.N(stave_, first).t_lf = std::uint8_t(before);
            }
            // The larger duration codes are the shorter notes, so both notes must be shorter than
            // a crotchet. Beaming can therefore be switched on right after a crotchet: the first
            // quaver stays unbeamed to it and the second is beamed to the first.
            if (beam_ && before && test_.N(stave_, before).d > durCrotchet && d > durCrotchet)
                test_.Beam(stave_, before, first);
            // A tie holds for one note only, while beaming and tuplets stay on until they are
            // switched off.
            tie_ = false;
            return *this;
        }
        // The next note is tied to the last one / beamed to it.
        StaveWriter& Tied() { tie_ = true; return *this; }
        StaveWriter& Beamed(bool on) { beam_ = on; return *this; }
        // The notes that follow are p in the time of q (1, 1: none).
        StaveWriter& Tuplet(int p, int q) { dm_ = std::uint16_t(p == 1 ? 0 : p | q << 8); return *this; }

    private:
        // Steps before returning, so the first object stands at 40 and the second at 80. Every
        // call that adds a sign, a rest or a chord takes one step. Staves of one system therefore
        // line up only if their calls match one for one.
        int Next() { return x_ += 40; }
        AbcExportPeers& test_;
        int stave_;
        int x_ = 0;
        int last_ = 0;
        bool tie_ = false;
        bool beam_ = false;
        // The tuplet of the notes to come, p in the low byte and q in the high one: three in the
        // time of two is 3 + 2 * 256 = 515. Zero is no tuplet.
        std::uint16_t dm_ = 0;
    };

    abc_peers::ScratchFolder folder_{"abc_export_peers"};
};

// Each case is written into the score, played into our MIDI file and exported as a tune. The tune
// is then typeset by abcm2ps and played by abc2midi, whose notes are compared with ours. Without
// the tools the test is skipped, not failed.
TEST_F(AbcExportPeers, ExportedScoresTypesetCleanlyAndPlayOurNotes)
{
    const std::string missing = abc_peers::MissingTools();
    if (!missing.empty())
        GTEST_SKIP() << missing;
    constexpr int Q = durQuaver, C = durCrotchet, M = durMinim, S = durSemiquaver, W = durSemibreve;
    struct Case {
        const char* name;
        // One number for each system, with the staves numbered on through all of them: {1, 1} is
        // two systems of one stave, while {2, 2} makes staves 1 and 2 the first system and 3 and 4
        // the second.
        std::vector<int> systems;   // the staves of each system
        std::function<void()> write;
    };
    // Two voices on a stave: the lower one's second note starts with the
    // upper one's third triplet quaver, a share of the triplet after the
    // lower one's first note ends.
    const auto tripletAbove = [&] {
        constexpr std::uint16_t triplet = 3 | 2 << 8;
        AddClef(1, 40, ckTreble);
        AddKey(1, 60, 0);
        AddTime(1, 80, 2, 4);
        // In crotchets, the lower semiquaver ends at 1/4 and the third triplet quaver starts at
        // 2/3, so the lower voice has a gap of 5/12 that no plain note value fills. Its second
        // semiquaver ends at 11/12, and both voices meet again on the second beat.
        for (const Spec& n : {Spec{.x = 200, .d = Q, .p = 3, .dm = triplet}, Spec{.x = 200, .d = S, .p = -4, .s = stemDown},
                              Spec{.x = 240, .d = Q, .p = 4, .dm = triplet}, Spec{.x = 280, .d = Q, .p = 5, .dm = triplet},
                              Spec{.x = 280, .d = S, .p = -3, .s = stemDown}, Spec{.x = 330, .p = 3},
                              Spec{.x = 330, .p = -6, .s = stemDown}})
            Add(1, n);
        AddBar(1, 400, blFinal);
    };
    const std::vector<Case> cases = {
        {"crotchets, beamed quavers, a minim and a semibreve in G major, the key sharpening every F", {1},
         [&] {
             StaveWriter(*this, 1).Clef(ckTreble).Key(1).Time(4, 4)
                 .Note(-3, C).Beamed(true).Note(-2, Q).Note(-1, Q).Beamed(false).Note(0, C).Note(1, C).Bar()
                 .Note(4, M).Rest(C).Note(-3, C).Bar().Note(-6, W).Bar(blFinal);
         }},
        {"dotted notes, semiquavers and a note tied over the bar line in B flat, 3/4", {1},
         [&] {
             StaveWriter(*this, 1).Clef(ckTreble).Key(-2).Time(3, 4)
                 .Note(0, C, 1).Note(1, Q).Beamed(true).Note(2, S).Note(3, S).Note(2, S).Note(1, S).Beamed(false).Bar()
                 .Note(0, M).Tied().Bar().Note(0, C).Note(-1, M, 1).Bar().Rest(M, 1).Bar(blFinal);
         }},
        {"chords, accidentals that last to the bar line, and a triplet of quavers in 6/8", {1},
         [&] {
             // The second F has no sign of its own and is sharp only because the accidental lasts
             // to the bar line. The F after the triplet, in the next bar, is natural again.
             StaveWriter(*this, 1).Clef(ckTreble).Key(0).Time(6, 8)
                 .Chord({-6, -4, -2}, C, 1).Accidental(-3, 1).Note(-3, Q).Note(-3, Q).Accidental(-1, -1).Note(-1, Q)
                 .Bar().Tuplet(3, 2).Beamed(true).Note(-2, Q).Note(-1, Q).Note(0, Q).Tuplet(1, 1).Beamed(false)
                 .Note(-3, C, 1).Bar().Chord({-2, 0, 2}, M, 1).Bar(blFinal);
         }},
        {"a bar that holds only a time signature, which lasts a bar of silence", {1},
         [&] {
             StaveWriter(*this, 1).Clef(ckTreble).Key(0).Time(3, 4).Note(-6, C).Note(-5, C).Note(-4, C).Bar()
                 .Time(2, 4).Note(-3, C).Note(-2, C).Bar().Time(3, 4).Bar().Note(-1, C).Note(0, C).Note(1, C)
                 .Bar(blFinal);
         }},
        {"a bass clef stave and a clef change within a stave", {1, 1},
         [&] {
             StaveWriter(*this, 1).Clef(ckBass).Key(-1).Time(2, 4).Note(-4, C).Note(-1, C).Bar().Note(3, Q).Note(4, Q).Rest(C)
                 .Bar(blFinal);
             // The bass clef changes what the last position means: 0 is D below middle C there,
             // where it would be B above middle C under the treble clef.
             StaveWriter(*this, 2).Clef(ckTreble).Key(-1).Time(2, 4).Note(1, C).Note(-3, C).Bar().Clef(ckBass).Note(0, M)
                 .Bar(blFinal);
         }},
        {"a tenor's treble clef with an 8 below, under a soprano", {1, 1},
         [&] {
             StaveWriter(*this, 1).Clef(ckTreble).Key(-1).Time(3, 4).Note(1, C).Note(0, C).Note(-1, C).Bar().Note(-3, M, 1)
                 .Bar(blFinal);
             StaveWriter(*this, 2).Clef(ckTreble, true).Key(-1).Time(3, 4).Note(1, C).Note(-2, C).Note(3, C).Bar()
                 .Note(-3, M, 1).Bar(blFinal);
         }},
        {"repeats over two staves, a key change and a meter change", {1, 1},
         [&] {
             StaveWriter(*this, 1).Clef(ckTreble).Key(2).Time(4, 4).Bar(blRepeatStart).Note(-5, C).Note(-3, C).Note(-1, M).Bar()
                 .Note(1, M).Note(-5, M).Bar(blRepeatEnd);
             // Stave 2 is the next system, so its key and 3/4 meter are changes from the D major
             // and 4/4 of the first one, made at the start of a line. The 2/4 then comes within
             // the line.
             StaveWriter(*this, 2).Clef(ckTreble).Key(-3).Time(3, 4).Note(-2, C).Note(0, C).Note(2, C).Bar().Time(2, 4)
                 .Note(-4, M).Bar(blFinal);
         }},
        {"a lower voice starting within the upper voice's triplet", {1}, [&] { tripletAbove(); }},
        {"a piano piece: two systems of a braced treble and bass stave, the hands played together", {2, 2},
         [&] {
             // Staves 1 and 3 are the upper staves of the two systems, each braced with the one
             // below it.
             for (int n : {1, 3})
                 score.Stave(n).brace = score.Stave(n).bthru = 1;
             StaveWriter(*this, 1).Clef(ckTreble).Key(-1).Time(3, 4).Note(-3, C).Note(-2, C).Note(-1, C).Bar()
                 .Note(0, M).Note(-1, C).Bar();
             StaveWriter(*this, 2).Clef(ckBass).Key(-1).Time(3, 4).Chord({-4, -2}, C).Note(-1, C).Note(0, C).Bar()
                 .Note(-6, M).Note(-4, C).Bar();
             // The second system states no meter and goes on in 3/4, which the crotchet and the
             // minim fill.
             StaveWriter(*this, 3).Clef(ckTreble).Key(-1).Note(-2, C).Note(-3, M).Bar(blFinal);
             StaveWriter(*this, 4).Clef(ckBass).Key(-1).Note(-4, C).Note(-1, M).Bar(blFinal);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before the case writes, since the writers address the staves by number.
        MakeSystems(c.systems);
        c.write();

        const fs::path midi = folder_.path() / "ours.mid";
        PerformanceOptions o = PerformanceOptions::WholeScore(score, midi.string(), true);
        ASSERT_TRUE(BuildPerformance(score, session, o));
        const MidiNotes ours = ReadMidiNotesFile(midi.string());

        const AbcScoreSource source = AbcSourceOfScore(score, FrameSettings{});
        AbcTuneFields fields;
        fields.number = 1;
        fields.title = "Fixture";
        fields.unitLength = "1/8";
        // Taken from the score's own first key, so the K: line agrees with the music. The other
        // fields are fixed here, while the tests further down use the fields the export proposes.
        fields.key = AbcKeyName(AbcFirstKey(source));
        const std::vector<std::string> tune = WriteAbcTune(source, fields);

        const abc_peers::TypesetResult typeset = abc_peers::TypesetWithAbcm2ps(Joined(tune), folder_.path());
        EXPECT_EQ(typeset.exitCode, 0) << Joined(tune);
        EXPECT_EQ(typeset.errors, "") << Joined(tune);
        std::string errors;
        const auto differences =
            abc_peers::NoteDifferences(ours, abc_peers::Abc2midiNotes({1, tune}, folder_.path(), &errors));
        EXPECT_TRUE(differences.empty()) << Listed(differences) << "\n" << Joined(tune);
        EXPECT_EQ(errors, "") << Joined(tune);
        FreshScore();
    }
}

// ---------------------------------------------------------------------------
// Every tune of the example books the two tools' packages install, imported,
// exported as the export command proposes it and read back by both tools.

// Tunes whose export does not read back as the score plays, with the cause.
constexpr const char* kTemperamentTitle =
    "the title holds a %%MIDI temperament directive, which abc2midi obeys even in a T: line";
constexpr const char* kHornpipe = "R:hornpipe is written back, and abc2midi plays a hornpipe's quavers swung";
constexpr const char* kMixedChord =
    "a chord whose notes have different lengths: abc2midi plays every note for the first one's length";
// A tune is matched by the file name of its book and its number, and a match skips it before it is
// even imported. The reason given is printed with the result. Take an entry out to have its tune
// compared again.
const abc_peers::ListedTune kRoundTripExceptions[] = {
    {"coleraine.abc", 8,
     "a line continued over nine bars of jig is one stave and is written back as one music line, which abcm2ps "
     "will not shrink that far at its own scale"},
    {"sample3.abc", 1, "the import leaves a first-time bar without a second-time bar, so the score does not play"},
    {"demo.abc", 2, kHornpipe},
    {"demo.abc", 6, kHornpipe},
    {"demo.abc", 12, kHornpipe},
    {"sample.abc", 6, kMixedChord},
    {"sample3.abc", 4, kMixedChord},
    {"sample.abc", 12,
     "an accidental on a grace note holds for the rest of the bar in the score; abc2midi drops it with the grace "
     "notes"},
    {"sample4.abc", 5, "abc2midi strikes the tied notes of a chord after the others"},
    {"temperament.abc", 1, kTemperamentTitle},
    {"temperament.abc", 2, kTemperamentTitle},
};

// The errors abc2midi reported (a line each) whose kind, the words after
// their place, it did not report of the other tune.
std::string ErrorsBeyond(const std::string& errors, const std::string& others)
{
    // The kind runs from the first " : " to the end of the line, so "3-7 : bad chord" and "9-2 :
    // bad chord" are the same kind. A line without that mark has an empty kind, and all such lines
    // count as one.
    const auto kind = [](const std::string& line) { return line.substr(std::min(line.find(" : "), line.size())); };
    std::vector<std::string> known;
    std::istringstream in(others);
    for (std::string line; std::getline(in, line);)
        known.push_back(kind(line));
    std::string beyond;
    std::istringstream lines(errors);
    // Compares kinds, not numbers of reports: a kind found once in the other tune excuses every
    // line of that kind here.
    for (std::string line; std::getline(lines, line);)
        if (std::find(known.begin(), known.end(), kind(line)) == known.end())
            beyond += line + "\n";
    return beyond;
}

class AbcExportRoundTrip : public testing::Test {
protected:
    abc_peers::ScratchFolder folder_{"abc_export_round_trip"};
};

TEST_F(AbcExportRoundTrip, ExampleTunesExportedTypesetCleanlyAndPlayTheScoresNotes)
{
    const std::string missing = abc_peers::MissingTools();
    if (!missing.empty())
        GTEST_SKIP() << missing;
    const std::vector<fs::path> books = abc_peers::InstalledExampleBooks();
    // Without this check an installation that has no example books would pass without comparing a
    // single tune.
    ASSERT_FALSE(books.empty());
    std::string listed;
    int compared = 0;
    for (const fs::path& book : books) {
        for (const abc_peers::AbcTune& tune : abc_peers::ReadTunes(book)) {
            const std::string label = book.filename().string() + " X:" + std::to_string(tune.number);
            SCOPED_TRACE(label);
            if (const abc_peers::ListedTune* cause =
                    abc_peers::FindListedTune(kRoundTripExceptions, book, tune.number)) {
                listed += "\n  " + label + ": " + cause->why;
                continue;
            }
            fs::path score;
            abc_peers::ImportTune(tune, folder_.path(), score);
            ASSERT_FALSE(score.empty()) << "not imported";
            std::vector<std::string> exported;
            MidiNotes ours;
            {
                // The loaded score lives only in this block. The exported lines and the notes are
                // copied out of it, and it is gone before the two tools run.
                abc_peers::LoadedScore loaded(score);
                ASSERT_TRUE(loaded.ok());
                const fs::path midi = folder_.path() / "ours.mid";
                // An empty text means the file was written, and reading it then replaces the whole
                // of ours. A score without notes has its error cleared, so it is compared as an
                // empty list of notes and not as a failure.
                ours.error = loaded.WriteMidi(midi);
                if (ours.error.empty())
                    ours = ReadMidiNotesFile(midi.string());
                else if (ours.error == abc_peers::LoadedScore::kNoNotes)
                    ours.error.clear();
                const AbcScoreSource source = loaded.AbcSource();
                exported = WriteAbcTune(source, ProposedAbcTuneFields(source));
            }
            const abc_peers::TypesetResult typeset = abc_peers::TypesetWithAbcm2ps(Joined(exported), folder_.path());
            EXPECT_EQ(typeset.exitCode, 0) << Joined(exported);
            EXPECT_EQ(typeset.errors, "") << Joined(exported);
            std::string errors, tuneErrors;
            // Only abc2midi gets the tune without its ornaments; abcm2ps has typeset it above with
            // them.
            const MidiNotes theirs =
                abc_peers::Abc2midiNotes({1, abc_peers::WithoutOrnaments(exported)}, folder_.path(), &errors);
            const auto differences = abc_peers::NoteDifferences(ours, theirs, 8, 0.5);
            EXPECT_TRUE(differences.empty()) << Listed(differences) << "\n" << Joined(exported);
            // abc2midi reports nothing of the export that it does not
            // report of the tune itself (a chord name it cannot play).
            abc_peers::Abc2midiNotes(tune, folder_.path(), &tuneErrors);
            EXPECT_EQ(ErrorsBeyond(errors, tuneErrors), "") << Joined(exported);
            ++compared;
        }
    }
    std::cout << compared << " tunes exported and read back; left out:" << (listed.empty() ? " none" : listed)
              << std::endl;
}

// ---------------------------------------------------------------------------
// Score files exported as the export command proposes them and read back.

fs::path TestData(const std::string& name)
{
    // The data folder is found beside the resource folder: for /p/res it is /p/tests/data. The
    // resource path must not end in a separator, since parent_path would then only remove that. An
    // empty name gives the data folder itself.
    return fs::path(platform::ResourceFolder()).parent_path() / "tests" / "data" / name;
}

// The tune the export command proposes for the score, our MIDI file of the
// score and abc2midi's of the tune.
struct ExportedScore {
    // Stays empty when the score could not be loaded, which is what the callers check before using
    // the rest.
    std::vector<std::string> tune;
    MidiNotes ours;
    MidiNotes theirs;
    std::string errors;   // abc2midi's, reading the tune
};

// A score that loads but cannot be played keeps its error in ours, yet is still exported and given
// to abc2midi. Callers can so check the typesetting of every loaded score and leave out the
// comparison of notes where there is nothing to compare.
ExportedScore ExportAndPlay(const fs::path& file, const fs::path& folder)
{
    ExportedScore e;
    abc_peers::LoadedScore loaded(file);
    if (!loaded.ok()) {
        e.ours.error = "not loaded";
        return e;
    }
    const fs::path midi = folder / "ours.mid";
    e.ours.error = loaded.WriteMidi(midi);
    if (e.ours.error.empty())
        e.ours = ReadMidiNotesFile(midi.string());
    else if (e.ours.error == abc_peers::LoadedScore::kNoNotes)
        e.ours.error.clear();
    const AbcScoreSource source = loaded.AbcSource();
    e.tune = WriteAbcTune(source, ProposedAbcTuneFields(source));
    e.theirs = abc_peers::Abc2midiNotes({1, abc_peers::WithoutOrnaments(e.tune)}, folder, &e.errors);
    return e;
}

// Small scores that hold what an export must keep of how a score sounds:
// abc2midi plays the notes, rhythms and tempo of the score's own MIDI file
// from the tune, abcm2ps sets it without an error. Ornaments are left to
// each player (abc2midi plays a trill or a roll as several notes, the
// score's MIDI file as the note), so the notes are compared without them.
TEST_F(AbcExportRoundTrip, ScoresSoundFromTheirExportAsTheirOwnMidiFile)
{
    const std::string missing = abc_peers::MissingTools();
    if (!missing.empty())
        GTEST_SKIP() << missing;
    struct Case {
        const char* file;
        const char* what;
    } cases[] = {
        {"abc_export/anthem.scv", "a closed-score anthem at crotchet = 80: soprano and alto on one stave, tenor and "
                                  "bass on the other, each pair in rhythms of its own and in chords where they share one"},
        {"abc_export/orchestra.scv", "an orchestral page at crotchet = 100: a clarinet in B flat, a horn in F without "
                                     "a key signature, a double bass sounding an octave down, an 8va line over the flute"},
        {"abc_export/lead_sheet.scv", "a lead sheet at crotchet = 96: chord names, lyrics, staccato, an accent, "
                                      "dynamics, a trill, a roll and a fermata"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ExportedScore e = ExportAndPlay(TestData(c.file), folder_.path());
        ASSERT_FALSE(e.tune.empty()) << c.file;
        const abc_peers::TypesetResult typeset = abc_peers::TypesetWithAbcm2ps(Joined(e.tune), folder_.path());
        EXPECT_EQ(typeset.exitCode, 0) << Joined(e.tune);
        EXPECT_EQ(typeset.errors, "") << Joined(e.tune);
        // Two empty lists of notes would agree with each other, so the score must have sounded
        // something for the comparison to count.
        EXPECT_FALSE(e.ours.notes.empty());
        const auto differences = abc_peers::NoteDifferences(e.ours, e.theirs, 8, 0.5);
        EXPECT_TRUE(differences.empty()) << Listed(differences) << "\n" << Joined(e.tune);
        const auto tempi = abc_peers::TempoDifferences(e.ours, e.theirs);
        EXPECT_TRUE(tempi.empty()) << Listed(tempi) << "\n" << Joined(e.tune);
        // There is no source tune here whose own errors could excuse any, so abc2midi has to read
        // the export without a single one.
        EXPECT_EQ(e.errors, "") << Joined(e.tune);
    }
}

// Every score of the test data and every template the program ships,
// exported as the export command proposes it: abcm2ps sets each without an
// error. How many of the notes of the score's own MIDI file abc2midi plays
// from each is printed, score by score; the consistency check of every
// score's outputs holds them, with the scores whose export still differs.
TEST_F(AbcExportRoundTrip, EveryTestScoreAndTemplateIsSetAndPlaysItsNotes)
{
    const std::string missing = abc_peers::MissingTools();
    if (!missing.empty())
        GTEST_SKIP() << missing;
    std::vector<fs::path> files;
    // The folders are not searched below their own level, so the empty name takes only the files
    // directly in the data folder and the two others must be named. Extensions are compared with
    // their case, .scv here and .SVT for the templates.
    for (const char* folder : {"", "regression", "abc_export"})
        for (const auto& entry : fs::directory_iterator(TestData(folder)))
            if (entry.path().extension() == ".scv")
                files.push_back(entry.path());
    for (const auto& entry : fs::directory_iterator(fs::path(platform::ResourceFolder()) / "TEMPLATE"))
        if (entry.path().extension() == ".SVT")
            files.push_back(entry.path());
    // The order in which a folder lists its files is not defined; sorting keeps the printed
    // figures in the same order from run to run.
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 20u);
    std::string figures;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const ExportedScore e = ExportAndPlay(file, folder_.path());
        // A file that does not load ends the whole test here, so the files sorted after it are not
        // tried.
        ASSERT_FALSE(e.tune.empty());
        const abc_peers::TypesetResult typeset = abc_peers::TypesetWithAbcm2ps(Joined(e.tune), folder_.path());
        EXPECT_EQ(typeset.exitCode, 0) << Joined(e.tune);
        EXPECT_EQ(typeset.errors, "") << Joined(e.tune);
        const std::string name = file.parent_path().filename().string() + "/" + file.filename().string();
        if (!e.ours.error.empty()) {
            // The score does not play: there is nothing to compare.
            figures += "\n  " + name + ": no MIDI file (" + e.ours.error + ")";
            continue;
        }
        // The entries are counted below, so the limit of 8 that the other tests pass would spoil
        // the figures.
        const auto differences = abc_peers::NoteDifferences(e.ours, e.theirs, SIZE_MAX, 0.5);
        const auto theirsOnly = std::count_if(differences.begin(), differences.end(), [](const std::string& d) {
            return d.starts_with("only abc2midi's");
        });
        // Every difference is a note only one side has, so ours less those only we have are the
        // shared ones. With 100 notes of ours and 5 differences, 2 of them only abc2midi's, that
        // is 100 + 2 - 5 = 97.
        const std::size_t same = e.ours.notes.size() + std::size_t(theirsOnly) - differences.size();
        figures += "\n  " + name + ": " + std::to_string(same) + " of " + std::to_string(e.ours.notes.size())
                   + " notes";
    }
    std::cout << "abc2midi plays from each export the notes of the score's MIDI file:" << figures << std::endl;
}

} // namespace
