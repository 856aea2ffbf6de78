/*
 * Checks the older binary score format from both sides: telling a file's kind, reading it into a
 * score, refusing what cannot be read, and writing it. The reading tests build 22-byte records by
 * hand, change single bytes, write them to a file and compare the score, the read result and the
 * messages recorded. Records stand in a fixed order (header, page, description, fonts, page-level
 * stave, staves, objects), and the tests lean on that order and on byte offsets within a record.
 * The refusal tests put a known score in memory first and expect it unchanged. The writer tests
 * send a score through the file and back, taking the object codec's own result as the measure.
 */
#include "files/binary_format.h"

#include "files/compact_codec.h"
#include "model/program_settings.h"
#include "model/strings.h"
#include "older_file_builder.h"
#include "support/field_value.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <memory>

namespace older_test {
namespace {

// ---------------------------------------------------------------------------
// File kinds

struct KindCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold
    // letters, digits and underscores alone.
    const char* name;
    std::function<void(const fs::path&)> make;   // creates the file (or not)
    // The ending can decide the answer: the same header record is fkBinary as tune.nw and
    // fkNotScoreFile as tune.scv.
    const char* fileName;
    // One of the fk constants or, for coded text, minus the sum of 256 and the key character: 'q'
    // is 113, so the kind is -369.
    int kind;
};

class FileKinds : public OlderFileTest, public testing::WithParamInterface<KindCase> {};

// Both forms of ScoreFileKind must agree on every row. The second also fills a ScoreFileStart,
// from which ReadBinaryScore can read on, as WrittenScoreReadsBackThroughTheCodec does.
TEST_P(FileKinds, ClassifiesTheFile)
{
    const fs::path path = folder / GetParam().fileName;
    GetParam().make(path);
    EXPECT_EQ(ScoreFileKind(path.string(), false), GetParam().kind);
    ScoreFileStart start;
    EXPECT_EQ(ScoreFileKind(path.string(), false, start), GetParam().kind);
}

// A record that is zero but for the word at byte 8. The 200 there is the same version number that
// ForeignAndUnsignedFilesAreRefused uses for the file refused as NoteWorthy.
OlderRecord ForeignHeader()
{
    OlderRecord r{};
    Put16(r, 8, 200);
    return r;
}

// Lengths are chosen against the record size of 22: 23 x's are no whole number of records and give
// fkImpossibleSize, while 44 are two records, so the content is looked at and gives
// fkNotScoreFile. The plain text line is 21 bytes long, and a dot makes it exactly one record. The
// last row passes an explicit length because the string constructor would otherwise stop at the
// first zero byte; its 7 bytes are "X:1", a line feed and three zeros, which keep it from counting
// as a tune book.
INSTANTIATE_TEST_SUITE_P(
    Files, FileKinds,
    testing::Values(
        KindCase{"Missing", [](const fs::path&) {}, "none.scv", fkNotFound},
        KindCase{"Folder", [](const fs::path& p) { fs::create_directory(p); }, "folder.scv", fkWrongAttributes},
        KindCase{"Pipe", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); }, "pipe.scv", fkWrongAttributes},
        KindCase{"Empty", [](const fs::path& p) { WriteBytes(p, ""); }, "empty.scv", fkZeroSize},
        KindCase{"ShorterThanTenBytes", [](const fs::path& p) { WriteBytes(p, "SV#6C"); }, "short.scv",
                 fkImpossibleSize},
        KindCase{"TwentyThreeBytes", [](const fs::path& p) { WriteBytes(p, std::string(23, 'x')); }, "odd.scv",
                 fkImpossibleSize},
        KindCase{"NotAScore", [](const fs::path& p) { WriteBytes(p, std::string(44, 'x')); }, "other.scv",
                 fkNotScoreFile},
        KindCase{"OlderFormat", [](const fs::path& p) { WriteRecords(p, {HeaderRecord(1)}); }, "old.scv", fkBinary},
        KindCase{"ForeignNW", [](const fs::path& p) { WriteRecords(p, {ForeignHeader()}); }, "tune.nw", fkBinary},
        KindCase{"ForeignUnderOtherName", [](const fs::path& p) { WriteRecords(p, {ForeignHeader()}); }, "tune.scv",
                 fkNotScoreFile},
        KindCase{"PlainText", [](const fs::path& p) { WriteBytes(p, "SV#6C0400 data file\r\n"); }, "a.svd",
                 fkTextPlain},
        KindCase{"PlainTextLastKey", [](const fs::path& p) { WriteBytes(p, "SV#5M0400 data file\r\n"); }, "b.svd",
                 fkTextPlain},
        KindCase{"CodedText", [](const fs::path& p) { WriteBytes(p, "SV#6q0400 data file\r\n"); }, "c.svd",
                 -(256 + 'q')},
        // The text signature is told from the first ten bytes whatever the
        // file's length: shorter than a record, or a whole record long.
        KindCase{"TextShorterThanARecord", [](const fs::path& p) { WriteBytes(p, "SV#6C0400 d"); }, "e.svd",
                 fkTextPlain},
        KindCase{"TextOfOneRecordsLength", [](const fs::path& p) { WriteBytes(p, "SV#6q0400 data file\r\n."); },
                 "f.svd", -(256 + 'q')},
        KindCase{"TextOfOtherProgram", [](const fs::path& p) { WriteBytes(p, "SV#7C0400 data file\r\n"); }, "d.svd",
                 fkImpossibleSize},
        // ABC tune books are named for what they are, whatever their
        // line ends, their length or the free text before the first tune.
        KindCase{"AbcBook", [](const fs::path& p) { WriteBytes(p, "X:1\nT:Tune\nK:C\nCDEF|\n"); }, "tune.abc",
                 fkAbcTuneBook},
        KindCase{"AbcBookWithCarriageReturns",
                 [](const fs::path& p) { WriteBytes(p, "%abc-2.1\rH:history\rX:7\rK:G\rGABc|\r"); }, "cr.scv",
                 fkAbcTuneBook},
        KindCase{"AbcBookOfWholeRecords",
                 [](const fs::path& p) {
                     // Puts the tune field far into the file: 9 bytes of comment, 4000 per cent
                     // signs and a line end come first, so "x:2" starts at byte 4011. It is in
                     // lower case, which must count as well.
                     std::string text = "% notes\r\n" + std::string(4000, '%') + "\r\nx:2\r\nK:D\r\n";
                     // Pads to whole records, so that the length alone would allow a binary score.
                     // The text is 4021 bytes, 17 over a multiple of 22, so 5 letters are added;
                     // the outer remainder adds nothing when the length already fits.
                     text.append((OlderRecordSize - text.size() % OlderRecordSize) % OlderRecordSize, 'A');
                     WriteBytes(p, text);
                 },
                 "long.abc", fkAbcTuneBook},
        KindCase{"TextWithoutTunes", [](const fs::path& p) { WriteBytes(p, "T:no tune\nK:C\nX1\n"); }, "t.abc",
                 fkImpossibleSize},
        KindCase{"BinaryWithATuneField", [](const fs::path& p) { WriteBytes(p, std::string("X:1\n\0\0", 7)); },
                 "bin.scv", fkImpossibleSize}),
    [](const testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

// With the second argument true the answer is fkBinary without a look at the disk: the test makes
// no file of that name, and the same question with false would give fkNotFound.
TEST_F(OlderFileTest, SkippedKindTestTouchesNothing)
{
    EXPECT_EQ(ScoreFileKind(PathOf("none.scv"), true), fkBinary);
}

// Checks the wording for each kind and the way back from a coded kind to its key.
TEST(FileKindTexts, MessagesAndCodecKeys)
{
    // Stands in for the message windows, so that what ShowFileKindMessage shows can be read back
    // at the end of the test.
    RecordingMessageBoxes boxes;
    // The kinds are written as numbers, so renumbering the fk constants breaks this table.
    // Readable kinds (0, -1 and the coded ones) have an empty text.
    const std::pair<int, const char*> messages[] = {
        {1, "File cannot be found: a.scv"},     {2, "File has wrong attributes: a.scv"},
        {3, "File has zero size: a.scv"},       {4, "File has impossible size: a.scv"},
        {6, "File is not a valid Scorvane file: a.scv"}, {7, "File cannot be opened: a.scv"},
        {8, "a.scv is an ABC tune book: use File > Import ABC (shown once Allow ABC is ticked under Options > Configure)"},
        {0, ""}, {-1, ""}, {-(256 + 'q'), ""},
    };
    for (const auto& [kind, text] : messages)
        EXPECT_EQ(FileKindMessage(kind, "a.scv"), text) << kind;

    // Two calls, one message: kind 0 has no text and must not bring up an empty box.
    ShowFileKindMessage(3, "a.scv");
    ShowFileKindMessage(0, "a.scv");
    EXPECT_EQ(boxes.texts(MessageKind::Error), std::vector<std::string>{"File has zero size: a.scv"});

    // A key comes out only below -256, as minus the kind less 256: -369 gives 113, which is 'q'.
    // The bound -256 itself, -1, 0 and the error kinds give 0, meaning no key.
    EXPECT_EQ(CodecKeyOfFileKind(-1), 0);
    EXPECT_EQ(CodecKeyOfFileKind(-(256 + 'q')), 'q');
    EXPECT_EQ(CodecKeyOfFileKind(-256), 0);
    EXPECT_EQ(CodecKeyOfFileKind(0), 0);
    EXPECT_EQ(CodecKeyOfFileKind(4), 0);
}

// ---------------------------------------------------------------------------
// Reading

// One stave with a bass clef, a CommonTime 4/4, a note and a bar line, plus
// a font, as an importer would write it (preprocess flag).
std::vector<OlderRecord> SmallScore()
{
    // A font takes two records. The first holds the font's index, the length of the name's first
    // part and up to 20 characters of it, without a closing zero.
    OlderRecord font1{};
    font1[0] = 1;
    font1[1] = 15;
    std::memcpy(&font1[2], "Times New Roman", 15);
    OlderRecord font2{};
    // The second record starts with the length of the rest of the name, zero here because 15
    // characters fit the first. The size is the word at byte 13, the style is byte 15 (1 reads
    // back as fsBold) and the character set is byte 20.
    Put16(font2, 13, 12);
    font2[15] = 1;
    font2[16] = 0xFF;
    font2[20] = 0;

    // The arguments are the stave's y, its object count and its look byte, in which the number of
    // lines starts at bit 1: five lines are 5 << 1. StaveRecordCodes goes through the other values
    // of that byte.
    OlderRecord stave = StaveRecord(150, 4, 5 << 1);
    stave[6] = 0x02 | (2 << 5);   // bracket, bar numbering style 2
    // From here on: byte 12 reads back as midiU, 13 as pagebreak, 16 as xpose, 17 as midiD, the
    // word at 18 as sbarn and byte 20 as showbn. The numbers differ where they can, so that two
    // exchanged offsets show.
    stave[12] = 41;
    stave[13] = 1;
    // Kept as the byte 254 and must come back as -2, so the reader has to take this byte as
    // signed.
    stave[16] = std::uint8_t(-2);
    stave[17] = 42;
    Put16(stave, 18, 5);
    stave[20] = 1;

    // The header announces one stave and one font, and the reader goes by those counts to know
    // what the next record is. Adding a font or a stave here means changing the header too. Object
    // records carry their own stave and index as their first two arguments.
    return {
        HeaderRecord(1, ohPreprocess | ohNaturals, 601, 1),
        PageRecord(),
        font1,
        font2,
        PageLevelStaveRecord(),
        stave,
        ScratchRecord(0),
        ScratchRecord(1),
        ObjectRecord(1, 1, 30, 150, 5, otClef, {ckBass, 0, 1, 0}),
        ObjectRecord(1, 2, 50, 150, 60, otCommonTime, {7}),
        // crotchet, p 2, one dot, stem down, accent (bit 4 of byte 7)
        ObjectRecord(1, 3, 80, 142, 20, otNote, {durCrotchet, 2, 1, 1, 0, 0, 0, 0x10, 0, 0, 0, 0, 0, 0}),
        ObjectRecord(1, 4, 120, 150, 50, otBarline, {blFinal, 0, 0, 0, 12, 0, 1}),
    };
}

// Follows the bytes of SmallScore into the score, field by field, with no message shown and no
// object counted as bad.
TEST_F(OlderFileTest, ReadsAHandWrittenScore)
{
    const std::string path = Write(SmallScore());
    const BinaryReadResult r = ReadBinaryScore(path, score, settings);

    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(boxes.messages().empty());
    EXPECT_EQ(r.version, 601);
    EXPECT_TRUE(r.preprocess);
    EXPECT_FALSE(r.partial);
    EXPECT_FALSE(r.isTemplate);
    EXPECT_EQ(r.nfonts, 1);
    EXPECT_EQ(r.scaleFactor, 1.0);
    EXPECT_EQ(r.badObjects, 0);
    EXPECT_TRUE(fs::exists(path)) << "the reader never deletes a file";

    ASSERT_EQ(score.NStaves, 1);
    // Packed fields are compared as copies, never bound to a reference.
    EXPECT_EQ(int(score.Stave(0).sy), 0);
    // Stave 0 is the page-level one, which holds no music of its own and is kept invisible.
    EXPECT_EQ(score.Stave(0).invisible, 1);
    EXPECT_EQ(score.Stave(0).nobj, 0);

    const TStave& st = score.Stave(1);
    EXPECT_EQ(int{st.sy}, 150);
    EXPECT_EQ(Val(st.maxy), 190);
    EXPECT_EQ(Val(st.miny), 110);
    EXPECT_EQ(st.bracket, 1);
    EXPECT_EQ(st.join, 0);
    EXPECT_EQ(st.nobj, 4);
    EXPECT_EQ(Val(st.minx), 25);
    EXPECT_EQ(Val(st.maxx), 700);
    EXPECT_EQ(st.midiU, 41);
    EXPECT_EQ(st.midiD, 42);
    EXPECT_EQ(st.pagebreak, 1);
    EXPECT_EQ(Val(st.pagen), 1);
    EXPECT_EQ(st.lines, 5);
    EXPECT_EQ(st.size, 0);
    EXPECT_EQ(st.xpose, -2);
    EXPECT_EQ(Val(st.sbarn), 5);
    EXPECT_EQ(st.showbn, 1);
    EXPECT_TRUE(st.sname.empty());

    const TScoreObject& clef = st.objects[1];
    EXPECT_EQ(clef.typ, otClef);
    EXPECT_EQ(Val(clef.x), 30);
    EXPECT_EQ(clef.sy, 5);
    EXPECT_EQ(clef.clef.clef, ckBass);
    EXPECT_EQ(clef.clef.oct8up, 1);

    // The record's type was otCommonTime with code 7. That type does not outlive the reading: the
    // object becomes a time signature of 4/4 in figures.
    const TScoreObject& time = st.objects[2];
    EXPECT_EQ(time.typ, otTimesig);
    EXPECT_EQ(time.timesig.top, 4);
    EXPECT_EQ(time.timesig.bot, 4);
    EXPECT_EQ(time.timesig.onefig, 0);
    EXPECT_EQ(time.timesig.spec, 0);

    const TScoreObject& note = st.objects[3];
    EXPECT_EQ(note.typ, otNote);
    EXPECT_EQ(Val(note.x), 80);
    EXPECT_EQ(Val(note.y), 142);
    EXPECT_EQ(note.note.d, durCrotchet);
    EXPECT_EQ(note.note.p, 2);
    EXPECT_EQ(note.note.dots, 1);
    EXPECT_EQ(note.note.s, stemDown);
    // The accent is packed with the staccato in one byte of the note block: 0x10 comes back as emp
    // 2, while the value 1 in the same byte comes back as stac 1 in
    // OlderNoteBlocksAreFixedOnlyForVersionsBelow500.
    EXPECT_EQ(note.note.emp, 2);

    const TScoreObject& bar = st.objects[4];
    EXPECT_EQ(bar.typ, otBarline);
    EXPECT_EQ(bar.barline.btyp, blFinal);
    EXPECT_EQ(Val(bar.barline.bn), 12);
    EXPECT_EQ(bar.barline.show, 1);

    EXPECT_EQ(score.natks, 1);
    EXPECT_EQ(score.ScoreSettings.fileversion, 601);
    // SmallScore sets none of these settings or page measures itself, so a change to what its
    // header and page records hold shows up here.
    EXPECT_EQ(score.ScoreSettings.spacing, 3);
    EXPECT_EQ(score.ScoreSettings.pulse, 4);
    EXPECT_EQ(score.ScoreSettings.tempo, 120);
    EXPECT_EQ(score.ScoreSettings.startpage, 3);
    EXPECT_EQ(score.ScoreSettings.proximity, 5);
    EXPECT_TRUE(score.ScoreSettings.playgracenotes);
    EXPECT_EQ(score.ScoreSettings.barnumfreq, 2);
    EXPECT_EQ(score.ScoreSettings.barnumtype, 2) << "the stave records repeat the score's style";
    EXPECT_EQ(score.ScoreSettings.fullbarrest, 1);
    EXPECT_TRUE(score.ScoreSettings.description.empty());
    // The file stores no font with index 0, so the bar numbers get the program's default text
    // font. DescriptionAndLongFontNames covers a file that does store one.
    EXPECT_EQ(score.ScoreSettings.barNumberFont.name, settings.DefaultTextFont.name);

    EXPECT_DOUBLE_EQ(score.PageLayout.height, 11.693);
    EXPECT_DOUBLE_EQ(score.PageLayout.width, 8.268);
    EXPECT_DOUBLE_EQ(score.PageLayout.topMargin, 0.5);
    EXPECT_DOUBLE_EQ(score.PageLayout.rightMargin, 0.6);
    EXPECT_DOUBLE_EQ(score.PageLayout.leftMargin, 0.55);
    EXPECT_DOUBLE_EQ(score.PageLayout.bottomMargin, 0.65);
    EXPECT_DOUBLE_EQ(score.PageLayout.headerMargin, 0.3);
    EXPECT_DOUBLE_EQ(score.PageLayout.footerMargin, 0.35);
    EXPECT_EQ(score.PageLayout.facing, 1);
    EXPECT_EQ(score.PageLayout.landscape, 0);
    EXPECT_DOUBLE_EQ(score.StaveSize, 0.3);

    EXPECT_EQ(score.FontTable[1].name, "Times New Roman");
    EXPECT_EQ(score.FontTable[1].size, 12);
    EXPECT_EQ(score.FontTable[1].style, fsBold);
    EXPECT_EQ(score.FontTable[1].charset, 0);
    // Marked by the index stored in the font record, not by the order of the fonts in the file.
    EXPECT_TRUE(score.FontsInUse.test(1));
    EXPECT_FALSE(score.FontsInUse.test(2));
}

// An object record has room for just the low byte of its stave number. The reader works out the
// rest from the order: a byte lower than the one before means that 256 staves have gone by, which
// is why object records must be stored in rising stave order.
TEST_F(OlderFileTest, StaveNumbersFollowTheLowByteWrap)
{
    // Two more than a byte can count, so that staves 2 and 258 share the low byte 2 and the order
    // alone tells them apart.
    const int staves = 258;
    std::vector<OlderRecord> records = {HeaderRecord(staves), PageRecord(), PageLevelStaveRecord()};
    for (int s = 1; s <= staves; ++s)
        records.push_back(StaveRecord(100 + s, 1));
    // A first byte of 255 must not be taken for stave 255, nor push the next record's 1 up to
    // stave 257.
    records.push_back(ObjectRecord(255, 1, 9, 0, 6, otSymbol));    // 65535: beyond the score
    records.push_back(ObjectRecord(1, 1, 10, 0, 6, otSymbol));
    records.push_back(ObjectRecord(3, 1, 30, 0, 6, otSymbol));     // stave 2 has no records
    records.push_back(ObjectRecord(2, 1, 2580, 0, 6, otSymbol));   // wraps to 258
    // Trace of the three good records: 1 is stave 1, 3 is stave 3, and 2 is lower than 3, so it is
    // 256 + 2 = 258.
    const BinaryReadResult r = ReadBinaryScore(Write(records), score, settings);

    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.badObjects, 1);
    ASSERT_EQ(score.NStaves, staves);
    EXPECT_EQ(Val(score.Stave(1).objects[1].x), 10);
    // The stave's record announces one object but none is stored for it, so the slot stays blank.
    EXPECT_EQ(score.Stave(2).objects[1].typ, otNothing);
    EXPECT_EQ(Val(score.Stave(3).objects[1].x), 30);
    EXPECT_EQ(Val(score.Stave(258).objects[1].x), 2580);
    EXPECT_EQ(Val(score.Stave(258).sy), 358);
}

