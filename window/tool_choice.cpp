#include "window/tool_choice.h"

#include "model/strings.h"

namespace {

const std::vector<std::string> ThicknessItems = {"&0", "&1", "&2", "&3", "&4", "&5"};
constexpr int ThicknessCount = 6;
constexpr int BarlineCount = 6;
constexpr int TimeSymbolCount = 15;

int InRange(int value, int count) { return value >= 0 && value < count ? value : -1; }

} // namespace

TToolChoiceMode ToolChoiceModeOf(const TScoreObject& o)
{
    switch (o.typ) {
    case otBarline: return TToolChoiceMode::Barline;
    case otCommonTime: return TToolChoiceMode::TimeSymbol;
    case otTimesig: return TToolChoiceMode::Timesig;
    case otLine:
    case otHairpin: return TToolChoiceMode::Thickness;
    case otCurve: return TToolChoiceMode::Curve;
    default: return TToolChoiceMode::None;
    }
}

TToolChoiceLook ToolChoiceLook(const TScoreObject& o)
{
    const TToolChoiceMode mode = ToolChoiceModeOf(o);
    TToolChoiceLook look;
    switch (mode) {
    case TToolChoiceMode::Barline:
        look.caption = LoadStr(168);
        for (int id = 169; id <= 174; ++id)
            look.items.push_back(LoadStr(id));
        look.pictureColour = 0x000080;
        look.helpContext = 10901;
        break;
    case TToolChoiceMode::TimeSymbol:
        look.caption = LoadStr(176);
        look.columns = 3;
        look.items = {"&C",  "\u00A2", "&1/1", "&2/2", "3/2",  "2/4",  "&3/4", "&4/4",
                      "&5/4", "&6/4",  "&7/4", "3&/8", "6/&8", "&9/8", "12/8"};
        look.pictureColour = 0x800000;
        look.helpContext = 10902;
        break;
    case TToolChoiceMode::Timesig:
        look.helpContext = 10903;
        break;
    case TToolChoiceMode::Thickness:
    case TToolChoiceMode::Curve:
        look.caption = LoadStr(175);
        look.items = ThicknessItems;
        look.pictureColour = 0x008080;
        look.helpContext = o.typ == otHairpin ? 10904 : o.typ == otLine ? 10905 : 10906;
        break;
    case TToolChoiceMode::None:
        break;
    }
    return look;
}

int ToolChoiceOf(const TScoreObject& o)
{
    switch (ToolChoiceModeOf(o)) {
    case TToolChoiceMode::Barline: return InRange(o.barline.btyp, BarlineCount);
    case TToolChoiceMode::TimeSymbol: return InRange(o.data[0], TimeSymbolCount);
    case TToolChoiceMode::Thickness:
        return InRange(o.typ == otHairpin ? o.hairpin.deep : o.line.ldep, ThicknessCount);
    case TToolChoiceMode::Curve: return InRange(o.curve.cdep, ThicknessCount);
    default: return -1;
    }
}

void ApplyToolChoice(TScoreObject& o, int item, TDottedAnswer dotted, bool& nextCurveDotted)
{
    const TToolChoiceMode mode = ToolChoiceModeOf(o);
    if (item >= 0) {
        const auto value = std::uint8_t(item);
        switch (mode) {
        case TToolChoiceMode::Barline: o.barline.btyp = value; break;
        case TToolChoiceMode::TimeSymbol: o.data[0] = value; break;
        case TToolChoiceMode::Thickness:
            if (o.typ == otHairpin)
                o.hairpin.deep = value;
            else
                o.line.ldep = value;
            break;
        case TToolChoiceMode::Curve: o.curve.cdep = value; break;
        default: break;
        }
    }
    if (mode != TToolChoiceMode::Curve)
        return;
    if (dotted == TDottedAnswer::On)
        o.curve.catt = std::uint8_t(o.curve.catt | 1u);
    else if (dotted == TDottedAnswer::Off)
        o.curve.catt = std::uint8_t(o.curve.catt & ~1u);
    nextCurveDotted = dotted == TDottedAnswer::On;
}
