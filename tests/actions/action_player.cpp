#include "actions/action_player.h"

#include "actions/watchdog.h"

#include "gui/small_score.h"

#include "files/line_codec.h"
#include "files/score_reader.h"
#include "files/score_writer.h"
#include "files/templates.h"
#include "layout/bar_numbers.h"
#include "model/chord_layout.h"
#include "model/frame.h"
#include "model/object_kinds.h"
#include "model/packing.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "model/services.h"
#include "model/undo_ring.h"
#include "playback/performance_timing.h"
#include "platform/paths.h"
#include "render/gui/draw_notes.h"
#include "render/gui/draw_staves.h"
#include "render/gui/text_metrics.h"
#include "app/qt_gui_hooks.h"
#include "window/edit_state.h"
#include "window/gui/palettes.h"
#include "window/gui/score_commands.h"
#include "window/gui/score_page_area.h"
#include "window/gui/score_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace {

// Commands the fuzzer does not give, each with its reason.
const std::map<std::string, const char*> CommandsNotGiven = {
    {"acClose", "closes the window the actions play in"},
    {"FileExitItem", "closes the frame and the window the actions play in"},
};

// Actions that change the score and leave no undo step by the program's
// rules, by the command that gives them. (Empty today.)
const std::map<std::string, const char*> NotUndoable = {};

// What the undo rules leave out of the score as an undo step sees it,
// each with its reason; the undo checks compare the saved texts without
// them (the save-and-load check compares everything).
struct UndoAllowance {
    const char* what;
    const char* reason;
};
const UndoAllowance UndoAllowances[] = {
    {"the file header, the score's settings and the font table",
     "an undo step keeps the page record, the stave size and the staves; the score's settings (what Play plays, "
     "the instrument chosen) are choices, no edits, and a text brings its font into the table, which only grows"},
    {"a stave's extent (miny, maxy) and first bar number (sbarn)", "drawn and numbered again from its objects"},
    {"a note's or an accidental's glyph (sy), a bar line's number (bn)", "filled in when it is drawn and numbered"},
};

// Removes the pair "name value;" from a saved line.
void DropPair(std::string& line, const std::string& name)
{
    const auto at = line.find(" " + name + " ");
    if (at == std::string::npos)
        return;
    const auto end = line.find(';', at);
    if (end != std::string::npos)
        line.erase(at, end - at + 1);
}

// The saved text as the undo checks compare it (UndoAllowances).
std::vector<std::string> UndoComparable(const std::vector<std::string>& lines)
{
    std::vector<std::string> kept;
    kept.reserve(lines.size());
    bool staves = false;
    for (const std::string& saved : lines) {
        staves = staves || saved.rfind("STAVE", 0) == 0;
        if (!staves)
            continue;
        std::string line = saved;
        for (const char* name : {"miny", "maxy", "sbarn"})
            DropPair(line, name);
        if (line.find("typ=acc;") != std::string::npos || line.find("typ=note;") != std::string::npos)
            DropPair(line, "sy");
        DropPair(line, "bn");
        kept.push_back(std::move(line));
    }
    return kept;
}

std::string Plain(const QString& text)
{
    QString plain = text;
    plain.remove('&');
    return plain.toStdString();
}

fs::path SourceFolder() { return fs::path(platform::ResourceFolder()).parent_path(); }

// The score as saved: every record, every font, a fixed date.
std::vector<std::string> SavedLines(Score& score, const FrameSettings& settings)
{
    ScoreFileLayout layout{"actions.scv", 0, score.NStaves, FontTableSize - 1, false, "", "Thu 01 Jan 2026 00:00:00", ""};
    return BuildScoreFileLines(score, settings, layout);
}

// Where two saved texts differ, for a message: the first few lines that
// differ (after the same number of lines from the first), each under the
// stave it belongs to.
std::string FirstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    std::string text;
    int shown = 0;
    std::string stave;
    for (std::size_t i = 0; i < std::max(a.size(), b.size()) && shown < 3; ++i) {
        const std::string left = i < a.size() ? a[i] : "(end)";
        const std::string right = i < b.size() ? b[i] : "(end)";
        if (left.rfind("STAVE", 0) == 0)
            stave = left;
        if (left == right)
            continue;
        text += (shown ? "\n  " : "") + stave + " line " + std::to_string(i + 1) + " was\n    " + left.substr(0, 300) +
                "\n  is\n    " + right.substr(0, 300);
        ++shown;
    }
    return text;
}

