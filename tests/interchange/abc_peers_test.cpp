// Our ABC import and export against abc2midi and abcm2ps, run from the
// machine's packages: the tunes of their example books imported and played
// note for note as abc2midi plays them.

#include "abc_peers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using abc_peers::WhyLeftOut;

std::vector<std::string> Tune(std::initializer_list<const char*> music)
{
    std::vector<std::string> lines = {"X:1", "T:Test", "M:4/4", "L:1/8", "K:G"};
    lines.insert(lines.end(), music.begin(), music.end());
    return lines;
}

TEST(AbcPeers, TunesAreLeftOutOfTheComparisonForWhatEitherProgramReadsItsOwnWay)
{
    struct Case {
        std::vector<std::string> tune;
        std::string reason;   // the start of the reason; empty: compared
    };
    const std::vector<Case> cases = {
        {Tune({"|: GABc dedB | \"Em\"e2 (3efg !p!f2 d2 :|", "[1 G4 z4 |]"}), ""},
        {Tune({"GABc- \\", "cBAG |]"}), ""},
        {Tune({"GABc dedB |", "|: .G>A !fermata!B2 [GBd]4 |]"}), ""},
        {Tune({"GABc-|", "cBAG |]"}), "a tie across the end of a music line"},
        {Tune({"GABc dedB | G8-|]"}), ""},
        {Tune({"V:1", "GABc dedB |]"}), "voices (V:)"},
        {Tune({"GABc dedB |]", "w: la la la"}), "lyrics"},
        {{"X:1", "P:AB", "K:G", "P:A", "GABc |]"}, "parts (P:)"},
        {Tune({"%%MIDI program 1", "%%MIDI gchord fcc", "%%scale 0.8", "GABc |]"}), ""},
        {Tune({"%%MIDI drum dzd 65 50", "GABc |]"}), "the directive %%MIDI drum"},
        {Tune({"%%MIDI ratio 2 1", "GABc |]"}), "the directive %%MIDI ratio"},
        {Tune({"%%temperament +00 -06", "GABc |]"}), "the directive %%temperament"},
        {{"X:1", "K:HP", "GABc |]"}, "the highland-pipe key"},
        {{"X:1", "K:G transpose=-2", "GABc |]"}, "the key word transpose="},
        {Tune({"TGABc |]"}), "the ornament T"},
        {Tune({"~GABc |]"}), "the ornament ~"},
        {Tune({"!trill!GABc |]"}), "the ornament !trill!"},
        {Tune({"!crescendo(!GABc |]"}), "the decoration !crescendo(!"},
        {Tune({"_/GABc |]"}), "a microtone accidental"},
        {Tune({"GABc & dedB |]"}), "a voice overlay"},
        {Tune({"[Q:1/4=80]GABc |]"}), "the inline field [Q:]"},
        {Tune({"\"Trill here\" GABc |] % T in a comment"}), ""},
        {Tune({}), "no music"},
    };
    for (const Case& c : cases) {
        const std::string reason = WhyLeftOut(c.tune);
        if (c.reason.empty())
            EXPECT_EQ(reason, "") << c.tune.back();
        else
            EXPECT_EQ(reason.substr(0, c.reason.size()), c.reason) << c.tune.back();
    }
}

} // namespace
