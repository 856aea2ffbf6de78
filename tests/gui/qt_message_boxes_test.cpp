/*
 * Drives the real warning, message, notice, progress and input windows and checks their texts,
 * focus and answers, and what stays switched off afterwards. Some tests build one window and click
 * its children; the QtBoxes tests install a set of boxes and go through free functions such as
 * ShowWarningOnce and AskQuestion. A call that blocks in a modal loop needs a ModalAnswerer made
 * before it: its timer still fires inside that loop, and a handler's click or key closes the box
 * so that the call can return. Progress boxes and notices do not block, so the test touches them
 * directly after opening them.
 */
#include "app/main_form.h"
#include "widgets/qt_message_boxes.h"
#include "widgets/window_frame.h"
#include "model/messages.h"
#include "model/program_settings.h"
#include "model/score.h"
#include "model/settings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <deque>
#include <functional>
#include <vector>

namespace {

// Answers the modal boxes that open while it lives, one handler per box in
// order, so that no test waits for a user. A box with no handler left is
// closed and reported.
class ModalAnswerer {
public:
    using Handler = std::function<void(QWidget*)>;

    // Polling starts here, so the object must exist before the call that blocks. The handlers are
    // used up in the order in which the boxes open.
    explicit ModalAnswerer(std::deque<Handler> handlers)
        : handlers_(std::move(handlers))
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
        timer_.start();
    }
    // A handler left over means that an expected box never opened. The check runs at the end of
    // the enclosing scope, which is why some tests put the answerer in a block of its own.
    ~ModalAnswerer() { EXPECT_TRUE(handlers_.empty()) << handlers_.size() << " boxes never opened"; }

    // Holds one entry for each box noticed, in order of opening, the unexpected ones included.
    std::vector<QString> titles;

private:
    void Tick()
    {
        // A box is handled once: while it stays the active modal widget, later ticks find it equal
        // to last_ and return.
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == last_)
            return;
        // Stored before the handler runs, because a handler that lets events through can bring
        // Tick in again for the same box.
        last_ = modal;
        titles.push_back(modal->windowTitle());
        if (handlers_.empty()) {
            ADD_FAILURE() << "unexpected box " << modal->windowTitle().toStdString();
            // Without this the blocked call would never return and the test run would hang. A
            // modal widget that is no QDialog is only reported.
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            return;
        }
        // The handler is moved out and popped before it is called, so a second box opened from
        // within it gets the next handler, and the running function is not destroyed under itself.
        Handler handler = std::move(handlers_.front());
        handlers_.pop_front();
        handler(modal);
    }

    std::deque<Handler> handlers_;
    QTimer timer_;
    // A QPointer goes null when the box is destroyed, so a later box that happens to get the same
    // address is still seen as new.
    QPointer<QWidget> last_;
};

// Installed boxes, a user who sees every warning, and nothing switched off.
class QtBoxes : public testing::Test {
protected:
    void SetUp() override
    {
        options.UserLevel = 1;
        // The boxes record switched-off warnings in this very object, so a test can read
        // CancelledWarnings from it after the call.
        boxes.SetWarnOnceOptions(&options);
        SetMessageBoxes(&boxes);
    }
    void TearDown() override
    {
        // Members are destroyed after TearDown, so the global pointer is cleared while boxes still
        // exists.
        SetMessageBoxes(nullptr);
    }

    QtMessageBoxes boxes{nullptr};
    ProgramOptions options;
};

} // namespace

TEST(Twarnbox, CheckBoxLabelAndButtons)
{
    Twarnbox box;
    EXPECT_EQ(box.windowTitle(), "Warning");
    EXPECT_EQ(box.Label1->text(), "I'm fed up with seeing this particular message. Don't show it to me again.");
    EXPECT_EQ(box.bbOK->text(), "&OK");
    EXPECT_EQ(box.bbcancel->text(), "&Cancel");
    EXPECT_FALSE(box.DontShowAgain());

    // The text toggles the box.
    QTest::mouseClick(box.Label1, Qt::LeftButton);
    EXPECT_TRUE(box.DontShowAgain());
    QTest::mouseClick(box.Label1, Qt::LeftButton);
    EXPECT_FALSE(box.DontShowAgain());
    box.cbnotagain->setChecked(true);
    box.ClearDontShowAgain();
    EXPECT_FALSE(box.DontShowAgain());

    // Setting the number also fills in the message text, as the check of Label2 shows.
    box.SetMessageId(1086);
    EXPECT_EQ(box.MessageId(), 1086);
    EXPECT_EQ(box.Label2->text(), "I am about to delete this complete system!\nPlease confirm.");

    const struct {
        int kind;
        const char* caption;
    } captions[] = {{2, "Information"}, {1, "Information"}, {3, "Confirmation"}, {0, "Warning"}};
    // One box takes all the captions in turn, so each call must replace the one before: kind 0 has
    // to bring back "Warning" after "Confirmation".
    for (const auto& c : captions) {
        box.SetCaptionKind(c.kind);
        EXPECT_EQ(box.windowTitle(), c.caption) << c.kind;
    }
}

