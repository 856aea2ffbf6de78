/*
 * Pins down the score's basic records: the byte layout of objects, the name and keyword tables,
 * bounded strings, and the allocation, filling and freeing of staves. Objects live in fixed slots
 * inside a stave, numbered from 1 and counted by nobj, and several tests compare or copy them as
 * raw bytes. A change to a field's size or order therefore shows up here first.
 */
#include "model/records.h"

#include "model/object_kinds.h"
#include "model/score.h"
#include "support/field_value.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Records, BlankObjectIsNothingWithNoGlyphAndZeroData)
{
    TScoreObject o;
    // Filling the object with a non-zero pattern first exposes any field that ClearObject fails to
    // set.
    std::memset(&o, 0xA5, sizeof o);
    ClearObject(o);
    EXPECT_EQ(o.typ, otNothing);
    EXPECT_EQ(o.sy, NoSymbol);
    EXPECT_EQ(o.gaset, 0);
    EXPECT_EQ(Val(o.x), 0);
    EXPECT_EQ(Val(o.y), 0);
    for (std::uint8_t b : o.data)
        EXPECT_EQ(b, 0);
}

TEST(Records, TypeDataFieldsSitWhereTheOlderFilesExpectThem)
{
    // Offsets inside the 101-byte type area.
    EXPECT_EQ(offsetof(TNoteData, m), 2u);
    EXPECT_EQ(offsetof(TNoteData, dm), 32u);
    EXPECT_EQ(offsetof(TNoteData, fbx), 77u);
    EXPECT_EQ(offsetof(TTextPieceData, text), 3u);
    EXPECT_EQ(offsetof(TFulltextData, fstr), 5u);
    EXPECT_EQ(offsetof(TBarlineData, fbn), 2u);
    EXPECT_EQ(offsetof(TSymbolRowData, spare), 7u);
    EXPECT_EQ(offsetof(TTempoData, tbpm), 4u);
    EXPECT_EQ(offsetof(TTempoData, tdur2), 8u);
    EXPECT_EQ(offsetof(TLineData, lineNo), 13u);
    EXPECT_EQ(offsetof(TCurveData, curveNo), 10u);
    EXPECT_EQ(offsetof(THairpinData, hvol), 7u);
    EXPECT_EQ(offsetof(TFulltextData, fmel), 86u);
    EXPECT_EQ(offsetof(TTextPieceData, emel), 14u);
    // The type area starts 12 bytes into the object, and the offsets above count from there.
    EXPECT_EQ(offsetof(TScoreObject, data), 12u);
}

