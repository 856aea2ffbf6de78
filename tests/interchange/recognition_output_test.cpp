/*
 * Feeds small recognition texts, nested blocks of named values, to the reader and checks the flat
 * tables that come out. Table rows count from 1; a parent keeps the row of its first child and a
 * count, and a child keeps the row of its parent. Most tests wrap a fragment in the skeleton from
 * OneBar or spell out a whole score, call ReadRecognitionText and compare rows, with CountRecorder
 * listening where progress counts or warnings matter. Refused input must leave the tables empty,
 * even when the same output object held an earlier result. A few tests go through real files with
 * ReadRecognitionOutput instead.
 */
#include "interchange/recognition_output.h"

#include "support/refused_inputs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <utility>

namespace {

// A page of one system and one stave whose single bar holds the text given.
std::string OneBar(const std::string& bar, const std::string& header = "fileheader { version 2011 }")
{
    // Nine blocks are opened before the bar text and nine closed after it, so the fragment must
    // balance its own braces. Each level holds one item, which puts the bar, its stave and its
    // system at row 1 of their tables.
    return header + "\nscore {\n pages { nof 1\n  page { spacing 16384\n   systems { nof 1\n    system { top 400 left 200 "
                    "width 1600\n     staves { nof 1\n      stave { size 64\n       bars { nof 1\n        bar {\n" +
           bar + "\n        }\n       }\n      }\n     }\n    }\n   }\n  }\n }\n}\n";
}

// Keeps the calls in the order they arrive, so a test can look at the first and last count
// reported as well as the exact list of warnings.
class CountRecorder : public RecognitionReadWatcher {
public:
    void CountChanged(MroCount which, int count) override { counts.emplace_back(which, count); }
    void Warning(const std::string& text) override { warnings.push_back(text); }
    std::vector<std::pair<MroCount, int>> counts;
    std::vector<std::string> warnings;
};

TEST(RecognitionOutput, HeaderVersionIsReadInAnyCase)
{
    // The third row shows that text ahead of the header is skipped and that a quoted header name
    // still counts; the last shows that blank lines and tabs may stand before the version.
    struct Case {
        const char* header;
        int version;
    } cases[] = {
        {"fileheader { version 2011 }", 2011},
        {"FileHeader { Version 2011 }", 2011},
        {"junk before it \"FILEHEADER\"\n{ VERSION 7 }", 7},
        {"fileheader { created 2011 }", 0},   // the first word is not the version
        {"fileheader {\n\n   \t\n version 3 }", 3},
    };
    for (const Case& c : cases) {
        RecognitionOutput out;
        ASSERT_EQ(ReadRecognitionText(OneBar("", c.header), out), MroReadStatus::Read) << c.header;
        EXPECT_EQ(out.version, c.version) << c.header;
        // A header without a leading version gives version 0 but is no damage: the body after it
        // is still read, down to its one stave.
        EXPECT_EQ(out.staves.count(), 1) << c.header;
    }
}

TEST(RecognitionOutput, ValuesAreReadAsTheirKindsSay)
{
    // Good values are mixed with ones of the wrong kind. A bad value does not refuse the text: the
    // field takes MroNoNumber where a number was due ("1,x", "2x") or MroUnknownWord where a known
    // word was due ("tenorish", "wobble", "maybe"), and reading goes on.
    RecognitionOutput out;
    ASSERT_EQ(ReadRecognitionText(OneBar("bartime 3/4\n"
                                         "clefs { nof 2 clef { SHAPE Bass centre 120,340 pitchposn -2 }\n"
                                         "  clef { shape tenorish centre 1,x } }\n"
                                         "timesig { showasalpha True top 3 bottom 4 timeslice 3 centre 5,6 }\n"
                                         "chords { nof 3\n"
                                         " chord { stemup t staccato TRUE tenuto 1 accent yes trill T\n"
                                         "   tuplettransform 3/2 beam { id 4 nofleft 1 nofnodes 3 nofright 2 }\n"
                                         "   notes { nof 1 note { shape SOLID accid doubleflat p -3 normalside t } } }\n"
                                         " chord { beam { id 5 nofnodes 1 } notes { nof 0 } }\n"
                                         " chord { stemslash t nflags 2x notes { nof 1 note { shape wobble accid "
                                         "maybe } } }\n"
                                         "}\n"
                                         "barline { type dbl rightlinex 1800 }"),
                                  out),
              MroReadStatus::Read);
    // An ASSERT, because the rows are indexed next and a missing row 1 must stop the test first.
    ASSERT_EQ(out.bars.count(), 1);
    const MroBar& bar = out.bars[1];
    EXPECT_EQ(std::make_pair(bar.timeNumerator, bar.timeDenominator), std::make_pair(3, 4));
    EXPECT_TRUE(bar.hasTimeSig);
    EXPECT_TRUE(bar.showAsAlpha);
    // A lone number where a fraction belongs gives no number twice.
    EXPECT_EQ(std::make_pair(bar.sliceNumerator, bar.sliceDenominator), std::make_pair(MroNoNumber, MroNoNumber));
    // Points are written vertical first.
    EXPECT_EQ(std::make_pair(bar.centreX, bar.centreY), std::make_pair(6, 5));
    EXPECT_EQ(bar.barlineKind, mbDouble);
    EXPECT_EQ(bar.barlinePresent, 1);
    EXPECT_EQ(bar.rightLineX, 1800);
    EXPECT_EQ(bar.stave, 1);

    ASSERT_EQ(out.clefs.count(), 2);
    // The bar's clefs are the rows from firstClef on, clefCount of them: here rows 1 and 2, both
    // pointing back to bar 1.
    EXPECT_EQ(bar.clefCount, 2);
    EXPECT_EQ(bar.firstClef, 1);
    EXPECT_EQ(out.clefs[1].shape, mcBass);
    EXPECT_EQ(std::make_pair(out.clefs[1].centreX, out.clefs[1].centreY), std::make_pair(340, 120));
    EXPECT_EQ(out.clefs[1].pitchPosition, -2);
    EXPECT_EQ(out.clefs[2].shape, MroUnknownWord);
    // In "centre 1,x" the unreadable half voids the readable one too, so no point is left with a
    // single valid coordinate.
    EXPECT_EQ(std::make_pair(out.clefs[2].centreX, out.clefs[2].centreY), std::make_pair(MroNoNumber, MroNoNumber));
    EXPECT_EQ(out.clefs[2].bar, 1);

    ASSERT_EQ(out.chords.count(), 3);
    const MroChord& first = out.chords[1];
    // True is written "t" or "true" in either case; other words, a plain 1 included, leave the
    // flag off.
    EXPECT_TRUE(first.stemUp);
    EXPECT_TRUE(first.staccato);
    EXPECT_FALSE(first.tenuto);   // "1" is not true
    EXPECT_FALSE(first.accent);   // nor is "yes"
    EXPECT_TRUE(first.trill);
    EXPECT_EQ(std::make_pair(first.tupletNumerator, first.tupletDenominator), std::make_pair(3, 2));
    // Three nodes make this a real beam; nofleft 1 and nofright 2 are kept apart as the counts on
    // its two sides.
    EXPECT_TRUE(first.beamed);
    EXPECT_EQ(first.beamChord, 1);
    EXPECT_EQ(first.beamId, 4);
    EXPECT_EQ(first.beamsLeft, 1);
    EXPECT_EQ(first.beamsRight, 2);
    // A beam of one node does not beam its chord.
    EXPECT_FALSE(out.chords[2].beamed);
    EXPECT_EQ(out.chords[2].noteCount, 0);
    EXPECT_TRUE(out.chords[3].stemSlash);
    // "2x" is rejected whole, not cut down to its leading 2.
    EXPECT_EQ(out.chords[3].flagCount, MroNoNumber);

    // The second chord has no notes, so the note rows run on from chord 1 to chord 3: row 1
    // belongs to the first, row 2 to the third.
    ASSERT_EQ(out.notes.count(), 2);
    EXPECT_EQ(out.notes[1].shape, mnSolid);
    EXPECT_EQ(out.notes[1].accidental, maDoubleFlat);
    EXPECT_EQ(out.notes[1].p, -3);
    EXPECT_TRUE(out.notes[1].normalSide);
    EXPECT_EQ(out.notes[1].chord, 1);
    EXPECT_EQ(out.notes[2].shape, MroUnknownWord);
    EXPECT_EQ(out.notes[2].accidental, MroUnknownWord);
    EXPECT_EQ(out.chords[3].firstNote, 2);
    EXPECT_EQ(out.notes[2].chord, 3);
}

TEST(RecognitionOutput, BarLineKindsGoByTheirFirstLetter)
{
    // The first letter, in either case, picks the kind: s 0, d 1, l 2, r 3, b 4, t 5. That is why
    // "dbl" and "tx" are accepted, while x starts no kind.
    struct Case {
        const char* word;
        std::uint8_t kind;
    } cases[] = {{"single", 0}, {"double", 1}, {"dbl", 1}, {"LEFTREPEAT", 2}, {"r", 3},
                 {"both", 4},   {"thick", 5},  {"tx", 5},  {"xyz", MroUnknownWord}};
    for (const Case& c : cases) {
        RecognitionOutput out;
        ASSERT_EQ(ReadRecognitionText(OneBar(std::string("barline { type ") + c.word + " }"), out),
                  MroReadStatus::Read);
        EXPECT_EQ(out.bars[1].barlineKind, c.kind) << c.word;
    }
}

TEST(RecognitionOutput, QuotedTextsKeepTheirCaseAndAreCutToTheirLength)
{
    // Inside quotes a doubled quote stands for one quote and case is kept. Lengths differ by
    // table: a text holds 50 characters, so 60 W's lose ten, and a lyric element holds 20.
    RecognitionOutput out;
    const std::string longText(60, 'W');
    const std::string text = "fileheader { } score { pages { nof 1 page { spacing 1 imagefpath$ \"C:\\Scans\\Page One.BMP\"\n"
                             " systems { nof 1 system { staves { nof 1 stave { size 64\n"
                             "  texts { nof 2 text { text$ \"Say \"\"Hi\"\" There\" style 5 type 1 }\n"
                             "   text { text$ " + longText + " } }\n"
                             "  lyriclines { nof 1 lyricline { abot 700 height 40 elements { nof 1\n"
                             "   lyricelement { text$ \"Supercalifragilisticexpialidocious\" extender f midc 300 } } } }\n"
                             "} } } } } } }";
    ASSERT_EQ(ReadRecognitionText(text, out), MroReadStatus::Read);
    // Backslashes in a quoted path are ordinary characters and do not start an escape.
    EXPECT_EQ(out.pages[1].imagepath, "C:\\Scans\\Page One.BMP");
    ASSERT_EQ(out.texts.count(), 2);
    EXPECT_EQ(out.texts[1].text, "Say \"Hi\" There");
    EXPECT_EQ(out.texts[1].style, 5);
    EXPECT_EQ(out.texts[1].type, 1);
    EXPECT_EQ(out.texts[2].text, std::string(50, 'W'));
    EXPECT_EQ(out.texts[2].stave, 1);
    ASSERT_EQ(out.lyricElements.count(), 1);
    EXPECT_EQ(out.lyricElements[1].text, "Supercalifragilistic");
    EXPECT_EQ(out.lyricElements[1].text.size(), 20u);
    EXPECT_EQ(out.lyricElements[1].lyricLine, 1);
    EXPECT_EQ(out.lyricLines[1].stave, 1);
    // The lyric line names no style, and a missing number here reads as 0.
    EXPECT_EQ(out.lyricLines[1].style, 0);
}

TEST(RecognitionOutput, ChildrenFollowTheirParentsInReadingOrder)
{
    RecognitionOutput out;
    // Two systems with two staves and one stave, and two bars and one bar on the first two staves,
    // so that a first-child row that wrongly restarted in each parent would show.
    const std::string text = "fileheader { } score { pages { nof 1 page { spacing 1 systems { nof 2\n"
                             " system { top 10 staves { nof 2 stave { size 60 bars { nof 2 bar { } bar { } } }\n"
                             "                           stave { size 60 invented t bars { nof 1 bar { } } } }\n"
                             "          slurs { nof 1 { leftpt 1,2 rightpt 3,4 radius 50 } } }\n"
                             " system { top 900 staves { nof 1 stave { size 64 invented T\n"
                             "   dynamics { nof 2 { type dyn_mf c 100 r 5 } { type hairpindim c0 10 c1 90 } } } } }\n"
                             "} } } }";
    CountRecorder counts;
    ASSERT_EQ(ReadRecognitionText(text, out, &counts), MroReadStatus::Read);
    ASSERT_EQ(out.systems.count(), 2);
    EXPECT_EQ(out.pages[1].systemCount, 2);
    EXPECT_EQ(out.systems[1].staveCount, 2);
    EXPECT_EQ(out.systems[1].firstStave, 1);
    // System 1 owns stave rows 1 and 2, so system 2 starts at 3; in the same way stave 2 starts at
    // bar 3, after the two bars of stave 1.
    EXPECT_EQ(out.systems[2].firstStave, 3);
    EXPECT_EQ(out.staves[3].system, 2);
    EXPECT_EQ(out.staves[1].barCount, 2);
    EXPECT_EQ(out.staves[2].firstBar, 3);
    EXPECT_EQ(out.bars[3].stave, 2);
    // Slurs and dynamics are listed as bare braces with no item name and still count as items. A
    // slur belongs to its system, a dynamic to its stave.
    ASSERT_EQ(out.slurs.count(), 1);
    EXPECT_EQ(out.slurs[1].system, 1);
    EXPECT_EQ(std::make_pair(out.slurs[1].leftX, out.slurs[1].leftY), std::make_pair(2, 1));
    EXPECT_EQ(out.slurs[1].radius, 50);
    ASSERT_EQ(out.dynamics.count(), 2);
    EXPECT_EQ(out.staves[3].dynamicCount, 2);
    EXPECT_EQ(out.dynamics[1].kind, mdMF);
    EXPECT_EQ(out.dynamics[2].kind, mdHairpinDim);
    EXPECT_EQ(out.dynamics[2].c1, 90);
    EXPECT_EQ(out.dynamics[2].stave, 3);

    // Invented staves are to be deleted and are left out of the last count.
    EXPECT_TRUE(out.stavesToDelete.test(2));
    // The set is indexed by stave row. The invented staves keep their rows in the table; only the
    // reported count drops, from 3 to 1.
    EXPECT_TRUE(out.stavesToDelete.test(3));
    EXPECT_FALSE(out.stavesToDelete.test(1));
    ASSERT_FALSE(counts.counts.empty());
    EXPECT_EQ(counts.counts.back(), std::make_pair(MroCount::Staves, 1));
    // The text holds two systems, yet the first report says 1: the counts run up while reading
    // rather than being taken from nof.
    EXPECT_EQ(counts.counts.front(), std::make_pair(MroCount::Systems, 1));
    EXPECT_TRUE(counts.warnings.empty());
}

TEST(RecognitionOutput, OnlyTheFirstOfSeveralPagesIsRead)
{
    // The pages differ only in their spacing, 5 and 7, which tells the page that was kept.
    const std::string text = "fileheader { } score { pages { nof 2\n"
                             " page { spacing 5 systems { nof 1 system { staves { nof 1 stave { size 64 } } } } }\n"
                             " page { spacing 7 systems { nof 1 system { staves { nof 1 stave { size 64 } } } } }\n"
                             "} }";
    RecognitionOutput out;
    CountRecorder counts;
    ASSERT_EQ(ReadRecognitionText(text, out, &counts), MroReadStatus::Read);
    EXPECT_EQ(out.pages.count(), 1);
    EXPECT_EQ(out.pages[1].spacing, 5);
    EXPECT_EQ(out.staves.count(), 1);
    EXPECT_EQ(counts.warnings, std::vector<std::string>{MroMorePagesText});
    // Without a watcher nothing is said.
    EXPECT_EQ(ReadRecognitionText(text, out), MroReadStatus::Read);
}

TEST(RecognitionOutput, DamagedTextsAreRefusedAndLeaveNothing)
{
    // The text cut before its last brace differs from the good one only by the closing of the
    // score block, so everything inside it had been read whole; none of that may be left behind.
    // In the 256 case the count is one past what a byte holds.
    const std::string full = OneBar("chords { nof 1 chord { notes { nof 1 note { p 1 } } } }");
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"no header", "score { }"},
        {"no score", "fileheader { version 1 }"},
        {"cut in the middle", full.substr(0, full.size() / 2)},
        {"cut before the last brace", full.substr(0, full.rfind('}'))},
        {"more staves than the table holds",
         "fileheader { } score { pages { nof 1 page { systems { nof 1 system { staves { nof 51 } } } } } }"},
        {"a count that is not a number",
         "fileheader { } score { pages { nof 1 page { systems { nof many system { } } } } }"},
        {"a negative count", "fileheader { } score { pages { nof 1 page { systems { nof -1 } } } }"},
        {"more notes than a chord can count",
         "fileheader { } score { pages { nof 1 page { systems { nof 1 system { staves { nof 1 stave { bars { nof 1 "
         "bar { chords { nof 1 chord { notes { nof 256 } } } } } } } } } } } }"},
        {"a negative page count", "fileheader { } score { pages { nof -3 } }"},
    };
    for (const Case& c : cases) {
        RecognitionOutput out;
        EXPECT_EQ(ReadRecognitionText(c.text, out), MroReadStatus::Damaged) << c.what;
        EXPECT_EQ(out.staves.count(), 0) << c.what;
        EXPECT_EQ(out.pages.count(), 0) << c.what;
    }
}

