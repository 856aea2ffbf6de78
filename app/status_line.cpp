// The frame's status line (the current stave's place, the block target, the
// mode panel), the user's competence level with its User menu, and the
// tutorial pane that opens below the status line.

#include "app/main_form.h"

#include "model/block_state.h"
#include "model/program_settings.h"
#include "model/score.h"
#include "model/selection.h"
#include "platform/paths.h"
#include "window/edit_state.h"
#include "window/gui/command_context.h"
#include "window/gui/text_tool_bar.h"
#include "window/placing.h"
#include "window/status_texts.h"
#include "window/text_entry.h"

#include <QAction>
#include <QAbstractTextDocumentLayout>
#include <QActionGroup>
#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QRubberBand>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <memory>

namespace {
namespace status_line_detail {

// Keeps the status line's labels in step with the open score window, applies the user's competence
// level, and opens, sizes and scrolls the tutorial pane. PrepareTutorialPane has to run before the
// pane is used: it moves the existing status line into a dock above the text browser and installs
// the event filters that feed StatusLineMouse. Whether the pane is open is not stored anywhere;
// TutorialHeight() > 0 is the test, and the buttons, cursors and scrolling follow it. The level
// and the reading position live in settings_, where the menu, the tooltip filter and the scrolling
// code share them.
constexpr std::array<const char*, 4> LevelCaptions = {
    "Set User Competence Level &1 - Beginner", "Set User Competence Level &2 - Standard",
    "Set User Competence Level &3 - Advanced", "Set User Competence Level &4 - Without tooltips"};
constexpr const char* TutorialCaption = "Run T&utorial";
// TutorialCaption only names the item when the menu is built; from the first click on,
// TutorialClick switches between these two.
constexpr const char* TutorialClosedCaption = "Tutorial";
constexpr const char* TutorialOpenCaption = "Close tutorial";
constexpr int SmallestTutorial = 100;
// Ten steps 50 ms apart make one press of Up or Down last about half a second.
constexpr int ScrollSteps = 10;
constexpr int ScrollStepMs = 50;

// BuildUserMenus gives the items these names, and findChild looks them up again when the marks are
// set, so both sides must build the name here; level 2 gives "CompetenceLevel2".
QString LevelActionName(int level) { return "CompetenceLevel" + QString::number(level); }

// The frame's style: no resizing handle between the page and the status
// line, which is itself the handle of the tutorial pane below it.
class FrameStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_DockWidgetSeparatorExtent)
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace status_line_detail
} // namespace

// Screen y grows downwards, so releasing above the press makes the pane taller: height 200,
// pressed at 700 and released at 650, gives 250. The cap of two thirds is applied first and the
// minimum last, so the minimum wins in a low frame: a client height of 120 caps at 80, yet the
// result is 100.
int TutorialDragHeight(int height, int pressY, int releaseY, int clientHeight)
{
    const int wanted = height + (pressY - releaseY);
    return std::max(status_line_detail::SmallestTutorial, std::min(wanted, clientHeight * 2 / 3));
}

// ---------------------------------------------------------------------------
// The status texts

void TMainForm::ShowStaveInfo()
{
    const std::optional<CommandContext> window = WindowContext();
    if (!window)
        return;
    const EditSession& session = window->session;
    const std::optional<std::string> text = StaveInfoText(window->score, session.CurStave, session.EditMode);
    // With no text for this stave the label keeps what it shows, and the actions are not refreshed
    // either.
    if (!text)
        return;
    QFont font = labInfo_->font();
    // ShowCopyTarget leaves the label italic, so the plain font has to be put back here.
    font.setItalic(false);
    font.setBold(false);
    labInfo_->setFont(font);
    labInfo_->setText(QString::fromStdString(*text));
    UpdateChildActions();
}

void TMainForm::ShowCopyTarget()
{
    const std::optional<CommandContext> window = WindowContext();
    if (!window)
        return;
    QFont font = labInfo_->font();
    // Italics set the block target apart from the stave's place; they stay until ShowStaveInfo
    // next writes the label.
    font.setItalic(true);
    labInfo_->setFont(font);
    labInfo_->setText(QString::fromStdString(CopyTargetText(window->score, window->session.TargetFirstStave)));
}

void TMainForm::ShowModeText()
{
    const std::optional<CommandContext> window = WindowContext();
    if (!window)
        return;
    const EditSession& session = window->session;
    const TTextEntry& typing = window->view.Edit().text;
    // Lyrics are tested first, so they win should both flags be set.
    const TextSubMode text = typing.lyrics   ? TextSubMode::lyrics
                             : typing.chords ? TextSubMode::chordNames
                                             : TextSubMode::plain;
    const QString mode = QString::fromStdString(ModeText(session.EditMode, NoteDefaults, session.SelectionCount, text, settings_.Terminology));
    defaults_->setText(mode);
    // The text tool bar repeats it while text is typed.
    if (QLabel* label = session.EditMode == emText ? TextModeLabel(*window) : nullptr)
        label->setText(mode);
}

