#include "widgets/window_frame.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {
namespace window_frame_detail {

// Long enough for the window manager to have framed a newly shown window.
constexpr int FramedAfterMs = 200;

// Beside the title a title bar holds the window's icon and its buttons
// (minimise, maximise, close), and a margin at each end.
constexpr int TitleBarButtonRoom = 4 * 26 + 2 * 12;

QRect AvailableArea(const QWidget& window)
{
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// Set on a window whose least width is its own whatever its title.
constexpr const char* TitleLeftToTitleBar = "scorvaneTitleLeftToTitleBar";

// Remembers the frame's corner as the window hides and puts it back as it
// shows again.
class FramePlaceKeeper : public QObject {
public:
    explicit FramePlaceKeeper(QWidget& window) : QObject(&window), window_(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &window_ && !event->spontaneous()) {
            if (event->type() == QEvent::Hide) {
                corner_ = window_.frameGeometry().topLeft();
                hidden_ = true;
            } else if (event->type() == QEvent::Show && hidden_) {
                const QPoint corner = corner_;
                PlaceFrameWhenShown(window_, [corner](const QWidget&) { return corner; });
            }
        }
        return false;
    }

private:
    QWidget& window_;
    QPoint corner_;
    bool hidden_ = false;
};

} // namespace window_frame_detail
} // namespace

void PlaceFrameWhenShown(QWidget& window, std::function<QPoint(const QWidget& window)> where)
{
    const auto place = [&window, where = std::move(where)] {
        if (window.windowHandle())
            window.windowHandle()->setFramePosition(where(window));
        // Placed on purpose: a dialog shown again stays where it is (or
        // where the user moved it) instead of being centred on its parent.
        window.setAttribute(Qt::WA_Moved);
    };
    place();
    QTimer::singleShot(window_frame_detail::FramedAfterMs, &window, place);
}

void KeepFramePlace(QWidget& window)
{
    window.installEventFilter(new window_frame_detail::FramePlaceKeeper(window));
}

QPoint ScreenTopLeft(const QWidget& window) { return window_frame_detail::AvailableArea(window).topLeft(); }

QPoint ScreenTopRight(const QWidget& window)
{
    const QRect area = window_frame_detail::AvailableArea(window);
    return {area.right() + 1 - window.frameGeometry().width(), area.top()};
}

int TitleWidth(const QString& title)
{
    // The title bar shows the program's name after the window's own title,
    // as Qt writes it for the window manager.
    const QString program = QGuiApplication::applicationDisplayName();
    const QString shown =
        program.isEmpty() || title == program ? title : title + QString::fromUtf8(" \u2014 ") + program;
    // Title bars show the title in bold, a little larger than dialogs'
    // texts on most desktops.
    QFont font = QApplication::font();
    font.setBold(true);
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 1.2);
    return QFontMetrics(font).horizontalAdvance(shown) + window_frame_detail::TitleBarButtonRoom;
}

void FitTitle(QWidget& window)
{
    using namespace window_frame_detail;
    if (window.property(TitleLeftToTitleBar).toBool())
        return;
    window.setMinimumWidth(std::max(window.minimumWidth(), TitleWidth(window.windowTitle())));
}

void LeaveTitleToTitleBar(QWidget& window) { window.setProperty(window_frame_detail::TitleLeftToTitleBar, true); }

void FitMessageBoxTitle(QMessageBox& box)
{
    // A strut across the box's layout: its own minimum width is overridden.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(TitleWidth(box.windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
}
