/*
 * Fills two tables of lambdas that answer from Qt and hands them to the platform layer, one for
 * input, events, screen and printers, the other for sounds. The lambdas can run after
 * InstallQtGuiHooks has returned, so what they use is captured by value or shared.
 * RemoveQtGuiHooks replaces both tables with empty ones.
 */
#include "app/qt_gui_hooks.h"

#include "platform/gui_hooks.h"
#include "platform/paths.h"
#include "platform/sounds.h"
#include "playback/sound_player.h"
#include "playback/synth.h"
#include "render/gui/printer_metrics.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <memory>
#include <string>
#include <utility>

void InstallQtGuiHooks(QtPrinterDriver* printers, std::function<bool()> ending)
{
    platform::GuiHooks hooks;
    hooks.keyDown = [](int key) {
        // Asks for the keys' state now, not the state at the last event handled.
        const Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
        switch (key) {
        case platform::kKeyShift: return bool(modifiers & Qt::ShiftModifier);
        case platform::kKeyControl: return bool(modifiers & Qt::ControlModifier);
        case platform::kKeyAlt: return bool(modifiers & Qt::AltModifier);
        default: return false;
        }
    };
    hooks.mouseButtonDown = [](int button) {
        // Qt updates this state from events, so a loop polling it must also run processEvents.
        const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
        switch (button) {
        case platform::kMouseLeft: return bool(buttons & Qt::LeftButton);
        case platform::kMouseRight: return bool(buttons & Qt::RightButton);
        case platform::kMouseMiddle: return bool(buttons & Qt::MiddleButton);
        default: return false;
        }
    };
    // Pending events are handled first, so a close among them already counts in the answer. An
    // empty ending counts as not ending.
    hooks.processEvents = [ending = std::move(ending)] {
        QApplication::processEvents();
        return !QCoreApplication::closingDown() && !(ending && ending());
    };
    hooks.screen = [] {
        platform::ScreenInfo info;
        const QList<QScreen*> screens = QGuiApplication::screens();
        info.monitors = int(screens.size());
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            info.width = screen->size().width();
            info.height = screen->size().height();
            info.bitsPerPixel = screen->depth();
        }
        return info;
    };
    // A null driver reads as no printer installed, and resetting it does nothing.
    hooks.noPrinterInstalled = [printers] { return !printers || !printers->PrinterInstalled(); };
    hooks.resetPrinter = [printers] {
        if (printers)
            printers->ResetPrinter();
    };
    platform::SetGuiHooks(std::move(hooks));

    // The program's sounds are wave files of the resource folder, played on
    // the output music plays on; one that cannot be played beeps.
    platform::SoundHooks sounds;
    // Shared because std::function needs a copyable lambda; the player lives until the last copy
    // goes.
    auto player = std::make_shared<SoundPlayer>(PlaybackAudioDriver());
    sounds.playSound = [player](const std::string& name) {
        return player->Play(platform::ResourceFolder() + "/sounds/" + name + ".wav");
    };
    sounds.beep = [] { QApplication::beep(); };
    platform::SetSoundHooks(std::move(sounds));
}

void RemoveQtGuiHooks()
{
    platform::SetGuiHooks({});
    platform::SetSoundHooks({});
}
