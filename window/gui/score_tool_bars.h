#pragma once

// The score window's tool bars as a part of it: the main bar, the help bar
// and the mode bars along the four sides of the page area, the bar a mode
// shows, the side the main bar lies along and the bars that follow it.

#include "window/gui/command_context.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

class QLabel;
class QToolBar;
class QWidget;
class TToolArea;

// The tool bar each mode shows besides none: "ToolBar1" (the main bar),
// "toolbartext", "ToolBarLine", "ToolBarCurve", "ToolBarHairpin",
// "toolbarblockactions" or "ToolBarempty"; nullptr for mode 0.
const char* ModeToolBarName(std::uint8_t mode);

class ScoreToolBars : public ViewToolBars {
public:
    // The bars of `view`, whose widget holds them; context gives what the
    // bars' owners fill them with.
    ScoreToolBars(ScoreView& view, std::function<CommandContext()> context);

    // The areas along the four sides (TToolBarSide) that hold the bars.
    void BuildToolAreas();
    QWidget* ToolArea(int side) const;
    // The main bar and the help bar; the mode bars wait until they are
    // first shown or asked for, when their fillers put on their controls.
    void BuildToolBars(std::map<std::string, void (*)(const CommandContext&)> modeBarFillers);
    // Puts their controls on the mode bars not yet filled: each side then
    // knows the room its biggest bar needs before the page first shows.
    void FillEveryToolBar();
    // Puts every tool bar on its side of the window.
    void PlaceToolBars();

    // Shows the tool bars of a mode and hides the others.
    void ShowToolBarsForMode(std::uint8_t mode);
    void ShowEmptyToolBar(bool visible, const std::string& text);
    // The help bar's text while debug option "?" is on.
    void ShowEmptyHelp(const std::string& text);
    // The window's tool bars by name ("ToolBar1", "toolbartext",
    // "ToolBarLine", "ToolBarCurve", "ToolBarHairpin", "toolbarblockactions",
    // "ToolBarempty"); their owners add their buttons. Null for another name.
    // Most windows never show the mode bars (text, line, curve, hairpin,
    // block): they are made the first time they are shown or asked for
    // here.
    QToolBar* ToolBar(const std::string& name) const override;
    // The bar once it is made, else null: what a refresh of its controls
    // looks at (the controls show the state when they come).
    QToolBar* FilledToolBar(const std::string& name) const override;
    QString EmptyToolBarText() const;
    // The side of the main tool bar; the text, line and block bars lie at
    // the top while it is at the top or the left, else at the bottom; the
    // curve and hairpin bars go with it (tool_bars.h turns it).
    int MainToolBarSide() const override { return mainBarSide_; }
    void SetMainToolBarSide(int side) override;
    int ToolBarSide(const std::string& name) const;
    // What the main bar's button menus remember in this window.
    MainBarState& MainBar() override { return mainBar_; }

private:
    QToolBar* MakeToolBar(const std::string& name);
    void PlaceToolBar(const std::string& name);
    // The bars still without their controls, with what puts them on.
    void FillToolBar(const std::string& name) const;

    ScoreView& view_;
    std::function<CommandContext()> context_;
    std::map<std::string, QToolBar*> toolBars_;
    mutable std::map<std::string, void (*)(const CommandContext&)> unfilledBars_;
    QLabel* labemptyhelp_ = nullptr;
    TToolArea* toolAreas_[4] = {};
    int mainBarSide_ = tsTop;
    MainBarState mainBar_;
};
