#include "window/gui/score_commands.h"

#include "model/edit_transaction.h"
#include "model/frame.h"
#include "model/program_settings.h"
#include "model/score.h"

#include <QAction>
#include <QHash>
#include <QKeySequence>

namespace {
namespace score_commands_detail {

// The keys of a shortcut text, read once: every score window registers the
// same few hundred commands, and reading a key's name is slow.
const QList<QKeySequence>& ShortcutKeys(const QString& shortcut)
{
    static QHash<QString, QList<QKeySequence>> read;
    auto found = read.constFind(shortcut);
    if (found == read.constEnd()) {
        QList<QKeySequence> keys;
        for (const QString& key : shortcut.split(';', Qt::SkipEmptyParts))
            keys.append(QKeySequence(key.trimmed()));
        found = read.insert(shortcut, keys);
    }
    return *found;
}

// A caption as it reads: "&Save" is "Save", "Sound && Play" "Sound & Play".
QString PlainCaption(const QString& caption)
{
    QString plain;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size())
            ++i;
        plain += caption[i];
    }
    return plain;
}

} // namespace score_commands_detail
} // namespace

QAction* ScoreCommands::Add(const ScoreCommand& command)
{
    auto found = entries_.find(command.name);
    if (found == entries_.end()) {
        auto* action = new QAction(command.caption, &actionOwner_);
        action->setObjectName(QString::fromStdString(command.name));
        found = entries_.emplace(command.name, Entry{command, action, {}}).first;
        order_.push_back(command.name);
        const std::string name = command.name;
        QObject::connect(action, &QAction::triggered, &actionOwner_, [this, name] { Run(name); });
    } else {
        found->second.command = command;
    }
    QAction* action = found->second.action;
    action->setText(command.caption);
    action->setCheckable(command.checkable);
    action->setStatusTip(command.hint);
    // What the Explain button's help mode shows for the command's buttons
    // and items: its hint, else its caption.
    action->setWhatsThis(command.hint.isEmpty() ? score_commands_detail::PlainCaption(command.caption) : command.hint);
    // The window's menus own the shortcuts; a shortcut acts while the window
    // or one of its children has the focus.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    action->setShortcuts(score_commands_detail::ShortcutKeys(command.shortcut));
    return action;
}

QAction* ScoreCommands::Action(const std::string& name) const
{
    auto found = entries_.find(name);
    return found == entries_.end() ? nullptr : found->second.action;
}

QAction* ScoreCommands::Listed(const std::string& name)
{
    QAction* action = Action(name);
    if (!action)
        unregistered_.insert(name);
    return action;
}

const ScoreCommand* ScoreCommands::Find(const std::string& name) const
{
    auto found = entries_.find(name);
    return found == entries_.end() ? nullptr : &found->second.command;
}

bool ScoreCommands::Run(const std::string& name)
{
    auto found = entries_.find(name);
    if (found == entries_.end() || !IsEnabled(name) || !found->second.command.run)
        return false;
    // A copy: the command may replace its own registration.
    const std::function<void(CommandContext&)> run = found->second.command.run;
    CommandContext context = Context();
    RunAtCommandBoundary(score_, session_, [&] { run(context); });
    return true;
}

bool ScoreCommands::Hold(const std::string& name, bool down, unsigned shift)
{
    auto found = entries_.find(name);
    if (found == entries_.end() || !found->second.command.hold)
        return false;
    // A release answers the press that got through, so that what the press
    // drew goes, also when the command was disabled in between.
    if (down ? !IsEnabled(name) : held_ != name)
        return false;
    held_ = down ? name : std::string();
    const auto hold = found->second.command.hold;
    CommandContext context = Context();
    RunAtCommandBoundary(score_, session_, [&] { hold(context, down, shift); });
    return true;
}

void ScoreCommands::SetEnabled(const std::string& name, bool enabled, const std::string& reason)
{
    auto found = entries_.find(name);
    if (found == entries_.end())
        return;
    Entry& entry = found->second;
    // Greyed by the window's rule for its own reason: the command's test has
    // nothing to add.
    if (!enabled && !reason.empty()) {
        ApplyState(entry, CommandState(false, reason));
        return;
    }
    const auto& test = entry.command.enabled;
    const CommandState state = test ? test(Context()) : CommandState();
    ApplyState(entry, enabled ? state : CommandState(false, state.reason));
}

void ScoreCommands::ApplyState(Entry& entry, const CommandState& state)
{
    entry.action->setEnabled(state.enabled);
    const std::string reason = state.enabled ? std::string() : state.reason;
    if (reason == entry.reason)
        return;
    entry.reason = reason;
    // A tip of the action's own (set by its part of the window) is left
    // alone until there is a reason to show; the status line falls back to
    // the command's hint.
    const QString text = QString::fromStdString(reason);
    entry.action->setToolTip(text);
    entry.action->setStatusTip(reason.empty() ? entry.command.hint : text);
}

CommandState ScoreCommands::State(const std::string& name) const
{
    auto found = entries_.find(name);
    if (found == entries_.end())
        return CommandState(false);
    const Entry& entry = found->second;
    if (!entry.action->isEnabled())
        return CommandState(false, entry.reason);
    return entry.command.enabled ? entry.command.enabled(Context()) : CommandState();
}

void ScoreCommands::SetChecked(const std::string& name, bool checked)
{
    if (QAction* action = Action(name))
        action->setChecked(checked);
}

bool ScoreCommands::IsEnabled(const std::string& name) const
{
    QAction* action = Action(name);
    return action && action->isEnabled();
}

ScoreCommand MakeScoreCommand(const char* name, const char* caption, const char* shortcut, const char* menu,
                              std::function<void(CommandContext&)> run, const char* hint)
{
    ScoreCommand command;
    command.name = name;
    command.caption = QString::fromUtf8(caption);
    command.shortcut = QString::fromUtf8(shortcut);
    command.menu = QString::fromUtf8(menu);
    command.run = std::move(run);
    command.hint = QString::fromUtf8(hint);
    return command;
}

ScoreCommand Needing(bool (*has)(const CommandContext&), ScoreCommand command)
{
    std::function<CommandState(const CommandContext&)> own = std::move(command.enabled);
    command.enabled = [has, own](const CommandContext& context) {
        if (!has(context))
            return CommandState(false);
        return own ? own(context) : CommandState();
    };
    return command;
}

void HideUnofferedCommands(ScoreCommands& commands)
{
    // Not offered: the lyric mode comes with the main bar's lyric button.
    // The bagpipe format stays in the Tools menu: it is the only way to the
    // "Scottish Pipes" choices and to taking the bagpipe conventions off.
    for (const char* name : {"miRequestSpot", "tbLyric", "miAutotuplet"})
        if (QAction* action = commands.Action(name))
            action->setVisible(false);
    const bool diagnostic = commands.Settings().DebugOption('+');
    for (const char* name : {"midiagnostic", "miCompressFontlist", "miTextType", "mibarInformation"})
        if (QAction* action = commands.Action(name))
            action->setVisible(diagnostic);
}
