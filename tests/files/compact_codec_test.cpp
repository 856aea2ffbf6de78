/*
 * Packs score objects into compact binary records, expands them again and checks what survives.
 * Most cases start from MakeObject, pass through RoundTrip and look only at the expanded object.
 * The layout tests inspect the packed bytes or expand a hand-filled record, so that a writing
 * error and a matching reading error cannot cancel out unseen. The note block tests work one level
 * lower, on the attribute bytes of a single note. MakeObject zeroes its object first, because
 * several checks compare raw memory.
 */
#include "files/compact_codec.h"

#include "model/object_kinds.h"
#include "support/field_value.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// The defaults 120, 300 and 254 are header values that some cases check again after the round
// trip. Only x and symbol are narrowed here; y is stored unnarrowed, so a test can pass 70000 and
// watch the record cut it.
TScoreObject MakeObject(TObjectType type, int x = 120, int y = 300, int symbol = 254)
{
    TScoreObject o;
    // Clears the data area and padding as well as the named fields. The memcmp and AllZero checks
    // would otherwise depend on leftover memory.
    std::memset(static_cast<void*>(&o), 0, sizeof o);
    o.typ = type;
    o.x = std::int16_t(x);
    o.y = y;
    o.sy = std::uint8_t(symbol);
    return o;
}

// Neither the record nor the result is cleared here, so a check on the result relies on the two
// codec functions having written that field.
TScoreObject RoundTrip(const TScoreObject& o)
{
    CompactRecord record;
    CompactObjectRecord(o, record);
    TScoreObject back;
    ExpandObjectRecord(record, back);
    return back;
}

// Stops after packing, for tests that need the stored bytes themselves and not only what can be
// read back from them.
CompactRecord Compact(const TScoreObject& o)
{
    CompactRecord record;
    CompactObjectRecord(o, record);
    return record;
}

// An empty range counts as all zero, so a length of 0 passes.
bool AllZero(const std::uint8_t* p, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] != 0)
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// What a written and re-read object loses, as the format documents it.

struct LossCase {
    // Becomes the last part of the test's name, so it must be unique in the suite and made of
    // letters, digits and underscores.
    const char* name;
    // Changes a zeroed otNote object before packing. A case about another kind of object has to
    // set typ itself.
    std::function<void(TScoreObject&)> setUp;
    // Receives only the expanded object, so the expected values are written out as constants in
    // each case.
    std::function<void(const TScoreObject&)> check;
};

class CompactLosses : public testing::TestWithParam<LossCase> {};

TEST_P(CompactLosses, ReadsBackAsDocumented)
{
    // The type is just a starting point: the data area is all zero, so setUp can switch to another
    // type without note values being left behind.
    TScoreObject o = MakeObject(otNote);
    GetParam().setUp(o);
    const TScoreObject back = RoundTrip(o);
    GetParam().check(back);
}

// Changes the type together with the text, because the type decides how the codec treats the data
// bytes.
void SetText(TScoreObject& o, const char* text)
{
    o.typ = otPageText;
    o.piece.text.assign(text);
}

