#include "model/object_kinds.h"

#include "support/field_value.h"

#include <gtest/gtest.h>

#include <cstddef>

#include <set>
#include <string>

// What every entry of the kind table must hold, whatever its kind: the
// routines that walk a stave ask the table and trust an empty field to mean
// the common behaviour, so an entry that fills in half of a rule breaks them
// silently.

namespace {

std::set<int> TypesWhere(bool (*has)(const TObjectKind&))
{
    std::set<int> types;
    for (int type = 0; type < ObjectTypeCount; ++type)
        if (has(ObjectKind(type)))
            types.insert(type);
    return types;
}

} // namespace

TEST(ObjectKinds, EveryTypeHasANameAndAKeywordOfItsOwn)
{
    std::set<std::string> keywords;
    for (int type = 0; type < ObjectTypeCount; ++type) {
        const TObjectKind& kind = ObjectKind(type);
        EXPECT_EQ(kind.type, type);
        EXPECT_STRNE(kind.name, "") << type;
        EXPECT_STRNE(kind.keyword, "") << type;
        EXPECT_TRUE(keywords.insert(kind.keyword).second) << "keyword " << kind.keyword << " twice";
    }
}

// A kind that links to other objects of its stave keeps the links right
// through every move: repaired after a load, renumbered by packing and by
// copying, and its partners told when it is deleted.
TEST(ObjectKinds, KindsWithLinksCarryThemThroughPackingCopyingAndDeleting)
{
    const std::set<int> linking = {otNote, otTie, otCurve, otPageText, otHeadertext, otFootertext, otFulltext};
    EXPECT_EQ(TypesWhere([](const TObjectKind& k) { return k.renumberLinks != nullptr; }), linking);
    EXPECT_EQ(TypesWhere([](const TObjectKind& k) { return k.copyLinks != nullptr; }), linking);
    EXPECT_EQ(TypesWhere([](const TObjectKind& k) { return k.deleteParts != nullptr; }), linking);
    // Ties are made afresh from their notes, so there is nothing to repair.
    std::set<int> repaired = linking;
    repaired.erase(otTie);
    repaired.insert(otSymbolRow);   // a multi-bar rest is put back on its stave
    EXPECT_EQ(TypesWhere([](const TObjectKind& k) { return k.repairLinks != nullptr; }), repaired);
}

TEST(ObjectKinds, TextKindsHaveTheirBytesAndAChainToFollow)
{
    for (int type = 0; type < ObjectTypeCount; ++type) {
        const TObjectKind& kind = ObjectKind(type);
        if (!kind.textBytes)
            continue;
        TScoreObject object{};
        object.typ = std::uint8_t(type);
        const TTextBytes bytes = kind.textBytes(object);
        EXPECT_TRUE(bytes.flags && bytes.link && bytes.font) << kind.name;
        EXPECT_NE(kind.repairLinks, nullptr) << kind.name;
        EXPECT_NE(kind.hitRects, nullptr) << kind.name;
        EXPECT_NE(kind.alignY, nullptr) << kind.name;
    }
}

TEST(ObjectKinds, MeasuresComeInWholeRules)
{
    for (int type = 0; type < ObjectTypeCount; ++type) {
        const TObjectKind& kind = ObjectKind(type);
        // One edge alone would measure the object against its glyph box on
        // the other side.
        EXPECT_EQ(kind.leftEdge == nullptr, kind.rightEdge == nullptr) << kind.name;
        // What justification stretches has a right edge that moves with it.
        EXPECT_EQ(kind.stretchedLength == nullptr, kind.setStretchedLength == nullptr) << kind.name;
        if (kind.stretchedLength) {
            EXPECT_NE(kind.rightEdge, nullptr) << kind.name;
        }
        // Stretching ink has no rigid columns.
        if (kind.stretches) {
            EXPECT_EQ(kind.rigidSpan, nullptr) << kind.name;
        }
        // What stands in the stave's time can be pointed at and never
        // stretches.
        if (kind.musical) {
            EXPECT_NE(kind.hitRects, nullptr) << kind.name;
            EXPECT_FALSE(kind.stretches) << kind.name;
        }
    }
    EXPECT_EQ(TypesWhere([](const TObjectKind& k) { return k.musical; }),
              (std::set<int>{otClef, otKeysig, otTimesig, otCommonTime, otBarline, otNote, otAccidental}));
}

// A kind with handles is reshaped by them: the pointer goes to the handle
// that a drag then moves. A kind that takes visibility only takes that.
TEST(ObjectKinds, EditingRulesComeWithWhatTheyNeed)
{
    for (int type = 0; type < ObjectTypeCount; ++type) {
        const TObjectKind& kind = ObjectKind(type);
        EXPECT_EQ(kind.handlePoint == nullptr, kind.dragBy == nullptr) << kind.name;
        if (kind.dragBy) {
            EXPECT_NE(kind.pointerDrag, nullptr) << kind.name << ": its handles are dragged by the pointer too";
        }
        if (kind.visibilityOnly) {
            EXPECT_NE(kind.setAttribute, nullptr) << kind.name;
        }
        if (kind.handlePoint) {
            TScoreObject object{};
            object.typ = std::uint8_t(type);
            Point at{};
            EXPECT_TRUE(kind.handlePoint(object, 0, at)) << kind.name << ": the object itself is a handle";
            EXPECT_FALSE(kind.handlePoint(object, 3, at)) << kind.name;
            for (const TKindHandle& handle : kind.handles) {
                EXPECT_TRUE(handle.pass == 2 || handle.pass == 3) << kind.name;
                EXPECT_TRUE(kind.handlePoint(object, handle.part, at)) << kind.name << " part " << int(handle.part);
            }
        } else {
            EXPECT_TRUE(kind.handles.empty()) << kind.name << ": a handle needs its point";
        }
        EXPECT_EQ(kind.keyStep == nullptr, kind.setPosition == nullptr) << kind.name;
        EXPECT_FALSE(kind.keyStep && kind.keyStepPixels) << kind.name << ": one way of stepping";
    }
    EXPECT_EQ(TypesWhere([](const TObjectKind& k) { return k.keyStep != nullptr || k.keyStepPixels != 0; }),
              (std::set<int>{otNote, otAccidental, otOther}));
}

