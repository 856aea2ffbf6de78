#pragma once

// A score window opened on files of a private folder: the small score of
// small_score.h written on request, message boxes recorded, the automatic
// save file and the folder removed afterwards.

#include "gui/small_score.h"

#include "files/templates.h"
#include "model/frame.h"
#include "model/recording_boxes.h"
#include "model/program_settings.h"
#include "model/score.h"
#include "platform/paths.h"
#include "render/gui/draw_notes.h"
#include "render/gui/draw_staves.h"
#include "window/gui/score_window.h"
#include "model/score_window.h"
#include "gui/left_auto_save_copies.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

// Processes events until the condition holds or the time is up: a minute
// only stops a test that hangs, however loaded the machine.
inline bool WaitFor(const std::function<bool()>& condition, int ms = 60000)
{
    for (int waited = 0; waited < ms; waited += 10) {
        if (condition())
            return true;
        QTest::qWait(10);
    }
    return condition();
}

class ScoreWindowFileTest : public testing::Test {
protected:
    ScoreWindowFileTest(const char* folderName, std::uint8_t userLevel)
        : folderName_(folderName), userLevel_(userLevel)
    {
    }

    void SetUp() override
    {
        InstallStaveDrawers();
        InstallNoteDrawers();
        SetScoreWindowHooks({});
        settings_.DefaultPageRecord = small_score::A4Page();
        settings_.DefaultStaveSize = 0.27;
        settings_.UserLevel = userLevel_;
        // Warn-once boxes go by the frame's settings, as in the program.
        boxes_.SetWarnOnceOptions(&settings_);
        folder_ = std::filesystem::path(platform::DataFolder()) / folderName_;
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
        std::filesystem::create_directories(folder_);
        RemoveLeftAutoSaveCopies();
    }
    void TearDown() override
    {
        if (window_)
            delete window_.data();
        SetScoreWindowHooks({});
        std::error_code ec;
        RemoveLeftAutoSaveCopies();
        std::filesystem::remove_all(folder_, ec);
    }

    // The small score of `systems` systems written to a file of the folder
    // (or to the path given).
    std::string WriteScore(const std::string& name, int systems = 2)
    {
        Score score;
        EditSession session;
        small_score::Build(score, session, systems);
        const std::string file = name.find('/') == std::string::npos ? (folder_ / name).string() : name;
        EXPECT_TRUE(small_score::Write(score, session, file));
        boxes_.clear();
        return file;
    }

    // The score built in memory written to the folder under `name` and
    // opened in a window, loaded and unmodified.
    TMDIChild& OpenScoreInMemory(Score& score, EditSession& session, const std::string& name)
    {
        const std::string file = (folder_ / name).string();
        EXPECT_TRUE(small_score::Write(score, session, file));
        window_ = OpenScoreWindow(nullptr, settings_, file, file, {});
        EXPECT_TRUE(WaitFor([this] { return window_.isNull() || window_->Loaded(); }));
        window_->SetModified(false);
        boxes_.clear();
        return *window_;
    }

    // A new score begun from the template of that description, as the
    // template chooser gives it, loaded in a window.
    TMDIChild& OpenNewScoreFromTemplate(const std::string& description)
    {
        settings_.TemplatesOn = true;
        ListTemplates(settings_);
        const auto& list = settings_.TemplateList;
        const auto found = std::find_if(list.begin(), list.end(), [&description](const std::string& line) {
            return TemplateLineDescription(line) == description;
        });
        EXPECT_NE(found, list.end()) << description;
        ScoreWindowHooks hooks;
        hooks.chooseTemplate = [index = int(found - list.begin())](const CommandContext&) { return index; };
        SetScoreWindowHooks(hooks);
        window_ = OpenScoreWindow(nullptr, settings_, "", "NoName1", {.newScore = true});
        EXPECT_TRUE(WaitFor([this] { return window_.isNull() || window_->Loaded(); }));
        SetScoreWindowHooks({});
        return *window_;
    }

    // A key pressed and released in the window, as typed.
    void TypeKey(int key, const QString& text = {})
    {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, key, Qt::NoModifier, text);
            QApplication::sendEvent(window_.data(), &event);
        }
    }

    // The settings the window is handed; the test changes them here before
    // the window is opened, or through the window.
    FrameSettings settings_;
    std::filesystem::path folder_;
    RecordingMessageBoxes boxes_;
    QPointer<TMDIChild> window_;

private:
    std::string folderName_;
    std::uint8_t userLevel_;
};