TEST(Twarnbox, EscAnswersOKWithoutACancelButton)
{
    Twarnbox box;
    box.ShowCancel(false);
    // isHidden rather than isVisible, because the box is never shown here and isVisible would be
    // false for every child.
    EXPECT_TRUE(box.bbcancel->isHidden());
    // QDialog calls reject for Esc, so no key is needed. Without a Cancel button the answer must
    // be the one that is left, mrOK.
    box.reject();
    EXPECT_EQ(box.result(), mrOK);
    box.ShowCancel(true);
    EXPECT_FALSE(box.bbcancel->isHidden());
    box.reject();
    EXPECT_EQ(box.result(), mrCancel);
}

// Keys typed on straight after the command that opened the box (Ctrl+Z's
// "no redo" question, say) land in it: a note letter leaves it open, and
// no key but a deliberate one changes "don't show it again": the focus
// starts on the default button, as in every other message box, so Space
// answers OK rather than ticking the choice.
TEST(Twarnbox, KeysTypedOnAnswerOnlyThroughItsButtons)
{
    struct Case {
        const char* what;
        std::vector<Qt::Key> keys;
        bool open;
        // Compared only when the box has closed; the 0 of the first case is a filler.
        int result;
    };
    const Case cases[] = {
        {"note letters", {Qt::Key_G, Qt::Key_C, Qt::Key_O}, true, 0},
        {"Space", {Qt::Key_Space}, false, mrOK},
        {"a note letter and Space", {Qt::Key_F, Qt::Key_Space}, false, mrOK},
        {"Return", {Qt::Key_Return}, false, mrOK},
        {"Esc", {Qt::Key_Escape}, false, mrCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Twarnbox box;
        box.ShowCancel(true);
        box.SetMessageId(719);
        box.show();
        // There is no focus widget until the window is active, so the focus check and the keys
        // have to wait for it. The minute is only an upper limit.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box, 60000));
        EXPECT_EQ(QApplication::focusWidget(), box.bbOK);
        // The keys go to the window, not to a chosen child, so they reach whatever has the focus,
        // as real typing does. In each case only the last key may close the box, so none is sent
        // to a closed one.
        for (Qt::Key key : c.keys)
            QTest::keyClick(box.windowHandle(), key);
        EXPECT_EQ(box.isVisible(), c.open);
        if (!c.open) {
            EXPECT_EQ(box.result(), c.result);
        }
        EXPECT_FALSE(box.DontShowAgain());
    }
}

TEST_F(QtBoxes, TickedWarningClosedWithCancelIsSwitchedOff)
{
    bool ticked = false;
    {
        ModalAnswerer answerer({
            [&](QWidget* modal) {
                auto* box = qobject_cast<Twarnbox*>(modal);
                ASSERT_NE(box, nullptr);
                EXPECT_FALSE(box->bbcancel->isHidden());
                box->cbnotagain->setChecked(true);
                ticked = true;
                box->bbcancel->click();
            },
        });
        // The tick does not alter the answer: the caller still gets mrCancel, and the warning is
        // switched off all the same.
        EXPECT_EQ(ShowWarningOnce(713, WarnBeginnerAndStandard, true), mrCancel);
        // Told in the small window that closes itself, not in a second
        // modal box that would take the next keys.
        EXPECT_EQ(answerer.titles, std::vector<QString>{"Warning"});
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        Tinfosimple* notice = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* n = qobject_cast<Tinfosimple*>(w); n && n->isVisible())
                notice = n;
        ASSERT_NE(notice, nullptr);
        EXPECT_TRUE(notice->labmessage->text().startsWith("You have chosen not to see this message again."));
        EXPECT_TRUE(notice->labmessage->text().endsWith("But you can resurrect it with Options | Reinstate warnings."));
        // The notice must leave the keyboard with the window that had it, or keys typed on would
        // close it unread.
        EXPECT_TRUE(notice->testAttribute(Qt::WA_ShowWithoutActivating));
        notice->close();
    }
    EXPECT_TRUE(ticked);
    // The Cancel is not remembered as the answer: the next call gives mrOK. No answerer is alive
    // by then, so a box that did open would have nobody to close it.
    EXPECT_TRUE(options.CancelledWarnings.test(713));
    // Switched off: answered at once, nothing opens.
    EXPECT_EQ(ShowWarningOnce(713, WarnBeginnerAndStandard, true), mrOK);
}