INSTANTIATE_TEST_SUITE_P(
    Objects, CompactLosses,
    testing::Values(
        LossCase{"YBeyondSixteenBits", [](TScoreObject& o) { o.y = 70000; },
                 [](const TScoreObject& b) { EXPECT_EQ(Val(b.y), 4464); }},
        LossCase{"NegativeY", [](TScoreObject& o) { o.y = -5; }, [](const TScoreObject& b) { EXPECT_EQ(Val(b.y), -5); }},
        LossCase{"AttributesRoleAndAlignment",
                 [](TScoreObject& o) {
                     // All four fields get non-zero values, since a field left at 0 would pass
                     // whether or not the record carried it.
                     o.gaset = 0xFF;
                     o.role = 3;
                     o.align = taRight;
                     o.spare = 9;
                 },
                 [](const TScoreObject& b) {
                     EXPECT_EQ(b.gaset, 0);
                     EXPECT_EQ(b.role, 0);
                     EXPECT_EQ(b.align, 0);
                     EXPECT_EQ(Val(b.spare), 0);
                 }},
        LossCase{"AutoStemBelowMiddleGoesUp",
                 [](TScoreObject& o) {
                     // The record holds a definite direction, so an automatic stem is settled
                     // while packing from the pitch p: -2 gives up, and 0 in the next case already
                     // gives down.
                     o.note.s = stemAuto;
                     o.note.p = -2;
                 },
                 [](const TScoreObject& b) { EXPECT_EQ(b.note.s, stemUp); }},
        LossCase{"AutoStemOnMiddleGoesDown",
                 [](TScoreObject& o) {
                     o.note.s = stemAuto;
                     o.note.p = 0;
                 },
                 [](const TScoreObject& b) { EXPECT_EQ(b.note.s, stemDown); }},
        LossCase{"CueOfNormalSizeLost", [](TScoreObject& o) { o.note.cue = 1; },
                 [](const TScoreObject& b) {
                     // Only nsize decides whether the small-note bit is written. A cue flag on a
                     // note with nsize 0 has nothing to carry it and is gone after reading.
                     EXPECT_EQ(b.note.cue, 0);
                     EXPECT_EQ(b.note.nsize, 0);
                 }},
        LossCase{"SmallNoteBecomesCue", [](TScoreObject& o) { o.note.nsize = 1; },
                 [](const TScoreObject& b) {
                     // The reverse of the case above: nsize 1 sets the small-note bit, and reading
                     // that bit sets both nsize and cue, although cue was never set.
                     EXPECT_EQ(b.note.cue, 1);
                     EXPECT_EQ(b.note.nsize, 1);
                 }},
        LossCase{"AcciaccaturaKept",
                 [](TScoreObject& o) {
                     // Size 5 has a bit of its own. Packing it does not set the small-note bit, so
                     // the cue flag set beside it comes back as 0 while the size is kept.
                     o.note.nsize = 5;
                     o.note.cue = 1;
                 },
                 [](const TScoreObject& b) {
                     EXPECT_EQ(b.note.cue, 0);
                     EXPECT_EQ(b.note.nsize, 5);
                 }},
        LossCase{"OtherSizesBecomeNormal", [](TScoreObject& o) { o.note.nsize = 3; },
                 [](const TScoreObject& b) { EXPECT_EQ(b.note.nsize, 0); }},
        LossCase{"NoteLayoutAndPlaybackFields",
                 [](TScoreObject& o) {
                     // Gives values to the fields that have no place in the note block; each must
                     // be dropped without disturbing a neighbour.
                     TNoteData& n = o.note;
                     n.m = 2.5f;
                     n.legato = 1;
                     n.tieFlags = 0x85;
                     n.bar = 7;
                     n.leftLimit = 3;
                     n.headX = 4;
                     n.stemEnd = {5, 6};
                     n.fbx = 11;
                     n.fby = 12;
                     n.showTail = 1;
                     n.validated = 1;
                     n.velocitySet = 1;
                     n.velocity = 90;
                 },
                 [](const TScoreObject& b) {
                     // The expected note is zero except for its stem, which reads back as stemUp.
                     // Comparing the whole struct also catches a stray value in a field that the
                     // setup does not mention.
                     TNoteData zero;
                     std::memset(static_cast<void*>(&zero), 0, sizeof zero);
                     zero.s = stemUp;
                     EXPECT_EQ(std::memcmp(&b.note, &zero, sizeof zero), 0);
                 }},
        LossCase{"TextPieceLosesExtender",
                 [](TScoreObject& o) {
                     // Fourteen characters, four more than the record can hold, so the text comes
                     // back cut after the 9.
                     SetText(o, "0123456789ABCD");
                     o.piece.emel = 1;
                     o.piece.font = 4;
                     o.piece.link = 7;
                     o.piece.tatt = 0x85;
                 },
                 [](const TScoreObject& b) {
                     EXPECT_EQ(b.piece.text.str(), "0123456789");
                     EXPECT_EQ(Val(b.piece.emel), 0);
                     EXPECT_EQ(b.piece.font, 4);
                     EXPECT_EQ(b.piece.link, 7);
                     EXPECT_EQ(b.piece.tatt, 0x85);
                 }},
        LossCase{"StavenameKeepsThirteen",
                 [](TScoreObject& o) {
                     o.typ = otStavename;
                     // A stave name is stored as a length byte followed by its characters, with no
                     // terminating zero. The record has 14 data bytes, which leaves 13 for
                     // characters once the length is stored.
                     o.data[0] = 20;
                     std::memcpy(o.data + 1, "Violoncello solo II.", 20);
                 },
                 [](const TScoreObject& b) { EXPECT_EQ(StavenameText(b), "Violoncello s"); }},
        LossCase{"HairpinVolume",
                 [](TScoreObject& o) {
                     o.typ = otHairpin;
                     o.hairpin.hwid = 80;
                     o.hairpin.high = -12;
                     o.hairpin.deep = 2;
                     o.hairpin.hairpinNo = 5;
                     o.hairpin.hvol = 64;
                 },
                 [](const TScoreObject& b) {
                     EXPECT_EQ(Val(b.hairpin.hwid), 80);
                     EXPECT_EQ(Val(b.hairpin.high), -12);
                     EXPECT_EQ(b.hairpin.deep, 2);
                     // The two lost fields differ on reading: hairpinNo becomes 0, but hvol
                     // becomes 127 whatever was set, here 64.
                     EXPECT_EQ(Val(b.hairpin.hairpinNo), 0);
                     EXPECT_EQ(Val(b.hairpin.hvol), 127);
                 }},
        LossCase{"TempoKeepsNoData",
                 [](TScoreObject& o) {
                     o.typ = otTempo;
                     // Uses a symbol other than the default 254, so the check shows that the
                     // header is still carried for a type whose data is dropped.
                     o.sy = 33;
                     o.tempo.tbpm = 96;
                     o.tempo.tdur = 3;
                 },
                 [](const TScoreObject& b) {
                     EXPECT_EQ(b.typ, otTempo);
                     EXPECT_EQ(Val(b.x), 120);
                     EXPECT_EQ(Val(b.y), 300);
                     EXPECT_EQ(Val(b.sy), 33);
                     EXPECT_TRUE(AllZero(b.data, ObjectDataSize));
                 }},
        LossCase{"FulltextKeepsNoData",
                 [](TScoreObject& o) {
                     o.typ = otFulltext;
                     o.fulltext.fstr.assign("a free text");
                     o.fulltext.ffnt = 2;
                 },
                 [](const TScoreObject& b) {
                     EXPECT_EQ(b.typ, otFulltext);
                     EXPECT_TRUE(AllZero(b.data, ObjectDataSize));
                 }},
        LossCase{"LineNumberLost",
                 [](TScoreObject& o) {
                     o.typ = otLine;
                     o.line.relx = -300;
                     o.line.rely = 40;
                     o.line.arrowtype = 2;
                     o.line.lglobal = 1;
                     // lineNo follows the 13 bytes that are carried for a line, so it is lost
                     // while the fields in front of it survive.
                     o.line.lineNo = 17;
                 },
                 [](const TScoreObject& b) {
                     EXPECT_EQ(Val(b.line.relx), -300);
                     EXPECT_EQ(Val(b.line.rely), 40);
                     EXPECT_EQ(b.line.arrowtype, 2);
                     EXPECT_EQ(b.line.lglobal, 1);
                     EXPECT_EQ(Val(b.line.lineNo), 0);
                 }},
        LossCase{"TupletNumbersAboveSixtyThree",
                 [](TScoreObject& o) { o.note.dm = std::uint16_t(70 | (2 << 8)); },
                 [](const TScoreObject& b) { EXPECT_EQ(Val(b.note.dm), (70 & 63) | (2 << 8)); }}),
    [](const testing::TestParamInfo<LossCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Types whose data is carried byte for byte: the carried bytes come back
// and everything after them reads back as zero.

struct CarriedSpan {
    // Selects the rule the codec applies, and through its keyword also names the test.
    TObjectType type;
    // Counted from the start of the object's data area. A 0 means that nothing but the header is
    // kept.
    std::size_t bytes;
};

class CompactCarriedData : public testing::TestWithParam<CarriedSpan> {};

TEST_P(CompactCarriedData, CarriedBytesComeBackAndTheRestIsZero)
{
    TScoreObject o = MakeObject(GetParam().type);
    // Gives the bytes rising values from 0x11 upwards, so that a dropped, shifted or swapped byte
    // shows up.
    for (std::size_t i = 0; i < ObjectDataSize; ++i)
        o.data[i] = std::uint8_t(0x11 + i);
    const TScoreObject back = RoundTrip(o);
    const std::size_t n = GetParam().bytes;
    // With a count of 0 this comparison passes by itself, and the check for zeros below does the
    // whole work.
    EXPECT_EQ(std::memcmp(back.data, o.data, n), 0);
    EXPECT_TRUE(AllZero(back.data + n, ObjectDataSize - n));
}

INSTANTIATE_TEST_SUITE_P(Types, CompactCarriedData,
                         testing::Values(CarriedSpan{otClef, 4}, CarriedSpan{otKeysig, 3}, CarriedSpan{otTimesig, 4},
                                         CarriedSpan{otCommonTime, 1}, CarriedSpan{otBarline, 12},
                                         CarriedSpan{otAccidental, 8}, CarriedSpan{otText, 14},
                                         CarriedSpan{otTie, 4}, CarriedSpan{otLine, 13}, CarriedSpan{otCurve, 14},
                                         CarriedSpan{otOther, 3}, CarriedSpan{otDynamic, 1},
                                         CarriedSpan{otDrawobject, 8}, CarriedSpan{otSlur, 14},
                                         CarriedSpan{otSymbol, 0}, CarriedSpan{otNothing, 0},
                                         CarriedSpan{otArc, 0}, CarriedSpan{otHairpinend, 0}),
                         [](const testing::TestParamInfo<CarriedSpan>& info) {
                             // The keyword has to be valid in a test name and different for each
                             // listed type, or the suite cannot be registered.
                             return std::string(ObjectKind(info.param.type).keyword);
                         });

TEST(CompactRecordLayout, HeaderAndTypeDataBytes)
{
    // Negative and oversized values show the byte order. -2 is stored as FE FF, and 70000 is
    // 0x11170, of which the low 16 bits 0x1170 are stored as 70 11.
    TScoreObject line = MakeObject(otLine, -2, 70000, 99);
    line.line = TLineData{0x0102, -3, 4, 1, 6, 7, 8, 2, 6, 1, 3, 55};
    const CompactRecord r = Compact(line);
    // Bytes 0 to 5 are x, y, symbol and type, and the line's data starts at byte 6. The closing 0
    // stands where lineNo would begin: its 55 is not written.
    const CompactRecord expected = {0xFE, 0xFF, 0x70, 0x11, 99, otLine, 0x02, 0x01, 0xFD, 0xFF,
                                    4,    1,    6,    7,    8,  2,      6,    1,    3,    0};
    EXPECT_EQ(r, expected);

    TScoreObject text = MakeObject(otHeadertext, 5, 6, 254);
    text.piece.font = 3;
    text.piece.link = 9;
    text.piece.tatt = 0x80;
    text.piece.text.assign("Page");
    const CompactRecord t = Compact(text);
    EXPECT_EQ(t[6], 3);
    EXPECT_EQ(t[7], 9);
    EXPECT_EQ(t[8], 0x80);
    // The length sits directly before the characters, which start at byte 10. Four characters
    // therefore fill bytes 10 to 13, and bytes 14 to 19 must be cleared.
    EXPECT_EQ(t[9], 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&t[10]), 4), "Page");
    EXPECT_TRUE(AllZero(&t[14], 6));

    // The symbol row leaves a gap byte between repy and spare.
    TScoreObject row = MakeObject(otSymbolRow);
    // The 9 goes into pad, which must not reach the record: byte 12 is written as 0 and pad reads
    // back as 0.
    row.row = TSymbolRowData{1, 4, 10, -20, 9, 0x0302};
    const CompactRecord s = Compact(row);
    EXPECT_EQ(s[6], 1);
    EXPECT_EQ(s[7], 4);
    // 0xEC is 236, which is 256 - 20, the low byte of repy.
    EXPECT_EQ(s[10], 0xEC);
    EXPECT_EQ(s[12], 0);
    // spare starts behind the gap and is stored low byte first, so 0x0302 appears as 02 03.
    EXPECT_EQ(s[13], 0x02);
    EXPECT_EQ(s[14], 0x03);
    EXPECT_EQ(Val(RoundTrip(row).row.spare), 0x0302);
    EXPECT_EQ(RoundTrip(row).row.repy, -20);
    EXPECT_EQ(RoundTrip(row).row.pad, 0);
}