// Unlike a bad count or index, an unknown type or stave number does not refuse the file. The
// record is passed over and added to badObjects.
TEST_F(OlderFileTest, BadObjectRecordsAreSkippedAndCounted)
{
    const BinaryReadResult r = ReadBinaryScore(Write({
        HeaderRecord(1), PageRecord(), PageLevelStaveRecord(), StaveRecord(150, 2),
        ObjectRecord(1, 1, 10, 150, 6, otSymbol),
        ObjectRecord(1, 2, 20, 150, 6, 27),          // no such type
        ObjectRecord(2, 2, 30, 150, 6, otSymbol),    // no such stave
    }), score, settings);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.badObjects, 2);
    EXPECT_EQ(Val(score.Stave(1).objects[1].x), 10);
    // The skipped record leaves its slot blank, so objects keep the index they were stored under.
    EXPECT_EQ(score.Stave(1).objects[2].typ, otNothing);
}

// Codes 2 to 14 become two figures; 0 and 1 have no figures but a value in spec, 1 and 2 in turn;
// codes beyond the table give four zeros.
TEST_F(OlderFileTest, CommonTimeCodesBecomeTimeSignatures)
{
    struct Code {
        int code;
        // In the order top, bot, onefig, spec.
        std::array<std::uint8_t, 4> bytes;
    };
    const Code codes[] = {
        {0, {0, 0, 0, 1}},  {1, {0, 0, 0, 2}},  {2, {1, 1, 0, 0}},  {3, {2, 2, 0, 0}},  {4, {3, 2, 0, 0}},
        {5, {2, 4, 0, 0}},  {6, {3, 4, 0, 0}},  {7, {4, 4, 0, 0}},  {8, {5, 4, 0, 0}},  {9, {6, 4, 0, 0}},
        {10, {7, 4, 0, 0}}, {11, {3, 8, 0, 0}}, {12, {6, 8, 0, 0}}, {13, {9, 8, 0, 0}}, {14, {12, 8, 0, 0}},
        {15, {0, 0, 0, 0}}, {20, {0, 0, 0, 0}},
    };
    // The object count comes from the table, so a new row needs no other change; otherwise an
    // object past the count would raise a message and the count.
    std::vector<OlderRecord> records = {HeaderRecord(1), PageRecord(), PageLevelStaveRecord(),
                                        StaveRecord(150, int(std::size(codes)))};
    int index = 0;
    for (const Code& c : codes) {
        ++index;
        // The nines behind the code must not show through: the reader has to overwrite all four
        // fields, also where the result is zero.
        records.push_back(ObjectRecord(1, index, 10 * index, 150, 60, otCommonTime, {c.code, 9, 9, 9}));
    }
    ASSERT_TRUE(ReadBinaryScore(Write(records), score, settings).ok);

    index = 0;
    for (const Code& c : codes) {
        const TScoreObject& o = score.Stave(1).objects[++index];
        EXPECT_EQ(o.typ, otTimesig) << "code " << c.code;
        // The fields are copied into an array, so that one comparison covers the four and a
        // failure prints them together.
        EXPECT_EQ((std::array<std::uint8_t, 4>{o.timesig.top, o.timesig.bot, o.timesig.onefig, o.timesig.spec}),
                  c.bytes)
            << "code " << c.code;
    }
}

