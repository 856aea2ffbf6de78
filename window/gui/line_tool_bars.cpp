/*
 * Registers the commands for thickness and style of lines, hairpins and curves, puts them on three
 * tool bars and keeps the buttons in step with the edit state. A tool command writes its value
 * into TEditState and then calls RefreshLineToolBars, which sets the checks from that state, so
 * the buttons hold no state of their own. InstallLineToolCommands has to run before
 * BuildLineToolBars, because a command that is not yet listed gets no button. A line style goes
 * one step further and also changes a selected focus line, through an edit transaction.
 */
#include "window/gui/line_tool_bars.h"

#include "layout/curve_geometry.h"
#include "model/edit_transaction.h"
#include "model/frame.h"
#include "model/messages.h"
#include "model/object_access.h"
#include "model/records.h"
#include "model/score.h"
#include "render/gui/feedback.h"
#include "window/edit_state.h"
#include "window/gui/drawing_modes.h"
#include "window/gui/edit_modes.h"
#include "window/gui/score_commands.h"

#include <QAction>
#include <QLabel>
#include <QSpinBox>
#include <QToolBar>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <string>
#include <system_error>

namespace {
namespace line_tools_detail {

// The highest value itself counts, so the loops up to it make six commands, 0 to 5.
constexpr int MaxThickness = 5;
// The position in this array is the style number kept in lineStyle; the captions and hints in
// InstallLineToolCommands follow the same order.
constexpr const char* StyleCommands[] = {"acSolid", "acDash", "acWiggly", "aclineBreak"};

std::string Numbered(const char* stem, int n)
{
    return stem + std::to_string(n);
}

void AddTool(ScoreCommands& commands, const std::string& name, const char* caption, const char* hint,
             std::function<void(CommandContext&)> run, bool checkable)
{
    ScoreCommand command = MakeScoreCommand(name.c_str(), caption, "", "", std::move(run), hint);
    command.checkable = checkable;
    // The line tools draw on the page image.
    commands.Add(Needing(HasPages, command));
}

// Null when there is no line tool bar or the box is not on it yet; callers must test the result.
QSpinBox* DotSpacingBox(const CommandContext& context)
{
    QToolBar* bar = ToolBarOf(context.view, "ToolBarLine");
    return bar ? bar->findChild<QSpinBox*>("sesize") : nullptr;
}

// The line with a style of the line menu: dashed lines start their dashes
// afresh, a line with break gets its gap and a leg down at both ends.
void ApplyStyle(TLineData& line, int style)
{
    // Styles 0 and 2 change nothing but ltyp: a line taken from style 3 back to 0 keeps its gap of
    // 20 and leg of 15.
    line.ltyp = std::uint8_t(style);
    if (style == 1) {
        line.seg = 0;
        line.gap = 5;
    } else if (style == 3) {
        line.seg = 0;
        line.gap = 20;
        line.leg = 15;
        line.wend = 6;
        line.legdir = 1;
    }
}

void RestyleFocusLine(const CommandContext& context, int style)
{
    Score& score = context.score;
    EditSession& session = context.session;
    // The focus indices are checked against the score before use, as they may name a stave or
    // object that is not there.
    if (!context.view.Edit().focusSelected || !StaveExists(score, session.FocusStave) || session.FocusObject < 1
        || session.FocusObject > score.Stave(session.FocusStave).nobj)
        return;
    TScoreObject& o = score.Stave(session.FocusStave).objects[session.FocusObject];
    if (o.typ != otLine)
        return;
    try {
        // The transaction opens before ApplyStyle writes to the line, so type, gap and leg change
        // as one edit with the focus stave as undo scope. If a system_error is thrown, the message
        // is shown and the redraw below is skipped.
        EditTransaction edit(score, session, UndoScope::Stave(session.FocusStave));
        ApplyStyle(o.line, style);
        edit.Repaint(session.FocusStave);
        edit.Commit();
    } catch (const std::system_error& error) {
        ErrorBox(error.what());
        return;
    }
    DrawFocusObject(context.settings.EditColour, false, false);
    if (QWidget* image = PageWidget(context.view))
        image->update();
}

} // namespace line_tools_detail
} // namespace

using namespace line_tools_detail;

void SetLineStyle(const CommandContext& context, int style)
{
    // A style outside 0 to 3 is pulled to the nearer end, 7 to 3 for example, and the focus line
    // gets this clamped value, not the argument.
    context.view.Edit().lineStyle = std::uint8_t(std::clamp(style, 0, 3));
    RefreshLineToolBars(context);
    RestyleFocusLine(context, context.view.Edit().lineStyle);
}

