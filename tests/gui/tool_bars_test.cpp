// The main tool bar: turning it round the window (Alt+F12) with the other
// bars following, and taking its buttons off and putting them back, all
// remembered for the next window.
#include "gui/page_pointer.h"
#include "gui/score_frame_fixture.h"
#include "gui/user_keys.h"

#include "model/object_queries.h"
#include "model/strings.h"
#include "widgets/popup_help.h"
#include "window/gui/text_tool_bar.h"
#include "window/gui/tool_bars.h"
#include "window/edit_state.h"
#include "window/text_entry.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QKeyEvent>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QWhatsThis>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

class ToolBarsTest : public ScoreFrameTest {
protected:
    void SetUp() override
    {
        ScoreFrameTest::SetUp();
        settings_.MusicToolbarPosition = 0;
        settings_.MusicToolbarInvisible.clear();
    }

    QToolBar* Main() { return window_->ToolBars()->ToolBar("ToolBar1"); }
    // Shift+click, a plain click, the mode buttons and keys, each back to
    // music mode, with the page where it was before each.
    void ChangeModesAndKeepThePage();
    // The bar's action that shows the button of that name.
    QAction* Item(const char* name)
    {
        for (QAction* item : Main()->actions())
            if (QWidget* button = Main()->widgetForAction(item); button && button->objectName() == name)
                return item;
        return nullptr;
    }
    std::vector<bool> SeparatorsShown()
    {
        std::vector<bool> shown;
        for (QAction* item : Main()->actions())
            if (item->isSeparator())
                shown.push_back(item->isVisible());
        return shown;
    }
    void AltF12()
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F12, Qt::AltModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_F12, Qt::AltModifier);
        QCoreApplication::sendEvent(window_, &press);
        QCoreApplication::sendEvent(window_, &release);
    }
};

TEST_F(ToolBarsTest, AltF12TurnsTheMainBarRoundTheWindowAndTheOtherBarsFollow)
{
    OpenScore();
    ASSERT_FALSE(SeparatorsShown().empty());
    struct Side {
        int main;
        Qt::Orientation orientation;
        int textBar;    // text, line and block bars
        bool separators;
    };
    const Side sides[] = {
        {tsRight, Qt::Vertical, tsBottom, false},
        {tsBottom, Qt::Horizontal, tsBottom, true},
        {tsLeft, Qt::Vertical, tsTop, false},
        {tsTop, Qt::Horizontal, tsTop, true},
    };
    for (const Side& side : sides) {
        SCOPED_TRACE(side.main);
        AltF12();
        EXPECT_EQ(window_->ToolBars()->MainToolBarSide(), side.main);
        EXPECT_EQ(window_->Settings().MusicToolbarPosition, side.main);
        EXPECT_EQ(Main()->orientation(), side.orientation);
        for (const char* bar : {"toolbartext", "ToolBarLine", "toolbarblockactions"})
            EXPECT_EQ(window_->ToolBars()->ToolBarSide(bar), side.textBar) << bar;
        for (const char* bar : {"ToolBarCurve", "ToolBarHairpin"}) {
            EXPECT_EQ(window_->ToolBars()->ToolBarSide(bar), side.main) << bar;
            EXPECT_EQ(window_->ToolBars()->ToolBar(bar)->orientation(), side.orientation) << bar;
        }
        EXPECT_EQ(window_->ToolBars()->ToolBarSide("ToolBarempty"), tsTop);
        for (bool shown : SeparatorsShown())
            EXPECT_EQ(shown, side.separators);
        // The bar stays shown in music mode wherever it is.
        EXPECT_FALSE(Main()->isHidden());
        EXPECT_TRUE(window_->ToolBars()->ToolBar("ToolBarCurve")->isHidden());
    }
}

