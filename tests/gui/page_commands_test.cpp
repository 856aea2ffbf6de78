// The header and footer command, the stave information command and the
// tool property command of a score window on the offscreen platform: their
// dialogs are answered by a script instead of being shown.
#include "gui/score_window_fixture.h"

#include "dialogs/headers_footers_dialog.h"
#include "dialogs/page_numbering_dialog.h"
#include "dialogs/single_choice_dialog.h"
#include "dialogs/stave_info_dialog.h"
#include "model/edit_transaction.h"
#include "model/groups.h"
#include "model/services.h"
#include "model/symbols.h"
#include "render/gui/text_metrics.h"
#include "widgets/radio_group.h"
#include "window/edit_state.h"
#include "window/gui/page_commands.h"
#include "window/gui/score_commands.h"
#include "window/gui/tool_properties.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

class PageCommandTest : public ScoreWindowFileTest {
protected:
    PageCommandTest() : ScoreWindowFileTest("page_commands_test", 3) {}

    TMDIChild& Open()
    {
        const std::string file = WriteScore("two.scv", 2);
        window_ = OpenScoreWindow(nullptr, settings_, file, file, {});
        EXPECT_TRUE(WaitFor([this] { return window_.isNull() || window_->Loaded(); }));
        boxes_.clear();
        return *window_;
    }

    void Key(char c)
    {
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, c, Qt::NoModifier, QString(QChar::fromLatin1(c)));
            QApplication::sendEvent(window_.data(), &event);
        }
    }
};

// Which strip to define, as the dialog would be answered.
DialogExec Choose(bool header, std::vector<std::string>* asked = nullptr)
{
    return [header, asked](QDialog& d) {
        if (asked)
            asked->push_back(d.objectName().toStdString());
        auto& ask = dynamic_cast<TchooseHF&>(d);
        ask.Activate();
        (header ? ask.headerButton() : ask.footerButton())->click();
        return int(QDialog::Accepted);
    };
}

} // namespace

// Without a margin for a header or a footer the command says so and opens
// no dialog, which would offer nothing to choose.
TEST_F(PageCommandTest, WithoutMarginsHeaderFooterSaysSoAndOpensNoDialog)
{
    TMDIChild& window = Open();
    Score& score = window.EditedScore();
    score.PageLayout.headerMargin = 0;
    score.PageLayout.footerMargin = 0.05;
    std::vector<std::string> asked;
    EXPECT_FALSE(HeadFootExecute(window.Context(), Choose(true, &asked)));
    EXPECT_EQ(asked, std::vector<std::string>{});
    const std::vector<std::string> errors = boxes_.texts(MessageKind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("no (or no appreciable) header or footer margins"), std::string::npos) << errors[0];
    EXPECT_EQ(window.Session().EditMode, emMusic);
    EXPECT_FALSE(window.Commands().Action("acHeadFoot")->isChecked());
}

// Defining the header or the footer shows its strip with the page-level
// stave current; the command again goes back to the stave, page and
// insertion point the editing began from.
TEST_F(PageCommandTest, HeaderAndFooterEditingGoesBackWhereItBegan)
{
    TMDIChild& window = Open();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    ASSERT_GE(score.PageLayout.headerMargin, 0.1);
    ASSERT_GE(score.PageLayout.footerMargin, 0.1);
    const QSize page = window.PageImage().PageBitmap().size();
    for (const bool header : {true, false}) {
        SCOPED_TRACE(header ? "header" : "footer");
        window.SetCurrentStave(2);
        session.InsertX = 222;
        const int shownPage = session.CurrentPage();
        std::vector<std::string> asked;

        ASSERT_TRUE(HeadFootExecute(window.Context(), Choose(header, &asked)));
        EXPECT_EQ(asked, std::vector<std::string>{"TchooseHF"});
        EXPECT_EQ(session.EditMode, header ? emHeader : emFooter);
        EXPECT_EQ(session.CurStave, 0);
        EXPECT_EQ(session.CurrentPage(), 0);
        EXPECT_LT(window.PageImage().PageBitmap().height(), page.height());
        EXPECT_TRUE(window.Commands().Action("acHeadFoot")->isChecked());

        ASSERT_TRUE(HeadFootExecute(window.Context(), Choose(header, &asked)));
        EXPECT_EQ(asked.size(), 1u);   // leaving asks nothing
        EXPECT_EQ(session.EditMode, emMusic);
        EXPECT_EQ(session.CurStave, 2);
        EXPECT_EQ(session.InsertX, 222);
        EXPECT_EQ(session.CurrentPage(), shownPage);
        EXPECT_EQ(window.PageImage().PageBitmap().size(), page);
        EXPECT_FALSE(window.Commands().Action("acHeadFoot")->isChecked());
    }

    // Cancelled, nothing changes.
    EXPECT_FALSE(HeadFootExecute(window.Context(), [](QDialog&) { return int(QDialog::Rejected); }));
    EXPECT_EQ(session.EditMode, emMusic);
    EXPECT_EQ(session.CurStave, 2);
    // Both commands, the tool button's and the menu's, are there.
    EXPECT_NE(window.Commands().Find("DefineHeadersFooters"), nullptr);
}

