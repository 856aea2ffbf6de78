// Every caption of one window with a marked letter (&) reaches its control
// from the keyboard only when no other caption of that window marks the same
// letter: the menu bar's titles, the items of each menu, and the buttons,
// boxes, tabs and labelled fields of every dialog.
#include "gui/every_dialog.h"
#include "gui/shown_main_form.h"
#include "gui/small_score.h"


#include "app/main_form.h"
#include "model/score.h"
#include "model/frame_settings.h"
#include "model/settings.h"
#include "platform/paths.h"
#include "window/gui/score_window.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTabBar>
#include <QTest>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The marked letter of a caption, or 0.
QChar Mnemonic(const QString& caption)
{
    for (int i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&')
            continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        return caption[i + 1].toUpper();
    }
    return {};
}

// "'X': "caption" "caption"" for every letter that two captions mark,
// with the letters still free in the window.
std::vector<std::string> Clashes(const std::vector<QString>& captions)
{
    std::map<QChar, std::vector<QString>> byLetter;
    for (const QString& caption : captions)
        if (const QChar letter = Mnemonic(caption); !letter.isNull())
            byLetter[letter].push_back(caption);
    QString free;
    for (char c = 'A'; c <= 'Z'; ++c)
        if (!byLetter.count(QChar(c)))
            free += c;
    std::vector<std::string> clashes;
    for (const auto& [letter, list] : byLetter) {
        if (list.size() < 2)
            continue;
        QString line = QString("'") + letter + "':";
        for (const QString& caption : list)
            line += " \"" + caption + "\"";
        clashes.push_back((line + " (free: " + free + ")").toStdString());
    }
    return clashes;
}

// The captions a user reaches by Alt and a letter in a dialog: its
// buttons, group boxes, tabs and labels that name a field; controls hidden
// in the dialog do not count.
std::vector<QString> DialogCaptions(QWidget& dialog)
{
    std::vector<QString> captions;
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        if (button->isVisibleTo(&dialog))
            captions.push_back(button->text());
    for (QGroupBox* box : dialog.findChildren<QGroupBox*>())
        if (box->isVisibleTo(&dialog))
            captions.push_back(box->title());
    for (QLabel* label : dialog.findChildren<QLabel*>())
        if (label->buddy() && label->isVisibleTo(&dialog))
            captions.push_back(label->text());
    for (QTabBar* tabs : dialog.findChildren<QTabBar*>())
        if (tabs->isVisibleTo(&dialog))
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabVisible(i))
                    captions.push_back(tabs->tabText(i));
    return captions;
}

// The visible items of the menu, and those of each submenu among
// themselves.
void CheckMenu(const QMenu& menu, const std::string& where)
{
    std::vector<QString> items;
    for (const QAction* item : menu.actions()) {
        if (!item->isVisible() || item->isSeparator())
            continue;
        items.push_back(item->text());
        if (item->menu())
            CheckMenu(*item->menu(), where);
    }
    for (const std::string& clash : Clashes(items))
        ADD_FAILURE() << where << ", menu " << menu.title().toStdString() << ": " << clash;
}

void CheckMenus(const QMenuBar& bar, const std::string& where)
{
    std::vector<QString> titles;
    for (const QAction* action : bar.actions()) {
        if (!action->isVisible() || !action->menu())
            continue;
        titles.push_back(action->text());
        CheckMenu(*action->menu(), where);
    }
    for (const std::string& clash : Clashes(titles))
        ADD_FAILURE() << where << ", menu bar: " << clash;
}

} // namespace

TEST(Mnemonics, NoTwoCaptionsOfAWindowMarkTheSameLetter)
{
    DialogSetup setup;
    for (const auto& [name, make] : setup.EveryDialog()) {
        std::unique_ptr<QDialog> dialog = make();
        for (const std::string& clash : Clashes(DialogCaptions(*dialog)))
            ADD_FAILURE() << name << " \"" << dialog->windowTitle().toStdString() << "\": " << clash;
    }

    // The frame's menu bar without a score and with one.
    EraseAllSettings(SettingsKey);
    const std::filesystem::path folder = std::filesystem::path(platform::DataFolder()) / "mnemonics";
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "score.scv").string();
    small_score::Build(setup.score, setup.session, 1);
    ASSERT_TRUE(small_score::Write(setup.score, setup.session, setup.settings, file));
    {
        QPointer<TMainForm> frame = NewShownMainForm();
        CheckMenus(*frame->menuBar(), "without a score");
        ASSERT_TRUE(frame->OpenScore(file));
        TMDIChild* window = frame->findChild<TMDIChild*>();
        ASSERT_NE(window, nullptr);
        for (int waited = 0; waited < 3000 && !window->Loaded(); waited += 10)
            QTest::qWait(10);
        CheckMenus(*frame->menuBar(), "with a score");
        window->SetModified(false);
        delete frame.data();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    EraseAllSettings(SettingsKey);
}
