/*
 * Upgrades a freshly read older score in place to the current model. ConvertOlderScore first looks
 * for duplicates on all staves, then gives the page texts on stave 0 their roles, then converts
 * each existing stave from 1 up and finally packs them. ConvertStave picks a small function for
 * each object from a table indexed by the older form of its kind, while StaveConversion carries
 * the stave and the key state from one object to the next.
 */
#include "files/convert_older.h"

#include "model/lookups.h"
#include "model/messages.h"
#include "model/object_kinds.h"
#include "model/packing.h"
#include "model/primitives.h"
#include "model/report_window.h"
#include "model/score.h"
#include "model/strings.h"
#include "model/utilities.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace {

constexpr int sidConvertingNotice = 840;
constexpr int sidDuplicatesFound = 1071;

bool IsSoundingNote(const TScoreObject& o)
{
    return o.typ == otNote && !o.note.rest;
}

// Page texts of those versions had no roles: a text in the header margin
// becomes a header text, one in the footer margin a footer text measured
// from the top of the footer area, and any other is dropped.
void AssignPageTextRoles(Score& score, const EditSession& session)
{
    TStave* page = score.Staves[0].get();
    if (!page || page->nobj == 0 || score.StaveSize <= 0)
        return;
    const double scale = 4.0 * StaveGapTable[0] / score.StaveSize;
    const TPageRecord& pg = score.PageLayout;
    const std::int64_t header = RoundHalfEven(pg.headerMargin * scale);
    const std::int64_t footer = RoundHalfEven(pg.footerMargin * scale);
    const std::int64_t body = RoundHalfEven(
        (pg.height - pg.topMargin - pg.bottomMargin - pg.footerMargin - pg.headerMargin) * scale);
    for (int i = 1; i <= page->nobj; ++i) {
        TScoreObject& o = page->objects[i];
        if (o.typ != otPageText)
            continue;
        // With a header of 100, a body of 800 and a footer of 100, a text at y 50 becomes a header
        // text, one at 950 a footer text with y 50, and one at 500 or 1001 is dropped.
        if (o.y < header) {
            o.typ = otHeadertext;
        } else if (header + body <= o.y && o.y <= header + body + footer) {
            o.typ = otFootertext;
            o.y = std::int32_t(o.y - (header + body));
        } else {
            o.typ = otNothing;
        }
    }
    PackStave(score, session, 0, true);
}

// The lower figure of a signature written as digit symbols: codes 9 to 17
// are the digits 1 to 9, code 18 is 16; 0 for any other code.
int LowerFigure(int symbol)
{
    if (symbol >= 9 && symbol <= 17)
        return symbol - 8;
    if (symbol == 18)
        return 16;
    return 0;
}

// A time signature whose figures were separate objects: the lower figure
// sits 16 below the middle line and gathers the upper digits on the middle
// line around it, which become Nothing.
void JoinTimeSigDigits(TStave& st, TScoreObject& lower)
{
    const int bottom = LowerFigure(lower.sy);
    int top = 0;
    if (bottom != 0) {
        for (int j = 1; j <= st.nobj; ++j) {
            TScoreObject& digit = st.objects[j];
            // The objects must be in order of x: the digits are read from left to right, and the
            // search stops at the first object more than 16 to the right.
            if (digit.x > lower.x + 16)
                break;
            if (&digit == &lower || digit.typ != otTimesig || digit.y != st.sy)
                continue;
            if (digit.x >= lower.x - 16 && digit.x <= lower.x + 8) {
                // Codes 9 and 10 on the middle line give 1 and then 1 * 10 + 2 = 12; with a lower
                // code of 16, an 8, the signature is 12/8.
                top = top * 10 + (digit.sy - 8);
                digit.typ = otNothing;
            }
        }
    }
    // The old data is dropped in every case, so an unknown lower code gathers no digits and leaves
    // a signature of zeros.
    lower.timesig = TTimesigData{};
    if (bottom != 0) {
        lower.timesig.top = std::uint8_t(top);
        lower.timesig.bot = std::uint8_t(bottom);
    }
    lower.y = st.sy;
}

// What converting a stave carries from object to object.
struct StaveConversion {
    TStave& stave;
    std::uint8_t natks;   // the score's: key changes cancel with naturals
    bool firstKey = true;
};

// The conversion of object i, by its kind's older form.
using ObjectConversion = void (*)(StaveConversion& c, TScoreObject& o, int i);

