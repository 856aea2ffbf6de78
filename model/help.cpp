/*
 * Carries help requests from the program to the installed viewer. RequestHelp hands a request to
 * the current hook; a THelpRouter makes itself that hook while it lives, offers the request to
 * OnHelp and to the hook it replaced, and otherwise turns it into a call on the viewer. A callHelp
 * flag passed by reference tells each step whether the request is still open. The notation guide
 * takes a shorter way: ShowHelpTopic calls the viewer directly, without the hook. ModeHelpId
 * stands apart and picks a hint number from the editing state.
 */
#include "model/help.h"

#include "model/frame.h"
#include "model/messages.h"
#include "model/object_kinds.h"
#include "model/score.h"
#include "platform/paths.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace {

HelpViewer* g_viewer = nullptr;
HelpHook g_hook;
// Serves only to refuse a second router; requests reach the router through g_hook.
THelpRouter* g_router = nullptr;

constexpr int GuideNotFoundWarning = 847;

bool StaveHoldsType(const TStave& stave, TObjectType type)
{
    for (int i = 1; i <= stave.nobj; ++i)
        if (stave.objects[i].type() == type)
            return true;
    return false;
}

} // namespace

void SetHelpViewer(HelpViewer* viewer) { g_viewer = viewer; }
HelpViewer* GetHelpViewer() { return g_viewer; }

HelpHook SetHelpHook(HelpHook hook)
{
    HelpHook previous = std::move(g_hook);
    g_hook = std::move(hook);
    return previous;
}

bool RequestHelp(std::uint16_t command, std::int32_t data, const std::string& keyword)
{
    bool callHelp = true;
    if (!g_hook)
        return false;
    // The hook may replace itself while it runs; it runs from a copy.
    HelpHook hook = g_hook;
    const bool result = hook(command, data, callHelp, keyword);
    // A result counts only when the hook cleared callHelp; an open request answers false whatever
    // the hook returned.
    return callHelp ? false : result;
}

bool ShowHelpContext(std::int32_t context) { return RequestHelp(HelpContext, context); }

// The slash test keeps a dot in a folder name from being taken for an extension: "a.b/guide" with
// ".chm" becomes "a.b/guide.chm". An empty ext strips the extension.
std::string ChangeFileExt(const std::string& name, const std::string& ext)
{
    const std::size_t slash = name.find_last_of('/');
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return name + ext;
    return name.substr(0, dot) + ext;
}

// ---------------------------------------------------------------------------
// The router

THelpRouter::THelpRouter()
{
    // Thrown before the hook is touched, so a failed second router leaves the first one in
    // service.
    if (g_router)
        throw std::logic_error("Multiple instances of THelpRouter are not allowed");
    previousHook_ = SetHelpHook([this](std::uint16_t command, std::int32_t data, bool& callHelp,
                                       const std::string& keyword) {
        return RouteHelp(command, data, callHelp, keyword);
    });
    g_router = this;
}

THelpRouter::~THelpRouter()
{
    // The installed hook holds this router's address, so it must be taken out before the object
    // goes. What comes back is the hook found at construction, so hooks set later should be undone
    // first.
    SetHelpHook(std::move(previousHook_));
    g_router = nullptr;
}

std::string THelpRouter::CurrentHelpFile() const { return Helpfile.empty() ? ApplicationHelpFile : Helpfile; }

bool THelpRouter::HtmlHelpAvailable()
{
    // Set even when no viewer is found; it records that one was asked for, which RouteHelp reads
    // when it gets HelpQuit. The viewer itself is fetched again on each call, so a change of
    // viewer is noticed.
    loaded_ = true;
    viewer_ = GetHelpViewer();
    return viewer_ != nullptr;
}

bool THelpRouter::ShowTextPopup(int x, int y, const std::string& text, std::int32_t context)
{
    if (!HtmlHelpAvailable())
        return false;
    if (!text.empty())
        return viewer_->ShowTextPopup(x, y, text, {}, 0);
    if (CHMPopupTopics.empty())
        CHMPopupTopics = "CSHelp.txt";
    // With the help file "guide.hlp" and the usual topic file this gives "guide.chm::/CSHelp.txt".
    const std::string source = ChangeFileExt(CurrentHelpFile(), ".chm") + "::/" + CHMPopupTopics;
    return viewer_->ShowTextPopup(x, y, {}, source, context);
}

