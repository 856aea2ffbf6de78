/*
 * Turns the wizard's stave definitions into lists of lines, pictures, texts and brace rows for a
 * dialog to paint. BuildWizardPreview sets the size, then walks the staves from top to bottom and
 * appends each one's parts to one WizardPreview, which the helpers fill by reference. Braces
 * follow in a pass of their own, because one brace can span several staves. Vertical positions
 * start from PreviewStaveTop, which PreviewStaveAt uses too, so a height in the picture leads back
 * to the same stave.
 */
#include "files/wizard_preview.h"

#include "model/symbols.h"
#include "model/utilities.h"

#include <algorithm>

namespace {

constexpr int BandHeight = 72;
constexpr int LeftX = 20;
constexpr int BarLineX = 155;
constexpr int ClefX = 40;
constexpr std::uint8_t TopHookCode = 42;
constexpr std::uint8_t EndHookCode = 43;

struct StaveLines {
    int top;      // top line
    int bottom;   // bottom line
};

StaveLines LinesOf(const TStaveDefinition& d, int y)
{
    // The single line lies where the middle line of a five-line stave would be, so top and bottom
    // coincide.
    if (d.lines == 1)
        return {y + 16, y + 16};
    return {y, y + 32};
}

// The clef picture's name and its offset below the stave's top line.
void AddClef(WizardPreview& preview, const TStaveDefinition& d, int y)
{
    int below = 0;
    int kind = d.clef;
    switch (d.clef) {
    case ckTreble: below = 16; break;
    case ckBass:
    case ckAlto: below = 18; break;
    // Tenor borrows the alto picture and sets it 9 pixels higher, 9 instead of 18 below the top
    // line.
    case ckTenor:
        kind = ckAlto;
        below = 9;
        break;
    case ckPercussion1:
    case ckPercussion2: below = 17; break;
    // Leaving here also skips the octave 8 further down.
    default: return;
    }
    const std::string name = ClefBitmapName(kind, false);
    if (!name.empty())
        preview.pictures.push_back({name, ClefX, y + below});
    if (d.clefOctave)
        preview.texts.push_back({"8", 34, y + 42, WizardPreview::TextKind::Octave});
}

// A curly brace from top to bottom with its point at the left of x.
void AddCurlyBrace(WizardPreview& preview, int x, int top, int bottom)
{
    // Equal ends would divide by zero in the loop.
    if (bottom <= top)
        return;
    for (int y = top; y <= bottom; ++y) {
        // f runs from 0 at the top to 2 at the bottom, and g folds it to 0, 1, 0, so the lower
        // half mirrors the upper. At the tips (g = 0) a row covers x - 1 to x, at g = 0.5 x - 7 to
        // x - 2, and at the point (g = 1) x - 9 to x - 8.
        const double f = 2.0 * (y - top) / (bottom - top);
        const double g = f <= 1 ? f : 2 - f;
        const double m = 2 * g * (g - 0.5) * (g - 1);
        const double o = -0.2 * g * (g - 1);
        const double r = 0.2 * g;
        const int x1 = x - int(RoundHalfEven(40 * (m + o + r))) - 1;
        const int x2 = x - int(RoundHalfEven(40 * (r + m - o)));
        preview.braceRows.push_back({y, x1, x2});
    }
}

void AddBraces(WizardPreview& preview, const SystemWizard& wizard)
{
    const int n = wizard.StaveCount();
    for (int first = 1; first <= n; ++first) {
        if (!wizard.Definition(first).brace)
            continue;
        int end = first;
        // The flag ties a stave to the one below, so the first stave without it still belongs to
        // the group: flags on staves 1 and 2 alone give one brace over 1 to 3.
        while (end < n && wizard.Definition(end).brace)
            ++end;
        bool bracketed = false;
        for (int i = first; i <= end; ++i)
            bracketed = bracketed || wizard.Definition(i).bracket;
        // One bracketed stave in the group moves the whole brace left of the bracket's join line
        // at x = 15.
        const int x = bracketed ? 12 : 18;
        const int top = PreviewStaveTop(first);
        const int bottom = PreviewStaveTop(end) + 32;
        if (wizard.Definition(first).squareBrace) {
            preview.lines.push_back({x, top + 2, x - 5, top + 2, 2, false});
            preview.lines.push_back({x - 5, top + 2, x - 5, bottom - 3, 2, false});
            preview.lines.push_back({x - 5, bottom - 3, x, bottom - 3, 2, false});
        } else {
            AddCurlyBrace(preview, x, top, bottom);
        }
        first = end;
    }
}

} // namespace

int PreviewStaveAt(int y, int n)
{
    // Both ends count: stave 1 answers for 20 to 52 and stave 2 for 92 to 124, while 60 lies
    // between them and gives 0.
    for (int k = 1; k <= n; ++k)
        if (y >= PreviewStaveTop(k) && y <= PreviewStaveTop(k) + 32)
            return k;
    return 0;
}

WizardPreview BuildWizardPreview(const SystemWizard& wizard, int selected, int width, int minHeight)
{
    WizardPreview preview;
    const int n = wizard.StaveCount();
    preview.width = width;
    preview.height = std::max(BandHeight * n, minHeight);

    const TStaveDefinition& first = wizard.Definition(1);
    if (n > 1 || first.bracket)
        preview.lines.push_back({LeftX, LinesOf(first, PreviewStaveTop(1)).top, LeftX,
                                 LinesOf(wizard.Definition(n), PreviewStaveTop(n)).bottom, 1, false});

    for (int i = 1; i <= n; ++i) {
        const TStaveDefinition& d = wizard.Definition(i);
        const int y = PreviewStaveTop(i);
        const bool isSelected = i == selected;
        if (d.lines == 1) {
            preview.lines.push_back({LeftX, y + 16, width - 10, y + 16, 1, isSelected});
        } else {
            for (int k = 0; k < 5; ++k)
                preview.lines.push_back({LeftX, y + 8 * k, width - 10, y + 8 * k, 1, isSelected});
        }

        int barTop = d.lines == 1 ? y + 9 : y + 1;
        int barBottom = d.lines == 1 ? y + 24 : y + 32;
        // The middle of the next stave holds a line whether it has one or five. Its own bar line
        // starts above that point, so the two overlap without a gap.
        if (d.barlinesThrough && i < n)
            barBottom = PreviewStaveTop(i + 1) + 16;
        preview.lines.push_back({BarLineX, barTop, BarLineX, barBottom, 2, false});
        if (d.barNumbers)
            preview.texts.push_back({"15", 153, y - 20, WizardPreview::TextKind::BarNumber});

        AddClef(preview, d, y);
        preview.texts.push_back({d.name, LeftX, y - 16, WizardPreview::TextKind::Name});

        if (d.bracket) {
            if (i == 1 || !wizard.Definition(i - 1).bracketToNext)
                preview.pictures.push_back({SymbolBitmapName(TopHookCode, false), LeftX, y + (d.lines == 1 ? 34 : 18)});
            if (!d.bracketToNext)
                preview.pictures.push_back({SymbolBitmapName(EndHookCode, false), LeftX, y + (d.lines == 1 ? 2 : 18)});
            else if (i < n)
                preview.lines.push_back({15, LinesOf(d, y).top, 15,
                                         LinesOf(wizard.Definition(i + 1), PreviewStaveTop(i + 1)).bottom, 4, false});
        }
    }
    AddBraces(preview, wizard);
    return preview;
}
