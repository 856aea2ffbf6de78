#include "dialogs/programmer_info.h"

#include "model/frame.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

ProgrammerInfoValues GatherProgrammerInfo(const QWidget* frame, int backupIntervalMs)
{
    ProgrammerInfoValues values;
    values.versionText = std::to_string(ProgramVersion[0]) + "." + std::to_string(ProgramVersion[1]);
    values.version = ProgramVersion;
    values.buildDate = __DATE__;
    const QScreen* screen = frame && frame->screen() ? frame->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        values.screenPixelsPerInch = int(screen->logicalDotsPerInch() + 0.5);
        values.screenWidth = screen->geometry().width();
        values.screenHeight = screen->geometry().height();
        values.screenBitsPerPixel = screen->depth();
    }
    if (frame) {
        values.mainSize = {frame->frameGeometry().width(), frame->frameGeometry().height()};
        values.mainClientSize = {frame->width(), frame->height()};
    }
    values.backupIntervalMs = backupIntervalMs;
    return values;
}

void ShowProgrammerInfo(const QWidget* frame, int backupIntervalMs)
{
    ProgrammerInfo(GatherProgrammerInfo(frame, backupIntervalMs));
}
