/*
 * Ties each kind of score object to the choice a dialog offers for it. The object's kind picks one
 * table row, and the dialog's look, the current item and the applied item all come from that row.
 * Reading and writing therefore use the same byte, which holds the item's position in the list.
 */
#include "window/tool_choice.h"

#include "model/object_kinds.h"
#include "model/strings.h"

#include <iterator>

namespace {

const std::vector<std::string> ThicknessItems = {"&0", "&1", "&2", "&3", "&4", "&5"};

// -1 stands for no item: with six items a stored 5 gives 5, but a stored 6 gives -1.
int InRange(int value, int count) { return value >= 0 && value < count ? value : -1; }

// What each kind's choice is: the dialog's mode, its help page, how many
// items it offers (0: nothing to choose) and the byte of the object the
// item goes into. By TToolChoiceId.
struct ToolChoiceRow {
    TToolChoiceMode mode;
    int helpContext;
    int count;
    std::uint16_t byte;
};

const ToolChoiceRow ToolChoiceRows[] = {
    {TToolChoiceMode::None, 0, 0, 0},
    {TToolChoiceMode::Barline, 10901, 6, OBJECT_FIELD(barline.btyp)},
    {TToolChoiceMode::TimeSymbol, 10902, 15, OBJECT_FIELD(data[0])},
    {TToolChoiceMode::Timesig, 10903, 0, 0},
    {TToolChoiceMode::Thickness, 10905, 6, OBJECT_FIELD(line.ldep)},
    {TToolChoiceMode::Thickness, 10904, 6, OBJECT_FIELD(hairpin.deep)},
    {TToolChoiceMode::Curve, 10906, 6, OBJECT_FIELD(curve.cdep)},
};
// Rows are found by enum value, so their order must follow TToolChoiceId; this checks only their
// number.
static_assert(std::size(ToolChoiceRows) == std::size_t(TToolChoiceId::CurveThickness) + 1);

const ToolChoiceRow& RowOf(const TScoreObject& o)
{
    return ToolChoiceRows[std::size_t(ObjectKind(o.typ).toolChoice)];
}

} // namespace

TToolChoiceMode ToolChoiceModeOf(const TScoreObject& o)
{
    return RowOf(o).mode;
}

TToolChoiceLook ToolChoiceLook(const TScoreObject& o)
{
    const ToolChoiceRow& row = RowOf(o);
    TToolChoiceLook look;
    look.helpContext = row.helpContext;
    switch (row.mode) {
    case TToolChoiceMode::Barline:
        look.caption = LoadStr(168);
        for (int id = 169; id <= 174; ++id)
            look.items.push_back(LoadStr(id));
        look.pictureColour = 0x000080;
        break;
    case TToolChoiceMode::TimeSymbol:
        look.caption = LoadStr(176);
        look.columns = 3;
        // The order is stored data: "2/4" is item 5 and is kept as byte 5, so moving an entry
        // changes what existing values mean.
        look.items = {"&C",  "\u00A2", "&1/1", "&2/2", "3/2",  "2/4",  "&3/4", "&4/4",
                      "&5/4", "&6/4",  "&7/4", "3&/8", "6/&8", "&9/8", "12/8"};
        look.pictureColour = 0x800000;
        break;
    case TToolChoiceMode::Timesig:
        break;
    case TToolChoiceMode::Thickness:
    case TToolChoiceMode::Curve:
        look.caption = LoadStr(175);
        look.items = ThicknessItems;
        look.pictureColour = 0x008080;
        break;
    case TToolChoiceMode::None:
        break;
    }
    return look;
}

int ToolChoiceOf(const TScoreObject& o)
{
    const ToolChoiceRow& row = RowOf(o);
    // The count is tested first because rows without a choice have offset 0, which would read the
    // object's first byte.
    return row.count ? InRange(reinterpret_cast<const std::uint8_t*>(&o)[row.byte], row.count) : -1;
}

void ApplyToolChoice(TScoreObject& o, int item, TDottedAnswer dotted, bool& nextCurveDotted)
{
    const ToolChoiceRow& row = RowOf(o);
    const TToolChoiceMode mode = row.mode;
    // A negative item keeps the stored byte, yet a curve's dotted answer below still applies.
    if (item >= 0 && row.count)
        reinterpret_cast<std::uint8_t*>(&o)[row.byte] = std::uint8_t(item);
    if (mode != TToolChoiceMode::Curve)
        return;
    if (dotted == TDottedAnswer::On)
        o.curve.catt = std::uint8_t(o.curve.catt | 1u);
    else if (dotted == TDottedAnswer::Off)
        o.curve.catt = std::uint8_t(o.curve.catt & ~1u);
    // Any answer but On clears this, even one that left the curve's own bit alone; other modes
    // returned earlier and leave it untouched.
    nextCurveDotted = dotted == TDottedAnswer::On;
}
