// Reading text score files: tokens, object records, damaged and refused
// files, files without staves, later versions, range files.
#include "score_file_fixture.h"

#include "model/frame.h"
#include "support/field_value.h"

#include <algorithm>
#include <functional>
#include <regex>
#include <system_error>

namespace scorefile_test {
namespace {

// A reader over lines, with a last line that is never delivered.
ScoreTokenReader ReaderOf(std::vector<std::string> lines)
{
    lines.insert(lines.begin(), "SV#6C0400 data file");
    // Without this extra line the test's own last line would take the place of the one held back,
    // and its tokens could not be read.
    lines.push_back("{end}");
    return ScoreTokenReader::FromText(JoinLines(lines));
}

// ReadTokenLine(true) returns a token in lower case, as wanted for keys; with false the token
// keeps its case, as wanted for values.
TEST(ScoreTokens, DelimitersQuotesAndTheLastLine)
{
    // Spaces, tabs, "=" and ";" part the tokens. Inside quotes a space belongs to the token and a
    // doubled quote stands for one, so the quoted piece gives: quoted "x" y.
    ScoreTokenReader r = ReaderOf({"", "   ", " Key=Y;  \"quoted \"\"x\"\" y\";val;", "\tTyp=NOTE;"});
    EXPECT_EQ(r.ReadTokenLine(true), "key");
    EXPECT_EQ(r.lineNumber(), 4);   // blank lines are read and counted
    EXPECT_EQ(r.ReadTokenLine(false), "Y");
    EXPECT_EQ(r.ReadTokenLine(false), "quoted \"x\" y");
    EXPECT_EQ(r.ReadTokenLine(true), "val");
    EXPECT_EQ(r.ReadTokenLine(true), "typ");
    EXPECT_EQ(r.ReadTokenLine(false), "NOTE");
    try {
        r.ReadTokenLine(true);
        ADD_FAILURE() << "the last line was delivered";
    } catch (const Ebadfile& e) {
        EXPECT_STREQ(e.what(), "File is incomplete at line 6");
    }
}

TEST(ScoreTokens, ValuesAndTheirDefaults)
{
    // The calls below take these tokens strictly in order, so a token added or removed here shifts
    // what all later calls see.
    ScoreTokenReader r = ReaderOf({"12 -7 $1F $ffffffff 99999999999 x1 Y T y N 3/2 3/x 1/16 0 7/8 perc1 Tenor"});
    EXPECT_EQ(r.ReadIntToken(5), 12);
    EXPECT_EQ(r.ReadIntToken(5), -7);
    EXPECT_EQ(r.ReadIntToken(5), 31);
    // Eight hexadecimal digits fill all 32 bits, and the pattern is taken as a signed number:
    // $ffffffff is -1, not an overflow.
    EXPECT_EQ(r.ReadIntToken(5), -1);
    // 99999999999 does not fit in 32 bits and x1 is not a number; both give the default handed in,
    // here 5.
    EXPECT_EQ(r.ReadIntToken(5), 5);
    EXPECT_EQ(r.ReadIntToken(5), 5);
    // Capital Y and T are true. The small y that follows reads as false, so flag values, unlike
    // keys, depend on case.
    EXPECT_TRUE(r.ReadFlagToken());
    EXPECT_TRUE(r.ReadFlagToken());
    EXPECT_FALSE(r.ReadFlagToken());
    EXPECT_FALSE(r.ReadFlagToken());
    // A ratio is packed with the upper number in the low byte and the lower one in the next: 3/2
    // becomes 3 + 2 * 256 = 515. With a part that is not a number, as in 3/x, the whole ratio is
    // 0.
    EXPECT_EQ(r.ReadRatioToken(), 3 | (2 << 8));
    EXPECT_EQ(r.ReadRatioToken(), 0);
    EXPECT_EQ(r.ReadDurationToken(), durSemiquaver);
    // A bare 0 is accepted as a duration and gives 8, while 7/8 is no known duration and falls
    // back to a crotchet.
    EXPECT_EQ(r.ReadDurationToken(), 8);
    EXPECT_EQ(r.ReadDurationToken(), durCrotchet);
    // The version has to be set before a clef is read, since it decides whether the token is taken
    // as a name or as a number.
    r.version = 601;
    EXPECT_EQ(r.ReadClefToken(), ckPercussion1);
    EXPECT_EQ(r.ReadClefToken(), ckNone);
}

TEST(ScoreTokens, ZeroBytesUpperCaseAndOpenQuotesAtLineEnds)
{
    using namespace std::string_literals;
    // A zero byte is part of a token, also as the last byte of a line; a
    // quote left open runs to the end of its line.
    ScoreTokenReader r = ReaderOf({"a\0b c\0"s, "MiXed;\"open  quote", "z\0"s, "last"});
    // The expected values are std::string literals with the s suffix, so the characters after the
    // zero byte are compared as well; a plain C string would end at it.
    EXPECT_EQ(r.ReadTokenLine(true), "a\0b"s);
    EXPECT_EQ(r.ReadTokenLine(true), "c\0"s);
    EXPECT_EQ(r.ReadTokenLine(true), "mixed");
    EXPECT_EQ(r.ReadTokenLine(false), "open  quote");
    EXPECT_EQ(r.lineNumber(), 3);
    EXPECT_EQ(r.ReadTokenLine(false), "z\0"s);
    EXPECT_EQ(r.ReadTokenLine(false), "last");
}

TEST(ScoreTokens, NumbersAtTheEdgesOf32Bits)
{
    // The value 5 is also the default passed to ReadIntToken, so no valid token in the table may
    // stand for 5. Leading zeros do not count towards the size, while nine hexadecimal digits are
    // too many.
    const struct {
        const char* token;
        std::int32_t value;   // 5: not a number
    } cases[] = {
        {"2147483647", 2147483647},    {"-2147483648", INT32_MIN},   {"2147483648", 5},
        {"-2147483649", 5},            {"+12", 12},                  {"000000000000012", 12},
        {"123456789", 123456789},      {"-999999999", -999999999},   {"1234567890", 1234567890},
        {"+", 5},                      {"-", 5},                     {"$", 5},
        {"12a", 5},                    {"1-2", 5},                   {"$7FFFFFFF", 2147483647},
        {"$123456789", 5},             {"$1g", 5},                   {"--3", 5},
    };
    for (const auto& c : cases) {
        // A reader of its own for each token keeps a wrongly split one, such as 1-2, from
        // disturbing the cases after it.
        ScoreTokenReader r = ReaderOf({c.token});
        EXPECT_EQ(r.ReadIntToken(5), c.value) << c.token;
    }
}

TEST(ScoreTokens, OldFilesGiveClefsAsNumbers)
{
    ScoreTokenReader r = ReaderOf({"3 G"});
    // At version 511 clefs are read as numbers, so the 3 is used as it stands, and the name G, not
    // being a number, gives 0.
    r.version = 511;
    EXPECT_EQ(r.ReadClefToken(), 3);
    EXPECT_EQ(r.ReadClefToken(), 0);
}

// One record read into a fresh stave.
TScoreObject ReadRecord(Score& score, const std::string& record)
{
    // Reads the record the way a stave section would: the key word "object" is skipped first,
    // because ReadObject starts at the object's number. The result is taken from slot 1, so the
    // record must be numbered 1. The caller fills score.FontRemap beforehand, as font numbers are
    // translated through it.
    ScoreTokenReader r = ReaderOf({record});
    r.version = 601;
    auto stave = std::make_unique<TStave>();
    InitStave(*stave);
    r.SkipToToken("object");
    ReadObject(score, r, *stave, false);
    return stave->objects[1];
}

TEST(ObjectRecordReading, StaveKeysInAnyCase)
{
    // A stave section's keys are words in any case, "Object" among them.
    Score score;
    score.FontRemap.fill(0);
    // The unknown word "Objec" and its 9 must be passed over without being taken for an object or
    // swallowing the true Object 4 after them.
    ScoreTokenReader r = ReaderOf({"[ NOBJ 4; MidiU 40;", "OBJECT 1 [ x 5; typ=note;]", "object 2 [ x 6; typ=ks;]",
                                   "oBjEcT 3 [ x 7; typ=barl;]", "Objec 9; Object 4 [ x 9; typ=note;]", "]"});
    r.version = 601;
    auto stave = std::make_unique<TStave>();
    InitStave(*stave);
    ReadStaveSection(score, r, *stave);
    EXPECT_EQ(stave->nobj, 4);
    EXPECT_EQ(stave->midiU, 40);
    // The section gives no MidiD, so the value of MidiU serves for both.
    EXPECT_EQ(stave->midiD, 40);
    EXPECT_EQ(Val(stave->objects[1].x), 5);
    EXPECT_EQ(stave->objects[2].x, 6);
    EXPECT_EQ(Val(stave->objects[3].x), 7);
    EXPECT_EQ(stave->objects[4].x, 9);
}

TEST(ObjectRecordReading, KeysAndDefaults)
{
    Score score;
    score.FontRemap.fill(0);
    // Font 3 of a file becomes font 7 of the score; the text record below relies on this pair.
    score.FontRemap[3] = 7;
    struct Case {
        const char* record;
        std::function<void(const TScoreObject&)> check;
    };
    // Each record goes with a check of the fields it should give. The last one shows a value too
    // large for its field: ks 300 keeps its low byte, 300 - 256 = 44.
    const Case cases[] = {
        {"Object 1 [ x 4; typ=note; p -3; s 1; d 1/2;]",
         [](const TScoreObject& o) {
             EXPECT_EQ(o.typ, otNote);
             EXPECT_EQ(o.note.p, -3);
             EXPECT_EQ(o.note.d, durMinim);
             // The record names no sy, and the field then holds NoSymbol rather than 0, which
             // could be taken for a real value.
             EXPECT_EQ(o.sy, NoSymbol);
         }},
        // Pairs before the type are lost, the common ones are not.
        {"Object 1 [ x 4; sy 9; p 5; typ=note;]",
         [](const TScoreObject& o) {
             // x and sy are common to all kinds and can be stored at once. The field p belongs to
             // a note, so before the type is known there is nowhere to put its 5, and p stays 0.
             EXPECT_EQ(Val(o.x), 4);
             EXPECT_EQ(o.sy, 9);
             EXPECT_EQ(o.note.p, 0);
             EXPECT_EQ(o.note.d, durCrotchet);
         }},
        // A kind the program does not know, or none, is never taken for
        // another kind: the object is left out.
        {"Object 1 [ x 1; typ=wobble; clef G;]", [](const TScoreObject& o) { EXPECT_EQ(o.typ, otNothing); }},
        {"Object 1 [ x 1; clef G;]", [](const TScoreObject& o) { EXPECT_EQ(o.typ, otNothing); }},
        {"OBJECT 1 [ X 8; TYP=NOTE; P 3; Rest=y; Cue=T;]",
         [](const TScoreObject& o) {
             // Keys and type names are matched in any case, but the flag values are not: the small
             // y leaves rest at 0, while T sets cue.
             EXPECT_EQ(Val(o.x), 8);
             EXPECT_EQ(o.note.p, 3);
             EXPECT_EQ(o.note.rest, 0);
             EXPECT_EQ(o.note.cue, 1);
         }},
        {"Object 1 [ typ=hair; hwid 40; high 8;]",
         [](const TScoreObject& o) {
             EXPECT_EQ(o.hairpin.deep, 1);
             EXPECT_EQ(Val(o.hairpin.hvol), 127);
         }},
        {"Object 1 [ typ=curv; cdep ?; c_lf 0; c_rt 2; cgrad x;]",
         [](const TScoreObject& o) {
             // The tokens "?" and "x" are not numbers, so cdep comes out as 2 and cgrad as 90
             // instead of 0.
             EXPECT_EQ(o.curve.cdep, 2);
             EXPECT_EQ(o.curve.cgrad, 90);
         }},
        {"Object 1 [ x abc; sy zz; typ=line; ldep -; ltyp 1; leg 0; lid 77;]",
         [](const TScoreObject& o) {
             // Which value stands in for an unreadable number depends on the field: 0 for x,
             // NoSymbol for sy and 1 for ldep.
             EXPECT_EQ(Val(o.x), 0);
             EXPECT_EQ(o.sy, NoSymbol);
             EXPECT_EQ(o.line.ldep, 1);
             EXPECT_EQ(Val(o.line.lineNo), 77);
         }},
        // An unknown key's value is looked at as a key in turn.
        {"Object 1 [ typ=note; colour p; 9; st 2;]",
         [](const TScoreObject& o) {
             // "colour" is dropped alone, then p is taken as a key and finds its value, 9, beyond
             // the semicolon. The reading is back in step by st, which sets the field s.
             EXPECT_EQ(o.note.p, 9);
             EXPECT_EQ(o.note.s, 2);
         }},
        {"Object 1 [ typ=text; text \"abcdefghijklmno\"; font 3; ftxt \"link\"; tal=R;]",
         [](const TScoreObject& o) {
             // The fifteen letters are cut to the ten the field holds. Font 3 turns into 7 through
             // FontRemap, and the word given for ftxt leaves link at 0.
             EXPECT_EQ(o.piece.text.str(), "abcdefghij");
             EXPECT_EQ(o.piece.font, 7);
             EXPECT_EQ(o.piece.link, 0);
             EXPECT_EQ(o.align, taRight);
         }},
        {"Object 1 [ gaset $21; typ=symb; oglobal=N; rep 2;]",
         [](const TScoreObject& o) {
             // The value $21 has bits 0x20 and 0x01 set; after oglobal=N the lowest bit is off and
             // 0x20 is left.
             EXPECT_EQ(o.gaset, 0x20);
             EXPECT_EQ(o.row.rep, 2);
         }},
        {"Object 1 [ typ=note; flatt=Y; invtie=Y; dottie=N; xautosh=Y; dm 5/4;]",
         [](const TScoreObject& o) {
             // The two flags given as Y account for the two bits of 0x84, which are 0x80 and 0x04;
             // dottie=N adds none. The ratio dm is packed as 5 + 4 * 256.
             EXPECT_EQ(o.note.tieFlags, 0x84);
             EXPECT_EQ(o.note.xautosh, 1);
             EXPECT_EQ(o.note.dm, 5 | (4 << 8));
         }},
        {"Object 1 [ typ=ks; ks 300;]", [](const TScoreObject& o) { EXPECT_EQ(o.keysig.ks, 44); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        c.check(ReadRecord(score, c.record));
    }
}

// The plain lines of the score in memory.
std::vector<std::string> PlainLines(Score& score, const FrameSettings& settings)
{
    // The path and the time are fixed texts, so the lines do not depend on the test's folder or on
    // the clock. Staves 0 to NStaves are included, which makes it a file of the whole score.
    ScoreFileLayout layout{"/score.svd", 0, score.NStaves, 0, false, "", "Mon 05 Feb 2024 14:03:09", ""};
    return BuildScoreFileLines(score, settings, layout);
}

// Gives the index, counted from 0, of the first line that begins with the text, leading spaces
// included. Messages count lines from 1, so the tests add 1 to name the same line.
std::size_t IndexOf(const std::vector<std::string>& lines, const std::string& start)
{
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind(start, 0) == 0)
            return i;
    ADD_FAILURE() << "no line begins with " << start;
    return lines.size();
}

class ScoreReading : public ScoreFileTest {
protected:
    // Three staves of three notes each.
    void MakeScore()
    {
        // Tests below look for the text these values produce, such as "staves 3;", "nobj 3;" and "
        // [ sy 200;" for stave 2 (100 * 2). A change here has to be carried into their tables.
        MakeStaves(score, 3);
        for (int s = 1; s <= 3; ++s)
            for (int i = 0; i < 3; ++i) {
                // The notes differ in x (50, 80, 110) and in p (0, 1, 2), so objects that were
                // swapped or stored in the wrong slot show up in the comparison.
                TScoreObject& o = Add(score, s, otNote, 50 + 30 * i, 100 * s);
                o.note.d = durCrotchet;
                o.note.p = std::int8_t(i);
            }
        score.Stave(2).sname = "Viola";
    }

    ScoreReadResult LoadLines(const std::vector<std::string>& lines)
    {
        // Load clears the score before it reads, so whatever a test wants to compare with must be
        // copied before this call.
        WriteWholeFile(folder / "test.svd", JoinLines(lines));
        return Load(PathOf("test.svd"));
    }

    // The boxes pile up over several reads; a test that loads in a loop calls boxes.clear() before
    // a read to see that read's messages alone.
    std::vector<std::string> ErrorTexts() const { return boxes.texts(MessageKind::Error); }
};

TEST_F(ScoreReading, DamagedStaveSectionKeepsTheStavesBeforeIt)
{
    MakeScore();
    std::vector<std::string> lines = PlainLines(score, settings);
    ScoreCopy before = ScoreCopy::Take(score);
    // The file breaks off inside the second record of stave 2.
    std::size_t at = IndexOf(lines, "STAVE 2 /3") + 4;
    // The offset 4 rests on how the writer lays out a stave section; this check stops the test if
    // object 2 is no longer on that line.
    ASSERT_EQ(lines[at].rfind("Object 2 [", 0), 0u);
    lines.resize(at + 1);
    // Thirty characters end within the record, before its closing bracket. The line pushed after
    // it is the one the reader holds back, so the torn record itself is still read.
    lines[at] = lines[at].substr(0, 30);
    lines.push_back("the last line");

    ScoreReadResult result = LoadLines(lines);
    EXPECT_EQ(result.code, ScoreReadCode::Read);
    EXPECT_TRUE(result.damaged);
    // Index at + 1 is the held-back line, which is line at + 2 counted from 1: the reading stops
    // there, not on the torn line.
    const std::string failure = "Reading stopped at line " + std::to_string(at + 2)
                                + ", where the file ends inside the section of stave 2, which begins at line "
                                + std::to_string(IndexOf(lines, "STAVE 2 /3") + 1);
    EXPECT_EQ(result.error, failure);
    EXPECT_EQ(ErrorTexts(), std::vector<std::string>{ScoreReadErrorText(failure)});
    ASSERT_EQ(score.NStaves, 2);
    EXPECT_EQ(FirstDifference(*before.staves[1], score.Stave(1)), "");
    // Stave 2 keeps its header and its first object; the object being read
    // is dropped and the count lowered by one.
    const TStave& s2 = score.Stave(2);
    EXPECT_EQ(s2.sname.str(), "Viola");
    // The header promised 3 objects and one is taken off. Slot 2 is still within the count but
    // holds otNothing, so code going through the objects has to expect empty slots.
    EXPECT_EQ(s2.nobj, 2);
    EXPECT_EQ(std::memcmp(&s2.objects[1], &before.staves[2]->objects[1], sizeof(TScoreObject)), 0);
    EXPECT_EQ(s2.objects[2].typ, otNothing);
}

// A file written by hand that ends with its last stave's closing "]", with
// or without the line end after it and without the closing total line: the
// read stops there, the user is told, and every object read is kept.
TEST_F(ScoreReading, AFileEndingAtTheLastStavesCloseKeepsEveryObject)
{
    MakeScore();
    std::vector<std::string> lines = PlainLines(score, settings);
    ScoreCopy before = ScoreCopy::Take(score);
    // Cutting at the total line leaves the blank lines before it; they go too, so that the stave's
    // closing bracket really is the last thing in the file.
    lines.resize(IndexOf(lines, "{Total"));
    while (lines.back().find_first_not_of(' ') == std::string::npos)
        lines.pop_back();
    // True when the first character that is not a space is the closing bracket.
    ASSERT_EQ(lines.back().find_first_not_of(' '), lines.back().find(']'));
    for (const bool lineEnd : {true, false}) {
        SCOPED_TRACE(lineEnd ? "with a line end" : "without a line end");
        std::string text = JoinLines(lines);
        // JoinLines ends the last line as well, so its CR LF is cut off here for the second pass.
        if (!lineEnd)
            text.erase(text.find_last_not_of("\r\n") + 1);
        WriteWholeFile(folder / "test.svd", text);
        boxes.clear();
        ScoreReadResult result = Load(PathOf("test.svd"));
        EXPECT_EQ(result.code, ScoreReadCode::Read);
        EXPECT_FALSE(ErrorTexts().empty());
        ASSERT_EQ(score.NStaves, 3);
        for (int s = 1; s <= 3; ++s)
            EXPECT_EQ(FirstDifference(*before.staves[std::size_t(s)], score.Stave(s)), "") << "stave " << s;
    }
}

TEST_F(ScoreReading, FailureInsideTheScoreSectionIsReported)
{
    MakeScore();
    std::vector<std::string> lines = PlainLines(score, settings);
    // The file breaks off inside the font block.
    const std::size_t font = IndexOf(lines, "  FONT 0 of 0");
    lines.resize(font + 1);
    lines.push_back("");

    ScoreReadResult result = LoadLines(lines);
    EXPECT_TRUE(result.damaged);
    // The last line kept is the one with FONT 0, number font + 1, so the blank line after it is
    // number font + 2. The table is counted as beginning one line earlier than FONT 0, at number
    // font.
    EXPECT_EQ(ErrorTexts(), std::vector<std::string>{ScoreReadErrorText(
                                "Reading stopped at line " + std::to_string(font + 2)
                                + ", where the file ends inside the font table, which begins at line "
                                + std::to_string(font))});
    // No stave was stored, so the score counts none and gets the empty one.
    EXPECT_EQ(result.code, ScoreReadCode::NoStaves);
    EXPECT_EQ(score.NStaves, 1);
}

TEST_F(ScoreReading, FileEndingBeforeTheScoreSectionOpensIsReported)
{
    MakeScore();
    std::vector<std::string> lines = PlainLines(score, settings);
    // The section's "[" is torn into a longer word and its keys are gone.
    const std::size_t section = IndexOf(lines, "SCORE 1 of 1");
    // Two lines stay from the section's start, its title and the one overwritten next. Being last,
    // that one is held back, so the section is never seen to open.
    lines.resize(section + 2);
    lines.back() = " [J width";

    ScoreReadResult result = LoadLines(lines);
    EXPECT_TRUE(result.damaged);
    ASSERT_EQ(ErrorTexts().size(), 1u);
    EXPECT_NE(ErrorTexts()[0].find("where the file ends inside the score section, which begins at line "
                                   + std::to_string(section + 1)),
              std::string::npos)
        << ErrorTexts()[0];
    EXPECT_EQ(score.NStaves, 1);
}

TEST_F(ScoreReading, MissingStaveSectionLowersTheCount)
{
    MakeScore();
    std::vector<std::string> lines = PlainLines(score, settings);
    const std::size_t at = IndexOf(lines, "STAVE 2 /3");
    lines[at] = "STAVE 7 /3";

    ScoreReadResult result = LoadLines(lines);
    EXPECT_EQ(result.code, ScoreReadCode::Read);
    EXPECT_TRUE(result.damaged);
    EXPECT_EQ(ErrorTexts(), std::vector<std::string>{ScoreReadErrorText(
                                "Reading stopped at line " + std::to_string(at + 1)
                                + ", where the section of stave 7 begins in place of that of stave 2")});
    // Stave 1 was stored before the wrong section came up. Stave 3 is whole in the file but lies
    // after the point where reading stopped, so it is not loaded.
    EXPECT_EQ(score.NStaves, 1);
}

TEST_F(ScoreReading, FileWithoutStavesGivesOneEmptyStave)
{
    // A count of 0 and a missing count must lead to the same result.
    for (const char* staves : {"staves 0;", ""}) {
        SCOPED_TRACE(staves);
        // The pass before has left a loaded score behind; SetUp gives this one a fresh score and
        // an empty folder.
        SetUp();
        MakeStaves(score, 0);
        std::vector<std::string> lines = PlainLines(score, settings);
        std::string& layoutLine = lines[IndexOf(lines, "  stavesize")];
        // The 9 is the length of "staves 0;".
        layoutLine.replace(layoutLine.find("staves 0;"), 9, staves);

        ScoreReadResult result = LoadLines(lines);
        EXPECT_EQ(result.code, ScoreReadCode::NoStaves);
        // The code NoStaves is also returned for a file torn before its first stave; damaged is
        // what tells the two apart.
        EXPECT_FALSE(result.damaged);
        ASSERT_EQ(score.NStaves, 1);
        const TStave& s = score.Stave(1);
        // These values come from the reader, as the file held no stave: maxx is 75, for example,
        // where MakeStaves would have set 700.
        EXPECT_EQ(Val(s.sy), 63);
        EXPECT_EQ(Val(s.minx), 25);
        EXPECT_EQ(Val(s.maxx), 75);
        EXPECT_EQ(Val(s.pagen), 1);
        EXPECT_EQ(s.lines, 5);
        EXPECT_EQ(s.nobj, 0);
    }
}

// Files whose lines end in a carriage return alone or a line feed alone
// (copied between systems, or by hand) read as those the program writes.
TEST_F(ScoreReading, LinesMayEndInCarriageReturnsLineFeedsOrBoth)
{
    MakeScore();
    ScoreCopy before = ScoreCopy::Take(score);
    // Save writes the file in its coded form and PlainLines gives the plain one. Both have to
    // survive a change of line ends.
    const std::string coded = ReadWholeFile(Save());
    const std::string plain = JoinLines(PlainLines(score, settings));
    for (const std::string* text : {&coded, &plain})
        for (const char* ending : {"\r", "\n", "\r\n"}) {
            // PrintToString shows the control characters as escapes, so a failure message tells
            // which line end was in use.
            SCOPED_TRACE(testing::PrintToString(std::string(ending)) + (text == &coded ? " coded" : " plain"));
            std::string ended;
            for (std::size_t i = 0; i < text->size(); ++i) {
                // The CR of a CR LF pair is dropped here and the LF then becomes the chosen
                // ending, so a pair turns into one line end and not two. A CR without an LF after
                // it is kept as it is.
                if ((*text)[i] == '\r' && i + 1 < text->size() && (*text)[i + 1] == '\n')
                    continue;
                ended += (*text)[i] == '\n' ? std::string(ending) : std::string(1, (*text)[i]);
            }
            WriteWholeFile(folder / "ended.svd", ended);
            boxes.clear();
            ScoreReadResult result = Load(PathOf("ended.svd"));
            EXPECT_EQ(result.code, ScoreReadCode::Read);
            EXPECT_FALSE(result.damaged);
            EXPECT_TRUE(ErrorTexts().empty());
            ExpectStavesEqual(before);
            EXPECT_EQ(FileHeaderLines.size(), 10u);
        }
}

TEST_F(ScoreReading, LaterVersionsAskFirst)
{
    MakeScore();
    score.ScoreSettings.description = "later";
    std::vector<std::string> lines = PlainLines(score, settings);
    // The program writes version 601, so 602 is the nearest later one.
    lines[IndexOf(lines, " fileversion")] = " fileversion 602;";
    const std::string question =
        "This file has been saved by a later version of Scorvane 6 than the one you are running now.\n\n"
        "It should be fine to read it but newer features saved in the later version will be missing.\n"
        "Do you wish to read it anyway?";

    // The answer has to be set before the read, because the question is asked while LoadLines
    // runs.
    boxes.Answer(mrCancel);
    ScoreReadResult declined = LoadLines(lines);
    EXPECT_EQ(boxes.texts(MessageKind::Question), std::vector<std::string>{question});
    // Declined, the file makes no stave: the score stays as it was.
    EXPECT_EQ(declined.code, ScoreReadCode::Declined);
    // The count is 0 and not 3 because Load had already cleared the score; declining leaves that
    // cleared score alone.
    EXPECT_EQ(score.NStaves, 0);

    boxes.clear();
    boxes.Answer(mrOK);
    ScoreReadResult accepted = LoadLines(lines);
    EXPECT_EQ(boxes.texts(MessageKind::Question), std::vector<std::string>{question});
    EXPECT_EQ(accepted.code, ScoreReadCode::Read);
    // The file's own version is kept, both in the result and in the settings, and is not lowered
    // to the program's.
    EXPECT_EQ(accepted.version, 602);
    EXPECT_EQ(score.ScoreSettings.fileversion, 602);
    EXPECT_EQ(score.ScoreSettings.description, "later");
    EXPECT_EQ(score.NStaves, 3);

    // No version at all reads as version 0, without a question.
    boxes.clear();
    lines.erase(lines.begin() + std::ptrdiff_t(IndexOf(lines, " fileversion")));
    ScoreReadResult old = LoadLines(lines);
    EXPECT_TRUE(boxes.texts(MessageKind::Question).empty());
    EXPECT_EQ(old.version, 0);
    EXPECT_EQ(score.NStaves, 3);
}

// The first occurrence of `find` at or after line `from` becomes `replace`.
void ReplaceIn(std::vector<std::string>& lines, std::size_t from, const std::string& find, const std::string& replace)
{
    for (std::size_t i = from; i < lines.size(); ++i)
        if (std::size_t at = lines[i].find(find); at != std::string::npos) {
            lines[i].replace(at, find.size(), replace);
            return;
        }
    // A text that is not found must fail the test; otherwise the file would be loaded unchanged
    // and the case would prove nothing.
    ADD_FAILURE() << "no " << find;
}

// A page size the file leaves out is the default page's, and so is a
// margin it leaves out: the page can be drawn and printed. Without a default
// page in the settings, the starting page (A4) stands in.
TEST_F(ScoreReading, APageTheFileLeavesOutIsTheDefaultPages)
{
    const TPageRecord letter{8.5, 11, 1, 1, 0.75, 0.75, 0, 0.25, 0.25, 0, 0};
    struct Case {
        const char* left;    // the pairs left out of the page line
        TPageRecord defaults;
        double width;
        double height;
        double leftMargin;
    };
    // The sizes in the file are thousandths of those in the score. A value still in the file wins:
    // with only the width removed, the width is 8.5 from the defaults, but the height is 11.693
    // and the left margin 0.65 from the file. The pattern ".*" empties the whole line, so all
    // three come from the defaults.
    const Case cases[] = {
        {"width [0-9]+; ", letter, 8.5, 11.693, 0.65},
        {"height [0-9]+; ", letter, 8.268, 11, 0.65},
        {"width [0-9]+; height [0-9]+; ", letter, 8.5, 11, 0.65},
        {".*", letter, 8.5, 11, 0.75},
        {".*", TPageRecord{}, 8.27, 11.69, 0.5},
    };
    MakeScore();
    // The lines are made once, before the loop: each load changes the page in the score, and lines
    // written from it later would no longer contain "width 8268;".
    const std::vector<std::string> good = PlainLines(score, settings);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        std::vector<std::string> lines = good;
        const auto page = std::find_if(lines.begin(), lines.end(),
                                       [](const std::string& line) { return line.find("width 8268;") != std::string::npos; });
        ASSERT_NE(page, lines.end());
        *page = std::regex_replace(*page, std::regex(c.left), "");
        // The reader takes the default page from the settings it is handed, so the case's page
        // must be in place before the load.
        settings.DefaultPageRecord = c.defaults;
        ResetScore(score);
        AllocateStave(score, 0);
        const ScoreReadResult result = LoadLines(lines);
        EXPECT_EQ(result.code, ScoreReadCode::Read);
        EXPECT_EQ(score.PageLayout.width, c.width);
        EXPECT_EQ(score.PageLayout.height, c.height);
        EXPECT_EQ(score.PageLayout.leftMargin, c.leftMargin);
        EXPECT_TRUE(ErrorTexts().empty());
    }
}

// These values concern the whole score, so one bad value turns the file away before anything in
// the open score is touched. A bad value inside a stave section merely ends the reading there.
TEST_F(ScoreReading, UnusableCountsAndMeasuresRefuseTheFileAndSaySo)
{
    struct Case {
        const char* find;
        const char* replace;
    };
    const Case cases[] = {
        {"staves 3;", "staves 10001;"},
        {"staves 3;", "staves many;"},
        {"staves 3;", "staves -1;"},
        {"width 8268;", "width 100001;"},
        {"height 11693;", "height 0;"},
        {"leftm 650;", "leftm -5;"},
        {"stavesize 300;", "stavesize 0;"},
        {"FONT 0 of 0", "FONT 256 of 0"},   // a font number past the table
    };
    MakeScore();
    const std::vector<std::string> good = PlainLines(score, settings);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.replace);
        std::vector<std::string> lines = good;
        ReplaceIn(lines, 0, c.find, c.replace);