// The bar numbers of `score` against those the program's numbering gives
// `copy` (the same score, loaded from its saved text): every bar line of a
// system's top stave, and the number each stave starts with. Bar lines at
// one x, which the numbering merges into one, are matched by x.
std::optional<Fault> NumbersAsNumbered(const Score& score, Score& copy)
{
    EditSession session;
    RenumberAllBars(copy, session, PerformanceTiming());
    for (int s = 1; s <= score.NStaves && s <= copy.NStaves; ++s) {
        const TStave& stave = score.Stave(s);
        const TStave& numbered = copy.Stave(s);
        const std::string at = "stave " + std::to_string(s);
        if (stave.sbarn != numbered.sbarn)
            return Fault{"bar-numbers", at + " starts with bar " + std::to_string(stave.sbarn) + " where the numbering gives " +
                                            std::to_string(numbered.sbarn)};
        if (s > 1 && score.Stave(s - 1).join)
            continue;   // not the top stave of its system
        int j = 1;
        for (int i = 1; i <= stave.nobj; ++i) {
            const TScoreObject& o = stave.objects[i];
            if (o.typ != otBarline)
                continue;
            while (j <= numbered.nobj && (numbered.objects[j].typ != otBarline || numbered.objects[j].x < o.x))
                ++j;
            if (j > numbered.nobj || numbered.objects[j].x != o.x)
                continue;
            if (o.barline.bn != numbered.objects[j].barline.bn)
                return Fault{"bar-numbers", at + " object " + std::to_string(i) + ": bar number " + std::to_string(o.barline.bn) +
                                                " where the numbering gives " + std::to_string(numbered.objects[j].barline.bn)};
        }
    }
    return std::nullopt;
}

// Questions answered as the action says.
class AnsweringBoxes : public RecordingMessageBoxes {
public:
    ::Answer answer = ::Answer::Default;

    int Ask(const std::string& caption, const std::string& text, QuestionButtons buttons, int defaultResult) override
    {
        RecordingMessageBoxes::Ask(caption, text, buttons, defaultResult);
        const bool abortSet = buttons == QuestionButtons::OKAbort || buttons == QuestionButtons::YesAbort ||
                              buttons == QuestionButtons::YesNoAbort;
        const bool okSet = buttons == QuestionButtons::OKCancel || buttons == QuestionButtons::OKAbort;
        const int cancel = abortSet ? mrAbort : buttons == QuestionButtons::YesNo ? mrNo : mrCancel;
        switch (answer) {
        case ::Answer::Default: return defaultResult;
        case ::Answer::OK:
        case ::Answer::Yes: return okSet ? mrOK : mrYes;
        case ::Answer::No:
            return buttons == QuestionButtons::OKCancel || buttons == QuestionButtons::OKAbort ||
                           buttons == QuestionButtons::YesAbort
                       ? cancel
                       : mrNo;
        case ::Answer::Cancel: return cancel;
        }
        return defaultResult;
    }
    // The preset text taken (OK, Yes, Default) or the box cancelled (No,
    // Cancel). A box that comes back after its answer (a command that asks
    // again until the text suits it) is cancelled the third time, as a user
    // gives up on it.
    bool InputQuery(const std::string& caption, const std::string& prompt, std::string& text) override
    {
        const std::string query = caption + '\n' + prompt;
        repeats_ = query == lastQuery_ ? repeats_ + 1 : 0;
        lastQuery_ = query;
        const bool cancel = answer == ::Answer::Cancel || answer == ::Answer::No || repeats_ >= 2;
        // The answer goes through the recorder's queue: answered, the box
        // is never taken for one asked again without an answer.
        Answer(cancel ? mrCancel : mrOK);
        return RecordingMessageBoxes::InputQuery(caption, prompt, text);
    }
    // A new action: no box has come back yet.
    void Reset()
    {
        lastQuery_.clear();
        repeats_ = 0;
    }

private:
    std::string lastQuery_;
    int repeats_ = 0;
};