TEST(RecognitionOutput, TablesFillToTheirCapacityButNoFurther)
{
    // Builds one bar with the given number of chords, each with the given number of notes, so that
    // both limits can be approached separately.
    auto notes = [](int perChord, int chords) {
        std::string bar = "chords { nof " + std::to_string(chords) + "\n";
        for (int c = 0; c < chords; ++c) {
            bar += "chord { notes { nof " + std::to_string(perChord) + "\n";
            for (int n = 0; n < perChord; ++n)
                bar += "note { p 1 }\n";
            bar += "} }\n";
        }
        return OneBar(bar + "}");
    };
    RecognitionOutput out;
    // 50 chords of 250 notes fill the note table exactly.
    ASSERT_EQ(ReadRecognitionText(notes(250, 50), out), MroReadStatus::Read);
    EXPECT_EQ(out.notes.count(), 12500);
    // 49 chords of 250 notes come before it, 12250 in all, so the last chord starts at row 12251.
    EXPECT_EQ(out.chords[50].firstNote, 12251);
    // 251 notes are still within one chord's limit; it is the total, 12550, that passes the
    // table's 12500.
    EXPECT_EQ(ReadRecognitionText(notes(251, 50), out), MroReadStatus::Damaged);
    // The same output was full a moment ago, so 0 shows that a refused read also empties earlier
    // results.
    EXPECT_EQ(out.notes.count(), 0);
}