void ConvertClef(StaveConversion&, TScoreObject& o, int)
{
    o.clef.oct8up = 0;
    o.clef.oct8dn = 0;
}

// The first key of a stave cancels nothing.
void ConvertKeysig(StaveConversion& c, TScoreObject& o, int)
{
    o.keysig.nat = c.firstKey ? 0 : c.natks;
    c.firstKey = false;
}

void ConvertTimesig(StaveConversion& c, TScoreObject& o, int)
{
    if (o.y == c.stave.sy + 16)
        JoinTimeSigDigits(c.stave, o);
}

void ConvertBarline(StaveConversion&, TScoreObject& o, int)
{
    o.barline.fbn = 0;
    o.barline.bn = 0;
    o.barline.show = 0;
}

void ConvertNote(StaveConversion& c, TScoreObject&, int i)
{
    // The index is passed on instead of the object, because the conversion searches the stave for
    // neighbours and can move them too.
    ConvertOlderNote(c.stave, i);
}

void ConvertAccidental(StaveConversion&, TScoreObject& o, int)
{
    o.accidental.paren = 0;
    o.accidental.datx = 0;
}

void ConvertLine(StaveConversion&, TScoreObject& o, int)
{
    o.line.ltyp = 0;
    o.line.seg = 0;
    o.line.gap = 0;
    o.line.leg = 0;
    o.line.legdir = 0;
}

void ConvertCurve(StaveConversion&, TScoreObject& o, int)
{
    o.curve.catt &= std::uint8_t(~2u);
    if (o.curve.cgrad == 0)
        o.curve.cgrad = 90;
}

// The glyphs of these rows were drawn from another origin. The position is
// moved in copies: the record is packed.
void ConvertSymbolRow(StaveConversion&, TScoreObject& o, int)
{
    std::int16_t x = o.x;
    std::int32_t y = o.y;
    if (o.sy == 71 || o.sy == 73)
        IncSmallInt(x, y, -6, 8);
    else if (o.sy == 74)
        IncSmallInt(x, y, -6, 9);
    else if (o.sy == 76)
        IncSmallInt(x, y, 3, -25);
    o.x = x;
    o.y = y;
}

void ConvertArpeggio(StaveConversion&, TScoreObject& o, int)
{
    o.arpeggio.aup = 0;
    o.arpeggio.adn = 0;
}

void ConvertTextPiece(StaveConversion&, TScoreObject& o, int)
{
    o.piece.tatt &= std::uint8_t(~((1u << tfEvenPagesOnly) | (1u << tfOddPagesOnly)));
    o.piece.text.assign(ConvertOlderTextChars(o.piece.text.str()));
}

ObjectConversion ConversionOf(TOlderFormId id)
{
    static constexpr std::array<ObjectConversion, OlderFormCount> conversions = [] {
        std::array<ObjectConversion, OlderFormCount> t{};
        t[std::size_t(TOlderFormId::Clef)] = ConvertClef;
        t[std::size_t(TOlderFormId::Keysig)] = ConvertKeysig;
        t[std::size_t(TOlderFormId::Timesig)] = ConvertTimesig;
        t[std::size_t(TOlderFormId::Barline)] = ConvertBarline;
        t[std::size_t(TOlderFormId::Note)] = ConvertNote;
        t[std::size_t(TOlderFormId::Accidental)] = ConvertAccidental;
        t[std::size_t(TOlderFormId::Line)] = ConvertLine;
        t[std::size_t(TOlderFormId::Curve)] = ConvertCurve;
        t[std::size_t(TOlderFormId::SymbolRow)] = ConvertSymbolRow;
        t[std::size_t(TOlderFormId::Arpeggio)] = ConvertArpeggio;
        t[std::size_t(TOlderFormId::TextPiece)] = ConvertTextPiece;
        return t;
    }();
    // id must be below OlderFormCount. A form without a function yields null, which ConvertStave
    // skips.
    return conversions[std::size_t(id)];
}

void ConvertStave(TStave& st, std::uint8_t natks)
{
    st.midiU = 0;
    st.midiD = 0;
    st.twoVoices = 1;
    st.invisible = 0;
    st.lines = 5;
    st.size = 0;
    st.ossia = 0;
    st.xpose = 0;
    st.pipeStyle = 0;

    StaveConversion conversion{st, natks};
    // Objects are converted in ascending order, so a note's earlier neighbours are already
    // converted while later ones still hold old codes. A dropped object only changes its type,
    // which keeps the object numbers in the beam links valid during the walk.
    for (int i = 1; i <= st.nobj; ++i) {
        TScoreObject& o = st.objects[i];
        o.gaset = 0;
        o.spare = 0;
        if (const ObjectConversion convert = ConversionOf(ObjectKind(o.typ).olderForm))
            convert(conversion, o, i);
    }
}

} // namespace