// Answers the Qt dialogs and boxes that come up while an action plays:
// polled from the event loop of the dialog itself.
class DialogAnswerer {
public:
    explicit DialogAnswerer(QWidget* frame) : frame_(frame)
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start(5);
    }
    Answer answer = Answer::Default;
    void Reset() { answered_.clear(); }

private:
    static QAbstractButton* ButtonNamed(QWidget* dialog, std::initializer_list<const char*> names)
    {
        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
            if (!button->isVisible() || !button->isEnabled())
                continue;
            const std::string text = Plain(button->text());
            for (const char* name : names)
                if (text == name)
                    return button;
        }
        return nullptr;
    }

    void Poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == frame_)
            return;
        int& times = answered_[modal];
        ++times;
        if (std::getenv("SCORVANE_ACTIONS_TRACE"))
            std::fprintf(stderr, "  answering %s \"%s\" (%d)\n", modal->metaObject()->className(),
                         modal->windowTitle().toStdString().c_str(), times);
        if (times > 3) {
            // Answered and still there: what it refuses to take, Cancel
            // ends; never left waiting.
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            QAbstractButton* button = nullptr;
            switch (answer) {
            case Answer::Default: button = box->defaultButton(); break;
            case Answer::OK: button = box->button(QMessageBox::Ok); break;
            case Answer::Yes: button = box->button(QMessageBox::Yes); break;
            case Answer::No: button = box->button(QMessageBox::No); break;
            case Answer::Cancel: button = box->button(QMessageBox::Cancel); break;
            }
            if (!button)
                button = box->defaultButton();
            if (!button)
                button = box->escapeButton();
            if (button)
                button->click();
            else
                box->close();
            return;
        }
        auto* dialog = qobject_cast<QDialog*>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        // Files, printers and pages are the machine's: never chosen.
        const std::string cls = modal->metaObject()->className();
        const bool machine = qobject_cast<QFileDialog*>(modal) || cls.find("Print") != std::string::npos ||
                             cls.find("PageSetup") != std::string::npos;
        if (machine || answer == Answer::Cancel || answer == Answer::No) {
            if (QAbstractButton* cancel = machine ? nullptr : ButtonNamed(dialog, {"Cancel", "Close", "No"}))
                cancel->click();
            else
                dialog->reject();
            return;
        }
        // OK with the defaults: the dialog's own OK button, so that what it
        // does on OK is done.
        QAbstractButton* ok = ButtonNamed(dialog, {"OK", "Ok", "Yes", "Finish", "Done"});
        if (ok) {
            ok->click();
            return;
        }
        // A dialog without an OK button is a picker (the symbols, the
        // shapes): the user clicks in the middle of its picture; picked
        // nothing, it is cancelled the next time round.
        if (times > 1) {
            dialog->reject();
            return;
        }
        QWidget* picture = nullptr;
        for (QWidget* child : dialog->findChildren<QWidget*>()) {
            if (!child->isVisible() || qobject_cast<QAbstractButton*>(child) || !child->findChildren<QWidget*>().isEmpty())
                continue;
            if (!picture || child->width() * child->height() > picture->width() * picture->height())
                picture = child;
        }
        if (!picture) {
            dialog->reject();
            return;
        }
        const QPoint centre = picture->rect().center();
        QTest::mouseClick(picture, Qt::LeftButton, Qt::NoModifier, centre);
    }

    QWidget* frame_;
    QTimer timer_;
    std::map<QWidget*, int> answered_;
};

} // namespace

std::vector<std::string> StartScores()
{
    std::vector<std::string> starts{"new"};
    std::vector<std::string> names;
    FrameSettings settings;
    settings.TemplatesOn = true;
    ListTemplates(settings);
    for (const std::string& line : settings.TemplateList)
        names.push_back("template:" + TemplateLineDescription(line));
    const fs::path data = SourceFolder() / "tests" / "data";
    for (const auto& entry : fs::recursive_directory_iterator(data))
        if (entry.is_regular_file() && entry.path().extension() == ".scv")
            names.push_back(fs::relative(entry.path(), SourceFolder()).string());
    std::sort(names.begin(), names.end());
    starts.insert(starts.end(), names.begin(), names.end());
    return starts;
}

