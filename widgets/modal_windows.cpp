#include "widgets/modal_windows.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {
namespace modal_windows_detail {

// Menus, tool tips and balloons come and go with the pointer: they belong
// to no one and own nothing.
bool Passing(const QWidget& window)
{
    const Qt::WindowType type = window.windowType();
    return type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen || type == Qt::Desktop;
}

// The program's main window stands on its own: a parentless main window.
bool MainWindow(const QWidget& window)
{
    return qobject_cast<const QMainWindow*>(&window) && !window.parentWidget();
}

// Whether `owner` can own `shown`: a window that shows, not `shown` nor a
// window of its own (directly or through the windows it owns).
bool CanOwn(const QWidget* owner, const QWidget* shown)
{
    if (!owner || !owner->isWindow() || !owner->isVisible() || Passing(*owner) || !owner->windowHandle())
        return false;
    if (!shown)
        return true;
    // The owner's chain of owners starts at the owner itself.
    for (const QWindow* up = owner->windowHandle(); up; up = up->transientParent())
        if (up == shown->windowHandle())
            return false;
    return true;
}

class ModalWindowsInFront : public QObject {
public:
    explicit ModalWindowsInFront(QApplication& app) : QObject(&app) { setObjectName(Name); }

    static constexpr const char* Name = "modalWindowsInFront";

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!widget->isWindow())
            return false;
        if (event->type() == QEvent::Show) {
            // Before the window system maps it: its owner is known then. A
            // window coming back from an icon keeps the owner it had.
            if (!event->spontaneous())
                BelongToOwner(*widget);
            if (widget->isModal()) {
                BringForward(widget);
                // Once more when the window manager has mapped it.
                Later(widget);
            }
        } else if (event->type() == QEvent::WindowActivate) {
            QWidget* modal = QApplication::activeModalWidget();
            const Qt::WindowType type = widget->windowType();
            if (modal && modal != widget && modal->isVisible() && type != Qt::Popup && type != Qt::ToolTip
                && !modal->isAncestorOf(widget))
                Later(modal);
        }
        return false;
    }

private:
    static void BelongToOwner(QWidget& window)
    {
        if (Passing(window) || MainWindow(window))
            return;
        QWindow* handle = window.windowHandle();
        QWidget* owner = DialogOwner(&window);
        if (handle && owner && handle->transientParent() != owner->windowHandle())
            handle->setTransientParent(owner->windowHandle());
    }

    static void BringForward(QWidget* window)
    {
        window->raise();
        window->activateWindow();
    }

    // After the event that asked for it: an activation changed while the
    // window system delivers another would be undone by it.
    static void Later(QWidget* window)
    {
        QTimer::singleShot(0, window, [target = QPointer<QWidget>(window)] {
            if (target && target->isVisible() && QApplication::activeModalWidget() == target)
                BringForward(target);
        });
    }
};

} // namespace modal_windows_detail
} // namespace

void KeepModalWindowsInFront(QApplication& app)
{
    using modal_windows_detail::ModalWindowsInFront;
    if (app.findChild<QObject*>(ModalWindowsInFront::Name, Qt::FindDirectChildrenOnly))
        return;
    app.installEventFilter(new ModalWindowsInFront(app));
}

QWidget* DialogOwner(const QWidget* shown)
{
    using modal_windows_detail::CanOwn;
    QWidget* parentWindow = shown && shown->parentWidget() ? shown->parentWidget()->window() : nullptr;
    for (QWidget* candidate : {QApplication::activeModalWidget(), QApplication::activeWindow(), parentWindow})
        if (CanOwn(candidate, shown))
            return candidate;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (modal_windows_detail::MainWindow(*window) && CanOwn(window, shown))
            return window;
    return nullptr;
}