// Some stored values are not taken as they stand. Line segments and gaps out of range become 5,
// and the place of an accidental is reckoned afresh from its y and the stave's, whatever the
// record says (99 here).
TEST_F(OlderFileTest, RecordsAreMendedWhileRead)
{
    // The look byte is 26: five lines and the bit 0x10, which reads back as size 1. On such a
    // stave half a space is 2.5 instead of 4, so the same distance of 10 gives 4 here and 2.5 on a
    // full-size stave.
    OlderRecord small = StaveRecord(300, 2, (5 << 1) | 0x10);
    const BinaryReadResult r = ReadBinaryScore(Write({
        HeaderRecord(2), PageRecord(), PageLevelStaveRecord(), StaveRecord(150, 4), small,
        // line: seg 0 and gap 25 become 5; seg 20 and gap 1 stay
        ObjectRecord(1, 1, 10, 150, 254, otLine, {40, 0, 0, 0, 1, 1, 0, 25}),
        ObjectRecord(1, 2, 20, 150, 254, otLine, {40, 0, 0, 0, 1, 1, 20, 1}),
        // accidentals: the position again from y, in half stave spaces
        ObjectRecord(1, 3, 30, 138, 40, otAccidental, {99, 1}),   // 12 / 4 = 3
        ObjectRecord(1, 4, 30, 160, 40, otAccidental, {99, -1}),  // -10 / 4 = -2.5, to even
        ObjectRecord(2, 1, 30, 295, 40, otAccidental, {99, 0}),   // small: 5 / 2.5 = 2
        ObjectRecord(2, 2, 30, 290, 40, otAccidental, {99, 0}),   // 10 / 2.5 = 4
    }), score, settings);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(score.Stave(1).objects[1].line.seg, 5);
    EXPECT_EQ(score.Stave(1).objects[1].line.gap, 5);
    EXPECT_EQ(score.Stave(1).objects[2].line.seg, 20);
    EXPECT_EQ(score.Stave(1).objects[2].line.gap, 1);
    EXPECT_EQ(score.Stave(1).objects[3].accidental.ap, 3);
    EXPECT_EQ(score.Stave(1).objects[3].accidental.atyp, 1);
    // An exact half goes to the even number: -2.5 becomes -2, where rounding away from zero would
    // give -3.
    EXPECT_EQ(score.Stave(1).objects[4].accidental.ap, -2);
    EXPECT_EQ(score.Stave(2).size, 1);
    EXPECT_EQ(score.Stave(2).objects[1].accidental.ap, 2);
    EXPECT_EQ(score.Stave(2).objects[2].accidental.ap, 4);
}

