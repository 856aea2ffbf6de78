/*
 * Tests a small message window that hides itself when a 3000 ms timer runs out. A message reaches
 * it either directly or through the model's Flash function, which uses the form registered by
 * SetFlashWindow. Showing starts the timer; a message that arrives while the form is visible
 * changes only the text.
 */
#include "dialogs/flash_form.h"

#include "model/report_window.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <QTest>
#include <QTimer>

namespace {

class FlashForm : public testing::Test {
protected:
    // The registered form is a local of the test, so the model must not keep pointing to it.
    void TearDown() override { SetFlashWindow(nullptr); }
};

TEST_F(FlashForm, StartsHiddenWithItsTimerStopped)
{
    TFlashform flash;
    EXPECT_EQ(flash.windowTitle(), "Information");
    EXPECT_FALSE(flash.isVisible());
    EXPECT_FALSE(flash.hideTimer()->isActive());
    EXPECT_EQ(flash.hideTimer()->interval(), 3000);
    EXPECT_TRUE(flash.messageLabel()->wordWrap());
    EXPECT_EQ(flash.messageLabel()->alignment(), Qt::AlignCenter);
    EXPECT_EQ(flash.findChild<QFrame*>("paninfo")->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_FALSE(flash.windowFlags() & Qt::WindowCloseButtonHint);
}

TEST_F(FlashForm, TheModelsFlashShowsTheMessageAndHidesItselfLater)
{
    TFlashform flash;
    SetFlashWindow(&flash);
    Flash("Converting file from a format saved by an earlier version of Scorvane");
    EXPECT_TRUE(flash.isVisible());
    EXPECT_EQ(flash.messageLabel()->text(), "Converting file from a format saved by an earlier version of Scorvane");
    ASSERT_TRUE(flash.hideTimer()->isActive());

    // Setting the interval of a running timer restarts it, so the form hides after about 1 ms
    // instead of 3000.
    flash.hideTimer()->setInterval(1);
    QTRY_VERIFY_WITH_TIMEOUT(!flash.isVisible(), 60000);
    EXPECT_FALSE(flash.hideTimer()->isActive());

    // Shown again, it starts its time again.
    flash.hideTimer()->setInterval(TFlashform::ShowMs);
    Flash("Second");
    EXPECT_TRUE(flash.isVisible());
    EXPECT_TRUE(flash.hideTimer()->isActive());
}

TEST_F(FlashForm, AMessageWhileShowingReplacesTheTextWithoutMoreTime)
{
    TFlashform flash;
    flash.Flash("First");
    ASSERT_TRUE(flash.hideTimer()->isActive());
    QTest::qWait(20);
    const int left = flash.hideTimer()->remainingTime();
    ASSERT_GT(left, 0);
    flash.Flash("Second");
    EXPECT_TRUE(flash.isVisible());
    EXPECT_EQ(flash.messageLabel()->text(), "Second");
    // After some 20 ms about 2980 of the 3000 remain; a restart would have put the figure back
    // above left.
    EXPECT_LE(flash.hideTimer()->remainingTime(), left);
}

} // namespace
