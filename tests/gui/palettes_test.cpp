// The symbol palette and the shapes window, worked without showing them,
// and the choosers the drawing modes call.
#include "gui/score_frame_fixture.h"

#include "dialogs/shape_tools_dialog.h"
#include "dialogs/symbol_palette.h"
#include "model/frame.h"
#include "model/score.h"
#include "model/symbols.h"
#include "widgets/radio_group.h"
#include "window/gui/palettes.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWhatsThis>

#include <functional>

namespace {

// A palette laid out 600 pixels wide.
struct ShownPalette {
    TSymbolForm form;
    explicit ShownPalette(const ProgramOptions& options = {}) : form(options)
    {
        form.resize(600, 440);
        form.show();
        form.BuildGrid();
    }
};

} // namespace

TEST(SymbolForm, TheGridFlowsToTheWidthAndPicksTheCellUnderTheClick)
{
    ShownPalette p;
    TSymbolForm& form = p.form;
    const TPaletteGrid& grid = form.Grid();
    ASSERT_EQ(grid.count, 194);
    EXPECT_EQ(grid.cellWidth, 43);
    EXPECT_EQ(grid.cellHeight, 64);
    const int width = form.Picture().width();
    // A row is full once the next cell would pass the right edge.
    EXPECT_EQ(grid.columns, (width - 53) / 43 + 1);
    EXPECT_EQ(form.Picture().height(), (194 + (width - 1) / 44 - 1) / ((width - 1) / 44) * 64);
    const std::vector<std::uint8_t>& codes = form.Codes();

    struct Case {
        const char* what;
        QPoint at;
        Qt::KeyboardModifiers modifiers;
        bool picks;
        int index;
        bool many;
    };
    const Case cases[] = {
        {"left of the first column", {4, 10}, Qt::NoModifier, true, 0, false},
        {"second row, second cell", {10 + 43 + 5, 70}, Qt::NoModifier, true, grid.columns + 1, false},
        {"Ctrl ticks more than one", {10 + 5, 10}, Qt::ControlModifier, true, 0, true},
        {"below the last cell", {15, form.Picture().height() + 100}, Qt::NoModifier, false, 0, false},
    };
    for (const Case& c : cases) {
        form.SetPlaceMany(false);
        form.setResult(0);
        form.PictureReleased(c.at, c.modifiers);
        EXPECT_EQ(form.result() == QDialog::Accepted, c.picks) << c.what;
        if (c.picks) {
            EXPECT_EQ(form.ChosenSymbol(), codes[std::size_t(c.index)]) << c.what;
        }
        EXPECT_EQ(form.GetPlaceMany(), c.many) << c.what;
    }
}

TEST(SymbolForm, HintsNameTheCellAndFollowOnlyTheUsersTick)
{
    ShownPalette p;
    TSymbolForm& form = p.form;
    QRect cell;
    EXPECT_EQ(form.SymbolAtPoint({15, 5}, &cell).toStdString(), SymbolHint(65));
    EXPECT_EQ(cell, QRect(10, 0, 43, 64));
    EXPECT_TRUE(form.SymbolAtPoint({15, form.Picture().height() + 100}).isEmpty());

    EXPECT_TRUE(form.HintsShown());
    form.hintsBox()->setChecked(false);
    EXPECT_TRUE(form.HintsShown());
    form.hintsBox()->click();
    EXPECT_TRUE(form.hintsBox()->isChecked());
    EXPECT_TRUE(form.HintsShown());
    form.hintsBox()->click();
    EXPECT_FALSE(form.HintsShown());
}

TEST(SymbolForm, TheClickAfterExplainPicksNothing)
{
    ShownPalette p;
    TSymbolForm& form = p.form;
    form.findChild<QPushButton*>("bbExplain")->click();
    form.setResult(0);
    form.PictureReleased({15, 5}, Qt::NoModifier);
    EXPECT_EQ(form.result(), 0);
    form.PictureReleased({15, 5}, Qt::NoModifier);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.ChosenSymbol(), 65);
}

