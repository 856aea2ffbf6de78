#pragma once

// Reflow: all bars of the score are dealt out afresh into systems.
//
// Every bar is measured once: its minimum width is the number of pixel
// columns its objects occupy over the whole system (the density pass of
// model/horizontal_measures.h). A spacing density x then gives the bar the
// width minWidth / x, and the bars fill each system greedily, in order,
// until the next one would not fit or the system's first stave would run
// out of object slots. The choice rows are the densities from 30% to 75%
// at which the number of systems changes; the user picks one. Greedy
// filling is what an engraver does by hand and keeps every bar whole; the
// justification that follows spreads each system to the width.
//
// A score's sections keep their own systems: a system that ends a section
// (a page break or the end of a section set after it) is the last of its
// section in the new layout too, and the page break or section end goes
// with its last bar; a system with a heading (a text above it that belongs
// to the system rather than to a bar: a title centred over it, a text
// marked Immobile or given the role of a title, author or copyright, or one
// standing left of its clef) opens a new system again, and its heading
// goes with it, where it stood over the system. A bar with lyrics or chord
// names takes at least the room its words need side by side, and fitting a
// system to the width keeps them whole. A song book reflows song by song,
// every verse under its notes.
//
// The first system is the template: its staves give the names, sizes and
// gaps of every new system, which is rebuilt from its stave start (clef,
// key in force, and the time signature only in the first system). Curves,
// lines and hairpins are cut at bar lines before the bars move and joined
// again after. Everything after the checks is one edit transaction and one
// undo step; a reflow that is abandoned or cannot finish leaves the score as
// it was, byte for byte, and says why.
//
// The user is asked through ReflowQuestions: the window answers with its
// boxes and the reflow dialog, scvtool and the tests from a script.

#include "model/score.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class XToTimeQuery;

// One bar of the score, in score order.
struct TBarInfo {
    std::int32_t startX = 0;         // where the bar's content starts
    std::int32_t barlineX = 0;       // x of its closing bar line
    std::int32_t minWidth = 0;       // occupied columns over its system
    std::uint16_t systemTop = 0;     // first stave of its old system
    std::uint8_t barlineIndex = 0;   // closing bar line on that stave
    std::uint16_t newSystemStave = 0;
    // Object slots the bar takes on the fullest stave of its system: 1 an
    // object, the chain length for a text head, 0 for a continuation piece.
    // A stave holds at most 250, so this needs more than a signed byte.
    std::uint16_t slotCount = 0;
    // The bar opens a system whose start stays a system start: the first
    // of a section, or one with a heading.
    bool keptStart = false;
    // The bar closes its old system, which ends a section: a page break or
    // the end of a section is set after it.
    bool endsSection = false;
    bool pageBreak = false;   // the page break after that old system
    bool sectionEnd = false;  // its end-of-section flag
    // The least width the bar takes, whatever the density, when it has
    // lyrics or chord names: the columns of its glyphs and of its texts
    // with a gap after each, which fitting the system keeps whole; 0
    // without such texts.
    std::int32_t textWidth = 0;
};
using TBarInfoArray = std::vector<TBarInfo>;

// The room a new system's stave start takes, in object slots.
constexpr int StaveStartSlots = 5;

// The width bar takes at density `ratio`: its minimum width spread by the
// density, but never narrower than its texts need.
int PlannedWidth(const TBarInfo& bar, double ratio);

// Texts at the head of an old system (its title and the like), kept for
// the new system that the old one's first bar opens; they are put there
// once the new systems have been fitted to the width, so that fitting
// them does not move the texts.
struct HeadTexts {
    int stave = 0;                       // the new system's top stave
    std::vector<TScoreObject> objects;   // the chain links count from 1 in this list
};

// Appends the head texts to their staves, which are then packed.
void PlaceHeadTexts(Score& score, const EditSession& session, const std::vector<HeadTexts>& heads);

// The questions the reflow asks, each with the text it shows.
enum class ReflowQuestion {
    OutsideObjects,     // objects attached to the wrong stave: continue?
    StaveNames,         // later staves named differently: continue?
    RaggedLeftEdges,    // left ends not in line: continue?
    SameSystemCount,    // the row chosen keeps the number of systems
    ImmobileText,       // immobile text would stay behind: go ahead?
    SystemChanges,      // clef, key or time changes between systems: fix first?
};

// What the choice dialog shows.
struct ReflowChoiceRequest {
    std::string info;                  // "Currently there are %d systems"
    std::vector<std::string> rows;     // "%1.0f%% (%d systems)", " [*]" on the current one
    std::vector<double> ratios;        // the density of each row
    int selected = 0;                  // row preselected, from 0
    bool showSizes = false;
    double oldStaveSize = 0;
    double newStaveSize = 0;
    int systemHeight = 0;              // the systems' mean height, top of first stave to foot of last
    int systemGap = 0;                 // the mean room between systems on the same page
};

class ReflowQuestions {
public:
    virtual ~ReflowQuestions() = default;
    // An error box: the reflow stops.
    virtual void Refuse(const std::string& text) = 0;
    // A question; true to go on (Yes, or OK).
    virtual bool Ask(ReflowQuestion question, const std::string& text) = 0;
    // The reflow dialog: 0 for Abort, else the row chosen, from 1.
    virtual int ChooseRow(const ReflowChoiceRequest& request) = 0;
    // An information box.
    virtual void Inform(const std::string& text) = 0;
    // The report of title texts not marked immobile: the lines to mark
    // (from 0); none when the user did not bother.
    virtual std::vector<int> ChooseTitlesToFix(const std::vector<std::string>& lines) = 0;
};

