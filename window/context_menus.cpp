/*
 * Builds menus as plain lists of items, with captions and states worked out from the score, the
 * page, the click or the selection. Small helpers make a command, a separator or a guide item, and
 * the public functions put these in order. Most of the work is in StaveMenu, which looks at the
 * stave, its system and the systems next to it.
 */
#include "window/context_menus.h"

#include "layout/multibar_rests.h"
#include "model/program_settings.h"
#include "model/groups.h"
#include "model/help.h"
#include "model/horizontal_measures.h"
#include "model/records.h"
#include "model/score.h"
#include "window/time_bars.h"

#include <cmath>
#include <utility>
#include <vector>

namespace objmenu {

namespace {

TMenuItem Command(const char* name, const char* caption, bool enabled = true)
{
    TMenuItem item;
    item.name = name;
    item.caption = caption;
    item.enabled = enabled;
    return item;
}

TMenuItem Separator()
{
    TMenuItem item;
    item.separator = true;
    return item;
}

// Unlike a plain command, the item carries its own effect, so no command of the window has to
// exist under its name.
TMenuItem Guide(const char* name, const char* caption, TItemEffect open)
{
    TMenuItem item = Command(name, caption);
    item.effect = open;
    return item;
}

TObjectMenu MenuOf(const char* name, std::vector<TMenuItem> items)
{
    TObjectMenu menu;
    menu.name = name;
    menu.items = std::move(items);
    return menu;
}

// Both ends belong to the system: staves 4 to 6 make 3.
int StaveCount(const StaveRange& system) { return system.last - system.first + 1; }

} // namespace

std::string SystemDensityCaption(Score& score, int pageWidth, int stave)
{
    const TStave& st = score.Stave(stave);
    // Also keeps the division below from a length of zero or less.
    if (st.maxx < st.minx)
        return "";
    const StaveRange system = GetStaveGroup(score, stave);
    int count = 0;
    // Counts over all staves of the system, but between the ends of this one stave.
    StaveDensity(score, pageWidth, system.first, system.last, st.minx, st.maxx, false, count);
    // The length includes both end points: with minx 1, maxx 200 and a count of 25 the share is
    // 12.5, which is shown as 12%.
    const double percent = 100.0 * count / (st.maxx - st.minx + 1);
    // Halves go to the even neighbour.
    return "System density " + std::to_string(static_cast<long long>(std::nearbyint(percent))) + "%";
}

TObjectMenu StaveMenu(Score& score, int pageWidth, std::uint16_t page, int stave, int x)
{
    TObjectMenu menu;
    menu.name = "pumstave";
    // The range is tested before the array is indexed. A bad stave gives a menu that has its name
    // but no items.
    if (stave < 1 || stave > score.NStaves || !score.Staves[stave])
        return menu;
    const TStave& st = score.Stave(stave);
    const StaveRange system = GetStaveGroup(score, stave);
    const bool lastOnPage = stave == laststaveonpage(score, page);
    const bool joined = st.join;
    const bool braced = st.brace;
    auto& items = menu.items;

    // A line of information: disabled and marked as a label, so it can't be chosen.
    TMenuItem density = Command("mistavestatistics", "");
    density.caption = SystemDensityCaption(score, pageWidth, stave);
    density.enabled = false;
    density.label = true;
    items.push_back(density);
    items.push_back(Separator());
    items.push_back(Command("Redrawstave1", "Redraw stave"));
    items.push_back(Command("RedrawSystem1", "Redraw System"));
    items.push_back(Separator());
    // Size 0 is the normal size, so exactly one of these two items is enabled.
    items.push_back(Command("miSmallStave", "Make stave small size", st.size == 0));
    items.push_back(Command("miNormalStave", "Make stave normal size", st.size != 0));
    // A brace needs a join. An unjoined stave offers joining; a joined one offers separating and,
    // depending on the brace, adding or removing it. The last stave on the page offers none of the
    // four.
    items.push_back(Command("acJoindown", "Join to stave below", !lastOnPage && !joined));
    items.push_back(Command("acnojoindown", "Separate from stave below", !lastOnPage && joined));
    items.push_back(Command("acBracebelow", "Brace with stave below", !lastOnPage && joined && !braced));
    items.push_back(Command("acNobracebelow", "Do not brace below", !lastOnPage && joined && braced));
    // Can be chosen on the last stave of a system, but the check mark shows this stave's own flag
    // in any case.
    TMenuItem pageBreak = Command("miPageBreakAfter", "Page Break After", stave == system.last);
    pageBreak.checkable = true;
    pageBreak.checked = st.pagebreak;
    items.push_back(pageBreak);
    items.push_back(Separator());
    // A bar can move only between systems with the same number of staves: from staves 4 to 6 up to
    // 1 to 3, but not up to a system of two. Testing first > 1 beforehand keeps GetStaveGroup from
    // being asked about stave 0.
    items.push_back(Command("acMoveFirstUp", "Move first bar up",
                            system.first > 1 && StaveCount(GetStaveGroup(score, system.first - 1)) == StaveCount(system)));
    items.push_back(Command("acMoveLastDown", "Move last bar down",
                            system.last < score.NStaves &&
                                StaveCount(GetStaveGroup(score, system.last + 1)) == StaveCount(system)));
    items.push_back(Command("miMake1sttimebar", "Make 1st time bar", TimeBarAllowed(score, stave, x, 1)));
    items.push_back(Command("miMake2ndtimebar", "Make 2nd time bar", TimeBarAllowed(score, stave, x, 2)));
    items.push_back(Separator());
    items.push_back(Command("acStaveAttributes", "Properties"));
    items.push_back(Separator());
    items.push_back(Guide("miStaveGuide", "Stave guide", [](Score&, EditSession&, int) {
        ShowHelpTopic2000();
        return false;
    }));
    items.push_back(Guide("miLayoutGuide", "Layout guide", [](Score&, EditSession&, int) {
        ShowHelpTopic13000();
        return false;
    }));
    return menu;
}

TObjectMenu PageMenu()
{
    // The depth of the undo ring is a setting of the options dialog; the
    // item stays out of sight.
    TMenuItem depth = Command("miUndodepth", "Undo Depth");
    depth.visible = false;
    return MenuOf("pumpage", {Command("acRedraw", "&Redraw"), Command("DefineHeadersFooters", "&Header/Footer"),
                              Command("acPageNum", "Page Numbering"), Separator(), Command("acUndo", "Undo"), depth});
}

TObjectMenu SelectionMenu(const Score& score, EditSession& session)
{
    TMenuItem merge = Command("acmultbarcompress", session.Window().Options().Terminology == 1 ? "Merge to multi-measure rest"
                                                                    : "Merge to multi-bar rest");
    // Hidden rather than greyed when no merge is possible; the second test runs only when the
    // first has found two suitable objects.
    merge.visible = TwoSelectedForMerge(score, session) && CanMergeToMultiBarRest(score, session);
    return MenuOf("pumpropdel", {Command("acChgAttr", "Alter attributes of selected objects(s)"),
                                 Command("acDeleteBlk", "Delete selected objects"), merge});
}

} // namespace objmenu
