/*
 * Takes buttons off the main tool bar, puts them back and keeps the settings in step. Hiding works
 * on the bar's action for a button, not on the button's widget, and the visibility of these
 * actions is the state from which the stored list is rebuilt. A new window goes the other way,
 * from the stored list to the actions. A right click leaves the button's name in the tool bars'
 * shared state, where the hide command picks it up once the menu item is chosen.
 */
#include "window/gui/tool_bars.h"

#include "model/frame.h"
#include "model/messages.h"
#include "model/strings.h"
#include "window/gui/command_context.h"
#include "window/gui/score_commands.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <vector>

namespace {
namespace toolbars_detail {

// Cuts the list both when it is built and when it is read; it counts characters, not names.
constexpr std::size_t ListLimit = 255;
constexpr int RestoreHintId = 857;
const char* const MainBar = "ToolBar1";
const char* const ReduceQuestion =
    "You can reduce the text buttons from three buttons to one button with this option.\n\n"
    "If you do this then the button will change to Lyric when you press Ctrl, and the button will change to "
    "Chordname when you press Shift.\n\nDo you want to do this?";
// The text-mode buttons, which share the menu that reduces them to one.
const char* const TextButtons[] = {"tbText", "tbLyric0", "tbChordname"};

// The buttons of a tool bar in order: each with the bar's action that
// shows or hides it.
struct BarButton {
    QAction* item;
    QWidget* button;
};
// Hidden buttons are included, which listing and restoring them depend on. Separators and actions
// without a widget are passed over, and a null bar gives an empty list. The pointers are borrowed
// from the bar.
std::vector<BarButton> ButtonsOf(const QToolBar* bar)
{
    std::vector<BarButton> buttons;
    if (!bar)
        return buttons;
    for (QAction* item : bar->actions())
        if (!item->isSeparator())
            if (QWidget* button = bar->widgetForAction(item))
                buttons.push_back({item, button});
    return buttons;
}

bool IsTextButton(const QString& name)
{
    for (const char* text : TextButtons)
        if (name == text)
            return true;
    return false;
}

// The stored list follows the bar after every change.
void StoreHiddenList(const CommandContext& context)
{
    // Rebuilt whole from the bar, so the visibility must be changed before this is called.
    context.view.ChangeSettings().MusicToolbarInvisible = HiddenButtonList(context);
}

// Once per window the user learns how to get buttons back.
void ExplainRestore(const CommandContext& context)
{
    // The flag is shared by hiding and reducing: whichever comes first shows the hint.
    if (!context.view.ToolBars()->MainBar().firstHide)
        return;
    context.view.ToolBars()->MainBar().firstHide = false;
    InfoBoxRes(RestoreHintId);
}

} // namespace toolbars_detail
} // namespace

void RotateMainToolBar(const CommandContext& context)
{
    // The sum is not wrapped here. The side is then read back, so the settings hold what the bars
    // report rather than the sum.
    context.view.ToolBars()->SetMainToolBarSide(context.view.ToolBars()->MainToolBarSide() + 1);
    context.view.ChangeSettings().MusicToolbarPosition = context.view.ToolBars()->MainToolBarSide();
}

void ApplyStoredMainToolBar(const CommandContext& context)
{
    // The stored number of turns from the top.
    const int turns = context.settings.MusicToolbarPosition;
    // Zero or a negative number means the top; larger numbers wrap, so a stored 6 gives side 2.
    context.view.ToolBars()->SetMainToolBarSide(turns > 0 ? turns % 4 : tsTop);
    HideButtonsFromList(context, context.settings.MusicToolbarInvisible);
}

std::string HiddenButtonList(const CommandContext& context)
{
    std::string list;
    // The action is asked, not the widget: a widget also counts as invisible while its window is
    // not shown, which would put every button on the list.
    for (const auto& [item, button] : toolbars_detail::ButtonsOf(ToolBarOf(context.view, toolbars_detail::MainBar)))
        if (!item->isVisible()) {
            if (!list.empty())
                list += ',';
            list += button->objectName().toStdString();
        }
    return list.substr(0, toolbars_detail::ListLimit);
}

bool HideButtonByName(const CommandContext& context, const std::string& name)
{
    QToolBar* bar = ToolBarOf(context.view, toolbars_detail::MainBar);
    // With a null bar the loop has nothing to run over, so the update inside it is never reached.
    for (const auto& [item, button] : toolbars_detail::ButtonsOf(bar))
        if (button->objectName().toStdString() == name) {
            item->setVisible(false);
            bar->update();
            return true;
        }
    return false;
}

