// Sequences of user actions that the action fuzzer once found failing,
// each shrunk to the shortest that failed, with the fault it showed: each
// plays clean on its start score now, with every rule of the fuzzer held
// after every action (a hang ends the program through the watchdog).
#include "actions/fuzz_run.h"

#include <gtest/gtest.h>

namespace {

struct FoundSequence {
    const char* start;
    const char* fault;   // what it showed when it was found
    const char* actions;
};

const FoundSequence Found[] = {
    // Seed 12, sequence 44, after 123 actions.
    {"template:SATB choir", "hang: with a symbol in hand, the view followed the pointer to the bottom edge and the caret, put back after each drawing of the symbol, to the top, for ever",
     "key Ctrl+F12\n"
     "move 652,707\n"},
    // By hand, after the one above: the same fight on a later page of a score.
    {"tests/data/two_pages.scv", "hang: the same, on the second page with the symbol mode chosen from the menu",
     "key Ctrl+PgDown\n"
     "key Ctrl+PgDown\n"
     "key PgDown\n"
     "menu Mode > Symbol\n"
     "move 300,21\n"},
};

TEST(FoundSequences, EachPlaysClean)
{
    for (const FoundSequence& found : Found) {
        SCOPED_TRACE(std::string(found.start) + ": " + found.fault);
        std::string bad;
        const std::vector<UserAction> actions = ParseSequence(found.actions, &bad);
        ASSERT_EQ(bad, "");
        const PlayOutcome outcome = PlaySequence(found.start, actions, 60);
        EXPECT_EQ(outcome.fault, "") << outcome.message;
        EXPECT_EQ(outcome.played, int(actions.size()));
    }
}

} // namespace