// The look byte holds the invisible flag in bit 0, the number of lines from bit 1 and the ossia
// flag in 0x20. Line codes 0, 2 and 7 all read as five lines, while 1, 4 and 6 stand for
// themselves.
TEST_F(OlderFileTest, StaveRecordCodes)
{
    struct Look {
        int look;
        int pageBreak;
        int lines;
        int invisible;
        int ossia;
        // What the page break byte turns into: 1 stays 1, and the other values tried (0, 2 and
        // 255) read as no break.
        int pageBreakRead;
    };
    const Look looks[] = {
        {1 << 1, 0, 1, 0, 0, 0}, {2 << 1, 1, 5, 0, 0, 1}, {4 << 1, 2, 4, 0, 0, 0},
        {6 << 1 | 1, 0, 6, 1, 0, 0}, {0, 255, 5, 0, 0, 0}, {7 << 1 | 0x20, 1, 5, 0, 1, 1},
    };
    std::vector<OlderRecord> records = {HeaderRecord(int(std::size(looks))), PageRecord(), PageLevelStaveRecord()};
    for (const Look& l : looks) {
        OlderRecord r = StaveRecord(150, 0, l.look);
        // Set after StaveRecord has built the record, which takes no argument for this byte.
        r[13] = std::uint8_t(l.pageBreak);
        records.push_back(r);
    }
    ASSERT_TRUE(ReadBinaryScore(Write(records), score, settings).ok);
    for (int s = 1; s <= int(std::size(looks)); ++s) {
        const Look& l = looks[s - 1];
        EXPECT_EQ(score.Stave(s).lines, l.lines) << "stave " << s;
        EXPECT_EQ(score.Stave(s).invisible, l.invisible) << "stave " << s;
        EXPECT_EQ(score.Stave(s).ossia, l.ossia) << "stave " << s;
        EXPECT_EQ(score.Stave(s).pagebreak, l.pageBreakRead) << "stave " << s;
    }
}

