/*
 * Checks the way from a help request to the viewer that shows it, and the choice of topic for the
 * notation guide and the beginner's hints. A request passes through the installed THelpRouter,
 * which may ask its own handler or an earlier hook first, and then picks a viewer call from its
 * help type and show type. RecordingHelpViewer keeps each call as text, so the tests compare
 * strings. Viewer and router take effect by existing, which is why they are created inside each
 * case and why scopes matter. The hint tests need a score and session as well.
 */
#include "model/frame.h"
#include "model/help.h"
#include "model/recording_boxes.h"
#include "model/records.h"
#include "model/score.h"

#include "score_fixture.h"
#include "support/recording_help_viewer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The three arguments of one RequestHelp call, so that a case can send several in a row.
struct Request {
    std::uint16_t command;
    std::int32_t data;
    std::string keyword;
};

} // namespace

TEST(HelpRouting, EachRequestReachesItsViewerCall)
{
    struct Case {
        const char* what;
        THelpType type;
        THelpShowType show;
        std::vector<Request> requests;
        std::vector<std::string> calls;
        bool result;   // of the last request
    };
    // The router is given a .hlp name, but the HTML viewer is expected to receive the same path
    // with .chm.
    const std::string chm = "/res/help/scorvane6.chm";
    // HelpTab picks by its data: 0 opens the contents and 1 the index. A set popup position packs
    // y in the high word and x in the low one, so (20 << 16) | 300 appears as 300,20. It serves
    // one popup; the next is back at the pointer, 40,50. With stMain a popup becomes an ordinary
    // topic and a position has no meaning, so that request is unhandled. Mixed mode splits the
    // work: topics go to the HTML viewer, popups to the older one, which does not answer here.
    const Case cases[] = {
        {"a context number", htHTMLhelp, stDefault, {{HelpContext, 1000, ""}}, {"topic " + chm + " 1000"}, true},
        {"contents", htHTMLhelp, stDefault, {{HelpContents, 0, ""}}, {"contents " + chm}, true},
        {"finder", htHTMLhelp, stDefault, {{HelpFinder, 0, ""}}, {"contents " + chm}, true},
        {"tab of the index", htHTMLhelp, stDefault, {{HelpTab, 1, ""}}, {"index " + chm + " []"}, true},
        {"tab of the contents", htHTMLhelp, stDefault, {{HelpTab, 0, ""}}, {"contents " + chm}, true},
        {"search with an empty key", htHTMLhelp, stDefault, {{HelpPartialKey, 0, ""}}, {"index " + chm + " []"}, true},
        {"a keyword", htHTMLhelp, stDefault, {{HelpKey, 0, "beams"}}, {"index " + chm + " [beams]"}, true},
        {"quit after a topic", htHTMLhelp, stDefault, {{HelpContext, 3, ""}, {HelpQuit, 0, ""}},
         {"topic " + chm + " 3", "close all"}, true},
        {"popup at the pointer", htHTMLhelp, stDefault, {{HelpContextPopup, 70000, ""}},
         {"popup 40,50 [] " + chm + "::/CSHelp.txt 70000"}, true},
        {"popup at a set position, once", htHTMLhelp, stDefault,
         {{HelpSetPopupPosition, (20 << 16) | 300, ""}, {HelpContextPopup, 5, ""}, {HelpContextPopup, 6, ""}},
         {"popup 300,20 [] " + chm + "::/CSHelp.txt 5", "popup 40,50 [] " + chm + "::/CSHelp.txt 6"}, true},
        {"a popup shown as a topic", htHTMLhelp, stMain, {{HelpContextPopup, 70000, ""}},
         {"topic " + chm + " 70000"}, true},
        {"no popup position as a topic", htHTMLhelp, stMain, {{HelpSetPopupPosition, 99, ""}}, {}, false},
        {"an unknown command", htHTMLhelp, stDefault, {{77, 1, ""}}, {}, false},
        {"no older viewer here", htWinhelp, stDefault, {{HelpContext, 1000, ""}}, {}, false},
        {"mixed: topics in the HTML viewer", htMixedMode, stDefault, {{HelpContext, 900, ""}},
         {"topic " + chm + " 900"}, true},
        {"mixed: popups in the older viewer", htMixedMode, stDefault, {{HelpContextPopup, 900, ""}}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh objects for each case keep a popup position or an open topic from leaking into the
        // next. The router is declared last and so destroyed first, while the viewer still exists.
        RecordingHelpViewer viewer;
        THelpRouter router;
        router.HelpType = c.type;
        router.ShowType = c.show;
        router.Helpfile = "/res/help/scorvane6.hlp";
        bool result = false;
        for (const Request& r : c.requests)
            result = RequestHelp(r.command, r.data, r.keyword);
        EXPECT_EQ(viewer.calls, c.calls);
        EXPECT_EQ(result, c.result);
        // Holds for the unhandled cases too: the file is remembered under its original name even
        // when nothing was shown.
        EXPECT_EQ(router.LastHelpFile(), "/res/help/scorvane6.hlp");
    }
}

TEST(HelpRouting, QuitBeforeAnyRequestLeavesTheViewerAlone)
{
    RecordingHelpViewer viewer;
    THelpRouter router;
    router.HelpType = htHTMLhelp;
    // Quitting counts as handled, but no "close all" is sent because nothing has been opened;
    // compare the case that quits after a topic.
    EXPECT_TRUE(RequestHelp(HelpQuit));
    EXPECT_TRUE(viewer.calls.empty());
}

TEST(HelpRouting, WithoutAViewerTheRequestIsLeftUnhandled)
{
    THelpRouter router;
    router.HelpType = htHTMLhelp;
    EXPECT_FALSE(RequestHelp(HelpContents));
}

TEST(HelpRouting, OneRouterAtATimeAndTheHookItReplacedComesBack)
{
    RecordingHelpViewer viewer;
    std::vector<std::int32_t> before;
    // Stands for a hook installed before the router. It records the data of each request that
    // reaches it, and captures a local by reference.
    SetHelpHook([&before](std::uint16_t, std::int32_t data, bool&, const std::string&) {
        before.push_back(data);
        return true;   // leaves callHelp set: the router still shows it
    });
    {
        THelpRouter router;
        router.HelpType = htHTMLhelp;
        router.Helpfile = "h.hlp";
        // The failed second router must not disturb the first, which still serves the next
        // request.
        EXPECT_THROW(THelpRouter second, std::logic_error);
        EXPECT_TRUE(ShowHelpContext(12));
        EXPECT_EQ(viewer.calls, (std::vector<std::string>{"topic h.chm 12"}));

        // The router's own handler, asked first, can take the request.
        router.OnHelp = [](std::uint16_t, std::int32_t, bool& callHelp, const std::string&) {
            // Clearing callHelp says that the request is dealt with, so neither the earlier hook
            // nor the viewer sees 13.
            callHelp = false;
            return true;
        };
        EXPECT_TRUE(ShowHelpContext(13));
        EXPECT_EQ(viewer.calls.size(), 1u);
    }
    // The router is gone, so the earlier hook alone gets 14, and nobody shows it. That hook has
    // seen 12 and 14 in all.
    EXPECT_FALSE(ShowHelpContext(14));
    EXPECT_EQ(before, (std::vector<std::int32_t>{12, 14}));
    // The hook refers to the local vector, so it has to be removed before this test returns.
    SetHelpHook({});
}

TEST(HelpRouting, AnEmptyHelpFileFallsBackToTheProgramsOwn)
{
    RecordingHelpViewer viewer;
    {
        THelpRouter router;
        router.HelpType = htHTMLhelp;
        // Helpfile stays empty, so this path is used instead, again with its extension changed to
        // .chm.
        router.ApplicationHelpFile = "/usr/share/scorvane/help/scorvane6.hlp";
        ShowHelpContext(2000);
    }
    EXPECT_EQ(viewer.calls, (std::vector<std::string>{"topic /usr/share/scorvane/help/scorvane6.chm 2000"}));
}

TEST(HelpRouting, FileExtensionsAreReplacedOnlyInTheFileName)
{
    EXPECT_EQ(ChangeFileExt("a/b.hlp", ".chm"), "a/b.chm");
    // The dot belongs to the directory, so the new extension is appended and the directory name
    // stays whole. An empty extension, as below, strips the old one.
    EXPECT_EQ(ChangeFileExt("a.d/b", ".chm"), "a.d/b.chm");
    EXPECT_EQ(ChangeFileExt("a/NOTATION.chm", ""), "a/NOTATION");
}

// Puts the session's current stave back after each test, because the hint test overwrites it. The
// base fixture is set up before the value is read and torn down after it is restored.
class NotationGuide : public ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        savedStave_ = session.CurStave;
    }
    void TearDown() override
    {
        session.CurStave = savedStave_;
        ScoreTest::TearDown();
    }

