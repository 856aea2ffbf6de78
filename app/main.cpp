#include "app/main_form.h"
#include "dialogs/tip_of_the_day.h"
#include "platform/heap.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <thread>
#include <vector>

namespace {

// An error that escapes an event handler goes to the frame's error report
// and the program goes on.
class ScorvaneApplication : public QApplication {
public:
    using QApplication::QApplication;
    QPointer<TMainForm> frame;

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& error) {
            Report(error.what());
        } catch (...) {
            Report("Unknown error");
        }
        return false;
    }

private:
    void Report(const std::string& message)
    {
        if (frame)
            frame->AppException(message);
    }
};

// Loads the printing plugins, and the print service's client library they
// bring, on a thread of its own: the frame's printer, made as the frame is,
// then finds them loaded. Each stays loaded, as Qt would keep it.
std::thread LoadPrintingPlugins()
{
    const QDir folder(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/printsupport"));
    std::vector<std::string> plugins;
    for (const QString& name : folder.entryList({QStringLiteral("*.so")}, QDir::Files))
        plugins.push_back(folder.filePath(name).toStdString());
    return std::thread([plugins = std::move(plugins)] {
        for (const std::string& plugin : plugins)
            dlopen(plugin.c_str(), RTLD_LAZY | RTLD_LOCAL);
    });
}

} // namespace

// The program's start: the application title, then the windows that live for
// the whole run, frame first (its creation brings the report window and the
// information flash), then the message loop until the frame closes.
//
// SCORVANE_QUIT_AFTER_START=1 closes the frame as soon as its first
// activation is done, for timing the start-up from outside.
int main(int argc, char** argv)
{
    platform::KeepFreedMemory();
    // Qt takes the first thread that asks it for its own as the program's
    // main thread: this one asks before any other starts.
    QThread::currentThread();
    // The accessibility bridge connects to the desktop session's message bus
    // when the frame's first control is made, and waits for it (without a
    // bus, for a fork and a failed start of one): connect on a thread of its
    // own from the start, so that the bridge finds the connection made.
    std::thread sessionBus([] { QDBusConnection::sessionBus(); });
    // The fonts' configuration (the system's font files and their caches)
    // is read while the display is connected and Qt's plugins are loaded:
    // the frame's first text finds it read.
    std::thread fontConfiguration([] { FcInit(); });
    ScorvaneApplication app(argc, argv);
    // Qt sets the C library's locale from LANG; the program's texts and the
    // numbers typed into it use a decimal point whatever the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    // Started once the application has loaded its own plugins: the system
    // loads one library at a time.
    std::thread printing = LoadPrintingPlugins();
    QApplication::setOrganizationName("Quorvan Software");
    QApplication::setApplicationName("Scorvane 6");
    fontConfiguration.join();
    // The font database is filled from it on a thread too (its functions
    // are safe on any thread); the frame's first text waits for it.
    std::thread fontDatabase([] { QFontDatabase::families(); });
    TMainForm frame;
    fontDatabase.join();
    printing.join();
    sessionBus.join();
    if (frame.TerminateRequested())
        return 1;
    app.frame = &frame;
    // What Qt left of the command line (it takes its own options out), as
    // the bytes given: its decoded arguments put a mark in place of every
    // byte of a name that is not UTF-8.
    frame.SetCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    const char* quit = std::getenv("SCORVANE_QUIT_AFTER_START");
    const bool quitAfterStart = quit && std::strcmp(quit, "1") == 0;
    // Timing the start-up waits for no tip.
    if (quitAfterStart)
        SetTipsFormRunner([](TTipsForm&) {});
    frame.show();
    if (quitAfterStart)
        QTimer::singleShot(0, &frame, [&frame] {
            frame.FormActivate();
            frame.close();
        });
    return app.exec();
}
