#pragma once

// The Qt application object the drawing commands need for fonts and images.
// They run on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include <QByteArray>
#include <QtGlobal>

#include <clocale>
#include <memory>

namespace scvtool {

template <typename App>
std::unique_ptr<App> MakeToolApplication()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt keeps references to these for the application's lifetime.
    static int argc = 1;
    static char name[] = "scvtool";
    static char* argv[] = {name, nullptr};
    auto app = std::make_unique<App>(argc, argv);
    // Qt sets the C library's locale from LANG; numbers keep their point.
    std::setlocale(LC_NUMERIC, "C");
    return app;
}

} // namespace scvtool