// Text typed into the header or footer strip and stored with Enter stays
// in the strip the user edits, not only in the printed page. With the
// pointer away from the strip the text starts at the strip's foot.
TEST_F(PageCommandTest, TextTypedIntoTheHeaderOrFooterStripShowsThere)
{
    struct Metrics {
        QtTextMetrics qt;
        Metrics() { SetTextMetrics(&qt); }
        ~Metrics() { SetTextMetrics(nullptr); }
    } metrics;
    TMDIChild& window = Open();
    EditSession& session = window.Session();
    window.resize(1200, 800);   // as on a screen: the view holds the strip
    auto inked = [&window] {
        const QImage strip = window.PageImage().PageBitmap().convertToFormat(QImage::Format_RGB32);
        const QRgb paper = strip.pixel(0, 0);
        int count = 0;
        for (int y = 0; y < strip.height(); ++y)
            for (int x = 0; x < strip.width(); ++x)
                count += strip.pixel(x, y) != paper;
        return count;
    };
    for (const bool header : {true, false}) {
        SCOPED_TRACE(header ? "header" : "footer");
        ASSERT_TRUE(HeadFootExecute(window.Context(), Choose(header)));
        const std::uint8_t mode = header ? emHeader : emFooter;
        ASSERT_EQ(session.EditMode, mode);
        const int before = inked();
        Key('"');   // text mode
        ASSERT_EQ(session.EditMode, emText);
        for (char c : std::string("Evening"))
            for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent key(type, Qt::Key_A + (std::toupper(static_cast<unsigned char>(c)) - 'A'),
                              std::isupper(static_cast<unsigned char>(c)) ? Qt::ShiftModifier : Qt::NoModifier,
                              QString(QChar::fromLatin1(c)));
                QApplication::sendEvent(window_.data(), &key);
            }
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent enter(type, Qt::Key_Return, Qt::NoModifier, "\r");
            QApplication::sendEvent(window_.data(), &enter);
        }
        ASSERT_EQ(session.EditMode, mode);
        EXPECT_GT(inked(), before + 20);
        ASSERT_TRUE(HeadFootExecute(window.Context(), Choose(header)));   // back to the music
        ASSERT_EQ(session.EditMode, emMusic);
    }
}

// A header edited in its strip is undone from music mode: the page-level
// stave comes back and the stave the user works on stays current (never
// the page-level stave the edit was made on).
TEST_F(PageCommandTest, UndoingAHeaderEditKeepsAScoreStaveCurrent)
{
    TMDIChild& window = Open();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    window.SetCurrentStave(2);
    const auto bytes = [&score] {
        const auto* b = reinterpret_cast<const std::uint8_t*>(score.Staves[0].get());
        return std::vector<std::uint8_t>(b, b + sizeof(TStave));
    };
    ASSERT_TRUE(HeadFootExecute(window.Context(), Choose(true)));
    const std::vector<std::uint8_t> before = bytes();
    {
        EditTransaction edit(score, session, UndoScope::Stave(0));
        TStave& page = score.Stave(0);
        TScoreObject& o = page.objects[++page.nobj];
        ClearObject(o);
        o.typ = otHeadertext;
        o.piece.text = "Opus 1";
        edit.Changed(0);
    }
    ASSERT_TRUE(HeadFootExecute(window.Context(), Choose(true)));
    ASSERT_EQ(session.CurStave, 2);

    window.acUndoExecute();

    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(session.CurStave, 2);
    EXPECT_EQ(session.EditMode, emMusic);
}