// The binary format keeps no data for a tempo mark: whatever an older file
// holds in those bytes, the byte a part's copy keeps its delay in among
// them, the mark reads back with none.
TEST(CompactRecordLayout, ATempoMarksDataBytesReadBackAsZero)
{
    CompactRecord r{};
    r[5] = otTempo;
    // Fills the data bytes with non-zero values, starting with 0xAB at byte 6, so zeros in the
    // result cannot come from the record.
    for (std::size_t i = 6; i < CompactRecordSize; ++i)
        r[i] = std::uint8_t(0xA5 + i);
    TScoreObject o;
    ExpandObjectRecord(r, o);
    EXPECT_EQ(o.typ, otTempo);
    EXPECT_EQ(o.tempo.tafter, 0);
    EXPECT_EQ(Val(o.tempo.tbpm), 0);
}

TEST(CompactRecordLayout, OverlongLengthsAreCut)
{
    CompactRecord r{};
    r[5] = otPageText;
    // Claims 14 characters where only ten bytes follow. The reader has to limit the length itself,
    // or it would run past the end of the record.
    r[9] = 14;
    std::memcpy(&r[10], "0123456789", 10);
    TScoreObject o;
    ExpandObjectRecord(r, o);
    EXPECT_EQ(o.piece.text.str(), "0123456789");

    // Wipes the text record before the next case. The object o is reused on purpose of the same
    // check: its earlier text must not show through.
    r.fill(0);
    r[5] = otStavename;
    r[6] = 40;
    std::memcpy(&r[7], "Violoncello s", 13);
    ExpandObjectRecord(r, o);
    EXPECT_EQ(StavenameText(o), "Violoncello s");
}