TEST_F(ToolBarsTest, ANewWindowTakesTheRememberedSideAndHiddenButtons)
{
    struct Case {
        int position;
        std::string list;
        int side;
        std::string hidden;
    };
    const std::string filler(240, 'x');
    const Case cases[] = {
        {3, "tbprint,tbsave", tsLeft, "tbsave,tbprint"},
        {6, ",tbsave,,tbnothing,tbsav", tsBottom, "tbsave"},
        {-1, filler + ",tbsave", tsTop, "tbsave"},
        // Cut at 255 characters, the last name is no button's whole name.
        {1, filler + "xxxxxxxxxx,tbsave", tsRight, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        settings_.MusicToolbarPosition = c.position;
        settings_.MusicToolbarInvisible = c.list;
        OpenScore();
        EXPECT_EQ(window_->ToolBars()->MainToolBarSide(), c.side);
        EXPECT_EQ(HiddenButtonList(window_->Context()), c.hidden);
        ASSERT_NE(Item("tbprint"), nullptr);
        EXPECT_EQ(Item("tbsave")->isVisible(), c.hidden.find("tbsave") == std::string::npos);
        delete frame_.data();
    }
}

TEST_F(ToolBarsTest, ButtonsComeOffOneByOneAndAllComeBack)
{
    OpenScore();
    ASSERT_NE(Item("tbsave"), nullptr);
    ASSERT_NE(Item("tbText"), nullptr);
    const std::string restoreHint = LoadStr(857);

    // A right click on a button names it and offers to remove it.
    auto* save = Main()->findChild<QToolButton*>("tbsave");
    ASSERT_NE(save, nullptr);
    emit save->customContextMenuRequested(QPoint(2, 2));
    auto* menu = window_->findChild<QMenu*>("pumhidebut");
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
    EXPECT_EQ(window_->ToolBars()->MainBar().rightClicked, "tbsave");
    ASSERT_TRUE(Commands().Run("acHideBut"));
    EXPECT_FALSE(Item("tbsave")->isVisible());
    EXPECT_EQ(boxes_.texts(MessageKind::Information), (std::vector<std::string>{restoreHint}));
    EXPECT_EQ(window_->Settings().MusicToolbarInvisible, "tbsave");
    // The command stays in the menus.
    EXPECT_TRUE(Commands().Action("acSave")->isVisible());

    // The explanation comes once per window.
    window_->ToolBars()->MainBar().rightClicked = "tbprint";
    ASSERT_TRUE(Commands().Run("acHideBut"));
    EXPECT_EQ(boxes_.texts(MessageKind::Information).size(), 1u);
    EXPECT_EQ(window_->Settings().MusicToolbarInvisible, "tbsave,tbprint");

    // The text buttons reduce to one, when the user agrees.
    boxes_.Answer(mrNo);
    ASSERT_TRUE(Commands().Run("miHidethisbutton1"));
    EXPECT_TRUE(Item("tbLyric0") == nullptr || Item("tbLyric0")->isVisible());
    boxes_.Answer(mrYes);
    ASSERT_TRUE(Commands().Run("miHidethisbutton1"));
    EXPECT_TRUE(Item("tbText")->isVisible());
    for (const char* name : {"tbLyric0", "tbChordname"})
        if (QAction* item = Item(name)) {
            EXPECT_FALSE(item->isVisible()) << name;
        }

    // A right click on the bar itself offers to restore them all.
    emit Main()->customContextMenuRequested(QPoint(1, 1));
    auto* restore = window_->findChild<QMenu*>("pumrestore");
    ASSERT_NE(restore, nullptr);
    EXPECT_TRUE(restore->isVisible());
    restore->hide();
    ASSERT_TRUE(Commands().Run("miRestoreallbuttons1"));
    for (QAction* item : Main()->actions())
        if (!item->isSeparator()) {
            EXPECT_TRUE(item->isVisible()) << Main()->widgetForAction(item)->objectName().toStdString();
        }
    EXPECT_EQ(HiddenButtonList(window_->Context()), "");
    EXPECT_EQ(window_->Settings().MusicToolbarInvisible, "");
}

TEST_F(ToolBarsTest, AButtonFollowsItsCommandsStateAndCaption)
{
    OpenScore();
    auto* save = Main()->findChild<QToolButton*>("tbsave");
    ASSERT_NE(save, nullptr);
    QAction* command = Commands().Action("acSave");
    ASSERT_NE(command, nullptr);
    const QString caption = command->text();
    const QString shown = save->text();
    const bool enabled = command->isEnabled();
    command->setEnabled(!enabled);
    EXPECT_EQ(save->isEnabled(), !enabled);
    command->setEnabled(enabled);
    EXPECT_EQ(save->isEnabled(), enabled);
    command->setCheckable(true);
    command->setChecked(true);
    EXPECT_TRUE(save->isCheckable());
    EXPECT_TRUE(save->isChecked());
    command->setChecked(false);
    EXPECT_FALSE(save->isChecked());
    command->setCheckable(false);
    EXPECT_FALSE(save->isCheckable());
    // A new caption is shown at once and measured for the bar.
    command->setText("Save the score now");
    EXPECT_EQ(save->text(), "Save the score now");
    EXPECT_GT(save->sizeHint().width(), save->fontMetrics().horizontalAdvance("Save the score"));
    command->setText(caption);
    EXPECT_EQ(save->text(), shown);
}

// Across the window the main bar shows every button: on a screen too narrow
// for one row it runs on in another rather than putting buttons away.
TEST_F(ToolBarsTest, EveryButtonOfTheMainBarShowsAcrossAWindowOfAnyWidth)
{
    for (int width : {1920, 1600, 1024}) {
        SCOPED_TRACE(width);
        OpenScore(2, QSize(width, 900));
        QTest::qWait(50);
        QToolBar* bar = Main();
        int buttons = 0;
        for (QAction* item : bar->actions()) {
            if (item->isSeparator() || !item->isVisible())
                continue;
            ++buttons;
            QWidget* button = bar->widgetForAction(item);
            const std::string name = button->objectName().toStdString();
            EXPECT_TRUE(button->isVisible()) << name;
            EXPECT_TRUE(bar->rect().contains(button->geometry())) << name;
        }
        EXPECT_GE(buttons, 30);
        const QRect onWindow(bar->mapTo(window_, QPoint(0, 0)), bar->size());
        EXPECT_TRUE(window_->rect().contains(onWindow));
        // The bar is as high as its rows: the page takes the rest.
        EXPECT_GE(window_->findChild<QWidget*>("ScrollBox1")->height() + bar->height(), window_->height() - 40);
        delete frame_.data();
    }
}

// Each mode puts its own bar above the page: the page stays where it is on
// the screen whichever bar shows, so that the click after a Shift+click or
// a change of mode lands on the note or stave it was aimed at.
TEST_F(ToolBarsTest, ThePageStaysPutWhenAModeChangesTheBarBesideIt)
{
    // At the top the main bar runs to three rows across this window, the
    // mode bars to fewer; at the left the mode bars of the top differ among
    // themselves, and those that go with the main bar are narrower than it.
    for (const int side : {int(tsTop), int(tsLeft)}) {
        SCOPED_TRACE(side);
        settings_.MusicToolbarPosition = side;
        OpenScore(2, QSize(1000, 800));
        ChangeModesAndKeepThePage();
        delete frame_.data();
    }
}

void ToolBarsTest::ChangeModesAndKeepThePage()
{
    window_->SetEditUnlocked(true);
    const EditSession& session = window_->Session();
    QWidget* image = window_->Pointer()->MainImage();
    const auto pageOnFrame = [&] {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return image->mapTo(frame_, QPoint(0, 0));
    };
    const auto click = [&](QPoint p, Qt::KeyboardModifiers mods) {
        page_pointer::Send(image, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton, mods);
        page_pointer::Send(image, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, mods);
        page_pointer::Send(image, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, mods);
    };
    const auto button = [&](const char* name) {
        auto* pressed = Main()->findChild<QToolButton*>(name);
        ASSERT_NE(pressed, nullptr) << name;
        QTest::mouseClick(pressed, Qt::LeftButton);
    };
    const TStave& stave = window_->EditedScore().Stave(1);
    QPoint note;
    for (int i = 1; i <= stave.nobj; ++i)
        if (stave.objects[i].typ == otNote && note.isNull())
            note = QPoint(stave.objects[i].note.headX, stave.objects[i].y);
    ASSERT_FALSE(note.isNull());
    const QPoint home = pageOnFrame();
    struct Step {
        const char* what;
        std::function<void()> act;
        std::uint8_t mode;
    };
    const Step steps[] = {
        {"Shift+click on a note", [&] { click(note, Qt::ShiftModifier); }, emMultiSelect},
        {"a plain click on the paper", [&] { click(QPoint(600, stave.sy + 60), Qt::NoModifier); }, emMusic},
        {"the Hairpin button", [&] { button("tbHairpin"); }, emHairpin},
        {"Esc", [&] { QTest::keyClick(window_, Qt::Key_Escape); }, emMusic},
        {"the Line button", [&] { button("tbLine"); }, emLine},
        {"Esc", [&] { QTest::keyClick(window_, Qt::Key_Escape); }, emMusic},
        {"the double quote key", [&] { QTest::keyClick(window_, Qt::Key_QuoteDbl, Qt::ShiftModifier); }, emText},
        {"Esc", [&] { QTest::keyClick(window_, Qt::Key_Escape); }, emMusic},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        ASSERT_EQ(session.EditMode, step.mode);
        const QPoint page = pageOnFrame();
        EXPECT_EQ(page.x(), home.x());
        EXPECT_EQ(page.y(), home.y());
    }
}

namespace {

// The contrast of two colours as the accessibility guidelines reckon it:
// 1 for the same colour, 21 for black on white.
double Contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

// A caption on the bar reads clearly against the bar, the caption of a
// button that is shut for now as well.
TEST_F(ToolBarsTest, EveryCaptionOfTheMainBarReadsAgainstTheBar)
{
    OpenScore(1, QSize(1920, 900));
    QCoreApplication::processEvents();
    QToolBar* bar = Main();
    const QImage image = bar->grab().toImage();
    int disabled = 0;
    for (QAction* item : bar->actions()) {
        if (item->isSeparator() || !item->isVisible())
            continue;
        QWidget* button = bar->widgetForAction(item);
        const QRect box = button->geometry();
        const QColor background = image.pixelColor(box.topLeft() + QPoint(1, 1));
        double best = 1;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                best = std::max(best, Contrast(image.pixelColor(x, y), background));
        disabled += button->isEnabled() ? 0 : 1;
        EXPECT_GE(best, 4.5) << button->objectName().toStdString() << (button->isEnabled() ? "" : " (disabled)");
    }
    // A score of one page: the page buttons are shut.
    EXPECT_GT(disabled, 0);
}

// The main bar ends with Explain, and each bar of a drawing mode has its
// own: a click puts the window into help mode, and the next click on a
// button of the bar explains it.
TEST_F(ToolBarsTest, EachBarsExplainButtonExplainsTheButtonClickedNext)
{
    struct Case {
        std::uint8_t mode;
        const char* bar;
        const char* explain;
        const char* clicked;
        const char* explanation;
    };
    const Case cases[] = {
        {emMusic, "ToolBar1", "tbexplain0", "tbsave", "Save score to disk"},
        {emText, "toolbartext", "tbExplain1", "tbcompletetxt", "Complete text and return"},
        {emLine, "ToolBarLine", "tbExplain2", "tbLine3", "Set line thickness 3"},
        {emCurve, "ToolBarCurve", "rbexplain3", "tbCurve2", "Set curve thickness 2"},
        {emHairpin, "ToolBarHairpin", "tbexplain4", "tbhairpin1", "Set line thickness 1"},
    };
    OpenScore();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bar);
        window_->SetMode(c.mode);
        QToolBar* bar = window_->ToolBars()->ToolBar(c.bar);
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(bar->isVisible());
        auto* explain = bar->findChild<QToolButton*>(c.explain);
        auto* clicked = bar->findChild<QToolButton*>(c.clicked);
        ASSERT_NE(explain, nullptr);
        ASSERT_NE(clicked, nullptr);
        EXPECT_EQ(explain->statusTip(), QString("Press this button twice to see what it does."));
        QTest::mouseClick(explain, Qt::LeftButton);
        ASSERT_TRUE(QWhatsThis::inWhatsThisMode());
        QTest::mouseClick(clicked, Qt::LeftButton);
        EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
        QWidget* balloon = HelpBalloon();
        ASSERT_NE(balloon, nullptr);
        EXPECT_EQ(balloon->accessibleDescription(), QString(c.explanation));
        balloon->close();
        if (QWhatsThis::inWhatsThisMode())
            QWhatsThis::leaveWhatsThisMode();
        window_->SetMode(emMusic);
    }
}