void HideButtonsFromList(const CommandContext& context, const std::string& list)
{
    const std::string cut = list.substr(0, toolbars_detail::ListLimit);
    std::size_t start = 0;
    // For "a,,bc" the pairs of start and end are 0 and 1 ("a"), 2 and 2 (empty, skipped), 3 and 5
    // ("bc"); start then becomes 6, past the size of 5, and the loop ends. An empty list makes one
    // pass that hides nothing.
    while (start <= cut.size()) {
        std::size_t end = cut.find(',', start);
        if (end == std::string::npos)
            end = cut.size();
        if (end > start)
            HideButtonByName(context, cut.substr(start, end - start));
        start = end + 1;
    }
}

void HideRightClickedButton(const CommandContext& context)
{
    using namespace toolbars_detail;
    const QString name = QString::fromStdString(context.view.ToolBars()->MainBar().rightClicked);
    // An empty name would otherwise match every button that has no object name.
    if (name.isEmpty())
        return;
    bool hidden = false;
    // Looks through the tool bars under the parent, not just the main one. Buttons already hidden
    // do not count, so a repeat neither explains nor stores anything.
    for (QToolBar* bar : context.view.DialogParent()->findChildren<QToolBar*>())
        for (const auto& [item, button] : ButtonsOf(bar))
            if (button->objectName() == name && item->isVisible()) {
                item->setVisible(false);
                hidden = true;
            }
    if (!hidden)
        return;
    ToolBarOf(context.view, MainBar)->update();
    ExplainRestore(context);
    StoreHiddenList(context);
}

void ReduceTextButtons(const CommandContext& context)
{
    using namespace toolbars_detail;
    if (AskQuestion("Confirm", ReduceQuestion, QuestionButtons::YesNo, mrYes) != mrYes)
        return;
    // All three buttons are set, not just two hidden: "tbText" comes back if it had been taken
    // off, while the other two go.
    for (const auto& [item, button] : ButtonsOf(ToolBarOf(context.view, MainBar)))
        if (IsTextButton(button->objectName()))
            item->setVisible(button->objectName() == TextButtons[0]);
    ExplainRestore(context);
    StoreHiddenList(context);
}

void RestoreAllButtons(const CommandContext& context)
{
    QToolBar* bar = ToolBarOf(context.view, toolbars_detail::MainBar);
    for (const auto& [item, button] : toolbars_detail::ButtonsOf(bar))
        item->setVisible(true);
    bar->update();
    // With every action visible the rebuilt list would be empty, so it is simply cleared.
    context.view.ChangeSettings().MusicToolbarInvisible.clear();
}

// Call this once the bar has its buttons: the loop at the end gives a menu to those present at
// that moment.
void InstallMainToolBarMenus(const CommandContext& context)
{
    using namespace toolbars_detail;
    ScoreCommands& commands = context.view.Commands();
    QAction* hide = commands.Add(Needing(HasToolBars, MakeScoreCommand("acHideBut", "Remove button from toolbar", "", "",
                                                                       HideRightClickedButton)));
    QAction* reduce = commands.Add(Needing(HasToolBars, MakeScoreCommand("miHidethisbutton1", "Reduce to text single button",
                                                                         "", "", ReduceTextButtons)));
    QAction* restore = commands.Add(Needing(HasToolBars, MakeScoreCommand("miRestoreallbuttons1", "Restore all buttons", "",
                                                                          "", RestoreAllButtons)));
    auto* pumhidebut = new QMenu(context.view.DialogParent());
    pumhidebut->setObjectName("pumhidebut");
    pumhidebut->addAction(hide);
    auto* pumtextbut = new QMenu(context.view.DialogParent());
    pumtextbut->setObjectName("Pumtextbut");
    pumtextbut->addAction(reduce);
    auto* pumrestore = new QMenu(context.view.DialogParent());
    pumrestore->setObjectName("pumrestore");
    pumrestore->addAction(restore);

    QToolBar* bar = ToolBarOf(context.view, MainBar);
    bar->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(bar, &QWidget::customContextMenuRequested, bar,
                     [bar, pumrestore](const QPoint& at) { pumrestore->popup(bar->mapToGlobal(at)); });
    for (const auto& [item, button] : ButtonsOf(bar)) {
        QMenu* menu = IsTextButton(button->objectName()) ? pumtextbut : pumhidebut;
        QWidget* clicked = button;
        // Without a policy of its own the button would pass the right click on to the bar, and the
        // restore menu would open instead.
        clicked->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(clicked, &QWidget::customContextMenuRequested, clicked,
                         [context, clicked, menu](const QPoint& at) {
                             // Stored before the menu opens, because popup returns at once and the
                             // command runs later with no other word of which button was meant.
                             context.view.ToolBars()->MainBar().rightClicked = clicked->objectName().toStdString();
                             menu->popup(clicked->mapToGlobal(at));
                         });
    }
}