TEST_F(QtBoxes, InformationCaptionForTheImporterNotices)
{
    ModalAnswerer answerer({[](QWidget* modal) {
        auto* box = qobject_cast<Twarnbox*>(modal);
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->bbcancel->isHidden());
        box->reject();   // Esc
    }});
    // The last argument leaves out the Cancel button, so Esc gives mrOK. Nothing was ticked, so
    // the warning stays switched on.
    EXPECT_EQ(ShowWarningOnce2(1080, WarnEveryone, false), mrOK);
    EXPECT_EQ(answerer.titles, (std::vector<QString>{"Information"}));
    EXPECT_FALSE(options.CancelledWarnings.test(1080));
}

TEST_F(QtBoxes, MessageBoxesShowTheTextWithCarriageReturnsAsLineBreaks)
{
    // The four handlers belong to the four calls at the end of the test, in the same order.
    ModalAnswerer answerer({
        [](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text(), "Version 6\n\nBackup=1");
            EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
            box->accept();
        },
        [](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->icon(), QMessageBox::Critical);
            // ErrorBox2 puts an empty line between its two texts and a line break after the
            // second.
            EXPECT_EQ(box->text(), "a\n\nb\n");
            box->accept();
        },
        [](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            // The fourth argument, mrNo, only picks the default button. Yes is clicked so that the
            // answer differs from the default.
            EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
            box->button(QMessageBox::Yes)->click();
        },
        // The close question: Esc is "Don't close".
        [](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->button(QMessageBox::Yes)->text(), "&Yes");
            EXPECT_EQ(box->button(QMessageBox::No)->text(), "&No");
            EXPECT_EQ(box->button(QMessageBox::Cancel)->text(), "&Don't close");
            EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Yes));
            // Wide enough for the whole title, though the text is short.
            EXPECT_GE(box->width(), TitleWidth(box->windowTitle()));
            QTest::keyClick(box, Qt::Key_Escape);
        },
    });
    ShowPlainMessage("Version 6\r\rBackup=1");
    ErrorBox2("a", "b");
    EXPECT_EQ(AskQuestion("Question", "Go on?", QuestionButtons::YesNo, mrNo), mrYes);
    EXPECT_EQ(AskQuestion("Scorvane Closing Score", "Save?", QuestionButtons::YesDontCloseNo, mrYes), mrCancel);
    // The plain message and the error bring their own titles; AskQuestion uses its first argument.
    EXPECT_EQ(answerer.titles, (std::vector<QString>{"Scorvane", "Error", "Question", "Scorvane Closing Score"}));
}

TEST_F(QtBoxes, NoticeClosesItselfOnlyForOK)
{
    // This is the same window that ShowNotice fills, so the pointer holds for the whole test.
    Tinfosimple* notice = boxes.infosimple();
    // Lower case on purpose: "ok" arms the timer just as "OK" does further down, and the picture
    // takes the place of the activity text.
    ShowNotice("Score saved as a.scv", "ok");
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->windowTitle(), "Information");
    EXPECT_EQ(notice->labmessage->text(), "Score saved as a.scv");
    EXPECT_FALSE(notice->Image1->isHidden());
    EXPECT_TRUE(notice->labactivity->isHidden());
    EXPECT_TRUE(notice->Timer1->isActive());
    EXPECT_EQ(notice->Timer1->interval(), 2000);
    EXPECT_TRUE(notice->Timer1->isSingleShot());

    // A new activity while shown disarms the timer.
    ShowNotice("Checking", "Busy");
    // Were the timer left running, the "Busy" notice would vanish within the two seconds of the
    // one before.
    EXPECT_FALSE(notice->Timer1->isActive());
    EXPECT_EQ(notice->GetActivity(), "Busy");
    EXPECT_TRUE(notice->Image1->isHidden());
    EXPECT_FALSE(notice->labactivity->isHidden());

    // Any key closes it.
    QTest::keyClick(notice, Qt::Key_Space);
    EXPECT_FALSE(notice->isVisible());

    // Shown again with a text that merely contains OK: it stays.
    ShowNotice("Done", "Not OK");
    EXPECT_FALSE(notice->Timer1->isActive());
    notice->close();

    ShowNotice("Done", "OK");
    // An assertion, because without a running timer the wait below would last its full minute.
    ASSERT_TRUE(notice->Timer1->isActive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !notice->isVisible(); }, 60000));
}