// Two sorts of file have no record for stave 0: a partial one, and one of version 301. The reader
// must know this beforehand, as it would otherwise take the record of stave 1 for the page-level
// stave and be one record out from there on.
TEST_F(OlderFileTest, PageLevelStaveIsMadeWhenNotStored)
{
    for (const auto& [flags, version] : {std::pair{int(ohPartial), 601}, std::pair{0, 301}}) {
        // Leftovers of an earlier score: the reader has to make stave 0 anew, not merely leave it
        // alone.
        score.Stave(0).sy = 77;
        score.Stave(0).nobj = 3;
        const BinaryReadResult r = ReadBinaryScore(Write({
            HeaderRecord(1, flags, version), PageRecord(), StaveRecord(150, 1),
            ObjectRecord(1, 1, 10, 150, 6, otSymbol),
        }), score, settings);
        ASSERT_TRUE(r.ok) << version;
        EXPECT_EQ(r.partial, flags != 0);
        EXPECT_EQ(Val(score.Stave(0).sy), 0);
        EXPECT_EQ(score.Stave(0).nobj, 0);
        EXPECT_EQ(score.Stave(0).invisible, 1);
        EXPECT_EQ(Val(score.Stave(1).sy), 150);
        EXPECT_EQ(Val(score.Stave(1).objects[1].x), 10);
    }
}

// The stave announces one object, yet one is stored at index 5. The file still loads, with a plain
// message, and the count grows to 5 so that the stray object is not lost.
TEST_F(OlderFileTest, ObjectBeyondTheCountRaisesIt)
{
    const BinaryReadResult r = ReadBinaryScore(Write({
        HeaderRecord(1), PageRecord(), PageLevelStaveRecord(), StaveRecord(150, 1),
        ObjectRecord(1, 1, 10, 150, 6, otSymbol),
        ObjectRecord(1, 5, 50, 150, 6, otSymbol),
    }), score, settings);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(boxes.texts(MessageKind::Plain), std::vector<std::string>{"Problem with stave 1 at object 5\nFile is bad."});
    EXPECT_EQ(score.Stave(1).nobj, 5);
    EXPECT_EQ(Val(score.Stave(1).objects[5].x), 50);
    for (int i = 2; i <= 4; ++i)
        EXPECT_EQ(score.Stave(1).objects[i].typ, otNothing) << "the slots between are blank, not clefs";
}

// The scale is the saving screen's resolution over 96: 120 / 96 = 1.25 and 72 / 96 = 0.75. It
// stays 1 for templates, for version 302, though not 303, and where the stored resolution is 0,
// which would otherwise shrink the score to nothing.
TEST_F(OlderFileTest, ScaleFactorFromTheSavingScreen)
{
    struct Case {
        int version;
        int flags;
        int savedPpi;
        double scale;
    };
    const Case cases[] = {
        {601, 0, 120, 1.25}, {601, 0, 96, 1.0}, {601, ohTemplate, 120, 1.0}, {302, 0, 120, 1.0},
        {303, 0, 72, 0.75},  {601, 0, 0, 1.0},
    };
    for (const Case& c : cases) {
        OlderRecord h = HeaderRecord(1, c.flags, c.version);
        // One byte holds the resolution, so a case above 255 would be cut down.
        h[17] = std::uint8_t(c.savedPpi);
        const BinaryReadResult r = ReadBinaryScore(Write({h, PageRecord(), PageLevelStaveRecord(), StaveRecord(150, 0)}), score, settings);
        ASSERT_TRUE(r.ok);
        EXPECT_DOUBLE_EQ(r.scaleFactor, c.scale) << c.version << " " << c.savedPpi;
        // Works because ohTemplate is the one flag used in the table; a case with another flag
        // would need its own expectation.
        EXPECT_EQ(r.isTemplate, c.flags != 0);
    }
}

// The start page has moved between versions: version 500 takes byte 10 of the header, 501 and 601
// take the word at byte 16 of the page record, and 450 has none, so the score keeps its own. A
// stored 0 means page 1 in both places.
TEST_F(OlderFileTest, StartPageByVersion)
{
    struct Case {
        int version;
        int headerByte;
        int pageWord;
        int startpage;
    };
    const Case cases[] = {{500, 7, 9, 7}, {500, 0, 9, 1}, {501, 7, 0, 1}, {601, 7, 9, 9}, {450, 7, 9, 42}};
    for (const Case& c : cases) {
        // Set again for each case, since the reading before has overwritten it. For version 450
        // this 42 is what must remain.
        score.ScoreSettings.startpage = 42;
        OlderRecord h = HeaderRecord(0, 0, c.version);
        h[10] = std::uint8_t(c.headerByte);
        OlderRecord p = PageRecord();
        Put16(p, 16, c.pageWord);
        ASSERT_TRUE(ReadBinaryScore(Write({h, p, PageLevelStaveRecord()}), score, settings).ok);
        EXPECT_EQ(score.ScoreSettings.startpage, c.startpage) << c.version;
    }
}

TEST_F(OlderFileTest, DescriptionAndLongFontNames)
{
    // A description record is a length byte with up to 21 characters behind it. Nothing checks the
    // length here, so the caller must keep within that.
    auto text = [](const std::string& s) {
        OlderRecord r{};
        r[0] = std::uint8_t(s.size());
        std::memcpy(&r[1], s.data(), s.size());
        return r;
    };
    // Index 0 is the bar number font. The 20 characters fill the first record to its end, so the
    // name goes on in the second.
    OlderRecord first{};
    first[0] = 0;
    first[1] = 20;
    std::memcpy(&first[2], "Bitstream Vera Serif", 20);
    OlderRecord second{};
    second[0] = 8;
    // The space at the start belongs to the name: the two parts are joined with nothing put
    // between them.
    std::memcpy(&second[1], " Oblique", 8);
    Put16(second, 13, 9);
    second[20] = 1;
    // The description stands between the page record and the fonts, and its two records are joined
    // to a single text.
    const BinaryReadResult r = ReadBinaryScore(Write({
        HeaderRecord(0, 0x10 | ohTemplate, 601, 1), PageRecord(), text("Template for a "), text("string quartet"),
        first, second, PageLevelStaveRecord(),
    }), score, settings);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.isTemplate);
    EXPECT_EQ(score.ScoreSettings.description, "Template for a string quartet");
    EXPECT_EQ(score.FontTable[0].name, "Bitstream Vera Serif Oblique");
    EXPECT_EQ(score.ScoreSettings.barNumberFont.name, "Bitstream Vera Serif Oblique");
    EXPECT_EQ(score.ScoreSettings.barNumberFont.size, 9);
}