bool THelpRouter::RouteHelp(std::uint16_t command, std::int32_t data, bool& callHelp, const std::string& keyword)
{
    bool result = false;
    if (OnHelp)
        result = OnHelp(command, data, callHelp, keyword);
    // The replaced hook is asked only while OnHelp has left the request open, and its result then
    // takes the place of OnHelp's.
    if (callHelp && previousHook_)
        result = previousHook_(command, data, callHelp, keyword);
    if (!callHelp)
        return result;

    const std::string file = CurrentHelpFile();
    lastHelpFile_ = file;
    // Rewritten before popupCommand is worked out, so under stMain a popup request counts as an
    // ordinary topic and, in mixed mode, goes to the HTML viewer.
    if (ShowType == stMain) {
        if (command == HelpContextPopup)
            command = HelpContext;
        else if (command == HelpSetPopupPosition)
            command = HelpNothing;
    }
    const bool popupCommand = command == HelpContextPopup || command == HelpSetPopupPosition;
    const bool html = HelpType == htHTMLhelp || (HelpType == htMixedMode && !popupCommand);

    if (!html) {
        // This desktop has no viewer of the older help files: every request
        // for one fails, and is dealt with.
        callHelp = false;
        return command == HelpNothing;
    }
    if (!loaded_ && command == HelpQuit) {
        // Nothing was ever opened, so there is nothing to close.
        callHelp = false;
        return true;
    }
    // Without a viewer callHelp stays set, so RequestHelp answers false.
    if (!HtmlHelpAvailable())
        return result;

    const std::string chm = ChangeFileExt(file, ".chm");
    switch (command) {
    case HelpContext:
        result = viewer_->ShowTopic(chm, data);
        break;
    case HelpQuit:
        result = viewer_->CloseAll();
        break;
    case HelpContents:
    case HelpFinder:
        result = viewer_->ShowContents(chm);
        break;
    case HelpContextPopup: {
        int x = popupX_;
        int y = popupY_;
        // Position 0, 0 means that none was set, and the pointer's place is used. Both values are
        // zeroed after the popup, so a set position serves one popup only.
        if (x == 0 && y == 0)
            viewer_->PointerPosition(x, y);
        ShowTextPopup(x, y, {}, data);
        popupX_ = 0;
        popupY_ = 0;
        result = true;
        break;
    }
    case HelpSetPopupPosition:
        // Each half is read as a signed 16-bit number, so negative screen positions survive: data
        // 0xFFF60014 gives x 20 and y -10.
        popupX_ = std::int16_t(std::uint32_t(data) & 0xFFFF);
        popupY_ = std::int16_t(std::uint32_t(data) >> 16);
        result = true;
        break;
    case HelpTab:
        result = data != 0 ? viewer_->ShowIndex(chm, {}) : viewer_->ShowContents(chm);
        break;
    case HelpKey:
    case HelpPartialKey:
        result = viewer_->ShowIndex(chm, keyword);
        break;
    default:
        result = false;
        break;
    }
    callHelp = false;
    return result;
}

// ---------------------------------------------------------------------------
// The guide to good notation

std::string NotationGuideFile() { return (fs::path(platform::ResourceFolder()) / "help" / "NOTATION.chm").string(); }

bool NotationGuideFound()
{
    std::error_code ec;
    // The pages lie in the folder named like the guide file without ".chm". With the error code, a
    // missing folder or a failed lookup answers false instead of throwing.
    return fs::is_regular_file(fs::path(ChangeFileExt(NotationGuideFile(), "")) / "index.html", ec);
}

std::int32_t GuideTopicByType(int type)
{
    // Keeps a type outside the table from being looked up; 0 leads to the guide's start page.
    if (type < 0 || type >= ObjectTypeCount)
        return 0;
    return ObjectKind(type).guideTopic;
}

bool NotationGuideAvailable()
{
    const HelpViewer* viewer = GetHelpViewer();
    return viewer && viewer->HasNotationGuide();
}

void ShowHelpTopic(std::int32_t topic)
{
    HelpViewer* viewer = GetHelpViewer();
    if (!viewer)
        return;
    if (!viewer->HasNotationGuide()) {
        ShowWarningOnce(GuideNotFoundWarning, WarnEveryone, false);
        return;
    }
    if (topic == 0)
        viewer->ShowContents(NotationGuideFile());
    else
        viewer->ShowTopic(NotationGuideFile(), topic);
}

void ShowHelpForDialog(int objectType) { ShowHelpTopic(GuideTopicByType(objectType)); }
void ShowHelpTopic1000() { ShowHelpTopic(1000); }
void ShowHelpTopic2000() { ShowHelpTopic(2000); }
void ShowHelpTopic13000() { ShowHelpTopic(13000); }

// The order of the tests decides the hint. A pending object goes before the state of the stave,
// and stave 1 is then checked for its first lack: no objects, no clef, no key signature, no note.
// A stave with a clef and notes but no key signature therefore gives 508.
std::int32_t ModeHelpId(const Score& score, const EditSession& session, bool newScore)
{
    if (session.EditMode == emStaveEdit)
        return 516;
    if (session.EditMode != emMusic)
        return NoModeHelp;
    if (!newScore)
        return 560;
    if (session.ObjectPending)
        return session.PendingObject.type() == otNote ? 524 : 522;
    if (session.CurStave != 1 || !score.Staves[1])
        return 514;
    const TStave& stave = score.Stave(1);
    if (stave.nobj == 0)
        return 506;
    if (!StaveHoldsType(stave, otClef))
        return 526;
    if (!StaveHoldsType(stave, otKeysig))
        return 508;
    if (!StaveHoldsType(stave, otNote))
        return 518;
    return 514;
}