        // The score open before the read stays as it was.
        SetUp();
        // The file is written after SetUp, which deletes the folder and makes it anew.
        WriteWholeFile(folder / "bad.svd", JoinLines(lines));
        // The open score is made unlike the file, with two staves, a clef, a description and a
        // font of its own, so that anything taken over from the file would be noticed.
        MakeStaves(score, 2);
        Add(score, 2, otClef).clef.clef = ckTenor;
        score.ScoreSettings.description = "open score";
        score.FontTable[4] = TFont{"Kept", 11, 0, 1};
        ScoreCopy before = ScoreCopy::Take(score);
        boxes.clear();
        // ReadScoreFile is called directly because Load would clear the very score that has to
        // stay untouched.
        ScoreReadResult result = ReadScoreFile(PathOf("bad.svd"), score, settings);
        EXPECT_EQ(result.code, ScoreReadCode::Refused);
        ASSERT_FALSE(result.error.empty());
        // Nothing was loaded, and the message says so.
        EXPECT_EQ(ErrorTexts(), std::vector<std::string>{ScoreNotLoadedText(PathOf("bad.svd"), result.error)});
        // Wording that suggests a part was loaded would be wrong for a refused file.
        EXPECT_EQ(ErrorTexts().front().find("Not all the data"), std::string::npos);
        ExpectStavesEqual(before);
        EXPECT_EQ(score.ScoreSettings.description, "open score");
        EXPECT_EQ(score.FontTable[4].name, "Kept");
        EXPECT_EQ(score.PageLayout.width, before.page.width);
        EXPECT_EQ(score.StaveSize, before.staveSize);
    }
}

