// Designs of symbol codes 0 to 123: clefs, time-signature digits, notes and
// their heads, flags, dots, bar lines, bracket hooks, accidentals, rests,
// articulations, small and grace notes, baroque ornaments and muffles.
//
// Cell coordinates are screen pixels, y down; a rectangle (x0, y0, x1, y1)
// inks the pixels whose centres lie inside it. The drawing puts cell pixel
// (21, 32) on the object's point after adding the code's offset, so a design
// for a code with offset (ox, oy) has the object's point at (21 - ox, 32 - oy).
// A stave line through a point y shows on pixel row y - 1: a sign centred on
// a line or a space of its point is centred on row 31.5 - oy.
#include "render/glyph_design.h"

#include "model/symbols.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

namespace glyphs {

namespace {

// Sizes (em in pixels) of the families.
constexpr double kClef = 34;       // clefs: the size the treble clef's fixed box asks for
constexpr double kTinyAccidental = 21.3;
constexpr double kDigit = 25.8;    // time-signature digits: 13 rows high
constexpr double kSmallFlag = 21;  // small and grace notes

// A music glyph with its own origin at height y (the line or position it is
// drawn for) and its ink-box point ax at x.
Element OnLine(std::string_view name, double size, double ax, double x, double y, double xscale = 1)
{
    const FontBox& b = BoxOf(name);
    const double k = size / 1000 * xscale;
    Element e = G(std::string(name), x - (b.xmin * k + ax * (b.xmax - b.xmin) * k), y, size);
    e.xscale = xscale;
    return e;
}

// A music glyph stretched so that its ink covers exactly the pixels
// left..right, top..bottom.
Element InPixels(std::string_view name, int left, int right, int top, int bottom)
{
    return InBox(name, left, right + 1, top, bottom + 1);
}

Design PrintNudged(Design d, double dx)
{
    d.printDx = dx;
    return d;
}


// ---- Clefs ----------------------------------------------------------------

// A clef with its own origin on the centre of the stave line it names; the
// normal clefs start at the treble clef's left edge, the small ones a little
// to the right.
Design Clef(std::string_view name, double lineCentre, double left)
{
    return Ink({OnLine(name, kClef, 0, left, lineCentre)});
}

// ---- Time signatures --------------------------------------------------------

constexpr const char* kDigitNames[10] = {"zero", "one", "two", "three", "four",
                                         "five", "six", "seven", "eight", "nine"};

// A digit drawn at a point on a line fills the two spaces above it: with no
// offset rows 17 to 29, centred on column 15.5.
Design Digit(int digit, SymbolOffset o)
{
    return Ink({At(kDigitNames[digit], kDigit, 0.5, 1, 15.5 - o.x, 30 - o.y)});
}

// ---- Notes --------------------------------------------------------------------

// The note symbols drawn at the note's own point: the head fills columns 17
// to 26 and rows 27 to 35 around the line row 31, the stem runs from the
// head's middle to the cell's top or bottom edge.
Design StemNote(bool hollow, bool up)
{
    Design d = Ink({InPixels(hollow ? "noteheads.s1" : "noteheads.s2", 17, 26, 27, 35)});
    d.elements.push_back(up ? R(26, 0, 27, 31) : R(17, 32, 18, 64));
    return d;
}

// Stem and flag of a note whose stem goes up; the drawing puts the picture's
// stem column 25 on the stem and row 1 + offset below the stem end on row 0,
// so the pictures of the longer values, with their larger negative offsets,
// carry the stem further up to make room for their flags. Printed, the stem
// is two of the column's three print pixels wide, the left two, where the
// note's own stem is drawn; on the screen it is the whole column.
Design UpFlag(int hooks, SymbolOffset o)
{
    const char* name = UpFlagName(hooks);
    return Ink({R(25, 0, 25 + 2.0 / 3, 27 - o.y), At(name, kFlag, 0, 0, 25, 0, kFlagUpX)});
}

// Stem and flag of a note whose stem goes down: stem column 17, the flag ends
// on row 59 (the stem end's row with no offset; an offset below the stem end
// lengthens the stem by as much).
// Printed, the stem is two print pixels wide on the columns of the note's
// own stem: the right two of the column's three, or, for the flags of three
// and four hooks (whose hooks reach back over the column's left pixel), the
// left two with the picture one print pixel further right.
Design DownFlag(int hooks, SymbolOffset o)
{
    const char* name = DownFlagName(hooks);
    if (hooks >= 3)
        return PrintNudged(Ink({R(17, 33 - o.y, 17 + 2.0 / 3, 60), At(name, kFlag, 0, 1, 17, 60, kFlagDownX)}), 1);
    return Ink({R(17 + 1.0 / 3, 33 - o.y, 18, 60), At(name, kFlag, 0, 1, 17, 60, kFlagDownX)});
}

// The flags of small notes: the picture's stem end is on row 14 (stem up) or
// 45 (stem down), the note's head 16 rows from it; flags longer than the
// stem carry it further.
Design SmallUpFlag(int hooks)
{
    const char* name = UpFlagName(hooks);
    const double top = std::min(14.0, 30.5 - FlagHeight(name, kSmallFlag));
    // In print the stems of small notes stand 5/3 pixel right of the screen
    // stem's left edge.
    return PrintNudged(Ink({R(25, top, 26, 30), At(name, kSmallFlag, 0, 0, 25, top, kFlagUpX)}), 4);
}

Design SmallDownFlag(int hooks, int stemColumn)
{
    const char* name = DownFlagName(hooks);
    const double bottom = std::max(46.0, 30.5 + FlagHeight(name, kSmallFlag));
    return PrintNudged(Ink({R(stemColumn, 30, stemColumn + 1, bottom),
                            At(name, kSmallFlag, 0, 1, stemColumn, bottom, kFlagDownX)}),
                       6);
}

// A small or grace note: a head of 5 (or with `wide` 6) columns from hx - 2
// and 5 rows around the line row, a 16-pixel stem on the head's right column
// (stem up) or at hx - 2 (stem down), flags, and the acciaccatura slash.
struct TinyNote {
    int hx;
    int lineRow;
    int stem = 0;      // 0 none, 1 up, -1 down
    int hooks = 0;
    const char* head = "noteheads.s2";
    bool slash = false;
    bool wide = false;
};

Design Tiny(const TinyNote& n)
{
    const int right = n.hx + (n.wide ? 3 : 2);
    Design d = Ink({InPixels(n.head, n.hx - 2, right, n.lineRow - 2, n.lineRow + 2)});
    if (n.stem > 0) {
        double top = n.lineRow - 14;
        if (n.hooks > 0)
            top = std::min(top, n.lineRow + 0.5 - FlagHeight(UpFlagName(n.hooks), kSmallFlag));
        d.elements.push_back(R(right, top, right + 1, n.lineRow + 1));
        if (n.hooks > 0)
            d.elements.push_back(At(UpFlagName(n.hooks), kSmallFlag, 0, 0, right, top, kFlagUpX));
        if (n.slash)
            d.elements.push_back(L(right - 2.5, top + 11, right + 3.5, top + 5, 1));
    } else if (n.stem < 0) {
        const int c = n.hx - 2;
        double bottom = n.lineRow + 17;
        if (n.hooks > 0)
            bottom = std::max(bottom, n.lineRow + 0.5 + FlagHeight(DownFlagName(n.hooks), kSmallFlag));
        d.elements.push_back(R(c, n.lineRow, c + 1, bottom));
        if (n.hooks > 0)
            d.elements.push_back(At(DownFlagName(n.hooks), kSmallFlag, 0, 1, c, bottom, kFlagDownX));
        if (n.slash)
            d.elements.push_back(L(c - 2.5, bottom - 11, c + 3.5, bottom - 5, 1));
    }
    return d;
}

// ---- Accidentals --------------------------------------------------------------

// An accidental ends 4 pixels left of its point (column 17 with no offset),
// its own origin on the centre of the position's line or space.
Design Accidental(std::string_view name, double size, SymbolOffset o)
{
    return Ink({OnLine(name, size, 1, 18 - o.x, 31.5 - o.y)});
}

// ---- Rests ------------------------------------------------------------------------

// Rests are centred on column 14 (one pixel right of the point, as heads are,
// with the rests' offset of 8); the font's rests have their origin on the
// centre of the line of their position.
Design Rest(std::string_view name, SymbolOffset o, double xscale = 1)
{
    return Ink({OnLine(name, kStaff, 0.5, 22 - o.x, 31.5 - o.y, xscale)});
}

// ---- Bar lines ----------------------------------------------------------------------

// Thin and thick bars and repeat dots where the bar-line drawing puts them,
// from the top line (row 15 with no offset) to the bottom line (row 47).
struct Bar {
    int x;       // first column relative to the bar line's x
    int width;
};

Design BarLines(std::initializer_list<Bar> bars, std::initializer_list<int> dots, SymbolOffset o)
{
    Design d;
    const double x0 = 21 - o.x, top = 15 - o.y, bottom = 48 - o.y;
    for (const Bar& b : bars)
        d.elements.push_back(R(x0 + b.x, top, x0 + b.x + b.width, bottom));
    for (int dx : dots) {
        // Filled circles of radius 2 half a gap above and below the centre line.
        d.elements.push_back(D(x0 + dx, 32 - o.y - 5, 2));
        d.elements.push_back(D(x0 + dx, 32 - o.y + 4, 2));
    }
    return d;
}

// ---- Signs ----------------------------------------------------------------------------

Design Centred(std::string_view name, double size, double x = 21, double y = 31.5)
{
    return Ink({At(name, size, 0.5, 0.5, x, y)});
}

Design Muffle(int kind)
{
    Design d = Ink({O(21, 31.5, 6, 1.5)});
    switch (kind) {
    case 1:   // crossed
        d.elements.push_back(L(21, 23, 21, 40, 1.5));
        d.elements.push_back(L(12.5, 31.5, 29.5, 31.5, 1.5));
        break;
    case 2:   // crossed diagonally
        d.elements.push_back(L(15, 25.5, 27, 37.5, 1.5));
        d.elements.push_back(L(27, 25.5, 15, 37.5, 1.5));
        break;
    case 3:   // struck through
        d.elements.push_back(L(12.5, 31.5, 29.5, 31.5, 1.5));
        break;
    default:  // filled and crossed
        d.elements.push_back(D(21, 31.5, 3));
        d.elements.push_back(L(21, 23, 21, 40, 1.5));
        break;
    }
    return d;
}

} // namespace

void AddDesignsLow(DesignTable& table)
{
    auto off = [](int code) { return SymbolOffsets[std::size_t(code)]; };
    auto set = [&](int code, Design d) { table[std::size_t(code)] = std::move(d); };

    // Clefs, each on the line it names: the alto clef's C on the centre line,
    // the tenor clef's one gap higher, the bass clef's F on the fourth line,
    // the treble clef's G on the second.
    set(0, Clef("clefs.C", 30.5, 7));
    set(1, Clef("clefs.C", 22.5, 7));
    set(2, Clef("clefs.F", 22.5, 7));
    set(3, Fitted(Clef("clefs.G", 39.5, 7).elements, {7, 27, 1, 61}));
    set(4, Clef("clefs.C_change", 31.5, 9));
    set(5, Clef("clefs.C_change", 23.5, 9));
    set(6, Clef("clefs.F_change", 23.5, 9));
    set(7, Clef("clefs.G_change", 39.5, 9));

    // Time-signature digits 0..9, the number 16 as one picture, common and
    // cut time centred on the stave (drawn two pixels right of the object).
    for (int digit = 0; digit < 10; ++digit)
        set(8 + digit, Digit(digit, off(8 + digit)));
    table[12].fit = InkBox{10, 20, 17, 29};
    set(18, Ink({At("one", kDigit, 1, 1, 15, 30), At("six", kDigit, 0, 1, 16, 30)}));
    set(19, Centred("timesig.C44", kStaff, 19, 31.5));
    set(20, Centred("timesig.C22", kStaff, 19, 31.5));

    // Heads drawn one pixel below the note's point: breve 22 columns wide
    // between the stem places 10 left and 11 right of the note, minim 10.
    set(21, Ink({InPixels("noteheads.sM1double", 11, 32, 25, 35)}));
    set(22, Ink({InPixels("noteheads.s1", 17, 26, 26, 34)}));
    set(23, Fitted(StemNote(true, true).elements, {17, 26, 0, 35}));
    set(24, StemNote(true, false));
    {
        // The bare crotchet head is a 10 x 8 picture; its print picture is a
        // full print cell.
        Design d = Fitted({InPixels("noteheads.s2", 0, 9, 0, 7)}, {0, 9, 0, 7});
        d.width = 10;
        d.height = 8;
        d.printWidth = 3 * SymbolCellWidth;
        d.printHeight = 3 * SymbolCellHeight;
        set(25, std::move(d));
    }
    set(26, StemNote(false, true));
    set(27, StemNote(false, false));

    // Flags with their stems.
    set(28, Fitted(UpFlag(1, off(28)).elements, {25, 34, 0, 26}));
    set(29, DownFlag(1, off(29)));
    set(30, UpFlag(2, off(30)));
    set(31, DownFlag(2, off(31)));
    set(32, UpFlag(3, off(32)));
    set(33, DownFlag(3, off(33)));
    set(34, UpFlag(4, off(34)));
    set(35, DownFlag(4, off(35)));

    // The slash head (also the repeat-beat mark): 18 columns between the
    // stem places 8 left and 9 right of the note, one gap above and below.
    set(36, Fitted({InPixels("noteheads.s2slash", 11, 28, 24, 39)}, {11, 28, 24, 39}));

    // Dots: the first ends 7 columns right of a head's right edge, the second
    // 7 further; the drawing puts them in the space of the dot point.
    set(37, Ink({D(28.5, 30.5, 1.7)}));
    set(38, Ink({D(28.5, 30.5, 1.7), D(35.5, 30.5, 1.7)}));

    // Bar lines as the bar-line drawing paints them: single, double, final.
    set(39, BarLines({{-1, 2}}, {}, off(39)));
    set(40, BarLines({{-6, 2}, {-2, 2}}, {}, off(40)));
    set(41, BarLines({{-8, 2}, {-4, 5}}, {}, off(41)));

    // Bracket hooks at the stave's left end: the bracket's 4-pixel line
    // (columns minx - 5 .. minx - 2) from the centre line out to the hook
    // above the top line (ink from row 6) or below the bottom line (to row 55).
    set(42, Ink({R(14, 16, 18, 33), At("brackettips.up", kStaff, 0, 0, 14, 6)}));
    set(43, Ink({R(14, 29, 18, 46), At("brackettips.down", kStaff, 0, 1, 14, 56)}));

    // Accidentals.
    set(44, Accidental("accidentals.flat", kAccidental, off(44)));
    set(45, Accidental("accidentals.flatflat", kAccidental, off(45)));
    set(46, Fitted(Accidental("accidentals.sharp", kAccidental, off(46)).elements, {8, 16, 19, 44}));
    set(47, Accidental("accidentals.doublesharp", kAccidental, off(47)));
    set(48, Accidental("accidentals.natural", kAccidental, off(48)));

    // Rests: semibreve (hanging from the line above its position), breve
    // (from its position to the line above), minim (sitting on its line),
    // crotchet to hemidemisemiquaver.
    set(49, Ink({R(8, 23, 20, 28)}));
    set(50, Ink({R(12, 22, 17, 31)}));
    set(51, Ink({R(8, 28, 20, 33)}));
    set(52, Rest("rests.2", off(52), 1.15));   // a little wider: its thin strokes hold at screen size
    set(53, Rest("rests.3", off(53)));
    set(54, Rest("rests.4", off(54)));
    set(55, Rest("rests.5", off(55)));
    set(56, Rest("rests.6", off(56)));

    // Small crotchets (also the acciaccatura crotchets, drawn at their head
    // point one pixel below the note) and the small flags.
    set(57, PrintNudged(Tiny({21, 30, 1}), 3));
    set(58, PrintNudged(Tiny({21, 30, -1}), 6));
    set(59, SmallUpFlag(1));
    set(60, SmallDownFlag(1, 19));
    set(61, SmallUpFlag(2));
    set(62, SmallDownFlag(2, 19));
    set(63, SmallUpFlag(3));
    set(64, SmallDownFlag(3, 19));

    // Fermatas. The one above sits at the top of its cell: the scan import
    // places it by its bottom row, 11.
    set(65, Fitted({G("scripts.ufermata", 0, 0, kStaff)}, {10, 31, 0, 11}));
    set(66, Centred("scripts.dfermata", kStaff));

    // Repeat bar lines: start, end, both; and the one-bar repeat sign.
    set(67, BarLines({{-4, 5}, {4, 1}}, {9}, off(67)));
    set(68, BarLines({{-8, 1}, {-4, 5}}, {-13}, off(68)));
    set(69, BarLines({{-6, 1}, {-2, 5}, {6, 1}}, {11, -10}, off(69)));
    set(70, Ink({L(14, 40, 28, 23, 3.5), D(15.5, 26, 2.2), D(26.5, 37, 2.2)}));

    // Articulations, centred over the head's middle (one pixel right of the
    // head point): staccato, staccatissimo below and above the note, marcato
    // above, accent, tenuto.
    set(71, Ink({D(16.5, 39.5, 1.6)}));
    set(72, Accidental("accidentals.mirroredflat", kAccidental, off(72)));
    set(73, Ink({At("scripts.dstaccatissimo", 28, 0.5, 0.5, 16.5, 39.5)}));
    set(74, Ink({At("scripts.ustaccatissimo", 28, 0.5, 0.5, 16.5, 22.5)}));
    set(75, Ink({At("scripts.umarcato", kStaff, 0.5, 1, 21, 20)}));
    set(76, Ink({L(12, 3.5, 22, 6.5, 1), L(22, 6.5, 12, 9.5, 1)}));
    set(77, Ink({R(8, 39, 18, 41)}));
    set(78, Ink({R(8, 31, 18, 33)}));

    // Small minims, and the notes of the sizes "Style 3" and "Style 4" (grace
    // size), each drawn at the note's own point.
    set(79, Tiny({21, 31, 1, 0, "noteheads.s1", false, true}));
    set(80, Tiny({21, 31, -1, 0, "noteheads.s1", false, true}));
    set(81, Tiny({21, 31, 1, 0, "noteheads.s1"}));
    set(82, Tiny({21, 31, -1, 0, "noteheads.s1"}));
    set(83, Tiny({21, 31, 1, 0, "noteheads.s1"}));
    set(84, Tiny({21, 31, -1, 0, "noteheads.s1"}));
    set(85, Tiny({21, 31, 1}));
    set(86, Tiny({21, 31, -1}));
    set(87, Tiny({21, 31, 1}));
    set(88, Tiny({21, 31, -1}));

    // Small heads (drawn two pixels below the note): hollow, black, breve.
    // In print the small stems stand further right: so do the heads.
    set(89, PrintNudged(Ink({InPixels("noteheads.s1", 19, 24, 27, 31)}), 5));
    set(90, PrintNudged(Ink({InPixels("noteheads.s2", 19, 24, 27, 31)}), 5));

    // Acciaccatura quavers with their slash (head point one pixel below the
    // note, then the offsets), and the plain grace-size quavers.
    set(91, PrintNudged(Tiny({18, 31, 1, 1, "noteheads.s2", true}), 3));
    set(92, PrintNudged(Tiny({14, 31, -1, 1, "noteheads.s2", true}), 6));
    set(93, Tiny({21, 31, 1, 1}));
    set(94, Tiny({21, 31, -1, 1}));
    set(95, SmallUpFlag(4));
    set(96, SmallDownFlag(4, 17));
    set(97, PrintNudged(Ink({InPixels("noteheads.sM1double", 16, 29, 28, 32)}), 5));

    // Grace-size semiquavers to hemidemisemiquavers (acciaccatura glyphs).
    set(98, PrintNudged(Tiny({21, 30, -1, 2}), 6));
    set(99, PrintNudged(Tiny({21, 30, 1, 3}), 3));
    set(100, PrintNudged(Tiny({21, 30, -1, 3}), 6));
    set(101, PrintNudged(Tiny({21, 46, 1, 4}), 3));
    set(102, PrintNudged(Tiny({21, 18, -1, 4}), 6));

    // Cross heads: the "Cross" head (stem places 3 left and 6 right of the
    // note), the x-headed semibreve, the x-headed semiquaver with stem up.
    set(103, Ink({InPixels("noteheads.s2cross", 16, 25, 27, 35)}));
    set(104, Ink({InPixels("noteheads.s2cross", 13, 22, 27, 35)}));
    {
        Design d = Ink({InPixels("noteheads.s2cross", 18, 27, 27, 35), R(27, 0, 28, 31),
                        At(UpFlagName(2), kFlag, 0, 0, 27, 0, kFlagUpX)});
        set(109, std::move(d));
    }

    // Baroque ornaments: the upright turn (the one 65-row picture), the
    // inverted turn, trills with a rising end, with a hook from below, with a
    // stroke.
    {
        Design d;
        Element turn = G("scripts.turn", 21, 32.5, 36);
        turn.rotate = 90;
        d.elements.push_back(turn);
        d.height = 65;
        d.printHeight = 3 * SymbolCellHeight + 1;
        set(105, std::move(d));
    }
    set(106, Centred("scripts.reverseturn", kStaff));
    set(107, Centred("scripts.prallup", kStaff));
    set(108, Centred("scripts.upprall", kStaff));
    set(110, Centred("scripts.lineprall", kStaff));

    // Harp muffles.
    set(111, Muffle(1));
    set(112, Muffle(2));
    set(113, Muffle(3));
    set(114, Muffle(4));

    // Segno and coda.
    set(115, Centred("scripts.coda", kStaff));
    set(116, Centred("scripts.segno", kStaff));

    // Quarter-tone flats.
    set(117, Accidental("accidentals.mirroredflat", kAccidental, off(117)));
    set(118, Accidental("accidentals.mirroredflat.flat", kAccidental, off(118)));

    // The second percussion clef, centred on its fixed box's columns.
    set(119, Centred("clefs.varpercussion", kStaff, 24.5, 31.5));

    // Grace-size semibreve with stem down.
    set(120, Tiny({25, 31, -1, 0, "noteheads.s0"}));

    // Accidentals of small staves.
    set(121, Accidental("accidentals.flat", kTinyAccidental, off(121)));
    set(122, Fitted(Accidental("accidentals.sharp", kTinyAccidental, off(122)).elements, {13, 17, 24, 39}));
    set(123, Accidental("accidentals.natural", kTinyAccidental, off(123)));
}

} // namespace glyphs
