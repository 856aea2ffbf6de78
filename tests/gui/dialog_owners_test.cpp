// Every dialog, message box and question comes up as a transient of the
// window it was asked from, so that the window manager keeps it in front of
// that window and gives it the keys: of the frame, or of the dialog that is
// up when a box is asked from inside it. A dialog made with no parent, or
// with the frame for parent while another dialog is up, is no exception.
#include "gui/every_dialog.h"

#include "model/messages.h"
#include "widgets/help_window.h"
#include "widgets/modal_windows.h"
#include "widgets/qt_message_boxes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <string>

namespace {

class DialogOwners : public testing::Test {
protected:
    void SetUp() override
    {
        // The program's rule, as the frame installs it.
        KeepModalWindowsInFront(*qApp);
        frame_ = new QMainWindow;
        frame_->setWindowTitle("Frame");
        frame_->resize(800, 600);
        frame_->show();
        ActivateFrame();
    }
    void TearDown() override { delete frame_.data(); }

    void ActivateFrame()
    {
        frame_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame_, 60000));
    }

    // A modal dialog up over the frame, as a dialog of a command is.
    std::unique_ptr<QDialog> UpDialog()
    {
        auto dialog = std::make_unique<QDialog>(frame_);
        dialog->setWindowTitle("A dialog that is up");
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get(), 60000));
        return dialog;
    }

    // The window the window system was told the shown window belongs to.
    static const QWindow* OwnerOf(const QWidget& shown)
    {
        return shown.windowHandle() ? shown.windowHandle()->transientParent() : nullptr;
    }

    QPointer<QMainWindow> frame_;
};

TEST_F(DialogOwners, EveryDialogComesUpInFrontOfTheWindowItWasAskedFrom)
{
    DialogSetup setup;
    const std::vector<DialogMaker> dialogs = setup.EveryDialog();
    // From the frame, and from inside a dialog that is up.
    for (const bool fromDialog : {false, true}) {
        SCOPED_TRACE(fromDialog ? "asked from a dialog" : "asked from the frame");
        ActivateFrame();
        std::unique_ptr<QDialog> up = fromDialog ? UpDialog() : nullptr;
        const QWindow* expected = (up ? static_cast<QWidget*>(up.get()) : frame_.data())->windowHandle();
        for (const auto& [name, make] : dialogs) {
            std::unique_ptr<QDialog> dialog = make();
            dialog->show();
            EXPECT_EQ(OwnerOf(*dialog), expected) << name;
            dialog->hide();
        }
        // The help window, a window of its own, goes with what asked for it.
        THelpWindow help(QString::fromStdString(std::string(testing::TempDir())));
        help.show();
        EXPECT_EQ(OwnerOf(help), expected) << "THelpWindow";
        help.hide();
    }
}

TEST_F(DialogOwners, EveryBoxAndQuestionComesUpInFrontOfTheWindowItWasAskedFrom)
{
    // The boxes are the frame's, made with it.
    QtMessageBoxes boxes(frame_);
    struct Box {
        const char* what;
        std::function<void()> ask;
    };
    const Box asked[] = {
        {"an error box", [&] { boxes.Show(MessageKind::Error, "Error", "There are no header or footer margins."); }},
        {"a question", [&] { boxes.Ask("Confirm", "Do you want to do this?", QuestionButtons::YesNo, mrYes); }},
        {"the warning the user can switch off",
         [&] { boxes.WarnOnce({719, "Warning", "You have chosen the Undo operation.", true}); }},
        {"a number prompt",
         [&] {
             std::string text = "1";
             boxes.InputQuery("Goto Page Number", "Enter page to go to", text);
         }},
    };
    for (const bool fromDialog : {false, true}) {
        SCOPED_TRACE(fromDialog ? "asked from a dialog" : "asked from the frame");
        ActivateFrame();
        std::unique_ptr<QDialog> up = fromDialog ? UpDialog() : nullptr;
        const QWindow* expected = (up ? static_cast<QWidget*>(up.get()) : frame_.data())->windowHandle();
        for (const Box& box : asked) {
            SCOPED_TRACE(box.what);
            const QWindow* owner = nullptr;
            bool shown = false;
            QTimer answer;
            QObject::connect(&answer, &QTimer::timeout, [&] {
                QWidget* modal = QApplication::activeModalWidget();
                if (!modal || modal == up.get() || shown)
                    return;
                shown = true;
                owner = OwnerOf(*modal);
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
            });
            answer.start(10);
            box.ask();
            answer.stop();
            ASSERT_TRUE(shown);
            EXPECT_EQ(owner, expected);
        }
    }
}

} // namespace