// ---------------------------------------------------------------------------
// Note blocks

TEST(NoteBlock, StaccatoAndEmphasisCodes)
{
    struct Mark {
        int stac;
        int emp;
        std::uint8_t byte7;
    };
    // Staccato codes 1 and 2 are stored as they are; 3 and 4 are stored as 1 and 2 with 0x04
    // added. Emphasis 1 to 3 each take one of the bits 0x08, 0x10 and 0x20, and 4 to 6 repeat them
    // with 0x40 added. Staccato 4 with emphasis 6 is thus 0x06 + 0x60 = 0x66.
    const Mark marks[] = {
        {0, 0, 0x00}, {1, 0, 0x01}, {2, 0, 0x02}, {3, 0, 0x05}, {4, 0, 0x06}, {0, 1, 0x08},
        {0, 2, 0x10}, {0, 3, 0x20}, {0, 4, 0x48}, {0, 5, 0x50}, {0, 6, 0x60}, {4, 6, 0x66},
    };
    for (const Mark& m : marks) {
        TNoteData note{};
        note.stac = std::uint8_t(m.stac);
        note.emp = std::uint8_t(m.emp);
        NoteBlock block;
        PackNoteAttributes(note, block);
        EXPECT_EQ(block[7], m.byte7) << "stac " << m.stac << " emp " << m.emp;
        TNoteData back;
        UnpackNoteAttributes(block, back);
        EXPECT_EQ(back.stac, m.stac);
        EXPECT_EQ(back.emp, m.emp);
    }
}

