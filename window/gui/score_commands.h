#pragma once

// The score window's commands. Each has the name of its action (the name the
// menus, tool bars and enabling rules use), a caption with its & accelerator,
// its shortcuts, the menu it appears in and what it does. The parts of the
// window register their commands when the window is created; the window
// builds its menus from them and enables them by its state.
//
// A command whose window or dialog does not exist yet is simply not
// registered: its menu item is then disabled, never a pretence of working.

#include "window/gui/command_context.h"

#include <QString>

#include <functional>
#include <set>
#include <unordered_map>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QObject;

// Whether a command can run now and, when it cannot for a reason the user
// can mend, what to do about it: while the command is greyed its hint (the
// tip of its menu item and button) and its status-line text say so. A test
// that answers only yes or no gives a state without a reason.
struct CommandState {
    CommandState(bool on = true) : enabled(on) {}
    CommandState(bool on, std::string whatToDo) : enabled(on), reason(on ? std::string() : std::move(whatToDo)) {}
    explicit operator bool() const { return enabled; }

    bool enabled = true;
    std::string reason;
};

struct ScoreCommand {
    std::string name;        // "acSave", "FileSaveItem", ...
    QString caption;         // "&Save"
    QString shortcut;        // "Ctrl+S"; more than one separated by ";"
    QString menu;            // "&File", "&Mode", ...; empty: no menu item
    std::function<void(CommandContext&)> run;
    // Besides the window's own enabling rules; empty means always.
    std::function<CommandState(const CommandContext&)> enabled;
    bool checkable = false;
    QString hint;
    // A press-and-hold tool button: runs with down true when the button is
    // pressed and false when it is released (shift: the TShiftBits held).
    std::function<void(CommandContext&, bool down, unsigned shift)> hold = {};
};

// A command from its texts (UTF-8: caption "&Save", shortcut "Ctrl+S", menu
// "&File") and what it runs.
ScoreCommand MakeScoreCommand(const char* name, const char* caption, const char* shortcut, const char* menu,
                              std::function<void(CommandContext&)> run, const char* hint = "");

// The command, enabled only while the view has the part of the window that
// `has` asks for (and the command's own test allows).
ScoreCommand Needing(bool (*has)(const CommandContext&), ScoreCommand command);

class ScoreCommands {
public:
    // The commands of a window (view), run on the score and editing session
    // it shows; their actions are children of actionOwner (the window as a
    // widget).
    ScoreCommands(ScoreView& view, QObject& actionOwner, Score& score, EditSession& session)
        : view_(view), actionOwner_(actionOwner), score_(score), session_(session) {}

    // Adds a command (or replaces the handler of one already added under
    // the same name) and returns its action, owned by the window.
    QAction* Add(const ScoreCommand& command);
    // The action of a command, or nullptr when none is registered.
    QAction* Action(const std::string& name) const;
    // The action of a command that a tool bar or menu of the window lists.
    // A name no command is registered under gives nullptr (the button or
    // item is left out) and is kept in Unregistered(), so that a dropped
    // button does not go unseen.
    QAction* Listed(const std::string& name);
    const std::set<std::string>& Unregistered() const { return unregistered_; }
    const ScoreCommand* Find(const std::string& name) const;
    // Runs a command as its action would; false when it is not registered
    // or is disabled. A command that raises an error is taken back at the
    // command boundary (RunAtCommandBoundary) and the user told.
    bool Run(const std::string& name);
    // Presses (down) or releases a press-and-hold command as its button
    // does; false when it is not registered, is disabled or is not held.
    bool Hold(const std::string& name, bool down, unsigned shift);
    // The names in the order they were added.
    const std::vector<std::string>& Names() const { return order_; }
    // Enables or disables an action by name; unknown names are ignored (the
    // command does not exist yet). A command's own enabled-test is applied
    // on top. The reason why the window's rule disables it (or else why the
    // command's own test does) stands in its hint while it is greyed.
    void SetEnabled(const std::string& name, bool enabled, const std::string& reason = {});
    void SetChecked(const std::string& name, bool checked);
    bool IsEnabled(const std::string& name) const;
    // The command's state now: whether its action is enabled and its own
    // test allows it, with the reason when not; disabled for an unknown
    // name.
    CommandState State(const std::string& name) const;
    // The settings of the view the commands run in (a check mark set as a
    // command is installed follows them).
    const FrameSettings& Settings() const { return view_.Settings(); }

private:
    struct Entry {
        ScoreCommand command;
        QAction* action = nullptr;
        // Why the action is greyed (shown as its hint); empty when it is not
        // or there is no reason to give.
        std::string reason;
    };
    // Enables or greys the entry's action, its hint saying why when greyed.
    static void ApplyState(Entry& entry, const CommandState& state);
    // What the commands run on.
    CommandContext Context() const { return {score_, session_, view_, view_.Settings()}; }

    ScoreView& view_;
    QObject& actionOwner_;
    Score& score_;
    EditSession& session_;
    std::unordered_map<std::string, Entry> entries_;
    std::vector<std::string> order_;
    std::set<std::string> unregistered_;
    std::string held_;   // the press-and-hold command pressed now
};

// Commands the window registers but does not offer: their menu items and
// buttons stay out of sight (their keys with them). The programmer's items
// (Diagnostic, Compress Font list, Text Type, Advanced Information) show
// with debug option "+".
void HideUnofferedCommands(ScoreCommands& commands);

// The installers of the window's parts, called in this order when the window
// is created (each lives with its part; an empty one installs nothing).
void InstallModeCommands(ScoreCommands& commands);
void InstallNavigationCommands(ScoreCommands& commands);
void InstallPlacingCommands(ScoreCommands& commands);
void InstallMouseCommands(ScoreCommands& commands);
void InstallFileCommands(ScoreCommands& commands);
void InstallPrintCommands(ScoreCommands& commands);
void InstallTextObjectCommands(ScoreCommands& commands);