// A value of a stave section that cannot be used ends the reading there, as
// a file that breaks off: the staves before it are kept and the message,
// which sends the user to the later staves, is true.
TEST_F(ScoreReading, UnusableValueInsideAStaveKeepsTheStavesBeforeIt)
{
    struct Case {
        const char* find;
        const char* replace;
    };
    // The last case puts a bad maxy in front of the good one: reading has to stop at the first,
    // even though a usable value follows it.
    const Case cases[] = {
        {"Object 2 [", "Object 0 ["},
        {"Object 2 [", "Object 252 ["},
        {"nobj 3;", "nobj 252;"},
        {"nobj 3;", "size 3; nobj 3;"},
        // Stave positions the drawing cannot hold; a value that is not a
        // number reads as the largest one.
        {" [ sy 200;", " [ sy 2147483640;"},
        {" [ sy 200;", " [ sy deep;"},
        {"maxy ", "maxy -16777217; maxy "},
    };
    MakeScore();
    ScoreCopy before = ScoreCopy::Take(score);
    const std::vector<std::string> good = PlainLines(score, settings);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.replace);
        std::vector<std::string> lines = good;
        // The search starts at stave 2, because texts such as "nobj 3;" occur in stave 1 as well.
        ReplaceIn(lines, IndexOf(lines, "STAVE 2 /3"), c.find, c.replace);
        boxes.clear();
        ScoreReadResult result = LoadLines(lines);
        EXPECT_EQ(result.code, ScoreReadCode::Read);
        EXPECT_TRUE(result.damaged);
        // The message names the line of the value and the section it is in.
        const std::regex told("Reading stopped at line ([0-9]+), in the section of stave 2, which begins at line "
                              + std::to_string(IndexOf(good, "STAVE 2 /3") + 1)
                              + ": it holds a value the program cannot use \\(.* at line \\1\\)");
        EXPECT_TRUE(std::regex_match(result.error, told)) << result.error;
        EXPECT_EQ(ErrorTexts(), std::vector<std::string>{ScoreReadErrorText(result.error)});
        // Stave 2 is not counted here, unlike in a file that breaks off inside it, where its
        // header and first object are kept.
        ASSERT_EQ(score.NStaves, 1);
        EXPECT_EQ(FirstDifference(*before.staves[0], score.Stave(0)), "");
        EXPECT_EQ(FirstDifference(*before.staves[1], score.Stave(1)), "");
    }
}