// Enter in the text tool bar's size box applies the size typed there and
// keeps text mode: the keys go back to the text being typed.
TEST_F(ToolBarsTest, EnterInTheFontSizeBoxAppliesTheSizeAndKeepsTextMode)
{
    // Wide enough for the whole text bar.
    OpenScore(2, QSize(1900, 800));
    const EditSession& session = window_->Session();
    for (Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(enter == Qt::Key_Return ? "Return" : "keypad Enter");
        ASSERT_TRUE(Commands().Run("actextmode"));
        ASSERT_EQ(session.EditMode, emText);
        QTest::keyClicks(window_, "Sym");
        ASSERT_EQ(window_->Edit().text.buffer, "Sym");
        QComboBox* size = TextFontSizeBox(window_->Context());
        ASSERT_NE(size, nullptr);
        ASSERT_TRUE(size->isVisible());
        size->setFocus(Qt::MouseFocusReason);
        size->lineEdit()->selectAll();
        QTest::keyClicks(size->lineEdit(), "20");
        QTest::keyClick(size->lineEdit(), enter);
        EXPECT_EQ(session.EditMode, emText);
        EXPECT_EQ(window_->Edit().text.font.size, 20);
        EXPECT_EQ(window_->Edit().text.buffer, "Sym");
        // What is typed next goes on with the text.
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClicks(QApplication::focusWidget(), "phony");
        EXPECT_EQ(window_->Edit().text.buffer, "Symphony");
        Commands().Run("tbcompletetxt");
        ASSERT_EQ(session.EditMode, emMusic);
    }
}