struct ActionPlayer::Window {
    FrameSettings settings;
    AnsweringBoxes boxes;
    QtTextMetrics metrics;
    fs::path folder;
    QPointer<QMainWindow> frame;
    QPointer<TMDIChild> window;
    std::unique_ptr<DialogAnswerer> answerer;
    // The score as saved when nothing was last in hand and the undo count
    // then, and the texts the undo steps must give back, by the undo count
    // they return to. An object in hand stands in its stave until it is
    // placed or dropped: the actions from one such moment to the next are
    // taken as one.
    std::vector<std::string> settled;
    int settledUndoCount = 0;
    // The whole saved text then: what Save, which waits for the object in
    // hand, would write.
    std::vector<std::string> settledLines;
    std::map<int, std::vector<std::string>> undoTargets;
    std::string lastCommand;

    ~Window()
    {
        answerer.reset();
        if (window) {
            window->SetModified(false);
            delete window.data();
        }
        delete frame.data();
        SetScoreWindowHooks({});
        RemoveQtGuiHooks();
        SetTextMetrics(nullptr);
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    QWidget* Viewport() const { return window->Pointer() ? static_cast<ScorePageArea*>(window->Pointer())->ScrollBox()->viewport() : nullptr; }
};

ActionPlayer::ActionPlayer(const std::string& start, Watchdog* watchdog) : w_(std::make_unique<Window>()), watchdog_(watchdog)
{
    if (watchdog_)
        watchdog_->BeginStretch("opening " + start);
    Window& w = *w_;
    InstallStaveDrawers();
    InstallNoteDrawers();
    InstallChordLayout();
    InstallSymbolPalette();
    InstallShapesWindow();
    // Keys, buttons and events asked of the window system as the program
    // asks them; no printer driver: the machine has no printer.
    InstallQtGuiHooks(nullptr);
    SetTextMetrics(&w.metrics);
    SetScoreWindowHooks({});
    // The page and stave size of a new score, as the program's settings
    // give them on a first start.
    w.settings.DefaultPageRecord = small_score::A4Page();
    w.settings.DefaultStaveSize = 0.27;
    w.settings.UserLevel = 2;
    w.boxes.SetWarnOnceOptions(&w.settings);
    w.folder = fs::path(platform::DataFolder()) / "actions";
    fs::create_directories(w.folder);

    w.frame = new QMainWindow;
    w.frame->setCentralWidget(new QWidget);
    w.frame->resize(1000, 800);
    w.frame->show();
    w.answerer = std::make_unique<DialogAnswerer>(w.frame.data());

    const bool newScore = start == "new" || start.rfind("template:", 0) == 0;
    if (newScore) {
        int index = -1;
        ScoreWindowHooks hooks;
        if (start != "new") {
            w.settings.TemplatesOn = true;
            ListTemplates(w.settings);
            for (std::size_t i = 0; i < w.settings.TemplateList.size(); ++i)
                if (TemplateLineDescription(w.settings.TemplateList[i]) == start.substr(9))
                    index = int(i);
            if (index < 0)
                openFault_ = Fault{"open", "no template " + start.substr(9)};
            hooks.chooseTemplate = [index](const CommandContext&) { return index; };
        }
        SetScoreWindowHooks(hooks);
        w.window = OpenScoreWindow(w.frame, w.settings, "", "NoName1", {.newScore = true});
    } else {
        const fs::path file = w.folder / fs::path(start).filename();
        std::error_code ec;
        fs::copy_file(SourceFolder() / start, file, fs::copy_options::overwrite_existing, ec);
        w.window = OpenScoreWindow(w.frame, w.settings, file.string(), file.string(), {});
    }
    w.frame->activateWindow();
    if (!QTest::qWaitForWindowActive(w.frame, 60000))
        openFault_ = Fault{"open", "the frame never became the active window"};
    for (int waited = 0; waited < 60000 && w.window && !w.window->Loaded(); waited += 10)
        QTest::qWait(10);
    SetScoreWindowHooks({});
    if (!w.window || !w.window->Loaded() || (!newScore && !w.window->LoadSucceeded())) {
        if (!openFault_)
            openFault_ = Fault{"open", "the start score " + start + " did not open" +
                                           (!w.window ? " (its window closed)" : !w.window->Loaded() ? " (never loaded)" : "")};
        for (const std::string& text : w.boxes.texts())
            openFault_->message += "\n  it said: " + text;
        if (watchdog_)
            watchdog_->End();
        return;
    }
    w.window->SetEditUnlocked(true);
    w.window->ChangeSettings().HintShowCounts = {0, 0};
    w.window->setFocus();
    QCoreApplication::processEvents();
    w.boxes.clear();
    w.settledLines = SavedLines(w.window->EditedScore(), w.window->Settings());
    w.settled = UndoComparable(w.settledLines);
    w.settledUndoCount = UndoCount;
    if (std::getenv("SCORVANE_ACTIONS_CHECK_START"))
        if (auto fault = Check())
            openFault_ = Fault{"start " + fault->kind, fault->message};

    ScoreCommands& commands = w.window->Commands();
    for (const std::string& name : commands.Names()) {
        const ScoreCommand* command = commands.Find(name);
        const QAction* action = commands.Action(name);
        if (!command || command->menu.isEmpty() || !action || !action->isVisible() || CommandsNotGiven.count(name))
            continue;
        menuItems_.push_back({Plain(command->menu), Plain(command->caption)});
    }
    if (watchdog_)
        watchdog_->End();
}

ActionPlayer::~ActionPlayer() = default;

QSize ActionPlayer::ViewSize() const
{
    QWidget* viewport = w_->window ? w_->Viewport() : nullptr;
    return viewport ? viewport->size() : QSize(800, 600);
}

std::vector<QPoint> ActionPlayer::ObjectPoints() const
{
    std::vector<QPoint> points;
    if (!w_->window)
        return points;
    QWidget* viewport = w_->Viewport();
    QWidget* image = w_->window->Pointer()->MainImage();
    const Score& score = w_->window->EditedScore();
    const int page = w_->window->Session().CurrentPage();
    for (int s = 1; s <= score.NStaves; ++s) {
        const TStave& stave = score.Stave(s);
        if (stave.pagen != page)
            continue;
        for (int i = 1; i <= stave.nobj; ++i) {
            const TScoreObject& o = stave.objects[i];
            const int x = o.typ == otNote && !o.note.rest ? o.note.headX : o.x;
            const QPoint p = viewport->mapFromGlobal(image->mapToGlobal(QPoint(x, o.y)));
            if (viewport->rect().contains(p))
                points.push_back(p);
        }
    }
    return points;
}

namespace {

// A mouse event as the window system gives it: the screen's pointer moved
// there first, then the event to the widget under the point.
void SendMouse(QWidget* viewport, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods)
{
    QWidget* target = viewport->childAt(at);
    if (!target)
        target = viewport;
    const QPoint local = target->mapFrom(viewport, at);
    const QPoint global = target->mapToGlobal(local);
    QCursor::setPos(global);
    QMouseEvent event(type, QPointF(local), QPointF(global), button, buttons, mods);
    QApplication::sendEvent(target, &event);
}

void Settle()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

// Windows the action left open beside the frame (play, help, palettes,
// reports) are closed, as a user closes them before going on.
void CloseOtherWindows(QWidget* frame)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == frame || !top->isVisible() || top->windowType() == Qt::ToolTip || top->windowType() == Qt::Popup)
            continue;
        if (qobject_cast<QDialog*>(top) || top->windowType() == Qt::Window || top->windowType() == Qt::Dialog ||
            top->windowType() == Qt::Tool)
            top->close();
    }
    Settle();
}

} // namespace