private:
    std::uint16_t savedStave_ = 0;
};

TEST_F(NotationGuide, EachKindOpensItsTopicAndOthersTheStartPage)
{
    struct Case {
        int type;
        std::string call;
    };
    const std::string guide = NotationGuideFile();
    // Kinds without a topic of their own open the contents page. Several kinds share one topic,
    // such as dynamics and hairpins with 11000. The ObjectTypeCount row checks that a number which
    // is a count and not a kind also falls back to the contents.
    const Case cases[] = {
        {otClef, "topic " + guide + " 5000"},       {otKeysig, "topic " + guide + " 9000"},
        {otTimesig, "topic " + guide + " 10000"},   {otCommonTime, "topic " + guide + " 10000"},
        {otBarline, "topic " + guide + " 8000"},    {otNote, "topic " + guide + " 3000"},
        {otSymbol, "contents " + guide},            {otAccidental, "topic " + guide + " 4000"},
        {otNothing, "contents " + guide},           {otText, "contents " + guide},
        {otTie, "contents " + guide},               {otLine, "contents " + guide},
        {otCurve, "topic " + guide + " 30000"},     {otSymbolRow, "topic " + guide + " 30000"},
        {otOther, "topic " + guide + " 14000"},     {otDynamic, "topic " + guide + " 11000"},
        {otPageText, "topic " + guide + " 12000"},  {otHairpin, "topic " + guide + " 11000"},
        {otDrawobject, "topic " + guide + " 30000"}, {otSlur, "contents " + guide},
        {otHeadertext, "topic " + guide + " 17000"}, {otFootertext, "topic " + guide + " 17000"},
        {otFulltext, "contents " + guide},          {otStavename, "contents " + guide},
        {otArc, "contents " + guide},               {otTempo, "contents " + guide},
        {otHairpinend, "contents " + guide},        {ObjectTypeCount, "contents " + guide},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // A new viewer each round starts with an empty call list, so exactly one call is expected
        // per kind.
        RecordingHelpViewer viewer;
        viewer.notationGuide = true;
        ShowHelpForDialog(c.type);
        EXPECT_EQ(viewer.calls, std::vector<std::string>{c.call});
    }
    RecordingHelpViewer viewer;
    viewer.notationGuide = true;
    ShowHelpTopic1000();
    ShowHelpTopic2000();
    ShowHelpTopic13000();
    EXPECT_EQ(viewer.calls, (std::vector<std::string>{"topic " + guide + " 1000", "topic " + guide + " 2000",
                                                      "topic " + guide + " 13000"}));
}