TTimesigData MakeTimeSigData(int top, int bottom)
{
    TTimesigData t{};
    t.top = std::uint8_t(top);
    t.bot = std::uint8_t(bottom);
    t.onefig = bottom == 1 ? 1 : 0;
    t.spec = 0;
    return t;
}

std::string ConvertOlderTextChars(const std::string& text)
{
    std::string out = text;
    for (char& c : out) {
        // Plain char may be signed, in which case 141 would be -115 and match no case.
        switch (static_cast<unsigned char>(c)) {
        case 141: c = char(29); break;   // flat
        case 142: c = char(28); break;   // natural
        case 143: c = char(27); break;   // sharp
        default: break;
        }
    }
    return out;
}

// The steps depend on their order. The stem is settled first and then used to find chord partners,
// from which duration and x are taken; beam links are checked before the head code, whose meaning
// depends on the final duration and the beaming. A rest, another type of object or an index
// outside 1 to nobj is left alone.
void ConvertOlderNote(TStave& stave, int i)
{
    TStave* st = &stave;
    if (i < 1 || i > st->nobj || !IsSoundingNote(st->objects[i]))
        return;
    TScoreObject& obj = st->objects[i];
    TNoteData& n = obj.note;
    const int count = st->nobj;
    auto other = [&](int k) { return k != i && IsSoundingNote(st->objects[k]); };

    // A breve or semibreve beside a stemmed note takes the voice that its
    // pitch gives it against that note.
    if (n.d <= durSemibreve) {
        for (int k = 1; k <= count; ++k) {
            const TScoreObject& o = st->objects[k];
            // The stemmed note lies at the same x or up to 10 to the left. The first match
            // decides, and equal pitches give a stem down.
            if (other(k) && o.note.d > durSemibreve && o.x <= obj.x && obj.x <= o.x + 10) {
                n.s = n.p > o.note.p ? stemUp : stemDown;
                break;
            }
        }
    }

    const int p = n.p;
    // Taken now because obj.x may change when the note joins a partner; the searches further down
    // keep comparing with this original x.
    const int x = obj.x;
    if (n.s == stemAuto)
        n.s = std::uint8_t(StemDirection(n));

    // A stemless note a second away from a stemmed one belongs to its chord.
    if (n.s == stemNone) {
        int partner = 0;
        for (int k = 1; k <= count; ++k) {
            if (!other(k))
                continue;
            const TScoreObject& o = st->objects[k];
            if (std::abs(p - o.note.p) != 1)
                continue;
            // The displaced note of a second stands left of a stem-down partner or right of a
            // stem-up one. A stemless note at x 208 beside a stem-up note at 200 takes that note's
            // stem, duration and x. There is no break, so the last match wins.
            if (o.note.s == stemDown && o.x - 10 <= obj.x && obj.x <= o.x)
                partner = k;
            else if (o.note.s == stemUp && o.x <= obj.x && obj.x <= o.x + 10)
                partner = k;
        }
        if (partner != 0) {
            const TScoreObject& o = st->objects[partner];
            n.s = o.note.s;
            n.d = o.note.d;
            obj.x = o.x;
        }
    }

    // The chord takes its longest duration.
    int longest = -1;
    for (int k = 1; k <= count; ++k) {
        const TScoreObject& o = st->objects[k];
        // Duration codes rise as notes get shorter, so the maximum is the shortest note: a
        // crotchet with a quaver in its chord becomes a quaver. The same stem direction and an x
        // less than 5 away make a chord.
        if (other(k) && std::abs(x - o.x) < 5 && o.note.s == n.s)
            longest = std::max(longest, int(o.note.d));
    }
    // Only this note is altered; the other members adjust when their own turn comes.
    if (longest > n.d)
        n.d = std::uint8_t(longest);

    // A stem-down chord a step below a stem-up note moves onto that note's x.
    if (n.s == stemDown) {
        for (int k = 1; k <= count; ++k) {
            const TScoreObject& o = st->objects[k];
            // With this note at x 110 and pitch 4, a stem-up note of pitch 5 at x 100 draws the
            // chord to 100.
            if (other(k) && o.note.s == stemUp && o.note.p == p + 1 && x - 10 <= o.x && o.x <= x) {
                const std::int16_t target = o.x;
                for (int m = 1; m <= count; ++m) {
                    TScoreObject& member = st->objects[m];
                    // All stem-down notes at exactly the old x move together, so the chord stays
                    // in one column.
                    if (IsSoundingNote(member) && member.note.s == stemDown && member.x == x)
                        member.x = target;
                }
                break;
            }
        }
    }

    if (n.b_rt != 0) {
        const int j = n.b_rt;
        // A link holds only when both ends agree: for note 5 with b_rt 7, object 7 must be a note
        // whose b_lf is 5. A rest qualifies too, since only the type is tested.
        const bool linkedBack = j <= count && st->objects[j].typ == otNote && st->objects[j].note.b_lf == i;
        if (!linkedBack)
            n.b_rt = 0;
    }

    // Head codes of those versions stood for tremolos and grace notes.
    const bool beamed = n.b_lf != 0 || n.b_rt != 0;
    switch (n.head) {
    case 0:
    case 1:
        n.nsize = n.head == 1 ? 1 : 0;
        n.head = 0;
        n.tbars = 0;
        n.btrem = 0;
        n.strem = 0;
        break;
    case 2:
    case 3: {
        const bool twoBars = n.head == 3;
        n.head = 0;
        if (beamed)
            n.btrem = 1;
        if (n.d == durBreve) {
            n.tbars = 0;
            n.strem = 0;
        } else if (n.d <= durCrotchet) {
            n.tbars = twoBars ? 2 : 1;
            n.strem = 1;
        } else if (n.d == durQuaver && !twoBars) {
            // Only old code 2 makes a quaver an acciaccatura; a quaver with code 3 goes on to the
            // branches for short notes.
            n.tbars = 0;
            n.strem = 0;
            n.nsize = 5;   // acciaccatura
        } else if (n.d > durHemidemisemiquaver) {
            // not a duration: left alone
        } else if (beamed) {
            n.tbars = std::uint8_t(n.d - 3);
            n.strem = 0;
        } else {
            n.tbars = 0;
            n.strem = 0;
            // An unbeamed short note gets no bars: old code 3 clears showTail, while old code 2
            // becomes the new head code 3.
            if (twoBars)
                n.showTail = 0;
            else
                n.head = 3;
        }
        break;
    }
    case 4:
        // The new code depends on the duration: 2 for a semibreve or minim, 1 for the rest, a
        // breve included.
        n.head = (n.d == durSemibreve || n.d == durMinim) ? 2 : 1;
        n.tbars = 0;
        n.btrem = 0;
        n.strem = 0;
        n.nsize = 0;
        break;
    default:
        break;
    }

    // These resets apply to every converted note, also when the switch left its head code alone.
    n.flatb = 0;
    n.dm = 0;
    n.bar = 0;
    n.xautosh = 0;
    n.b_bup = 0;
    n.b_bdn = 0;
    n.boup = 0;
    n.bodn = 0;
    n.singleb = 0;
    n.validated = 0;
}