TEST(TInfobox, CancelSetsTheFlagShowsTheAlarmAndTurnsRed)
{
    TInfobox box;
    EXPECT_EQ(box.windowTitle(), "Scorvane");
    box.show();
    EXPECT_FALSE(box.Cancelled);
    EXPECT_TRUE(box.imalarm->isHidden());
    box.SetPercent(12);
    EXPECT_EQ(box.Gauge->value(), 12);
    box.SetPercent(88);
    EXPECT_EQ(box.Gauge->value(), 88);

    box.bbCancel->click();
    EXPECT_TRUE(box.Cancelled);
    EXPECT_FALSE(box.imalarm->isHidden());
    EXPECT_EQ(box.palette().color(QPalette::Window), QColor(255, 0, 0));
    // The palette only says which colour is wanted; a pixel near the corner of the grabbed picture
    // shows what is painted.
    const QImage shot = box.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(2, 2)), QColor(255, 0, 0)) << "no texture over the red";
}

TEST_F(QtBoxes, ProgressBoxesReportCancelAndAbort)
{
    {
        auto progress = OpenProgressBox(ProgressKind::Printing, "Printing");
        auto* box = qobject_cast<TInfobox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), "Printing");
        progress->SetText("Page 2 of 3");
        // SetProgress takes a fraction, so 0.5 becomes 50 on the gauge; SetPercent below takes the
        // 30 as it is.
        progress->SetProgress(0.5);
        EXPECT_EQ(box->Label1->text(), "Page 2 of 3");
        EXPECT_EQ(box->Gauge->value(), 50);
        EXPECT_FALSE(progress->Cancelled());
        box->bbCancel->click();
        EXPECT_TRUE(progress->Cancelled());
    }

    TformProgress* form = boxes.formProgress();
    // The form is kept and used again, so a flag left from an earlier abort is imitated here;
    // opening must clear it or the new run would count as cancelled at once.
    form->AbortFlag = true;
    {
        auto progress = OpenProgressBox(ProgressKind::Checking, "");
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->windowTitle(), "Progress");
        EXPECT_FALSE(progress->Cancelled()) << "showing clears the abort flag";
        progress->SetText("Checking page 1");
        progress->SetDetail("Bar 4");
        progress->SetPercent(30);
        EXPECT_EQ(form->Labprogress->text(), "Checking page 1");
        EXPECT_EQ(form->label2->text(), "Bar 4");
        EXPECT_EQ(form->Gauge->value(), 30);
        progress->EnableCancel(false);
        EXPECT_FALSE(form->bbAbort->isEnabled());
        // Needed before the click, since a disabled button ignores click().
        progress->EnableCancel(true);
        EXPECT_EQ(form->bbAbort->text(), "Abort!");
        form->bbAbort->click();
        EXPECT_TRUE(progress->Cancelled());
    }
    // The form goes when the object from OpenProgressBox leaves its block; no call closes it.
    EXPECT_FALSE(form->isVisible());
}

TEST(MainFormBoxes, FrameInstallsTheBoxesAndKeepsSwitchedOffWarnings)
{
    OpenSettings(SettingsKey, 0);
    // Written before the frame is built, which reads it. The number is hexadecimal: 2C9 is 2*256 +
    // 12*16 + 9 = 713, the warning tested below.
    WriteSettingString("User", "Boring1", "2C9");
    WriteSettingString("Debug", "Options", "l");
    CloseSettings();
    {
        TMainForm frame;
        EXPECT_NE(dynamic_cast<QtMessageBoxes*>(GetMessageBoxes()), nullptr);
        ASSERT_EQ(GetMessageBoxes()->WarnOnceOptions(), &frame.Settings());
        EXPECT_TRUE(frame.Settings().CancelledWarnings.test(713));
        // The setting holds a small l and is asked for as a capital, so the case does not matter.
        EXPECT_TRUE(frame.Settings().DebugOption('L'));
        frame.Settings().CancelledWarnings.set(1086);
    }
    EXPECT_EQ(GetMessageBoxes(), nullptr);
    OpenSettings(SettingsKey, 0);
    // The frame saves as it is destroyed. Each warning takes three hexadecimal digits with nothing
    // between: 713 is 2C9, and the added 1086 is 4*256 + 3*16 + 14, or 43E.
    EXPECT_EQ(ReadSettingString("User", "Boring1", ""), "2C943E");
    CloseSettings();
    EraseAllSettings(SettingsKey);
}

TEST_F(QtBoxes, ReturnAnswersTheInputBoxWithWhatWasTyped)
{
    ModalAnswerer answerer({[](QWidget* modal) {
        auto* edit = modal->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        EXPECT_GE(modal->width(), TitleWidth(modal->windowTitle())) << "the whole title shows";
        QTest::keyClicks(edit, "7");
        QTest::keyClick(edit, Qt::Key_Return);
        // If Return did not close the box, it is rejected here so that InputQuery returns and the
        // test fails instead of hanging.
        if (modal->isVisible()) {
            ADD_FAILURE() << "Return left the box open";
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        }
    }});
    std::string text;
    EXPECT_TRUE(InputQuery("Rename the part of this stave", "New name", text));
    EXPECT_EQ(text, "7");
}