TEST_F(NotationGuide, AMissingGuideIsReportedUntilTheWarningIsSwitchedOff)
{
    RecordingHelpViewer viewer;   // without the guide
    RecordingMessageBoxes boxes;
    boxes.WarnOnceOptions()->UserLevel = 4;   // the warning is for every level
    // The second answer also switches the warning off, so of the three requests below the third
    // stays silent.
    boxes.Answer(mrOK).Answer(mrOK, true);
    ShowHelpForDialog(otNote);
    ShowHelpTopic(0);
    ShowHelpTopic2000();
    // Twice, and not after it was switched off (the box that says how to
    // bring it back aside).
    int warnings = 0;
    // Boxes are counted by their text because switching the warning off brings up another box.
    for (const RecordedMessage& message : boxes.messages())
        warnings += message.text == "The guide to good notation is not found on your computer." ? 1 : 0;
    EXPECT_EQ(warnings, 2);
    EXPECT_TRUE(viewer.calls.empty());
}

TEST_F(NotationGuide, BeginnerHintFollowsTheEditingState)
{
    struct Case {
        const char* what;
        std::uint8_t mode;
        bool newScore;
        int stave;
        std::vector<std::uint8_t> stave1;   // object types on stave 1
        int pending;                        // -1: nothing in hand
        std::int32_t id;
    };
    // The rows show which check wins. The edit mode comes before newScore, an object in hand
    // before the contents of the stave, and a missing clef before a missing key signature, then a
    // missing note. What stave 1 lacks matters only while it is the current stave: with stave 3
    // current, the empty stave 1 still gives 514.
    const Case cases[] = {
        {"stave edit", emStaveEdit, false, 1, {}, -1, 516},
        {"block mode", emBlock, true, 1, {}, -1, NoModeHelp},
        {"a score that was opened", emMusic, false, 1, {}, -1, 560},
        {"a note in hand", emMusic, true, 2, {}, otNote, 524},
        {"a clef in hand", emMusic, true, 1, {}, otClef, 522},
        {"empty first stave", emMusic, true, 1, {}, -1, 506},
        {"no clef", emMusic, true, 1, {otKeysig}, -1, 526},
        {"no key signature", emMusic, true, 1, {otClef}, -1, 508},
        {"no note", emMusic, true, 1, {otClef, otKeysig}, -1, 518},
        {"all there", emMusic, true, 1, {otClef, otKeysig, otNote}, -1, 514},
        {"another stave", emMusic, true, 3, {}, -1, 514},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshScore();
        MakeStaves(3);
        // Objects count from 1, so nobj is raised before it serves as the index.
        for (std::uint8_t type : c.stave1)
            score.Stave(1).objects[++score.Stave(1).nobj].typ = type;
        session.EditMode = c.mode;
        session.CurStave = std::uint16_t(c.stave);
        session.ObjectPending = c.pending >= 0;
        // When nothing is in hand, PendingObject keeps the type of an earlier row. The row after
        // the clef in hand thus also shows that a stale type is ignored.
        if (session.ObjectPending)
            session.PendingObject.typ = std::uint8_t(c.pending);
        EXPECT_EQ(ModeHelpId(score, session, c.newScore), c.id);
    }
}
