#include "widgets/modal_windows.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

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
        if (event->type() == QEvent::Show && widget->isModal()) {
            BringForward(widget);
            // Once more when the window manager has mapped it.
            Later(widget);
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

} // namespace

void KeepModalWindowsInFront(QApplication& app)
{
    if (app.findChild<QObject*>(ModalWindowsInFront::Name, Qt::FindDirectChildrenOnly))
        return;
    app.installEventFilter(new ModalWindowsInFront(app));
}
