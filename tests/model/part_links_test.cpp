/*
 * Checks how the staves of one part are linked from system to system, and how a single
 * continuation is looked up. Build lays the names out as consecutively numbered staves,
 * LinkPartStaves fills the link fields in the score, and Next and Prev read them back in stave
 * order. In these lists the first entry belongs to stave 1, and 0 means no partner. Both
 * directions are checked, since a link forward must have its match backward.
 */
#include "model/part_links.h"

#include "notes_fixture.h"

#include <vector>

namespace {

class PartLinks : public NotesTest {
protected:
    // Staves with these names; systems of the sizes given.
    void Build(const std::vector<std::vector<const char*>>& systems)
    {
        int total = 0;
        for (const auto& s : systems)
            total += int(s.size());
        MakeStaves(total);
        int n = 0;
        for (const auto& s : systems) {
            for (std::size_t k = 0; k < s.size(); ++k) {
                ++n;
                Name(n, s[k]);
                // The last stave of a system is not joined to the next one, and that gap ends the
                // system. Sizes 2 and 1 give true, false, false.
                score.Stave(n).join = k + 1 < s.size();
            }
        }
    }
    std::vector<int> Next()
    {
        std::vector<int> v;
        for (int n = 1; n <= score.NStaves; ++n)
            v.push_back(score.Stave(n).nextPartStave);
        return v;
    }
    std::vector<int> Prev()
    {
        std::vector<int> v;
        for (int n = 1; n <= score.NStaves; ++n)
            v.push_back(score.Stave(n).prevPartStave);
        return v;
    }
    std::vector<int> SystemNumbers()
    {
        std::vector<int> v;
        for (int n = 1; n <= score.NStaves; ++n)
            v.push_back(score.Stave(n).systemNo);
        return v;
    }
};

using Ints = std::vector<int>;

} // namespace

TEST_F(PartLinks, TwoSystemsByName)
{
    // Names match without regard to case or outer spaces, and order within the system does not
    // matter: stave 1 goes to 4, stave 2 to 3.
    Build({{"Violin", "Cello"}, {"cello ", " VIOLIN"}});
    LinkPartStaves(score);
    EXPECT_EQ(Next(), (Ints{4, 3, 0, 0}));
    EXPECT_EQ(Prev(), (Ints{0, 0, 2, 1}));
    EXPECT_EQ(SystemNumbers(), (Ints{1, 1, 2, 2}));
}

TEST_F(PartLinks, Cases)
{
    struct Case {
        const char* name;
        std::vector<std::vector<const char*>> systems;
        Ints next, prev;
    };
    const Case cases[] = {
        {"three systems by name",
         {{"Flute", "Oboe"}, {"Flute", "Oboe"}, {"Flute", "Oboe"}},
         {3, 4, 5, 6, 0, 0},
         {0, 0, 1, 2, 3, 4}},
        {"three systems by position",
         {{"", ""}, {"", ""}, {"", ""}},
         {3, 4, 5, 6, 0, 0},
         {0, 0, 1, 2, 3, 4}},
        {"a part that skips a system",
         {{"Flute", "Oboe"}, {"Flute"}, {"Flute", "Oboe"}},
         {3, 5, 4, 0, 0},
         {0, 0, 1, 3, 2}},
        {"a name missing from every later system",
         {{"Flute", "Horn"}, {"Flute"}, {"Flute"}},
         {3, 0, 4, 0},
         {0, 0, 1, 3}},
        // By position a stave links only within the next system.
        {"a smaller system by position",
         {{"", "", ""}, {"", ""}, {"", "", ""}},
         {4, 5, 0, 6, 7, 0, 0, 0},
         {0, 0, 0, 1, 2, 4, 5, 0}},
        {"one system", {{"Flute", "Oboe"}}, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        FreshScore();
        Build(c.systems);
        LinkPartStaves(score);
        EXPECT_EQ(Next(), c.next) << c.name;
        EXPECT_EQ(Prev(), c.prev) << c.name;
    }
}

TEST_F(PartLinks, BraceMustMatchAndStaleLinksGo)
{
    // Both staves share a name, so the brace has to tell them apart.
    Build({{"Piano", "Piano"}, {"Piano", "Piano"}});
    score.Stave(1).brace = 1;
    score.Stave(3).brace = 1;
    score.Stave(4).nextPartStave = 77;   // left from an earlier layout
    score.Stave(1).prevPartStave = 9;
    LinkPartStaves(score);
    EXPECT_EQ(Next(), (Ints{3, 4, 0, 0}));
    EXPECT_EQ(Prev(), (Ints{0, 0, 1, 2}));

    // The upper stave's continuation has lost its brace.
    score.Stave(3).brace = 0;
    // Linking again must replace the old links. Braced stave 1 finds no match and gets 0, while
    // stave 2 now takes stave 3, the first Piano without a brace, which leaves stave 4 with no
    // predecessor.
    LinkPartStaves(score);
    EXPECT_EQ(Next(), (Ints{0, 3, 0, 0}));
    EXPECT_EQ(Prev(), (Ints{0, 0, 2, 0}));
}

TEST_F(PartLinks, FindPartContinuation)
{
    Build({{"Flute", "Oboe"}, {"Horn"}, {"Oboe", "Flute"}});
    // The part wanted is that of stave 1, the Flute. The search begins in the system of stave 3,
    // and the last argument lets it go on to later systems.
    EXPECT_EQ(FindPartContinuation(score, 3, 1, false, true), 5);
    EXPECT_EQ(FindPartContinuation(score, 3, 1, false, false), 0);   // only the Horn's system
    EXPECT_EQ(FindPartContinuation(score, 5, 2, false, false), 4);   // from the start of that system
    EXPECT_EQ(FindPartContinuation(score, 5, 2, true, true), 0);
    // There are only five staves, so starting from stave 9 gives 0.
    EXPECT_EQ(FindPartContinuation(score, 9, 2, false, true), 0);
}

TEST_F(PartLinks, EmptyScore)
{
    LinkPartStaves(score);
    EXPECT_EQ(score.NStaves, 0);
}
