#include "window/gui/score_tool_bars.h"

#include "model/frame.h"
#include "model/program_settings.h"
#include "model/records.h"
#include "widgets/tool_area.h"
#include "widgets/wrapping_tool_bar.h"
#include "window/gui/score_commands.h"
#include "window/gui/virtual_keys.h"

#include <QAction>
#include <QActionEvent>
#include <QBoxLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace {
namespace score_tool_bars_detail {

// The window's tool bars, top to bottom; one at most shows at a time.
constexpr std::array<const char*, 7> ToolBarNames = {"ToolBar1",       "toolbartext",         "ToolBarLine",
                                                     "ToolBarCurve",   "ToolBarHairpin",      "toolbarblockactions",
                                                     "ToolBarempty"};
// The mode tool bars that follow the main bar when it turns: these go to
// its side, the others stay at the top or the bottom.
constexpr std::array<const char*, 2> SideToolBars = {"ToolBarCurve", "ToolBarHairpin"};
constexpr std::array<const char*, 3> EndToolBars = {"toolbartext", "ToolBarLine", "toolbarblockactions"};
constexpr const char* ToolAreaNames[] = {"toolareatop", "toolarearight", "toolareabottom", "toolarealeft"};

// The main tool bar: its buttons in order with the commands they stand for
// (nullptr: a separator). A button whose command is not registered is left
// out, and the commands remember its name (ScoreCommands::Unregistered).
struct MainBarButton {
    const char* button;
    const char* command;
};
constexpr MainBarButton MainBarButtons[] = {
    {"tbclose", "acClose"},       {"tbsave", "acSave"},          {"tbpreview", "acPreview"},
    {"tbHeadFoot", "acHeadFoot"}, {"tbprint", "acPrint"},        {"tbuseropts", "acOptions"},
    {nullptr, nullptr},           {"tbText", "actextmode"},      {"tbLyric0", "tbLyric0"},
    {"tbChordname", "tbChordname"}, {nullptr, nullptr},          {"tbLine", "acLinemode"},
    {"tbCurve", "acCurve"},       {"tbHairpin", "acHairpin"},    {"tbSymbol", "acSymbol"},
    {"tbshape", "acShape"},       {"tbBlock", "acBlockMode"},    {"sbTidyTools", "acTidyTools"},
    {nullptr, nullptr},           {"tbNewSystem", "acNewsystem"}, {"tbRedraw", "acRedraw"},
    {"tbstrings", "tbstrings"},   {"tbnotepos", "tbnotepos"},    {"tbattributes", "acAttributes"},
    {"tbSound", "acsound"},       {nullptr, nullptr},            {"tbTop", "acTop"},
    {"tbPrev", "acPrevPage"},     {"tbNext", "acNextpage"},      {"tbBottom", "acEnd"},
    {nullptr, nullptr},           {"tbEdit", "acToggleEdit"},    {"tbDelstave", "acDelstave"},
    {"tbUndo", "acUndo"},         {nullptr, nullptr},            {"tbexplain0", "tbexplain0"},
};

// The block tool bar's buttons in order, as the main bar's.
constexpr MainBarButton BlockBarButtons[] = {
    {"tbtuplet", "tbtuplet"},
    {"tbCrossstavebeam", "acCrossStaveBeam"},
    {"tbbeamtremulo", "acbeamtremulo"},
    {"tbChgAttr", "acChgAttr"},
    {"tbDeleteblk", "acDeleteBlk"},
    {"tbtriplets", "tbtriplets"},
    {"tbslur", "tbslur"},
    {"tbslurover", "tbslurover"},
    {"tbAbort2", "tbAbort2"},
};

// A main bar button for a command. A change to the command's enabled or
// checked state (every change of mode makes some) reaches the button alone:
// QToolButton would take every property of the command again, and a new
// icon makes it measure its text again at the bar's next layout.
// The keys Shift, Alt and Ctrl held now, as TShiftBits.
unsigned ShiftHeldNow()
{
    const Qt::KeyboardModifiers m = QGuiApplication::keyboardModifiers();
    return (m & Qt::ShiftModifier ? ssShift : 0u) | (m & Qt::AltModifier ? ssAlt : 0u) |
           (m & Qt::ControlModifier ? ssCtrl : 0u);
}

class CommandButton : public QToolButton {
public:
    using QToolButton::QToolButton;

    void SetCommand(QAction* action)
    {
        setDefaultAction(action);
        look_ = LookOf(action);
    }

protected:
    void actionEvent(QActionEvent* event) override
    {
        QAction* action = defaultAction();
        if (event->type() == QEvent::ActionChanged && action && event->action() == action &&
            LookOf(action) == look_) {
            setChecked(action->isChecked());
            setEnabled(action->isEnabled());
            return;
        }
        QToolButton::actionEvent(event);
        if (action)
            look_ = LookOf(action);
        // A new caption may need another place on the bar.
        if (auto* bar = qobject_cast<TWrappingToolBar*>(parentWidget()))
            bar->Reflow();
    }

private:
    // What the button shows of its command besides its state.
    struct Look {
        QString text, iconText, toolTip, statusTip, whatsThis;
        qint64 icon = 0;
        bool checkable = false;
        QFont font;
        QMenu* menu = nullptr;
        bool operator==(const Look&) const = default;
    };
    static Look LookOf(const QAction* action)
    {
        if (!action)
            return {};
        return {action->text(),      action->iconText(),      action->toolTip(),
                action->statusTip(), action->whatsThis(),     action->icon().cacheKey(),
                action->isCheckable(), action->font(),        action->menu()};
    }