TEST(NoteBlock, MixedEmphasisBitsReadAsNone)
{
    NoteBlock block{};
    // Each emphasis code uses exactly one of these bits, so two together match no code and the
    // reader falls back to 0.
    block[7] = 0x18;   // bits 3 and 4
    TNoteData note;
    UnpackNoteAttributes(block, note);
    EXPECT_EQ(note.emp, 0);
    block[7] = 0x03;   // staccato code 3 is not used
    UnpackNoteAttributes(block, note);
    EXPECT_EQ(note.stac, 0);
}

TEST(NoteBlock, EveryFieldInItsBits)
{
    TNoteData n{};
    n.d = durQuaver;
    n.p = -7;
    n.dots = 2;
    n.s = stemDown;
    // dm holds two tuplet numbers, 3 in the low byte and 2 in the high byte. In the block each
    // gets the upper six bits of a byte, so 63 is the largest that fits; 70 would come back as 6.
    n.dm = std::uint16_t(3 | (2 << 8));
    n.b_lf = 12;
    n.b_rt = 14;
    n.rest = 1;
    n.nsize = 1;
    n.tbars = 3;
    n.btrem = 1;
    n.xautosh = 1;
    n.white = 1;
    n.b_bdn = 1;
    n.boup = 1;
    n.strem = 1;
    n.flatb = 1;
    n.t_lf = 255;
    n.t_rt = 9;
    n.t_ov = 1;
    n.head = 6;
    n.linc = -4;
    const TNoteData copy = n;

    NoteBlock b;
    PackNoteAttributes(n, b);
    // Packing must not alter the note it is given, even where the stored form differs from the
    // fields.
    EXPECT_EQ(std::memcmp(&n, &copy, sizeof n), 0);
    // Byte 1 is -7 as 0xF9 and byte 13 is -4 as 0xFC. Bytes 2 and 3 share their space: dots 2 plus
    // 2 * 4, then the stem's 1 plus 3 * 4 for the tuplet numbers.
    const NoteBlock expected = {durQuaver, 0xF9, 2 + 8, 1 + 12, 12, 14, 0x01 | 0x02 | 12 | 0x20 | 0x80,
                                0x80,      0x01 | 0x08 | 0x10 | 0x40, 255, 9, 1, 6, 0xFC};
    EXPECT_EQ(b, expected);

    TNoteData back;
    UnpackNoteAttributes(b, back);
    EXPECT_EQ(back.d, n.d);
    EXPECT_EQ(back.p, n.p);
    EXPECT_EQ(back.dots, n.dots);
    EXPECT_EQ(back.s, n.s);
    EXPECT_EQ(back.dm, n.dm);
    EXPECT_EQ(back.b_lf, 12);
    EXPECT_EQ(back.b_rt, 14);
    EXPECT_EQ(back.rest, 1);
    // cue was 0 in the original note; it is set here because nsize 1 was stored as the small-note
    // bit.
    EXPECT_EQ(back.cue, 1);
    EXPECT_EQ(back.tbars, 3);
    EXPECT_EQ(back.btrem, 1);
    EXPECT_EQ(back.xautosh, 1);
    EXPECT_EQ(back.white, 1);
    EXPECT_EQ(back.b_bdn, 1);
    // b_bup, bodn and singleb were left at 0 beside related fields that were set, so two bits
    // exchanged in the reader would be noticed here.
    EXPECT_EQ(back.b_bup, 0);
    EXPECT_EQ(back.boup, 1);
    EXPECT_EQ(back.bodn, 0);
    EXPECT_EQ(back.strem, 1);
    EXPECT_EQ(back.singleb, 0);
    EXPECT_EQ(back.flatb, 1);
    EXPECT_EQ(back.t_lf, 255);
    EXPECT_EQ(back.t_rt, 9);
    EXPECT_EQ(back.t_ov, 1);
    EXPECT_EQ(back.head, 6);
    EXPECT_EQ(back.linc, -4);
}

TEST(NoteBlock, AcciaccaturaBitWinsOverSmall)
{
    NoteBlock block{};
    // Sets 0x40 and 0x02 together, which packing does not produce. Size 5 wins for nsize, while
    // 0x02 still sets cue.
    block[6] = 0x42;
    TNoteData note;
    UnpackNoteAttributes(block, note);
    EXPECT_EQ(note.nsize, 5);
    EXPECT_EQ(note.cue, 1);
}

TEST(ByteBits, SetByteBitSetsOnlyThatBit)
{
    std::uint8_t b = 0x01;
    SetByteBit(b, 7);
    // Bit 0 is already set. Setting it again must leave it on, which an implementation that
    // toggles bits would fail.
    SetByteBit(b, 0);
    EXPECT_EQ(b, 0x81);
}

} // namespace
