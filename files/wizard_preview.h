#pragma once

// The picture of the wizard's system, as records the dialog paints: each
// stave in a band 72 pixels high (its top line 20 pixels into the band),
// with its name, clef, a bar line at x = 155 and "15" above it where bar
// numbers are shown; the system line, bracket hooks and joins, and braces at
// the left. Stave lines of the selected stave are red, everything else ink.

#include "files/system_wizard.h"

#include <compare>
#include <string>
#include <vector>

struct WizardPreview {
    struct Line {
        int x1, y1, x2, y2;
        int width;
        bool selected;   // a stave line of the selected stave
        auto operator<=>(const Line&) const = default;
        bool operator==(const Line&) const = default;
    };
    // A picture by its resource name centred on (x, y): clefs, bracket hooks.
    struct Picture {
        std::string name;
        int x, y;
        auto operator<=>(const Picture&) const = default;
        bool operator==(const Picture&) const = default;
    };
    enum class TextKind { Name, BarNumber, Octave };
    // A text with its top-left corner at (x, y).
    struct Text {
        std::string text;
        int x, y;
        TextKind kind;
        auto operator<=>(const Text&) const = default;
        bool operator==(const Text&) const = default;
    };
    // One pixel row of a curly brace, x1 to x2 inclusive.
    struct Span {
        int y, x1, x2;
        auto operator<=>(const Span&) const = default;
        bool operator==(const Span&) const = default;
    };

    int width = 0;
    int height = 0;
    std::vector<Line> lines;
    std::vector<Picture> pictures;
    std::vector<Text> texts;
    std::vector<Span> braceRows;
};

// The top line of stave i's band (1-based): 20 + 72 (i - 1).
constexpr int PreviewStaveTop(int i) { return 20 + 72 * (i - 1); }
// The stave whose band (its top line to 32 pixels below) holds y; 0 when
// none of the n staves' does.
int PreviewStaveAt(int y, int n);

// The picture of the wizard's (normalised) system for a preview `width`
// pixels wide and at least `minHeight` high; `selected` is the stave shown
// on the construction page.
WizardPreview BuildWizardPreview(const SystemWizard& wizard, int selected, int width, int minHeight);
