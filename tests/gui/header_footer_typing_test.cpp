// Typing a footer as a user does, in a score window of a frame shown
// offscreen: Page > Header/Footer, the keys typed straight into the strip,
// Enter, Ctrl+S, Esc and F7.
#include "gui/score_frame_fixture.h"
#include "gui/user_keys.h"

#include "dialogs/headers_footers_dialog.h"
#include "files/load_score.h"
#include "model/frame.h"
#include "model/object_queries.h"
#include "model/services.h"
#include "model/text_objects.h"
#include "render/gui/text_metrics.h"
#include "window/gui/page_commands.h"
#include "window/gui/print_commands.h"
#include "render/gui/score_text.h"
#include "render/gui/page_image.h"
#include "window/text_entry.h"
#include "widgets/qt_message_boxes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QRadioButton>

#include <algorithm>
#include <string>

namespace {

class HeaderFooterTyping : public ScoreFrameTest {
protected:
    void SetUp() override
    {
        ScoreFrameTest::SetUp();
        SetTextMetrics(&metrics_);
    }
    void TearDown() override
    {
        ScoreFrameTest::TearDown();
        SetTextMetrics(nullptr);
    }

    // Page > Header/Footer, the footer (or the header) chosen.
    bool DefineFooter(bool header = false)
    {
        return HeadFootExecute(window_->Context(), [header](QDialog& d) {
            auto& ask = dynamic_cast<TchooseHF&>(d);
            ask.Activate();
            (header ? ask.headerButton() : ask.footerButton())->click();
            return int(QDialog::Accepted);
        });
    }
    // A key as the keyboard sends it, with the text it types.
    void Key(int key, Qt::KeyboardModifiers mods, const QString& text)
    {
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, key, mods, text);
            QApplication::sendEvent(window_.data(), &event);
        }
    }

    // The footer (or header) texts of the page stave, each joined, hard
    // spaces read as spaces.
    static std::vector<std::string> Footers(const Score& score, std::uint8_t type = otFootertext)
    {
        std::vector<std::string> texts;
        for (int i = 1; i <= score.Stave(0).nobj; ++i) {
            const TScoreObject& o = score.Stave(0).objects[i];
            if (o.typ != type || IsContinuationPiece(o))
                continue;
            std::string text = JoinedObjectText(score, 0, i);
            for (char& c : text)
                c = c == TextSpace ? ' ' : c;
            texts.push_back(text);
        }
        return texts;
    }

    // A left click at a point of the screen, on whichever of the strip and
    // the dimmed page lies there now.
    void ClickAt(const QPoint& global)
    {
        for (QWidget* part : {window_->Pointer()->MainImage(), window_->findChild<QWidget*>("spareimage")}) {
            if (!part || part->isHidden() || !part->rect().contains(part->mapFromGlobal(global)))
                continue;
            QTest::mouseClick(part, Qt::LeftButton, Qt::NoModifier, part->mapFromGlobal(global));
            return;
        }
        ADD_FAILURE() << "nothing of the page at the point clicked";
    }

    QtTextMetrics metrics_;
};