std::optional<Fault> ActionPlayer::Play(UserAction& action)
{
    Window& w = *w_;
    if (!w.window)
        return Fault{"closed", "the score window is gone"};
    if (watchdog_)
        watchdog_->Begin(ActionText(action));
    w.boxes.answer = action.answer;
    w.answerer->answer = action.answer;
    w.answerer->Reset();
    w.boxes.Reset();
    w.lastCommand.clear();
    QWidget* viewport = w.Viewport();
    const QPoint at(action.x, action.y);
    switch (action.kind) {
    case ActionKind::Key: {
        QWidget* target = QApplication::focusWidget();
        if (!target || (target != w.window && !w.window->isAncestorOf(target)))
            target = w.window;
        const int mods = action.key & int(Qt::KeyboardModifierMask);
        QTest::keyClick(target, Qt::Key(action.key & ~int(Qt::KeyboardModifierMask)), Qt::KeyboardModifiers(mods));
        break;
    }
    case ActionKind::Move: SendMouse(viewport, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier); break;
    case ActionKind::Click:
    case ActionKind::ShiftClick: {
        const auto mods = action.kind == ActionKind::ShiftClick ? Qt::ShiftModifier : Qt::NoModifier;
        SendMouse(viewport, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, mods);
        if (!w.window)
            break;
        SendMouse(viewport, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, mods);
        if (!w.window)
            break;
        SendMouse(viewport, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, mods);
        break;
    }
    case ActionKind::Drag: {
        const QPoint to(action.x2, action.y2);
        SendMouse(viewport, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        SendMouse(viewport, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        for (int step = 1; step <= 4 && w.window; ++step)
            SendMouse(viewport, QEvent::MouseMove, at + (to - at) * step / 4, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        if (w.window)
            SendMouse(viewport, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        break;
    }
    case ActionKind::RightClick: {
        SendMouse(viewport, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        SendMouse(viewport, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        if (w.window)
            SendMouse(viewport, QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
        Settle();
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            break;
        std::vector<QAction*> items;
        for (QAction* item : menu->actions())
            if (item->isVisible() && item->isEnabled() && !item->isSeparator() && !item->menu())
                items.push_back(item);
        QAction* chosen = nullptr;
        if (!action.caption.empty()) {
            for (QAction* item : items)
                if (Plain(item->text()) == action.caption)
                    chosen = item;
        } else if (!items.empty()) {
            chosen = items[action.pick % items.size()];
            action.caption = Plain(chosen->text());
        }
        menu->close();
        if (chosen)
            chosen->trigger();
        break;
    }
    case ActionKind::Menu: {
        ScoreCommands& commands = w.window->Commands();
        for (const std::string& name : commands.Names()) {
            const ScoreCommand* command = commands.Find(name);
            if (!command || Plain(command->menu) != action.menu || Plain(command->caption) != action.caption ||
                CommandsNotGiven.count(name))
                continue;
            w.window->UpdateActionStates();
            QAction* item = commands.Action(name);
            // A greyed item is not there to click.
            if (item && item->isVisible() && item->isEnabled()) {
                w.lastCommand = name;
                item->trigger();
            }
            break;
        }
        break;
    }
    }
    Settle();
    if (QMenu* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
        popup->close();
    if (w.frame)
        CloseOtherWindows(w.frame);
    if (watchdog_)
        watchdog_->End();
    if (!w.window)
        return Fault{"closed", "the action closed the score window"};
    w.boxes.clear();

    if (watchdog_)
        watchdog_->BeginStretch("checks after " + ActionText(action));
    std::optional<Fault> fault;
    if (std::getenv("SCORVANE_ACTIONS_TRACE")) {
        std::string objects;
        for (int s = 1; s <= w.window->EditedScore().NStaves; ++s)
            objects += " " + std::to_string(w.window->EditedScore().Stave(s).nobj);
        std::fprintf(stderr, "%-40s in hand %d, mode %d, undo %d, objects%s\n", ActionText(action).c_str(),
                     int(PlacingNow(w.window->Session(), w.window->Edit())), int(w.window->Session().EditMode), UndoCount,
                     objects.c_str());
        if (std::string(std::getenv("SCORVANE_ACTIONS_TRACE")) == "2")
            for (const std::string& line : UndoComparable(SavedLines(w.window->EditedScore(), w.window->Settings())))
                if (line.find("Object") != std::string::npos)
                    std::fprintf(stderr, "    %s\n", line.c_str());
    }
    // With an object in hand the stave holds it unfinished: the rules hold
    // once it is placed or dropped.
    const bool settled = !PlacingNow(w.window->Session(), w.window->Edit());
    if (settled) {
        w.settledLines = SavedLines(w.window->EditedScore(), w.window->Settings());
        std::vector<std::string> after = UndoComparable(w.settledLines);
        const int undoBefore = w.settledUndoCount;
        const int undoAfter = UndoCount;
        if (undoAfter > undoBefore) {
            // The steps back to here must give this score back.
            for (auto it = w.undoTargets.lower_bound(undoBefore); it != w.undoTargets.end();)
                it = w.undoTargets.erase(it);
            w.undoTargets[undoBefore] = w.settled;
        } else if (undoAfter < undoBefore) {
            const auto target = w.undoTargets.find(undoAfter);
            if (target != w.undoTargets.end() && target->second != after)
                fault = Fault{"undo", "Ctrl+Z did not give back the score as it was: " + FirstDifference(target->second, after)};
            for (auto it = w.undoTargets.lower_bound(undoAfter); it != w.undoTargets.end();)
                it = w.undoTargets.erase(it);
        } else if (after != w.settled) {
            if (w.lastCommand.empty() || !NotUndoable.count(w.lastCommand))
                fault = Fault{"undo-step", "the score changed and no undo step was left: " + FirstDifference(w.settled, after)};
            // The steps taken before it no longer give back what they took.
            w.undoTargets.clear();
        }
        w.settled = std::move(after);
        w.settledUndoCount = undoAfter;
    }
    if (!fault && settled)
        fault = Check();
    if (watchdog_)
        watchdog_->End();
    return fault;
}

bool ActionPlayer::SaveScore(const std::string& file)
{
    if (!w_->window)
        return false;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << EncodeScoreLines(w_->settledLines, 0x5a);
    return bool(out);
}

std::optional<Fault> ActionPlayer::Check()
{
    Window& w = *w_;
    Score& score = w.window->EditedScore();
    // Links of every stave.
    for (int s = 1; s <= score.NStaves; ++s) {
        const TStave& stave = score.Stave(s);
        const std::string where = "stave " + std::to_string(s) + " object ";
        auto valid = [&stave](int j, std::uint8_t type) {
            return j >= 1 && j <= stave.nobj && stave.objects[j].typ == type;
        };
        for (int i = 1; i <= stave.nobj; ++i) {
            const TScoreObject& o = stave.objects[i];
            const std::string at = where + std::to_string(i);
            if (o.typ == otNote) {
                const TNoteData& n = o.note;
                // A beam partner on the stave above or below is that stave's.
                auto partner = [&score, s](bool above, bool below, int j) -> const TScoreObject* {
                    const int t = above ? s - 1 : below ? s + 1 : s;
                    if (t < 1 || t > score.NStaves || j < 1 || j > score.Stave(t).nobj || score.Stave(t).objects[j].typ != otNote)
                        return nullptr;
                    return &score.Stave(t).objects[j];
                };
                if (n.b_rt != NoLink && !n.boup && !n.bodn) {
                    const TScoreObject* next = partner(false, false, n.b_rt);
                    if (!next || next->note.b_lf != i)
                        return Fault{"links", at + " beams on to object " + std::to_string(n.b_rt) + ", which does not beam back to it"};
                }
                if (n.b_rt != NoLink && !partner(n.boup, n.bodn, n.b_rt))
                    return Fault{"links", at + " beams on to object " + std::to_string(n.b_rt) + " of the stave beside, which is no note"};
                if (n.b_lf != NoLink && !n.b_bup && !n.b_bdn) {
                    const TScoreObject* back = partner(false, false, n.b_lf);
                    if (!back || back->note.b_rt != i)
                        return Fault{"links", at + " beams back to object " + std::to_string(n.b_lf) + ", which does not beam on to it"};
                }
                if (n.b_lf != NoLink && !partner(n.b_bup, n.b_bdn, n.b_lf))
                    return Fault{"links", at + " beams back to object " + std::to_string(n.b_lf) + " of the stave beside, which is no note"};
                if (n.t_rt != NoLink && n.t_rt != CrossSystemTie && !valid(n.t_rt, otNote))
                    return Fault{"links", at + " ties on to object " + std::to_string(n.t_rt) + ", which is no note"};
                if (n.t_lf != NoLink && n.t_lf != CrossSystemTie && !valid(n.t_lf, otNote))
                    return Fault{"links", at + " ties back to object " + std::to_string(n.t_lf) + ", which is no note"};
            } else if (o.typ == otCurve) {
                if (o.curve.c_rt != NoLink && (!valid(o.curve.c_rt, otCurve) || stave.objects[o.curve.c_rt].curve.c_lf != i))
                    return Fault{"links", at + " is a curve point whose next point " + std::to_string(o.curve.c_rt) + " does not lead back to it"};
            }
        }
    }
    // Every stave's objects stand in the order the program walks them in,
    // as packing leaves them: by x, each kind's lead before it (an
    // accidental before its note, an octave mark before its passage), and
    // of the objects of one key the kinds packed first (accidentals) first.
    // The others of one key (the notes of a chord, a clef and the note at
    // its x) are found by x, in any order. The page-level stave's headers,
    // footers and page texts stand where the page puts them and are walked
    // in no order.
    for (int s = 1; s <= score.NStaves; ++s) {
        const TStave& stave = score.Stave(s);
        for (int i = 1; i < stave.nobj; ++i) {
            const TScoreObject& a = stave.objects[i];
            const TScoreObject& b = stave.objects[i + 1];
            const std::int32_t ka = SortKey(a), kb = SortKey(b);
            if (kb < ka || (kb == ka && ObjectKind(b.typ).packedFirst && !ObjectKind(a.typ).packedFirst))
                return Fault{"x-order", "stave " + std::to_string(s) + " object " + std::to_string(i) + " (" +
                                            ObjectKind(a.typ).name + " at x " + std::to_string(a.x) + ", y " + std::to_string(a.y) +
                                            ") stands before object " + std::to_string(i + 1) + " (" + ObjectKind(b.typ).name +
                                            " at x " + std::to_string(b.x) + ", y " + std::to_string(b.y) + ")"};
        }
    }
    // Bar numbers of each system's top stave run in order.
    int lastNumber = -1;
    for (int s = 1; s <= score.NStaves; ++s) {
        if (s > 1 && score.Stave(s - 1).join)
            continue;   // not the top stave of its system
        const TStave& stave = score.Stave(s);
        for (int i = 1; i <= stave.nobj; ++i) {
            const TScoreObject& o = stave.objects[i];
            if (o.typ != otBarline)
                continue;
            if (o.barline.fbn == 0 && lastNumber >= 0 && o.barline.bn < lastNumber)
                return Fault{"bar-numbers", "stave " + std::to_string(s) + " object " + std::to_string(i) + ": bar number " +
                                                std::to_string(o.barline.bn) + " after " + std::to_string(lastNumber)};
            lastNumber = o.barline.bn;
        }
    }
    // Saved and loaded, the same score.
    const std::vector<std::string> lines = SavedLines(score, w.window->Settings());
    const fs::path file = w.folder / "round_trip.scv";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << EncodeScoreLines(lines, 0x5a);
    }
    Score loaded;
    const ScoreReadResult read = ReadScoreFile(file.string(), loaded, w.window->Settings());
    if (read.code != ScoreReadCode::Read)
        return Fault{"round-trip", "the score saved did not load again"};
    const std::vector<std::string> again = SavedLines(loaded, w.window->Settings());
    if (again != lines)
        return Fault{"round-trip", "saved and loaded, the score differs: " + FirstDifference(lines, again)};
    // The numbers drawn are those the numbering gives the score as it
    // stands (numbered again, a copy of it keeps every number).
    if (auto fault = NumbersAsNumbered(score, loaded))
        return fault;
    return std::nullopt;
}