// Letters typed into the font name box (or the text function or alignment
// box) after it was clicked choose from its list and stay in the box: none
// reaches the text being typed, nor ends it. Enter or Esc gives the keys
// back, and text mode goes on.
TEST_F(ToolBarsTest, LettersTypedIntoABoxStayThereUntilEnterOrEsc)
{
    const char* boxes[] = {"comboFonts", "comboTextRole", "comboTextAlign"};
    // Wide enough for the whole text bar.
    OpenScore(2, QSize(1900, 800));
    TMDIChild& window = *window_;
    for (const char* name : boxes) {
        for (int leave : {Qt::Key_Return, Qt::Key_Escape}) {
            SCOPED_TRACE(std::string(name) + (leave == Qt::Key_Return ? " Enter" : " Esc"));
            QTest::keyClick(&window, Qt::Key_F9);
            ASSERT_EQ(window.Session().EditMode, emText);
            TypeCharacters("Hello");
            ASSERT_EQ(window.Edit().text.buffer, "Hello");
            auto* box = window.findChild<QComboBox*>(name);
            ASSERT_NE(box, nullptr);
            // Clicked open, the list closed with Esc: the box keeps the keys.
            QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
            if (QApplication::activePopupWidget())
                PressKey(Qt::Key_Escape);
            ASSERT_EQ(QApplication::focusWidget(), box);
            // The first letters of another of its items choose it.
            const QString item = box->itemText(box->currentIndex() == 1 ? 2 : 1).toLower();
            TypeCharacters(item.left(2).toStdString());
            EXPECT_EQ(window.Edit().text.buffer, "Hello") << "nothing typed into the box reached the text";
            EXPECT_EQ(QApplication::focusWidget(), box) << "the box keeps the keys";
            PressKey(leave);
            EXPECT_EQ(window.Session().EditMode, emText) << "the key only leaves the box";
            EXPECT_EQ(window.Edit().text.buffer, "Hello");
            EXPECT_NE(QApplication::focusWidget(), box);
            TypeCharacters("!");
            EXPECT_EQ(window.Edit().text.buffer, "Hello!") << "the keys type the text again";
            QTest::keyClick(&window, Qt::Key_Return);
            ASSERT_EQ(window.Session().EditMode, emMusic);
        }
    }
}

