// Designs of symbol codes 124 to 255: ornaments, dynamics, octave and
// repeat texts, complete notes, tuplet, figured-bass and fingering digits,
// small rests and time symbols, arpeggio and trill-line pieces.
//
// Cell conventions (screen pixels, y down): the drawing point is (21, 32).
// A stave line drawn through a note's position shows on cell row 31 for
// codes without a vertical offset, so heads, rests and signs that belong to
// a stave position are built around row 31 (shifted by the code's offset).
#include "render/glyph_design.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <string_view>
#include <utility>

namespace glyphs {

namespace {

Element Centred(std::string_view name, double size, double x, double y) {
    return At(name, size, 0.5, 0.5, x, y);
}

// A text whose ink runs from inkLeft to inkRight (fractions of the em,
// measured from the pen origin) is centred on x; y is its baseline.
Element TextCentred(Font font, std::string text, double x, double baseline, double em,
                    double inkLeft, double inkRight) {
    return T(font, std::move(text), x - em * (inkLeft + inkRight) / 2, baseline, em);
}

Design Blank() {
    Design d;
    d.blank = true;
    return d;
}

// A smooth wave along a straight path from (x0, y0) to (x1, y1): `periods`
// whole sine periods of amplitude `amp` across the path, stroked `width`.
void AddWave(std::vector<Element>& out, double x0, double y0, double x1, double y1,
             double periods, double amp, double width) {
    const double dx = x1 - x0, dy = y1 - y0;
    const double len = std::hypot(dx, dy);
    const double nx = -dy / len, ny = dx / len;
    const int steps = static_cast<int>(std::ceil(periods * 16));
    auto point = [&](int i) {
        const double t = static_cast<double>(i) / steps;
        const double w = amp * std::sin(2 * std::numbers::pi * periods * t);
        return std::pair{x0 + dx * t + nx * w, y0 + dy * t + ny * w};
    };
    // Chords over two steps overlap by one, so that every pixel along the
    // path lies well inside some stroke.
    for (int i = 0; i + 1 <= steps; ++i) {
        const auto [ax, ay] = point(i);
        const auto [bx, by] = point(std::min(i + 2, steps));
        out.push_back(L(ax, ay, bx, by, width));
    }
}

// A wave meant to be repeated every `period` pixels along u: its centre line
// is c + amp * cos(2 pi (u - from) / period) for u from `from` to `to` (pixel
// centres a whole number of periods apart), so it starts and ends on a crest
// where it runs straight along u. Square ends reaching half a pixel beyond
// make the first and last pixel rows (or columns) alike, and copies one
// period apart overlap in exactly that row. `alongX` runs u along x.
void AddRepeatingWave(std::vector<Element>& out, bool alongX, double c, double from, double to,
                      double period, double amp, double width) {
    auto at = [&](double u, double v) { return alongX ? std::pair{u, v} : std::pair{v, u}; };
    const int steps = static_cast<int>(std::lround((to - from) / period * 16));
    auto point = [&](int i) {
        const double u = from + (to - from) * i / steps;
        return at(u, c + amp * std::cos(2 * std::numbers::pi * (u - from) / period));
    };
    for (int i = 0; i + 1 <= steps; ++i) {
        const auto [ax, ay] = point(i);
        const auto [bx, by] = point(std::min(i + 2, steps));
        out.push_back(L(ax, ay, bx, by, width));
    }
    // The ends reach a little further inwards than the stroke, to take in
    // its turn within half a pixel of the crest.
    const double crest = c + amp, turn = amp * (1 - std::cos(std::numbers::pi / period)) + 0.2;
    for (double end : {from, to}) {
        const auto [x0, y0] = at(end - 0.5, crest - width / 2 - turn);
        const auto [x1, y1] = at(end + 0.5, crest + width / 2 - 0.05);
        out.push_back(R(x0, y0, x1, y1));
    }
}

// ---- Dynamics -----------------------------------------------------------

struct Letter {
    char c;
    const char* glyph;
    double advance;  // font units
};
constexpr Letter kLetters[] = {
    {'p', "p", 364}, {'f', "f", 320}, {'m', "m", 437}, {'s', "s", 206}, {'z', "z", 285},
};

// A dynamic mark set from the music font's letters at their advances, its
// ink centred on column 21, the x-height band around row 31.
Design Dynamic(std::string_view word) {
    constexpr double size = kStaff, k = size / 1000, baseline = 36;
    double pen = 0, inkLeft = 1e9, inkRight = -1e9;
    std::vector<std::pair<const Letter*, double>> placed;
    for (char c : word) {
        for (const Letter& l : kLetters) {
            if (l.c != c) continue;
            const FontBox& b = BoxOf(l.glyph);
            inkLeft = std::min(inkLeft, pen + b.xmin);
            inkRight = std::max(inkRight, pen + b.xmax);
            placed.emplace_back(&l, pen);
            pen += l.advance;
        }
    }
    const double origin = 21 - (inkLeft + inkRight) / 2 * k;
    Design d;
    for (auto [l, at] : placed) d.elements.push_back(G(l->glyph, origin + at * k, baseline, size));
    return d;
}

// ---- Digits -------------------------------------------------------------

// Ink extents of Liberation Sans Bold digits (em fractions from the pen).
constexpr double kSansBoldInk[10][2] = {
    {0.0396, 0.5151}, {0.0630, 0.5283}, {0.0347, 0.5161}, {0.0229, 0.5200}, {0.0151, 0.5508},
    {0.0308, 0.5283}, {0.0366, 0.5200}, {0.0430, 0.5122}, {0.0317, 0.5254}, {0.0347, 0.5190}};
constexpr const char* kFattenedNames[10] = {
    "fattened.zero", "fattened.one", "fattened.two",   "fattened.three", "fattened.four",
    "fattened.five", "fattened.six", "fattened.seven", "fattened.eight", "fattened.nine"};

// Small digits (small-stave time signatures and figured bass) are the
// time-signature digits at five eighths of their size, in the font's heavier
// cut, which holds its strokes at this size. A small time signature's upper
// digit, drawn four pixels above the small stave's centre, fills the two
// upper spaces one pixel clear of the centre line, half a pixel left of the
// point as the normal digits are.
constexpr double kSmallDigit = 25.8 * 5 / 8;
constexpr double kFigureX = 20.5;    // centre column of a figure
constexpr double kFigureBottom = 34; // bottom edge of a single or upper figure
constexpr double kFigureStep = 10;   // distance of stacked figures

// A figure: a digit whose bottom edge lies on `bottom`; `raised` adds the
// mark of a raised (sharpened) figure: a plus beside a 2, 4 or 5, a stroke
// through a 6 or 7. The marks are strokes of whole pixels, which the font's
// figured-bass signs do not keep at this size.
void AddFigure(std::vector<Element>& out, int digit, bool raised, double bottom) {
    const std::string_view glyph = kFattenedNames[digit];
    const double height = BoxOf(glyph).ymax * kSmallDigit / 1000;
    const double x = raised && digit != 6 && digit != 7 ? kFigureX - 2 : kFigureX;
    out.push_back(At(glyph, kSmallDigit, 0.5, 0, x, bottom - height));
    if (!raised) return;
    const double top = bottom - height;
    switch (digit) {
    case 6:
        out.push_back(L(kFigureX - 3.5, top + 4.5, kFigureX + 3.5, top - 0.5, 1.2));
        break;
    case 7:
        out.push_back(L(kFigureX - 3, top + 4.5, kFigureX + 3, top + 4.5, 1.2));
        break;
    default: {
        const double cx = x + 6, cy = top + height / 2;
        out.push_back(R(cx - 2.5, cy - 0.5, cx + 2.5, cy + 0.5));
        out.push_back(R(cx - 0.5, cy - 2.5, cx + 0.5, cy + 2.5));
        break;
    }
    }
}

// One figure, or two stacked (a lower digit of -1 for none).
Design Figures(int upper, bool upperRaised, int lower = -1, bool lowerRaised = false) {
    Design d;
    AddFigure(d.elements, upper, upperRaised, kFigureBottom);
    if (lower >= 0) AddFigure(d.elements, lower, lowerRaised, kFigureBottom + kFigureStep);
    return d;
}

// ---- Complete notes -----------------------------------------------------

// As the complete crotchets: the head fills columns 17 to 26 and rows 27 to
// 35; the stem runs from its middle to the cell's top or bottom edge; the
// flags are those of the flag pictures (stretched sideways alike).
// Flags longer than the room beside the stem are compressed so that they
// keep clear of the head.
Design FlaggedNote(int flags, bool up) {
    Design d;
    d.elements.push_back(InBox("noteheads.s2", 17, 27, 27, 36));
    const char* name = up ? UpFlagName(flags) : DownFlagName(flags);
    const double length = FlagHeight(name, kFlag);
    if (up) {
        d.elements.push_back(R(26, 0, 27, 31));
        const double squeeze = std::min(1.0, 26 / length);
        d.elements.push_back(At(name, kFlag, 0, 0, 26, 0, kFlagUpX, squeeze));
    } else {
        d.elements.push_back(R(17, 32, 18, 64));
        const double squeeze = std::min(1.0, (64 - 38) / length);
        d.elements.push_back(At(name, kFlag, 0, 1, 17, 64, kFlagDownX, squeeze));
    }
    return d;
}

// ---- Small rests --------------------------------------------------------

// Small rests are the rests at five eighths of their size, centred on
// column 14 like the normal rests; `originRow` is where the font's origin
// goes (the font's rests have it on the line they belong to).
constexpr double kSmallRest = kStaff * 5 / 8;
constexpr double kRestX = 14;

Element SmallRest(std::string_view glyph, double originRow) {
    const FontBox& b = BoxOf(glyph);
    const double k = kSmallRest / 1000;
    return G(std::string(glyph), kRestX - (b.xmin + b.xmax) / 2 * k, originRow, kSmallRest);
}

}  // namespace

void AddDesignsHigh(DesignTable& table) {
    auto set = [&table](int code, Design d) { table[std::size_t(code)] = std::move(d); };

    // 124 to 133 are the user glyphs; the palette names their meanings, and
    // 124, 131 and 132 are spare. Signs written over a note sit at the top
    // of the cell, as the fermata does: up bow, down bow, the mordents and
    // the harmonic circle.
    set(124, Blank());
    set(125, Ink({Centred("scripts.tickmark", kStaff, 21, 31.5)}));    // tick breath mark
    // Up bow, as strokes: the font's hairline side would vanish on screen.
    set(126, Ink({L(17, 1.5, 21, 13.6, 1.3), L(25, 1.5, 21, 13.6, 1.3)}));
    set(127, Ink({At("scripts.downbow", 26, 0.5, 1, 21, 12)}));     // down bow
    set(128, Ink({Centred("scripts.rcomma", kStaff, 21, 31.5)}));      // breath mark
    set(129, Ink({At("scripts.prall", kStaff, 0.5, 1, 21, 11)}));   // inverted mordent
    set(130, Ink({At("scripts.mordent", kStaff, 0.5, 1, 21, 14)})); // mordent
    set(131, Blank());
    set(132, Blank());
    set(133, Ink({At("scripts.flageolet", kStaff, 0.5, 1, 21, 12)})); // harmonic

    set(134, Ink({Centred("pedal.Ped", kStaff, 21, 31.5)}));
    set(135, Ink({Centred("pedal.*", kStaff, 21, 31.5)}));
    set(136, Ink({At("scripts.turn", kStaff, 0.5, 1, 21, 13)}));

    // Multi-bar rest: a thick bar on the middle line between two uprights.
    set(137, Fitted({R(4, 29, 35, 34), R(4, 26, 6, 38), R(33, 26, 35, 38)}, {4, 34, 26, 37}));

    set(138, Dynamic("pp"));
    set(139, Dynamic("p"));
    set(140, Dynamic("mp"));
    set(141, Dynamic("mf"));
    set(142, Dynamic("f"));
    set(143, Dynamic("ff"));
    set(144, Dynamic("sf"));
    set(145, Dynamic("fz"));

    // Octave signs in bold italic, the digit larger than its suffix.
    set(146, Ink({T(Font::SerifBoldItalic, "8", 9.5, 36, 18),
                  T(Font::SerifBoldItalic, "va", 18.5, 36, 14)}));
    set(147, Ink({TextCentred(Font::SerifItalic, "div.", 21, 36, 16, 0.0303, 1.3071)}));

    // Complete quavers to hemidemisemiquavers, stem up and down.
    for (int flags = 1; flags <= 4; ++flags) {
        set(146 + 2 * flags, FlaggedNote(flags, true));
        set(147 + 2 * flags, FlaggedNote(flags, false));
    }

    // Semibreve head: as high as the black head, a little narrower than the
    // font's so that it stays between its stem offsets.
    set(156, Fitted({G("noteheads.s0", 0, 0)}, {15, 28, 27, 35}));

    // Arpeggio wiggle: one period, 8 rows apart from crest to crest; the
    // chain repeats it a gap higher, where its first and last rows coincide.
    // It is built to its box (16, 20, 27, 35) rather than fitted, since
    // fitting would change the period.
    {
        Design d;
        AddRepeatingWave(d.elements, false, 18.5, 27.5, 35.5, 8, 1.6, 1.8);
        set(157, std::move(d));
    }
    set(158, Ink({Centred("scripts.varcoda", kStaff, 21, 31.5)}));
    set(159, Dynamic("ppp"));
    set(160, Dynamic("fff"));
    set(161, Ink({At("scripts.prallprall", kStaff, 0.5, 1, 21, 11)}));

    // Appoggiatura: a small slur over the note.
    {
        Design d;
        const double cx = 21, cy = 12, rx = 8, ry = 4;
        double px = cx - rx, py = cy;
        for (int i = 1; i <= 16; ++i) {
            const double a = std::numbers::pi * (1 - i / 16.0);
            const double qx = cx + rx * std::cos(a), qy = cy - ry * std::sin(a);
            d.elements.push_back(L(px, py, qx, qy, 1.5));
            px = qx;
            py = qy;
        }
        set(162, std::move(d));
    }

    // Tempo note: a crotchet followed by an equals sign.
    set(163, Ink({At("noteheads.s2", 26, 0, 0.5, 9, 38), R(16.4, 18, 17.4, 38),
                  TextCentred(Font::Sans, "=", 28, 39, 18, 0.0488, 0.5347)}));

    // Slide: a short wave rising to the note.
    {
        Design d;
        AddWave(d.elements, 13, 14, 29, 4, 2, 1.4, 1.6);
        set(164, std::move(d));
    }
    set(165, Ink({T(Font::SerifBoldItalic, "8", 9.5, 36, 18),
                  T(Font::SerifBoldItalic, "vb", 18.5, 36, 14)}));
    set(166, Ink({At("scripts.trill", kStaff, 0.5, 1, 21, 20)}));
    set(167, Dynamic("sfz"));
    set(168, Ink({At("scripts.slashturn", kStaff, 0.5, 1, 21, 14)}));

    // Italic digits for tuplet numbers.
    {
        static constexpr double kInk[10][2] = {
            {0.0347, 0.4824}, {0.0234, 0.3989}, {-0.0122, 0.4771}, {-0.0078, 0.4731},
            {-0.0156, 0.4697}, {0.0112, 0.4741}, {0.0342, 0.5000}, {0.0420, 0.5332},
            {0.0181, 0.4849}, {0.0146, 0.4824}};
        for (int digit = 0; digit <= 9; ++digit)
            set(169 + digit, Ink({TextCentred(Font::SerifBoldItalic, std::string(1, '0' + digit),
                                              21, 36.5, 16, kInk[digit][0], kInk[digit][1])}));
    }

    // Three augmentation dots: the first where the single dot stands (the
    // offset is two more), the others a little closer than the double dot's
    // so that the third stays inside the cell.
    set(179, Ink({D(26.5, 30.5, 1.7), D(32.5, 30.5, 1.7), D(38.5, 30.5, 1.7)}));

    // Trill line: five wave periods across the whole cell, level with the
    // body of the trill sign; copies are drawn one ink width (40) apart,
    // where their end columns coincide.
    {
        Design d;
        AddRepeatingWave(d.elements, true, 14, 0.5, 40.5, 8, 1.6, 1.8);
        set(180, std::move(d));
    }

    // Circled digits.
    for (int digit = 1; digit <= 9; ++digit)
        set(180 + digit, Ink({O(21, 31.5, 7, 1.3),
                              TextCentred(Font::SansBold, std::string(1, '0' + digit), 21, 35.5,
                                          11, kSansBoldInk[digit][0], kSansBoldInk[digit][1])}));

    // Figured bass (also the small time-signature digits).
    for (int digit = 0; digit <= 9; ++digit) set(190 + digit, Figures(digit, false));
    set(200, Figures(2, true));
    set(201, Figures(4, true));
    set(202, Figures(5, true));
    set(203, Figures(6, true));
    set(204, Figures(7, true));
    set(205, Figures(4, false, 2, false));
    set(206, Figures(5, false, 3, false));
    set(207, Figures(6, false, 4, false));
    set(208, Figures(6, false, 3, false));
    set(209, Figures(7, false, 3, false));
    set(210, Figures(4, true, 2, false));
    set(211, Figures(4, false, 2, true));
    set(212, Figures(4, true, 2, true));

    set(213, Ink({TextCentred(Font::SerifBoldItalic, "D.C.", 21, 36.5, 16, -0.0073, 1.8086)}));
    set(214, Ink({TextCentred(Font::SerifBoldItalic, "D.S.", 21, 36.5, 16, -0.0073, 1.6978)}));
    set(215, Ink({Centred("scripts.upedalheel", kStaff, 21, 31.5)}));

    // Diamond head: drawn one row lower than the other heads, between the
    // stem offsets of a diamond head (3 left and 5 right of the note).
    set(216, Fitted({G("noteheads.s1diamond", 0, 0)}, {15, 23, 28, 36}));

    // Arrows down and up.
    set(217, Ink({R(20.4, 20, 21.6, 38), At("arrowheads.close.1M1", kStaff, 0.5, 1, 21, 44)}));
    set(218, Ink({R(20.4, 26, 21.6, 44), At("arrowheads.close.11", kStaff, 0.5, 0, 21, 20)}));

    // Recombining parts: two strokes meeting in an arrow, upwards or downwards.
    set(219, Ink({L(11, 44, 21, 24, 1.4), L(31, 44, 21, 24, 1.4),
                  At("arrowheads.close.11", 24, 0.5, 0, 21, 19)}));
    set(220, Ink({L(11, 20, 21, 40, 1.4), L(31, 20, 21, 40, 1.4),
                  At("arrowheads.close.1M1", 24, 0.5, 1, 21, 45)}));

    // Marcato under the note (stem up), and the combinations with staccato
    // under and over the note, the dot nearer the note. The wedges are drawn
    // as strokes, which keep both sides on screen.
    auto wedge = [](double apexY, double openY) {
        return std::vector<Element>{L(15.5, openY, 19.5, apexY, 1.6), L(23.5, openY, 19.5, apexY, 1.6)};
    };
    set(221, Ink(wedge(42, 34.5)));
    {
        std::vector<Element> e = wedge(47, 39.5);
        e.push_back(D(19.5, 35.5, 1.6));
        set(222, Ink(std::move(e)));
        e = wedge(15, 22.5);
        e.push_back(D(19.5, 26.5, 1.6));
        set(223, Ink(std::move(e)));
    }

    // Dotted bar line: five dots down the stave (columns 15 to 17, rows 19
    // to 44); half bar line across the middle two spaces (rows 24 to 39).
    {
        Design d;
        for (int i = 0; i < 5; ++i) d.elements.push_back(R(15, 19 + 6 * i, 18, 21 + 6 * i));
        set(224, std::move(d));
    }
    set(225, Ink({R(20, 24, 22, 40)}));

    set(226, Ink({Centred("clefs.percussion", kStaff, 17, 31.5)}));
    set(227, Ink({Centred("scripts.caesura.straight", kStaff, 21, 27.5)}));

    // Quarter-tone sharps, as large as the other accidentals and ending where
    // they end, four pixels left of the point (their offsets are 5 and -3).
    set(228, Ink({At("accidentals.sharp.slashslash.stem", kAccidental, 1, 0.5, 13, 31.5)}));
    set(229, Ink({At("accidentals.sharp.slashslash.stemstemstem", kAccidental, 1, 0.5, 21, 31.5)}));

    // Small rests (breve, semibreve, minim, crotchet ... hemidemisemiquaver
    // are 231, 230, 232 ... 237), placed as the normal rests are for the same
    // position: the breve in the space above the line, the semibreve hanging
    // from the line above, the minim on the line, the shorter ones around it.
    // The line's row is 31.5 less the code's vertical offset.
    set(231, Ink({SmallRest("rests.M1", 28.5)}));
    set(230, Ink({SmallRest("rests.0", 22.5)}));
    set(232, Ink({SmallRest("rests.1", 31.5)}));
    set(233, Ink({SmallRest("rests.2", 31.5)}));
    set(234, Ink({SmallRest("rests.3", 31.5)}));
    set(235, Ink({SmallRest("rests.4", 29.5)}));
    set(236, Ink({SmallRest("rests.5", 33.5)}));
    set(237, Ink({SmallRest("rests.6", 36.5)}));

    // Small common and cut time, centred on the small stave's middle line
    // (row 30 and 29 after their offsets).
    set(238, Ink({At("timesig.C44", 20, 0.5, 0.5, 20, 30.5)}));
    set(239, Ink({At("timesig.C22", 20, 0.5, 0.5, 20, 29.5)}));

    // Arpeggio ends: arrowheads on the crests that end the wiggle.
    set(240, Ink({At("arrowheads.close.11", 24, 0.5, 0, 20.1, 20.5)}));
    set(241, Ink({At("arrowheads.close.1M1", 24, 0.5, 1, 20.1, 42.5)}));

    set(242, Ink({T(Font::SerifBoldItalic, "15", 3.5, 36, 18),
                  T(Font::SerifBoldItalic, "ma", 21, 36, 14)}));
    set(243, Blank());

    // Fingering digits: small bold digits centred four columns left, which
    // their offset moves back onto the drawing point.
    for (int digit = 0; digit <= 9; ++digit)
        set(244 + digit, Ink({TextCentred(Font::SansBold, std::string(1, '0' + digit), 17, 35.5,
                                          11, kSansBoldInk[digit][0], kSansBoldInk[digit][1])}));

    set(254, Blank());

    // Tiny black head for grace-note chords and small note styles: five by
    // five pixels centred on the note's column, as the grace notes' heads.
    set(255, Ink({InBox("noteheads.s2", 16, 21, 29, 34)}));
}

}  // namespace glyphs
