#pragma once

// A score window open in a small frame window: the small score of
// small_score.h written to a file and loaded, the frame shown offscreen and
// active (so that shortcuts reach the window), message boxes recorded.

#include "gui/small_score.h"

#include "model/frame.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "platform/paths.h"
#include "render/gui/draw_notes.h"
#include "render/gui/draw_staves.h"
#include "window/edit_state.h"
#include "window/gui/score_window.h"
#include "window/gui/score_commands.h"
#include "model/undo_ring.h"
#include "gui/left_auto_save_copies.h"

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QPointer>
#include <QTest>

#include <filesystem>
#include <functional>
#include <string>

class ScoreFrameTest : public testing::Test {
protected:
    void SetUp() override
    {
        InstallStaveDrawers();
        InstallNoteDrawers();
        SetScoreWindowHooks({});
        settings_.DefaultPageRecord = small_score::A4Page();
        settings_.DefaultStaveSize = 0.27;
        // Warn-once boxes go by the frame's settings, as in the program.
        boxes_.SetWarnOnceOptions(&settings_);
        settings_.SlowScroll = false;
        folder_ = std::filesystem::path(platform::DataFolder()) / "score_frame_test";
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override
    {
        delete frame_.data();
        SetScoreWindowHooks({});
        std::error_code ec;
        RemoveLeftAutoSaveCopies();
        std::filesystem::remove_all(folder_, ec);
    }

    // Opens a score of `systems` systems in a frame of the size given and
    // waits until it is loaded.
    TMDIChild* OpenScore(int systems = 2, QSize frameSize = QSize(1000, 800))
    {
        const std::string file = (folder_ / "score.scv").string();
        {
            Score score;
            EditSession session;
            small_score::Build(score, session, systems);
            EXPECT_TRUE(small_score::Write(score, session, file));
        }
        frame_ = new QMainWindow;
        frame_->setCentralWidget(new QWidget);
        frame_->resize(frameSize);
        frame_->show();
        window_ = OpenScoreWindow(frame_, settings_, file, file, {});
        frame_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(frame_, 60000));
        for (int waited = 0; waited < 3000 && window_ && !window_->Loaded(); waited += 10)
            QTest::qWait(10);
        EXPECT_TRUE(window_ && window_->LoadSucceeded());
        window_->setFocus();
        QCoreApplication::processEvents();
        boxes_.clear();
        return window_.data();
    }

    ScoreCommands& Commands() { return window_->Commands(); }
    bool Enabled(const std::string& name) { return Commands().IsEnabled(name); }

    // The settings the window is handed; the test changes them here before
    // the window is opened, or through the window.
    FrameSettings settings_;
    std::filesystem::path folder_;
    RecordingMessageBoxes boxes_;
    QPointer<QMainWindow> frame_;
    QPointer<TMDIChild> window_;
};