    Look look_;
};

} // namespace score_tool_bars_detail
} // namespace

const char* ModeToolBarName(std::uint8_t mode)
{
    switch (mode) {
    case emNone: return nullptr;
    case emText: return "toolbartext";
    case emLine: return "ToolBarLine";
    case emCurve: return "ToolBarCurve";
    case emHairpin: return "ToolBarHairpin";
    case emMultiSelect: return "toolbarblockactions";
    case emBlock:
    case emBlockDrag:
    case emSymbol:
    case emShape:
    case emBlockCopy:
    case emBlockMove:
    case emPrinting:
    case emSaving: return "ToolBarempty";
    default: return "ToolBar1";
    }
}

ScoreToolBars::ScoreToolBars(ScoreView& view, std::function<CommandContext()> context)
    : view_(view), context_(std::move(context))
{
}

void ScoreToolBars::BuildToolAreas()
{
    // Each side keeps the room of the biggest bar it holds: the page does not
    // move when a mode puts another bar there.
    for (int side = 0; side < 4; ++side) {
        auto* area = new TToolArea(side % 2 == 0 ? Qt::Horizontal : Qt::Vertical, view_.DialogParent());
        area->setObjectName(score_tool_bars_detail::ToolAreaNames[side]);
        toolAreas_[side] = area;
    }
}

QWidget* ScoreToolBars::ToolArea(int side) const { return toolAreas_[side]; }

QToolBar* ScoreToolBars::MakeToolBar(const std::string& name)
{
    auto* bar = new TWrappingToolBar(view_.DialogParent());
    bar->setObjectName(QString::fromStdString(name));
    // The bars stand out from the window's purple, their disabled buttons
    // as readable as the others.
    bar->setAutoFillBackground(true);
    bar->setPalette(ReadableToolBarPalette());
    bar->setFloatable(false);
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->hide();
    toolBars_[name] = bar;
    return bar;
}

void ScoreToolBars::BuildToolBars(std::map<std::string, void (*)(const CommandContext&)> modeBarFillers)
{
    // The main bar and the help bar now; the mode bars when they are first
    // shown or asked for (FillToolBar), in their places along the sides.
    MakeToolBar("ToolBar1");
    MakeToolBar("ToolBarempty");
    unfilledBars_ = std::move(modeBarFillers);
    unfilledBars_["toolbarblockactions"] = [](const CommandContext& context) {
        QToolBar* block = ToolBarOf(context.view, "toolbarblockactions");
        for (const auto& entry : score_tool_bars_detail::BlockBarButtons)
            if (QAction* action = context.view.Commands().Listed(entry.command)) {
                block->addAction(action);
                if (QWidget* button = block->widgetForAction(action))
                    button->setObjectName(entry.button);
            }
    };
    QToolBar* main = toolBars_["ToolBar1"];
    bool separatorDue = false;
    for (const auto& entry : score_tool_bars_detail::MainBarButtons) {
        if (!entry.button) {
            separatorDue = !main->actions().isEmpty();
            continue;
        }
        QAction* action = view_.Commands().Listed(entry.command);
        if (!action)
            continue;
        if (separatorDue)
            main->addSeparator();
        separatorDue = false;
        // A button of its own for the command, so that it can be taken off
        // the bar while the command stays in the menus.
        auto* button = new score_tool_bars_detail::CommandButton(main);
        button->setObjectName(entry.button);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->SetCommand(action);
        main->addWidget(button);
        const ScoreCommand* command = view_.Commands().Find(entry.command);
        if (command && command->hold) {
            // Held: what the press shows lasts until the release.
            const std::string name = entry.command;
            QObject::connect(button, &QToolButton::pressed, view_.DialogParent(),
                    [this, name] { view_.Commands().Hold(name, true, score_tool_bars_detail::ShiftHeldNow()); });
            QObject::connect(button, &QToolButton::released, view_.DialogParent(),
                    [this, name] { view_.Commands().Hold(name, false, score_tool_bars_detail::ShiftHeldNow()); });
        }
    }
    labemptyhelp_ = new QLabel(toolBars_["ToolBarempty"]);
    labemptyhelp_->setObjectName("labemptyhelp");
    labemptyhelp_->setMinimumHeight(20);
    toolBars_["ToolBarempty"]->addWidget(labemptyhelp_);
}

