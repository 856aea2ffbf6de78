#include "app/main_form.h"
#include "platform/heap.h"

#include <QApplication>
#include <QTimer>

#include <cstdlib>
#include <cstring>

// The program's start: the application title, then the windows that live for
// the whole run, frame first (its creation brings the report window and the
// information flash), then the message loop until the frame closes.
//
// SCORVANE_QUIT_AFTER_START=1 closes the frame as soon as its first
// activation is done, for timing the start-up from outside.
int main(int argc, char** argv)
{
    platform::KeepFreedMemory();
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Quorvan Software");
    QApplication::setApplicationName("Scorvane 6");
    TMainForm frame;
    if (frame.TerminateRequested())
        return 1;
    frame.SetCommandLine(QApplication::arguments().mid(1));
    frame.show();
    if (const char* quit = std::getenv("SCORVANE_QUIT_AFTER_START"); quit && std::strcmp(quit, "1") == 0)
        QTimer::singleShot(0, &frame, [&frame] {
            frame.FormActivate();
            frame.close();
        });
    return app.exec();
}