TEST(RecognitionOutput, ReadingTheFileGivesWhatItsTextGives)
{
    const auto path = std::filesystem::temp_directory_path() / "scorvane_recognition_read.mro";
    {
        // The stream is a temporary, closed at the end of the statement, so the whole text is on
        // disk before it is read back.
        std::ofstream(path) << OneBar("barline { type single }");
    }
    RecognitionOutput out;
    EXPECT_EQ(ReadRecognitionOutput(path.string(), out), MroReadStatus::Read);
    EXPECT_EQ(out.bars.count(), 1);
    std::filesystem::remove(path);
    // With the file gone the result is Unreadable, not Damaged, and the bar from the previous read
    // must vanish.
    EXPECT_EQ(ReadRecognitionOutput(path.string(), out), MroReadStatus::Unreadable);
    EXPECT_EQ(out.bars.count(), 0);
}

TEST(RecognitionOutput, LinesMayEndInCarriageReturnsLineFeedsOrBoth)
{
    // Enough lines that the whole text on one line would pass the line
    // limit.
    std::string text = OneBar("barline { type double }");
    for (int k = 0; k < 40; ++k)
        text += "                                                  \n";
    for (const char* ending : {"\n", "\r", "\r\n"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(ending)));
        std::string ended;
        // Swaps only the line ends, so the three texts are otherwise equal and must give the same
        // tables.
        for (char c : text)
            ended += c == '\n' ? std::string(ending) : std::string(1, c);
        RecognitionOutput out;
        ASSERT_EQ(ReadRecognitionText(ended, out), MroReadStatus::Read);
        ASSERT_EQ(out.bars.count(), 1);
        EXPECT_EQ(out.systems.count(), 1);
    }
}