TEST(Records, ObjectTypeNamesAndKeywords)
{
    struct Case {
        TObjectType type;
        const char* name;
        const char* keyword;
    };
    // A name does not identify a type: otText and otPageText are both "Text", and only the
    // keywords "texto" and "text" tell them apart.
    const Case cases[] = {
        {otClef, "Clef", "clef"},         {otSymbol, "Symbol", "other"},
        {otNothing, "Nothing", "null"},   {otText, "Text", "texto"},
        {otSymbolRow, "~~~", "symb"},     {otOther, "Other", "twid"},
        {otPageText, "Text", "text"},     {otFulltext, "Fulltext", "ltext"},
        {otHairpinend, "Hairpinend", "hairend"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(ObjectKind(c.type).name, c.name);
        EXPECT_STREQ(ObjectKind(c.type).keyword, c.keyword);
    }
    // Every type finds its own entry; anything else is blank.
    for (int type = 0; type < ObjectTypeCount; ++type)
        EXPECT_EQ(ObjectKind(type).type, type);
    // ObjectTypeCount is the first number past the table, so this and -1 test both ends of the
    // range check.
    EXPECT_EQ(ObjectKind(ObjectTypeCount).type, otNothing);
    EXPECT_EQ(ObjectKind(-1).type, otNothing);
    EXPECT_STREQ(ClefKeywords[ckPercussion2], "PERC2");
    EXPECT_STREQ(DurationKeywords[durCrotchet], "1/4");
    EXPECT_STREQ(ObjectAttributeNames[oaIndelible], "Indelible");
}

TEST(Records, ShortStringsKeepAtMostTheirCapacity)
{
    ShortString<10> s{};
    // The text is cut to its first ten characters without an error.
    s = "Allegro ma non troppo";
    EXPECT_EQ(s.len, 10);
    EXPECT_EQ(s.str(), "Allegro ma");
    s = "Lento";
    EXPECT_EQ(s.str(), "Lento");
    // This position held the "r" of "Allegro ma"; a shorter text must not leave the old tail
    // behind.
    EXPECT_EQ(s.chars[5], 0);
}

TEST(Records, FreshStaveHasBlankObjectsExceptScratchAndLastSlot)
{
    Score score;
    TStave& s = AllocateStave(score, 1);
    EXPECT_EQ(s.nobj, 0);
    // The scratch slot 0 and the last slot 251 are plain zero bytes, while the slots between carry
    // the blank values that ClearObject sets.
    EXPECT_EQ(s.objects[0].typ, 0);
    EXPECT_EQ(s.objects[0].sy, 0);
    EXPECT_EQ(s.objects[1].typ, otNothing);
    EXPECT_EQ(s.objects[250].sy, NoSymbol);
    EXPECT_EQ(s.objects[251].typ, 0);
    TScoreObject blank;
    ClearObject(blank);
    for (int i = 1; i <= AddLimit; ++i)
        ASSERT_EQ(std::memcmp(&s.objects[i], &blank, sizeof blank), 0) << "slot " << i;
    // Ptrack accepts negative indexes: -4 is the first element of the array beneath it.
    s.Ptrack(-4) = 7;
    EXPECT_EQ(s.ptrack[0], 7);

    // A stave snapshot is a byte copy.
    s.sname = "Violin";
    s.objects[1].typ = otNote;
    s.objects[1].note.p = -3;
    TStave copy;
    std::memcpy(static_cast<void*>(&copy), &s, sizeof s);
    EXPECT_EQ(copy.sname.str(), "Violin");
    EXPECT_EQ(copy.objects[1].note.p, -3);
}

// Objects are added one slot after the last, blank or copied, until the
// limit the adder gives; the stave never passes its last slot, whatever
// limit is asked for.
TEST(Records, AppendingStopsAtTheLimitAndNeverPassesTheLastSlot)
{
    Score score;
    TStave& s = AllocateStave(score, 1);
    // Appending without a source must blank the slot, or this leftover note would come back as a
    // live object.
    s.objects[1].typ = otNote;   // an old object's bytes past the count
    TScoreObject* blank = AppendObject(s);
    ASSERT_EQ(blank, &s.objects[1]);
    EXPECT_EQ(s.nobj, 1);
    EXPECT_EQ(blank->typ, otNothing);
    TScoreObject note;
    ClearObject(note);
    note.typ = otNote;
    note.x = 40;
    // The source may be an object of the same stave.
    ASSERT_EQ(AppendObject(s, s.objects[1]), &s.objects[2]);
    ASSERT_EQ(AppendObject(s, note), &s.objects[3]);
    EXPECT_EQ(Val(s.objects[3].x), 40);

    struct Case {
        int limit;
        // Limits of 255 and 1000 are capped at MaxObjects. With limit 2 the stave already holds 3,
        // so nothing is added and nothing is removed.
        int reached;
    } cases[] = {{AddLimit, AddLimit}, {MaxObjects, MaxObjects}, {255, MaxObjects}, {1000, MaxObjects}, {2, 3}};
    for (const Case& c : cases) {
        s.nobj = 3;
        while (AppendObject(s, note, c.limit))
            ASSERT_LE(s.nobj, MaxObjects);
        EXPECT_EQ(s.nobj, c.reached) << c.limit;
        // The form without a source object obeys the same limit, returns null and leaves the count
        // alone.
        EXPECT_EQ(AppendObject(s, c.limit), nullptr);
        EXPECT_EQ(s.nobj, c.reached);
    }
}

TEST(Records, ResetScoreFreesStavesBeyondTheScoresCount)
{
    Score score;
    // Working staves past the score's own, among them the first and last
    // slots of the groups in which empty slots are looked at.
    const int held[] = {0, 1, 511, 512, 4097, 9727, 9728, MaxStaves};
    for (int s : held)
        AllocateStave(score, s);
    // Only stave 1 is within the count now, so a reset that stopped at NStaves would leave the
    // higher slots allocated.
    score.NStaves = 1;
    ResetScore(score);
    EXPECT_EQ(score.NStaves, 0);
    for (int s : held)
        EXPECT_FALSE(score.Staves[s]) << "stave " << s;
}

TEST(Records, StaveGapsBySize)
{
    Score score;
    AllocateStave(score, 1).size = 1;
    AllocateStave(score, 2).size = 0;
    score.NStaves = 2;
    // The second argument is a stave number, not a size. Stave 0, never allocated by this test,
    // gives 8; stave 1, of size 1, gives 5, and its half is cut to 2; stave 2, of size 0, gives 8,
    // doubled to 16.
    EXPECT_EQ(StaveGap(score, 0), 8);
    EXPECT_EQ(StaveGap(score, 1), 5);
    EXPECT_EQ(HalfStaveGap(score, 1), 2);
    EXPECT_EQ(DoubleStaveGap(score, 2), 16);
    EXPECT_EQ(StaveSizeMetric(score, 1), 4);
    EXPECT_EQ(StaveSizeMetric(score, 2), 6);
}