TEST_F(PageCommandTest, StaveInformationShowsTheCurrentStave)
{
    TMDIChild& window = Open();
    Score& score = window.EditedScore();
    window.SetCurrentStave(2);
    std::string shownNumber;
    std::string shownObjects;
    ShowStaveInformation(window.Context(), [&](QDialog& d) {
        auto& info = dynamic_cast<TStaveInfo&>(d);
        shownNumber = info.label("anum")->text().toStdString();
        shownObjects = info.label("aobjectcount")->text().toStdString();
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(shownNumber, "2");
    EXPECT_EQ(shownObjects, std::to_string(score.Stave(2).nobj));
    EXPECT_NE(window.Commands().Find("miInformation"), nullptr);
}

// Page Numbering shows the score's settings and OK stores what the dialog
// shows; Cancel changes nothing.
TEST_F(PageCommandTest, PageNumberingStoresTheDialogsValuesOnOk)
{
    TMDIChild& window = Open();
    Score& score = window.EditedScore();
    score.ScoreSettings.withpn = true;
    score.ScoreSettings.pnpos = 4;
    score.ScoreSettings.startpage = 3;
    score.ScoreSettings.pnstyle = 2;
    score.ScoreSettings.pnfstyle = 1;
    window.SetModified(false);
    const TScoreSettings before = score.ScoreSettings;

    int shownPosition = -1;
    int shownFirst = -1;
    EXPECT_FALSE(PageNumExecute(window.Context(), [&](QDialog& d) {
        auto& dialog = dynamic_cast<TFormPageNum&>(d);
        shownPosition = dialog.GetPosition();
        shownFirst = dialog.GetFirstNumber();
        dialog.SetStyle(5);
        return int(QDialog::Rejected);
    }));
    EXPECT_EQ(shownPosition, 4);
    EXPECT_EQ(shownFirst, 3);
    EXPECT_EQ(score.ScoreSettings.pnstyle, before.pnstyle);
    EXPECT_FALSE(window.Modified());

    EXPECT_TRUE(PageNumExecute(window.Context(), [](QDialog& d) {
        auto& dialog = dynamic_cast<TFormPageNum&>(d);
        dialog.positionButton(4)->click();   // top right
        dialog.SetFirstNumber(5);
        dialog.SetOnFirstPage(true);
        dialog.SetAlternating(true);
        dialog.SetStyle(5);
        dialog.SetFontFlags(2);
        return int(QDialog::Accepted);
    }));
    EXPECT_TRUE(score.ScoreSettings.withpn);
    EXPECT_EQ(score.ScoreSettings.pnpos, 2);
    EXPECT_EQ(score.ScoreSettings.startpage, 5);
    EXPECT_TRUE(score.ScoreSettings.pnpg1);
    EXPECT_TRUE(score.ScoreSettings.pnalt);
    EXPECT_EQ(score.ScoreSettings.pnstyle, 5);
    EXPECT_EQ(score.ScoreSettings.pnfstyle, 2);
    EXPECT_TRUE(window.Modified());
    EXPECT_NE(window.Commands().Find("acPageNum"), nullptr);
}

// The tool property command offers the choice of the object in hand; OK
// changes it in hand only (its ghost shows the new kind), Cancel nothing.
TEST_F(PageCommandTest, ToolPropertiesChangeTheObjectInHandOnly)
{
    TMDIChild& window = Open();
    Score& score = window.EditedScore();
    EditSession& session = window.Session();
    window.SetCurrentStave(1);
    const bool modified = window.Modified();

    // Nothing in hand: no choice, no dialog.
    int shown = 0;
    EXPECT_FALSE(ToolPropertiesExecute(window.Context(), [&](QDialog&) { return ++shown, int(QDialog::Accepted); }));
    EXPECT_EQ(shown, 0);

    Key('|');
    ASSERT_TRUE(session.ObjectPending);
    ASSERT_EQ(session.PendingObject.typ, otBarline);
    const int count = score.Stave(1).nobj;
    const TScoreObject before = session.PendingObject;
    EXPECT_FALSE(ToolPropertiesExecute(window.Context(), [](QDialog& d) {
        dynamic_cast<TSingleDialog&>(d).group()->SetItemIndex(4);
        return int(QDialog::Rejected);
    }));
    EXPECT_EQ(std::memcmp(&session.PendingObject, &before, sizeof before), 0);

    EXPECT_TRUE(ToolPropertiesExecute(window.Context(), [&before](QDialog& d) {
        auto& dialog = dynamic_cast<TSingleDialog&>(d);
        EXPECT_EQ(dialog.group()->ItemIndex(), before.barline.btyp);
        dialog.group()->SetItemIndex(4);
        dialog.accept();
        return dialog.result();
    }));
    EXPECT_EQ(session.PendingObject.barline.btyp, 4);
    const StaveRange system = GetStaveGroup(score, 1);
    EXPECT_EQ(session.PendingObject.sy, SymbolCodeForStyle(session.PendingObject.barline, score.Stave(1).lines, system.first == system.last));
    EXPECT_EQ(score.Stave(1).nobj, count);
    EXPECT_EQ(window.Modified(), modified);
}
