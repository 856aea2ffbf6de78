// Typing a footer as a user does, in a score window of a frame shown
// offscreen: Page > Header/Footer, the keys typed straight into the strip,
// Enter, Ctrl+S, Esc and F7.
#include "gui/score_frame_fixture.h"

#include "dialogs/headers_footers_dialog.h"
#include "files/load_score.h"
#include "model/frame.h"
#include "model/object_queries.h"
#include "model/text_objects.h"
#include "render/gui/text_metrics.h"
#include "window/gui/page_commands.h"
#include "window/text_entry.h"

#include <QRadioButton>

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

    // Page > Header/Footer, the footer chosen.
    bool DefineFooter()
    {
        return HeadFootExecute(window_->Context(), [](QDialog& d) {
            auto& ask = dynamic_cast<TchooseHF&>(d);
            ask.Activate();
            ask.footerButton()->click();
            return int(QDialog::Accepted);
        });
    }

    // The footer texts of the page stave, each joined, hard spaces read as
    // spaces.
    static std::vector<std::string> Footers(const Score& score)
    {
        std::vector<std::string> texts;
        for (int i = 1; i <= score.Stave(0).nobj; ++i) {
            const TScoreObject& o = score.Stave(0).objects[i];
            if (o.typ != otFootertext || IsContinuationPiece(o))
                continue;
            std::string text = JoinedObjectText(score, 0, i);
            for (char& c : text)
                c = c == TextSpace ? ' ' : c;
            texts.push_back(text);
        }
        return texts;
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
    const QSize page = window.PageBitmap().size();

    ASSERT_TRUE(DefineFooter());
    ASSERT_EQ(session.EditMode, emFooter);
    // The page stands dimmed above the strip, never over it.
    const QWidget* dimmed = window.findChild<QWidget*>("spareimage");
    ASSERT_NE(dimmed, nullptr);
    ASSERT_FALSE(dimmed->isHidden());
    EXPECT_LE(dimmed->geometry().bottom(), window.MainImage()->geometry().top());

    // What is typed into the strip starts its text: the copyright sign
    // first, then the words.
    QTest::keyClick(&window, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(session.EditMode, emText);
    QTest::keyClicks(&window, " St Mary Choir");
    EXPECT_EQ(TextEntryState().buffer.size(), std::string("\xA9 St Mary Choir").size());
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
    EXPECT_EQ(window.PageBitmap().size(), page);

    // F7 (Music) leaves it too, also while a text is being typed into it.
    ASSERT_TRUE(DefineFooter());
    QTest::keyClick(&window, Qt::Key_QuoteDbl, Qt::ShiftModifier);
    ASSERT_EQ(session.EditMode, emText);
    QTest::keyClick(&window, Qt::Key_F7);
    EXPECT_EQ(session.EditMode, emMusic);
    EXPECT_EQ(session.CurStave, 2);
    EXPECT_EQ(window.PageBitmap().size(), page);
    EXPECT_EQ(Footers(score), std::vector<std::string>{"\xA9 St Mary Choir"});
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
