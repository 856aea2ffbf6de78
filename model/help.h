#pragma once

// The program's help: the requests every part of the program makes (a menu
// item, F1 in a dialog, "More help..." in a popup explanation), the hook that
// routes them, the viewer that shows the pages, and the guide to good
// notation with its topics.
//
// A help file is named as the compiled help of the desktop it came from,
// "NAME.chm"; here it is the folder "NAME" beside that name, holding one
// HTML page per topic ("<context>.html"), the table of contents
// ("index.html") and the keyword index ("keywords.html").

#include "model/score.h"

#include <cstdint>
#include <functional>
#include <string>

// The commands of a help request, in the numbering every caller uses.
enum THelpCommand : std::uint16_t {
    HelpNothing = 0,
    HelpContext = 1,          // the topic whose context number is data
    HelpQuit = 2,             // close every help window
    HelpContents = 3,
    HelpContextPopup = 8,     // a small popup of the topic at the popup position
    HelpFinder = 11,
    HelpSetPopupPosition = 13,// data: x in the low 16 bits, y in the high 16
    HelpTab = 15,             // data nonzero: the index, else the contents
    HelpKey = 257,            // the index at a keyword
    HelpPartialKey = 261,
};

// What shows help on this desktop: the stand-in for the compiled-help viewer.
// The program installs one; tests install recorders. A file is the ".chm"
// name of a help file.
class HelpViewer {
public:
    virtual ~HelpViewer() = default;
    virtual bool ShowTopic(const std::string& file, std::int32_t context) = 0;
    virtual bool ShowContents(const std::string& file) = 0;
    virtual bool ShowIndex(const std::string& file, const std::string& keyword) = 0;
    virtual bool CloseAll() = 0;
    // A small popup at the screen point: the text when one is given, else
    // the topic's own text from the file.
    virtual bool ShowTextPopup(int x, int y, const std::string& text, const std::string& file,
                               std::int32_t context) = 0;
    // Where the pointer is on the screen.
    virtual void PointerPosition(int& x, int& y) = 0;
    // Whether the guide to good notation is there for it to show.
    virtual bool HasNotationGuide() const = 0;
};

// Installs the viewer (nullptr: none); the caller keeps it alive while it is
// installed.
void SetHelpViewer(HelpViewer* viewer);
HelpViewer* GetHelpViewer();

// The application's help hook: asked for every request; it clears callHelp
// when it has dealt with the request and answers whether that succeeded.
using HelpHook = std::function<bool(std::uint16_t command, std::int32_t data, bool& callHelp,
                                    const std::string& keyword)>;
// Installs a hook and answers the one it replaces.
HelpHook SetHelpHook(HelpHook hook);

// A help request of the program (keyword: the key of HelpKey and
// HelpPartialKey). Without a hook, or when the hook leaves callHelp set,
// nothing is shown and the answer is false.
bool RequestHelp(std::uint16_t command, std::int32_t data = 0, const std::string& keyword = {});
// The topic of a context number.
bool ShowHelpContext(std::int32_t context);

// The name with its extension (from the last "." after the last "/")
// replaced by ext, or added when it has none.
std::string ChangeFileExt(const std::string& name, const std::string& ext);

// ---------------------------------------------------------------------------
// The router, owned by the frame: it installs itself as the help hook and
// sends each request to the help viewer.

enum THelpType : std::uint8_t { htWinhelp = 0, htHTMLhelp = 1, htMixedMode = 2 };
enum THelpShowType : std::uint8_t { stDefault = 0, stMain = 1, stPopup = 2 };

class THelpRouter {
public:
    // Throws std::logic_error "Multiple instances of THelpRouter are not
    // allowed" when a router exists already.
    THelpRouter();
    ~THelpRouter();
    THelpRouter(const THelpRouter&) = delete;
    THelpRouter& operator=(const THelpRouter&) = delete;

    THelpType HelpType = htWinhelp;
    THelpShowType ShowType = stDefault;
    std::string Helpfile;
    // The program's own help file, for when Helpfile names none.
    std::string ApplicationHelpFile;
    std::string CHMPopupTopics = "CSHelp.txt";
    // Asked first for every request.
    HelpHook OnHelp;
    bool ValidateID = false;

    bool RouteHelp(std::uint16_t command, std::int32_t data, bool& callHelp, const std::string& keyword = {});
    // Helpfile, or the application's help file when it is empty.
    std::string CurrentHelpFile() const;
    // The viewer is taken on first use; false when none is installed.
    bool HtmlHelpAvailable();
    bool ShowTextPopup(int x, int y, const std::string& text, std::int32_t context);

    // The file of the last request.
    const std::string& LastHelpFile() const { return lastHelpFile_; }

private:
    HelpHook previousHook_;
    int popupX_ = 0;
    int popupY_ = 0;
    HelpViewer* viewer_ = nullptr;
    bool loaded_ = false;
    std::string lastHelpFile_;
};

// ---------------------------------------------------------------------------
// The guide to good notation: the help file "NOTATION.chm" among the help of
// the resource folder. The installed viewer says whether it is there
// (NotationGuideAvailable).

std::string NotationGuideFile();
// Whether the guide's pages are there (its table of contents).
bool NotationGuideFound();
// Whether a viewer is installed and has the guide to show: the guide's
// buttons and menu items are offered only then.
bool NotationGuideAvailable();

// The guide's topic for an object type; 0 (the start page) for types it
// has none for.
std::int32_t GuideTopicByType(int type);

// Opens the guide at the topic (0: its start page); without the guide,
// warning 847 that it is not found, until the user switches it off.
void ShowHelpTopic(std::int32_t topic);
void ShowHelpForDialog(int objectType);
void ShowHelpTopic1000();       // the stave attributes dialog's Guide
void ShowHelpTopic2000();       // the stave guide
void ShowHelpTopic13000();      // the layout guide

// The string-table id of the beginner hint for the editing state ($7FFF for
// none); newScore: the score was started with File New.
constexpr std::int32_t NoModeHelp = 0x7FFF;
std::int32_t ModeHelpId(const Score& score, const EditSession& session, bool newScore);

// The page hint (with id + 1) while a tempo mark is moved by the pointer.
constexpr std::int32_t TempoMoveHint = 574;