TEST_F(OlderFileTest, OlderNoteBlocksAreFixedOnlyForVersionsBelow500)
{
    // Versions 300 to 499 kept an accent flag in byte 7 and a staccato code in
    // byte 8 of the note block.
    const std::initializer_list<int> block = {durMinim, 1, 7, 0, 0, 0, 0xFE, 1, 2, 0, 0, 0, 0, 0};
    // The same bytes are read under both versions, so the differences below come from the version
    // number alone.
    for (int version : {450, 601}) {
        const BinaryReadResult r = ReadBinaryScore(Write({
            HeaderRecord(1, 0, version), PageRecord(), PageLevelStaveRecord(), StaveRecord(150, 1),
            ObjectRecord(1, 1, 10, 146, 20, otNote, block),
        }), score, settings);
        ASSERT_TRUE(r.ok);
        const TNoteData& n = score.Stave(1).objects[1].note;
        if (version == 450) {
            // In version 450 the 1 in byte 7 is the accent and the 2 in byte 8 the staccato. Read
            // the later way, byte 7 is the staccato, as the other branch expects.
            EXPECT_EQ(n.emp, 1);
            EXPECT_EQ(n.stac, 2);
            EXPECT_EQ(n.dots, 0) << "dot counts above 3 were not dots";
            EXPECT_EQ(n.tbars, 0);
            EXPECT_EQ(n.cue, 0);
            EXPECT_EQ(n.b_bup, 0);
        } else {
            EXPECT_EQ(n.stac, 1);
            EXPECT_EQ(n.emp, 0);
            // The 7 that counts as no dots at all in version 450 comes back as three here, so
            // mending later files in the same way would lose their dots.
            EXPECT_EQ(n.dots, 3);
            EXPECT_EQ(n.tbars, 7);
            EXPECT_EQ(n.b_bup, 1);
        }
    }
}

// ---------------------------------------------------------------------------
// Refusals leave the score as it was

struct RefusalCase {
    const char* name;
    // A function, so the records are built when the case runs and not while the table is being set
    // up.
    std::function<std::vector<OlderRecord>()> records;
    std::string tail;   // bytes after the records
    std::string told;   // the record and what was wrong with it
};

// A score already in memory that a refused file must not touch.
class ScoreInMemory : public OlderFileTest {
protected:
    // Puts a telling value into each part a reading would replace: staves, an object, settings,
    // page, stave size and fonts. ExpectScoreUnchanged looks for the same values, so the two
    // change together.
    void MakeScore()
    {
        score.Stave(0).sy = 77;
        AllocateStave(score, 1).sy = 999;
        AllocateStave(score, 2).sy = 1999;
        score.Stave(1).nobj = 1;
        score.Stave(1).objects[1].x = 123;
        // Set once both staves are allocated, as staves up to this number are taken to exist.
        score.NStaves = 2;
        score.ScoreSettings.spacing = 9;
        score.ScoreSettings.fileversion = 601;
        score.PageLayout.height = 5;
        score.StaveSize = 0.25;
        score.FontTable[1].name = "Keep";
    }
    void ExpectScoreUnchanged()
    {
        EXPECT_EQ(score.NStaves, 2);
        EXPECT_EQ(Val(score.Stave(0).sy), 77);
        EXPECT_EQ(Val(score.Stave(1).sy), 999);
        EXPECT_EQ(Val(score.Stave(1).objects[1].x), 123);
        EXPECT_EQ(Val(score.Stave(2).sy), 1999);
        EXPECT_EQ(score.ScoreSettings.spacing, 9);
        EXPECT_EQ(score.ScoreSettings.fileversion, 601);
        EXPECT_EQ(score.PageLayout.height, 5);
        EXPECT_EQ(score.StaveSize, 0.25);
        EXPECT_EQ(score.FontTable[1].name, "Keep");
    }
};

class Refusals : public ScoreInMemory, public testing::WithParamInterface<RefusalCase> {};

// The start of a file that would load, with one font. Header and page are records 1 and 2, the
// font 3 and 4, the page-level stave 5, and stave s is record 5 + s; the record numbers in the
// expected messages are counted this way.
std::vector<OlderRecord> GoodStart(int staves, int nobj = 1)
{
    std::vector<OlderRecord> r = {HeaderRecord(staves, 0, 601, 1), PageRecord(), OlderRecord{}, OlderRecord{},
                                  PageLevelStaveRecord()};
    // The font's index; its name and size stay zero.
    r[2][0] = 1;
    for (int s = 1; s <= staves; ++s)
        r.push_back(StaveRecord(100 * s, nobj));
    return r;
}

// A refusal shows exactly one error, naming the file, the record and what was wrong, and leaves
// the score in memory as it was.
TEST_P(Refusals, ReadErrorAndNothingLoaded)
{
    MakeScore();
    const std::string path = PathOf("bad.scv");
    WriteRecords(path, GetParam().records(), GetParam().tail);
    const BinaryReadResult r = ReadBinaryScore(path, score, settings);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(boxes.texts(MessageKind::Error),
              std::vector<std::string>{"File read error in " + path + "\n\n" + GetParam().told});
    ExpectScoreUnchanged();
}