// Objects placed beyond what the drawing can hold are left out one by one,
// stave by stave, and counted; the rest of the file is read.
TEST_F(ScoreReading, ObjectsBeyondTheDrawingAreLeftOutAndCounted)
{
    struct Case {
        const char* object;    // the pairs x and y of object 2 of staves 1 and 3
        bool leftOut;
    };
    // The limits are those of 16 bits for x, where 32767 passes and 32768 does not, and 16777216
    // either way for y. A number too large even for 32 bits still counts as out of range, whereas
    // a word such as "none" is no position at all and the object stays.
    const Case cases[] = {
        {"x 2147483648; y 100;", true},  {"x -2147483648; y 100;", true},  {"x 32768; y 100;", true},
        {"x -32769; y 100;", true},      {"x 80; y 1e20;", true},          {"x 80; y 16777217;", true},
        {"x 80; y -100000000000000000000;", true}, {"x 80; y +1.5e9;", true},
        {"x 32767; y -16777216;", false}, {"x 80; y 1.5;", false},         {"x none; y 100;", false},
    };
    MakeScore();
    const std::vector<std::string> good = PlainLines(score, settings);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        std::vector<std::string> lines = good;
        for (const char* stave : {"STAVE 1 /3", "STAVE 3 /3"}) {
            std::string& line = lines[IndexOf(lines, stave) + 4];
            ASSERT_EQ(line.rfind("Object 2 [ x ", 0), 0u) << line;
            // The x and y pairs are exchanged and the rest of the record is kept, from " sy" if
            // the line has one and otherwise from " typ".
            line = std::string("Object 2 [ ") + c.object + line.substr(line.find(" sy") == std::string::npos
                                                                         ? line.find(" typ")
                                                                         : line.find(" sy"));
        }
        boxes.clear();
        ScoreReadResult result = LoadLines(lines);
        EXPECT_EQ(result.code, ScoreReadCode::Read);
        EXPECT_FALSE(result.damaged);
        EXPECT_TRUE(ErrorTexts().empty());
        ASSERT_EQ(score.NStaves, 3);
        for (int s : {1, 3}) {
            // The count stays 3 and slot 2 is merely empty, so the objects after it keep their
            // numbers.
            EXPECT_EQ(score.Stave(s).nobj, 3);
            EXPECT_EQ(score.Stave(s).objects[2].typ, c.leftOut ? otNothing : otNote) << s;
        }
        EXPECT_EQ(score.Stave(2).objects[2].typ, otNote);
        if (c.leftOut) {
            // A stave that lost nothing has no entry, so the list goes from stave 1 straight to
            // stave 3.
            ASSERT_EQ(result.leftOut.size(), 2u);
            EXPECT_EQ(result.leftOut[0].stave, 1);
            EXPECT_EQ(result.leftOut[0].count, 1);
            EXPECT_EQ(result.leftOut[1].stave, 3);
        } else {
            EXPECT_TRUE(result.leftOut.empty());
        }
    }
}