// The choice rows and the capacities they were counted with.
struct ReflowChoices {
    std::vector<std::string> texts;
    std::vector<double> ratios;
    std::vector<int> systemCounts;
    int firstCapacity = 0;
    int laterCapacity = 0;
};

struct ReflowRequest {
    int first = 1;
    int last = 0;                      // NStaves
    bool showSizes = false;
    double oldStaveSize = 0;
    double newStaveSize = 0;
    int targetWidth = 0;               // the right end the systems reach
    bool dense = false;
    int lineLength = 80;               // the settings' LineLengthSetting, for lining up the system starts
};

// Reflows the whole score. -1 when refused or abandoned (the score is then
// as it was), else the row chosen, from 1. The score's own undo record is
// the newest entry afterwards.
int ReflowScore(Score& score, EditSession& session, const ReflowRequest& request, ReflowQuestions& questions, const XToTimeQuery& times);

// The rows between low and high density: one where the number of systems
// changes (not twice within one percent), the first density that keeps
// currentSystems, and the lowest density when no row came of the others.
// Returns the row (from 0) whose system count is currentSystems, or -1.
int BuildReflowChoices(TBarInfoArray& bars, int stavesPerSystem, int currentSystems, int staveRightEnd,
                       int targetWidth, ReflowChoices& choices, double high = 0.75, double low = 0.3);

// Deals the bars out at density `ratio`: returns the number of systems and
// writes every bar's newSystemStave. A bar wider than a system gets a
// system of its own; a bar with keptStart opens a new one.
int CountSystemsForRatio(TBarInfoArray& bars, int stavesPerSystem, int firstCapacity, int laterCapacity,
                         double ratio);

// Whether every bar fits its new system at `ratio` (after
// CountSystemsForRatio): its width within the capacity and its slots
// within a stave. The first bar that does not is written to `bar` (from 0).
bool BarsFitSystems(const TBarInfoArray& bars, int firstCapacity, int laterCapacity, double ratio, int& bar);

// Appends the bars of the system headed by `top`; returns their number.
// Its headings are marked as line-start objects; its first bar keeps its
// system start when it has any, and its last bar tells whether the system
// ends a section.
int BuildSystemBarInfo(Score& score, int pageWidth, int top, TBarInfoArray& bars, bool dense);

// The texts of the system headed by `top` that stand above it as its
// heading (see the top of this file) are marked as line-start objects, so
// that they stay with the system's start; returns how many. The line
// starts of the stave must have been marked (MarkLinestartObjects) and its
// texts classified.
int MarkSystemHeadings(Score& score, int top);

// 2 (broad) below 0.5, 1 from 0.5 to below 0.55, 0 (tight) from 0.55.
int SpacingStyleForRatio(double ratio);

// Every object of the saved old last stave with the Immobile attribute (a
// text head with its chain) goes to the new last stave, moved by the
// difference of their y, and is erased from the copy. `moved` receives the
// old indexes.
void MoveImmobileObjectsToLastStave(TStave& saved, TStave& last, std::vector<int>& moved);

// The stave's title, author and copyright texts not marked immobile are
// offered to be marked. Returns the number marked.
int OfferImmobileTitles(Score& score, EditSession& session, int stave, ReflowQuestions& questions);

// The new systems being built: one stave record per new stave, the clef
// and key recorded per template stave, and where each new stave's music
// ends so far.
class ReflowBuilder {
public:
    // templateLast: the last stave of the first system; leftEnd: the left
    // end of every system after the first; style: SpacingStyleForRatio;
    // targetWidth: the right end the new systems reach.
    ReflowBuilder(Score& score, int templateLast, int leftEnd, int style, int newSystems, int targetWidth);

    // Builds the new system whose first stave is f (from 1).
    void StartNewSystem(int f);
    // The texts at the head of the old system at `top` (its line-start
    // texts, headings among them) are kept for the head of the new system
    // at f (Heads), as far from its top stave and, in proportion, from its
    // ends as they stood from the old one's.
    void CarryHeadTexts(int top, int f);
    // Takes bar i (from 0) of bars into the run being gathered; with
    // bars.size() the last run is copied. False when a stave would pass its
    // slots (nothing is lost: the caller rolls back).
    bool AssignBarToSystem(const TBarInfoArray& bars, std::size_t i);
    // Copies the objects of the old system at a from object p of a to bar
    // line q of a to the new system at n.
    bool CopyBarRun(int a, int p, int q, int n);
    // Copies the gathered objects by dx; false when a stave is full.
    bool CopyBarObjects(int a, int n, int dx);

    int StaveCount() const { return staveCount_; }
    std::vector<std::unique_ptr<TStave>>& Records() { return records_; }
    std::vector<HeadTexts>& Heads() { return heads_; }

private:
    struct Taken {
        int stave;
        int index;
    };
    struct TemplateState {
        std::uint32_t clef = 0;
        std::uint32_t timeSig = 0;
        int key = 99;   // none
        bool timeWritten = false;
    };

    Score& score_;
    int templateLast_;
    int leftEnd_;
    int style_;
    int targetWidth_;
    int staveCount_ = 0;
    std::vector<std::unique_ptr<TStave>> records_;   // index 0 is new stave 1
    std::vector<int> endX_;
    std::vector<TemplateState> template_;            // by template stave, from 1
    std::vector<Taken> taken_;
    std::vector<HeadTexts> heads_;

    int oldSystem_ = 0;
    int previousBarline_ = 0;
    int runFirst_ = 1;
    int newSystem_ = 1;
};