TEST_F(HeaderFooterTyping, AFooterTypedIntoItsStripShowsIsSavedAndIsLeftWithEscOrF7)
{
    OpenScore();
    TMDIChild& window = *window_;
    const Score& score = window.EditedScore();
    const EditSession& session = window.Session();
    window.SetCurrentStave(2);
    const QSize page = window.PageImage().PageBitmap().size();

    ASSERT_TRUE(DefineFooter());
    ASSERT_EQ(session.EditMode, emFooter);
    // The page stands dimmed above the strip, never over it.
    const QWidget* dimmed = window.findChild<QWidget*>("spareimage");
    ASSERT_NE(dimmed, nullptr);
    ASSERT_FALSE(dimmed->isHidden());
    EXPECT_LE(dimmed->geometry().bottom(), window.Pointer()->MainImage()->geometry().top());

    // What is typed into the strip starts its text: the copyright sign
    // first, then the words.
    QTest::keyClick(&window, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(session.EditMode, emText);
    QTest::keyClicks(&window, " St Mary Choir");
    EXPECT_EQ(window.Edit().text.buffer.size(), std::string("\xA9 St Mary Choir").size());
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_EQ(session.EditMode, emFooter);
    EXPECT_EQ(Footers(score), std::vector<std::string>{"\xA9 St Mary Choir"});

    // Ctrl+S saves from the footer: the keys text mode took are given back.
    ASSERT_TRUE(window.Modified());
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(window.Modified());
    {
        Score saved;
        const EditSession savedSession;
        const bool read = LoadScoreFile(saved, savedSession, FrameSettings{}, (folder_ / "score.scv").string()).ok;
        ASSERT_TRUE(read);
        EXPECT_EQ(Footers(saved), Footers(score));
    }

    // Esc leaves the footer for the stave and the page the user was on.
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(session.EditMode, emMusic);
    EXPECT_EQ(session.CurStave, 2);
    EXPECT_EQ(window.PageImage().PageBitmap().size(), page);

    // F7 (Music) leaves it too, also while a text is being typed into it.
    ASSERT_TRUE(DefineFooter());
    QTest::keyClick(&window, Qt::Key_QuoteDbl, Qt::ShiftModifier);
    ASSERT_EQ(session.EditMode, emText);
    QTest::keyClick(&window, Qt::Key_F7);
    EXPECT_EQ(session.EditMode, emMusic);
    EXPECT_EQ(session.CurStave, 2);
    EXPECT_EQ(window.PageImage().PageBitmap().size(), page);
    EXPECT_EQ(Footers(score), std::vector<std::string>{"\xA9 St Mary Choir"});
}

// A title made larger with Ctrl+] than the page is wide: it grows only as
// far as the page's width, shrinks as more is typed than the width holds,
// and is stored, shown and printed whole within the page.
TEST_F(HeaderFooterTyping, ATitleEnlargedPastThePagesWidthStaysOnThePage)
{
    OpenScore();
    TMDIChild& window = *window_;
    const Score& score = window.EditedScore();
    const EditSession& session = window.Session();
    // A header band deep enough for a large title.
    window.EditedScore().PageLayout.headerMargin = 1.2;
    ASSERT_TRUE(DefineFooter(true));
    ASSERT_EQ(session.EditMode, emHeader);
    QTest::keyClick(&window, Qt::Key_QuoteDbl, Qt::ShiftModifier);
    ASSERT_EQ(session.EditMode, emText);
    QTest::keyClicks(&window, "Songs of the Rolling Hills");
    Key(Qt::Key_M, Qt::ControlModifier, "\r");   // centred
    const int width = window.PageImageWidth();
    const auto typedWidth = [&window] { return ScoreTextWidth(TypedTextFont(window.Edit()), window.Edit().text.buffer); };
    const int size = TypedTextFont(window.Edit()).size;
    for (int i = 0; i < 80; ++i)
        Key(Qt::Key_BracketRight, Qt::ControlModifier, "\x1d");
    EXPECT_GT(TypedTextFont(window.Edit()).size, size) << "it does grow as far as the page allows";
    EXPECT_LE(typedWidth(), width);
    EXPECT_GT(typedWidth(), width * 4 / 5);
    // Typed on past the width, the line shrinks to stay within it.
    QTest::keyClicks(&window, " and Valleys");
    EXPECT_LE(typedWidth(), width);
    const TFont shown = TypedTextFont(window.Edit());
    Key(Qt::Key_M, Qt::ControlModifier, "\r");
    QTest::keyClick(&window, Qt::Key_Return);
    ASSERT_EQ(session.EditMode, emHeader);

    // Stored as shown: the words in the font shown, inside the page.
    int left = width, right = 0;
    std::string stored;
    for (int i = 1; i <= score.Stave(0).nobj; ++i) {
        const TScoreObject& o = score.Stave(0).objects[i];
        if (o.typ != otHeadertext || IsContinuationPiece(o))
            continue;
        const std::string word = JoinedObjectText(score, 0, i);
        std::string spaced = word;
        for (char& ch : spaced)
            ch = ch == TextSpace ? ' ' : ch;
        stored += (stored.empty() ? "" : " ") + spaced;
        EXPECT_EQ(score.FontTable[o.piece.font], shown) << word;
        left = std::min(left, int(o.x));
        right = std::max(right, o.x + ScoreTextWidth(shown, word));
    }
    EXPECT_EQ(stored, "Songs of the Rolling Hills and Valleys");
    EXPECT_GE(left, 0);
    EXPECT_LE(right, width);

    // Printed, the title's last letter is on the paper: ink stops short of
    // the print image's right edge.
    QTest::keyClick(&window, Qt::Key_Escape);
    ASSERT_EQ(session.EditMode, emMusic);
    const QImage* picture = DrawPrintedPagePicture(window.PageImage(), 1);
    ASSERT_NE(picture, nullptr);
    const QImage printed = picture->convertToFormat(QImage::Format_RGB32);
    const int band = int(score.PageLayout.headerMargin * 3 * ImagePixelsPerInchY);
    int inkLeft = printed.width(), inkRight = -1;
    for (int y = 0; y < band; ++y)
        for (int x = 0; x < printed.width(); ++x)
            if (qGray(printed.pixel(x, y)) < 128) {
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x);
            }
    ASSERT_GE(inkRight, 0) << "the title is printed";
    EXPECT_GT(inkLeft, 0);
    EXPECT_LT(inkRight, printed.width() - 1);
    EXPECT_GT(inkRight - inkLeft, 3 * (right - left) * 9 / 10);
}

} // namespace