// The pointer drags an object by the handle it holds; Shift keeps the
// object to the line it started on.
TEST(ObjectKinds, PointerDragsFollowTheKindsRules)
{
    struct Case {
        const char* what;
        int type;
        std::uint8_t glyph;
        int part;
        bool shift;
        int dx, dy;
        int x, y, length;   // afterwards; length: the melisma or the hairpin's width
    } cases[] = {
        {"a symbol row follows the pointer", otSymbolRow, 20, 0, false, 5, 7, 105, 207, 0},
        {"with Shift it stays on its line", otSymbolRow, 20, 0, true, 5, 7, 105, 200, 0},
        {"a multi-bar rest stays on its stave", otSymbolRow, 137, 0, false, 5, 7, 105, 200, 0},
        {"a full text moves by its body", otFulltext, 0, 0, false, -4, 3, 96, 203, 30},
        {"its melisma handle shortens the line", otFulltext, 0, 2, false, -10, 3, 100, 200, 20},
        {"but not below nothing", otFulltext, 0, 2, false, -50, 0, 100, 200, 0},
        {"a page text's melisma grows", otPageText, 0, 2, false, 15, 0, 100, 200, 45},
        {"a hairpin's jaw opens the mouth", otHairpin, 0, 2, false, 6, -4, 100, 200, 36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TScoreObject o{};
        o.typ = std::uint8_t(c.type);
        o.sy = c.glyph;
        o.x = 100;
        o.y = 200;
        if (c.type == otFulltext)
            o.fulltext.fmel = 30;
        if (c.type == otPageText)
            o.piece.emel = 30;
        if (c.type == otHairpin)
            o.hairpin.hwid = 30;
        const TScoreObject start = o;
        const auto drag = ObjectKind(c.type).pointerDrag;
        ASSERT_NE(drag, nullptr);
        drag(o, TPointerDrag{c.dx, c.dy, Point{c.dx, c.dy}, start, c.part, c.shift});
        EXPECT_EQ(Val(o.x), Val(c.x));
        EXPECT_EQ(Val(o.y), Val(c.y));
        const auto length = ObjectKind(c.type).stretchedLength;
        if (length) {
            EXPECT_EQ(length(o), c.length);
        }
    }
}

// The kinds that cannot be picked have no hit rectangle either: pointing and
// hitting agree.
TEST(ObjectKinds, KindsNeverPickedAreNeverHit)
{
    const auto neverPicked = ObjectKind(otNothing).distance;
    ASSERT_NE(neverPicked, nullptr);
    for (int type = 0; type < ObjectTypeCount; ++type) {
        const TObjectKind& kind = ObjectKind(type);
        if (kind.distance == neverPicked) {
            EXPECT_EQ(kind.hitRects, nullptr) << kind.name;
        }
    }
}

// The file forms of a kind stay inside the records they describe: the
// compact record of the older format copies at most its 14 bytes of type
// data, and every pair of the text format reads and writes a field of the
// object record, in its type data or in the fields kept for texts (role,
// alignment) and for attributes.
TEST(ObjectKinds, FileFormsStayInsideTheirRecords)
{
    constexpr std::size_t compactData = 14;
    const std::set<std::size_t> sharedFields = {offsetof(TScoreObject, gaset), offsetof(TScoreObject, role),
                                                offsetof(TScoreObject, align)};
    auto width = [](const RecordPair& p) -> std::size_t {
        switch (p.kind) {
        case FieldKind::U16: case FieldKind::S16: return 2;
        case FieldKind::S32: case FieldKind::F32: return 4;
        case FieldKind::Str10: return 11;
        case FieldKind::Str80: return 81;
        case FieldKind::Str255: return 256;
        default: return 1;
        }
    };
    for (int type = 0; type < ObjectTypeCount; ++type) {
        const TObjectKind& kind = ObjectKind(type);
        EXPECT_LE(kind.compactBytes, compactData) << kind.name;
        EXPECT_LE(kind.compactBytes, ObjectDataSize) << kind.name;
        for (const RecordPair& p : kind.pairs) {
            if (p.when == WriteWhen::WriteOnly)
                continue;   // read over, stores nothing
            EXPECT_LE(p.offset + width(p), sizeof(TScoreObject)) << kind.name << " " << p.key;
            EXPECT_TRUE(p.offset >= offsetof(TScoreObject, data) || sharedFields.count(p.offset))
                << kind.name << " " << p.key << " writes over the common fields";
        }
    }
}

// A type outside the table behaves as a blank object everywhere.
TEST(ObjectKinds, UnknownTypesGetTheBlankEntry)
{
    for (int type : {-1, ObjectTypeCount, 255}) {
        const TObjectKind& kind = ObjectKind(type);
        EXPECT_EQ(&kind, &ObjectKind(otNothing));
        EXPECT_EQ(kind.hitRects, nullptr);
        EXPECT_EQ(kind.leftEdge, nullptr);
        static const TStave stave{};
        EXPECT_TRUE(kind.keptByPacking && !kind.keptByPacking(stave, TScoreObject{}));
    }
}