TEST_F(ScoreReading, RangeFileReadsIntoStavesFromOne)
{
    MakeScore();
    Add(score, 0, otHeadertext).piece.text = "Head";
    std::string error;
    // Staves 2 and 3 are written as a range, from a score whose page stave carries the text
    // "Head".
    ASSERT_EQ(WriteScoreFile(score, session, settings, PathOf("range.svd"), 2, 3, -1, false, false, error), ScoreWriteResult::Written);
    ScoreCopy before = ScoreCopy::Take(score);

    ResetScore(score);
    TStave& page = AllocateStave(score, 0);
    Add(score, 0, otFootertext).piece.text = "Mine";
    // Load is not used here, since it would replace stave 0 and the footer just placed on it.
    ScoreReadResult result = ReadScoreFile(PathOf("range.svd"), score, settings);
    EXPECT_EQ(result.code, ScoreReadCode::Read);
    EXPECT_TRUE(result.partial);
    ASSERT_EQ(score.NStaves, 2);
    EXPECT_EQ(FirstDifference(*before.staves[2], score.Stave(1)), "");
    EXPECT_EQ(FirstDifference(*before.staves[3], score.Stave(2)), "");
    // Reading a range leaves stave 0 alone: it is the same object at the same address and still
    // holds "Mine", not the "Head" of the score the range came from.
    EXPECT_EQ(&score.Stave(0), &page);
    EXPECT_EQ(score.Stave(0).objects[1].piece.text.str(), "Mine");
}