// A choice made with the mouse from the open list of the font name, text
// function or alignment box gives the keys back to the text being typed.
// With nothing typed yet, an Enter pressed straight after it only confirms
// the choice, as it does after a choice typed into the box: text mode goes
// on, and the letters after it type the text, which the next Enter stores
// with the role chosen. With text typed, that Enter stores it, in what was
// chosen.
TEST_F(ToolBarsTest, EnterAfterAChoiceFromAnOpenListKeepsTextMode)
{
    const char* boxes[] = {"comboFonts", "comboTextRole", "comboTextAlign"};
    OpenScore(2, QSize(1900, 800));
    TMDIChild& window = *window_;
    Score& score = window.EditedScore();
    char mark = 'a';   // each text its own
    for (const char* name : boxes) {
        for (const std::string before : {"", "Poco"}) {
            SCOPED_TRACE(std::string(name) + " after \"" + before + "\"");
            // Typed before the choice, or after it.
            const std::string text = (before.empty() ? "rit" : before) + mark++;
            QTest::keyClick(&window, Qt::Key_F9);
            ASSERT_EQ(window.Session().EditMode, emText);
            if (!before.empty())
                TypeCharacters(text);
            auto* box = window.findChild<QComboBox*>(name);
            ASSERT_NE(box, nullptr);
            const int item = (box->currentIndex() + 1 + box->count() / 2) % box->count();
            QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
            ASSERT_NE(QApplication::activePopupWidget(), nullptr) << "the list is open";
            // The list takes no click until a double click's time has
            // passed since it opened (the release of the click that opened
            // it chooses nothing).
            QTest::qWait(QApplication::doubleClickInterval() + 50);
            QAbstractItemView* list = box->view();
            const QRect place = list->visualRect(box->model()->index(item, 0));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
            ASSERT_EQ(QApplication::activePopupWidget(), nullptr) << "the choice closed the list";
            ASSERT_EQ(box->currentIndex(), item);
            EXPECT_NE(QApplication::focusWidget(), box) << "the keys are the text's again";

            if (before.empty()) {
                PressKey(Qt::Key_Return);
                EXPECT_EQ(window.Session().EditMode, emText) << "Enter confirmed the choice";
                TypeCharacters(text);
                EXPECT_EQ(window.Edit().text.buffer, text);
            }
            PressKey(Qt::Key_Return);
            ASSERT_EQ(window.Session().EditMode, emMusic) << "Enter stores the text typed";
            int stored = 0;
            for (int n = 1; n <= score.NStaves; ++n)
                for (int i = 1; i <= score.Stave(n).nobj; ++i)
                    if (JoinedObjectText(score, n, i) == text) {
                        ++stored;
                        if (std::string(name) == "comboTextRole") {
                            EXPECT_EQ(score.Stave(n).objects[i].role, box->itemData(item).toInt());
                        }
                    }
            EXPECT_EQ(stored, 1);
        }
    }
}

