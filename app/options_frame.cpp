// The frame's side of the options: the Options menu, the options dialog it
// keeps from its first opening to the end of the run, and what the frame
// itself follows after OK.

#include "app/main_form.h"

#include "dialogs/options_dialog.h"
#include "model/program_settings.h"
#include "model/score.h"
#include "platform/memory_status.h"
#include "render/gui/printer_metrics.h"
#include "window/gui/score_commands.h"
#include "window/gui/score_window.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QGuiApplication>
#include <QScreen>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>

// Made on first use rather than with the frame: its pages (the folder tree
// reads the disks) were a third of the program's start.
TOptionForm2& TMainForm::OptionForm(Score& score, EditSession& session)
{
    if (!optionForm_) {
        optionForm_ = new TOptionForm2(score, session, settings_, this);
        optionForm_->SetPrinters(printers_.get(), pageMetrics_.get());
    }
    optionForm_->SetScore(score, session);
    return *optionForm_;
}

void TMainForm::CreateOptionsMenu()
{
    // The frame's User and Help menus stay last.
    auto* options = new QMenu("Opt&ions", menuBar());
    options->setObjectName("FrameOptionsMenu");
    // With a score open the window's Options menu stands in this one's
    // place and offers these items after its own.
    options->setProperty(FrameItemsKeptProperty, true);
    if (auto* user = menuBar()->findChild<QMenu*>("User1"))
        menuBar()->insertMenu(user->menuAction(), options);
    else
        menuBar()->addMenu(options);
    QAction* configure = AddFrameAction("acOptions", "&Configure", "Ctrl+O", &TMainForm::acOptionsExecute);
    options->addAction(configure);
    options->addSeparator();
    options->addAction(AddFrameAction("miResettoFactorydefaults", "&Reset to Factory defaults", {},
                                      &TMainForm::miResettoFactorydefaultsClick));
    options->addAction(AddFrameAction("miEraseallsavedsettings", "Erase all saved settings", {},
                                      &TMainForm::miEraseallsavedsettingsClick));
    options->addAction(AddFrameAction("miReinstatecancelledwarnings", "Reinstate cancelled warnings", {},
                                      &TMainForm::miReinstatecancelledwarningsClick));
    options->addSeparator();
    QAction* zoom = AddFrameAction("miZoom", "&Zoom", "Shift+F3", &TMainForm::miZoomClick);
    options->addAction(zoom);
    // As Other Monitor's below.
    addAction(zoom);
    QAction* other = AddFrameAction("miOtherMonitor", "Other Monitor", "Ctrl+Shift+Home",
                                    &TMainForm::miOtherMonitorClick);
    // Offered where there is another monitor to go to.
    other->setVisible(QGuiApplication::screens().size() >= 2);
    options->addAction(other);
    // Its key works with a score open too, when the score window's Options
    // menu stands in this one's place.
    addAction(other);
    QAction* small = AddFrameAction("mi800x600", "Make &800x600 screen", {}, &TMainForm::mi800x600Click);
    small->setVisible(settings_.DebugOption('3'));
    options->addAction(small);

    timerMem_ = new QTimer(this);
    timerMem_->setObjectName("TimerMem");
    timerMem_->setInterval(250);
    connect(timerMem_, &QTimer::timeout, this, &TMainForm::TimerMemTimer);
    if (settings_.DebugOption('9'))
        timerMem_->start();

    ScoreWindowHooks hooks = GetScoreWindowHooks();
    hooks.options = [this](const CommandContext& context, int page) {
        return RunOptionsDialog(context.score, context.session, OptionForm(context.score, context.session), *this, &context.view,
                                page)
            .redraw;
    };
    SetScoreWindowHooks(hooks);
}

void TMainForm::acOptionsExecute()
{
    if (const std::optional<CommandContext> window = WindowContext()) {
        window->view.Commands().Run("acOptions");
        return;
    }
    // Without a score the dialog shows a new score's options and changes
    // only the program's.
    Score noScore;
    EditSession noSession;
    RunOptionsDialog(noScore, noSession, OptionForm(noScore, noSession), *this, nullptr);
}

void TMainForm::RecaptionPageTabs()
{
    for (int i = 0; i < pgControl_->count(); ++i)
        pgControl_->setTabText(i, QString::number(FirstPageNumber() + i));
}

void TMainForm::ShowScoreLessItems(bool show)
{
    if (toolBar_)
        toolBar_->setVisible(show);
    if (QAction* reset = FrameAction("miResettoFactorydefaults"))
        reset->setVisible(show);
}

std::optional<QPoint> NextScreenOrigin(const std::vector<QRect>& screens, QPoint corner)
{
    if (screens.size() < 2)
        return std::nullopt;
    for (std::size_t i = 0; i < screens.size(); ++i)
        if (screens[i].contains(corner))
            return screens[(i + 1) % screens.size()].topLeft();
    return std::nullopt;
}

void TMainForm::miOtherMonitorClick()
{
    std::vector<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.push_back(screen->geometry());
    const std::optional<QPoint> origin = NextScreenOrigin(screens, frameGeometry().topLeft());
    if (!origin)
        return;
    const bool maximised = isMaximized();
    if (maximised)
        showNormal();
    move(*origin);
    if (maximised)
        showMaximized();
}

void TMainForm::mi800x600Click()
{
    if (!settings_.DebugOption('3'))
        return;
    showNormal();
    resize(800, 550);
}

QString MemoryCaption(const QString& title, long long blocks, long long bytes)
{
    return QString("%1  (blocks=%2 bytes=%3)").arg(title).arg(blocks).arg(bytes);
}

void TMainForm::TimerMemTimer()
{
    const platform::HeapUse use = platform::ProcessHeapUse();
    setWindowTitle(MemoryCaption(QGuiApplication::applicationDisplayName(), use.blocks, use.bytes));
}