TEST_F(ScoreReading, FileHeaderLinesAreKept)
{
    MakeScore();
    settings.CreatorName = "Maker";
    std::string path = Save();
    // With the name cleared from the settings, the maker checked below can only have come from the
    // file.
    settings.CreatorName.clear();
    Load(path);
    ASSERT_EQ(FileHeaderLines.size(), 10u);
    // The line is kept without the space it begins with in the file.
    EXPECT_EQ(FileHeaderLines[0], "fileversion 601;");
    EXPECT_EQ(score.ScoreSettings.maker, "Maker");
    boxes.clear();
    ShowRecentFileLines();
    ASSERT_EQ(boxes.messages().size(), 1u);
    // The first 17 characters are the 16 of "fileversion 601;" and the line feed that joins it to
    // the next header line.
    EXPECT_EQ(boxes.messages()[0].text.substr(0, 17), "fileversion 601;\n");
}

TEST_F(ScoreReading, UnreadableFileReachesTheCaller)
{
    // SetUp leaves the folder empty, so the file does not exist. That is thrown to the caller, not
    // returned as a code such as Refused, which is for files that could be opened.
    EXPECT_THROW(ReadScoreFile(PathOf("missing.svd"), score, settings), std::system_error);
}

} // namespace
} // namespace scorefile_test