// Some rows cut the file short and others break a limit: 10000 staves, 251 objects in a stave,
// object index 251. The row with 10001 staves has no stave records at all, yet the message must be
// about the limit, so the count is checked before any stave is read.
INSTANTIATE_TEST_SUITE_P(
    Files, Refusals,
    testing::Values(
        RefusalCase{"HeaderOnly", [] { return std::vector<OlderRecord>{HeaderRecord(1)}; }, "",
                    "The file ends after record 1, where the page record should follow."},
        RefusalCase{"StaveRecordsMissing", [] { auto r = GoodStart(3); r.pop_back(); return r; }, "",
                    "The file ends after record 7, where the record of stave 3 should follow."},
        RefusalCase{"FontRecordMissing", [] { return std::vector<OlderRecord>{HeaderRecord(1, 0, 601, 2), PageRecord(), OlderRecord{}}; }, "",
                    "The file ends after record 3, where the second record of font 1 should follow."},
        RefusalCase{"TooManyStaves", [] { return std::vector<OlderRecord>{HeaderRecord(10001), PageRecord()}; }, "",
                    "Record 1, the header, gives 10001 staves; a score holds at most 10000."},
        RefusalCase{"ObjectCountAboveLimit", [] { return GoodStart(1, 252); }, "",
                    "Record 6, the record of stave 1, gives 252 objects; a stave holds at most 251."},
        RefusalCase{"ObjectIndexAboveSlots",
                    [] {
                        auto r = GoodStart(2);
                        // A good object comes before the bad one, so by the time the file is
                        // refused some of it has been read; none of that may have reached the
                        // score. With two staves the objects are records 8 and 9.
                        r.push_back(ObjectRecord(1, 1, 10, 100, 6, otSymbol));
                        r.push_back(ObjectRecord(2, 252, 10, 200, 6, otSymbol));
                        return r;
                    },
                    "", "Record 9, an object of stave 2, is object 252; a stave holds objects 0 to 251."},
        RefusalCase{"PartRecordAtTheEnd",
                    [] {
                        // This object is record 7, and the ten zero bytes of the tail begin record
                        // 8.
                        auto r = GoodStart(1);
                        r.push_back(ObjectRecord(1, 1, 10, 100, 6, otSymbol));
                        return r;
                    },
                    std::string(10, '\0'), "The file ends inside record 8, which holds 10 of its 22 bytes."}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// The file is never made. The reason at the end of the message is the system's own text for the
// error.
TEST_F(OlderFileTest, MissingFileIsAReadError)
{
    const std::string path = PathOf("gone.scv");
    EXPECT_FALSE(ReadBinaryScore(path, score, settings).ok);
    EXPECT_EQ(boxes.texts(MessageKind::Error),
              std::vector<std::string>{"File read error in " + path + "\n\nIt cannot be opened: No such file or directory."});
}

using VersionChecks = ScoreInMemory;

TEST_F(VersionChecks, ForeignAndUnsignedFilesAreRefused)
{
    MakeScore();
    // Version 200 gives the NoteWorthy refusal, and the version is reported even though nothing
    // was loaded.
    BinaryReadResult r = ReadBinaryScore(Write({HeaderRecord(1, 0, 200), PageRecord()}), score, settings);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.version, 200);
    OlderRecord unsigned_ = HeaderRecord(1);
    // Clears the word at byte 1, without which the header is not accepted as a score's. The rest
    // of the file is good, so this word alone brings about the refusal.
    Put16(unsigned_, 1, 0);
    r = ReadBinaryScore(Write({unsigned_, PageRecord(), PageLevelStaveRecord(), StaveRecord(150, 0)}), score, settings);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(boxes.texts(MessageKind::Error), (std::vector<std::string>{
                                                   "Cannot load NoteWorthy files into this program.",
                                                   "File load failed.\n\nFile is not a Scorvane or NoteWorthy 2 file.",
                                               }));
    ExpectScoreUnchanged();

    // Debug option "F" switches the file checks off.
    settings.DebugOptions.set('F');
    // The very records refused above now load and replace the score in memory, whose stave count
    // goes from 2 to 1.
    r = ReadBinaryScore(Write({unsigned_, PageRecord(), PageLevelStaveRecord(), StaveRecord(150, 0)}), score, settings);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(score.NStaves, 1);
}

TEST_F(VersionChecks, LaterVersionAsksFirst)
{
    MakeScore();
    const std::string path = Write({HeaderRecord(1, 0, 602), PageRecord(), PageLevelStaveRecord(), StaveRecord(150, 0)});
    // The answer has to be given before the reading, which asks its question while it runs.
    boxes.Answer(mrCancel);
    EXPECT_FALSE(ReadBinaryScore(path, score, settings).ok);
    ExpectScoreUnchanged();
    // Cancel ends the matter: no error message follows the question.
    ASSERT_EQ(boxes.messages().size(), 1u);
    EXPECT_EQ(boxes.messages()[0].kind, MessageKind::Question);
    EXPECT_EQ(boxes.messages()[0].text,
              "This file has been saved by a later version of Scorvane 6 than the one you are running now.\n\n"
              "There is a risk that it may not load correctly.\nDo you wish to try anyway?");

    // The same file again, now accepted: version 602 is reported as stored and the score in memory
    // is replaced.
    boxes.Answer(mrOK);
    const BinaryReadResult r = ReadBinaryScore(path, score, settings);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.version, 602);
    EXPECT_EQ(score.NStaves, 1);
}

// ---------------------------------------------------------------------------
// Writing

class OlderWriter : public OlderFileTest {
protected:
    // The image borrows the staves through plain pointers while the score goes on owning them, so
    // it must be written before the score is reset or a stave made anew. Places in the list are
    // stave numbers, beginning with the page-level stave 0. Fonts and file flags are left to the
    // caller.
    OlderScoreImage ImageOfScore()
    {
        OlderScoreImage image;
        for (int s = 0; s <= score.NStaves; ++s)
            image.staves.push_back(score.Staves[s].get());
        image.settings = score.ScoreSettings;
        image.page = score.PageLayout;
        image.staveSize = score.StaveSize;
        image.natks = score.natks;
        return image;
    }

    TScoreObject& Add(int stave, TObjectType type, int x, int y)
    {
        TStave& st = score.Stave(stave);
        // Objects are numbered from 1, so the count is raised first and the new count is the new
        // object's index.
        TScoreObject& o = st.objects[++st.nobj];
        ClearObject(o);
        o.typ = type;
        o.x = std::int16_t(x);
        // Not narrowed as x is: ScoresThatDoNotFitAreNotWritten needs a y beyond 16 bits to get as
        // far as the writer.
        o.y = y;
        return o;
    }
};