void ConvertOlderScore(Score& score, const EditSession& session, bool showNotice)
{
    if (showNotice)
        Flash(LoadStr(sidConvertingNotice));

    ReportWindow& report = Report();
    report.Clear("Problems discovered in input file");
    report.SetFixedPitch(false);
    report.SetFontSize(10);
    int duplicates = 0;
    std::vector<std::string> lines;
    // Stave 0, which holds the page texts, is searched too. This has to run before the conversion,
    // which would read a doubled upper digit 3 as 33.
    for (int s = 0; s <= score.NStaves; ++s)
        duplicates += FindDuplicateObjects(score, s, true, true, &lines, session.Window().Options().Terminology);
    for (const std::string& line : lines)
        report.AddLine(line);
    report.AddLine(std::to_string(duplicates) + " duplicated objects found.");
    // The count line above is added even for 0, but the question is put only when something was
    // found.
    if (duplicates > 0
        && AskQuestion("Warning", LoadStr(sidDuplicatesFound), QuestionButtons::YesNo, mrYes) == mrYes)
        report.ShowModal();

    AssignPageTextRoles(score, session);

    for (int s = 1; s <= score.NStaves; ++s)
        if (score.Staves[s])
            ConvertStave(score.Stave(s), score.natks);
    for (int s = 1; s <= score.NStaves; ++s)
        PackStave(score, session, s, true);
}
