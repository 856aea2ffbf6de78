#include "layout/geometry_passes.h"

#include "model/chord_layout.h"
#include "model/notes_fixture.h"

#include <gtest/gtest.h>

// Every pass a kind names is one layout has; the kinds without a pass draw
// from their record alone.
TEST(GeometryPasses, EveryKindsPassIsThere)
{
    for (int type = 0; type < ObjectTypeCount; ++type) {
        const TObjectKind& kind = ObjectKind(type);
        const TGeometryPassEntry* pass = GeometryPass(kind.geometry);
        if (kind.geometry == TGeometryPassId::None) {
            EXPECT_EQ(pass, nullptr) << kind.name;
            continue;
        }
        ASSERT_NE(pass, nullptr) << kind.name;
        EXPECT_EQ(pass->id, kind.geometry) << kind.name;
        EXPECT_NE(pass->text, nullptr) << kind.name;
    }
    EXPECT_EQ(ObjectKind(otNote).geometry, TGeometryPassId::Chord);
    EXPECT_EQ(ObjectKind(otCurve).geometry, TGeometryPassId::Curve);
}

class GeometryPassTest : public NotesTest {};

// A note's pass shows where chord layout put its head and stem.
TEST_F(GeometryPassTest, TheChordPassShowsTheLaidOutNote)
{
    MakeOneStave(300, 25, 700);
    const int i = AddNote(1, 200, 0, durCrotchet, stemUp);
    LayoutChord(score, 1, 200, true);
    const TScoreObject& note = score.Stave(1).objects[i];
    const TGeometryPassEntry* pass = GeometryPassOf(note);
    ASSERT_NE(pass, nullptr);
    const std::string text = pass->text(score, 1, i, note);
    EXPECT_EQ(text.rfind(" head " + std::to_string(note.note.headX), 0), 0u) << text;
    EXPECT_NE(text.find(" stem "), std::string::npos) << text;
}