// Writes a score of 400 staves and reads it twice. Objects are held against what the codec makes
// of them, since the format does not keep all of their fields; staves, settings, page and fonts
// are held against the values set here.
TEST_F(OlderWriter, WrittenScoreReadsBackThroughTheCodec)
{
    // Filled by position: the first two are width and height, 0.1 is the gutter, 0.4 the footer
    // margin and the last the landscape flag. The measures all differ, so that exchanged fields
    // would show.
    score.PageLayout = TPageRecord{8.5, 11, 0.5, 0.6, 0.7, 0.8, 0.1, 0.3, 0.4, 1, 1};
    score.StaveSize = 0.275;
    score.natks = 1;
    score.ScoreSettings.spacing = 5;
    score.ScoreSettings.pulse = 2;
    score.ScoreSettings.tempo = 88;
    score.ScoreSettings.startpage = 4;
    score.ScoreSettings.proximity = 9;
    score.ScoreSettings.barnumfreq = 5;
    score.ScoreSettings.barnumtype = 3;
    TScoreObject& header = Add(0, otHeadertext, 40, 10);
    header.piece.text.assign("Title");
    header.piece.font = 1;

    const int staves = 400;   // the object records cross the low-byte wrap
    for (int s = 1; s <= staves; ++s) {
        TStave& st = AllocateStave(score, s);
        st.sy = 100 + 10 * s;
        st.miny = st.sy - 40;
        st.maxy = st.sy + 40;
        st.minx = 25;
        st.maxx = 650;
        st.lines = 5;
        // A whole-number division: stave 299 is on page 1 + 29 = 30, as checked below.
        st.pagen = std::uint16_t(1 + s / 10);
        st.join = s % 2;
        st.midiU = 3;
        st.xpose = -1;
        // The x is the stave's number, so an object put on the wrong stave after the low-byte wrap
        // gives itself away.
        TScoreObject& note = Add(s, otNote, s, st.sy - 8);
        note.note.d = durQuaver;
        note.note.p = 2;
        note.note.s = stemAuto;
        note.note.emp = 5;
        note.gaset = 1 << oaImmobile;
    }
    score.NStaves = staves;
    score.Stave(7).size = 1;
    TScoreObject& line = Add(7, otLine, 60, 200);
    line.line.seg = 4;
    line.line.gap = 3;
    line.line.relx = 90;

    OlderScoreImage image = ImageOfScore();
    // The name has 30 characters, more than the 20 that a font's first record holds, so it must be
    // split and joined again.
    image.fonts.push_back({1, TFont{"A font name longer than twenty", 11, fsItalic, 2}, 0x00FF00});
    image.preprocess = true;
    const std::string path = PathOf("written.scv");
    ASSERT_TRUE(WriteOlderScoreFile(path, image));

    // What the codec makes of every object is what must come back.
    std::vector<std::vector<TScoreObject>> expected(staves + 1);
    // Has to be done before the loop below resets the score. It keeps this test to the file's side
    // of things: a mistake in the codec itself would be on both sides and cancel out, except in
    // the few values named outright below.
    for (int s = 0; s <= staves; ++s)
        for (int i = 1; i <= score.Stave(s).nobj; ++i) {
            CompactRecord c;
            CompactObjectRecord(score.Stave(s).objects[i], c);
            TScoreObject o;
            ExpandObjectRecord(c, o);
            expected[std::size_t(s)].push_back(o);
        }

    // Read anew, and read on from where the kind test left the file open;
    // the file is longer than the reader's buffer, which ends inside a record.
    EXPECT_EQ(ScoreFileKind(path, false), fkBinary);
    for (const bool keptOpen : {false, true}) {
        SCOPED_TRACE(keptOpen ? "read on from the kind test" : "opened anew");
        // Without this the values just written could pass for values read. The image still points
        // at the staves of before, so it is not used from here on.
        ResetScore(score);
        AllocateStave(score, 0);
        ScoreFileStart start;
        if (keptOpen) {
            ASSERT_EQ(ScoreFileKind(path, false, start), fkBinary);
        }
        const BinaryReadResult r = keptOpen ? ReadBinaryScore(path, start, score, settings) : ReadBinaryScore(path, score, settings);
        ASSERT_TRUE(r.ok);
        EXPECT_TRUE(r.preprocess);
        EXPECT_EQ(r.nfonts, 1);
        EXPECT_EQ(r.badObjects, 0);
        ASSERT_EQ(score.NStaves, staves);
        for (int s = 0; s <= staves; ++s) {
            ASSERT_EQ(score.Stave(s).nobj, expected[std::size_t(s)].size()) << s;
            // Compared byte for byte, so ExpandObjectRecord must give a value to every byte of the
            // object, including those that its type does not use.
            for (int i = 1; i <= score.Stave(s).nobj; ++i)
                EXPECT_EQ(std::memcmp(&score.Stave(s).objects[i], &expected[std::size_t(s)][std::size_t(i - 1)],
                                      sizeof(TScoreObject)),
                          0)
                    << "stave " << s << " object " << i;
        }
        // Two fields do not survive the format: the automatic stem comes back as a definite one,
        // and the immobile mark set on each note is gone.
        EXPECT_EQ(score.Stave(1).objects[1].note.s, stemDown);
        EXPECT_EQ(score.Stave(1).objects[1].gaset, 0);
        // Stave 260 is stored with the low byte 4, so its x of 260 shows that the wrap was
        // counted.
        EXPECT_EQ(Val(score.Stave(260).objects[1].x), 260);
        EXPECT_EQ(score.Stave(0).objects[1].piece.text.str(), "Title");
        EXPECT_EQ(score.Stave(7).size, 1);
        EXPECT_EQ(score.Stave(7).objects[2].line.seg, 4);
        EXPECT_EQ(Val(score.Stave(300).sy), 3100);
        EXPECT_EQ(score.Stave(299).join, 1);
        EXPECT_EQ(score.Stave(300).join, 0);
        EXPECT_EQ(Val(score.Stave(299).pagen), 30);
        EXPECT_EQ(score.Stave(5).xpose, -1);
        EXPECT_EQ(score.Stave(5).midiU, 3);

        EXPECT_EQ(score.natks, 1);
        EXPECT_EQ(score.ScoreSettings.spacing, 5);
        EXPECT_EQ(score.ScoreSettings.pulse, 2);
        EXPECT_EQ(score.ScoreSettings.tempo, 88);
        EXPECT_EQ(score.ScoreSettings.startpage, 4);
        EXPECT_EQ(score.ScoreSettings.proximity, 9);
        EXPECT_EQ(score.ScoreSettings.barnumfreq, 5);
        EXPECT_EQ(score.ScoreSettings.barnumtype, 3);
        EXPECT_DOUBLE_EQ(score.PageLayout.width, 8.5);
        EXPECT_DOUBLE_EQ(score.PageLayout.gutter, 0.1);
        EXPECT_DOUBLE_EQ(score.PageLayout.footerMargin, 0.4);
        EXPECT_EQ(score.PageLayout.landscape, 1);
        EXPECT_DOUBLE_EQ(score.StaveSize, 0.275);
        EXPECT_EQ(score.FontTable[1].name, "A font name longer than twenty");
        EXPECT_EQ(score.FontTable[1].style, fsItalic);
        EXPECT_EQ(score.FontTable[1].charset, 2);
    }
}

// The description takes 21 characters a record and three records at most, so 70 characters are cut
// to 63. An empty one is written as a single space.
TEST_F(OlderWriter, TemplateDescriptionsAndPartialFiles)
{
    AllocateStave(score, 1).sy = 150;
    score.NStaves = 1;
    score.Stave(0).sy = 0;
    struct Case {
        std::string description;
        std::string readBack;
    };
    const Case cases[] = {
        {"", " "},
        {"Twenty-one characters", "Twenty-one characters"},
        {"A description of forty-two characters ...", "A description of forty-two characters ..."},
        {std::string(70, 'd'), std::string(63, 'd')},
    };
    for (const Case& c : cases) {
        OlderScoreImage image = ImageOfScore();
        image.isTemplate = true;
        image.settings.description = c.description;
        // Without stave 0 the file is written as a partial one, which the reader reports and makes
        // the page-level stave for.
        image.staves[0] = nullptr;
        const std::string path = PathOf("template.svt");
        ASSERT_TRUE(WriteOlderScoreFile(path, image));
        // Rounds up to whole records: 1 and 21 characters take one, 63 take three. This also shows
        // that no record was written for the stave left out.
        EXPECT_EQ(fs::file_size(path) / OlderRecordSize, 2 + (c.readBack.size() + 20) / 21 + 1 + 1);
        const BinaryReadResult r = ReadBinaryScore(path, score, settings);
        ASSERT_TRUE(r.ok);
        EXPECT_TRUE(r.isTemplate);
        EXPECT_TRUE(r.partial);
        EXPECT_EQ(score.ScoreSettings.description, c.readBack);
        EXPECT_EQ(Val(score.Stave(1).sy), 150);
    }
}

// The writer refuses a value that a 16-bit field cannot hold, which ends at 32767 and -32768,
// rather than write it cut down.
TEST_F(OlderWriter, ScoresThatDoNotFitAreNotWritten)
{
    AllocateStave(score, 1).sy = 150;
    score.NStaves = 1;
    const std::string path = PathOf("large.scv");
    Add(1, otSymbol, 10, 40000);
    EXPECT_FALSE(WriteOlderScoreFile(path, ImageOfScore()));
    // Put right before the next value is spoilt, so that the second refusal can come only from the
    // stave's maxy.
    score.Stave(1).objects[1].y = 100;
    score.Stave(1).maxy = -40000;
    EXPECT_FALSE(WriteOlderScoreFile(path, ImageOfScore()));
    score.Stave(1).maxy = 190;
    // The refusals come without leaving even an empty file. The last write then succeeds at the
    // same path, so it was the values and not the place that stopped the others.
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(WriteOlderScoreFile(path, ImageOfScore()));
}

} // namespace
} // namespace older_test