// A button of the main bar leaves the keys with the page: a note letter
// typed straight after the click (or after Tab) starts a note, whatever
// widget had the focus.
TEST_F(ToolBarsTest, KeysTypedAfterAButtonReachThePage)
{
    OpenScore(2, QSize(1900, 800));
    const EditSession& session = window_->Session();
    struct Case {
        const char* button;   // null: Tab instead of a click
    };
    const Case cases[] = {{"tbNext"}, {"tbPrev"}, {"tbRedraw"}, {"tbBottom"}, {"tbTop"}, {"tbnotepos"}, {nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button ? c.button : "Tab");
        window_->SetMode(emMusic);
        ASSERT_FALSE(PlacingNow(session, window_->Edit()));
        if (c.button) {
            auto* button = Main()->findChild<QToolButton*>(c.button);
            ASSERT_NE(button, nullptr);
            ASSERT_TRUE(button->isVisible());
            if (!button->isEnabled())
                continue;
            QTest::mouseClick(button, Qt::LeftButton);
        } else {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window_, Qt::Key_Tab);
        }
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_TRUE(focus == window_ || window_->isAncestorOf(focus));
        EXPECT_EQ(qobject_cast<QToolButton*>(focus), nullptr) << focus->objectName().toStdString();
        QTest::keyClick(focus, Qt::Key_C);
        EXPECT_TRUE(PlacingNow(session, window_->Edit()));
        EXPECT_EQ(session.PendingObject.typ, otNote);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(PlacingNow(session, window_->Edit()));
    }
}

} // namespace

