#include "dialogs/report_form.h"

#include "model/report_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

class ReportForm : public testing::Test {
protected:
    void TearDown() override { SetReportWindow(nullptr); }

    // Closes the modal report with the key once it is shown; a report that
    // never shows fails the test instead of waiting.
    static void CloseWhenShown(Qt::Key key, QString* text)
    {
        QTimer::singleShot(0, [key, text] {
            QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() != nullptr, 60000);
            auto* report = qobject_cast<TReportform*>(QApplication::activeModalWidget());
            ASSERT_NE(report, nullptr);
            *text = report->windowTitle() + "|" + report->memo()->toPlainText();
            QTest::keyClick(report, key);
            if (report->isVisible()) {
                ADD_FAILURE() << "the report stayed open";
                report->done(QDialog::Rejected);
            }
        });
    }
};

TEST_F(ReportForm, OpensEmptyInAVariablePitchFont)
{
    TReportform report;
    EXPECT_EQ(report.windowTitle(), "Reporting");
    EXPECT_TRUE(report.memo()->toPlainText().isEmpty());
    EXPECT_EQ(report.memo()->font().pixelSize(), 13);
    EXPECT_FALSE(report.memo()->font().fixedPitch());
    EXPECT_FALSE(report.fixedPitch());
    EXPECT_EQ(report.memo()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(report.okButton()->text(), "&OK");
    EXPECT_TRUE(report.okButton()->isDefault());
}

TEST_F(ReportForm, TheModelFillsItLineByLineAfterAClear)
{
    TReportform report;
    SetReportWindow(&report);
    Report().Clear("Old");
    Report().AddLine("stale");
    Report().Clear("Duplicate objects");
    Report().AddLine("Stave 1: objects 4 and 5");
    Report().AddLine("");
    Report().AddLine("Caf\xe9");
    EXPECT_EQ(report.windowTitle(), "Duplicate objects");
    EXPECT_EQ(report.memo()->toPlainText(), QString::fromUtf8("Stave 1: objects 4 and 5\n\nCaf\u00e9"));
    EXPECT_EQ(Report().caption(), "Duplicate objects");
    EXPECT_EQ(Report().lines().size(), 3u);
}

TEST_F(ReportForm, FixedPitchAndFontSizeChangeTheMemoFont)
{
    TReportform report;
    report.SetFixedPitch(true);
    EXPECT_TRUE(report.memo()->font().fixedPitch());
    EXPECT_EQ(report.memo()->font().family(), "Courier New");
    // The Liberation face that the README's packages install under that name.
    EXPECT_EQ(QFontInfo(report.memo()->font()).family(), "Liberation Mono");
    EXPECT_TRUE(QFontInfo(report.memo()->font()).fixedPitch());
    EXPECT_EQ(report.memo()->font().pixelSize(), 13) << "the size stays";

    report.SetFontSize(9);
    EXPECT_EQ(report.memo()->font().pointSize(), 9);
    EXPECT_TRUE(report.memo()->font().fixedPitch());

    report.SetFixedPitch(false);
    EXPECT_FALSE(report.memo()->font().fixedPitch());
    EXPECT_EQ(report.memo()->font().pointSize(), 9);
    EXPECT_EQ(report.fontSize(), 9);
}

TEST_F(ReportForm, ShowsModallyAndClosesWithOkOnEnterOrEsc)
{
    TReportform report;
    SetReportWindow(&report);
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        Report().Clear("Dump");
        Report().AddLine("one");
        QString seen;
        CloseWhenShown(key, &seen);
        Report().ShowModal();
        EXPECT_EQ(seen, "Dump|one");
        EXPECT_EQ(report.result(), QDialog::Accepted);
        EXPECT_FALSE(report.isVisible());
    }
    EXPECT_EQ(Report().shown(), 2);
}

} // namespace

#include "app/main_form.h"
#include "dialogs/flash_form.h"
#include "dialogs/stave_size_dialog.h"
#include "model/settings.h"
#include "model/tempo.h"

namespace {

// The frame installs its windows for the model and takes them out again.
TEST(FrameWindows, TheFrameInstallsTheReportFlashAndStaveSizeQuestion)
{
    {
        TMainForm frame;
        auto* report = dynamic_cast<TReportform*>(&Report());
        auto* flash = dynamic_cast<TFlashform*>(&FlashWin());
        ASSERT_NE(report, nullptr);
        ASSERT_NE(flash, nullptr);
        EXPECT_EQ(report->parentWidget(), &frame);
        EXPECT_EQ(flash->parentWidget(), &frame);
        EXPECT_FALSE(flash->isVisible());
    }
    EXPECT_EQ(dynamic_cast<TReportform*>(&Report()), nullptr);
    EXPECT_EQ(dynamic_cast<TFlashform*>(&FlashWin()), nullptr);
    // Without a question installed the size comes back unasked.
    EXPECT_DOUBLE_EQ(AskStaveSize(0.27, 0, 3, 0), 0.27);
    EraseAllSettings(SettingsKey);
}

// The frame's start builds no window that is not shown: the report window is
// made by the first report, once, and the stave-name window (which no
// command shows) not at all; a frame closed before any report leaves no
// maker behind it.
TEST(FrameWindows, TheReportWindowIsMadeWhenFirstWanted)
{
    {
        TMainForm frame;
        EXPECT_EQ(frame.findChild<TReportform*>(), nullptr);
        EXPECT_EQ(frame.findChild<QDialog*>("TformStaveName"), nullptr);
        ReportWindow& first = Report();
        EXPECT_EQ(&Report(), &first);
        EXPECT_EQ(frame.findChildren<TReportform*>().size(), 1);
        EXPECT_EQ(frame.findChild<TReportform*>(), dynamic_cast<TReportform*>(&first));
    }
    {
        TMainForm frame;
    }
    EXPECT_EQ(dynamic_cast<TReportform*>(&Report()), nullptr);
    EraseAllSettings(SettingsKey);
}

} // namespace