TEST_F(HeaderFooterTyping, AClickOnTheDimmedPageSaysWhereTheStripsWorkingAreaIs)
{
    OpenScore();
    TMDIChild& window = *window_;
    struct Case {
        bool header;
        const char* says;
    };
    const Case cases[] = {
        {true, "Your header working area is above the red line."},
        {false, "Your footer working area is below the red line."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header ? "header" : "footer");
        boxes_.clear();
        ASSERT_TRUE(HeadFootExecute(window.Context(), [&](QDialog& d) {
            auto& ask = dynamic_cast<TchooseHF&>(d);
            ask.Activate();
            (c.header ? ask.headerButton() : ask.footerButton())->click();
            return int(QDialog::Accepted);
        }));
        ASSERT_EQ(window.Session().EditMode, c.header ? emHeader : emFooter);
        QWidget* dimmed = window.findChild<QWidget*>("spareimage");
        ASSERT_NE(dimmed, nullptr);
        ASSERT_FALSE(dimmed->isHidden());
        // Before a text is begun, and while one is typed.
        QTest::mouseClick(dimmed, Qt::LeftButton, Qt::NoModifier, dimmed->rect().center());
        QTest::keyClick(&window, Qt::Key_A);
        ASSERT_EQ(window.Session().EditMode, emText);
        QTest::mouseClick(dimmed, Qt::LeftButton, Qt::NoModifier, dimmed->rect().center());
        const auto warnings = boxes_.texts(MessageKind::Warning);
        ASSERT_EQ(warnings.size(), 2u);
        for (const std::string& warning : warnings)
            EXPECT_NE(warning.find(c.says), std::string::npos) << warning;
        QTest::keyClick(&window, Qt::Key_Escape);
        QTest::keyClick(&window, Qt::Key_F7);
        ASSERT_EQ(window.Session().EditMode, emMusic);
    }
}