void SetDotSpacing(const CommandContext& context, int spacing)
{
    // One value serves as both dash and gap: 60 is clamped to 50 and stored in lineSegment and
    // lineGap alike.
    const std::uint8_t value = std::uint8_t(std::clamp(spacing, 3, 50));
    context.view.Edit().lineSegment = value;
    context.view.Edit().lineGap = value;
    // Setting the box emits valueChanged, which calls this function again; by then the box holds
    // the value, so the comparison ends the round.
    if (QSpinBox* box = DotSpacingBox(context); box && box->value() != value)
        box->setValue(value);
}

void InstallLineToolCommands(ScoreCommands& commands)
{
    for (int n = 0; n <= MaxThickness; ++n) {
        const std::string lineHint =
            n == 0 ? std::string("Set line thickness 0 (smallest possible)") : "Set line thickness " + std::to_string(n);
        // The lambda captures n by value, because it runs long after the loop has ended. Unlike a
        // style, a thickness leaves a selected focus line alone.
        AddTool(commands, Numbered("acLine", n), std::to_string(n).c_str(), lineHint.c_str(),
                [n](CommandContext& context) {
                    context.view.Edit().lineThickness = n;
                    RefreshLineToolBars(context);
                },
                true);
        const std::string curveHint =
            n == 0 ? std::string("Set line thickness 0 (smallest)") : "Set curve thickness " + std::to_string(n);
        AddTool(commands, Numbered("acCurve", n), std::to_string(n).c_str(), curveHint.c_str(),
                [n](CommandContext& context) {
                    context.view.Edit().curveThickness = n;
                    RefreshLineToolBars(context);
                },
                true);
    }
    const char* const styleCaptions[] = {"Normal", "Dashed", "Wavy", "With break"};
    const char* const styleHints[] = {"Normal solid line", "Dotted (dashed) line", "Wavy line", "With break"};
    for (int style = 0; style < 4; ++style)
        AddTool(commands, StyleCommands[style], styleCaptions[style], styleHints[style],
                [style](CommandContext& context) { SetLineStyle(context, style); }, true);
    AddTool(commands, "tbEndLinemode", "End", "End line mode", [](CommandContext& context) { endlinemode(context); }, false);

    AddTool(commands, "acSolidCurve", "Solid", "Solid curve",
            [](CommandContext& context) {
                // Clears the dotted bit alone, so an editorial curve keeps its CurveTick.
                context.view.Edit().curveStyle &= std::uint8_t(~CurveDotted);
                RefreshLineToolBars(context);
            },
            true);
    AddTool(commands, "acDotCurve", "Dotted", "Dotted curve",
            [](CommandContext& context) {
                context.view.Edit().curveStyle |= CurveDotted;
                RefreshLineToolBars(context);
            },
            true);
    AddTool(commands, "tbvertcurve", "Editorial", "Editorial curve",
            [](CommandContext& context) {
                // The exclusive or makes this a switch: one press sets CurveTick, the next clears
                // it, while the dotted bit stays as it is.
                context.view.Edit().curveStyle ^= CurveTick;
                RefreshLineToolBars(context);
            },
            true);
    AddTool(commands, "tbendcurvemode", "End", "End curve mode", [](CommandContext& context) { EndCurve(context); }, false);
    AddTool(
        commands, "tbabort", "Abort", "Abort hairpin mode",
        [](CommandContext& context) { AbandonCurrentAction(context); }, false);
}