// Switching off restores only the font and alignment. The flashed text stays in the panel until
// ShowModeText writes it again.
void TMainForm::SetStatusFlash(const std::string& text, bool on)
{
    QFont font = defaults_->font();
    font.setBold(on);
    defaults_->setFont(font);
    defaults_->setAlignment(on ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    if (on)
        defaults_->setText(QString::fromStdString(text));
}

void TMainForm::ShowStatusMessage(const std::string& text)
{
    // The text is also kept in a member, because the status bar drops its own copy when another
    // message replaces it. Shown without a timeout, it stands until replaced or cleared.
    standingMessage_ = QString::fromStdString(text);
    if (text.empty())
        statusLine_->clearMessage();
    else
        statusLine_->showMessage(QString::fromStdString(text));
}

void TMainForm::UpdateChildActions()
{
    if (const std::optional<CommandContext> window = WindowContext())
        window->view.UpdateActionStates();
}

// ---------------------------------------------------------------------------
// User levels

void TMainForm::BuildUserMenus()
{
    using namespace status_line_detail;
    QMenu* user = menuBar()->addMenu("&User");
    user->setObjectName("User1");
    // An action group is exclusive by default, so checking one level unchecks the others.
    auto* levels = new QActionGroup(this);
    for (int level = 1; level <= 4; ++level) {
        auto* item = new QAction(LevelCaptions[std::size_t(level - 1)], this);
        item->setObjectName(LevelActionName(level));
        item->setCheckable(true);
        levels->addAction(item);
        connect(item, &QAction::triggered, this, [this, level] { CompetenceLevelClick(level); });
        user->addAction(item);
    }
    QMenu* help = menuBar()->addMenu("&Help");
    help->setObjectName("Help1");
    tutorialItem_ = AddFrameAction("Tutorial", TutorialCaption, "Alt+F1", &TMainForm::TutorialClick);
    help->addAction(tutorialItem_);
    addAction(tutorialItem_);
    // Clicking these menus with the mouse leaves the next key to be
    // swallowed; opened from the keyboard they swallow none.
    for (QMenu* menu : {user, help})
        connect(menu, &QMenu::aboutToShow, this, [this] {
            // A menu opened by a click is about to show while the button is still down, which is
            // what tells it from one opened by key.
            if (QGuiApplication::mouseButtons() != Qt::NoButton)
                settings_.MenuClickedFlag = true;
        });
}

// Handles Esc only in menus hanging directly from the menu bar; in a submenu the key takes its
// normal course and closes just that submenu.
bool TMainForm::LeaveMenuWithEsc(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
        return false;
    auto* menu = qobject_cast<QMenu*>(watched);
    if (!menu || !menuBar()->actions().contains(menu->menuAction()))
        return false;
    // Left to itself the bar would keep the keys after the menu closed,
    // waiting for an arrow or a second Esc: what the user typed next would
    // open other menus instead of reaching the score.
    menu->close();
    if (menuBar()->hasFocus()) {
        // The bar gives up the keys on an Esc of its own. This event passes through eventFilter
        // again, but the bar is not a QMenu, so it is not caught a second time.
        QKeyEvent leave(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(menuBar(), &leave);
    }
    return true;
}

void TMainForm::CompetenceLevelClick(int level)
{
    settings_.UserLevel = std::uint8_t(std::clamp(level, 1, 4));
    ApplyUserLevel();
}

// Sets only the check marks, and leaves them alone while the frame closes or a stave is being
// edited. ApplyUserLevel sets them regardless and also passes the level on to the window.
void TMainForm::UpdateMenuItems()
{
    const std::optional<CommandContext> window = WindowContext();
    if (closingFlag_ || (window && window->session.EditMode == emStaveEdit))
        return;
    for (int level = 1; level <= 4; ++level)
        if (QAction* item = findChild<QAction*>(status_line_detail::LevelActionName(level)))
            item->setChecked(settings_.UserLevel == level);
}

void TMainForm::ApplyUserLevel()
{
    for (int level = 1; level <= 4; ++level)
        if (QAction* item = findChild<QAction*>(status_line_detail::LevelActionName(level)))
            item->setChecked(settings_.UserLevel == level);
    ApplyUserLevelToWindow();
}

// Installed on the application as well as on the status line, so it sees the events of every
// widget. An event the status line does not use can pass here twice; a handled one stops at the
// first pass.
bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    // Level 4 is the level without tooltips, anywhere in the program.
    if (event->type() == QEvent::ToolTip && settings_.UserLevel >= 4)
        return true;
    if (watched == statusLine_ && StatusLineMouse(event))
        return true;
    if (LeaveMenuWithEsc(watched, event))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// The tutorial pane

void TMainForm::PrepareTutorialPane()
{
    // The status line stands right on top of the pane, so that dragging it
    // up or down makes the pane taller or shorter (a frame's own status
    // bar would stay at its foot, below the pane).
    auto* style = new status_line_detail::FrameStyle;
    // setStyle does not take ownership, so the frame is made the parent that deletes the style.
    style->setParent(this);
    setStyle(style);
    tutorialDock_ = new QDockWidget(this);
    tutorialDock_->setObjectName("Panel1");
    tutorialDock_->setFeatures(QDockWidget::NoDockWidgetFeatures);
    // An empty widget as title bar removes the dock's own caption strip.
    tutorialDock_->setTitleBarWidget(new QWidget(tutorialDock_));
    auto* foot = new QWidget(tutorialDock_);
    auto* layout = new QVBoxLayout(foot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    rttutor_ = new QTextBrowser(foot);
    rttutor_->setObjectName("rttutor");
    rttutor_->setReadOnly(true);
    rttutor_->setOpenLinks(false);
    rttutor_->document()->setDocumentMargin(0);
    // Hidden is the closed state that TutorialHeight tests for.
    rttutor_->hide();
    layout->addWidget(statusLine_);
    layout->addWidget(rttutor_);
    tutorialDock_->setWidget(foot);
    addDockWidget(Qt::BottomDockWidgetArea, tutorialDock_);

    const std::array<std::pair<const char*, const char*>, 4> buttons = {
        std::pair{"sbtoptut", "Top"}, {"sbstup", "Up"}, {"sbstdn", "Down"}, {"sbclosetut", "Close tutorial"}};
    // Matched to the buttons by index, so the two arrays must keep the same order.
    const std::array<void (TMainForm::*)(), 4> clicks = {&TMainForm::sbtoptutClick, &TMainForm::sbstupClick,
                                                          &TMainForm::sbstdnClick, &TMainForm::TutorialClick};
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(buttons[i].first);
        button->setText(buttons[i].second);
        button->setAutoRaise(true);
        // The status line gets a split cursor while the pane is open, and its children would
        // inherit it without one of their own.
        button->setCursor(Qt::ArrowCursor);
        const auto click = clicks[i];
        connect(button, &QToolButton::clicked, this, [this, click] { (this->*click)(); });
        statusLine_->addPermanentWidget(button);
        button->hide();
        tutorialButtons_.push_back(button);
    }
    splitterBar_ = new QRubberBand(QRubberBand::Line, this);
    splitterBar_->hide();
    statusLine_->installEventFilter(this);
    // The application-wide filter is needed for tooltips and for Esc in menus, which go to other
    // widgets than the status line.
    qApp->installEventFilter(this);
}

void TMainForm::LoadTutorialText()
{
    const bool american = settings_.Terminology == 1;
    QFile file(QString::fromStdString(platform::ResourceFolder()) + "/TUTORIAL/"
               + (american ? "TutorialUS.html" : "TutorialUK.html"));
    if (file.open(QIODevice::ReadOnly))
        rttutor_->setHtml(QString::fromUtf8(file.readAll()));
    else
        rttutor_->clear();
}

int TMainForm::TutorialHeight() const
{
    // isHidden asks whether the pane itself was hidden, so an open pane still counts while the
    // frame is not on screen. Before the pane is built the height is 0.
    return rttutor_ && !rttutor_->isHidden() ? rttutor_->height() : 0;
}

// Zero closes the pane, a negative height is ignored, and any other height is fixed so that the
// layout cannot stretch it. The buttons, cursor and caption are left to the caller.
void TMainForm::SetTutorialHeight(int height)
{
    if (height < 0)
        return;
    if (height == 0) {
        rttutor_->hide();
        return;
    }
    rttutor_->setFixedHeight(height);
    rttutor_->show();
}

void TMainForm::PlaceTutorialButtons()
{
    const bool open = TutorialHeight() > 0;
    for (QToolButton* button : tutorialButtons_)
        button->setVisible(open);
}

void TMainForm::TutorialClick()
{
    using namespace status_line_detail;
    const int clientHeight = centralWidget() ? centralWidget()->height() + TutorialHeight() : height();
    if (TutorialHeight() > 0) {
        // Remembered before hiding, since the height reads 0 afterwards; the next opening uses it
        // again.
        tutorialTag_ = TutorialHeight();
        SetTutorialHeight(0);
    } else {
        // The first opening takes half the client height: 600 gives 300, while 150 gives the
        // minimum of 100.
        SetTutorialHeight(tutorialTag_ > 0 ? tutorialTag_ : std::max(clientHeight / 2, SmallestTutorial));
    }
    const bool open = TutorialHeight() > 0;
    tutorialItem_->setText(open ? TutorialOpenCaption : TutorialClosedCaption);
    PlaceTutorialButtons();
    const Qt::CursorShape cursor = open ? Qt::SplitVCursor : Qt::ArrowCursor;
    statusLine_->setCursor(cursor);
    defaults_->setCursor(cursor);

    // Any use of the command, closing included, moves a beginner up to level 2.
    if (settings_.UserLevel == 1)
        CompetenceLevelClick(2);
    settings_.TutorialOpened = true;
    SetWindowHintsActive(false);
    // Must follow the opening, as GotoTutorialLine does nothing while the pane is closed.
    if (open)
        GotoTutorialLine(settings_.tutorialBookmark);
}

int TMainForm::FirstVisibleTutorialLine() const
{
    // A line here is a text block, that is a paragraph, not a wrapped line on screen.
    return rttutor_->cursorForPosition(QPoint(0, 0)).block().blockNumber();
}

void TMainForm::GotoTutorialLine(int line)
{
    if (TutorialHeight() == 0)
        return;
    QTextDocument* document = rttutor_->document();
    // A bookmark past the end goes to the last block: with 40 blocks, 55 becomes 39. An empty
    // count gives 0.
    line = std::clamp(line, 0, std::max(0, document->blockCount() - 1));
    const QTextBlock block = document->findBlockByNumber(line);
    const int top = int(document->documentLayout()->blockBoundingRect(block).top());
    rttutor_->verticalScrollBar()->setValue(top);
    settings_.tutorialBookmark = line;
}

void TMainForm::ScrollTutorialBy(int steps)
{
    using namespace status_line_detail;
    if (TutorialHeight() == 0)
        return;
    // Ten small steps, so the eye can follow the text.
    auto remaining = std::make_shared<int>(ScrollSteps);
    auto* timer = new QTimer(this);
    timer->setInterval(ScrollStepMs);
    connect(timer, &QTimer::timeout, this, [this, timer, remaining, steps] {
        QScrollBar* bar = rttutor_->verticalScrollBar();
        // The sign of steps gives the direction, and the scroll bar itself stops at either end.
        bar->setValue(bar->value() + steps * bar->singleStep());
        if (--*remaining > 0)
            return;
        timer->stop();
        // Deleted later, because this code runs inside the timer's own signal.
        timer->deleteLater();
        settings_.tutorialBookmark = FirstVisibleTutorialLine();
    });
    timer->start();
}

void TMainForm::sbstdnClick() { ScrollTutorialBy(1); }
void TMainForm::sbstupClick() { ScrollTutorialBy(-1); }

void TMainForm::sbtoptutClick()
{
    rttutor_->verticalScrollBar()->setValue(0);
    settings_.tutorialBookmark = 0;
}

// During a drag only the rubber band moves; the pane is resized once, on release. True means the
// event was used and goes no further.
bool TMainForm::StatusLineMouse(QEvent* event)
{
    const bool open = TutorialHeight() > 0;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        if (!open || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        splitterPressY_ = int(static_cast<QMouseEvent*>(event)->globalPosition().y());
        splitterDragging_ = true;
        const QPoint top = rttutor_->mapTo(this, QPoint(0, 0));
        splitterBar_->setGeometry(0, top.y() - 2, width(), 2);
        splitterBar_->show();
        return true;
    }
    case QEvent::MouseMove: {
        if (!splitterDragging_)
            return false;
        const int y = int(static_cast<QMouseEvent*>(event)->globalPosition().y());
        const QPoint top = rttutor_->mapTo(this, QPoint(0, 0));
        // Worked out afresh from the press position, so moves do not add up errors: with the
        // pane's top at 500, pressed at 700 and now at 650, the line stands at 448.
        splitterBar_->move(0, top.y() - 2 + (y - splitterPressY_));
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!splitterDragging_)
            return false;
        splitterDragging_ = false;
        splitterBar_->hide();
        const int y = int(static_cast<QMouseEvent*>(event)->globalPosition().y());
        // The page and the pane share this height, so the two-thirds limit does not shift with the
        // pane's present size.
        const int clientHeight = (centralWidget() ? centralWidget()->height() : 0) + TutorialHeight();
        SetTutorialHeight(TutorialDragHeight(TutorialHeight(), splitterPressY_, y, clientHeight));
        return true;
    }
    default:
        return false;
    }
}