// A title typed as a user types it into the header: " starts the text, a
// click in the strip says where it goes, the words follow. The page stays
// where it was when text mode takes the tool bar, so the click lands in the
// strip where the user saw it, and the text is stored whole from there.
TEST_F(HeaderFooterTyping, AHeaderTypedAfterAClickInTheStripIsStoredWholeWhereClicked)
{
    OpenScore(2, QSize(1600, 1000));
    TMDIChild& window = *window_;
    const Score& score = window.EditedScore();
    window.EditedScore().PageLayout.headerMargin = 0.5;
    ASSERT_TRUE(DefineFooter(true));
    QWidget* strip = window.Pointer()->MainImage();
    struct Typed {
        const char* text;
        int x;   // in the strip, where the user clicks
    };
    const Typed typed[] = {{"A Test Header", 200}, {"hello world", 500}};
    std::vector<std::string> expected;
    for (const Typed& t : typed) {
        SCOPED_TRACE(t.text);
        // Low in the strip, just above the red line, as seen before ".
        QTest::qWait(50);
        const QPoint seen = strip->mapToGlobal(QPoint(t.x, strip->height() - 4));
        QTest::keyClick(&window, Qt::Key_QuoteDbl, Qt::ShiftModifier);
        ASSERT_EQ(window.Session().EditMode, emText);
        QTest::qWait(50);   // the window as the user sees it, laid out
        EXPECT_EQ(strip->mapToGlobal(QPoint(0, 0)), seen - QPoint(t.x, strip->height() - 4))
            << "the strip moved under the pointer";
        ClickAt(seen);
        QTest::keyClicks(&window, t.text);
        QTest::keyClick(&window, Qt::Key_Return);
        ASSERT_EQ(window.Session().EditMode, emHeader);
        expected.push_back(t.text);
        std::vector<std::string> stored = Footers(score, otHeadertext);
        std::sort(stored.begin(), stored.end());
        std::vector<std::string> want = expected;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(stored, want);
        int x = -1;
        for (int i = 1; i <= score.Stave(0).nobj; ++i) {
            std::string text = JoinedObjectText(score, 0, i);
            std::replace(text.begin(), text.end(), char(TextSpace), ' ');
            if (!IsContinuationPiece(score.Stave(0).objects[i]) && text == t.text)
                x = score.Stave(0).objects[i].x;
        }
        EXPECT_NEAR(x, t.x, 3) << "stored where clicked";
    }
    EXPECT_TRUE(boxes_.messages().empty());
}

// A click on the dimmed page while a header is being typed brings up the
// warning that says where the strip's working area is. What the user goes on
// typing while it is up, before reading it, is the text's: the box goes at
// the first key and nothing typed is lost.
TEST_F(HeaderFooterTyping, WhatIsTypedWhileTheWorkingAreaWarningIsUpGoesIntoTheText)
{
    OpenScore();
    TMDIChild& window = *window_;
    const Score& score = window.EditedScore();
    window.EditedScore().PageLayout.headerMargin = 0.5;
    // The program's own boxes, which hold the keyboard while they are up.
    QtMessageBoxes shown(frame_);
    SetMessageBoxes(&shown);
    struct PutBack {
        MessageBoxes* boxes;
        ~PutBack() { SetMessageBoxes(boxes); }
    } putBack{&boxes_};
    ASSERT_TRUE(DefineFooter(true));
    QTest::keyClick(&window, Qt::Key_QuoteDbl, Qt::ShiftModifier);
    ASSERT_EQ(window.Session().EditMode, emText);
    QWidget* dimmed = window.findChild<QWidget*>("spareimage");
    ASSERT_NE(dimmed, nullptr);
    TypingOverTime typing("A Test Header");
    QTest::mouseClick(dimmed, Qt::LeftButton, Qt::NoModifier, QPoint(200, 10));
    for (int waited = 0; waited < 60000 && !typing.Done(); waited += 10)
        QTest::qWait(10);
    ASSERT_TRUE(typing.Done());
    QTest::qWait(20);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the warning went at the first key";
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_EQ(Footers(score, otHeadertext), std::vector<std::string>{"A Test Header"});
}