void BuildLineToolBars(const CommandContext& context)
{
    ScoreCommands& commands = context.view.Commands();
    // A command that is not listed is passed over without a button. The object name goes to the
    // button widget rather than the action, since the same action can sit on several bars.
    const auto add = [&](QToolBar* bar, const std::string& command, const std::string& button) {
        if (QAction* action = commands.Listed(command)) {
            bar->addAction(action);
            if (QWidget* widget = bar->widgetForAction(action))
                widget->setObjectName(QString::fromStdString(button));
        }
    };
    if (QToolBar* bar = ToolBarOf(context.view, "ToolBarLine")) {
        // The name differs in case for the last button, tbline5 after tbLine0 to tbLine4; Qt
        // compares object names with case, so a lookup must spell it that way.
        for (int n = 0; n <= MaxThickness; ++n)
            add(bar, Numbered("acLine", n), Numbered(n == 5 ? "tbline" : "tbLine", n));
        bar->addSeparator();
        add(bar, "acSolid", "tbsolidline");
        add(bar, "acDash", "tbdotline");
        add(bar, "acWiggly", "tbWigglyline");
        auto* label = new QLabel("Dot spacing:", bar);
        label->setObjectName("LabDotSpacing");
        bar->addWidget(label);
        auto* spacing = new QSpinBox(bar);
        spacing->setObjectName("sesize");
        spacing->setToolTip("Dot spacing");
        spacing->setRange(3, 50);
        spacing->setValue(3);
        // The box takes the keyboard focus by a click and not by Tab.
        spacing->setFocusPolicy(Qt::ClickFocus);
        bar->addWidget(spacing);
        // Connected after the range and first value are set, so filling the box does not write to
        // the edit state. The lambda keeps its own copy of the context, and the connection ends
        // when the DialogParent object is destroyed.
        QObject::connect(spacing, &QSpinBox::valueChanged, context.view.DialogParent(), [context](int value) {
            SetDotSpacing(context, value);
        });
        bar->addSeparator();
        add(bar, "tblinechgattr", "tblinechgattr");
        add(bar, "tbEndLinemode", "tbEndLinemode");
        bar->addSeparator();
        add(bar, "tbexplain0", "tbExplain2");
    }
    if (QToolBar* bar = ToolBarOf(context.view, "ToolBarHairpin")) {
        // These are the same acLine actions as on the line bar, so thickness 2 chosen here shows
        // there too. The hairpin bar stops at 3: with lineThickness 4 or 5 none of its buttons is
        // checked.
        for (int n = 0; n <= 3; ++n)
            add(bar, Numbered("acLine", n), Numbered("tbhairpin", n));
        bar->addSeparator();
        add(bar, "tbabort", "tbabort");
        bar->addSeparator();
        add(bar, "tbexplain0", "tbexplain4");
    }
    if (QToolBar* bar = ToolBarOf(context.view, "ToolBarCurve")) {
        for (int n = 0; n <= MaxThickness; ++n)
            add(bar, Numbered("acCurve", n), Numbered("tbCurve", n));
        bar->addSeparator();
        add(bar, "acSolidCurve", "tbsolidcurve");
        add(bar, "acDotCurve", "tbdotcurve");
        add(bar, "tbvertcurve", "tbvertcurve");
        bar->addSeparator();
        add(bar, "tbendcurvemode", "tbendcurvemode");
        bar->addSeparator();
        add(bar, "tbexplain0", "rbexplain3");
    }
    // The new buttons take their checks from the current tool state at once.
    RefreshLineToolBars(context);
}

void RefreshLineToolBars(const CommandContext& context)
{
    ScoreCommands& commands = context.view.Commands();
    for (int n = 0; n <= MaxThickness; ++n) {
        // Both halves of the pair are set for each n, so the button of the former value is
        // unchecked in the same pass. A repeated click on the current value ends up checked again.
        commands.SetChecked(Numbered("acLine", n), context.view.Edit().lineThickness == n);
        commands.SetChecked(Numbered("acCurve", n), context.view.Edit().curveThickness == n);
    }
    for (int style = 0; style < 4; ++style)
        commands.SetChecked(StyleCommands[style], context.view.Edit().lineStyle == style);
    // Solid and dotted are read from one bit, so exactly one of the two is checked.
    commands.SetChecked("acSolidCurve", (context.view.Edit().curveStyle & CurveDotted) == 0);
    commands.SetChecked("acDotCurve", (context.view.Edit().curveStyle & CurveDotted) != 0);
    commands.SetChecked("tbvertcurve", (context.view.Edit().curveStyle & CurveTick) != 0);
    // Dashes and waves have a spacing; a solid line has none.
    const bool spaced = context.view.Edit().lineStyle > 0;
    // Without a filled line bar there is no box to set, and the checks above still hold. Styles 1,
    // 2 and 3 enable the box and its label, style 0 disables them.
    if (QToolBar* bar = context.view.ToolBars() ? context.view.ToolBars()->FilledToolBar("ToolBarLine") : nullptr) {
        if (QWidget* box = bar->findChild<QSpinBox*>("sesize"))
            box->setEnabled(spaced);
        if (QWidget* label = bar->findChild<QLabel*>("LabDotSpacing"))
            label->setEnabled(spaced);
    }
}