TEST(RecognitionOutput, PipesDevicesFoldersAndHugeFilesAreRefusedByName)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "recognition_refused";
    std::filesystem::remove_all(folder);
    const RefusedInputs bad(folder, ".mro", RecognitionOutputSizeLimit);
    for (const RefusedInput& input : bad.inputs()) {
        SCOPED_TRACE(input.what);
        // The refusal counts only if the status is Unreadable and the reason names the input by
        // its full path.
        EXPECT_EQ(RunRefusal([&] {
                      RecognitionOutput out;
                      std::string reason;
                      return ReadRecognitionOutput(input.path, out, nullptr, &reason) == MroReadStatus::Unreadable &&
                             reason.find(input.path + " is ") != std::string::npos;
                  }),
                  "refused");
    }
    std::filesystem::remove_all(folder);
}

TEST(RecognitionOutput, CountTextsGroupThousands)
{
    EXPECT_EQ(MroCountText(MroCount::Notes, 12500), "12,500");
    EXPECT_EQ(MroCountText(MroCount::Notes, 1234567), "1,234,567");
    EXPECT_EQ(MroCountText(MroCount::Bars, 999), "999");
    // Grouping depends on the kind of count: 1500 notes would take a comma, 1500 time signatures
    // do not.
    EXPECT_EQ(MroCountText(MroCount::TimeSigs, 1500), "1500");
}

} // namespace