int ScoreToolBars::ToolBarSide(const std::string& name) const
{
    using namespace score_tool_bars_detail;
    if (name == "ToolBar1")
        return mainBarSide_;
    if (std::find(SideToolBars.begin(), SideToolBars.end(), name) != SideToolBars.end())
        return mainBarSide_;
    if (std::find(EndToolBars.begin(), EndToolBars.end(), name) != EndToolBars.end())
        return mainBarSide_ == tsTop || mainBarSide_ == tsLeft ? tsTop : tsBottom;
    return tsTop;
}

void ScoreToolBars::SetMainToolBarSide(int side)
{
    mainBarSide_ = ((side % 4) + 4) % 4;
    PlaceToolBars();
}

void ScoreToolBars::PlaceToolBar(const std::string& name)
{
    const auto found = toolBars_.find(name);
    if (found == toolBars_.end())
        return;
    QToolBar* bar = found->second;
    const int side = ToolBarSide(name);
    // Moving a widget hides it; the bar shows as it did.
    const bool shown = !bar->isHidden();
    bar->setOrientation(side % 2 == 0 ? Qt::Horizontal : Qt::Vertical);
    bar->setParent(toolAreas_[side]);
    // A side holds its bars in the order of their names' list.
    int index = 0;
    for (const char* other : score_tool_bars_detail::ToolBarNames) {
        if (other == name)
            break;
        const auto before = toolBars_.find(other);
        if (before != toolBars_.end() && before->second->parentWidget() == toolAreas_[side])
            ++index;
    }
    bar->setVisible(shown);
    toolAreas_[side]->Hold(bar, index);
}

void ScoreToolBars::PlaceToolBars()
{
    view_.DialogParent()->setUpdatesEnabled(false);
    for (const char* name : score_tool_bars_detail::ToolBarNames)
        PlaceToolBar(name);
    // Separators and dividers only break a bar that runs across the window.
    const bool across = mainBarSide_ == tsTop || mainBarSide_ == tsBottom;
    for (QAction* action : toolBars_["ToolBar1"]->actions())
        if (action->isSeparator())
            action->setVisible(across);
    // A side a bar left keeps no room for it.
    for (TToolArea* area : toolAreas_)
        area->Remeasure();
    view_.DialogParent()->setUpdatesEnabled(true);
}

void ScoreToolBars::ShowToolBarsForMode(std::uint8_t mode)
{
    view_.DialogParent()->setUpdatesEnabled(false);
    const char* shown = ModeToolBarName(mode);
    if (shown)
        FillToolBar(shown);
    // The bar that goes is hidden before the one that comes shows: never
    // both at once, which would make their side as deep as the two.
    for (auto& [name, bar] : toolBars_)
        if (!shown || name != shown)
            bar->setVisible(false);
    if (shown)
        toolBars_[shown]->setVisible(true);
    if (!shown || std::string(shown) != "ToolBarempty")
        ShowEmptyToolBar(false, "");
    for (TToolArea* area : toolAreas_)
        area->Remeasure();
    view_.DialogParent()->setUpdatesEnabled(true);
}

void ScoreToolBars::ShowEmptyToolBar(bool visible, const std::string& text)
{
    if (QToolBar* bar = ToolBar("ToolBarempty"))
        bar->setVisible(visible);
    if (labemptyhelp_)
        labemptyhelp_->setText(QString::fromStdString(text));
}

void ScoreToolBars::ShowEmptyHelp(const std::string& text)
{
    if (view_.Settings().DebugOption('?') && labemptyhelp_)
        labemptyhelp_->setText(QString::fromStdString(text));
}

QToolBar* ScoreToolBars::ToolBar(const std::string& name) const
{
    FillToolBar(name);
    return FilledToolBar(name);
}

QToolBar* ScoreToolBars::FilledToolBar(const std::string& name) const
{
    auto found = toolBars_.find(name);
    return found == toolBars_.end() ? nullptr : found->second;
}

void ScoreToolBars::FillToolBar(const std::string& name) const
{
    const auto found = unfilledBars_.find(name);
    if (found == unfilledBars_.end())
        return;
    // One call may fill several bars: all of them are made, put in their
    // places and count as filled first.
    void (*const fill)(const CommandContext&) = found->second;
    auto& bars = const_cast<ScoreToolBars&>(*this);
    std::vector<std::string> made;
    for (const auto& [bar, filler] : unfilledBars_)
        if (filler == fill)
            made.push_back(bar);
    for (const std::string& bar : made) {
        unfilledBars_.erase(bar);
        bars.MakeToolBar(bar);
        bars.PlaceToolBar(bar);
    }
    fill(context_());
    for (const std::string& bar : made)
        toolAreas_[ToolBarSide(bar)]->Remeasure();
}

void ScoreToolBars::FillEveryToolBar()
{
    while (!unfilledBars_.empty())
        FillToolBar(unfilledBars_.begin()->first);
}

QString ScoreToolBars::EmptyToolBarText() const { return labemptyhelp_ ? labemptyhelp_->text() : QString(); }
