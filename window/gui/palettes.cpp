/*
 * Shows the symbol palette and the shapes window and turns their answers into picks. The install
 * functions register choosers that open these windows for a given view and convert the pick into
 * the form the drawing modes take. A cancelled window gives an empty optional, which is passed on
 * unchanged. The symbol palette also carries its placement and options from one use to the next
 * through the settings.
 */
#include "window/gui/palettes.h"

#include "dialogs/shape_tools_dialog.h"
#include "dialogs/symbol_palette.h"
#include "model/frame.h"
#include "window/gui/command_context.h"
#include "window/gui/drawing_modes.h"

#include <QGuiApplication>
#include <QScreen>

std::optional<TSymbolPick> ChooseSymbol(QWidget* parent, FrameSettings& settings, const DialogExec& exec)
{
    TSymbolForm form(settings, parent);
    // Where the user left it, at the size they gave it; the first time big
    // enough to show every symbol, centred on the window.
    const TWindowBounds& placed = settings.SymbolFormBounds;
    // A width or height of 0 means that no placement has been stored yet.
    if (placed.width > 0 && placed.height > 0) {
        form.setGeometry(placed.left, placed.top, placed.width, placed.height);
    } else {
        // Without a parent the primary screen sets the limit, and with no screen at all the form
        // keeps its default size.
        const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
        if (screen)
            form.resize(form.SizeShowingEveryCell(screen->availableGeometry()));
    }
    form.SetHintsShown(settings.SymbolFormHints);
    form.SetPlaceMany(settings.SymbolFormMany);
    const int result = exec(form);
    // Stored before the result is looked at, so a cancelled palette also remembers its place and
    // options.
    const QRect bounds = form.geometry();
    settings.SymbolFormBounds = {bounds.left(), bounds.top(), bounds.width(), bounds.height()};
    settings.SymbolFormHints = form.HintsShown();
    settings.SymbolFormMany = form.GetPlaceMany();
    if (result != QDialog::Accepted)
        return std::nullopt;
    return TSymbolPick{form.ChosenSymbol(), form.GetPlaceMany()};
}

std::optional<TShapePick> ChooseShape(QWidget* parent, const DialogExec& exec)
{
    TToolsform form(parent);
    if (exec(form) != QDialog::Accepted)
        return std::nullopt;
    return TShapePick{form.ShapeCode(), form.ColourChoice()};
}

TDrawobjectData TShapePick::Record() const
{
    // Shape codes by pairs (outline, solid): rectangle, circle, ellipse,
    // square; the record's kinds are 0 circle, 1 square, 2 rectangle, 3
    // ellipse.
    static constexpr std::uint8_t Kinds[4] = {2, 0, 3, 1};
    TDrawobjectData d{};
    // Shape 5 gives 5 / 2 = 2, the ellipse, and its odd code makes it solid. The mask keeps the
    // index inside the table for codes above 7.
    d.dtyp = Kinds[(shape / 2) & 3];
    // White is made solid whatever the shape code says, so an outline code with colour 1 erases
    // the whole area.
    d.solid = std::uint8_t((shape & 1) != 0 || colour == 1);
    d.dwhite = std::uint8_t(colour == 1);
    return d;
}

void InstallSymbolPalette()
{
    SetSymbolChooser([](ScoreView& view) -> std::optional<TSymbolChoice> {
        const std::optional<TSymbolPick> pick = ChooseSymbol(view.DialogParent(), view.ChangeSettings(), ExecModal);
        if (!pick)
            return std::nullopt;
        return TSymbolChoice{pick->glyph, pick->many};
    });
}

void InstallShapesWindow()
{
    SetShapeChooser([](ScoreView& view) -> std::optional<TShapeChoice> {
        const std::optional<TShapePick> pick = ChooseShape(view.DialogParent(), ExecModal);
        if (!pick)
            return std::nullopt;
        // Carries the shape code as well as the finished record, in which the colour is already
        // worked in.
        return TShapeChoice{pick->shape, pick->Record()};
    });
}