// The help mode ends with the window that started it: closed from its title
// bar in the middle of an explanation, the palette would otherwise leave the
// mode on to swallow the next key or click in the score window.
TEST(SymbolForm, ClosingThePaletteEndsTheHelpMode)
{
    for (const bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed ? "destroyed" : "closed");
        {
            ShownPalette p;
            p.form.findChild<QPushButton*>("bbExplain")->click();
            ASSERT_TRUE(QWhatsThis::inWhatsThisMode());
            if (!destroyed)
                p.form.close();
        }
        EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
        if (QWhatsThis::inWhatsThisMode())
            QWhatsThis::leaveWhatsThisMode();
    }
}

TEST(SymbolForm, TheDebugOptionShowsEveryCodeInOrder)
{
    ProgramOptions options;
    options.DebugOptions.set('~');
    {
        ShownPalette p(options);
        EXPECT_EQ(p.form.Grid().count, 256);
        EXPECT_EQ(p.form.Codes()[65], 65);
        const int index = 65;
        const TPaletteGrid& grid = p.form.Grid();
        const QPoint at(10 + (index % grid.columns) * grid.cellWidth + 5, (index / grid.columns) * grid.cellHeight + 5);
        EXPECT_EQ(p.form.SymbolAtPoint(at).toStdString(), "65: " + SymbolBitmapName(65, false));
    }
}

TEST(SymbolForm, TheChooserKeepsThePalettesPlaceAndAnswersThePick)
{
    FrameSettings settings;
    settings.SymbolFormBounds = {30, 40, 620, 450};
    settings.SymbolFormHints = false;
    const std::optional<TSymbolPick> pick = ChooseSymbol(nullptr, settings, [](QDialog& dialog) {
        auto& form = static_cast<TSymbolForm&>(dialog);
        EXPECT_FALSE(form.HintsShown());
        form.show();
        form.resize(700, 450);
        form.BuildGrid();
        form.PictureReleased({15, 5}, Qt::ControlModifier);
        return form.result();
    });
    ASSERT_TRUE(pick.has_value());
    EXPECT_EQ(pick->glyph, 65);
    EXPECT_TRUE(pick->many);
    EXPECT_EQ(settings.SymbolFormBounds.width, 700);
    EXPECT_FALSE(ChooseSymbol(nullptr, settings, [](QDialog&) { return int(QDialog::Rejected); }).has_value());
}

namespace {

// The palette as the Symbol button of a score window opens it.
class SymbolPaletteInWindow : public ScoreFrameTest {
protected:
    void SetUp() override
    {
        ScoreFrameTest::SetUp();
        InstallSymbolPalette();
    }
    void TearDown() override
    {
        SetSymbolChooser(nullptr);
        ScoreFrameTest::TearDown();
    }

    // Clicks the Symbol button; `look` sees the palette once it is up, and
    // then the palette is closed with Abort.
    void OpenPalette(const std::function<void(TSymbolForm&)>& look)
    {
        bool seen = false;
        QTimer up;
        QObject::connect(&up, &QTimer::timeout, [&] {
            auto* form = qobject_cast<TSymbolForm*>(QApplication::activeModalWidget());
            if (!form || seen || !form->isVisible())
                return;
            seen = true;
            QCoreApplication::processEvents();
            look(*form);
            form->findChild<QPushButton*>("bbAbort")->click();
        });
        up.start(10);
        auto* button = window_->ToolBars()->ToolBar("ToolBar1")->findChild<QToolButton*>("tbSymbol");
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        up.stop();
        ASSERT_TRUE(seen);
    }
};

// Every cell of the palette lies within its scroll box: nothing is hidden
// until the palette is made bigger.
bool EveryCellShows(const TSymbolForm& form)
{
    const QWidget* box = form.findChild<QScrollArea*>("ScrollBox1")->viewport();
    return form.Grid().count > 0 && form.picture()->height() <= box->height()
           && form.Grid().columns * form.Grid().cellWidth <= box->width();
}

} // namespace

