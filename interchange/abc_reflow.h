#pragma once

// How the lines of an ABC tune are broken decides the systems of the
// imported score: every music line becomes one stave. Before the import the
// tune viewer proposes a stave size at which the longest line fits the
// page, and can re-break the music lines so that each fits the printable
// width at the stave size and density chosen. Widths are in score units:
// a stave of size s inches spans 4 * 8 units over s, so the printable width
// in units is that width in inches * 32 / s.

#include "model/score.h"

#include <cstdint>
#include <string>
#include <vector>

// A field line: with its blanks removed, a letter, a colon and anything
// after ("K:G", "T: Title").
bool IsAbcHeaderLine(const std::string& line);

// The room one event takes at the density: 15 units for high, 22 for low.
int AbcSpacingUnit(bool highDensity);

// The width of a music line on its stave: (events * spacing unit + 50)
// * 5/3 to the nearest unit.
int EstimateAbcLineWidth(const std::string& line, bool highDensity);

// The printable width of a page in inches: the paper less both margins and
// the gutter.
double AbcPrintableWidth(const TPageRecord& page);

// The right end of a stave on the page at the stave size (inches), in
// score units: the printable width less 5 units. The import's staves end
// there, and re-breaking fills lines up to it.
std::int64_t AbcStaveRightEnd(const TPageRecord& page, double staveSize);

// The stave size (inches) at which the widest music line of the text just
// fits the printable width, but never below the smallest stave of a printed
// edition (pocket editions, 0.19 inches): a wider line is broken into
// staves by the import. A line ending in "\" continues on the next. Field
// lines and comments are not music and are not measured.
double ProposeAbcStaveSize(const std::vector<std::string>& lines, bool highDensity, const TPageRecord& page);

// A stave size (inches) as the tune viewer's field shows it: inches to a
// thousandth, or millimetres to a tenth.
std::string AbcStaveSizeText(double inches, bool millimetres);
// The size the viewer proposes for the text (ProposeAbcStaveSize) as the
// import gets it back from that field when the user keeps it, in inches.
double ProposedAbcStaveSizeAsShown(const std::vector<std::string>& lines, bool highDensity, const TPageRecord& page,
                                   bool millimetres);

struct AbcReflowOptions {
    bool highDensity = true;
    // The forced end-of-line mark: '*' or '!'; a lone "!" (one that is not
    // half of a "!decoration!") then ends a line as "*" does.
    char endLineChar = '*';
    // What opens a chord: '[' (closed by ']') or '+'.
    char chordChar = '[';
    // Inches.
    double staveSize = 0.27;
};

// The text re-broken: field lines before the music and comments first, as
// they were; then the music cut after every bar line and gathered into
// lines that fit the page, each holding whole bars. A field line inside the
// music travels with the bar after it as an inline field ("[K:D]"); a
// forced end-of-line mark after a bar line starts a new line with the next
// bar; a line ending in "::" is split as ":|" and "|:".
std::vector<std::string> ReflowAbcLines(const std::vector<std::string>& lines, const AbcReflowOptions& options,
                                        const TPageRecord& page);
