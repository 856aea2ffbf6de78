/*
 * Converts user actions to one-line text and back, so a printed sequence can be replayed.
 * ActionText writes a verb, its operands and, where needed, an answer suffix; ParseAction undoes
 * this from the outside in, taking off the suffix before it reads the verb. SequenceText and
 * ParseSequence apply the two to whole texts, one action a line. The wording is spelled out
 * separately in printer and parser, so a change to one needs the same change in the other.
 */
#include "actions/user_action.h"

#include <QKeySequence>
#include <QString>

#include <cstdio>
#include <sstream>

namespace {

// Indexed by the value of Answer: ActionText casts the enum to an index and ParseAction casts the
// index back, so the order must match the enum's.
const char* const AnswerNames[] = {"Default", "OK", "Yes", "No", "Cancel"};

std::string KeyName(int key)
{
    // PortableText is the same on every platform and in every language; ParseAction reads keys in
    // that format too.
    return QKeySequence(key).toString(QKeySequence::PortableText).toStdString();
}

std::string Point(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

bool ReadPoint(std::istringstream& in, int& x, int& y)
{
    std::string word;
    if (!(in >> word))
        return false;
    // Both numbers must be in one word: "3" or "5, 6" converts only one and is refused, while
    // "-3,70" gives -3 and 70.
    return std::sscanf(word.c_str(), "%d,%d", &x, &y) == 2;
}

std::string Trimmed(const std::string& text)
{
    // Carriage return counts as blank, so lines from a text with CRLF endings read the same.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

} // namespace

std::string ActionText(const UserAction& action)
{
    std::string text;
    switch (action.kind) {
    case ActionKind::Key: text = "key " + KeyName(action.key); break;
    case ActionKind::Move: text = "move " + Point(action.x, action.y); break;
    case ActionKind::Click: text = "click " + Point(action.x, action.y); break;
    case ActionKind::ShiftClick: text = "shift-click " + Point(action.x, action.y); break;
    case ActionKind::Drag: text = "drag " + Point(action.x, action.y) + " " + Point(action.x2, action.y2); break;
    case ActionKind::RightClick:
        text = "right-click " + Point(action.x, action.y);
        // A caption wins over pick, which is printed only when the caption is empty.
        text += action.caption.empty() ? " item " + std::to_string(action.pick) : " > " + action.caption;
        break;
    case ActionKind::Menu: text = "menu " + action.menu + " > " + action.caption; break;
    }
    if (action.answer != Answer::Default)
        text += std::string(" [answer ") + AnswerNames[int(action.answer)] + "]";
    return text;
}

std::optional<UserAction> ParseAction(const std::string& whole)
{
    std::string line = Trimmed(whole);
    UserAction action;
    const auto answerAt = line.rfind(" [answer ");
    if (answerAt != std::string::npos && line.back() == ']') {
        // The marker is 9 characters long, and 10 also counts the closing bracket. In "key C
        // [answer No]" the marker is at 5 and the size is 17, so 2 characters from 14 give "No".
        const std::string name = line.substr(answerAt + 9, line.size() - answerAt - 10);
        bool known = false;
        for (int i = 0; i < 5; ++i)
            if (name == AnswerNames[i]) {
                action.answer = Answer(i);
                known = true;
            }
        // An unknown answer refuses the whole line instead of falling back to Default.
        if (!known)
            return std::nullopt;
        // The suffix must go before the operands are read, or a menu caption would take it in.
        line = Trimmed(line.substr(0, answerAt));
    }
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb == "key") {
        const QKeySequence keys = QKeySequence::fromString(QString::fromStdString(Trimmed(line.substr(3))),
                                                           QKeySequence::PortableText);
        // No key gives a count of 0, and a chord such as "Ctrl+K, Ctrl+C" gives 2; an action holds
        // one key press.
        if (keys.count() != 1)
            return std::nullopt;
        action.kind = ActionKind::Key;
        action.key = keys[0].toCombined();
        return action;
    }
    if (verb == "menu") {
        const std::string rest = Trimmed(line.substr(4));
        // The first separator ends the menu title, so the caption may itself contain " > ".
        const auto split = rest.find(" > ");
        if (split == std::string::npos)
            return std::nullopt;
        action.kind = ActionKind::Menu;
        action.menu = rest.substr(0, split);
        action.caption = rest.substr(split + 3);
        return action;
    }
    const struct {
        const char* verb;
        ActionKind kind;
    } pointed[] = {{"move", ActionKind::Move}, {"click", ActionKind::Click}, {"shift-click", ActionKind::ShiftClick},
                   {"drag", ActionKind::Drag}, {"right-click", ActionKind::RightClick}};
    for (const auto& p : pointed) {
        if (verb != p.verb)
            continue;
        action.kind = p.kind;
        if (!ReadPoint(in, action.x, action.y))
            return std::nullopt;
        if (p.kind == ActionKind::Drag && !ReadPoint(in, action.x2, action.y2))
            return std::nullopt;
        if (p.kind == ActionKind::RightClick) {
            std::string word;
            if (!(in >> word))
                return std::nullopt;
            if (word == "item") {
                if (!(in >> action.pick))
                    return std::nullopt;
            } else if (word == ">") {
                std::string caption;
                // Takes the rest of the line, since a caption may hold spaces and further " > "
                // parts.
                std::getline(in, caption);
                action.caption = Trimmed(caption);
            } else {
                return std::nullopt;
            }
        }
        std::string extra;
        // Leftover words refuse the line: "click 1,2 3" is no click at 1,2.
        if (p.kind != ActionKind::RightClick && (in >> extra))
            return std::nullopt;
        return action;
    }
    return std::nullopt;
}

std::string SequenceText(const std::vector<UserAction>& actions)
{
    std::string text;
    for (const UserAction& action : actions)
        text += ActionText(action) + "\n";
    return text;
}

std::vector<UserAction> ParseSequence(const std::string& text, std::string* bad)
{
    std::vector<UserAction> actions;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const std::string trimmed = Trimmed(line);
        // Tested on the trimmed line, so an indented '#' is a comment too. The # key is not
        // caught, as it prints as "key #".
        if (trimmed.empty() || trimmed[0] == '#')
            continue;
        // Reading goes on after a refused line. It is appended to what `bad` already holds, or
        // dropped when `bad` is null.
        if (auto action = ParseAction(trimmed))
            actions.push_back(*action);
        else if (bad)
            *bad += trimmed + "\n";
    }
    return actions;
}