// The palette first opens big enough to show every symbol, dynamics and
// all; after that it opens at the size the user gave it, in this run and in
// the next (the settings keep it).
TEST_F(SymbolPaletteInWindow, ThePaletteFirstShowsEverySymbolAndThenKeepsItsSize)
{
    settings_.SymbolFormBounds = {};
    OpenScore(2, QSize(1000, 800));
    window_->SetEditUnlocked(true);
    OpenPalette([](TSymbolForm& form) {
        // On a screen too small for that, it takes the screen's whole height.
        const QRect room = form.screen()->availableGeometry();
        EXPECT_TRUE(EveryCellShows(form) || form.height() >= room.height()) << form.width() << " x " << form.height();
        // Where the screen has the room, every symbol shows.
        const QSize roomy = form.SizeShowingEveryCell(QRect(0, 0, 1600, 1200));
        form.resize(roomy);
        QCoreApplication::processEvents();
        EXPECT_TRUE(EveryCellShows(form)) << roomy.width() << " x " << roomy.height();
        // The user makes it wider and lower.
        form.resize(form.width() + 120, form.height() - 150);
    });
    const TWindowBounds left = settings_.SymbolFormBounds;
    EXPECT_GT(left.width, 0);
    EXPECT_GT(left.height, 0);
    for (int opening = 2; opening <= 3; ++opening) {
        SCOPED_TRACE(opening);
        OpenPalette([&](TSymbolForm& form) {
            EXPECT_EQ(form.width(), left.width);
            EXPECT_EQ(form.height(), left.height);
            EXPECT_EQ(form.geometry().topLeft(), QPoint(left.left, left.top));
        });
    }
}

// "More than one" stays as the user left it when the palette opens again,
// ticked or not, whether a symbol was picked or the palette aborted.
TEST_F(SymbolPaletteInWindow, MoreThanOneStaysAsTheUserLeftIt)
{
    OpenScore(2, QSize(1000, 800));
    window_->SetEditUnlocked(true);
    for (const bool many : {true, false, true}) {
        SCOPED_TRACE(many);
        OpenPalette([many](TSymbolForm& form) {
            QCheckBox* box = form.findChild<QCheckBox*>("cbMany");
            ASSERT_NE(box, nullptr);
            if (box->isChecked() != many)
                QTest::mouseClick(box, Qt::LeftButton);
            ASSERT_EQ(box->isChecked(), many);
        });
        OpenPalette([many](TSymbolForm& form) { EXPECT_EQ(form.findChild<QCheckBox*>("cbMany")->isChecked(), many); });
    }
}

TEST(ShapesWindow, WhiteErasesOnlyWithSolidShapes)
{
    TToolsform form;
    EXPECT_EQ(form.windowTitle(), "Miscellaneous shapes");
    form.colourGroup()->SetItemIndex(1);
    for (int code = 0; code < 8; ++code)
        EXPECT_EQ(form.ShapeButton(code)->isEnabled(), code % 2 == 1) << code;
    form.colourGroup()->SetItemIndex(0);
    for (int code = 0; code < 8; ++code)
        EXPECT_TRUE(form.ShapeButton(code)->isEnabled()) << code;
}

TEST(ShapesWindow, AShapeButtonClosesWithItsCodeAndColour)
{
    struct Case {
        int button;
        int colour;
        std::uint8_t dtyp, solid, white;
    };
    for (const Case& c : {Case{0, 0, 2, 0, 0}, Case{3, 1, 0, 1, 1}, Case{4, 0, 3, 0, 0}, Case{7, 0, 1, 1, 0},
                          Case{2, 0, 0, 0, 0}, Case{5, 1, 3, 1, 1}}) {
        const std::optional<TShapePick> pick = ChooseShape(nullptr, [&c](QDialog& dialog) {
            auto& form = static_cast<TToolsform&>(dialog);
            form.colourGroup()->SetItemIndex(c.colour);
            form.ShapeButton(c.button)->click();
            return form.result();
        });
        ASSERT_TRUE(pick.has_value()) << c.button;
        EXPECT_EQ(pick->shape, c.button);
        EXPECT_EQ(pick->colour, c.colour);
        const TDrawobjectData d = pick->Record();
        EXPECT_EQ(d.dtyp, c.dtyp) << c.button;
        EXPECT_EQ(d.solid, c.solid) << c.button;
        EXPECT_EQ(d.dwhite, c.white) << c.button;
    }
    const std::optional<TShapePick> none = ChooseShape(nullptr, [](QDialog& dialog) {
        dialog.findChild<QPushButton*>("bbabort")->click();
        return dialog.result();
    });
    EXPECT_FALSE(none.has_value());
}
